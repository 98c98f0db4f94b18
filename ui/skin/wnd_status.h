// The dark one-line sensor panel: the three acceleration axes, the speed in
// km/h and in mp/h, a small icon and a count. What it draws is the list of
// text runs StatusRuns gives, so tests read the texts and places.
// User-interface thread only.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <vector>

#include "foundation/cx_img.h"
#include "platform/core/win_types.h"

struct ZIDERO_SENSOR_INFO;

struct StatusValues {
    int x = 0, y = 0, z = 0;  // 0..255
    bool valuesShown = false;
    int speed = 0;  // tenths
    bool miles = false;
    int count = 0;
};

// One text of the panel: drawn from `x` (left-aligned) or ending at `x`.
struct StatusRun {
    int x;
    bool endsAtX;
    QString text;
    COLORREF colour;
    bool operator==(const StatusRun&) const = default;
};

struct StatusLayout {
    std::vector<StatusRun> runs;
    // Where the icon goes; empty when nothing but the ground is drawn.
    RECT icon{0, 0, 0, 0};
};

StatusLayout StatusRuns(const RECT& client, const StatusValues& values);

class CWndStatus : public QWidget {
public:
    explicit CWndStatus(QWidget* parent = nullptr);

    void SetIcon(const QString& path) { icon_.LoadFile(path); }
    // Stored for the next paint.
    void SetAxisX(int value) { values_.x = value; }
    void SetAxisY(int value) { values_.y = value; }
    void SetAxisZ(int value) { values_.z = value; }
    // The axes from a frame's sensor block, then a repaint.
    void SetSensor(const ZIDERO_SENSOR_INFO& sensor);
    void SetValuesShown(bool shown);
    void SetSpeed(int tenths, int milesFlag);
    void Refresh() { update(); }
    // Everything to 0 except the miles flag.
    void Clear();

    const StatusValues& Values() const { return values_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CCxImg icon_;
    StatusValues values_;
    QFont font_;
};
