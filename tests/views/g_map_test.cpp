// CGMap's calls into the map view, counted through a recording call table,
// and the map page it writes from its template.
#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "tests/app/app_test_home.h"
#include "tests/views/numbered_language.h"
#include "views/g_map.h"
#include "views/map_adapter.h"
#include "views/map_page.h"
#include "views/player_telemetry_views.h"
#include "views/video_page_map.h"

namespace {

// Checks what CGMap sends to the map view by putting recording functions in the call table and
// comparing the lines they write with an expected list. The recorders share static state in
// RecordedMap, which also holds the statuses to answer and the callback CGMap registered, so a
// test can fire marker events itself. That state outlives a map, so RecordedMap::Reset() has to
// run before a new sequence. The page tests work on files instead: templates go into the program
// folder, and the finished page is read back from the cache folder.
std::string Narrow(const wchar_t* text) { return text ? QString::fromWCharArray(text).toStdString() : "null"; }

// Writes each call as a line and answers with the statuses a case sets.
struct RecordedMap {
    // The lambdas in Table() capture nothing, so what they record and what they answer has to live
    // in static members.
    static inline std::vector<std::string> calls;
    static inline int initResult = 0;
    static inline int trackResult = 0;
    static inline std::string pageAtInit;  // the page file's state when MAP_InitMap ran
    static inline std::string pagePath;
    static inline void* user = nullptr;
    static inline MAP_MarkerCallback callback = nullptr;

    // Leaves pagePath alone: SetUp() sets it once, and a test that resets halfway still needs it
    // for the page check in initMap.
    static void Reset() {
        calls.clear();
        initResult = trackResult = 0;
        pageAtInit.clear();
        user = nullptr;
        callback = nullptr;
    }
    // Starts from the library's own table and replaces entries one by one. The replacements answer
    // 0, the success status, except initMap and insertTrack, whose answer a case can change.
    static MarrowinCalls Table() {
        MarrowinCalls table = MarrowinCalls::Library();
        table.initialize = [] {
            calls.push_back("initialize");
            return 0;
        };
        table.uninitialize = [] {
            calls.push_back("uninitialize");
            return 0;
        };
        table.loadSkin = [](const wchar_t* name) {
            calls.push_back("skin " + Narrow(name));
            return 0;
        };
        table.initLanguage = [](const wchar_t* name) {
            calls.push_back("language " + Narrow(name));
            return 0;
        };
        table.setMapIpPort = [](const wchar_t* ip, const wchar_t* port) {
            calls.push_back("ipport " + Narrow(ip) + " " + Narrow(port));
            return 0;
        };
        table.setMapLoadPos = [](int flag) {
            calls.push_back("loadpos " + std::to_string(flag));
            return 0;
        };
        // The type list stands in brackets so that an empty list shows as "[]" and a null one as
        // "[null]".
        table.initMap = [](int type, QWidget*, int zoom, const wchar_t* lon, const wchar_t* lat, int,
                           const wchar_t* style, int, const wchar_t* list, int* handle, int) {
            calls.push_back("init " + std::to_string(type) + " " + std::to_string(zoom) + " " + Narrow(lon) + " " +
                            Narrow(lat) + " " + Narrow(style) + " [" + Narrow(list) + "]");
            // Looked up during the call, because only this moment tells whether the page was
            // written before the map was created; after InitMap() returns, both orders would look
            // the same.
            pageAtInit = testsupport::Exists(pagePath) ? "page" : "no page";
            *handle = initResult == 0 ? 7 : 0;
            // A successful init hands out handle 7 and a failed one 0, so a 7 in a later line
            // proves that CGMap passed on the handle it was given.
            return initResult;
        };
        // Keeps the function and its user pointer, so that a test can call them the way the map
        // view would on a marker event.
        table.setMapMarkerCallback = [](int handle, void* u, MAP_MarkerCallback cb) {
            calls.push_back("callback " + std::to_string(handle));
            user = u;
            callback = cb;
            return 0;
        };
        // Status 0 stands for a finished load here: the case that calls IsLoadComplete() expects
        // true from it.
        table.isLoadComplete = [](int h) {
            calls.push_back("loaded " + std::to_string(h));
            return 0;
        };
        table.showToolbar = [](int h, int position, int show) {
            calls.push_back("toolbar " + std::to_string(h) + " " + std::to_string(position) + " " +
                            std::to_string(show));
            return 0;
        };
        table.setCenter = [](int h, const wchar_t* lon, const wchar_t* lat, int zoom, int) {
            calls.push_back("centre " + std::to_string(h) + " " + Narrow(lon) + " " + Narrow(lat) + " " +
                            std::to_string(zoom));
            return 0;
        };
        table.moveWnd = [](int h) {
            calls.push_back("move " + std::to_string(h));
            return 0;
        };
        table.freeMap = [](int h) {
            calls.push_back("free " + std::to_string(h));
            return 0;
        };
        table.insertVehicle = [](int h, int id) {
            calls.push_back("insert " + std::to_string(h) + " " + std::to_string(id));
            return 0;
        };
        table.setVehicleName = [](int, int id, const wchar_t* name) {
            calls.push_back("name " + std::to_string(id) + " " + Narrow(name));
            return 0;
        };
        // The tip is reduced to whether it contains text 10153 of the numbered language file
        // followed by a colon. That shows the tip was built from the language texts without fixing
        // its whole wording in each expected line.
        table.updateVehicle = [](int, int id, const wchar_t* lon, const wchar_t* lat, int compass, int,
                                 const wchar_t* speed, const wchar_t* icon, const wchar_t* tip) {
            calls.push_back("update " + std::to_string(id) + " " + Narrow(lon) + " " + Narrow(lat) + " " +
                            std::to_string(compass) + " " + Narrow(speed) + " [" + Narrow(icon) + "] " +
                            (Narrow(tip).find("T10153:") != std::string::npos ? "tip" : "no tip"));
            return 0;
        };
        table.selectVehicle = [](int, int id) {
            calls.push_back("select " + std::to_string(id));
            return 0;
        };
        table.deleteVehicle = [](int, int id) {
            calls.push_back("delete vehicle " + std::to_string(id));
            return 0;
        };
        // The track id is written only on success, so after a refusal the caller's variable keeps
        // whatever it held. Id 3 differs from map handle 7, which makes a mix-up of the two
        // visible in the push, draw and delete lines.
        table.insertTrack = [](int h, int* track) {
            calls.push_back("track " + std::to_string(h));
            if (trackResult == 0) *track = 3;
            return trackResult;
        };
        table.pushPoint = [](int track, const wchar_t* lon, const wchar_t* lat) {
            calls.push_back("push " + std::to_string(track) + " " + Narrow(lon) + " " + Narrow(lat));
            return 0;
        };
        table.drawPoint = [](int track) {
            calls.push_back("draw " + std::to_string(track));
            return 0;
        };
        table.deleteTrack = [](int track) {
            calls.push_back("delete track " + std::to_string(track));
            return 0;
        };
        return table;
    }
};

class GMapTest : public apptest::AppTest {
public:
    // The base class goes first, as the settings and the language file are placed in the home it
    // prepares. The page path is the one for "english", so tests that look at pagePath must use
    // that language.
    void SetUp() override {
        apptest::AppTest::SetUp();
        LoadSettings();
        viewstest::UseNumberedLanguage();
        RecordedMap::Reset();
        RecordedMap::pagePath = MapPageFilesFor(QStringLiteral("english")).pagePath;
    }
    // Sends the same vehicle, position and speed each time, so any difference between two updates
    // in the recorded lines comes from what CGMap remembers, not from its input.
    void Update(CGMap& map) {
        const ZIDERO_GPS_INFO gps{1, 0, 0, 0, 113.9, 22.5, 0, 0, 0, {}};
        const ZIDERO_EXTRA_INFO status{};
        const SYSTEMTIME time{2016, 3, 0, 5, 10, 0, 0, 0};
        map.UpdateVehicle(0, QStringLiteral("Car"), QStringLiteral("113.9"), QStringLiteral("22.5"),
                          QStringLiteral("3.0 km/h"), 2, gps, status, time, nullptr);
    }

    // Initialised while the fixture is constructed, hence before SetUp() and before a test creates
    // its first CGMap.
    ScopedMarrowinCalls scoped_{RecordedMap::Table()};
    QWidget parent_;
};

using Calls = std::vector<std::string>;

TEST_F(GMapTest, EachSequenceMakesExactlyItsCalls) {
    const struct {
        const char* name;
        // The steps get the fixture as an argument because the table is made of captureless
        // lambdas, which still need parent_ and Update().
        std::function<void(GMapTest&, CGMap&)> steps;
        Calls calls;
    } cases[] = {
        {"type 2: no types, zoom 16",
         [](GMapTest& t, CGMap& map) { EXPECT_EQ(map.InitMap(2, &t.parent_, "113.9", "22.5"), 1); },
         {"ipport 127.0.0.1 80", "loadpos 0", "init 2 16 113.9 22.5 default []", "callback 7"}},
        {"type 8: its own type, zoom 8",
         [](GMapTest& t, CGMap& map) { EXPECT_EQ(map.InitMap(8, &t.parent_, "1", "2"), 1); },
         {"ipport 127.0.0.1 80", "loadpos 0", "init 8 8 1 2 default [8]", "callback 7"}},
        {"type 1: three types",
         [](GMapTest& t, CGMap& map) { EXPECT_EQ(map.InitMap(1, &t.parent_, "1", "2"), 1); },
         {"ipport 127.0.0.1 80", "loadpos 0", "init 1 16 1 2 default [0,1,3]", "callback 7"}},
        {"a failed init still registers the callback",
         [](GMapTest& t, CGMap& map) {
             // Set inside the steps, since the loop resets the recorder just before it runs them.
             // With the init refused the handle is 0, so the callback is registered with 0 and
             // InitMap() returns 0.
             RecordedMap::initResult = 1;
             EXPECT_EQ(map.InitMap(9, &t.parent_, "1", "2"), 0);
         },
         {"ipport 127.0.0.1 80", "loadpos 0", "init 9 16 1 2 default [9]", "callback 0"}},
        {"handle 0 makes no call",
         [](GMapTest&, CGMap& map) {
             // No InitMap() has run, so the handle is still 0 and each of these calls has to
             // return before it reaches the table.
             map.SetCenter("1", "2");
             map.MoveWnd();
             EXPECT_FALSE(map.EnsureTrack());
             map.DeleteVehicle(0);
             map.DeleteTrack();
             map.ClearTrack();
             map.FreeMap();
             map.SetLabelW("label");
         },
         {}},
        {"insert, name and select once per vehicle; no track, no point",
         [](GMapTest& t, CGMap& map) {
             map.InitMap(1, &t.parent_, "1", "2");
             // Drops the four lines of InitMap(), which the cases above already pin down.
             RecordedMap::calls.clear();
             // The first update inserts, names, moves and selects the vehicle; the second only
             // moves it. DeleteVehicle() makes CGMap forget it, so the third goes through all four
             // calls again, ten lines in all with the delete.
             t.Update(map);
             t.Update(map);
             map.DeleteVehicle(0);
             t.Update(map);
         },
         {"insert 7 0", "name 0 Car", "update 0 113.9 22.5 2 3.0 km/h [] tip", "select 0",
          "update 0 113.9 22.5 2 3.0 km/h [] tip", "delete vehicle 0", "insert 7 0", "name 0 Car",
          "update 0 113.9 22.5 2 3.0 km/h [] tip", "select 0"}},
        {"a track takes each point before the vehicle moves; delete and clear once",
         [](GMapTest& t, CGMap& map) {
             map.InitMap(1, &t.parent_, "1", "2");
             RecordedMap::calls.clear();
             // There is no track yet, so this makes no call. Of the two EnsureTrack() calls only
             // the first asks for a track; the second finds id 3 and just returns true.
             map.DeleteTrack();
             EXPECT_TRUE(map.EnsureTrack());
             EXPECT_TRUE(map.EnsureTrack());
             t.Update(map);
             // Deletes track 3 and forgets its id, which leaves the DeleteTrack() after it nothing
             // to do: the list has a single "delete track 3".
             map.ClearTrack();
             map.DeleteTrack();
             EXPECT_EQ(map.TrackId(), -1);
         },
         {"track 7", "insert 7 0", "name 0 Car", "push 3 113.9 22.5", "draw 3",
          "update 0 113.9 22.5 2 3.0 km/h [] tip", "select 0", "delete track 3"}},
        {"a refused track stays missing",
         [](GMapTest& t, CGMap& map) {
             map.InitMap(1, &t.parent_, "1", "2");
             RecordedMap::calls.clear();
             // The recorder leaves the id unwritten on this status, so TrackId() has to stay at
             // -1, the value for no track.
             RecordedMap::trackResult = 1;
             EXPECT_FALSE(map.EnsureTrack());
             EXPECT_EQ(map.TrackId(), -1);
         },
         {"track 7"}},
        {"the other calls with a map",
         [](GMapTest& t, CGMap& map) {
             map.InitMap(1, &t.parent_, "1", "2");
             RecordedMap::calls.clear();
             EXPECT_TRUE(map.IsLoadComplete());
             EXPECT_EQ(map.ShowToolbar(), 1);
             map.SetCenter("113.1", "22.2");
             map.MoveWnd();
             // The first call frees handle 7 and sets it to 0, so the second makes no call and the
             // map is not freed twice.
             map.FreeMap();
             map.FreeMap();
             EXPECT_EQ(map.MapHandle(), 0);
         },
         {"loaded 7", "toolbar 7 8 1", "centre 7 113.1 22.2 16", "move 7", "free 7"}},
    };
    for (const auto& c : cases) {
        // Each case starts with an empty record, successful statuses and a new map. The comparison
        // runs while that map still exists, so calls made by its destructor would not be part of
        // it and are wiped by the next reset.
        RecordedMap::Reset();
        CGMap map;
        c.steps(*this, map);
        EXPECT_EQ(RecordedMap::calls, c.calls) << c.name;
    }
}

TEST_F(GMapTest, TheServerSettingsAndTheDefaultCallbackReachTheMapView) {
    // The settings must be changed before InitMap(), which reads them for its first two calls.
    CSetting::GetInstance()->SetMapIp(QStringLiteral("10.0.0.9"));
    CSetting::GetInstance()->SetMapPort(8080);
    CSetting::GetInstance()->SetMapLoadPos(1);
    CGMap map;
    map.InitMap(1, &parent_, "1", "2");
    EXPECT_EQ(RecordedMap::calls[0], "ipport 10.0.0.9 8080");
    EXPECT_EQ(RecordedMap::calls[1], "loadpos 1");
    EXPECT_EQ(RecordedMap::user, &map);
    EXPECT_EQ(RecordedMap::callback, &MapDefaultMarkerCallback);
    // The four lines counted next are those of InitMap(): server, load position, init and
    // callback.
    RecordedMap::callback(102, L"1", 0, 0, RecordedMap::user);  // no effect, no call
    EXPECT_EQ(RecordedMap::calls.size(), 4u);
}

TEST_F(GMapTest, TheVideoPageMapHandsItsEventsToTheMainWindow) {
    VideoPageMap map;
    map.InitMap(1, &parent_, "1", "2");
    std::vector<std::pair<int, QString>> events;
    map.SetMarkerCallback([&](int code, const QString& text) { events.emplace_back(code, text); });
    // The pointer travels as void*, so the receiver can only cast it back to the type it was
    // stored as. It must therefore be the address of the CGMap part, whatever the layout of
    // VideoPageMap.
    ASSERT_EQ(RecordedMap::user, static_cast<CGMap*>(&map));
    // Fired after SetMarkerCallback(), which itself comes after InitMap(): the handler may be set
    // on a map that already runs. Codes, texts and order have to arrive unchanged.
    RecordedMap::callback(201, L"3", 0, 0, RecordedMap::user);
    RecordedMap::callback(102, L"1", 0, 0, RecordedMap::user);
    EXPECT_EQ(events, (std::vector<std::pair<int, QString>>{{201, "3"}, {102, "1"}}));
}

TEST_F(GMapTest, TheProcessCallsPassTheirNamesOnAndSkipNull) {
    MapInitialize();
    MapLoadSkin("WinXP.Royale.cjstyles");
    MapLoadSkin(nullptr);
    // A name of 300 characters reaches the map view cut to its first 260.
    MapLoadSkin(std::string(300, 's').c_str());
    MapInitLanguage(L"turkey");
    MapInitLanguage(nullptr);
    MapUnInitialize();
    // Five lines for seven calls: the null skin and the null language leave none.
    EXPECT_EQ(RecordedMap::calls, (Calls{"initialize", "skin WinXP.Royale.cjstyles", "skin " + std::string(260, 's'),
                                         "language turkey", "uninitialize"}));
}

TEST(MapLanguageNameTest, NamesTheFiveLanguagesOfTheMap) {
    const struct {
        int language;
        const wchar_t* name;
    } cases[] = {{0, nullptr}, {1, L"chinese"}, {2, L"english"}, {3, L"chinese traditional"},
                 {4, L"turkey"}, {5, L"Portugal"}, {6, nullptr}, {7, nullptr}};
    for (const auto& c : cases) {
        // EXPECT_STREQ compares the characters and EXPECT_EQ the pointer, so numbers outside 1 to
        // 5 must give a real null and not an empty name.
        if (c.name)
            EXPECT_STREQ(MapLanguageName(c.language), c.name) << c.language;
        else
            EXPECT_EQ(MapLanguageName(c.language), nullptr) << c.language;
    }
}

TEST_F(GMapTest, TheProgramsTelemetryViewsDriveTheVideoPageMap) {
    PlayerTelemetryViews views;
    MapSeam& seam = views.Map();
    EXPECT_EQ(seam.InitMap(1, &parent_, "1", "2"), 1);
    EXPECT_TRUE(seam.IsLoadComplete());
    seam.ShowToolbar();
    seam.MoveWnd();
    ASSERT_TRUE(seam.EnsureTrack());
    RecordedMap::calls.clear();
    // The first call deletes the track and the second finds none, so one delete line is expected
    // before the map is freed.
    seam.ClearTrack();  // a seek clears the track
    seam.ClearTrack();
    seam.FreeMap();
    EXPECT_EQ(RecordedMap::calls, (Calls{"delete track 3", "free 7"}));
    EXPECT_EQ(views.Map().TrackId(), -1);
}

class MapPageTest : public GMapTest {
protected:
    // A failed ASSERT_TRUE leaves only this helper, not the test that called it, which then goes
    // on without its template.
    void WriteTemplate(const std::string& name, const std::string& text) {
        ASSERT_TRUE(core::MakeFolders(ProgramFile("Map/web"), 0700));
        testsupport::WriteFile(ProgramFile("Map/web/" + name), text);
    }
};

TEST_F(MapPageTest, TheLanguageChoosesTheTemplateAndTheKeyFillsEachPlaceholder) {
    // The two templates differ in text, so a page shows which one it came from. Only the exact
    // "chinese" picks the second; "Chinese" with a capital falls back to map.html. A key that
    // itself contains the placeholder goes in once and is not filled again.
    WriteTemplate("map.html.template", "<a k='[MAP_KEY]'>[MAP_KEY]</a>");
    WriteTemplate("map_cn.html.template", "cn [MAP_KEY]");
    const struct {
        const char* language;
        const char* key;
        const char* page;
        const char* text;
    } cases[] = {
        {"chinese", "k1", "map_cn.html", "cn k1"},
        {"Chinese", "k2", "map.html", "<a k='k2'>k2</a>"},
        {"english", "", "map.html", "<a k=''></a>"},
        {"english", "x[MAP_KEY]y", "map.html", "<a k='x[MAP_KEY]y'>x[MAP_KEY]y</a>"},
    };
    for (const auto& c : cases) {
        const MapPageFiles files = MapPageFilesFor(QString(c.language));
        EXPECT_EQ(files.pagePath, core::CacheDir() + "Map/web/" + c.page) << c.language;
        ASSERT_TRUE(WriteMapPage(QString(c.language), QString(c.key))) << c.language;
        EXPECT_EQ(testsupport::ReadFile(files.pagePath), c.text) << c.language;
        // The page holds the map key, so only its owner may read or write it.
        EXPECT_EQ(apptest::ModeOf(files.pagePath), 0600u) << c.language;
    }
    // Three of the cases write the same map.html, so two files must remain, with no temporary file
    // beside them.
    EXPECT_EQ(testsupport::FolderNames(core::CacheDir() + "Map/web"),
              (std::vector<std::string>{"map.html", "map_cn.html"}));
}

TEST_F(MapPageTest, AMissingTemplateGivesAnEmptyPage) {
    // A template that cannot be read is not a failure: the call returns true and leaves a page of
    // zero bytes.
    ASSERT_TRUE(WriteMapPage(QStringLiteral("english"), QStringLiteral("key")));
    EXPECT_TRUE(testsupport::Exists(RecordedMap::pagePath));
    EXPECT_EQ(testsupport::ReadFile(RecordedMap::pagePath), "");
}

TEST_F(MapPageTest, TypeZeroWritesThePageBeforeTheMapAndAFailureKeepsTheKeyOutOfTheLog) {
    WriteTemplate("map.html.template", "[MAP_KEY]");
    CSetting::GetInstance()->SetMapKey(QStringLiteral("SECRET-0123"));
    CGMap map;
    EXPECT_EQ(map.InitMap(0, &parent_, "1", "2"), 1);
    EXPECT_EQ(RecordedMap::pageAtInit, "page");
    EXPECT_EQ(testsupport::ReadFile(RecordedMap::pagePath), "SECRET-0123");

    // A file where the page's folder should be: no page, the map all the same.
    testsupport::RemoveTree(core::CacheDir() + "Map");
    // A plain file named Map prevents the creation of Map/web, which makes writing the page fail
    // while the map view itself still works.
    testsupport::WriteFile(core::CacheDir() + "Map", "in the way");
    RecordedMap::Reset();
    CGMap second;
    EXPECT_EQ(second.InitMap(0, &parent_, "1", "2"), 1);
    EXPECT_EQ(RecordedMap::pageAtInit, "no page");
    const std::string log = LogText();
    // The failure must be reported in the log, but without the key that was meant for the page.
    EXPECT_NE(log.find("map page"), std::string::npos) << log;
    EXPECT_EQ(log.find("SECRET-0123"), std::string::npos);
}

}  // namespace
