// The protocol both sides share, over a real segment mapped twice: the
// layout and command line, every refused task field, the located place of
// each argument vector, 10,000 reports in order, and the secrets record.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "outside/tarvikconvert/include/convert_mapping.h"
#include "outside/tarvikconvert/include/convert_reports.h"
#include "outside/tarvikconvert/include/convert_task.h"
#include "outside/tarvikconvert/include/converter_arguments.h"
#include "outside/tarvikconvert/include/converter_secrets.h"
#include "tests/outside/tarvikconvert/test_segment.h"

namespace {

using Segment = convertertest::TestSegment;

// A task that passes every check: two paths with a channel for each, sound from one of those
// channels, and a range of 60 seconds. Other tests change one field of it at a time.
ConvertTask SampleTask() {
    ConvertTask task;
    task.paths = {"/rec/a_ch1.264", "/rec/a_ch3.264"};
    task.channels = {1, 3};
    task.soundChannel = 3;
    task.startMs = 1000;
    task.endMs = 61000;
    task.output = "/out/a.mp4";
    return task;
}

// The numbers follow from a 1048-byte header, task slots of 4504 bytes and status slots of 20.
// Place 2's task is at 1048 + 2 * 4504 = 10056, the status area starts after four tasks at 1048 +
// 4 * 4504 = 19064, place 2's status is 40 bytes into it, and the area is 4 * 20 = 80 long.
// Together that is 19144 bytes.
TEST(ConvertProtocol, TheCommandLineOfPlaceTwoOfFourNamesItsSlots) {
    EXPECT_EQ(FormatConverterArguments("/seg", 4, 2),
              (std::vector<std::string>{"TarvikConvert", "/seg", "10056", "19064", "40", "80"}));
    EXPECT_EQ(ConvertMappingSize(4), 19144u);

    Segment segment(4);
    const auto arguments = ParseConverterArguments(FormatConverterArguments(segment.Name(), 4, 2));
    ASSERT_TRUE(arguments);
    const auto place = LocateConverterPlace(segment.Converter().Data(), segment.Converter().Size(), *arguments);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->place, 2);
    EXPECT_EQ(place->places, 4);
    // The two sides map the segment at different addresses, so places are compared as distances
    // from the start of the mapping.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(place->task) - segment.Converter().Data(), 10056);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(place->status) - segment.Converter().Data(), 19064 + 40);
}

TEST(ConvertProtocol, ArgumentsThatAreNotWholeNumbersOrMissArefused) {
    // Each vector has one flaw. The less visible ones are the letter O in "4O", the space after
    // 80, and 2147483648, which is one more than a signed 32-bit number holds.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"TarvikConvert", "/seg", "10056", "19064", "40"},
        {"TarvikConvert", "/seg", "10056", "19064", "40", "80", "extra"},
        {"TarvikConvert", "", "10056", "19064", "40", "80"},
        {"TarvikConvert", "/seg", "-1", "19064", "40", "80"},
        {"TarvikConvert", "/seg", "10056", "+19064", "40", "80"},
        {"TarvikConvert", "/seg", "10056", "19064", "4O", "80"},
        {"TarvikConvert", "/seg", "10056", "19064", "40", "80 "},
        {"TarvikConvert", "/seg", "10056", "19064", "40", ""},
        {"TarvikConvert", "/seg", "2147483648", "19064", "40", "80"},
    };
    for (const auto& argv : bad) EXPECT_FALSE(ParseConverterArguments(argv)) << ::testing::PrintToString(argv);
}

TEST(ConvertProtocol, OffsetsOffTheSlotsOrOutsideTheSegmentFindNoPlace) {
    Segment segment(4);
    struct Case {
        const char* what;
        // The numbers are the task offset, the start of the status area, the status offset within
        // it and the area's length. 10057 is one byte into place 2's slot, 1044 is 4 bytes before
        // the first slot, and 19064 would be the task of a fifth place. 23568 with 100 is a
        // consistent layout for five places and 14560 with 60 one for three, so those two are
        // refused for not matching this segment's size.
        ConverterArguments arguments;
    } const cases[] = {
        {"inside a task slot", {"/s", 10057, 19064, 40, 80}},
        {"task before the first slot", {"/s", 1044, 19064, 40, 80}},
        {"task of a place beyond N", {"/s", 19064, 19064, 80, 80}},
        {"status of another place", {"/s", 10056, 19064, 20, 80}},
        {"status area not after the tasks", {"/s", 10056, 19060, 40, 80}},
        {"status area not whole slots", {"/s", 10056, 19064, 40, 70}},
        {"a larger N than the segment", {"/s", 10056, 23568, 40, 100}},
        {"a smaller N than the segment", {"/s", 10056, 14560, 40, 60}},
        {"no place at all", {"/s", 1048, 1048, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(LocateConverterPlace(segment.Converter().Data(), segment.Converter().Size(), c.arguments))
            << c.what;
    // The player's view has the same rule: the number of places must fit the mapped size, and zero
    // places is no layout.
    EXPECT_FALSE(ViewConvertSlots(segment.Player().Data(), segment.Player().Size(), 5));
    EXPECT_FALSE(ViewConvertSlots(segment.Player().Data(), segment.Player().Size(), 0));
}

TEST(ConvertProtocol, ATaskWrittenByThePlayerReadsBackInTheConverter) {
    Segment segment(2);
    auto player = *ViewConvertSlots(segment.Player().Data(), segment.Player().Size(), 2);
    ASSERT_TRUE(WriteTask(player.tasks[1], SampleTask()));
    // The name "/s" is not opened here. The segment is already mapped, and locating a place uses
    // just the four numbers.
    auto converter = *LocateConverterPlace(segment.Converter().Data(), segment.Converter().Size(),
                                           *ParseConverterArguments(FormatConverterArguments("/s", 2, 1)));
    const auto task = ReadTask(*converter.task);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->paths, SampleTask().paths);
    EXPECT_EQ(task->channels, SampleTask().channels);
    EXPECT_EQ(task->soundChannel, 3);
    EXPECT_EQ(task->startMs, 1000);
    EXPECT_EQ(task->endMs, 61000);
    EXPECT_EQ(task->output, "/out/a.mp4");
    EXPECT_EQ(converter.task->inUse, 0) << "writing a task leaves the in-use word alone";

    // Set through one mapping and read through the other, which shows that both reach the same
    // memory.
    SetSlotInUse(player.tasks[1], 1);
    EXPECT_EQ(SlotInUse(*converter.task), 1);
}

TEST(ConvertProtocol, ATaskThatDoesNotFitItsFieldsIsNotWritten) {
    ConvertTaskSlot slot{};
    auto longPath = SampleTask();
    // 260 characters fill the 260-byte field and leave no room for the closing NUL. The output
    // below is as long: 1 + 255 + 4.
    longPath.paths[0] = "/" + std::string(259, 'p');
    auto tooMany = SampleTask();
    // 17 entries in both lists, so the count is what is wrong and not a mismatch between them.
    tooMany.paths.assign(17, "/p");
    tooMany.channels.assign(17, 0);
    auto mismatched = SampleTask();
    mismatched.channels.pop_back();
    auto longOutput = SampleTask();
    longOutput.output = "/" + std::string(255, 'o') + ".mp4";
    // The default task is refused too, as it names no recording and no output.
    for (const auto& task : {longPath, tooMany, mismatched, longOutput, ConvertTask{}}) EXPECT_FALSE(WriteTask(slot, task));
    // The slot began zeroed and was offered all five tasks, so a count of 0 shows that a refused
    // task does not set it.
    EXPECT_EQ(slot.count, 0);
}

// ReadTask checks the slot again on the converter's side, because the memory is shared and may
// hold something WriteTask did not put there.
TEST(ConvertProtocol, EveryBadTaskFieldIsRefused) {
    // Each entry spoils one thing in a good slot. A count of 3 takes in a third path that was not
    // filled, and filling all 260 bytes of a path or the output removes its closing NUL, so
    // reading must stop at the field's end.
    const std::vector<std::pair<const char*, std::function<void(ConvertTaskSlot&)>>> cases = {
        {"count 0", [](ConvertTaskSlot& s) { s.count = 0; }},
        {"count 17", [](ConvertTaskSlot& s) { s.count = 17; }},
        {"count negative", [](ConvertTaskSlot& s) { s.count = -1; }},
        {"count past the paths", [](ConvertTaskSlot& s) { s.count = 3; }},
        {"path without its NUL", [](ConvertTaskSlot& s) { std::memset(s.paths[1], 'x', 260); }},
        {"channel 16", [](ConvertTaskSlot& s) { s.channels[0] = 16; }},
        {"channel negative", [](ConvertTaskSlot& s) { s.channels[1] = -1; }},
        {"start negative", [](ConvertTaskSlot& s) { s.startMs = -1; }},
        {"start after end", [](ConvertTaskSlot& s) { s.startMs = s.endMs + 1; }},
        {"relative output", [](ConvertTaskSlot& s) { std::strcpy(s.output, "out/a.mp4"); }},
        {"other extension", [](ConvertTaskSlot& s) { std::strcpy(s.output, "/out/a.mkv"); }},
        {"bare extension", [](ConvertTaskSlot& s) { std::strcpy(s.output, ".mp4"); }},
        {"empty output", [](ConvertTaskSlot& s) { s.output[0] = 0; }},
        {"output without its NUL", [](ConvertTaskSlot& s) { std::memset(s.output, 'o', 260); }},
    };
    for (const auto& [what, spoil] : cases) {
        ConvertTaskSlot slot{};
        // Every case starts from a slot that was written in full, so the refusal can only come
        // from the spoiled field.
        ASSERT_TRUE(WriteTask(slot, SampleTask()));
        spoil(slot);
        EXPECT_FALSE(ReadTask(slot)) << what;
    }
    ConvertTaskSlot avi{};
    auto task = SampleTask();
    task.output = "/out/a.avi";
    // Start and end are both 61000: a range may be empty, but it may not run backwards.
    task.startMs = task.endMs;
    ASSERT_TRUE(WriteTask(avi, task));
    EXPECT_TRUE(ReadTask(avi)) << "an AVI output and an empty range are fine";
}

// The status slot holds one report at a time. The worker posts and rings, the player takes and
// acknowledges, and the next post succeeds only after that, which is what keeps the order without
// a queue.
TEST(ConvertProtocol, TenThousandReportsArriveInOrderNoneLostOrDoubled) {
    Segment segment(1);
    auto player = *ViewConvertSlots(segment.Player().Data(), segment.Player().Size(), 1);
    auto converter = *LocateConverterPlace(segment.Converter().Data(), segment.Converter().Size(),
                                           *ParseConverterArguments(FormatConverterArguments("/s", 1, 0)));
    // Sets the context the player expects back with each report; the converter does not pass it
    // when posting.
    ResetStatus(player.statuses[0], 7);
    constexpr int kReports = 10000;
    std::thread worker([&] {
        for (int i = 1; i <= kReports; ++i) {
            const bool last = i == kReports;
            // Posting fails while the previous report has not been acknowledged. The wait has a
            // time limit, and the loop tries the same report again, so none is skipped.
            while (!PostReport(*converter.status, last ? 1 : 0, last ? 0 : i, last ? 1 : 0))
                WaitReportTaken(*converter.status, 1000);
            RingDoorbell(*converter.header);
        }
    });
    std::vector<int> values;
    // The count is taken before looking for a report. If the worker rings between that look and
    // the wait, the count no longer equals seen and the wait does not sleep through the ring.
    int32_t seen = DoorbellCount(*player.header);
    for (;;) {
        const auto report = TakeReport(player.statuses[0]);
        if (!report) {
            WaitDoorbell(*player.header, seen, 1000);
            seen = DoorbellCount(*player.header);
            continue;
        }
        // The report is taken but not yet acknowledged, so the slot is still occupied. The value
        // -1 would show up among the collected values if this post got through.
        EXPECT_FALSE(PostReport(*converter.status, 0, -1, 0)) << "no report over one not yet taken";
        EXPECT_EQ(report->context, 7);
        // Frees the slot; from here on the worker's next post can succeed.
        AckReport(player.statuses[0]);
        if (report->done == 1) {
            EXPECT_EQ(report->state, 1);
            EXPECT_EQ(report->value, 0);
            break;
        }
        values.push_back(report->value);
    }
    // Joined before the assertions below, because one that fails returns from the test, and
    // destroying a thread that was not joined ends the program.
    worker.join();
    // The closing report is not collected, so 10000 reports leave 9999 values, 1 to 9999.
    ASSERT_EQ(values.size(), static_cast<size_t>(kReports - 1));
    for (int i = 0; i < kReports - 1; ++i) ASSERT_EQ(values[i], i + 1);
}

TEST(ConvertProtocol, SecretsRoundTripAndMalformedRecordsAreRefused) {
    ConverterSecrets secrets;
    secrets.userName = "operator";
    // A key is a fixed 40 bytes, with zeros after the text.
    std::array<uint8_t, 40> key{};
    std::memcpy(key.data(), "secret", 6);
    secrets.keys = {key, key};
    const auto bytes = EncodeConverterSecrets(secrets);
    ASSERT_TRUE(bytes);
    // A name field of 40 bytes, a count of 4 and two keys of 40: 124 bytes.
    EXPECT_EQ(bytes->size(), 40u + 4 + 80);

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // The whole record fits in the pipe's buffer, so one thread can write it all before reading.
    ASSERT_EQ(write(pipeEnds[1], bytes->data(), bytes->size()), static_cast<ssize_t>(bytes->size()));
    // With the write end closed, the reader meets the end of input after the record instead of
    // waiting for more.
    close(pipeEnds[1]);
    auto read = ReadConverterSecrets(pipeEnds[0]);
    close(pipeEnds[0]);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->userName, "operator");
    ASSERT_EQ(read->keys.size(), 2u);
    EXPECT_EQ(read->keys[1], key);
    read->Wipe();
    EXPECT_TRUE(read->userName.empty() && read->keys.empty());

    // Takes the string by value, so the span stays valid for the whole call.
    const auto decode = [](std::string b) {
        return DecodeConverterSecrets(std::span(reinterpret_cast<const uint8_t*>(b.data()), b.size()));
    };
    std::string noNul = *bytes;
    // Fills the entire name field, leaving no NUL to end the name.
    std::memset(noNul.data(), 'u', 40);
    std::string tooMany = *bytes;
    // The count is stored low byte first at bytes 40 to 43, so 01 01 00 00 is 1 + 256.
    tooMany[40] = 0x01;
    tooMany[41] = 0x01;  // 257 keys
    std::string negative = *bytes;
    // Byte 43 is the count's highest, and 0x80 there sets the sign bit.
    negative[43] = static_cast<char>(0x80);
    // Cutting at 42 leaves two of the count's four bytes, and a single extra byte is refused as
    // well: the length must match the count exactly.
    for (const auto& [what, b] : std::vector<std::pair<const char*, std::string>>{
             {"empty", ""},
             {"cut in the count", bytes->substr(0, 42)},
             {"cut in a key", bytes->substr(0, bytes->size() - 1)},
             {"trailing byte", *bytes + "x"},
             {"name without NUL", noNul},
             {"too many keys", tooMany},
             {"negative count", negative}})
        EXPECT_FALSE(decode(b)) << what;

    ConverterSecrets longName;
    // 40 characters fill the name field without room for a NUL, so encoding refuses what decoding
    // would.
    longName.userName = std::string(40, 'n');
    EXPECT_FALSE(EncodeConverterSecrets(longName));
    ConverterSecrets manyKeys;
    manyKeys.keys.resize(257);
    EXPECT_FALSE(EncodeConverterSecrets(manyKeys));
}

}  // namespace
