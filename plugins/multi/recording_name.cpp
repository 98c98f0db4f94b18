/*
 * Finds the recording name inside a path and reads its fields from fixed positions. RecordingName
 * decides which kind of name it is; the channel, alarm, time and type readers each call it first,
 * then choose their offsets from the length of what it returns. Nothing is kept between calls, and
 * a returned name points into the caller's path, so it lives only as long as that text. The two
 * time-slot functions at the end work on the whole path and skip this classification.
 */
#include "plugins/multi/recording_name.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "foundation/helpers/text_helpers.h"

namespace {

constexpr size_t kLongNameMinimum = 46;
constexpr size_t kLongNameSeparators[] = {8, 15};
constexpr size_t kShortName = 26;
constexpr size_t kShortNameTwoDigitChannel = 27;
constexpr size_t kShortNameSeparator = 9;
constexpr size_t kOtherNameMinimum = 28;

// Positions in names shorter than the long kind.
constexpr size_t kAlarmFlagAt = 18;
constexpr size_t kChannelAt = 19;
constexpr size_t kTypeAt = 20;
// One place later than kTypeAt, because the second channel digit takes position 20.
constexpr size_t kTypeAtTwoDigitChannel = 21;

// The time text: year at 0, month 4, day 6, hour 9, minute 11, second 13.
constexpr size_t kTimeTextLength = 15;

// The group prefix ends six characters after the '-'; the flag character is
// two after the prefix.
constexpr size_t kPrefixAfterDash = 7;
constexpr size_t kFlagAfterPrefix = 2;

bool IsLongName(size_t length) { return length >= kLongNameMinimum; }

// A "%<width>d" field: leading blanks skipped, then at most `width`
// characters of an optional sign and digits. 0 when no digit follows.
int ScanField(const char* text, int width) {
    while (*text != '\0' && isspace(static_cast<unsigned char>(*text))) ++text;
    // The sign uses up one of the `width` characters, while the blanks skipped before it do not:
    // with width 2, "-5" gives -5 and "+12" gives 1.
    int sign = 1;
    int used = 0;
    if (*text == '+' || *text == '-') {
        sign = *text == '-' ? -1 : 1;
        ++text;
        ++used;
    }
    int value = 0;
    for (; used < width && isdigit(static_cast<unsigned char>(*text)); ++used, ++text)
        value = value * 10 + (*text - '0');
    return sign * value;
}

}  // namespace

const char* RecordingFileName(const char* path) {
    if (path == nullptr) return nullptr;
    const char* slash = strrchr(path, '/');
    const char* backslash = strrchr(path, '\\');
    // Both separators are accepted and the later one wins; std::max compares two pointers into the
    // same string, and is reached only when neither is null.
    const char* last = slash == nullptr ? backslash : backslash == nullptr ? slash : std::max(slash, backslash);
    return last == nullptr ? nullptr : last + 1;
}

const char* RecordingName(const char* path) {
    const char* file = RecordingFileName(path);
    if (file == nullptr) return nullptr;
    const size_t length = strlen(file);
    // A name this long without the two '_' is not rejected here: it falls through to the split at
    // '-' below.
    if (IsLongName(length) && file[kLongNameSeparators[0]] == '_' && file[kLongNameSeparators[1]] == '_')
        return file;
    // A name of 26 or 27 characters without the '-' ends as null, since the next check asks for at
    // least 28.
    if ((length == kShortName || length == kShortNameTwoDigitChannel) && file[kShortNameSeparator] == '-')
        return file;
    if (length < kOtherNameMinimum) return nullptr;
    // Only the file name is split, so a '-' in a folder ("2016-03-05/")
    // cannot move the name into the folder part.
    std::vector<std::string> pieces;
    SplitString(file, '-', pieces);
    if (pieces.size() < 3) return nullptr;
    // In "x-y-A20160305-101500..." the third piece is "A20160305", so the result starts at
    // position 4 and runs to the end of the file name, later '-' included.
    return strstr(file, pieces[2].c_str());
}

bool RecordingChannels(const char* path, std::vector<int>& channels) {
    const char* name = RecordingName(path);
    if (name == nullptr) return false;
    const size_t length = strlen(name);
    if (IsLongName(length)) {
        channels.push_back(0);
        return true;
    }
    if (length == kShortNameTwoDigitChannel) {
        // The name counts channels from 1, the result from 0: "12" gives 1 * 10 + 2 - 1 = 11.
        channels.push_back((name[kChannelAt] - '0') * 10 + (name[kChannelAt + 1] - '0') - 1);
        return true;
    }
    if (length <= kChannelAt) return false;
    channels.push_back(name[kChannelAt] - '0' - 1);
    return true;
}

bool IsAlarmRecording(const char* path) {
    const char* name = RecordingName(path);
    if (name == nullptr) return false;
    const size_t length = strlen(name);
    // A long name never counts as an alarm. In the others any character except 'N' does, and the
    // length test keeps the index inside the name.
    return !IsLongName(length) && length > kAlarmFlagAt && name[kAlarmFlagAt] != 'N';
}

bool RecordingTime(const char* path, SYSTEMTIME* time) {
    const char* name = RecordingName(path);
    if (name == nullptr || time == nullptr) return false;
    // A long name starts with the year; the others have one letter before it. Skipping that letter
    // lets both kinds share the offsets below.
    const char* text = IsLongName(strlen(name)) ? name : name + 1;
    // This length covers all six fields. Their values are not range-checked, and a field without
    // digits is stored as 0.
    if (strlen(text) < kTimeTextLength) return false;
    time->wYear = static_cast<WORD>(ScanField(text, 4));
    time->wMonth = static_cast<WORD>(ScanField(text + 4, 2));
    time->wDay = static_cast<WORD>(ScanField(text + 6, 2));
    time->wHour = static_cast<WORD>(ScanField(text + 9, 2));
    time->wMinute = static_cast<WORD>(ScanField(text + 11, 2));
    time->wSecond = static_cast<WORD>(ScanField(text + 13, 2));
    return true;
}

bool RecordingType(const char* path, int* type) {
    const char* name = RecordingName(path);
    if (name == nullptr || type == nullptr) return false;
    const size_t length = strlen(name);
    if (IsLongName(length)) return false;
    const size_t at = length == kShortNameTwoDigitChannel ? kTypeAtTwoDigitChannel : kTypeAt;
    if (length <= at) return false;
    // Unsigned, so a byte above 127 compares as greater than '9' instead of as negative. 'A' is 65
    // and 65 - 55 = 10; 'C' gives 12.
    const unsigned char character = static_cast<unsigned char>(name[at]);
    *type = character > '9' ? character - 55 : character - '0';
    return true;
}

// With the '-' at 9, as in a bare short name, the prefix is 9 + 7 = 16 characters and the flag
// sits at 16 + 2 = 18, the position kAlarmFlagAt names. The last '-' is used, so dashes in folder
// names do not matter when the file name has one.
size_t GroupPrefixLength(std::string_view path) {
    const size_t dash = path.rfind('-');
    if (dash == std::string_view::npos) return 0;
    const size_t prefix = dash + kPrefixAfterDash;
    return path.size() > prefix + kFlagAfterPrefix ? prefix : 0;
}

// The size test comes first so that the flag index stays inside `other`. The path that prefix and
// flag were taken from matches too.
bool SameTimeSlot(std::string_view prefix, char flag, std::string_view other) {
    return other.size() > prefix.size() + kFlagAfterPrefix && other.substr(0, prefix.size()) == prefix &&
           other[prefix.size() + kFlagAfterPrefix] == flag;
}
