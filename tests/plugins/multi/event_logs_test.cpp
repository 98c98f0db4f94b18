// The recorders' event logs through ZIDERO_SearchEvent: the code tables with
// their boundaries, the three log kinds, which files are read, lying counts
// and short heads.
#include <sys/stat.h>

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fixtures/multi_recordings/event_log_builder.h"
#include "tests/plugins/multi/multi_test_support.h"
#include "tests/support/test_time.h"

namespace multitest {
namespace {

using multifixture::BinLogRecord;
using multifixture::LogTime;
using multifixture::TarvikRecord;

// class, code, time
using Event = std::tuple<uint32_t, uint32_t, std::string>;

// Writes small log files, searches their folder and compares the events that come out, in order.
// Search gathers each event through the callback as class, code and time text, and expects the
// export to return 0 even where there is nothing to find. Codes drops the times for tests that
// only check the mapping. Throughout, alarm logs give class 2 and operation logs class 1, while a
// tarvik.log can give classes 1, 2 and 3. Several tests rewrite or remove a log between searches,
// so the order of those steps matters.
std::vector<Event> Search(const std::string& folder) {
    std::vector<Event> events;
    const auto collect = [](const ZIDERO_EVENT_INFO* event, void* user) {
        static_cast<std::vector<Event>*>(user)->emplace_back(event->eventClass, event->code,
                                                             testsupport::SystemTimeText(event->time));
    };
    EXPECT_EQ(Module().ZIDERO_SearchEvent(folder.c_str(), &events, collect), 0);
    return events;
}

// The codes only, in order.
std::vector<std::pair<uint32_t, uint32_t>> Codes(const std::vector<Event>& events) {
    std::vector<std::pair<uint32_t, uint32_t>> codes;
    for (const Event& event : events) codes.emplace_back(std::get<0>(event), std::get<1>(event));
    return codes;
}

// Formats through the same helper as Search, so expected and found times compare as equal text.
std::string TimeText(int year, int month, int day, int hour, int minute, int second) {
    return testsupport::SystemTimeText(testsupport::MakeSystemTime(year, month, day, hour, minute, second));
}

// Each table row becomes one record, and the expected list grows alongside it, skipping rows
// marked 0. Alarms come first because the search reports the alarm log before the operation log.
TEST(EventLogsTest, AlarmAndOperationCodesMapByTheTable) {
    const std::string folder = FreshFolder("event_codes");
    const struct {
        uint32_t code;
        // The rows sit at the edges of the mapped ranges. 0x10010 to 0x1001B run on from 1103, so
        // 0x1001B gives 1103 + 11 = 1114. Among the operations 0x2001E has no event, and the
        // numbering goes on without a gap: 0x2001D gives 2129 and 0x2001F gives 2130. The last row
        // of each table is a code of the other log kind, which must give nothing.
        uint32_t expected;  // 0: no event
    } alarms[] = {{0x10001, 1001}, {0x10008, 1008}, {0x10009, 0},    {0x1000A, 0},    {0x1000B, 1101},
                  {0x1000C, 1019}, {0x1000D, 1020}, {0x1000E, 1018}, {0x1000F, 0},    {0x10010, 1103},
                  {0x1001B, 1114}, {0x1001C, 0},    {1102, 1102},    {1101, 0},       {0x20001, 0}},
      operations[] = {{0x20000, 0},    {0x20001, 2101}, {0x2001D, 2129}, {0x2001E, 0},
                      {0x2001F, 2130}, {0x20029, 2140}, {0x2002A, 0},    {0x10001, 0}};
    std::vector<BinLogRecord> alarmRecords;
    std::vector<std::pair<uint32_t, uint32_t>> expected;
    for (const auto& alarm : alarms) {
        alarmRecords.push_back({LogTime{}, alarm.code});
        if (alarm.expected) expected.emplace_back(2, alarm.expected);
    }
    std::vector<BinLogRecord> operationRecords;
    for (const auto& operation : operations) {
        operationRecords.push_back({LogTime{}, operation.code});
        if (operation.expected) expected.emplace_back(1, operation.expected);
    }
    WriteBytes(folder + "Alarm_1.bin", multifixture::AlarmLogBytes(alarmRecords));
    WriteBytes(folder + "Operate_1.bin", multifixture::OperationLogBytes(operationRecords));
    EXPECT_EQ(Codes(Search(folder)), expected);
}

// Shows that records and events do not pair one to one: a record of kind 10002 holds a bit mask
// and gives an event per known bit, while other records may give none.
TEST(EventLogsTest, TarvikLogKindsMapByTheTable) {
    const std::string folder = FreshFolder("tarvik_codes");
    const std::vector<TarvikRecord> records = {
        {LogTime{}, 10002, 0x0105}, {LogTime{}, 10002, 0x3F0B}, {LogTime{}, 10002, 0xC0F4},
        {LogTime{}, 10001, 1},      {LogTime{}, 10001, 2},      {LogTime{}, 10001, 3},
        {LogTime{}, 10001, 4},      {LogTime{}, 10001, 24},     {LogTime{}, 10001, 25},
        {LogTime{}, 10001, 0x20002}, {LogTime{}, 10001, 0x20003}, {LogTime{}, 10000, 0},
        {LogTime{}, 10000, 1},      {LogTime{}, 10000, 3},      {LogTime{}, 10000, 4},
        {LogTime{}, 9999, 1},
    };
    WriteBytes(folder + "tarvik.log", multifixture::TarvikLogBytes(records));
    // In 0x3F0B bits 0, 1 and 3 give 1017 to 1019 and bits 8 to 13 give 1001 to 1006, lowest bit
    // first. Bit 2 of 0x0105 gives nothing, nor does any bit of 0xC0F4. For kind 10001 the plain
    // values 2, 3 and 25 are dropped, while 0x20002 and 0x20003 give 2002 and 2003. Kind 10000
    // yields events for 1 and 3 but not for 0 or 4, and kind 9999 is unknown.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {2, 1017}, {2, 1001},                                                             // 0x0105: bits 0 and 8
        {2, 1017}, {2, 1018}, {2, 1019}, {2, 1001}, {2, 1002}, {2, 1003}, {2, 1004}, {2, 1005}, {2, 1006},
        {1, 2001}, {1, 2004}, {1, 2024}, {1, 2002}, {1, 2003},
        {3, 3001}, {3, 3003},
    };
    EXPECT_EQ(Codes(Search(folder)), expected);
}

TEST(EventLogsTest, TimesOfEachKind) {
    const std::string folder = FreshFolder("event_times");
    // The log stores two digits of the year, so 24 must come back as 2024.
    WriteBytes(folder + "tarvik.log", multifixture::TarvikLogBytes({{LogTime{24, 12, 31, 23, 59, 58}, 10000, 2}}));
    WriteBytes(folder + "Alarm_1.bin", multifixture::AlarmLogBytes({{LogTime{16, 1, 2, 3, 4, 5}, 0x10002}}));
    // tarvik.log wins: the binary logs beside it are not read.
    EXPECT_EQ(Search(folder), (std::vector<Event>{{3, 3002, TimeText(2024, 12, 31, 23, 59, 58)}}));

    // With tarvik.log gone the alarm file written earlier comes into play, together with the
    // operation log added next.
    unlink((folder + "tarvik.log").c_str());
    WriteBytes(folder + "Operate_1.bin", multifixture::OperationLogBytes({{LogTime{17, 6, 7, 8, 9, 10}, 0x20003}}));
    EXPECT_EQ(Search(folder), (std::vector<Event>{{2, 1002, TimeText(2016, 1, 2, 3, 4, 5)},
                                                  {1, 2103, TimeText(2017, 6, 7, 8, 9, 10)}}));
}

TEST(EventLogsTest, TheFolderAndItsParentAreSearchedInAnyCase) {
    const std::string root = FreshFolder("event_root");
    const std::string day = root + "2016-03-05/";
    ASSERT_EQ(mkdir(day.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((day + "Alarm_sub.bin").c_str(), 0700), 0);  // a folder: passed over
    WriteBytes(day + "alarm_b.BIN", multifixture::AlarmLogBytes({{LogTime{}, 0x10001}}));
    // Written after alarm_b.BIN yet expected before it, so the events follow the file names and
    // not the order of creation.
    WriteBytes(day + "ALARM_A.bin", multifixture::AlarmLogBytes({{LogTime{}, 0x10002}}));
    WriteBytes(day + "operate_x.bin", multifixture::OperationLogBytes({{LogTime{}, 0x20001}}));
    WriteBytes(root + "Alarm_root.bin", multifixture::AlarmLogBytes({{LogTime{}, 0x10003}}));
    WriteBytes(root + "Operate_root.bin", multifixture::OperationLogBytes({{LogTime{}, 0x20002}}));
    WriteBytes(root + "Alarm_root.txt", multifixture::AlarmLogBytes({{LogTime{}, 0x10004}}));
    // The day folder's logs come first, alarms before operations, then the parent's in the same
    // order. Code 1004 is absent because Alarm_root.txt has the wrong extension.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{2, 1002}, {2, 1001}, {1, 2101}, {2, 1003}, {1, 2102}};
    EXPECT_EQ(Codes(Search(day)), expected);

    // A "TARVIK.LOG" in any case is the folder's only log.
    WriteBytes(day + "TARVIK.LOG", multifixture::TarvikLogBytes({{LogTime{}, 10000, 1}}));
    // The parent's 1003 and 2102 disappear too, so this log silences the binary logs of both
    // folders.
    EXPECT_EQ(Codes(Search(day)), (std::vector<std::pair<uint32_t, uint32_t>>{{3, 3001}}));
}

TEST(EventLogsTest, TheLayoutFollowsTheFilesOwnName) {
    // The folder name begins like an alarm log while the file is an operation log. If the whole
    // path were matched, the records would be read in the alarm layout and these codes would be
    // lost.
    const std::string folder = FreshFolder("Alarm_2024");
    WriteBytes(folder + "Operate_1.bin", multifixture::OperationLogBytes({{LogTime{}, 0x20005}, {LogTime{}, 0x20006}}));
    EXPECT_EQ(Codes(Search(folder)), (std::vector<std::pair<uint32_t, uint32_t>>{{1, 2105}, {1, 2106}}));
}

TEST(EventLogsTest, CountsAndHeadsThatDoNotHold) {
    const std::string folder = FreshFolder("event_damage");
    // The head claims 5 records and the file holds 3; then one claiming 4 billion.
    const std::vector<TarvikRecord> three = {{LogTime{}, 10000, 1}, {LogTime{}, 10000, 2}, {LogTime{}, 10000, 3}};
    // The second argument is the count written into the head, independent of the records that
    // follow. Too high a count stops at the end of the file, and the last of the three cases shows
    // that a lower count is kept to: 2 of 3 records.
    WriteBytes(folder + "tarvik.log", multifixture::TarvikLogBytes(three, 5));
    EXPECT_EQ(Search(folder).size(), 3u);
    WriteBytes(folder + "tarvik.log", multifixture::TarvikLogBytes(three, 0xFFFFFFFF));
    EXPECT_EQ(Search(folder).size(), 3u);
    WriteBytes(folder + "tarvik.log", multifixture::TarvikLogBytes(three, 2));
    EXPECT_EQ(Search(folder).size(), 2u);
    std::vector<uint8_t> cut = multifixture::TarvikLogBytes(three);
    // Twenty bytes are too few to yield any record, and the search must still return 0.
    cut.resize(20);
    WriteBytes(folder + "tarvik.log", cut);
    EXPECT_TRUE(Search(folder).empty());
    // Needed because tarvik.log, even a cut one, would keep Alarm_1.bin from being read.
    unlink((folder + "tarvik.log").c_str());

    // A head shorter than 768 bytes yields nothing; a record cut short ends the log.
    WriteBytes(folder + "Alarm_1.bin", multifixture::AlarmLogBytes({{LogTime{}, 0x10001}}, 700));
    EXPECT_TRUE(Search(folder).empty());
    std::vector<uint8_t> alarm = multifixture::AlarmLogBytes({{LogTime{}, 0x10001}, {LogTime{}, 0x10002}});
    // One byte short is enough to lose the second record, while the complete first one is still
    // reported.
    alarm.resize(alarm.size() - 1);
    WriteBytes(folder + "Alarm_1.bin", alarm);
    EXPECT_EQ(Codes(Search(folder)), (std::vector<std::pair<uint32_t, uint32_t>>{{2, 1001}}));
    EXPECT_TRUE(Search(FreshFolder("no_logs")).empty());
    // A folder that does not exist counts as empty and not as an error, since Search also checks
    // for a return of 0.
    EXPECT_TRUE(Search(FreshFolder("no_logs_above") + "missing/").empty());
}

}  // namespace
}  // namespace multitest
