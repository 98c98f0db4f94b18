// The arithmetic of the time editor: a signed number of seconds shown as
// "HH:MM:SS" (or "-H:MM:SS"), edited digit by digit at caret positions 9..16
// (9 and 10 the hours, 11 a colon, 12 and 13 the minutes, 14 a colon, 15 and
// 16 the seconds), stepped by the arrow keys, turned by a vertical drag and
// pasted from text. Pure: the widget does the drawing and the notices.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

class TimeEditModel {
public:
    static constexpr int kFirstPosition = 9;
    static constexpr int kLastPosition = 16;

    // Sign and fields of a value: hours 0..99, minutes and seconds 0..59
    // when valid.
    struct Split {
        int sign = 1;
        int hours = 0;
        int minutes = 0;
        int seconds = 0;
        bool operator==(const Split&) const = default;
    };
    // A negative value keeps only the last hour digit; 100 hours or more
    // read 99:59:59.
    static Split SplitSeconds(int32_t value);
    static int32_t JoinSeconds(const Split& split);
    static bool IsValid(const Split& split);
    // Hours above 99 become 99, a negative value keeps its last hour digit,
    // minutes and seconds above 59 become 50 plus their last digit.
    static Split Corrected(const Split& split);

    // Eight characters; "--:--:--" out of range (above 86399, or -35999 and below).
    static QString DisplayText(int32_t value);
    // "%02d:%02d:%02d" of the split form, without the sign.
    static QString FormatTime(int32_t value);

    // The positions (first, last) of the fields (sign and hours, minutes,
    // seconds) whose characters differ between two display texts, whole
    // fields; empty when none does.
    static std::optional<std::pair<int, int>> ChangedFields(const QString& before, const QString& after);

    // Positions over a text `width` pixels wide starting at `left`: each
    // character one eighth. The character under x is the first whose right
    // edge lies right of x, else 16.
    static int PositionAt(int x, int left, int width);
    static int PositionLeftEdge(int position, int left, int width);
    // Where a click puts the caret: a colon counts as the next digit.
    static int ClickPosition(int x, int left, int width);
    static int MoveLeft(int position);
    static int MoveRight(int position);

    void SetNegativeAllowed(bool allowed) { negativeAllowed_ = allowed; }
    bool NegativeAllowed() const { return negativeAllowed_; }
    // Stored unchanged.
    void SetRange(int32_t minimum, int32_t maximum);
    int32_t Minimum() const { return minimum_; }
    int32_t Maximum() const { return maximum_; }
    int32_t Value() const { return value_; }
    // A negative value becomes 0 unless allowed, then the range clamps it.
    // False when that leaves the value as it was.
    bool SetValue(int32_t value);

    // The (corrected) value that a key would lead to; the caller sets it.
    int32_t Stepped(int position, bool up) const;
    int32_t WithDigit(int position, int digit) const;
    int32_t WithMinusKey() const;

    // A drag over the field under `position`: its signed start value and bounds.
    struct Drag {
        int position;
        int start;
        int low;
        int high;
    };
    Drag BeginDrag(int position) const;
    // The value after `steps` steps (positive upward) from the drag's start;
    // empty when the field keeps its value.
    std::optional<int32_t> Dragged(const Drag& drag, int steps) const;

    // The value a pasted text gives, or empty when the text does not have
    // the display layout ("HH:MM:SS" or "-H:MM:SS", digits where digits stand).
    static std::optional<int32_t> Pasted(const QString& text);

private:
    int32_t Finish(Split split) const;

    int32_t value_ = 0;
    int32_t minimum_ = 0;
    int32_t maximum_ = 86400;
    bool negativeAllowed_ = false;
};
