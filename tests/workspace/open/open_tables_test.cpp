// The pure parts of opening recordings: the order the lists keep, the event
// rows, the search criteria over slots and events, and the path rules.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "app/language.h"
#include "foundation/helpers/time_helpers.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/test_time.h"
#include "tests/workspace/workspace_test_support.h"
#include "workspace/open/file_group_filter.h"
#include "workspace/open/open_steps.h"

namespace {

using testsupport::MakeSystemTime;

// The date and hour are fixed, so times differ by minute, second and millisecond alone. They match
// the record names used below: At(5, 0) belongs to 20160305-100500.
SYSTEMTIME At(int minute, int second, int milliseconds = 0) {
    return MakeSystemTime(2016, 3, 5, 10, minute, second, milliseconds);
}

ZIDERO_FILE_GROUP Group(const std::string& path, const SYSTEMTIME& start, uint32_t durationMs = 60000) {
    // The group starts zeroed and at most one byte less than the field is copied, so the path
    // stays terminated; a longer one is cut.
    ZIDERO_FILE_GROUP group{};
    std::strncpy(group.paths[0], path.c_str(), sizeof group.paths[0] - 1);
    group.count = 1;
    group.start = start;
    group.durationMs = durationMs;
    return group;
}

RecordFileEntry Entry(const std::string& path, const SYSTEMTIME& start, uint32_t durationMs = 60000) {
    RecordFileEntry entry{};
    entry.group = Group(path, start, durationMs);
    return entry;
}

ZIDERO_EVENT_INFO Event(const SYSTEMTIME& time, uint32_t code) {
    ZIDERO_EVENT_INFO event{};
    event.time = time;
    event.code = code;
    return event;
}

std::vector<std::string> Paths(const std::vector<RecordFileEntry>& files) {
    std::vector<std::string> paths;
    for (const RecordFileEntry& entry : files) paths.push_back(entry.group.paths[0]);
    return paths;
}

class OpenTablesTest : public workspacetest::WorkspaceTest {};

TEST_F(OpenTablesTest, GroupsKeepStartOrderAndEqualStartsTheirArrivalOrder) {
    std::vector<RecordFileEntry> files;
    AddFileEntry(files, Group("/r/a", At(0, 5)));
    AddFileEntry(files, Group("/r/b", At(0, 0)));
    AddFileEntry(files, Group("/r/c", At(0, 5)));
    AddFileEntry(files, Group("/r/d", At(0, 5, 900)));  // the same second
    AddFileEntry(files, Group("/r/e", At(0, 4)));
    // Seconds 0 and 4 move ahead of the three entries at second 5, and those stay as they came: a,
    // c, d.
    EXPECT_EQ(Paths(files), (std::vector<std::string>{"/r/b", "/r/e", "/r/a", "/r/c", "/r/d"}));
    for (const RecordFileEntry& entry : files) {
        EXPECT_EQ(entry.state, 0);
        EXPECT_EQ(entry.name[0], 0);
    }
}

// Each group's row goes where its entry went, whatever order they arrive in.
TEST_F(OpenTablesTest, FoundGroupsKeepTheirRowsBesideTheirEntries) {
    OpenResult result;
    const struct {
        const char* path;
        SYSTEMTIME start;
        uint32_t durationMs;
    } arrivals[] = {
        {"/r/H20160305-100500P1N110.264", At(5, 0), 5000},  {"/r/H20160305-100000P1A110.264", At(0, 0), 1000},
        {"/r/H20160305-100500P1A210.264", At(5, 0), 6000},  {"/r/H20160305-100400P1N110.264", At(4, 0), 4000},
        {"/r/H20160305-100000P1N110.264", At(0, 0, 500), 2000},
    };
    for (const auto& arrival : arrivals) {
        ZIDERO_FILE_GROUP group = Group(arrival.path, arrival.start, arrival.durationMs);
        // Flags the arrivals of 2000, 4000 and 6000 ms but not those of 1000 and 5000. The mix
        // makes a row placed beside the wrong entry show up in the comparison below.
        group.alarmFlag = arrival.durationMs % 2000 == 0;
        AddFoundGroup(result, group);
    }
    // Each duration occurs once and so identifies its arrival. 5000 came before 6000 with the same
    // start and must stay ahead of it; 1000 and 2000 share a second, too.
    std::vector<uint32_t> durations;
    for (const FoundSlotRow& row : result.allFileRows) durations.push_back(row.durationMs);
    EXPECT_EQ(durations, (std::vector<uint32_t>{1000, 2000, 4000, 5000, 6000}));
    ASSERT_EQ(result.allFileRows.size(), result.allFiles.size());
    for (size_t i = 0; i < result.allFiles.size(); ++i) {
        const FoundSlotRow& row = result.allFileRows[i];
        // Builds the row afresh from the entry at the same index. The row inserted on arrival must
        // equal it, or the two lists have drifted apart.
        const FoundSlotRow made = FoundSlotRow::Of(result.allFiles[i]);
        EXPECT_EQ(std::memcmp(&row.start, &made.start, sizeof row.start), 0) << i;
        EXPECT_EQ(std::tie(row.durationMs, row.channels, row.alarmName, row.alarmFlag, row.ioNamed, row.played),
                  std::tie(made.durationMs, made.channels, made.alarmName, made.alarmFlag, made.ioNamed, made.played))
            << i;
    }
    // The name and the flag are separate facts. The first row has an 'A' in its name but no flag
    // (1000 ms), the second an 'N' with the flag set (2000 ms), so alarmName must come from the
    // name.
    EXPECT_TRUE(result.allFileRows[0].alarmName);
    EXPECT_FALSE(result.allFileRows[1].alarmName);
}

TEST_F(OpenTablesTest, EventsKeepTimeOrderAndNameTheirRows) {
    OpenResult result;
    // Names the first input, which code 1001 refers to: its row becomes the name followed by the
    // alarm text. Code 1012 has no name in the table and gets the alarm text alone.
    std::strcpy(result.ioNameTable.names[0], "DOOR");
    AddEvent(result, Event(At(0, 9), 1001));
    AddEvent(result, Event(At(0, 1), 2001));
    AddEvent(result, Event(At(0, 9), 1017));
    AddEvent(result, Event(At(0, 5), 1012));
    AddEvent(result, Event(At(0, 1), 0xFFFFFFFFu));
    std::vector<uint32_t> codes;
    for (const ZIDERO_EVENT_INFO& event : result.events) codes.push_back(event.code);
    // The two events at second 1 keep their arrival order, then comes second 5, then the two at
    // second 9, again as they arrived.
    EXPECT_EQ(codes, (std::vector<uint32_t>{2001, 0xFFFFFFFFu, 1012, 1001, 1017}));

    const QString alarm = CLanguage::GetString(10160);
    // Codes 2001 and 0xFFFFFFFF stay in the event list but get no row. The latter would turn into
    // -1 as an int, so a signed comparison with an upper limit would let it through.
    EXPECT_EQ(result.eventRows, (EventRowMap{{1001, QStringLiteral("DOOR") + alarm},
                                             {1012, alarm},
                                             {1017, CLanguage::GetString(10024)}}));
}

TEST_F(OpenTablesTest, SlotsPassTheTimeRangeAndTheTypesOfTheirEvents) {
    const std::vector<RecordFileEntry> source = {
        Entry("/r/H20160305-100000P1A110.264", At(0, 0)),
        Entry("/r/H20160305-100100P1N110.264", At(1, 0)),
        Entry("/r/H20160305-100200P1A110.264", At(2, 0)),
        Entry("/r/clip_100300_A.264", At(3, 0)),
    };
    // Each event lies on an edge of the slots' spans of 60 seconds.
    const std::vector<ZIDERO_EVENT_INFO> events = {
        Event(At(0, 0), 1001), Event(At(1, 0), 1002), Event(At(3, 0), 1003), Event(At(3, 1), 1004)};
    const SYSTEMTIME minute1 = At(1, 0), minute2 = At(2, 0), minute3 = At(3, 0);
    struct Case {
        const char* what;
        // A null bound leaves the range open, but the case with just a start keeps all four slots,
        // so the range counts when both ends are given. It is tested against the slot's start,
        // with both bounds included.
        const SYSTEMTIME* start;
        const SYSTEMTIME* end;
        // An empty list, or kAllAlarmTypes by itself, applies no type test. Next to 1001 it does
        // not widen the choice: the result is slot 0, just as for 1001 alone. An event counts for
        // a slot if it lies in its span and the record name has an 'A' at index 18. Code 1002 at
        // 10:01:00 touches slots 0 and 1, but slot 1 has an 'N', so slot 0 remains.
        std::vector<AlarmTypeCode> types;
        // Indexes into source, turned into paths below for the comparison.
        std::vector<size_t> kept;
    };
    const Case cases[] = {
        {"no criteria", nullptr, nullptr, {}, {0, 1, 2, 3}},
        {"all types", nullptr, nullptr, {kAllAlarmTypes}, {0, 1, 2, 3}},
        {"inclusive bounds", &minute1, &minute2, {kAllAlarmTypes}, {1, 2}},
        {"only a start", &minute1, nullptr, {}, {0, 1, 2, 3}},
        {"event at the span's start", nullptr, nullptr, {1001}, {0}},
        {"no 'A' at 18", nullptr, nullptr, {1002}, {0}},
        {"event at the span's end; not a record name", nullptr, nullptr, {1003}, {2}},
        {"event after every span", nullptr, nullptr, {1004}, {}},
        {"any of several types", nullptr, nullptr, {1004, 1001, 1003}, {0, 2}},
        {"all types among others", nullptr, nullptr, {kAllAlarmTypes, 1001}, {0}},
        {"both tests", &minute2, &minute3, {1001, 1003}, {2}},
    };
    for (const Case& c : cases) {
        std::vector<RecordFileEntry> target;
        FilterFileGroups(source, target, c.start, c.end, c.types, events);
        std::vector<std::string> expected;
        for (size_t index : c.kept) expected.push_back(source[index].group.paths[0]);
        EXPECT_EQ(Paths(target), expected) << c.what;
    }
}

TEST_F(OpenTablesTest, AKeptSlotIsAFreshCopy) {
    // Stands for a slot that was already played and has a preview picture. The filter must hand on
    // the group unchanged but reset these two fields.
    RecordFileEntry played = Entry("/r/H20160305-100000P1A110.264", At(0, 0));
    played.state = 1;
    std::strcpy(played.name, "/tmp/preview0.bmp");
    std::vector<RecordFileEntry> target;
    FilterFileGroups({played}, target, nullptr, nullptr, {kAllAlarmTypes}, {});
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(target[0].state, 0);
    EXPECT_EQ(target[0].name[0], 0);
    EXPECT_EQ(std::memcmp(&target[0].group, &played.group, sizeof played.group), 0);
}

TEST_F(OpenTablesTest, EventCodesOfASlotAreFoundWithinItsSpanInclusive) {
    const std::vector<ZIDERO_EVENT_INFO> events = {
        Event(At(0, 0), 5), Event(At(0, 1), 1), Event(At(0, 30), 2), Event(At(0, 40), 1),
        Event(At(1, 1), 2), Event(At(1, 2), 3), Event(At(1, 3), 4)};
    // One timeline serves all the cases, so collecting the codes of one slot must not change what
    // the next one finds.
    const EventTimeline timeline(events);
    struct Case {
        SYSTEMTIME start;
        uint32_t durationMs;
        EventCodeMap codes;
    };
    // From 10:00:01, 60999 ms reach into 10:01:01, so code 2 at that second counts and code 3 one
    // second later does not. The map holds one time for each code, here 10:00:40 for code 1 and
    // not 10:00:01. A duration of 0 still finds an event at the start itself.
    const Case cases[] = {
        // [10:00:01, 10:01:01]: the later event of code 1 wins.
        {At(0, 1), 60999, {{1, SystemTimeKey(At(0, 40))}, {2, SystemTimeKey(At(1, 1))}}},
        {At(1, 3), 0, {{4, SystemTimeKey(At(1, 3))}}},
        {At(1, 4), 60000, {}},
        {At(0, 0), 0, {{5, SystemTimeKey(At(0, 0))}}},
    };
    for (const Case& c : cases) {
        EventCodeMap codes;
        CollectEventCodes(codes, timeline, Entry("/r/x", c.start, c.durationMs));
        EXPECT_EQ(codes, c.codes) << testsupport::SystemTimeText(c.start);
    }
    EventCodeMap none;
    CollectEventCodes(none, EventTimeline({}), Entry("/r/x", At(0, 0)));
    EXPECT_TRUE(none.empty());
}

TEST_F(OpenTablesTest, PathsFitTheirFieldWholeOrAreRefused) {
    struct Case {
        QString path;
        bool fits;
    };
    // The limit is 259 bytes of UTF-8, not characters. The accented letter takes two bytes, so 257
    // letters and it make 259 and fit, while 258 and it make 260 and are refused, although that is
    // 259 characters.
    const Case cases[] = {
        {QString(259, QLatin1Char('p')), true},
        {QString(260, QLatin1Char('p')), false},
        {QString(257, QLatin1Char('p')) + QStringLiteral("\u00e9"), true},   // 259 bytes
        {QString(258, QLatin1Char('p')) + QStringLiteral("\u00e9"), false},  // 260 bytes
    };
    for (const Case& c : cases) {
        // The old text shows that a refused path empties the field instead of leaving the previous
        // value or a cut one.
        std::string field = "stale";
        EXPECT_EQ(ToPathField(c.path, field), c.fits) << c.path.size();
        EXPECT_EQ(field, c.fits ? c.path.toStdString() : std::string()) << c.path.size();
    }
}

TEST_F(OpenTablesTest, TheFolderOfAPathEndsAtItsLastSlashOfEitherKind) {
    // Whichever slash comes last decides, and it stays in the result. A path that ends in a slash
    // is its own folder, and a bare file name gives an empty one.
    const std::pair<QString, QString> cases[] = {
        {"/a/b/c.264", "/a/b/"}, {"C:\\rec\\c.264", "C:\\rec\\"}, {"a\\b/c", "a\\b/"},
        {"/a/b\\c", "/a/b\\"},   {"/a/b/", "/a/b/"},              {"c.264", ""},
        {"", ""},
    };
    for (const auto& [path, folder] : cases) EXPECT_EQ(FolderOfPath(path), folder) << path.toStdString();
}

TEST_F(OpenTablesTest, AnyFolderOpensAsAFolder) {
    const std::string root = testsupport::HomeRoot() + "/drops/";
    ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
    // Mode 0500 takes away the right to write, which must not keep the folder from opening.
    ASSERT_EQ(mkdir((root + "read-only").c_str(), 0500), 0);
    // A proper record name does not make a file a folder.
    testsupport::WriteFile(root + "H20160305-100000P1N110.264", "x");
    EXPECT_TRUE(OpensAsFolder(QString::fromStdString(root + "read-only")));
    EXPECT_TRUE(OpensAsFolder(QString::fromStdString(root)));
    EXPECT_FALSE(OpensAsFolder(QString::fromStdString(root + "H20160305-100000P1N110.264")));
    EXPECT_FALSE(OpensAsFolder(QString::fromStdString(root + "missing")));
    // Gives the write permission back, so that nothing read-only stays behind in the test home.
    chmod((root + "read-only").c_str(), 0700);
}

}  // namespace
