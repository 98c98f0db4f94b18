// The saved-password list: what Reset and Add keep, and copies taken on one
// thread while another adds passwords.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "app/store/saved_password_list.h"

namespace {

// Password number i: its decimal digits, zero-padded, so that an entry mixed
// from two writes or cut short cannot pass for a whole one.
SavedPasswordEntry NumberedPassword(int i) {
    SavedPasswordEntry entry{};
    const std::string text = "pw" + std::to_string(i) + "-" + std::to_string(i * 7919);
    std::memcpy(entry.data(), text.data(), text.size());
    return entry;
}

TEST(SavedPasswordListTest, ResetKeepsTheSavedPasswordAloneAndAddAppends) {
    std::mutex guard;
    SavedPasswordList list(guard);
    EXPECT_FALSE(list.Saved());
    EXPECT_TRUE(list.Copy().empty());

    list.Reset(NumberedPassword(1));
    EXPECT_EQ(list.Saved(), NumberedPassword(1));
    EXPECT_EQ(list.Copy(), std::vector<SavedPasswordEntry>{NumberedPassword(1)});

    list.Add(NumberedPassword(2));
    list.Add(NumberedPassword(3));
    EXPECT_EQ(list.Saved(), NumberedPassword(3));
    EXPECT_EQ(list.Copy(),
              (std::vector<SavedPasswordEntry>{NumberedPassword(1), NumberedPassword(2), NumberedPassword(3)}));

    list.Reset(std::nullopt);
    EXPECT_FALSE(list.Saved());
    EXPECT_TRUE(list.Copy().empty());
}

TEST(SavedPasswordListTest, CopiesStayWholeWhileAnotherThreadAdds) {
    constexpr int kAdded = 1000;
    std::mutex guard;
    SavedPasswordList list(guard);
    std::atomic<bool> copying{false};
    std::atomic<bool> allAdded{false};
    std::atomic<int> badCopies{0};
    std::atomic<int> copies{0};
    std::atomic<size_t> largestSeen{0};

    // The reader copies for as long as the adding lasts, and once more after
    // it: copies of the finished list would only repeat the last one.
    std::thread worker([&] {
        size_t previous = 0;
        copying = true;
        for (bool last = false; !last;) {
            last = allAdded.load();
            const std::vector<SavedPasswordEntry> copy = list.Copy();
            // The list only grows, in the order of adding.
            bool whole = copy.size() >= previous && copy.size() <= kAdded;
            for (size_t i = 0; whole && i < copy.size(); ++i)
                whole = copy[i] == NumberedPassword(static_cast<int>(i));
            if (!whole) ++badCopies;
            previous = copy.size();
            ++copies;
        }
        largestSeen = previous;
    });
    while (!copying) std::this_thread::yield();
    for (int i = 0; i < kAdded; ++i) {
        list.Add(NumberedPassword(i));
        std::this_thread::yield();
    }
    allAdded = true;
    worker.join();

    EXPECT_EQ(badCopies.load(), 0);
    EXPECT_GT(copies.load(), 1);
    EXPECT_EQ(largestSeen.load(), static_cast<size_t>(kAdded));
    EXPECT_EQ(list.Copy().size(), static_cast<size_t>(kAdded));
    EXPECT_EQ(list.Saved(), NumberedPassword(kAdded - 1));
}

}  // namespace
