// The time-of-day ruler of the curve windows: one day, second 0..86400,
// seen through a window whose length is one of eight zoom levels. Keeps the
// cursor second, converts seconds to x over the rectangle it was last drawn
// into, moves the window and paints the ruler. No window of its own; the
// owning curve window's thread only.
#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "platform/core/win_types.h"

namespace gui {
class Dc;
}

struct TimeScaleLevel {
    int seconds;
    int majorDivisions;
    int minorDivisions;
    const wchar_t* label;
};

// One tick from (x, bottom) up by `height` pixels.
struct ScaleTick {
    int x;
    int height;
    bool operator==(const ScaleTick&) const = default;
};

struct ScaleLabel {
    QString text;
    RECT box;
    UINT flags;
};

// What Draw paints into the ruler rectangle `rect` (right edge already one
// pixel in): the baseline along its bottom, the ticks and the labels.
struct TimeScaleLayout {
    RECT rect{};
    std::vector<ScaleTick> ticks;
    std::vector<ScaleLabel> labels;
};

class CDrawTimeScale {
public:
    static constexpr int kLevelCount = 8;
    static constexpr int kDaySeconds = 86400;

    CDrawTimeScale();
    virtual ~CDrawTimeScale() = default;

    void ZoomIn();
    void ZoomOut();
    void JumpTo(int second);
    void SetCurrent(int second) { current_ = second; }
    void SetCurrentFromX(POINT point);

    int GetCurrent() const { return current_; }
    double GetStart() const { return start_; }
    double GetEnd() const { return end_; }
    int GetLevel() const { return level_; }
    QString GetLevelLabel() const;
    QString GetCurrentText() const;
    double GetLevelFraction() const;

    double XToSecond(int x) const;
    int CurrentToX() const;

    void ScrollForward();
    void ScrollBack();
    void EndAt(int second);
    void Shift(int seconds);
    bool AtLimit(bool atStart) const;
    void SetRange(double from, double to);
    // `from` and `to` in milliseconds.
    void SetLevelForLength(double from, double to);
    static int LevelForSpan(double seconds);

    int GetTickStep() const;
    // The x of the first major tick over the last drawn rectangle.
    double GetFirstTick(int* second, double* pixelsPerStep, int* step) const;
    // The same over `rect`, computing the tick second directly.
    double FirstTickIn(const RECT& rect, int* second, double* pixelsPerStep, int* step) const;
    // The tick second as the counting walk finds it: the first multiple of
    // the step from the truncated start, or the first second past the end.
    static int CountFirstTick(double start, double end, int step);
    static int FirstTickSecond(double start, double end, int step);

    // The ticks and labels of the ruler over `rect` (right edge already one
    // pixel in), measuring label widths with `textWidth`.
    TimeScaleLayout Layout(const RECT& rect, const std::function<int(const QString&)>& textWidth) const;
    void Draw(gui::Dc& dc, const RECT& rect);

    static QString FormatHourMinute(double second);
    static QString FormatHourMinuteSecond(unsigned second);

private:
    void Recentre();
    double SecondToX(const RECT& rect, double second) const;

    int level_ = 7;
    TimeScaleLevel levels_[kLevelCount];
    int current_ = 0;
    double start_ = 0;
    double end_ = kDaySeconds;
    RECT drawn_{};
};
