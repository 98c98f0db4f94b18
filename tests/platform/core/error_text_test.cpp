// Messages of errno values, and no message for codes the C library does not
// know.
#include "platform/core/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>

namespace {

// These are the C locale's wordings, which hold as long as the program selects no other locale.
TEST(SystemErrorText, KnownCodesGiveTheLibraryMessage) {
    EXPECT_EQ(core::SystemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(core::SystemErrorText(EACCES), "Permission denied");
    EXPECT_EQ(core::SystemErrorText(ECONNREFUSED), "Connection refused");
}

// An empty string tells callers there is no message, where strerror would make up an "Unknown
// error" text.
TEST(SystemErrorText, UnknownCodesGiveNoText) {
    for (const int code : {-1, 4096, 99999, INT_MAX, INT_MIN}) {
        EXPECT_EQ(core::SystemErrorText(code), "") << code;
    }
}

// Codes in this range without a message give an empty text and pass too.
TEST(SystemErrorText, NoMessageCarriesALineEnd) {
    for (int code = 1; code < 200; ++code) {
        const std::string text = core::SystemErrorText(code);
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << code;
    }
}

}  // namespace
