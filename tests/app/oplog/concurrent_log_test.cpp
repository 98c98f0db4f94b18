// Writers on several threads and a reader on the main thread share the
// process-wide log.
#include <atomic>
#include <thread>

#include "tests/app/oplog/oplog_test_support.h"

namespace {

using ConcurrentLogTest = oplogtest::OplogTest;

TEST_F(ConcurrentLogTest, FourWritersAndAReaderLoseNothing) {
    constexpr int kThreads = 4;
    constexpr int kRowsPerThread = 500;
    std::atomic<int> running{kThreads};
    // The writers only count failures; the main thread checks the sum once they have been joined.
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            // The first calls race to create the instance.
            for (int i = 0; i < kRowsPerThread; ++i)
                if (!CSqliteDB::GetInstance()->InsertLog(L"writer" + std::to_wstring(t), 3,
                                                         L"row " + std::to_wstring(i)))
                    ++failed;
            --running;
        });
    }
    // Rows are only ever added here, so a later query must not return fewer than an earlier one.
    size_t seen = 0;
    int queries = 0;
    // The second condition makes sure of one query even if the writers finish before the loop
    // starts.
    while (running > 0 || queries == 0) {
        std::vector<OperationLogEntry> rows;
        // An empty user name and empty times set no limit, so this takes in the rows of all four
        // writers.
        ASSERT_TRUE(CSqliteDB::GetInstance()->QueryLogs(L"", 3, L"", L"", rows));
        EXPECT_GE(rows.size(), seen);
        seen = rows.size();
        ++queries;
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(failed, 0);

    std::vector<OperationLogEntry> rows;
    ASSERT_TRUE(CSqliteDB::GetInstance()->QueryAllLogs(rows));
    EXPECT_EQ(rows.size(), size_t{kThreads * kRowsPerThread});
    for (int t = 0; t < kThreads; ++t) {
        std::vector<OperationLogEntry> own;
        // The rows were written with code 3, so the 0 passed here stands for any operation. The
        // order check below relies on the query returning rows as they were inserted.
        ASSERT_TRUE(
            CSqliteDB::GetInstance()->QueryLogs(L"writer" + std::to_wstring(t), 0, L"", L"", own));
        ASSERT_EQ(own.size(), size_t{kRowsPerThread});
        // Each writer's rows keep its order.
        for (int i = 0; i < kRowsPerThread; ++i)
            EXPECT_EQ(own[i].description, L"row " + std::to_wstring(i));
    }
}

}  // namespace
