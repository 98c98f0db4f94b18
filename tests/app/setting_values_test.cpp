// The keys of Player.ini: each edge case checked in a fresh store and in the
// file itself; the stored video-wall layout; the engine switches.
#include <QComboBox>
#include <QDir>
#include <array>
#include <string>
#include <vector>

#include "app/language.h"
#include "app/setting_keys.h"
#include "tests/app/app_test_home.h"

namespace {

using apptest::ReadFile;
using apptest::WriteFile;
using namespace setting_key;

class SettingValuesTest : public apptest::AppTest {
protected:
    // Puts the text in the program folder, from where the first load copies it. Once the user's
    // copy exists the default is no longer read, so tests that change the settings later write
    // SettingsFile() directly.
    CSetting& LoadWith(const std::string& defaultFile) {
        WriteFile(ProgramFile("Player.ini"), defaultFile);
        return LoadSettings();
    }
    QString Folder() const { return QString::fromStdString(ProgramFolder()); }
};

// Loading leaves the stored 0 as it is and GetLanguage reports it. Filling the list is what turns
// it into 2, in the file as well, so the next load already starts with 2.
TEST_F(SettingValuesTest, LanguageZeroIsRewrittenAsEnglishByTheLanguageList) {
    CSetting& setting = LoadWith("[LANGUAGE]\r\nLANG=0\r\n");
    EXPECT_EQ(setting.GetLanguage(), 0);
    QComboBox combo;
    setting.FillLanguageCombo(&combo);
    EXPECT_EQ(combo.count(), 6);
    // Row 1 is language 2, because rows count from 0 and languages from 1.
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(Stored(kLanguage, kLang), L"2");
    EXPECT_EQ(LoadSettings().GetLanguage(), 2);
}

TEST_F(SettingValuesTest, LanguageSixWithoutItsFileIsEnglish) {
    ASSERT_TRUE(core::MakeFolders(ProgramFile("Language"), 0700));
    // This is the only language file present, so a request for language 6 can only end here.
    WriteFile(ProgramFile("Language/english"), "[STRING]\r\n10001=OK\r\n");
    CSetting& setting = LoadWith("[LANGUAGE]\r\nLANG=6\r\n");
    EXPECT_EQ(setting.GetLanguageFilePath(6), Folder() + QStringLiteral("Language/english"));
    EXPECT_EQ(setting.GetLanguageFileName(), QStringLiteral("english"));
    // The text comes from the file written above, so the strings in use follow the same fallback
    // as the path.
    EXPECT_EQ(CLanguage::GetString(10001), QStringLiteral("OK"));
}

// With VERSION=3 the ratio reads as 0 although 2 is stored. The setter changes neither the value
// in memory nor the file, so the stored 2 outlives the call.
TEST_F(SettingValuesTest, ProductVersionThreeHasNoDisplayRatio) {
    const std::string file = "[PRODUCT]\r\nVERSION=3\r\n[VIDEO]\r\nFILMMODE=2\r\n";
    CSetting& setting = LoadWith(file);
    EXPECT_EQ(setting.GetFilmMode(), 0);
    setting.SetFilmMode(3);
    EXPECT_EQ(setting.GetFilmMode(), 0);
    EXPECT_EQ(ReadFile(SettingsFile()), file);
    EXPECT_EQ(LoadSettings().GetFilmMode(), 0);

    // Any other version keeps the stored ratio and takes a new one.
    WriteFile(SettingsFile(), "[VIDEO]\r\nFILMMODE=2\r\n");
    // The new file has no VERSION key at all, and that counts as a version other than 3.
    EXPECT_EQ(LoadSettings().GetFilmMode(), 2);
    LoadSettings().SetFilmMode(3);
    EXPECT_EQ(Stored(kVideo, kFilmMode), L"3");
    EXPECT_EQ(LoadSettings().GetFilmMode(), 3);
}

// The getter supplies the slash and the fallback; the file keeps what was stored.
TEST_F(SettingValuesTest, OutputFolderAlwaysEndsWithASlash) {
    const QString fallback = QString::fromStdString(Home()) + QStringLiteral("/Player_Output/");
    const std::string existing = Root() + "/out";
    ASSERT_TRUE(core::MakeFolders(existing, 0700));
    const struct {
        const char* name;
        std::string stored;
        QString output;
    } cases[] = {
        {"missing key", "", fallback},
        {"removed drive", "/media/removed/output", fallback},
        {"a file, not a folder", ProgramFile("Player.ini"), fallback},
        {"existing, no slash", existing, QString::fromStdString(existing + "/")},
        {"existing, with slash", existing + "/", QString::fromStdString(existing + "/")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous pass may have created the fallback folder. Removing it makes the existence
        // check below show that this pass created it.
        testsupport::RemoveTree(Home() + "/Player_Output");
        const std::string file =
            c.stored.empty() ? "[CONFIG]\r\n" : "[CONFIG]\r\nPATH=" + c.stored + "\r\n";
        // Written straight to the user's file, because a changed default would be ignored from the
        // second pass on.
        WriteFile(SettingsFile(), file);
        CSetting& setting = LoadSettings();
        EXPECT_EQ(setting.GetOutputPath(), c.output);
        EXPECT_EQ(QDir(c.output).exists(), true);
        // Neither the fallback nor the added slash may be written back. The path of a removed
        // drive therefore stays stored and is used again once the folder exists.
        EXPECT_EQ(ReadFile(SettingsFile()), file);
    }
    CSetting& setting = LoadSettings();
    setting.SetOutputPath(QString::fromStdString(existing));
    EXPECT_EQ(setting.GetOutputPath(), QString::fromStdString(existing + "/"));
    // The setter stores the path as given, without the slash that the getter adds.
    EXPECT_EQ(Stored(kConfig, kPath), QString::fromStdString(existing).toStdWString());
}

// An address is used only if it names an existing page. Otherwise the map type decides: type 1
// gives the program folder, type 0 a page below its Map folder.
TEST_F(SettingValuesTest, MapPageAddress) {
    const std::string page = Root() + "/page.html";
    WriteFile(page, "<html></html>");
    const struct {
        const char* name;
        std::string file;
        QString address;
    } cases[] = {
        {"empty, map type 1", "[MAP]\r\nTYPE=1\r\nADDR=\r\n", Folder()},
        {"empty, map type 0", "[MAP]\r\nTYPE=0\r\n",
         Folder() + QStringLiteral("Map/google/gmap.html")},
        {"naming nothing", "[MAP]\r\nTYPE=1\r\nADDR=/nowhere/page.html\r\n", Folder()},
        {"an existing page", "[MAP]\r\nTYPE=1\r\nADDR=" + page + "\r\n",
         QString::fromStdString(page)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(SettingsFile(), c.file);
        int type = -1;
        QString address, longitude, latitude;
        LoadSettings().GetMapParams(type, address, longitude, latitude);
        EXPECT_EQ(address, c.address);
        // No case stores a centre, so these are the built-in coordinates, returned as text.
        EXPECT_EQ(longitude, QStringLiteral("138.5169759"));
        EXPECT_EQ(latitude, QStringLiteral("-34.9245035"));
    }
    // The file of the last case is still in place, so its TYPE=1 must come back below: setting the
    // centre leaves the type alone.
    LoadSettings().SetMapCenter(QStringLiteral("116.39"), QStringLiteral("39.9"));
    // No file here stores -1, so a type that the call failed to fill in would show.
    int type = -1;
    QString address, longitude, latitude;
    LoadSettings().GetMapParams(type, address, longitude, latitude);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(longitude, QStringLiteral("116.39"));
    EXPECT_EQ(latitude, QStringLiteral("39.9"));
}

// SetLanguage returns 1 when it changed something and 0 when the language was already set. A
// change also writes FIXGPS, 0 for language 3 and 1 for language 2, so a correction stored earlier
// is overwritten.
TEST_F(SettingValuesTest, SetLanguageWritesTheGpsCorrectionAndNothingWhenUnchanged) {
    CSetting& setting = LoadWith("[LANGUAGE]\r\nLANG=2\r\n[MAP]\r\nFIXGPS=1\r\n");
    EXPECT_EQ(setting.SetLanguage(3), 1);
    EXPECT_EQ(Stored(kLanguage, kLang), L"3");
    EXPECT_EQ(Stored(kMap, kFixGps), L"0");
    EXPECT_EQ(setting.GetFixGps(), 1);  // cached until the next start
    EXPECT_EQ(LoadSettings().GetFixGps(), 0);

    EXPECT_EQ(LoadSettings().SetLanguage(2), 1);
    EXPECT_EQ(Stored(kMap, kFixGps), L"1");

    const std::string before = ReadFile(SettingsFile());
    // The snapshot was taken with language 2 already stored, so this call has nothing to change
    // and must leave every byte alone.
    EXPECT_EQ(LoadSettings().SetLanguage(2), 0);
    EXPECT_EQ(ReadFile(SettingsFile()), before);

    // The same contract as SetLanguage: 1 for a change, 0 and an untouched file for a repeated
    // value.
    EXPECT_EQ(LoadSettings().SetMoniParam(1), 1);
    EXPECT_EQ(Stored(kConfig, kMoniParam), L"1");
    const std::string withMoni = ReadFile(SettingsFile());
    EXPECT_EQ(LoadSettings().SetMoniParam(1), 0);
    EXPECT_EQ(ReadFile(SettingsFile()), withMoni);
    EXPECT_EQ(LoadSettings().GetMoniParam(), 1);
}

// The first two groups are checked three ways: the getter for the value in memory, Stored for the
// file before any reload, and a new load at the end. The setters after them are checked by the new
// load only.
TEST_F(SettingValuesTest, CachedSettersWriteThroughAtOnce) {
    CSetting& setting = LoadSettings();
    setting.SetIoOsdPos(10, 20, 1);
    EXPECT_EQ(setting.GetIoOsdLeft(), 10);
    EXPECT_EQ(setting.GetIoOsdTop(), 20);
    EXPECT_EQ(setting.GetIoOsdPos(), 1);
    EXPECT_EQ(Stored(kVideo, kOsdLeft), L"10");
    EXPECT_EQ(Stored(kVideo, kOsdTop), L"20");
    EXPECT_EQ(Stored(kVideo, kOsdPos), L"1");

    // The arguments are type, track, fix, in that order. The getters below are called in another
    // order, so FixGps is 3 and TrackGps is 2.
    setting.SetMapOptions(1, 2, 3);
    EXPECT_EQ(setting.GetMapType(), 1);
    EXPECT_EQ(setting.GetFixGps(), 3);
    EXPECT_EQ(setting.GetTrackGps(), 2);
    EXPECT_EQ(Stored(kMap, kType), L"1");
    EXPECT_EQ(Stored(kMap, kFixGps), L"3");
    EXPECT_EQ(Stored(kMap, kTrackGps), L"2");

    // Nine different numbers across three setters, so swapped arguments or a key shared by two
    // groups would show in the comparison below.
    setting.SetAccOsdPos(1, 2, 3);
    setting.SetDriverOsdPos(4, 5, 6);
    setting.SetGpsOsdPos(7, 8, 9);
    // Set away from the built-in values where those are known from the defaults test (1 for the
    // alarm and the automatic check, 20 for the wall), so a setter that did nothing would be
    // noticed.
    setting.SetIoAlarmOsd(0);
    setting.SetAccOsd(1);
    setting.SetDriverOsd(1);
    setting.SetAutoCheck(0);
    setting.SetWndNum(81);

    CSetting& fresh = LoadSettings();
    EXPECT_EQ(fresh.GetIoOsdLeft(), 10);
    EXPECT_EQ(fresh.GetIoOsdTop(), 20);
    EXPECT_EQ(fresh.GetIoOsdPos(), 1);
    EXPECT_EQ(fresh.GetMapType(), 1);
    EXPECT_EQ(fresh.GetFixGps(), 3);
    EXPECT_EQ(fresh.GetTrackGps(), 2);
    EXPECT_EQ(std::vector<int>({fresh.GetAccOsdLeft(), fresh.GetAccOsdTop(), fresh.GetAccOsdPos(),
                                fresh.GetDriverOsdLeft(), fresh.GetDriverOsdTop(),
                                fresh.GetDriverOsdPos(), fresh.GetGpsOsdLeft(),
                                fresh.GetGpsOsdTop(), fresh.GetGpsOsdPos()}),
              std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(fresh.GetIoAlarmOsd(), 0);
    EXPECT_EQ(fresh.GetAccOsd(), 1);
    EXPECT_EQ(fresh.GetDriverOsd(), 1);
    EXPECT_EQ(fresh.GetAutoCheck(), 0);
    EXPECT_EQ(fresh.GetWndNum(), 81);
}

TEST_F(SettingValuesTest, FileValuesRoundTrip) {
    CSetting& setting = LoadSettings();
    // The four adjustments are hue, saturation, brightness and contrast. Different sizes and signs
    // reveal a mix-up and a minus lost in the text form.
    setting.SetVideoParams({1, 0, 1, 0, 0, 0, 0, 1}, ColourAdjust{5, -6, 7, -8});
    setting.SetChannelCheck(12, 0);
    // Three different components, so an exchange of red and blue would not go unnoticed.
    setting.SetLogColor(1, RGB(1, 2, 3));
    setting.SetLogColor(4, RGB(9, 9, 9));  // no such kind
    setting.SetSensorAxes(0, 1, 0, 1);
    setting.SetMaxIFrame(25);
    setting.SetVideoConvert(1);
    setting.SetShowPicker(0);
    setting.SetMapLoadPos(2);
    setting.SetMapPort(8080);
    setting.SetShowGps(0);
    setting.SetSavePassword(0);

    const CSetting& fresh = LoadSettings();
    std::array<int, 8> channels{};
    ColourAdjust colour;
    fresh.GetVideoParams(channels, colour);
    EXPECT_EQ(channels, (std::array<int, 8>{1, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(colour.hue, 5);
    EXPECT_EQ(colour.saturation, -6);
    EXPECT_EQ(colour.brightness, 7);
    EXPECT_EQ(colour.contrast, -8);
    // The channel keys count from 0, so the eighth channel is VIDEOPARAM7.
    EXPECT_EQ(Stored(kVideo, L"VIDEOPARAM7"), L"1");
    EXPECT_EQ(Stored(kVideo, kSaturation), L"-6");
    EXPECT_EQ(fresh.GetChannelCheck(12), 0);
    EXPECT_EQ(Stored(kChannelCheck, L"N12"), L"0");
    EXPECT_EQ(fresh.GetLogColor(1), RGB(1, 2, 3));
    // The colour set for kind 4 was not kept, and reading an unknown kind gives 0.
    EXPECT_EQ(fresh.GetLogColor(4), 0u);
    // None of the axes was set to -1, so one that the call left out would show.
    int x = -1, y = -1, z = -1, gy = -1;
    fresh.GetSensorAxes(x, y, z, gy);
    EXPECT_EQ(std::vector<int>({x, y, z, gy}), std::vector<int>({0, 1, 0, 1}));
    EXPECT_EQ(fresh.GetMaxIFrame(), 25);
    EXPECT_EQ(fresh.GetVideoConvert(), 1);
    EXPECT_EQ(fresh.GetShowPicker(), 0);
    EXPECT_EQ(fresh.GetMapLoadPos(), 2);
    EXPECT_EQ(fresh.GetMapPort(), 8080);
    EXPECT_EQ(fresh.GetShowGps(), 0);
    EXPECT_EQ(fresh.GetSavePassword(), 0);
}

// The flag lives only as long as the loaded settings: setting it leaves the file alone, and a new
// load starts without it.
TEST_F(SettingValuesTest, RestartFlagStaysInMemory) {
    CSetting& setting = LoadWith("[APP]\r\ntitle=Fleet\r\n");
    const std::string before = ReadFile(SettingsFile());
    EXPECT_FALSE(setting.IsRestartPending());
    setting.SetRestartFlag();
    EXPECT_TRUE(setting.IsRestartPending());
    EXPECT_EQ(ReadFile(SettingsFile()), before);
    EXPECT_FALSE(LoadSettings().IsRestartPending());
}

TEST_F(SettingValuesTest, PathsAreReadWholeAndOtherTextsKeepTheirLimits) {
    // Three names of 120 characters with their slashes give 363 besides the root. The length has
    // to come from several names, because common Linux file systems limit a single name to 255
    // bytes.
    const std::string longFolder = Root() + "/" + std::string(120, 'a') + "/" +
                                   std::string(120, 'b') + "/" + std::string(120, 'c');
    // The folder must really exist, or GetOutputPath would return the fallback folder instead.
    ASSERT_TRUE(core::MakeFolders(longFolder, 0700));
    // Keeps the path longer than the limits of 259 and 258 checked below; a shorter one would fit
    // within them and prove nothing.
    ASSERT_GT(longFolder.size(), 300u);
    const std::string longText(300, 't');
    WriteFile(ProgramFile("Player.ini"),
              "[CONFIG]\r\nPATH=" + longFolder + "\r\nLAST_FOLDER=" + longFolder +
                  "\r\nLAST_FILE=" + longFolder + "/x.264\r\n[LOG]\r\nLAST_FOLDER=" + longFolder +
                  "\r\n[APP]\r\ntitle=" + longText + "\r\n[MAP]\r\nMAP_IP=" + longText +
                  "\r\nMAP_KEY=" + longText + "\r\n");
    CSetting& setting = LoadSettings();
    const QString folder = QString::fromStdString(longFolder);
    EXPECT_EQ(setting.GetOutputPath(), folder + QStringLiteral("/"));
    EXPECT_EQ(setting.GetLastFolder(), folder);
    EXPECT_EQ(setting.GetLastFile(), folder + QStringLiteral("/x.264"));
    EXPECT_EQ(setting.GetLogLastFolder(), folder);
    // Of 300 characters the title keeps 259, while the two map texts keep 258, one fewer.
    EXPECT_EQ(setting.GetAppTitle().size(), 259);
    EXPECT_EQ(setting.GetMapIp().size(), 258);
    EXPECT_EQ(setting.GetMapKey().size(), 258);
}

// 1, 2 and 3 stand for modes 10, 20 and 30, and a known mode stands for itself. Anything else,
// whether missing, negative, unknown or not a number, becomes 20.
TEST_F(SettingValuesTest, StoredVideoWallLayoutBecomesALayoutMode) {
    const struct {
        const char* stored;  // nullptr: no key
        int mode;
    } cases[] = {
        {nullptr, 20}, {"1", 10},  {"2", 20},  {"3", 30},  {"10", 10}, {"20", 20},
        {"21", 21},    {"30", 30}, {"40", 40}, {"50", 50}, {"71", 71}, {"80", 80},
        {"81", 81},    {"7", 20},  {"0", 20},  {"-1", 20}, {"99", 20}, {"x", 20},
    };
    for (const auto& c : cases) {
        const std::string file =
            c.stored ? std::string("[VIDEO]\r\nWNDNUM=") + c.stored + "\r\n" : "[VIDEO]\r\n";
        WriteFile(SettingsFile(), file);
        EXPECT_EQ(LoadSettings().GetWndNum(), c.mode) << (c.stored ? c.stored : "missing");
        // The conversion happens on reading only: a stored 1 gives mode 10 and stays 1 in the
        // file.
        EXPECT_EQ(ReadFile(SettingsFile()), file);
    }
}

// The engine calls are plain function pointers and carry no state, so the recorders write to
// globals. These outlive a test and must be cleared before use.
std::vector<int> g_ddrawCalls;
std::vector<int> g_videoCalls;
int RecordDDraw(int flag) {
    g_ddrawCalls.push_back(flag);
    return 0;
}
int RecordVideo(int flag) {
    g_videoCalls.push_back(flag);
    return 0;
}

TEST_F(SettingValuesTest, EngineSwitchesAreAppliedAtLoadAndOnEachSet) {
    g_ddrawCalls.clear();
    g_videoCalls.clear();
    // One switch is on and the other off, so calls sent to the wrong recorder would show at once.
    WriteFile(ProgramFile("Player.ini"), "[VIDEO]\r\nRGB16=1\r\nWATERMARK=0\r\n");
    // Has to come before loading, because loading makes the first call to each.
    CSetting::SetEngineCalls(RecordDDraw, RecordVideo);
    CSetting& setting = LoadSettings();
    EXPECT_EQ(g_ddrawCalls, std::vector<int>{1});
    EXPECT_EQ(g_videoCalls, std::vector<int>{0});

    setting.SetRgb16(0);
    setting.SetWatermark(1);
    setting.SetWatermark(0);
    // One call at load and one for each set, in order; setting one switch does not call the
    // other's function.
    EXPECT_EQ(g_ddrawCalls, (std::vector<int>{1, 0}));
    EXPECT_EQ(g_videoCalls, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(setting.GetRgb16(), 0);
    EXPECT_EQ(Stored(kVideo, kRgb16), L"0");
    EXPECT_EQ(Stored(kVideo, kWatermark), L"0");

    // Unconnected, the switches are stored and go nowhere.
    CSetting::SetEngineCalls(nullptr, nullptr);
    setting.SetRgb16(1);
    setting.ApplyWatermark();
    // Still the counts from before, although one switch was set and the other applied in between.
    EXPECT_EQ(g_ddrawCalls.size(), 2u);
    EXPECT_EQ(g_videoCalls.size(), 3u);
    EXPECT_EQ(LoadSettings().GetRgb16(), 1);
}

}  // namespace
