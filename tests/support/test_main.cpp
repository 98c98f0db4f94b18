// Entry point of every Qt-free test program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/test_home.h"

int main(int argc, char** argv) {
    testsupport::TestHome home;
    ::testing::InitGoogleMock(&argc, argv);
    // Death-test children re-execute the program, so they see the same home.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
