// The status panel: sixteen labelled cells in four rows (date, time, two
// information texts, two name texts, speed, a count with its unit, eight
// lamps) showing the recording being played. Each setter repaints only the
// value rectangles whose content changed. User-interface thread only.
#pragma once

#include <QString>
#include <QWidget>

#include <array>

#include "foundation/cx_img.h"
#include "platform/core/win_types.h"
#include "media_source/zidero.h"

struct EventCellRects {
    RECT label;
    RECT value;
    RECT lamp;
    // The label stands left of its value rather than above it.
    bool sideBySide = false;
};

// Where cell n (0..15) lies in the client rectangle: a grid of four by four,
// each cell's label on its upper half and its value (or lamp) below, both the
// cell's full width, so that a label is never cut to a third of the cell.
// A panel too low for a line of `lineHeight` in half a row puts the label,
// `labelWidth` wide, left of its value instead, both the row's height.
EventCellRects EventCellGeometry(const RECT& client, int cell, int lineHeight = 0, int labelWidth = 0);

class CWndEvent : public QWidget {
public:
    static constexpr int kCellCount = 16;
    // Longer information texts are cut at a character boundary.
    static constexpr int kInfoTextLength = 40;

    explicit CWndEvent(QWidget* parent = nullptr);

    void SetDateTime(SYSTEMTIME time);
    // Vehicle and driver, compared exactly.
    void SetInfoTexts(const QString& first, const QString& second);
    // Longitude and latitude, compared ignoring ASCII case; `unused` is
    // taken and ignored.
    void SetNameTexts(const QString& first, const QString& second, const QString& unused = {});
    void SetSpeed(int32_t tenths);
    void SetSpeedUnitMph(int32_t flag);
    void SetNumberValue(uint16_t value);
    // Only the first three bytes are shown; a null block changes nothing.
    void SetIOStates(const ZIDERO_EXTRA_INFO* states);
    void SetExtraValue(int32_t value) { extra_ = value; }
    void Clear();

    // What paint draws in cell n: the value text of cells 0..7, empty for
    // the lamps.
    QString CellText(int cell) const;
    bool IsLampLit(int cell) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Cell n's place in the panel at its size and font.
    EventCellRects CellRects(int cell) const;
    // The label as the cell's place shows it: ending in its ":" beside the
    // value, without it above the value.
    static QString CellLabel(int cell, bool sideBySide);
    void RepaintCell(int cell);

    SYSTEMTIME time_{};
    QString info_[2];
    uint16_t number_ = 0;
    ZIDERO_EXTRA_INFO states_{};
    QString names_[2];
    int32_t speed_ = 0;
    int32_t mph_ = 0;
    int32_t extra_ = 0;
    CCxImg red_;
    CCxImg black_;
    CCxImg green_;
};
