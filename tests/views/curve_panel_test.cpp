// The curve panel: its panes, the tree's page switches with their
// operation-log rows in the real data.db, the keys it keeps and its layout.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

#include "app/oplog/sqlite_db.h"
#include "platform/core/folders.h"
#include "tests/views/curve_window_test.h"
#include "ui/skin/cx_button.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/skin/wnd_event.h"
#include "ui/lists/wnd_tree.h"
#include "views/curves/curve_panel.h"
#include "views/curves/speed_curve.h"
#include "views/curves/template_curve.h"

namespace {

// Drives a whole curve panel as a user would and checks which pane is shown, which operation codes
// reach the database, which keys it keeps and where it places and paints things. Each test starts
// without a data.db, so the logged codes can be compared as a complete list, including the rows
// written while the panel starts. The database instance is released before the file is removed,
// and again before the base fixture is torn down. Tree rows can be clicked only after a paint,
// which the click helper forces itself.
class CurvePanelTest : public CurveWindowTest {
protected:
    void SetUp() override {
        CurveWindowTest::SetUp();
        CSqliteDB::Release();
        // The result is ignored because it is fine if no file is there yet.
        std::remove((core::DataDir() + "Player/data.db").c_str());
    }
    void TearDown() override {
        CSqliteDB::Release();
        CurveWindowTest::TearDown();
    }

    static std::vector<int> LoggedCodes() {
        std::vector<OperationLogEntry> rows;
        // A failed query is reported here, but the test goes on with whatever rows it has.
        EXPECT_TRUE(CSqliteDB::GetInstance()->QueryAllLogs(rows));
        std::vector<int> codes;
        for (const OperationLogEntry& row : rows) codes.push_back(row.operation);
        return codes;
    }

    static int ShownPage(CDlgCurve& panel) {
        // Stays -1 if every pane is hidden; with two shown, a failure is recorded and the later
        // page returned.
        int shown = -1;
        for (int page = 0; page < CDlgCurve::kPageCount; ++page) {
            // isHidden() looks at the pane's own state, so the answer doesn't depend on whether
            // the panel itself is on screen.
            if (!panel.Pane(page).isHidden()) {
                EXPECT_EQ(shown, -1) << "two panes shown";
                shown = page;
            }
        }
        return shown;
    }

    // Clicks the tree's row of `id` (in a drawn tree).
    static void ClickTreeItem(CDlgCurve& panel, int id) {
        // The rows' rectangles are read right after this, so the tree has to be painted first.
        panel.grab();
        for (const auto& group : panel.Tree().Groups())
            for (const TreeItem& item : group)
                if (item.id == id && item.rect.right > item.rect.left) {
                    QTest::mouseClick(&panel.Tree(), Qt::LeftButton, Qt::NoModifier,
                                      QPoint((item.rect.left + item.rect.right) / 2, (item.rect.top + item.rect.bottom) / 2));
                    return;
                }
        ADD_FAILURE() << "no row " << id;
    }
};

TEST_F(CurvePanelTest, StartsOnTheSpeedPaneWithTwoRowsAndHiddenCaptionedButtons) {
    CDlgCurve panel;
    panel.resize(800, 230);
    panel.show();
    EXPECT_EQ(ShownPage(panel), 0);
    // Creating and showing the panel logs the speed page's code twice; the later lists therefore
    // begin with 40, 40.
    EXPECT_EQ(LoggedCodes(), (std::vector<int>{40, 40}));
    EXPECT_EQ(panel.Template().GetCurveId(), 3001);
    // Both panes carry the same control id, so the object name is what tells them apart.
    EXPECT_EQ(GetDlgCtrlID(&panel.Pane(3)), 204);
    EXPECT_EQ(GetDlgCtrlID(&panel.Pane(4)), 204);
    EXPECT_EQ(panel.Pane(3).objectName(), QStringLiteral("status"));
    EXPECT_EQ(panel.Pane(4).objectName(), QStringLiteral("template"));
    EXPECT_NE(dynamic_cast<CWndEvent*>(&panel.Pane(3)), nullptr);
    EXPECT_EQ(panel.PageButton(2).Caption(), QStringLiteral("IO"));
    EXPECT_FALSE(panel.PageButton(0).Caption().isEmpty());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(panel.PageButton(i).isHidden());
    EXPECT_EQ(panel.PageButton(0).size(), QSize(60, 22));
}

TEST_F(CurvePanelTest, TreeClicksAndSwitchesShowPanesAndLogTheirCodes) {
    CDlgCurve panel;
    panel.resize(800, 230);
    panel.show();
    ClickTreeItem(panel, 2005);  // "IO"
    EXPECT_EQ(ShownPage(panel), 1);
    ClickTreeItem(panel, 2003);  // acceleration
    EXPECT_EQ(ShownPage(panel), 2);
    ClickTreeItem(panel, 2002);  // speed
    EXPECT_EQ(ShownPage(panel), 0);
    // After the two starting rows come 43 for IO, 41 for acceleration and 40 for speed, in click
    // order.
    EXPECT_EQ(LoggedCodes(), (std::vector<int>{40, 40, 43, 41, 40}));

    // What the tree does for 3001 and 4003, through the panel's switch.
    CurvePageSwitch& pages = panel;
    // The curve id is set before the page here and after it below; both orders work, and setting
    // the id adds no row.
    pages.SetTemplateCurveId(3001);
    pages.ShowPage(4);
    EXPECT_EQ(ShownPage(panel), 4);
    EXPECT_EQ(panel.Template().GetCurveId(), 3001);
    pages.ShowPage(3);
    pages.SetTemplateCurveId(4003);
    EXPECT_EQ(ShownPage(panel), 3);
    EXPECT_EQ(panel.Template().GetCurveId(), 4003);
    EXPECT_EQ(LoggedCodes(), (std::vector<int>{40, 40, 43, 41, 40, 45, 44}));
}

TEST_F(CurvePanelTest, EnterAndEscapeLeaveTheSurroundingDialogOpen) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    // The dialog owns the panel as its child and deletes it at the end of the test.
    auto* panel = new CDlgCurve(&dialog);
    layout->addWidget(panel);
    dialog.show();
    panel->Speed().setFocus();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        // An Escape that reaches a QDialog rejects and hides it, so the panel has to stop the key
        // on its way up.
        QTest::keyClick(&panel->Speed(), key);
        EXPECT_TRUE(dialog.isVisible()) << key;
        EXPECT_TRUE(panel->isVisible()) << key;
    }
}

TEST_F(CurvePanelTest, LayoutAndPaintAtEightHundredByTwoThirty) {
    CDlgCurve panel;
    panel.resize(800, 230);
    panel.show();
    // Hidden panes are laid out too, so a page switch needs no new layout. QRect's second corner
    // is inclusive: 204 to 795 is 592 pixels, leaving 4 free on the right.
    for (int page = 0; page < CDlgCurve::kPageCount; ++page)
        EXPECT_EQ(panel.Pane(page).geometry(), QRect(QPoint(204, 2), QPoint(795, 227))) << page;
    EXPECT_EQ(panel.Tree().geometry(), QRect(14, 10, 180, 210));
    panel.Tree().hide();  // to see the panel's own paint
    const QImage image = panel.grab().toImage();
    EXPECT_LT(qGray(image.pixel(50, 100)), 0x80);
    // Row 0 lies above the panes, which start at y 2, so the grey line can be read over the tree
    // side and the pane side alike.
    EXPECT_EQ(image.pixel(50, 0), qRgb(0x80, 0x80, 0x80));
    EXPECT_EQ(image.pixel(400, 0), qRgb(0x80, 0x80, 0x80));
    EXPECT_LT(qGray(image.pixel(50, 229)), 0x80);
    EXPECT_EQ(image.pixel(20, 1), qRgb(255, 255, 255));
    EXPECT_LT(qGray(image.pixel(20, 228)), 0xEA);  // the band darkens downwards
    EXPECT_EQ(image.pixel(100, 100), qRgb(255, 255, 255));
}

}  // namespace
