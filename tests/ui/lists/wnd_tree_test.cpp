// The owner-drawn tree: clicks switch the owner's curve page after the
// item's id, row metrics, and the generated "tree/" images on screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <fstream>
#include <string>

#include "tests/ui/ui_test_support.h"
#include "ui/lists/curve_page_switch.h"
#include "ui/lists/wnd_tree.h"

namespace {

using uitest::PixelAt;

// Both overrides append to one text list, so a test can compare the order of page and curve calls
// as well as their arguments, and an unexpected curve call fails the comparison.
class RecordingPanel : public CurvePageSwitch {
public:
    void ShowPage(int page) override { calls.push_back("page " + std::to_string(page)); }
    void SetTemplateCurveId(int id) override { calls.push_back("curve " + std::to_string(id)); }
    std::vector<std::string> calls;
};

class WndTreeTest : public uitest::UiTest {
protected:
    void SetUp() override {
        uitest::UiTest::SetUp();
        const std::string path = testsupport::HomeRoot() + "/tree.lng";
        // Each string id maps to its own number, which lets the tests find rows by id. The
        // temporary stream is destroyed at the end of this statement, so the file is flushed and
        // closed before the language object is given its path.
        std::ofstream(path, std::ios::trunc) << "[STRING]\n10316=10316\n10318=10318\n10319=10319\n";
        CLanguage::GetInstance()->SetLanguageFile(QString::fromStdString(path));
        tree = std::make_unique<CWndTree>();
        tree->resize(160, 200);
        tree->SetOwnerDialog(&panel);
        tree->show();
        QApplication::processEvents();
        tree->grab();  // lays the rows out
    }
    // The middle of the row holding `text`.
    QPoint RowOf(const QString& text) const {
        // The rectangles come from the last layout, so a grab has to precede this lookup. An
        // unknown text records a failure and gives (0, 0) instead of stopping the test.
        for (const auto& group : tree->Groups())
            for (const TreeItem& item : group)
                if (item.text == text) return {(item.rect.left + item.rect.right) / 2, (item.rect.top + item.rect.bottom) / 2};
        ADD_FAILURE() << "no row " << text.toStdString();
        return {};
    }

    // Declared before the tree so that it is destroyed after it, since the tree is handed a
    // pointer to this panel.
    RecordingPanel panel;
    std::unique_ptr<CWndTree> tree;
};

TEST_F(WndTreeTest, BuildsTheFirstGroupSelectedAtItsHeader) {
    ASSERT_EQ(tree->Groups().size(), 1u);
    const auto& group = tree->Groups()[0];
    ASSERT_EQ(group.size(), 4u);
    const std::pair<int, const char*> expected[] = {{1000, "10319"}, {2002, "10318"}, {2003, "10316"}, {2005, "IO"}};
    for (size_t i = 0; i < group.size(); ++i) {
        EXPECT_EQ(group[i].id, expected[i].first);
        EXPECT_EQ(group[i].text, expected[i].second);
    }
    // A selection is a pair of group and item index, and item 0 of a group is its header.
    EXPECT_EQ(tree->GetSelection(), std::make_pair(0, 0));
    EXPECT_EQ(tree->GetItemMetrics(), 20);
}

TEST_F(WndTreeTest, ClicksSwitchThePage) {
    struct Case {
        const char* row;
        std::vector<std::string> calls;
    };
    // The cases run in order on one tree, and each starts from the selection the one before left.
    // That is why the second "10316" expects no call.
    const Case cases[] = {
        {"IO", {"page 1"}},
        {"10318", {"page 0"}},
        {"10316", {"page 2"}},
        {"10316", {}},   // no change of selection
        {"10319", {}},   // the open header: selected, no page
    };
    for (const Case& c : cases) {
        panel.calls.clear();
        QTest::mouseClick(tree.get(), Qt::LeftButton, {}, RowOf(c.row));
        EXPECT_EQ(panel.calls, c.calls) << c.row;
    }
    EXPECT_EQ(tree->GetSelection(), std::make_pair(0, 0));
    EXPECT_EQ(tree->Groups()[0][0].expanded, 1);
    tree->grab();
    EXPECT_NE(tree->Groups()[0][3].rect.bottom, 0);  // still open: its items are laid out

    panel.calls.clear();
    // Four rows of 20 pixels end at y = 80, so this click lands on empty space and must leave the
    // selection alone.
    QTest::mouseClick(tree.get(), Qt::LeftButton, {}, QPoint(50, 190));
    EXPECT_TRUE(panel.calls.empty());
    EXPECT_EQ(tree->GetSelection(), std::make_pair(0, 0));
    EXPECT_EQ(tree->HitTest(QPoint(50, 190)), std::make_pair(-1, -1));
}

TEST_F(WndTreeTest, LowClientShrinksTheRows) {
    tree->resize(160, 120);
    EXPECT_EQ(tree->GetItemMetrics(), 15);
    // Resizing changes the metrics at once, but the item rectangles are read only after this new
    // layout.
    tree->grab();
    const RECT& io = tree->Groups()[0][3].rect;
    // Item 3 starts after three rows of 15 pixels, 3 * 15 = 45, and ends at 60.
    EXPECT_EQ(io.top, 45);
    EXPECT_EQ(io.bottom, 60);
    tree->resize(160, 161);
    EXPECT_EQ(tree->GetItemMetrics(), 20);
}

TEST_F(WndTreeTest, SelectionSitsOnTheGeneratedBand) {
    QTest::mouseClick(tree.get(), Qt::LeftButton, {}, RowOf("10318"));
    const QImage grab = uitest::Grab(*tree);
    if (qEnvironmentVariableIsSet("UI_GRAB_DIR"))
        grab.scaled(grab.size() * 3).save(qEnvironmentVariable("UI_GRAB_DIR") + "/tree.png");
    QImage middle(uitest::ThemeRoot() + "tree/item_bk_mid.bmp");
    ASSERT_FALSE(middle.isNull());
    const QRect row(20, 20, 140, 20);  // the selected child, 5 pixels in
    EXPECT_EQ(PixelAt(grab, 80, row.top() + 2), PixelAt(middle, 8, 2));
    QImage left(uitest::ThemeRoot() + "tree/item_bk_left.bmp");
    EXPECT_EQ(PixelAt(grab, 5, row.top() + 10), PixelAt(left, 0, 10));
    // The unselected header lies on white, the rows below on the light
    // gradient, and the open group's mark is drawn.
    EXPECT_EQ(PixelAt(grab, 80, 2), RGB(255, 255, 255));
    EXPECT_LT(GetRValue(PixelAt(grab, 80, 190)), 255);
    // The mark's top left corner is at (5, 5), so its pixel (5, 4) appears at (10, 9). Converting
    // to RGB32 drops the alpha channel before the colours are compared.
    QImage open(uitest::ThemeRoot() + "tree/tree_sel.png");
    EXPECT_EQ(PixelAt(grab, 5 + 5, 5 + 4), PixelAt(open.convertToFormat(QImage::Format_RGB32), 5, 4));
}

}  // namespace
