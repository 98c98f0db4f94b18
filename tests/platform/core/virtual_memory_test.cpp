// Reserved address space: committed pages hold data, decommitted ones come
// back zeroed, and an uncommitted page faults (seen from a child process).
#include "platform/core/virtual_memory.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <gtest/gtest.h>

TEST(VirtualMemory, CommittedPagesHoldDataAndDecommittedOnesComeBackEmpty) {
    const size_t page = core::PageSize();
    ASSERT_GE(page, 4096u);
    ASSERT_EQ(page & (page - 1), 0u);

    auto* base = static_cast<unsigned char*>(core::ReserveAddressSpace(4 * page));
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(core::CommitPages(base, 2 * page));
    memset(base, 0xA5, 2 * page);
    ASSERT_TRUE(core::DecommitPages(base + page, page));
    EXPECT_EQ(base[page - 1], 0xA5);
    ASSERT_TRUE(core::CommitPages(base + page, page));
    EXPECT_EQ(base[page], 0);

    // Beyond the committed pages the reservation is inaccessible.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The sanitizers' own handler would turn the fault into an exit code.
        signal(SIGSEGV, SIG_DFL);
        base[3 * page] = 1;
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));

    EXPECT_TRUE(core::ReleaseAddressSpace(base, 4 * page));
    EXPECT_EQ(core::ReserveAddressSpace(0), nullptr);
}
