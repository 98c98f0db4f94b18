// Window-less painters of one telemetry series against the second of the
// day. CDrawCurve: a value polyline with its axis, grid rows, row labels and
// unit. CDrawPulse: one on/off lane as a square wave around a dotted middle
// line, its name in the left margin. Both mark their latest point. Their
// owning curve window calls them on its own thread; CDrawCurve still takes
// its lock around every use of its point list.
#pragma once

#include <QString>

#include <map>
#include <vector>

#include "foundation/helpers/mutex_lock.h"
#include "platform/core/win_types.h"
#include "views/curves/visible_polyline.h"

namespace gui {
class Dc;
}

struct CurvePoint {
    int second;
    int value;
};

struct PulseSample {
    bool on;
    unsigned second;
    int value;
};

// The series' colours (COLORREF) and the marker every painter puts on its
// last drawn point.
constexpr COLORREF kCurveGridColour = 0xAEAEAE;
constexpr COLORREF kCurveSignalColour = 0xFF5705;
constexpr COLORREF kCurveMarkerColour = 0xFA8C64;
void DrawCurveMarker(gui::Dc& dc, QPoint point);

class CDrawCurve {
public:
    virtual ~CDrawCurve() = default;

    void SetXRange(double min, double max);
    void SetYRange(double min, double max);
    int GetYMax() const { return static_cast<int>(yMax_); }
    double GetYMin() const { return yMin_; }
    double GetXMin() const { return xMin_; }
    double GetXMax() const { return xMax_; }
    void SetRows(int rows) { rows_ = rows; }
    void SetYLabel(int row, const wchar_t* text);
    QString GetYLabel(int row) const;
    void SetUnit(const wchar_t* text);
    QString GetUnit() const { return unit_; }
    RECT GetUnitRect() const { return unitRect_; }

    void AddPoint(CurvePoint point);
    int GetPointCount();
    std::vector<CurvePoint> Points();
    void InsertPoint(int second, int value);
    void Clear();
    void TrimAfter(int second);

    // -1 for `from` or `to` stands for the x range's own bound.
    void Draw(gui::Dc& dc, const RECT& r, int from, int to);

private:
    CMutexLock lock_;
    std::vector<CurvePoint> points_;
    // While the seconds never go down, the visible run is found by a search.
    bool inOrder_ = true;
    std::map<int, QString> labels_;
    double xMax_ = 100;
    double xMin_ = 0;
    double yMax_ = 100;
    double yMin_ = 0;
    int rows_ = 5;
    QString unit_;
    RECT unitRect_{};
    VisiblePolylineBuilder line_;
};

class CDrawPulse {
public:
    virtual ~CDrawPulse() = default;

    void SetRange(unsigned min, unsigned max);
    unsigned GetMin() const { return min_; }
    unsigned GetMax() const { return max_; }
    void Add(const PulseSample& sample);
    void Clear();
    void TrimAfter(unsigned second);
    const std::vector<PulseSample>& Samples() const { return samples_; }
    void SetName(const wchar_t* text);
    void SetName(const QString& text) { name_ = text; }
    // ANSI text of the system code page.
    void SetNameAnsi(const char* text);
    QString GetName() const { return name_; }

    void Draw(gui::Dc& dc, const RECT& r, int from, int to);

private:
    std::vector<PulseSample> samples_;
    bool inOrder_ = true;
    unsigned min_ = 0;
    unsigned max_ = 100;
    QString name_;
    VisiblePolylineBuilder line_;
};
