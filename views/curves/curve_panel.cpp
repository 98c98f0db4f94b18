/*
 * Five panes lie in the same rectangle beside a tree, and the page number picks the one that is
 * visible. The constructor creates the children first, because showing the first page and
 * selecting in the tree both need them. CurvePageSwitch is the interface through which a page or a
 * template curve is asked for. Resizing lays out the tree and the panes together, and painting
 * draws only the backdrop behind them.
 */
#include "views/curves/curve_panel.h"

#include <QKeyEvent>

#include "app/language.h"
#include "app/operation_code.h"
#include "app/operation_log.h"
#include "app/setting.h"
#include "platform/gui/dc.h"
#include "ui/skin/cx_button.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/layout/dialog_close_keys.h"
#include "ui/skin/wnd_event.h"
#include "ui/lists/wnd_tree.h"
#include "views/curves/io_curve.h"
#include "views/curves/sensor_curve.h"
#include "views/curves/speed_curve.h"
#include "views/curves/template_curve.h"

namespace {

struct CurvePanelPage {
    int childId;
    const char* name;
    int operationCode;
};

// Indexed by page number, so the rows must stay in the order in which CreateChildren fills panes_.
constexpr CurvePanelPage kCurvePanelPages[CDlgCurve::kPageCount] = {
    {201, "speed", kOpCurveSpeed},     {202, "inputs", kOpCurveInputs},    {203, "sensor", kOpCurveAcceleration},
    {204, "status", kOpCurveStatus},   {204, "template", kOpCurveTemplate},
};
constexpr int kCurveTreeId = 205;

}  // namespace

CDlgCurve::CDlgCurve(QWidget* parent) : QWidget(parent) {
    CreateChildren();
    ShowPage(0);
    tree_->SelectItem(0, 1);
}

void CDlgCurve::CreateChildren() {
    const QString theme = CSetting::GetInstance()->GetThemeFolder();
    // Page buttons 1135, 1132, 1133: built, captioned and hidden; the tree
    // alone switches pages.
    const int buttonIds[3] = {1135, 1132, 1133};
    const QString captions[3] = {CLanguage::GetString(10316), CLanguage::GetString(10318), QStringLiteral("IO")};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new CCxButton(buttonIds[i], this);
        buttons_[i]->SetImages(theme + QStringLiteral("curve_btn.jpg"), theme + QStringLiteral("curve_btn_sel.jpg"));
    }
    // Each child gets the panel as its parent, so Qt deletes it with the panel and the raw
    // pointers need no cleanup here.
    speed_ = new CWndSpeedCurve(this);
    inputs_ = new CWndIO(this);
    sensor_ = new CWndSensor(this);
    status_ = new CWndEvent(this);
    template_ = new CWndCurveTemplate(this);
    panes_[0] = speed_;
    panes_[1] = inputs_;
    panes_[2] = sensor_;
    panes_[3] = status_;
    panes_[4] = template_;
    for (int page = 0; page < kPageCount; ++page) {
        SetDlgCtrlID(panes_[page], kCurvePanelPages[page].childId);
        panes_[page]->setObjectName(QString::fromLatin1(kCurvePanelPages[page].name));
        panes_[page]->setVisible(page == 0);
    }
    template_->SetCurveId(3001);
    for (int i = 0; i < 3; ++i) {
        buttons_[i]->SetText(captions[i]);
        buttons_[i]->hide();
    }
    tree_ = new CWndTree(this);
    SetDlgCtrlID(tree_, kCurveTreeId);
    tree_->SetOwnerDialog(this);
}

void CDlgCurve::ShowPage(int page) {
    // A page outside 0 to 4 changes nothing and writes no log row.
    if (page < 0 || page >= kPageCount) return;
    // The others are hidden before the chosen pane is shown, so two panes never overlap on the
    // screen.
    for (int other = 0; other < kPageCount; ++other) {
        if (other != page) panes_[other]->hide();
    }
    panes_[page]->show();
    WriteOperationLog(kCurvePanelPages[page].operationCode, nullptr);
}

void CDlgCurve::SetTemplateCurveId(int id) { template_->SetCurveId(id); }

void CDlgCurve::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void CDlgCurve::Layout() {
    const RECT c{0, 0, width(), height()};
    if (c.right <= 0 || c.bottom <= 0) return;
    const RECT inner{c.left + 4, c.top + 2, c.right - 4, c.bottom - 2};
    // Hidden panes are sized too, so a page switch needs no layout. In a panel 1000 wide and 600
    // high each pane starts at x 204 and is 792 by 596.
    for (QWidget* pane : panes_)
        pane->setGeometry(c.left + 204, inner.top, inner.right - (c.left + 204), inner.bottom - inner.top);
    tree_->setGeometry(c.left + 14, c.top + 10, 180, (c.bottom - c.top) - 20);
    update();
}

void CDlgCurve::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    const RECT c{0, 0, width(), height()};
    dc.FillSolidRect(c, RGB(255, 255, 255));
    dc.GradientFillV(RECT{c.left, c.top, c.left + 55, c.bottom}, RGB(255, 255, 255), 0xE8E8E8);
    // Drawn after the 55-pixel shade because this one-pixel line at x 50 lies inside it.
    dc.GradientFillV(RECT{c.left + 50, c.top, c.left + 51, c.bottom}, 0x808080, 0x7A7A7A);
    dc.GradientFillV(RECT{c.left, c.top, c.right, c.top + 1}, 0x808080, 0x7A7A7A);
}

void CDlgCurve::keyPressEvent(QKeyEvent* event) {
    // A key that TakeDialogCloseKey takes goes no further; the rest get QWidget's usual handling.
    if (!TakeDialogCloseKey(event)) QWidget::keyPressEvent(event);
}
