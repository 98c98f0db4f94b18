// The customisation file and the program-file path object it is found by.
#include <dlfcn.h>
#include <unistd.h>

#include <QStringList>
#include <climits>
#include <string>

#include "app/custom_def.h"
#include "app/x_module_info.h"
#include "tests/app/app_test_home.h"

namespace {

// Places a custom.def in the program folder, loads it through the CCustomDef singleton and
// compares the switches, texts, input names and language path it then reports. Loaded does the
// writing and loading, and the list helpers build the expected and the actual names for twenty
// inputs. The singleton outlives a single load, so a test that loads twice calls Release in
// between. The last two tests turn to xModuleInfo, which supplies the program folder and can be
// pointed at another loaded module for a while.
class CustomDefTest : public apptest::AppTest {
protected:
    CCustomDef& Loaded(const std::string& content) {
        // Empty content writes nothing, so Loaded("") stands for a missing file, not an empty one.
        // It does not delete a file either, so within a test it has to come before any call with
        // content.
        if (!content.empty()) apptest::WriteFile(ProgramFile("custom.def"), content);
        CCustomDef::GetInstance()->Load();
        return *CCustomDef::GetInstance();
    }
    // The folder ends in a slash, so callers append "Language/..." directly.
    QString Folder() const { return QString::fromStdString(ProgramFolder()); }
};

QStringList Names(const char* prefix, int first = 1) {
    QStringList names;
    for (int i = 0; i < 20; ++i) names << QString::fromLatin1(prefix) + QString::number(first + i);
    return names;
}

// The list is taken by value, so the caller's list stays as it was and can serve several cases.
// The index counts from zero: With(io, 0, "Door") replaces IO_1.
QStringList With(QStringList names, int index, const char* name) {
    names[index] = QString::fromUtf8(name);
    return names;
}

QStringList IoNames(const CCustomDef& custom) {
    QStringList names;
    // An empty fallback lets the object's own name show. While names are not customised, a
    // non-empty fallback would be returned in its place.
    for (int i = 0; i < 20; ++i) names << custom.GetIoName(i, QString());
    return names;
}

QStringList IoSearchNames(const CCustomDef& custom) {
    QStringList names;
    for (int i = 0; i < 20; ++i) names << custom.GetIoSearchName(i, QString());
    return names;
}

TEST_F(CustomDefTest, WithoutTheFileNothingIsCustomised) {
    const CCustomDef& custom = Loaded("");
    EXPECT_FALSE(custom.ShowOnlyOneLanguage());
    EXPECT_EQ(custom.Language(), 2);
    EXPECT_FALSE(custom.ShowCustomCopyrightText());
    EXPECT_FALSE(custom.ShowFileDescription());
    EXPECT_TRUE(custom.GetCopyrightText().isEmpty());
    EXPECT_TRUE(custom.GetFileDescription().isEmpty());
    EXPECT_EQ(IoNames(custom), Names("IO_"));
    EXPECT_EQ(IoSearchNames(custom), Names("Input_"));
    EXPECT_EQ(custom.GetLanguageFolderPath(), Folder() + QStringLiteral("Language/english"));
}

TEST_F(CustomDefTest, TheDeliveredFileGivesTheDefaults) {
    const std::string delivered =
        apptest::ReadFile(std::string(CORVANE_SOURCE_DIR) + "/resources/custom.def");
    // Without this check an empty read would make Loaded write no file, and the expectations below
    // would pass on the defaults alone.
    ASSERT_FALSE(delivered.empty());
    EXPECT_EQ(apptest::ReadFile(std::string(CORVANE_BIN_DIR) + "/custom.def"), delivered);
    const CCustomDef& custom = Loaded(delivered);
    EXPECT_FALSE(custom.ShowOnlyOneLanguage());
    EXPECT_EQ(custom.Language(), 2);
    EXPECT_FALSE(custom.ShowCustomCopyrightText());
    EXPECT_FALSE(custom.ShowFileDescription());
    EXPECT_TRUE(custom.GetCopyrightText().isEmpty());
    EXPECT_TRUE(custom.GetFileDescription().isEmpty());
    EXPECT_EQ(IoNames(custom), Names("IO_"));
    EXPECT_EQ(IoSearchNames(custom), Names("Input_"));
}

TEST_F(CustomDefTest, EdgeCasesOfTheFile) {
    const QStringList io = Names("IO_");
    const QStringList search = Names("Input_");
    // Keys count inputs from zero while default names count from one, so an empty IO3 falls back
    // to IO_4. Turning on the search names also changes their default from Input_1 to Input1.
    // Texts come from the section of the chosen language, which is [Language2] when no Language
    // key is given. Languages 0 and 7 have no file of their own and lead to english, yet 7 still
    // reads [Language7].
    const struct {
        const char* name;
        std::string content;
        bool oneLanguage;
        QString copyright;
        QString description;
        QStringList ioNames;
        QStringList ioSearchNames;
        // The last part of the path from GetLanguageFolderPath, which leads to a language file and
        // not to a folder.
        const char* languageFile;
    } cases[] = {
        {"only 1 is on", "[custom]\nShowOnlyOneLanguage=2\nShowCustomCopyrightText=1\n", false,
         {}, {}, io, search, "english"},
        {"on", "[custom]\nShowOnlyOneLanguage=1\nLanguage=1\n", true, {}, {}, io, search,
         "chinese"},
        {"escaped line breaks",
         "[Language2]\nCopyrightText=Line one\\r\\nLine two\\nthree\nFileDescription=Fleet 7\n",
         false, QStringLiteral("Line one\r\nLine two\nthree"), QStringLiteral("Fleet 7"), io,
         search, "english"},
        {"empty IO3 takes its default",
         "[custom]\nUseCustomIONames=1\n[Language2]\nIO0=Door\nIO3=\n",
         false, {}, {}, With(io, 0, "Door"), search, "english"},
        {"search names default to Input<n>",
         "[custom]\nUseIOSearchNames=1\n[Language2]\nIOSearch19=Brake\n", false, {}, {}, io,
         With(Names("Input"), 19, "Brake"), "english"},
        {"language 7 reads its own section",
         "[custom]\nLanguage=7\nUseCustomIONames=1\n"
         "[Language2]\nIO0=Wrong\n[Language7]\nIO0=Right\n",
         false, {}, {}, With(io, 0, "Right"), search, "english"},
        {"language 3", "[custom]\nLanguage=3\n", false, {}, {}, io, search, "chinese traditional"},
        {"language 4", "[custom]\nLanguage=4\n", false, {}, {}, io, search, "turkey"},
        {"language 5", "[custom]\nLanguage=5\n", false, {}, {}, io, search, "Portugal"},
        {"language 0", "[custom]\nLanguage=0\n", false, {}, {}, io, search, "english"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the values of the case before, so that this case starts from a new object.
        CCustomDef::Release();
        const CCustomDef& custom = Loaded(c.content);
        EXPECT_EQ(custom.ShowOnlyOneLanguage(), c.oneLanguage);
        EXPECT_EQ(custom.GetCopyrightText(), c.copyright);
        EXPECT_EQ(custom.GetFileDescription(), c.description);
        EXPECT_EQ(IoNames(custom), c.ioNames);
        EXPECT_EQ(IoSearchNames(custom), c.ioSearchNames);
        EXPECT_EQ(custom.GetLanguageFolderPath(),
                  Folder() + QStringLiteral("Language/") + QString::fromLatin1(c.languageFile));
    }
}

TEST_F(CustomDefTest, DefaultNamesAndFallbacks) {
    const CCustomDef& plain = Loaded("");
    // Index 4 is the fifth input, hence the number 5 in the name.
    EXPECT_EQ(plain.GetIoSearchName(4, QString()), QStringLiteral("Input_5"));
    EXPECT_EQ(plain.GetIoName(4, QStringLiteral("Door")), QStringLiteral("Door"));

    CCustomDef::Release();
    const CCustomDef& custom = Loaded("[custom]\nUseCustomIONames=1\nUseIOSearchNames=1\n");
    // Beyond the 20 customised inputs the default name or the fallback stands.
    EXPECT_EQ(custom.GetIoName(20, QString()), QStringLiteral("IO_21"));
    // A negative index is treated like one past the end: the caller's fallback is returned.
    EXPECT_EQ(custom.GetIoName(-1, QStringLiteral("Gate")), QStringLiteral("Gate"));
    EXPECT_EQ(custom.GetIoSearchName(20, QString()), QStringLiteral("Input_21"));
    // Index 0 is within the customised range. The file gives no IO0, but its default IO_1 still
    // wins over the fallback once custom names are switched on.
    EXPECT_EQ(custom.GetIoName(0, QStringLiteral("Ignored")), QStringLiteral("IO_1"));
}

TEST_F(CustomDefTest, BeforeTheLoadNothingIsCustomised) {
    // The file is in place, but only GetInstance is called. Both switches must still read as off,
    // which shows that creating the object does not read the file.
    apptest::WriteFile(ProgramFile("custom.def"),
                       "[custom]\nUseCustomIONames=1\nShowOnlyOneLanguage=1\n");
    const CCustomDef& custom = *CCustomDef::GetInstance();
    EXPECT_FALSE(custom.ShowOnlyOneLanguage());
    EXPECT_EQ(custom.GetIoName(2, QString()), QStringLiteral("IO_3"));
}

TEST_F(CustomDefTest, ModuleInfoNamesTheHookedProgramFolder) {
    xModuleInfo& module = xModuleInfo::Instance();
    EXPECT_EQ(module.GetFolder(), QString::fromStdString(ProgramFolder()).toStdWString());
    EXPECT_EQ(module.GetFolderA(), ProgramFolder());
    EXPECT_EQ(module.GetFolderA().back(), '/');

    char exe[PATH_MAX] = {};
    // Resolves the link to the running binary. The file path is compared with this binary and not
    // with ProgramFolder().
    ASSERT_TRUE(realpath("/proc/self/exe", exe));
    EXPECT_EQ(module.GetFilePathA(), exe);
    EXPECT_EQ(module.GetFilePathW(), QString::fromUtf8(exe).toStdWString());
}

TEST_F(CustomDefTest, ModuleInfoOfAnotherModule) {
    // RTLD_NOLOAD yields a handle only if the library is already in the process. It still adds a
    // reference, which the dlclose below gives back.
    void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_TRUE(libc);
    xModuleInfo& module = xModuleInfo::Instance();
    module.SetModule(libc);
    const std::string file = module.GetFilePathA();
    const std::string folder = module.GetFolderA();
    // Back to the program before the first assertion, because a failing ASSERT_ returns at once
    // and would leave the shared object pointing at libc for later tests.
    module.SetModule(nullptr);
    dlclose(libc);

    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.front(), '/');
    // The folder keeps its trailing slash: /lib/libc.so.6 would give /lib/.
    EXPECT_EQ(folder, file.substr(0, file.rfind('/') + 1));
    EXPECT_EQ(access(file.c_str(), R_OK), 0);
    EXPECT_EQ(module.GetFolderA(), ProgramFolder());
}

}  // namespace
