// The handle table on its own: ids, lookups, and objects outliving a close
// while a call still holds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "platform/core/handle_table.h"

namespace {

// The tag tells the objects apart, so a lookup can be checked for returning the right one.
struct Session {
    explicit Session(int tag) : tag(tag) {}
    int tag;
};

TEST(HandleTableTest, IdsCountUpAndAreNeverReused) {
    core::HandleTable<Session> table;
    EXPECT_EQ(table.Add(std::make_shared<Session>(1)), 1);
    EXPECT_EQ(table.Add(std::make_shared<Session>(2)), 2);
    ASSERT_NE(table.Remove(2), nullptr);
    EXPECT_EQ(table.Add(std::make_shared<Session>(3)), 3);
    // A null object gets 0, which is no handle, and uses up no id: the next object gets 4,
    // directly after 3.
    EXPECT_EQ(table.Add(nullptr), 0);
    EXPECT_EQ(table.Add(std::make_shared<Session>(4)), 4);

    EXPECT_EQ(table.Get(1)->tag, 1);
    EXPECT_EQ(table.Get(3)->tag, 3);
    // Zero, a negative number, a removed id and one not yet given out all get the same null
    // answer, from Get as well as from Remove.
    for (const int unknown : {0, -1, 2, 5}) {
        EXPECT_EQ(table.Get(unknown), nullptr) << unknown;
        EXPECT_EQ(table.Remove(unknown), nullptr) << unknown;
    }
}

TEST(HandleTableTest, AClosedHandleKeepsItsObjectForARunningCall) {
    core::HandleTable<Session> table;
    const int handle = table.Add(std::make_shared<Session>(7));
    std::shared_ptr<Session> inCall = table.Get(handle);
    // The weak pointer watches the object without keeping it alive.
    std::weak_ptr<Session> watch = inCall;

    // The pointer that Remove returns is dropped at once, which leaves inCall as the last owner.
    // The object must therefore go when inCall is reset; a reference still held by the table would
    // show up there.
    table.Remove(handle);
    EXPECT_EQ(table.Get(handle), nullptr);
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(inCall->tag, 7);
    inCall.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(HandleTableTest, RemoveAllHandsOverEveryObjectInCreationOrder) {
    core::HandleTable<Session> table;
    for (int tag = 1; tag <= 3; ++tag) table.Add(std::make_shared<Session>(tag));
    table.Remove(2);
    const auto objects = table.RemoveAll();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->tag, 1);
    EXPECT_EQ(objects[1]->tag, 3);
    EXPECT_EQ(table.Get(1), nullptr);
    // Emptying the table does not restart the count, so an old handle cannot come to mean a new
    // object.
    EXPECT_EQ(table.Add(std::make_shared<Session>(4)), 4);
}

TEST(HandleTableTest, ThreadsAddingAtOnceGetDistinctIds) {
    core::HandleTable<Session> table;
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    // Sized before the threads start, and each thread appends only to its own list, so the lists
    // need no lock. For the same reason t is captured by value.
    std::vector<std::vector<int>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const int id = table.Add(std::make_shared<Session>(i));
                ids[t].push_back(id);
                // Every second object is removed again while other threads add, so reuse of a
                // freed id would show up as a duplicate.
                if (i % 2) table.Remove(id);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::set<int> all;
    for (const auto& list : ids) {
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        all.insert(list.begin(), list.end());
    }
    // 8 x 500 distinct ids with lowest 1 and highest 4000 leave no room for gaps.
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), kThreads * kEach);
}

}  // namespace
