// Where the settings live: the user's own Player.ini, seeded from the program
// folder's default, owner only, written through at once; the delivered file;
// and string setters that can never add a line to it.
#include <QComboBox>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "app/language.h"
#include "app/setting_keys.h"
#include "tests/app/app_test_home.h"

namespace {

using apptest::Exists;
using apptest::ModeOf;
using apptest::ReadFile;
using apptest::WriteFile;
using namespace setting_key;

// These values differ from the built-in ones checked further down (WNDNUM 30 against 20, OSDLEFT 5
// against 60), so reading them back proves that the file was used. LONGITUDE=1 and LATITUDE=2 are
// what the line-break test passes for the coordinate it means to leave alone.
const char kDefaultSettings[] =
    "; delivered\r\n[LANGUAGE]\r\nFILE2=english\r\n[VIDEO]\r\nWNDNUM=30\r\nOSDLEFT=5\r\n"
    "[APP]\r\ntitle=Fleet\r\n[MAP]\r\nLONGITUDE=1\r\nLATITUDE=2\r\n";

class SettingFileTest : public apptest::AppTest {};

TEST_F(SettingFileTest, TheFirstLoadCopiesTheDefaultAndSettersChangeOnlyTheCopy) {
    WriteFile(ProgramFile("Player.ini"), kDefaultSettings);
    CSetting& setting = LoadSettings();
    // Seeding is a byte-for-byte copy: the comment line and the CRLF endings have to survive,
    // which parsing and writing out again might not keep.
    EXPECT_EQ(ReadFile(SettingsFile()), kDefaultSettings);
    EXPECT_EQ(ModeOf(SettingsFile()), 0600u);
    EXPECT_EQ(ModeOf(core::ConfigDir()), 0700u);
    EXPECT_EQ(setting.GetWndNum(), 30);
    EXPECT_EQ(setting.GetIoOsdLeft(), 5);

    setting.SetIoOsdPos(10, 20, 1);
    setting.SetAppTitle(QStringLiteral("Depot"));
    EXPECT_EQ(ReadFile(ProgramFile("Player.ini")), kDefaultSettings);
    // Checked again after two setters, since a setter that replaces the file could lose the mode
    // that the first copy had.
    EXPECT_EQ(ModeOf(SettingsFile()), 0600u);

    // A later start reads the user's copy, not the default.
    CSetting& fresh = LoadSettings();
    // The default still says 5 and the setter wrote 10, so the number alone tells which file was
    // read.
    EXPECT_EQ(fresh.GetIoOsdLeft(), 10);
    EXPECT_EQ(fresh.GetAppTitle(), QStringLiteral("Depot"));
    EXPECT_EQ(ReadFile(ProgramFile("Player.ini")), kDefaultSettings);
}

// With no Player.ini in the program folder there is nothing to copy, so loading creates no file
// and the getters fall back to the values listed here. Changing a built-in default means changing
// its line here as well.
TEST_F(SettingFileTest, WithoutADefaultEveryValueIsItsDefaultUntilTheFirstSetter) {
    CSetting& setting = LoadSettings();
    EXPECT_FALSE(Exists(SettingsFile()));
    EXPECT_EQ(setting.GetLanguage(), 2);
    EXPECT_EQ(setting.GetMapType(), 0);
    EXPECT_EQ(setting.GetCarTimeout(), 2000);
    EXPECT_EQ(setting.GetIoAlarmOsd(), 1);
    EXPECT_EQ(setting.GetIoOsdLeft(), 60);
    EXPECT_EQ(setting.GetIoOsdTop(), 70);
    EXPECT_EQ(setting.GetGpsOsdLeft(), 70);
    EXPECT_EQ(setting.GetGpsOsdTop(), 90);
    EXPECT_EQ(setting.GetGpsOsdPos(), 1);
    EXPECT_EQ(setting.GetFilmMode(), 1);
    EXPECT_EQ(setting.GetWndNum(), 20);
    EXPECT_EQ(setting.GetAutoCheck(), 1);
    EXPECT_EQ(setting.GetShowGps(), 1);
    EXPECT_EQ(setting.GetMaxIFrame(), 250);
    EXPECT_EQ(setting.GetChannelCheck(12), 1);
    EXPECT_EQ(setting.GetTwoFrameDiffTime(), 300000);
    EXPECT_EQ(setting.GetSavePassword(), 1);
    EXPECT_EQ(setting.GetLogColor(3), RGB(34, 139, 34));
    EXPECT_EQ(setting.GetLogColor(2), RGB(255, 0, 0));
    EXPECT_EQ(setting.GetMapIp(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(setting.GetMapPort(), 80);
    EXPECT_EQ(setting.GetWebPort(), 80);
    EXPECT_EQ(setting.GetAppTitle(), QStringLiteral("Player"));
    EXPECT_EQ(setting.GetLanguageFileName(), QStringLiteral("english"));
    EXPECT_TRUE(setting.IsEnglish());
    // The count depends on the machine that runs the test, so only its lower bound can be checked.
    EXPECT_GE(setting.GetProcessorCount(), 1);
    // Repeated after all the getters: reading a missing key must not store its default.
    EXPECT_FALSE(Exists(SettingsFile()));

    // A umask of 0 takes no permission bits away, so 0600 has to come from the code that creates
    // the file. Under a umask of 077 even a file created with 0666 would pass. The mask belongs to
    // the whole process, so it is put back straight after the setter.
    const mode_t old = umask(0);
    setting.SetLastFolder(QStringLiteral("/media/card"));
    umask(old);
    EXPECT_EQ(ModeOf(SettingsFile()), 0600u);
    EXPECT_EQ(Stored(kConfig, kLastFolder), L"/media/card");
    EXPECT_EQ(LoadSettings().GetLastFolder(), QStringLiteral("/media/card"));
}

// The file is replaced behind the loaded object. GetMapType is first called after that and still
// gives 1, so its value was taken during loading, while GetShowGps goes back to the file and finds
// the new 0.
TEST_F(SettingFileTest, CachedValuesAreReadOnceAndTheOthersAtEveryCall) {
    WriteFile(ProgramFile("Player.ini"), "[MAP]\r\nTYPE=1\r\n[VIDEO]\r\nShowGPS=1\r\n");
    CSetting& setting = LoadSettings();
    WriteFile(SettingsFile(), "[MAP]\r\nTYPE=2\r\n[VIDEO]\r\nShowGPS=0\r\n");
    EXPECT_EQ(setting.GetMapType(), 1);
    EXPECT_EQ(setting.GetShowGps(), 0);
}

TEST_F(SettingFileTest, TheDeliveredFileNamesTheFirstThreeLanguages) {
    const std::string delivered =
        ReadFile(std::string(CORVANE_SOURCE_DIR) + "/resources/Player.ini");
    // Two empty strings would compare equal, so without this stop the next check could pass with
    // nothing compared.
    ASSERT_FALSE(delivered.empty());
    EXPECT_EQ(ReadFile(std::string(CORVANE_BIN_DIR) + "/Player.ini"), delivered);
    WriteFile(ProgramFile("Player.ini"), delivered);
    CSetting& setting = LoadSettings();

    // ProgramFolder() ends with a slash, which is why the folder name is appended directly.
    const QString language = QString::fromStdString(ProgramFolder()) + QStringLiteral("Language/");
    EXPECT_EQ(setting.GetLanguageFilePath(1), language + QStringLiteral("chinese"));
    EXPECT_EQ(setting.GetLanguageFilePath(2), language + QStringLiteral("english"));
    EXPECT_EQ(setting.GetLanguageFilePath(3), language + QStringLiteral("chinese traditional"));

    // shownIn is the language number that is set before the list is filled; names are the rows
    // expected in that language, in language-number order.
    const struct {
        int shownIn;
        QStringList names;
    } combos[] = {
        {1,
         {QStringLiteral("简体中文"), QStringLiteral("英语"), QStringLiteral("繁体中文"),
          QStringLiteral("土耳其语"), QStringLiteral("葡萄牙语"), QStringLiteral("泰语")}},
        {2,
         {QStringLiteral("Simplified Chinese"), QStringLiteral("English"),
          QStringLiteral("Traditional Chinese"), QStringLiteral("Turkish language"),
          QStringLiteral("Portugal language"), QStringLiteral("Thai")}},
        {3,
         {QStringLiteral("簡體中文"), QStringLiteral("英語"), QStringLiteral("繁體中文"),
          QStringLiteral("土耳其語"), QStringLiteral("葡萄牙語"), QStringLiteral("泰語")}},
        {6,
         {QStringLiteral("จีนตัวย่อ"), QStringLiteral("อังกฤษ"), QStringLiteral("ภาษาจีนแบบดั้งเดิม"),
          QStringLiteral("ตุรกี"), QStringLiteral("โปรตุเกส"), QStringLiteral("ไทย")}},
    };
    // The language is set first because the row texts follow the current language. Each pass uses
    // a new box, so rows of an earlier pass cannot add to the count.
    for (const auto& combo : combos) {
        setting.SetLanguage(combo.shownIn);
        QComboBox box;
        setting.FillLanguageCombo(&box);
        QStringList items;
        for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
        EXPECT_EQ(items, combo.names) << combo.shownIn;
        // Languages count from 1 and rows from 0, so language 6 selects row 5.
        EXPECT_EQ(box.currentIndex(), combo.shownIn - 1);
    }
    EXPECT_EQ(Stored(kLanguage, kCount), L"6");
    // What is stored is the language's file name, not the text shown in the list: Portugal here,
    // Portugal language in the English list.
    EXPECT_EQ(Stored(kLanguage, L"FILE4"), L"Turkish");
    EXPECT_EQ(Stored(kLanguage, L"FILE5"), L"Portugal");
    EXPECT_EQ(Stored(kLanguage, L"FILE6"), L"Thai");

    // The key itself stays out of every test; its form is checked.
    const auto key = Stored(kPassword, kScramblingKey);
    // Stops before the dereference below if no key is stored. Both checks print only their
    // expression on failure, so the key does not appear in the test output either.
    ASSERT_TRUE(key);
    EXPECT_TRUE(ScramblingKey::Parse(QString::fromStdWString(*key).toStdString()));
}

TEST_F(SettingFileTest, LineBreaksCannotAddLinesAndTheLogNamesOnlyTheKey) {
    WriteFile(ProgramFile("Player.ini"), kDefaultSettings);
    CSetting& setting = LoadSettings();
    // Taken after loading, so anything that loading itself writes is already part of the
    // comparison.
    const std::string before = ReadFile(SettingsFile());
    // Written unfiltered, this would end the value at x and open a second VIDEO section with a
    // WNDNUM of its own.
    const QString injected = QStringLiteral("x\r\n[VIDEO]\r\nWNDNUM=99");
    // The NUL sits inside the value, so code that stops at the first NUL would see only y.
    const QString withNul = QStringLiteral("y") + QChar(0) + QStringLiteral("WNDNUM=99");

    // Wraps setters with different signatures into one shape, so that a single loop can feed them
    // all the same values.
    const struct {
        const char* name;
        std::function<void(const QString&)> set;
    } setters[] = {
        {"SetAppTitle", [&](const QString& v) { setting.SetAppTitle(v); }},
        {"SetLastFolder", [&](const QString& v) { setting.SetLastFolder(v); }},
        {"SetLastFile", [&](const QString& v) { setting.SetLastFile(v); }},
        {"SetOutputPath", [&](const QString& v) { setting.SetOutputPath(v); }},
        {"SetLogLastFolder", [&](const QString& v) { setting.SetLogLastFolder(v); }},
        {"SetMapIp", [&](const QString& v) { setting.SetMapIp(v); }},
        {"SetMapKey", [&](const QString& v) { setting.SetMapKey(v); }},
        // The other coordinate keeps its stored value, which leaves its line as it is.
        {"SetMapCenter longitude",
         [&](const QString& v) { setting.SetMapCenter(v, QStringLiteral("2")); }},
        {"SetMapCenter latitude",
         [&](const QString& v) { setting.SetMapCenter(QStringLiteral("1"), v); }},
    };
    // Nine entries by four values. A refused value has to be dropped whole: a setter that kept the
    // part before the break would store title=x and change the file.
    for (const auto& setter : setters) {
        for (const QString& value :
             {injected, QStringLiteral("x\ny"), QStringLiteral("x\ry"), withNul}) {
            setter.set(value);
            EXPECT_EQ(ReadFile(SettingsFile()), before) << setter.name;
        }
    }
    // The cached values of this run follow the setter all the same.
    setting.SetLastFolder(injected);
    // Only the file refuses the value. In memory it is kept unaltered, line breaks included, until
    // the next load.
    EXPECT_EQ(setting.GetLastFolder(), injected);
    setting.SetLastFile(injected);
    EXPECT_EQ(setting.GetLastFile(), injected);
    // A new load sees only the file: 30 and not the injected 99, and the title from before the
    // refused calls.
    EXPECT_EQ(LoadSettings().GetWndNum(), 30);
    EXPECT_EQ(LoadSettings().GetAppTitle(), QStringLiteral("Fleet"));

    const std::string log = LogText();
    EXPECT_NE(log.find("LAST_FOLDER"), std::string::npos);
    // Both the injected text and the one with the NUL contain WNDNUM=99, so one search covers
    // them.
    EXPECT_EQ(log.find("WNDNUM=99"), std::string::npos);
}

// The first call is accepted and the second refused for its line break, so both paths get the
// chance to log the value. GetMapKey still returns the first one.
TEST_F(SettingFileTest, TheMapKeyNeverReachesTheLog) {
    CSetting& setting = LoadSettings();
    const QString mapKey = QStringLiteral("K3y-of-the-map-7781");
    setting.SetMapKey(mapKey);
    setting.SetMapKey(mapKey + QStringLiteral("\r\nX=1"));
    EXPECT_EQ(setting.GetMapKey(), mapKey);
    const std::string log = LogText();
    // An empty log would pass the search below without proving anything.
    EXPECT_FALSE(log.empty());
    // Searches for the beginning of the key only, so a shortened key in the log would be found
    // too.
    EXPECT_EQ(log.find("K3y-of-the-map"), std::string::npos);
}

// A settings file far past any real size (a hole makes it cheap) is not
// read: the defaults stand, the log says why, and no setter rewrites it.
TEST_F(SettingFileTest, ASettingsFilePastSixteenMebibytesIsRefusedWithALogLine) {
    // 32 MiB is 33554432 bytes, twice the limit of 16777216 named in the log line.
    constexpr off_t kSize = off_t{32} << 20;
    // Nothing has been loaded yet, so the test has to create the folder itself.
    ASSERT_TRUE(core::MakeFolders(core::ConfigDir(), 0700));
    // Valid settings stand at the very start, so OSDLEFT coming back as 60 instead of 5 shows that
    // not even the first part was used.
    WriteFile(SettingsFile(), "[VIDEO]\r\nWNDNUM=30\r\nOSDLEFT=5\r\n");
    ASSERT_EQ(truncate(SettingsFile().c_str(), kSize), 0);
    CSetting& setting = LoadSettings();
    EXPECT_EQ(setting.GetIoOsdLeft(), 60);
    setting.SetIoOsdPos(10, 20, 1);
    struct stat st {};
    ASSERT_EQ(stat(SettingsFile().c_str(), &st), 0);
    // A rewrite would have shrunk the file to a few lines; the unchanged size shows that
    // SetIoOsdPos left it alone.
    EXPECT_EQ(st.st_size, kSize);
    EXPECT_NE(LogText().find(SettingsFile() + " holds more than 16777216 bytes: not read"), std::string::npos);
}

// The logger's own settings file past the limit: the logger starts with its
// defaults and writes the refusal once it can take lines.
TEST_F(SettingFileTest, ALogSettingsFilePastTheLimitIsRefusedInTheLogItConfigures) {
    ASSERT_TRUE(core::MakeFolders(core::ConfigDir(), 0700));
    const std::string logSettings = UserFile("LOG.INI");
    WriteFile(logSettings, "[LOG]\r\nLEVEL=9\r\n");
    ASSERT_EQ(truncate(logSettings.c_str(), off_t{32} << 20), 0);
    // Drops a logger that may already be running, so that the next GetInstance starts one that
    // meets the oversized file.
    CLog::DestroyInstance();
    CLog::Write(CLog::GetInstance(), 2, "%s", "a line at level 2");
    const std::string log = LogText();
    EXPECT_NE(log.find(logSettings + " holds more than 16777216 bytes: not read"), std::string::npos) << log;
    // An ordinary line must still come through: refusing the settings does not stop the logging.
    EXPECT_NE(log.find("a line at level 2"), std::string::npos);
}

}  // namespace
