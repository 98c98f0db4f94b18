/*
 * Shows a recording's current data as a grid of text cells and lamps. The setters compare the new
 * value with the stored one and, on a difference, store it and invalidate the value area of the
 * cells that depend on it. paintEvent later reads everything back through CellText and IsLampLit.
 * Painting and invalidating both take their rectangles from CellRects, so they agree on the layout
 * for the current size and font. The cell number ties labels, values, lamps and repaints together
 * and must mean the same in all of them.
 */
#include "ui/skin/wnd_event.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstring>

#include "app/language.h"
#include "app/language_text_id.h"
#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"
#include "platform/gui/gdi_types.h"
#include "platform/gui/window_helpers.h"
#include "texts/telemetry_texts.h"
#include "ui/skin/path_manager.h"
#include "ui/skin/skin_drawing.h"

namespace {

// Indexed by cell number; the order must match the cases in CellText and IsLampLit.
constexpr LanguageTextId kEventCellLabels[CWndEvent::kCellCount] = {
    11214, 11215, 11216, 11210, 11211, 11212, 11213, 11227,
    11217, 11218, 11219, 11220, 11221, 11222, 11223, 11224,
};

// Lengths count UTF-16 units: a text of 41 comes back with 40, or with 39 when the cut would split
// a pair.
QString CutInfoText(const QString& text) {
    if (text.size() <= CWndEvent::kInfoTextLength) return text;
    int length = CWndEvent::kInfoTextLength;
    // Never keep half of a surrogate pair.
    if (text.at(length - 1).isHighSurrogate()) --length;
    return text.left(length);
}

// Folds only A to Z; accented letters that differ in case count as different.
bool EqualIgnoringAsciiCase(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x >= 'A' && x <= 'Z') x = char16_t(x + 32);
        if (y >= 'A' && y <= 'Z') y = char16_t(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// Margins are 5 at the sides and 10 above and below; pixels lost in the divisions stay at the
// right and bottom. A client of 410 x 180 gives cells of 100 x 40. With a line height of 15, cell
// 6 (column 2, row 1) has its label at (205, 50)-(305, 70), its value at (205, 70)-(305, 90) and
// its lamp at (247, 72)-(263, 88). With a line height of 24, half a row is too low and the label
// moves to the left.
EventCellRects EventCellGeometry(const RECT& client, int cell, int lineHeight, int labelWidth) {
    const int w = (client.right - client.left - 10) / 4;
    const int h = (client.bottom - client.top - 20) / 4;
    const int c = cell % 4;
    const int r = cell / 4;
    EventCellRects rects{};
    if (h / 2 < lineHeight) {
        rects.sideBySide = true;
        const int left = 5 + w * c;
        const int top = 10 + h * r;
        // The label is held to the cell's width, so a long one can shrink the value to nothing but
        // never reaches the next cell.
        rects.label = RECT{left, top, left + std::min(labelWidth, w), top + h};
        rects.value = RECT{rects.label.right, top, left + w, top + h};
        // The lamp stands just right of its label.
        const int side = std::min(h, int(rects.value.right - rects.value.left));
        rects.lamp = RECT{rects.value.left + 2, top + 2, rects.value.left + side - 2, top + side - 2};
        return rects;
    }
    rects.label = RECT{5 + w * c, 10 + h * r, 5 + w * (c + 1), 10 + h * r + h / 2};
    rects.value = RECT{rects.label.left, rects.label.bottom, rects.label.right, 10 + h * (r + 1)};
    // The lamp stands centred under its label.
    const int side = rects.value.bottom - rects.value.top;
    const int lampLeft = (rects.value.left + rects.value.right - side) / 2;
    rects.lamp = RECT{lampLeft + 2, rects.value.top + 2, lampLeft + side - 2, rects.value.top + side - 2};
    return rects;
}

CWndEvent::CWndEvent(QWidget* parent) : QWidget(parent) {
    // Qt then does not erase the background first, so paintEvent has to cover the whole client
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QString theme = CPathManager::Instance().GetThemeFolder();
    red_.LoadFile(theme + QStringLiteral("red.png"));
    black_.LoadFile(theme + QStringLiteral("black.png"));
    green_.LoadFile(theme + QStringLiteral("green.png"));
}

// Above its value, a label leaves out the ": " its text ends in and keeps the
// cell's width for its words; beside it, the ": " parts the two.
QString CWndEvent::CellLabel(int cell, bool sideBySide) {
    // Trimmed first, so that a colon followed by a space becomes the last character and can be
    // found below.
    QString label = CLanguage::GetString(kEventCellLabels[cell]).trimmed();
    if (!sideBySide && label.endsWith(QLatin1Char(':'))) label.chop(1);
    return label;
}

EventCellRects CWndEvent::CellRects(int cell) const {
    const QFontMetrics metrics = fontMetrics();
    // The added space is the gap between label and value. The form with the colon is always
    // measured, because the geometry uses this width only when the two stand side by side.
    const int labelWidth = metrics.horizontalAdvance(CellLabel(cell, true) + QLatin1Char(' '));
    return EventCellGeometry(gui::ClientRect(this), cell, metrics.height(), labelWidth);
}

void CWndEvent::RepaintCell(int cell) { update(gui::ToQRect(CellRects(cell).value)); }

void CWndEvent::SetDateTime(SYSTEMTIME time) {
    // Compares the whole structure, so a change in a field that is not shown, such as the
    // milliseconds, also repaints both cells.
    if (std::memcmp(&time, &time_, sizeof time) == 0) return;
    time_ = time;
    RepaintCell(0);
    RepaintCell(1);
}

void CWndEvent::SetInfoTexts(const QString& first, const QString& second) {
    // Cut before comparing, so texts that differ only beyond the limit cause no repaint.
    const QString texts[2] = {CutInfoText(first), CutInfoText(second)};
    for (int i = 0; i < 2; ++i) {
        if (texts[i] == info_[i]) continue;
        info_[i] = texts[i];
        RepaintCell(2 + i);
    }
}

void CWndEvent::SetNameTexts(const QString& first, const QString& second, const QString&) {
    const QString* texts[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        // A text that differs only in ASCII case is not stored, and the earlier spelling stays on
        // show.
        if (EqualIgnoringAsciiCase(*texts[i], names_[i])) continue;
        names_[i] = *texts[i];
        RepaintCell(4 + i);
    }
}

void CWndEvent::SetSpeed(int32_t tenths) {
    if (tenths == speed_) return;
    speed_ = tenths;
    RepaintCell(6);
}

void CWndEvent::SetSpeedUnitMph(int32_t flag) {
    if (flag == mph_) return;
    mph_ = flag;
    RepaintCell(6);
}

void CWndEvent::SetNumberValue(uint16_t value) {
    if (value == number_) return;
    number_ = value;
    RepaintCell(7);
}

void CWndEvent::SetIOStates(const ZIDERO_EXTRA_INFO* states) {
    // Only the status bytes decide: when they are equal, the rest of the new block is not stored
    // either.
    if (!states || std::memcmp(states->statusBytes, states_.statusBytes, sizeof states_.statusBytes) == 0) return;
    states_ = *states;
    for (int cell = 8; cell < kCellCount; ++cell) RepaintCell(cell);
}

// Resets the fields directly and repaints the whole panel once. The zero year blanks the date and
// time, while the speed and the count show zero values.
void CWndEvent::Clear() {
    time_ = SYSTEMTIME{};
    info_[0].clear();
    info_[1].clear();
    number_ = 0;
    states_ = ZIDERO_EXTRA_INFO{};
    names_[0].clear();
    names_[1].clear();
    speed_ = 0;
    mph_ = 0;
    extra_ = 0;
    update();
}

QString CWndEvent::CellText(int cell) const {
    switch (cell) {
        case 0:
            if (time_.wYear == 0) return {};
            return QString::asprintf("%04d-%02d-%02d", time_.wYear, time_.wMonth, time_.wDay);
        case 1:
            if (time_.wYear == 0) return {};
            return QString::asprintf("%02d:%02d:%02d", time_.wHour, time_.wMinute, time_.wSecond);
        case 2:
        case 3: return info_[cell - 2];
        case 4:
        case 5: return names_[cell - 4];
        case 6: return FormatSpeedText(speed_, mph_);
        case 7: return QString::number(number_) + CLanguage::GetString(10662);
        default: return {};
    }
}

bool CWndEvent::IsLampLit(int cell) const {
    if (cell == 8) return states_.statusBytes[0] != 0;
    if (cell == 9) return states_.statusBytes[1] != 0;
    // Cells 10 to 15 show bits 2 to 7 of the third byte: a value of 0x24 lights cells 10 and 13.
    // Bits 0 and 1 have no lamp.
    if (cell >= 10 && cell < kCellCount) return (states_.statusBytes[2] >> (cell - 8)) & 1;
    return false;
}

void CWndEvent::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    const RECT client = gui::ClientRect(this);
    // The top 40 percent is plain white and the gradient below starts from white, so no edge shows
    // where they meet; a height of 200 splits at 80.
    const int split = client.top + int((client.bottom - client.top) * 0.4);
    FillRectColor(dc, RECT{client.left, client.top, client.right, split}, RGB(255, 255, 255));
    const RECT lower{client.left, split, client.right, client.bottom};
    GradientFillV(&dc, &lower, RGB(255, 255, 255), RGB(232, 232, 232));
    dc.SetBkMode(gui::TRANSPARENT);
    for (int cell = 0; cell < kCellCount; ++cell) {
        const EventCellRects rects = CellRects(cell);
        const UINT placing = rects.sideBySide ? gui::DT_LEFT | gui::DT_VCENTER | gui::DT_SINGLELINE
                                              : gui::DT_CENTER | gui::DT_SINGLELINE;
        dc.DrawText(CellLabel(cell, rects.sideBySide), rects.label, placing);
        if (cell < 8) {
            // Recordings' texts may be longer than a cell: they end in "…".
            const QString value = QFontMetrics(dc.GetFont())
                                      .elidedText(CellText(cell), Qt::ElideRight, rects.value.right - rects.value.left);
            dc.DrawText(value, rects.value, placing);
            continue;
        }
        // Unlit lamps share one picture; lit ones use red_ in cells 8 to 11 and green_ in cells 12
        // to 15. A picture that is not valid leaves its lamp undrawn.
        CCxImg& lamp = !IsLampLit(cell) ? black_ : cell < 12 ? red_ : green_;
        if (lamp.IsValid()) lamp.DrawInRect(dc, rects.lamp);
    }
}
