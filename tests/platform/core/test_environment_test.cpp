// Every test runs in the fixed environment that the test wiring promises.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/test_home.h"

TEST(TestEnvironment, FixedZoneLocaleAndPlatform) {
    EXPECT_STREQ(getenv("TZ"), "CST-8");
    EXPECT_STREQ(getenv("LANG"), "C.UTF-8");
    EXPECT_STREQ(getenv("QT_QPA_PLATFORM"), "offscreen");
    EXPECT_STREQ(getenv("SDL_AUDIODRIVER"), "dummy");
}

TEST(TestEnvironment, PerUserFoldersPointIntoPrivateHome) {
    const std::string root = testsupport::HomeRoot();
    // An empty root is a prefix of every string, so the checks in the loop would then pass
    // whatever the variables held.
    ASSERT_FALSE(root.empty());
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                                 "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = getenv(variable);
        ASSERT_NE(value, nullptr) << variable;
        // rfind with start 0 can match only at the front, so a result of 0 means that the value
        // begins with the root.
        EXPECT_EQ(std::string(value).rfind(root, 0), 0u) << variable;
    }
}

TEST(TestEnvironment, DeathTestChildReusesTheParentsHome) {
    const std::string root = testsupport::HomeRoot();
    // Code 7 is neither success nor the 1 used for an unset or foreign folder, so no other ending
    // passes by chance.
    EXPECT_EXIT(
        {
            const char* state = getenv("XDG_STATE_HOME");
            std::_Exit(state && std::string(state).rfind(root, 0) == 0 ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}
