/*
 * Converts between a signed count of seconds and its sign, hour, minute and second fields, and
 * works out what a key, a drag or a pasted text would make of the held value. The editing methods
 * split value_, change a field or the sign and join the result again. They are const and hand back
 * a candidate; SetValue is what stores it, after clamping. The static position functions map caret
 * positions to pixels and back.
 */
#include "ui/pickers/time_edit_model.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kTimeTextLength = 8;

// The pointer leads into the caller's split, so writing through it edits that split. A colon
// position falls to the field on its right.
int* FieldAt(TimeEditModel::Split& split, int position) {
    if (position <= 10) return &split.hours;
    if (position <= 13) return &split.minutes;
    return &split.seconds;
}

// QChar::isDigit would also accept digits of other scripts, whose code less '0' is not their
// value.
bool IsAsciiDigit(QChar c) { return c >= '0' && c <= '9'; }

}  // namespace

TimeEditModel::Split TimeEditModel::SplitSeconds(int32_t value) {
    Split split;
    split.sign = value < 0 ? -1 : 1;
    // Widened first, because the magnitude of the lowest int32_t does not fit in 32 bits.
    const int64_t s = std::abs(int64_t(value));
    int64_t hours = s / 3600;
    split.minutes = int(s / 60 % 60);
    split.seconds = int(s % 60);
    // -40000 seconds are 11:06:40 in magnitude, so the hours become 1 and the split reads
    // -1:06:40. Coming before the test for 100 hours, this leaves that limit to positive values.
    if (value < 0) hours %= 10;
    if (hours >= 100) {
        split.hours = 99;
        split.minutes = 59;
        split.seconds = 59;
    } else {
        split.hours = int(hours);
    }
    return split;
}

// Fields below zero are allowed and borrow from the larger ones: 1 hour and -5 minutes give 3600 -
// 300 = 3300, which is 00:55:00.
int32_t TimeEditModel::JoinSeconds(const Split& split) {
    const int32_t magnitude = split.hours * 3600 + split.minutes * 60 + split.seconds;
    return split.sign < 0 ? -magnitude : magnitude;
}

bool TimeEditModel::IsValid(const Split& split) {
    return !(split.sign < 0 && split.hours > 10) && split.hours <= 99 && split.minutes <= 59 && split.seconds <= 59;
}

TimeEditModel::Split TimeEditModel::Corrected(const Split& split) {
    Split fixed = split;
    if (fixed.hours > 99) fixed.hours = 99;
    if (fixed.sign < 0 && fixed.hours >= 10) fixed.hours %= 10;
    // Keeps the last digit the user sees: 74 becomes 54, and 60 becomes 50.
    if (fixed.minutes > 59) fixed.minutes = 50 + fixed.minutes % 10;
    if (fixed.seconds > 59) fixed.seconds = 50 + fixed.seconds % 10;
    return fixed;
}

QString TimeEditModel::DisplayText(int32_t value) {
    if (value > 86399 || value <= -35999) return QStringLiteral("--:--:--");
    // The range test above has already excluded the lowest int32_t, for which abs would overflow.
    const int32_t s = std::abs(value);
    const int hours = s / 3600;
    const int minutes = s / 60 % 60;
    const int seconds = s % 60;
    if (value < 0) return QString::asprintf("-%d:%02d:%02d", hours, minutes, seconds);
    return QString::asprintf("%02d:%02d:%02d", hours, minutes, seconds);
}

QString TimeEditModel::FormatTime(int32_t value) {
    const Split split = SplitSeconds(value);
    return QString::asprintf("%02d:%02d:%02d", split.hours, split.minutes, split.seconds);
}

// From "12:34:56" to "12:35:56" only character 4 differs; the tables widen it to characters 3 and
// 4, so the result is positions 12 and 13. The first difference fixes the start, and each later
// one moves the end.
std::optional<std::pair<int, int>> TimeEditModel::ChangedFields(const QString& before, const QString& after) {
    // Characters 0-1, 3-4 and 6-7 of the text are the three fields.
    static constexpr int kFieldFirst[kTimeTextLength] = {0, 0, 0, 3, 3, 3, 6, 6};
    static constexpr int kFieldLast[kTimeTextLength] = {1, 1, 2, 4, 4, 5, 7, 7};
    int first = -1;
    int last = -1;
    for (int i = 0; i < kTimeTextLength; ++i) {
        const QChar a = i < before.size() ? before[i] : QChar();
        const QChar b = i < after.size() ? after[i] : QChar();
        if (a == b) continue;
        if (first < 0) first = kFieldFirst[i];
        last = kFieldLast[i];
    }
    if (first < 0) return std::nullopt;
    return std::make_pair(kFirstPosition + first, kFirstPosition + last);
}

int TimeEditModel::PositionAt(int x, int left, int width) {
    // With left 0 and width 80 the right edges are 10, 20, 30 and so on; x = 35 first falls below
    // 40, the edge of position 12.
    for (int position = kFirstPosition; position <= kLastPosition; ++position)
        if (left + (position - kFirstPosition + 1) * width / kTimeTextLength > x) return position;
    return kLastPosition;
}

// Uses the same rounding as PositionAt, so for a width of at least 8 a position turned into its
// left edge is read back as the same position.
int TimeEditModel::PositionLeftEdge(int position, int left, int width) {
    return left + (position - kFirstPosition) * width / kTimeTextLength;
}

int TimeEditModel::ClickPosition(int x, int left, int width) {
    const int position = PositionAt(x, left, width);
    return position == 11 || position == 14 ? position + 1 : position;
}

int TimeEditModel::MoveLeft(int position) {
    switch (position) {
        case 12: return 10;
        case 15: return 13;
        case 10:
        case 13:
        case 16: return position - 1;
        default: return position;
    }
}

int TimeEditModel::MoveRight(int position) {
    switch (position) {
        case 9:
        case 12:
        case 15: return position + 1;
        case 10:
        case 13: return position + 2;
        default: return position;
    }
}

// The held value is not clamped again here; new limits take effect at the next SetValue.
void TimeEditModel::SetRange(int32_t minimum, int32_t maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

bool TimeEditModel::SetValue(int32_t value) {
    if (!negativeAllowed_ && value < 0) value = 0;
    // The minimum is applied last and wins if the limits cross. Negative values need a minimum
    // below 0 as well as SetNegativeAllowed, since the default minimum is 0.
    value = std::max(minimum_, std::min(value, maximum_));
    if (value == value_) return false;
    value_ = value;
    return true;
}

// IsValid tests upper limits only, so a field stepped below zero passes uncorrected and
// JoinSeconds borrows for it.
int32_t TimeEditModel::Finish(Split split) const {
    if (!IsValid(split)) split = Corrected(split);
    return JoinSeconds(split);
}

// Steps act on the magnitude and do not carry upward: 59 minutes plus 1 is corrected to 50, and 55
// plus 10 stays 55. Downward they borrow, 01:05:00 less ten minutes giving 00:55:00.
int32_t TimeEditModel::Stepped(int position, bool up) const {
    Split split = SplitSeconds(value_);
    const int delta = up ? 1 : -1;
    switch (position) {
        case 9:
            // A negative value shows its sign at position 9, so there is no tens digit to change.
            if (value_ < 0) return value_;
            split.hours += 10 * delta;
            break;
        case 10: split.hours += delta; break;
        case 12: split.minutes += 10 * delta; break;
        case 13: split.minutes += delta; break;
        case 15: split.seconds += 10 * delta; break;
        case 16: split.seconds += delta; break;
        default: return value_;
    }
    return Finish(split);
}

// Replaces one decimal digit of a field: 7 typed at position 12 of 12:34:56 makes the minutes 74,
// which Finish corrects to 54.
int32_t TimeEditModel::WithDigit(int position, int digit) const {
    Split split = SplitSeconds(value_);
    if (position == 9 && value_ < 0) return value_;
    if (position < kFirstPosition || position > kLastPosition || position == 11 || position == 14) return value_;
    int* field = FieldAt(split, position);
    const bool tens = position == 9 || position == 12 || position == 15;
    *field = tens ? digit * 10 + *field % 10 : *field / 10 * 10 + digit;
    return Finish(split);
}

int32_t TimeEditModel::WithMinusKey() const {
    Split split = SplitSeconds(value_);
    // Where negatives are not allowed the key makes the value positive. Finish drops the tens of
    // hours when needed: 12:00:00 turns into -2:00:00.
    split.sign = negativeAllowed_ ? -split.sign : 1;
    return Finish(split);
}

TimeEditModel::Drag TimeEditModel::BeginDrag(int position) const {
    Split split = SplitSeconds(value_);
    Drag drag{position, split.sign * *FieldAt(split, position), 0, 59};
    if (position <= 10) {
        drag.low = negativeAllowed_ ? -9 : 0;
        drag.high = 99;
    } else if (position <= 13) {
        // The one sign belongs to the whole value, so the minutes may be dragged below zero only
        // while the hours are 0; the seconds also need the minutes at 0.
        drag.low = negativeAllowed_ && split.hours == 0 ? -59 : 0;
    } else {
        drag.low = negativeAllowed_ && split.hours == 0 && split.minutes == 0 ? -59 : 0;
    }
    return drag;
}

// Steps count from the drag's start, not from the last move, so returning to the start restores
// the field. From 00:05:00, eight minute steps down give 5 - 8 = -3, which is -0:03:00.
std::optional<int32_t> TimeEditModel::Dragged(const Drag& drag, int steps) const {
    Split split = SplitSeconds(value_);
    int* field = FieldAt(split, drag.position);
    const int now = split.sign * *field;
    const int next = std::clamp(drag.start + steps, drag.low, drag.high);
    if (next == now) return std::nullopt;
    *field = std::abs(next);
    split.sign = next < 0 ? -1 : 1;
    return JoinSeconds(split);
}

std::optional<int32_t> TimeEditModel::Pasted(const QString& text) {
    // Characters after the eighth are ignored, but leading spaces are not skipped and make the
    // layout fail.
    if (text.size() < kTimeTextLength) return std::nullopt;
    const QString layout = text.left(kTimeTextLength);
    const auto digit = [&layout](int i) { return layout[i].unicode() - '0'; };
    if (layout[2] != ':' || layout[5] != ':') return std::nullopt;
    for (int i : {3, 4, 6, 7})
        if (!IsAsciiDigit(layout[i])) return std::nullopt;
    Split split;
    if (layout[0] == '-') {
        if (!IsAsciiDigit(layout[1])) return std::nullopt;
        split.sign = -1;
        split.hours = digit(1);
    } else {
        if (!IsAsciiDigit(layout[0]) || !IsAsciiDigit(layout[1])) return std::nullopt;
        split.hours = digit(0) * 10 + digit(1);
    }
    split.minutes = digit(3) * 10 + digit(4);
    split.seconds = digit(6) * 10 + digit(7);
    return JoinSeconds(split);
}
