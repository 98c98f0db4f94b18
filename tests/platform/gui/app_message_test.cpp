/*
 * Checks how messages with an attached record travel from any thread to handlers on the GUI
 * thread, and who frees the record at each step. Posts wait in the receiver's queue until the test
 * pumps Qt events, whereas a send on the GUI thread runs the handler directly and returns its
 * result. Ownership is proved by counting: the record type counts constructions and destructions
 * in shared statics, which the fixture zeroes before each test that uses it. Workers are joined
 * before the counts are compared, since the numbers settle only when no thread is posting.
 */
#include "platform/gui/app_message.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A record that counts its constructions (copies included) and destructions.
struct CountedRecord {
    // Atomic because records are built on the posting threads and may be destroyed on the GUI
    // thread.
    static std::atomic<long> constructed;
    static std::atomic<long> destroyed;

    CountedRecord(int posterId, int serial) : poster(posterId), sequence(serial) { ++constructed; }
    // With this copy constructor declared there is no implicit move, so a moved record would count
    // as a copy too.
    CountedRecord(const CountedRecord& other) : poster(other.poster), sequence(other.sequence) {
        ++constructed;
    }
    ~CountedRecord() { ++destroyed; }

    int poster;
    int sequence;
};
std::atomic<long> CountedRecord::constructed{0};
std::atomic<long> CountedRecord::destroyed{0};

class CountedRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        CountedRecord::constructed = 0;
        CountedRecord::destroyed = 0;
    }
    // Reads two counters one after the other, so the difference is exact only while no other
    // thread creates or frees records.
    static long Alive() { return CountedRecord::constructed - CountedRecord::destroyed; }
};

class TestReceiver : public QObject, public MessageReceiver {
public:
    // QObject comes first in the base list, so it is already built when its pointer is handed on.
    // Destruction runs the other way: the MessageReceiver part is gone before QObject emits
    // destroyed.
    TestReceiver() : MessageReceiver(this) {}
};

// Runs the GUI thread's queue until `done` holds; the deadline only bounds a
// failure, it is never part of what is tested.
template <typename Condition>
bool ProcessEventsUntil(Condition done) {
    // The limit is in milliseconds, so two minutes.
    QDeadlineTimer deadline(120'000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        // Returns when nothing is pending or after about 50 ms, and then the condition is tried
        // again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

constexpr UINT kHandled = WM_USER + 1;
constexpr UINT kUnhandled = WM_USER + 2;

using AppMessageOrderTest = CountedRecordTest;

TEST_F(AppMessageOrderTest, FourPostersArriveInOrderOnTheGuiThreadAndEveryPayloadIsFreedOnce) {
    constexpr int kPosters = 4;
    constexpr int kPerPoster = 10'000;
    TestReceiver receiver;
    const QThread* guiThread = QThread::currentThread();

    // Starting at -1 lets sequence 0 count as in order.
    std::vector<int> lastSeen(kPosters, -1);
    int handled = 0;
    int outOfOrder = 0;
    int offGuiThread = 0;
    int wordMismatch = 0;
    receiver.OnMessage(kHandled, [&](AppMessage& message) -> LRESULT {
        if (QThread::currentThread() != guiThread) ++offGuiThread;
        const CountedRecord* record = message.Payload<CountedRecord>();
        if (!record) return 0;
        // Only a rise is required, not a step of one: sequence 9 has no handler, so 8 is followed
        // by 10.
        if (record->sequence <= lastSeen[record->poster]) ++outOfOrder;
        lastSeen[record->poster] = record->sequence;
        if (message.WParam() != static_cast<WPARAM>(record->poster) ||
            message.LParam() != record->sequence)
            ++wordMismatch;
        ++handled;
        return 1;
    });

    // Every tenth message uses a number without a handler; its record must
    // still be freed, and the order of the handled ones must not change.
    const MessageTarget target = receiver.Target();
    std::atomic<int> refused{0};
    std::vector<std::thread> posters;
    for (int poster = 0; poster < kPosters; ++poster) {
        posters.emplace_back([&, poster] {
            for (int i = 0; i < kPerPoster; ++i) {
                // Sequences ending in 9 go unhandled, which leaves 9 of 10, so 4 * 10,000 * 9 / 10
                // = 36,000 handler calls are expected.
                const UINT number = i % 10 == 9 ? kUnhandled : kHandled;
                if (!PostAppMessage(target, number, static_cast<WPARAM>(poster), i,
                                    MakePayload<CountedRecord>(poster, i)))
                    ++refused;
            }
        });
    }
    // No events are processed until all posters are done, so the posts must succeed without the
    // GUI thread taking anything off the queue.
    for (auto& thread : posters) thread.join();

    const int expectedHandled = kPosters * kPerPoster * 9 / 10;
    // The handled count alone is not enough: each poster's last message, 9,999, has no handler, so
    // its record can still be alive when the last handler returns.
    ASSERT_TRUE(ProcessEventsUntil([&] { return handled == expectedHandled && Alive() == 0; }))
        << "handled " << handled << ", records alive " << Alive();
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(offGuiThread, 0);
    EXPECT_EQ(wordMismatch, 0);
    // Exactly one construction per post, 40,000 in all, also shows that no record was copied on
    // its way.
    EXPECT_EQ(CountedRecord::constructed, kPosters * kPerPoster);
    EXPECT_EQ(CountedRecord::destroyed, kPosters * kPerPoster);
}

using AppMessageLifetimeTest = CountedRecordTest;

TEST_F(AppMessageLifetimeTest, DestroyedReceiverRunsNothingFreesItsQueueAndRefusesLaterPosts) {
    constexpr int kQueued = 1'000;
    bool destroying = false;
    int handled = 0;
    int handledWhileDestroying = 0;

    auto receiver = std::make_unique<TestReceiver>();
    receiver->OnMessage(kHandled, [&](AppMessage&) -> LRESULT {
        if (destroying) ++handledWhileDestroying;
        ++handled;
        return 0;
    });
    // Pumping the queue while the QObject part goes (as a child's destructor
    // might) must not reach a handler.
    QObject::connect(receiver.get(), &QObject::destroyed, [&] {
        // Set before the pump, so a handler reached by it would be counted. It also proves at the
        // end that this slot ran at all.
        destroying = true;
        QCoreApplication::sendPostedEvents();
    });
    const MessageTarget target = receiver->Target();

    std::thread queueFiller([&] {
        for (int i = 0; i < kQueued; ++i)
            PostAppMessage(target, i % 2 ? kHandled : kUnhandled, 0, i,
                           MakePayload<CountedRecord>(0, i));
    });
    queueFiller.join();
    // Nothing has pumped the queue so far, so all 1,000 records must still be waiting in it.
    ASSERT_EQ(Alive(), kQueued);

    // A worker keeps posting while the receiver goes; whichever side wins
    // each race, every record is freed exactly once.
    std::atomic<bool> refusedOnce{false};
    // The loop has no other end than a refused post, so it stops only once the receiver is gone.
    std::thread racer([&] {
        for (int i = 0; !refusedOnce; ++i)
            if (!PostAppMessage(target, kHandled, 0, i, MakePayload<CountedRecord>(1, i)))
                refusedOnce = true;
    });
    receiver.reset();
    racer.join();
    // Anything that the race left in the queue would run its handler here and show up in the
    // counts.
    QCoreApplication::processEvents();

    EXPECT_EQ(handled, 0);
    EXPECT_EQ(handledWhileDestroying, 0);
    EXPECT_TRUE(destroying);
    EXPECT_EQ(Alive(), 0) << "queued records must be freed with the receiver";
    EXPECT_FALSE(target.IsAlive());

    // A late post fails and frees its record before returning.
    EXPECT_FALSE(PostAppMessage(target, kHandled, 0, 0, MakePayload<CountedRecord>(0, 0)));
    EXPECT_EQ(Alive(), 0);
    // A default-made target never had a receiver, and the post is refused and its record freed in
    // the same way.
    EXPECT_FALSE(PostAppMessage(MessageTarget(), kHandled, 0, 0, MakePayload<CountedRecord>(0, 0)));
    EXPECT_EQ(Alive(), 0);
}

TEST_F(AppMessageLifetimeTest, TakenPayloadOutlivesTheMessageAndCanBePostedOnUnchanged) {
    TestReceiver first;
    TestReceiver second;
    std::unique_ptr<RecordPayload<CountedRecord>> kept;
    const CountedRecord* forwardedAddress = nullptr;
    const CountedRecord* arrivedAddress = nullptr;
    int arrivedSequence = -1;

    first.OnMessage(kHandled, [&](AppMessage& message) -> LRESULT {
        // Asking for the wrong type gives null and must leave the record in the message, or the
        // take on the next line would find nothing.
        EXPECT_EQ(message.TakePayload<int>(), nullptr) << "a record of another type stays";
        auto record = message.TakePayload<CountedRecord>();
        EXPECT_EQ(message.Payload<CountedRecord>(), nullptr);
        if (record->record.sequence == 1) {
            kept = std::move(record);
        } else {
            // The address has to be read before the move empties the pointer. The second receiver
            // compares its own address with it.
            forwardedAddress = &record->record;
            PostAppMessage(second.Target(), kHandled, 0, 0, std::move(record));
        }
        return 0;
    });
    second.OnMessage(kHandled, [&](AppMessage& message) -> LRESULT {
        arrivedAddress = message.Payload<CountedRecord>();
        arrivedSequence = arrivedAddress ? arrivedAddress->sequence : -1;
        return 0;
    });

    PostAppMessage(first.Target(), kHandled, 0, 0, MakePayload<CountedRecord>(0, 1));
    PostAppMessage(first.Target(), kHandled, 0, 0, MakePayload<CountedRecord>(0, 2));
    ASSERT_TRUE(ProcessEventsUntil([&] { return arrivedSequence != -1; }));
    EXPECT_EQ(arrivedSequence, 2);
    EXPECT_EQ(arrivedAddress, forwardedAddress) << "forwarded without a copy";
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->record.sequence, 1);
    // The forwarded record went with its message once the second handler had returned, so only the
    // kept one is left.
    EXPECT_EQ(Alive(), 1);
    kept.reset();
    EXPECT_EQ(Alive(), 0);
}

TEST(AppMessageSendTest, OnTheGuiThreadTheHandlerReadsTheCallersRecordAndItsResultComesBack) {
    TestReceiver receiver;
    SYSTEMTIME seen{};
    int calls = 0;
    receiver.OnMessage(kHandled, [&](AppMessage& message) -> LRESULT {
        ++calls;
        // WParam carries the address of the caller's own struct. That works for a send because the
        // caller stays in the call until the handler returns; a queued message could outlive the
        // struct.
        std::memcpy(&seen, reinterpret_cast<const SYSTEMTIME*>(message.WParam()), sizeof seen);
        return 1000 + message.LParam();
    });

    const SYSTEMTIME sent{2016, 6, 4, 23, 14, 5, 9, 321};
    EXPECT_EQ(SendAppMessage(receiver, kHandled, reinterpret_cast<WPARAM>(&sent), 7), 1007);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(std::memcmp(&seen, &sent, sizeof sent), 0);

    EXPECT_EQ(SendAppMessage(receiver, kUnhandled, 0, 0), 0) << "no handler gives 0";

    // Differs from the expected 0, so the check sees that the worker's send really returned a
    // value.
    LRESULT fromWorker = -1;
    std::thread worker([&] {
        fromWorker = SendAppMessage(receiver, kHandled, reinterpret_cast<WPARAM>(&sent), 7);
    });
    // This thread processes no events while it waits, so a send that needed the GUI thread to
    // answer would hang here.
    worker.join();
    // Had the worker's send been queued instead of dropped, this would run the handler and raise
    // the call count to 2.
    QCoreApplication::processEvents();
    EXPECT_EQ(fromWorker, 0);
    EXPECT_EQ(calls, 1) << "a send from a worker must not run the handler";
}

TEST(AppMessageNumberTest, HandlersBelongToTheirReceiver) {
    // One number can mean different things to two receivers.
    TestReceiver lists;
    TestReceiver sliders;
    lists.OnMessage(WM_USER + 2013, [](AppMessage&) -> LRESULT { return 1; });
    sliders.OnMessage(WM_USER + 2013, [](AppMessage&) -> LRESULT { return 2; });
    EXPECT_EQ(SendAppMessage(lists, WM_USER + 2013, 0, 0), 1);
    EXPECT_EQ(SendAppMessage(sliders, WM_USER + 2013, 0, 0), 2);
}

}  // namespace
