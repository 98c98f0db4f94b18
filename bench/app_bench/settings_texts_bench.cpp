// Language texts and settings getters against the plainest way to get the
// same answer: a map under a mutex, one profile read, a cached field.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QString>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "app/language.h"
#include "app/setting.h"
#include "platform/core/folders.h"
#include "platform/core/profile.h"

namespace {

// A private home and program folder for the whole run, so that nothing of
// the user's own settings or desktop is read or written; removed at exit.
class BenchHome {
public:
    // Sets the environment and the program folder first and writes the two files afterwards, so
    // the code under test must not look up its folders before this has run. That is why the
    // helpers below go through Home() before they use a setting or a text.
    BenchHome() {
        char pattern[] = "/tmp/corvane-app-bench-XXXXXX";
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
        root_ = mkdtemp(pattern);
        for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                     "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            setenv(variable, (root_ + "/" + variable).c_str(), 1);
        core::SetProgramFolderForTesting(root_ + "/program");
        std::filesystem::create_directories(root_ + "/program");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // anyone reads it. The hit benchmark needs 10001 to be here and the miss benchmark needs
        // 29017 to be absent.
        std::ofstream(LanguageFile()) << "[STRING]\n10001=OK\n10005=CorvanePlayer\n";
        std::ofstream(root_ + "/program/Player.ini") << "[VIDEO]\nShowGPS=1\n[MAP]\nTYPE=1\n";
    }
    ~BenchHome() {
        // The override is cleared first, so that it does not go on naming a folder that is about
        // to vanish.
        core::SetProgramFolderForTesting("");
        std::filesystem::remove_all(root_);
    }
    std::string LanguageFile() const { return root_ + "/program/english"; }

private:
    std::string root_;
};

// Built on the first call and destroyed at normal program exit, so all benchmarks share one
// folder.
BenchHome& Home() {
    static BenchHome home;
    return home;
}

CLanguage& LanguageWithFile() {
    CLanguage* language = CLanguage::GetInstance();
    language->SetLanguageFile(QString::fromStdString(Home().LanguageFile()));
    return *language;
}

void BM_LanguageGetStringHit(benchmark::State& state) {
    LanguageWithFile();
    // One lookup ahead of the loop keeps work done only on first use out of the timing.
    CLanguage::GetString(10001);
    for (auto _ : state) benchmark::DoNotOptimize(CLanguage::GetString(10001));
}
BENCHMARK(BM_LanguageGetStringHit);

void BM_Baseline_MapLookupUnderMutex(benchmark::State& state) {
    // The mutex is local and never contended, so the loop pays only for an uncontested lock and a
    // tree lookup.
    std::mutex mutex;
    std::map<int, QString> texts{{10001, QStringLiteral("OK")}, {10005, QStringLiteral("Player")}};
    for (auto _ : state) {
        std::lock_guard lock(mutex);
        benchmark::DoNotOptimize(texts.find(10001)->second);
    }
}
BENCHMARK(BM_Baseline_MapLookupUnderMutex);

void BM_LanguageGetStringMiss(benchmark::State& state) {
    LanguageWithFile();
    for (auto _ : state) benchmark::DoNotOptimize(CLanguage::GetString(29017));
}
BENCHMARK(BM_LanguageGetStringMiss);

void BM_Baseline_OneGetPrivateProfileStringW(benchmark::State& state) {
    // The path is converted once, outside the loop, so that only the profile read is timed.
    const std::wstring file = QString::fromStdString(Home().LanguageFile()).toStdWString();
    wchar_t buffer[260];
    for (auto _ : state)
        benchmark::DoNotOptimize(
            GetPrivateProfileStringW(L"STRING", L"29017", L"", buffer, 259, file.c_str()));
}
BENCHMARK(BM_Baseline_OneGetPrivateProfileStringW);

CSetting& LoadedSettings() {
    // Must come before GetInstance and Load, so that the settings are looked for in the private
    // home. The static's initializer then loads them just once, however many benchmarks ask.
    Home();
    static CSetting* setting = [] {
        CSetting* loaded = CSetting::GetInstance();
        loaded->Load({QStringLiteral("app_bench")});
        return loaded;
    }();
    return *setting;
}

void BM_SettingGetShowGps(benchmark::State& state) {
    const CSetting& setting = LoadedSettings();
    for (auto _ : state) benchmark::DoNotOptimize(setting.GetShowGps());
}
BENCHMARK(BM_SettingGetShowGps);

void BM_Baseline_CachedGetMapType(benchmark::State& state) {
    const CSetting& setting = LoadedSettings();
    for (auto _ : state) benchmark::DoNotOptimize(setting.GetMapType());
}
BENCHMARK(BM_Baseline_CachedGetMapType);

}  // namespace
