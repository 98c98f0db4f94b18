/*
 * Places evenly spaced labels on a strip and draws them: the setters store labels, tick count and
 * margins, and each paint works out the centres again from the current width.
 */
#include "ui/skin/wnd_tick_text.h"

#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"
#include "platform/gui/window_helpers.h"

std::vector<int> TickCentres(int width, int leftMargin, int rightMargin, int tickCount) {
    std::vector<int> centres;
    if (leftMargin + rightMargin >= width || tickCount < 1) return centres;
    const double spacing = double(width - leftMargin - rightMargin) / tickCount;
    // Each centre is cut from its own product, so rounding does not add up: width 680 with margins
    // of 40 and 8 ticks gives centres 75 apart, from 40 to 640.
    for (int i = 0; i <= tickCount; ++i) centres.push_back(leftMargin + int(i * spacing));
    return centres;
}

CWndTickText::CWndTickText(QWidget* parent) : QWidget(parent), font_(CreateIconTitleFont(8, 400)) {}

void CWndTickText::SetLabels(const QStringList& labels) {
    for (int i = 0; i < kMaxLabels; ++i) labels_[size_t(i)] = i < labels.size() ? labels[i] : QString();
    update();
}

bool CWndTickText::SetTickCount(int count) {
    // A count of 15 uses labels 0..15; with 16 the paint loop would read labels_[16], past the
    // array's end.
    if (count < 1 || count >= kMaxLabels) return false;
    tickCount_ = count;
    update();
    return true;
}

void CWndTickText::SetMargins(int left, int right) {
    leftMargin_ = left;
    rightMargin_ = right;
    update();
}

QString CWndTickText::GetLabel(int index) const {
    return index >= 0 && index < kMaxLabels ? labels_[size_t(index)] : QString();
}

void CWndTickText::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    const RECT client = gui::ClientRect(this);
    FillRectColor(dc, client, background_);
    dc.SelectFont(font_);
    dc.SetBkMode(gui::TRANSPARENT);
    dc.SetTextColor(RGB(128, 128, 128));
    const std::vector<int> centres = TickCentres(client.right - client.left, leftMargin_, rightMargin_, tickCount_);
    for (size_t i = 0; i < centres.size(); ++i)
        dc.TextOut(centres[i] - dc.GetTextExtent(labels_[i]).cx / 2, 0, labels_[i]);
}
