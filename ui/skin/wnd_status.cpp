/*
 * Turns sensor, speed and count values into coloured texts on a single line and paints them. The
 * setters write to one StatusValues and ask for a repaint. The paint handler hands that struct to
 * StatusRuns, which works out texts and places without a window, then measures and draws the
 * resulting runs.
 */
#include "ui/skin/wnd_status.h"

#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"
#include "platform/gui/window_helpers.h"
#include "media_source/zidero.h"
#include "texts/telemetry_texts.h"

namespace {

constexpr COLORREF kStatusGround = RGB(17, 17, 17);
constexpr COLORREF kAxisColours[3] = {RGB(255, 255, 255), RGB(235, 26, 32), RGB(28, 124, 50)};
constexpr COLORREF kUnitColour = RGB(233, 27, 37);
constexpr COLORREF kCountColour = RGB(55, 155, 55);

// The cast cuts the product before 5000 is taken off: 127 gives 4980 - 5000 = -20 and 128 gives
// 5019 - 5000 = 19, so no input reads exactly 0.
QString AxisText(const char* label, int value, bool shown) {
    if (!shown) return QString::fromLatin1(label);
    // 0..255 spread over -5000..5000.
    return QStringLiteral("%1 %2").arg(QLatin1String(label)).arg(int(value * 39.21568627450981) - 5000);
}

QString TenthsText(int tenths) { return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10); }

}  // namespace

StatusLayout StatusRuns(const RECT& client, const StatusValues& values) {
    StatusLayout layout;
    const int room = client.right - client.left - 40;
    if (room < 1) return layout;
    // At a width of 640 the room is 600 and the step 100: axes start at 20, 120 and 220, the
    // speeds end at 380 and 480, the icon starts at 560 and the count ends at 620.
    const int step = room / 6;
    const int x0 = client.left + 20;
    const char* labels[3] = {"X: ", "Y: ", "Z: "};
    const int axes[3] = {values.x, values.y, values.z};
    for (int i = 0; i < 3; ++i)
        layout.runs.push_back({x0 + i * step, false, AxisText(labels[i], axes[i], values.valuesShown), kAxisColours[i]});
    const int x1 = x0 + 3 * step + 40;
    // The speed is not converted: it goes under the unit the flag names and the other reads 0.0.
    layout.runs.push_back({x1 + 20, true, TenthsText(values.miles ? 0 : values.speed), RGB(255, 255, 255)});
    layout.runs.push_back({x1 + 40, false, QStringLiteral("km/h"), kUnitColour});
    const int x2 = x1 + step;
    layout.runs.push_back({x2 + 20, true, TenthsText(values.miles ? values.speed : 0), RGB(255, 255, 255)});
    layout.runs.push_back({x2 + 40, false, QStringLiteral("mp/h"), kUnitColour});
    const int x3 = x2 + step;
    layout.icon = RECT{x3, 2, x3 + 30, 18};
    layout.runs.push_back({x3 + 60, true, QString::number(values.count), kCountColour});
    return layout;
}

CWndStatus::CWndStatus(QWidget* parent) : QWidget(parent), font_(CreateIconTitleFont(14, 400)) {}

void CWndStatus::SetSensor(const ZIDERO_SENSOR_INFO& sensor) {
    const auto scale = static_cast<int16_t>(sensor.sensorScale);
    values_.x = int(ScaleAccelToByte(static_cast<int16_t>(sensor.sensorX), scale));
    values_.y = int(ScaleAccelToByte(static_cast<int16_t>(sensor.sensorY), scale));
    values_.z = int(ScaleAccelToByte(static_cast<int16_t>(sensor.sensorZ), scale));
    update();
}

void CWndStatus::SetValuesShown(bool shown) {
    values_.valuesShown = shown;
    update();
}

void CWndStatus::SetSpeed(int tenths, int milesFlag) {
    values_.speed = tenths;
    values_.miles = milesFlag != 0;
    update();
}

void CWndStatus::Clear() {
    // The reset also turns valuesShown off, so the axes show bare labels until
    // SetValuesShown(true).
    const bool miles = values_.miles;
    values_ = StatusValues{};
    values_.miles = miles;
    update();
}

void CWndStatus::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    const RECT client = gui::ClientRect(this);
    FillRectColor(dc, client, kStatusGround);
    const StatusLayout layout = StatusRuns(client, values_);
    if (layout.runs.empty()) return;
    dc.SelectFont(font_);
    dc.SetBkMode(gui::TRANSPARENT);
    for (const StatusRun& run : layout.runs) {
        dc.SetTextColor(run.colour);
        // Measured with the font selected above, so the selection has to come first.
        const int x = run.endsAtX ? run.x - dc.GetTextExtent(run.text).cx : run.x;
        dc.TextOut(x, 2, run.text);
    }
    icon_.DrawInRect(dc, layout.icon);
}
