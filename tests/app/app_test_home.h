// A fresh program folder and a fresh user home for each test of the
// application shell: the program folder is hooked, HOME and the XDG folders
// point into the test's own folder, and the process-wide stores start anew.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>

#include "app/custom_def.h"
#include "app/language.h"
#include "app/setting.h"
#include "foundation/helpers/log.h"
#include "platform/core/folder_listing.h"
#include "platform/core/folders.h"
#include "platform/core/profile.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace apptest {

using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::WriteFile;

inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

inline mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = testsupport::HomeRoot() + "/" + info->test_suite_name() + "." + info->name();
        program_ = root_ + "/program/";
        home_ = root_ + "/home";
        ASSERT_TRUE(core::MakeFolders(program_, 0700));
        ASSERT_TRUE(core::MakeFolders(home_, 0700));
        SetVariable("HOME", home_);
        SetVariable("XDG_CONFIG_HOME", home_ + "/.config");
        SetVariable("XDG_DATA_HOME", home_ + "/.local/share");
        SetVariable("XDG_STATE_HOME", home_ + "/.local/state");
        SetVariable("XDG_CACHE_HOME", home_ + "/.cache");
        core::SetProgramFolderForTesting(program_);
        // The logger names its folder when it is made: make it in this home.
        CLog::DestroyInstance();
    }

    void TearDown() override {
        CSetting::Release();
        CLanguage::Release();
        CCustomDef::Release();
        CSetting::SetEngineCalls(nullptr, nullptr);
        CLog::DestroyInstance();
        core::SetProgramFolderForTesting("");
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        testsupport::RemoveTree(root_);
    }

    // The hooked program folder, with a trailing '/'.
    const std::string& ProgramFolder() const { return program_; }
    std::string ProgramFile(const std::string& name) const { return program_ + name; }
    std::string UserFile(const std::string& name) const { return core::ConfigDir() + name; }
    const std::string& Home() const { return home_; }
    const std::string& Root() const { return root_; }

    // A fresh store, loaded as the program with `arguments` after its path.
    CSetting& LoadSettings(const QStringList& arguments = {}) {
        CSetting::Release();
        CSetting* setting = CSetting::GetInstance();
        setting->Load(QStringList{QStringLiteral("/opt/player/CorvanePlayer")} + arguments);
        return *setting;
    }
    std::string SettingsFile() const { return UserFile("Player.ini"); }
    // A value as the user's Player.ini holds it.
    std::optional<std::wstring> Stored(const wchar_t* section, const wchar_t* key) const {
        return core::ReadProfileString(SettingsFile(), section, key);
    }
    // Every line of every log file written so far, the logger closed first.
    std::string LogText() const {
        CLog::DestroyInstance();
        std::string text;
        const std::string folder = core::StateDir() + "Log/";
        for (const core::FolderEntry& entry : core::ListFolder(folder, "*").value_or(
                 std::vector<core::FolderEntry>{}))
            text += ReadFile(folder + entry.name);
        return text;
    }

private:
    void SetVariable(const std::string& name, const std::string& value) {
        if (!saved_.count(name)) {
            const char* old = getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        setenv(name.c_str(), value.c_str(), 1);
    }

    std::string root_;
    std::string program_;
    std::string home_;
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace apptest
