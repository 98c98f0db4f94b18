/*
 * Checks how password records are made, recognised, parsed and verified. A record with the PBKDF2
 * prefix is hashed and must parse completely before any password can match it; any other record is
 * plain text and is compared as it stands. Each hashed record carries its own iteration count and
 * salt. The fixture lowers the count for new records, which keeps the tests quick. A record
 * computed elsewhere ties the format to the standard, so that maker and verifier cannot merely
 * agree with each other.
 */
#include "app/auth/password_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Computed independently (Python's hashlib.pbkdf2_hmac) for the password
// "pässwörd" in UTF-8, the salt 00 01 .. 0f and 1000 iterations.
constexpr char kKnownRecord[] =
    "$pbkdf2-sha256$1000$000102030405060708090a0b0c0d0e0f$"
    "2f56986c68f37683f0c4f846ad3742cc90085e0bfdf205d7f45ec47e3caadce8";

class PasswordRecordTest : public ::testing::Test {
protected:
    void SetUp() override { SetPasswordIterationsForTesting(kMinPasswordIterations); }
    // The override is not part of the fixture and would last into later tests; 0 removes it and
    // brings back the full count.
    void TearDown() override { SetPasswordIterationsForTesting(0); }
};

TEST_F(PasswordRecordTest, VerifiesAStandardPbkdf2Record) {
    EXPECT_TRUE(VerifyPasswordRecord("pässwörd", kKnownRecord));
    std::string upper = kKnownRecord;
    // Only the hex digits after the prefix are raised. The prefix is matched by case, so raising
    // it too would turn the record into a plain one.
    for (size_t i = std::string_view(kPasswordRecordPrefix).size(); i < upper.size(); ++i)
        if (upper[i] >= 'a' && upper[i] <= 'f') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
    EXPECT_TRUE(VerifyPasswordRecord("pässwörd", upper));
    EXPECT_FALSE(VerifyPasswordRecord("passwörd", kKnownRecord));
    EXPECT_FALSE(VerifyPasswordRecord("", kKnownRecord));
    // The stored text is not itself a password: this would succeed if a hashed record were
    // compared as plain text.
    EXPECT_FALSE(VerifyPasswordRecord(kKnownRecord, kKnownRecord));
}

TEST_F(PasswordRecordTest, NewRecordsAreSaltedAndVerify) {
    const auto first = MakePasswordRecord("secret");
    const auto second = MakePasswordRecord("secret");
    ASSERT_TRUE(first && second);
    // Equal passwords must give different records, which a fresh salt for each call brings about.
    EXPECT_NE(*first, *second);
    for (const std::string& record : {*first, *second}) {
        EXPECT_TRUE(IsHashedRecord(record));
        EXPECT_TRUE(VerifyPasswordRecord("secret", record));
        EXPECT_FALSE(VerifyPasswordRecord("Secret", record));
        EXPECT_FALSE(VerifyPasswordRecord("secret ", record));
        EXPECT_LT(record.size(), 255u);
        const auto fields = ParsePasswordRecord(record);
        ASSERT_TRUE(fields);
        EXPECT_EQ(fields->iterations, kMinPasswordIterations);
    }
}

TEST_F(PasswordRecordTest, NewRecordsUseTheFullIterationCountOutsideTests) {
    SetPasswordIterationsForTesting(0);
    const auto record = MakePasswordRecord("pw");
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->starts_with("$pbkdf2-sha256$600000$")) << *record;
    // Prefix 15, count 6, separator 1, salt 32 hex digits for 16 bytes, separator 1, hash 64 hex
    // digits for 32 bytes: 119 characters.
    EXPECT_EQ(record->size(), 15 + 6 + 1 + 32 + 1 + 64u);
}

TEST_F(PasswordRecordTest, PlainRecordsCompareExactly) {
    EXPECT_FALSE(IsHashedRecord("hunter2"));
    EXPECT_FALSE(ParsePasswordRecord("hunter2"));
    EXPECT_TRUE(VerifyPasswordRecord("hunter2", "hunter2"));
    EXPECT_FALSE(VerifyPasswordRecord("Hunter2", "hunter2"));
    EXPECT_FALSE(VerifyPasswordRecord("hunter", "hunter2"));
    // Only the exact prefix marks a hashed record.
    EXPECT_TRUE(VerifyPasswordRecord("$PBKDF2-SHA256$x", "$PBKDF2-SHA256$x"));
    // The leading blank makes this a plain record. Taken as hashed, it would lack its fields and
    // match nothing.
    EXPECT_TRUE(VerifyPasswordRecord(" $pbkdf2-sha256$x", " $pbkdf2-sha256$x"));
}

TEST_F(PasswordRecordTest, DamagedHashedRecordsMatchNothing) {
    // Salt and hash are those of the known record, so with 1000 iterations each case is one step
    // away from a record that "pässwörd" opens, and the refusal comes from the damage alone. The
    // NUL replaces a digit and keeps the hash at 64 characters, so a length check by itself would
    // not catch it.
    const std::string salt = "000102030405060708090a0b0c0d0e0f";
    const std::string hash = "2f56986c68f37683f0c4f846ad3742cc90085e0bfdf205d7f45ec47e3caadce8";
    const std::string prefix = "$pbkdf2-sha256$";
    const struct {
        const char* what;
        std::string record;
    } cases[] = {
        {"prefix alone", prefix},
        {"no hash field", prefix + "1000$" + salt},
        {"empty iterations", prefix + "$" + salt + "$" + hash},
        {"iterations below the range", prefix + "999$" + salt + "$" + hash},
        {"iterations above the range", prefix + "10000001$" + salt + "$" + hash},
        {"iterations overflowing", prefix + "99999999999999999999$" + salt + "$" + hash},
        {"signed iterations", prefix + "+1000$" + salt + "$" + hash},
        {"negative iterations", prefix + "-1000$" + salt + "$" + hash},
        {"iterations with a blank", prefix + "1000 $" + salt + "$" + hash},
        {"short salt", prefix + "1000$" + salt.substr(2) + "$" + hash},
        {"long salt", prefix + "1000$" + salt + "00$" + hash},
        {"odd salt", prefix + "1000$" + salt.substr(1) + "$" + hash},
        {"bad salt digit", prefix + "1000$" + salt.substr(0, 31) + "g$" + hash},
        {"short hash", prefix + "1000$" + salt + "$" + hash.substr(0, 62)},
        {"long hash", prefix + "1000$" + salt + "$" + hash + "00"},
        {"bad hash digit", prefix + "1000$" + salt + "$" + hash.substr(0, 63) + "z"},
        {"extra field", prefix + "1000$" + salt + "$" + hash + "$"},
        {"NUL in the hash", prefix + "1000$" + salt + "$" + hash.substr(0, 10) +
                                std::string(1, '\0') + hash.substr(11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A damaged record still counts as hashed. If it were treated as plain text, anyone who
        // could read it could log in by typing it, which the comparison of the record with itself
        // below rules out.
        EXPECT_TRUE(IsHashedRecord(c.record));
        EXPECT_FALSE(ParsePasswordRecord(c.record));
        EXPECT_FALSE(VerifyPasswordRecord("pässwörd", c.record));
        EXPECT_FALSE(VerifyPasswordRecord(c.record, c.record));
        EXPECT_FALSE(VerifyPasswordRecord("", c.record));
    }
    // The upper limit is inclusive: 10000000 parses and 10000001, above, does not. The record is
    // only parsed, since verifying it would run all ten million iterations.
    EXPECT_TRUE(ParsePasswordRecord(prefix + "10000000$" + salt + "$" + hash));
}

}  // namespace
