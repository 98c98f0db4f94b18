// The editable list and its in-place editors under the offscreen platform:
// which editor a cell opens and where, the group entries, the time a cell
// gives, how each editor ends and what it reports.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <fstream>

#include "tests/ui/recording_receiver.h"
#include "tests/ui/ui_test_support.h"
#include "ui/lists/cell_editors.h"
#include "ui/lists/report_list_model.h"
#include "ui/lists/super_list.h"
#include "ui/layout/toolkit_messages.h"

namespace {

// A report without text means the edit was given up, which is different from an empty text. The
// defaulted comparison lets tests compare whole vectors of reports.
struct EndReport {
    int row;
    int column;
    std::optional<QString> text;
    bool operator==(const EndReport&) const = default;
};

// Records every end-of-edit report before storing it as the list does.
class RecordingList : public CSuperList {
public:
    using CSuperList::CSuperList;
    // The call to the base class must stay, since the tests also check the text that ends up in
    // the cell.
    void OnEndLabelEdit(int row, int column, std::optional<QString> text) override {
        reports.push_back({row, column, text});
        CSuperList::OnEndLabelEdit(row, column, text);
    }
    std::vector<EndReport> reports;
};

// Returns the last child of that class, or null if there is none. It may be an editor that is
// hidden and still waiting for deletion, so callers check visibility or call Settle after the
// previous edit.
template <typename Editor>
Editor* OpenEditor(QWidget& list) {
    const auto editors = list.findChildren<Editor*>();
    return editors.isEmpty() ? nullptr : editors.back();
}

// Hidden editors are left out, so one that has ended but is not yet deleted does not count as
// open.
int OpenEditorCount(QWidget& list) {
    int count = 0;
    for (QWidget* child : list.findChildren<QWidget*>())
        if ((dynamic_cast<CEditItem*>(child) || dynamic_cast<CComboItem*>(child) ||
             dynamic_cast<CDateTimeItem*>(child)) && child->isVisible())
            ++count;
    return count;
}

// A shown window with a list of six rows and a second control that can take the focus. Tests
// change `kinds` or the callback, open an editor with OnClick, end it, call Settle, and then read
// the list's reports and the messages the owner received.
class SuperListTest : public uitest::UiTest {
protected:
    void SetUp() override {
        uitest::UiTest::SetUp();
        // The group entries' caption reads as its number.
        const std::string path = testsupport::HomeRoot() + "/super_list.lng";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the language file is loaded.
        std::ofstream(path, std::ios::trunc) << "[STRING]\n10004=10004\n";
        CLanguage::GetInstance()->SetLanguageFile(QString::fromStdString(path));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&list);
        layout->addWidget(&other);
        window.resize(420, 320);
        list.InsertColumn(0, "Group", 0, 160);
        list.InsertColumn(1, "Name", 0, 120);
        list.InsertColumn(2, "Time", 0, 100);
        // Rows 0 to 4 form group G1 and row 5 stands alone in G2, with names n0 to n5; the group
        // entry tests rely on this split.
        for (int row = 0; row < 6; ++row) {
            list.InsertItem(row, row < 5 ? "G1" : "G2");
            list.SetItemText(row, 1, QStringLiteral("n%1").arg(row));
            list.SetItemText(row, 2, "07:05:09");
        }
        list.SetMessageTarget(owner.Target());
        // The array is read at each call, so a test can change a column's editor just by writing
        // to `kinds` before the next click.
        list.editorKind = [this](int, int column) { return kinds[column]; };
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    // Lets deferred deletes run; gives the window back its activation, which
    // the offscreen platform does not restore after a drop-down closes.
    void Settle() {
        QApplication::processEvents();
        // processEvents alone does not run deletions deferred at this event loop level, so they
        // are sent explicitly. The round before lets the editor finish and ask for its deletion;
        // the round after handles what the deletion sets off.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        if (!QApplication::activeWindow()) QApplication::setActiveWindow(&window);
    }
    // The point is in viewport coordinates, so clicks must be sent to list.viewport() and not to
    // the list.
    QPoint CellPoint(int row, int column) const {
        return list.visualRect(list.Model()->index(row, column)).center();
    }

    // One kind per column: 1 is the text editor, 2 the drop-down of group entries, 3 the time
    // editor. Kind 4 is a drop-down with fixed entries.
    int kinds[3] = {1, 2, 3};
    // The layout makes the list and the button children of the window. Members are destroyed in
    // reverse order, so both must be declared after the window: they then leave it before it would
    // delete its children.
    QWidget window;
    RecordingList list;
    QPushButton other{"Other"};
    uitest::RecordingReceiver owner{WM_CELL_EDIT_DONE};
};

TEST_F(SuperListTest, EachKindOpensItsEditorOverTheCell) {
    struct Case {
        int kind;
        int id;  // 0: no editor
    };
    // Kinds 2 and 4 share an id because they open the same class and differ only in their entries.
    // Zero, negative and unknown kinds must open nothing.
    const Case cases[] = {{1, 4660}, {2, 4661}, {3, 4662}, {4, 4661}, {5, 0}, {0, 0}, {-1, 0}};
    for (const Case& c : cases) {
        kinds[1] = c.kind;
        list.OnClick(1, 1);
        int id = 0;
        QWidget* editor = nullptr;
        if (auto* edit = OpenEditor<CEditItem>(list); edit && edit->isVisible()) id = edit->GetDlgCtrlID(), editor = edit;
        if (auto* combo = OpenEditor<CComboItem>(list); combo && combo->isVisible()) id = combo->GetDlgCtrlID(), editor = combo;
        if (auto* time = OpenEditor<CDateTimeItem>(list); time && time->isVisible()) id = time->GetDlgCtrlID(), editor = time;
        EXPECT_EQ(id, c.id) << "kind " << c.kind;
        if (editor) {
            const QRect cell = list.visualRect(list.Model()->index(1, 1));
            EXPECT_EQ(editor->x(), cell.x()) << "kind " << c.kind;
            // 120 is the width the fixture gave the Name column.
            EXPECT_EQ(editor->width(), 120) << "kind " << c.kind;
        }
        // A drop-down ends as its list closes, the others as the list takes the focus.
        if (auto* combo = dynamic_cast<CComboItem*>(editor)) combo->hidePopup();
        else list.setFocus();
        Settle();
        EXPECT_EQ(OpenEditorCount(list), 0) << "kind " << c.kind;
    }
    kinds[1] = 4;
    list.OnClick(0, 1);
    ASSERT_NE(OpenEditor<CComboItem>(list), nullptr);
    EXPECT_EQ(OpenEditor<CComboItem>(list)->Entries(), (QStringList{"MP4", "AVI"}));
}

TEST_F(SuperListTest, NoCallbackAndRowsBelowOpenNothing) {
    list.editorKind = nullptr;
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CellPoint(0, 0));
    EXPECT_EQ(OpenEditorCount(list), 0);
    // This callback offers an editor for any cell, so only the missing row under the click can
    // keep it from opening.
    list.editorKind = [](int, int) { return 1; };
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, list.viewport()->height() - 3));
    EXPECT_EQ(OpenEditorCount(list), 0);
    // The counter-check: the same callback does open an editor once the click hits a row.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CellPoint(0, 0));
    EXPECT_EQ(OpenEditorCount(list), 1);
}

TEST_F(SuperListTest, CellPartlyOutAtTheLeftOpensAtZero) {
    // The columns need 380 pixels, so a window of 200 makes the list scroll sideways.
    window.resize(200, 320);
    QApplication::processEvents();
    list.horizontalScrollBar()->setValue(40);
    ASSERT_LT(list.visualRect(list.Model()->index(0, 0)).left(), 0);
    kinds[0] = 1;
    list.OnClick(0, 0);
    auto* editor = OpenEditor<CEditItem>(list);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->x(), 0);
    EXPECT_EQ(editor->width(), std::min(160, list.viewport()->width()));
    // Opening the editor scrolled the list back by the 40 pixels that hid the start of the cell.
    EXPECT_EQ(list.horizontalScrollBar()->value(), 0);
    int scrollBy = 0;
    // In a viewport 100 wide, a cell at -30 moves to 0, asks for a scroll of -30 and is cut from
    // 160 to 100. The one at 20 needs no scroll and keeps the 80 pixels up to the right edge.
    EXPECT_EQ(CSuperList::EditorRect(QRect(-30, 0, 160, 18), 160, 100, &scrollBy), QRect(0, 0, 100, 18));
    EXPECT_EQ(scrollBy, -30);
    EXPECT_EQ(CSuperList::EditorRect(QRect(20, 0, 160, 18), 160, 100, &scrollBy), QRect(20, 0, 80, 18));
    EXPECT_EQ(scrollBy, 0);
}

TEST_F(SuperListTest, GroupEntriesFromTheClickedRowDown) {
    list.OnClick(2, 1);
    auto* combo = OpenEditor<CComboItem>(list);
    ASSERT_NE(combo, nullptr);
    // The click on row 2 leaves out rows 0 and 1 above it, and row 5 belongs to another group.
    // Each entry is the caption, here its number, followed by the row's name.
    EXPECT_EQ(combo->Entries(), (QStringList{"10004 n2", "10004 n3", "10004 n4"}));
    EXPECT_EQ(list.ComboEntries(), combo->Entries());
}

TEST_F(SuperListTest, CellTimes) {
    struct Case {
        const char* text;
        std::optional<QTime> time;
    };
    // An hour out of range or a missing third field gives no time. An unreadable field counts as 0
    // and so does what follows it: "12:xx:30" gives 12:00:00, without the 30 seconds.
    const Case cases[] = {
        {"7:05", std::nullopt},         {"07:05:09", QTime(7, 5, 9)}, {"12:xx:30", QTime(12, 0, 0)},
        {" 8:1:2 ", QTime(8, 1, 2)},   {"25:00:00", std::nullopt},   {"abcdef", QTime(0, 0, 0)},
        {"-1:00:00", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(CSuperList::CellTime(c.text), c.time) << c.text;
    list.OnClick(1, 2);
    auto* editor = OpenEditor<CDateTimeItem>(list);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->time(), QTime(7, 5, 9));
    EXPECT_EQ(editor->displayFormat(), "HH:mm:ss");
    const QRect cell = list.visualRect(list.Model()->index(1, 2));
    // The time editor is taller than its cell, by 4 pixels above and 2 below.
    EXPECT_EQ(editor->geometry(), cell.adjusted(0, -4, 0, 2));
}

TEST_F(SuperListTest, DropDownEnds) {
    // Escape keeps the cell and still posts (code, 2).
    list.SetItemText(2, 1, "10004 n3");
    // The entries come from rows 2 to 4. The one made from row 3, "10004 n3", stands at index 1
    // and equals the cell's text.
    list.OnClick(2, 1);
    auto* combo = OpenEditor<CComboItem>(list);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), 1);  // the first entry beginning with the cell text
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(list.GetItemText(2, 1), "10004 n3");
    // The code is row * 1000 + column, so row 2, column 1 gives 2001; the last value is the editor
    // kind.
    EXPECT_EQ(owner.Delivered(), (std::vector<uitest::RecordingReceiver::Seen>{{WM_CELL_EDIT_DONE, 2001, 2}}));
    EXPECT_EQ(list.reports, (std::vector<EndReport>{{2, 1, std::nullopt}}));

    // Closing it with no entry selected sends no record and still posts.
    owner.seen.clear();
    list.reports.clear();
    list.SetItemText(0, 1, "zzz");
    list.OnClick(0, 1);
    combo = OpenEditor<CComboItem>(list);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), -1);
    combo->hidePopup();
    Settle();
    // Unlike Escape, which reports an edit without text, this ending makes no report at all.
    EXPECT_TRUE(list.reports.empty());
    EXPECT_EQ(list.GetItemText(0, 1), "zzz");
    EXPECT_EQ(owner.Delivered(), (std::vector<uitest::RecordingReceiver::Seen>{{WM_CELL_EDIT_DONE, 1, 2}}));

    // Enter on an entry stores it.
    owner.seen.clear();
    list.OnClick(1, 1);
    combo = OpenEditor<CComboItem>(list);
    ASSERT_NE(combo, nullptr);
    // Entries start at the clicked row 1, so index 2 belongs to row 3 and reads "10004 n3".
    combo->view()->setCurrentIndex(combo->model()->index(2, 0));
    QTest::keyClick(combo->view(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(list.GetItemText(1, 1), "10004 n3");
    EXPECT_EQ(owner.Delivered().size(), 1u);
}

TEST_F(SuperListTest, TimeEditorReportsAndPostsItsCellCode) {
    // Row 12 and column 7 give the code 12007, which shows that row and column stay apart with a
    // two-digit row.
    for (int row = 6; row <= 12; ++row) list.InsertItem(row, "G3");
    list.InsertColumn(3, "c3", 0, 10);
    list.InsertColumn(4, "c4", 0, 10);
    list.InsertColumn(5, "c5", 0, 10);
    list.InsertColumn(6, "c6", 0, 10);
    list.InsertColumn(7, "c7", 0, 10);
    list.editorKind = [](int, int) { return 3; };
    list.SetItemText(12, 7, "01:02:03");
    list.OnClick(12, 7);
    auto* editor = OpenEditor<CDateTimeItem>(list);
    ASSERT_NE(editor, nullptr);
    // Enter without any typing still reports the time as text; an unchanged value is not treated
    // as a cancelled edit.
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(owner.Delivered(), (std::vector<uitest::RecordingReceiver::Seen>{{WM_CELL_EDIT_DONE, 12007, 3}}));
    EXPECT_EQ(list.reports, (std::vector<EndReport>{{12, 7, QString("01:02:03")}}));
    // Escape: a report without text, the cell kept, the post all the same.
    list.OnClick(12, 7);
    QTest::keyClick(OpenEditor<CDateTimeItem>(list), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(list.reports.back(), (EndReport{12, 7, std::nullopt}));
    // The messages were not cleared in between, so the count covers both the Enter and the Escape.
    EXPECT_EQ(owner.Delivered().size(), 2u);
}

TEST_F(SuperListTest, DeleteRemovesTheMarkedRowOnly) {
    list.setFocus();
    // Without a current row, Delete must leave all six rows in place.
    list.setCurrentIndex({});
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(list.GetItemCount(), 6);
    list.setCurrentIndex(list.Model()->index(1, 0));
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(list.GetItemCount(), 5);
    // The row after the removed one has moved up, so row 1 now shows n2.
    EXPECT_EQ(list.GetItemText(1, 1), "n2");
}

TEST_F(SuperListTest, EditingAnotherColumnKeepsALongFirstColumn) {
    const QString longText = "ABCDEFGHIJKLMNOPQRST";
    list.SetItemText(3, 0, longText);
    kinds[2] = 1;
    list.OnClick(3, 2);
    auto* editor = OpenEditor<CEditItem>(list);
    ASSERT_NE(editor, nullptr);
    // The editor opens with its text selected, so typing replaces the old time and the cell ends
    // as "x".
    QTest::keyClicks(editor, "x");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(list.GetItemText(3, 2), "x");
    EXPECT_EQ(list.GetItemText(3, 0), longText);
}

TEST_F(SuperListTest, TextEditorEndsOncePerEdit) {
    struct Case {
        const char* how;
        std::optional<QString> text;
    };
    const Case cases[] = {{"escape", std::nullopt}, {"enter", QString("n0!")}, {"click", QString("n0!")}};
    for (const Case& c : cases) {
        // Enter and click store "n0!", so the cell is set back before each way of ending.
        list.SetItemText(0, 0, "n0");
        list.reports.clear();
        list.OnClick(0, 0);
        auto* editor = OpenEditor<CEditItem>(list);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->selectedText(), "n0");
        // End drops the selection; without it the "!" would replace "n0" instead of following it.
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, "!");
        if (std::string(c.how) == "escape") QTest::keyClick(editor, Qt::Key_Escape);
        if (std::string(c.how) == "enter") QTest::keyClick(editor, Qt::Key_Return);
        if (std::string(c.how) == "click") QTest::mouseClick(&other, Qt::LeftButton);
        Settle();
        // Exactly one report per edit: an editor ended by a key also loses the focus as it closes,
        // and that must not report a second time.
        EXPECT_EQ(list.reports, (std::vector<EndReport>{{0, 0, c.text}})) << c.how;
        EXPECT_EQ(list.GetItemText(0, 0), c.text ? *c.text : QString("n0")) << c.how;
        EXPECT_EQ(OpenEditorCount(list), 0) << c.how;
    }
}

TEST_F(SuperListTest, TypingWidensUpToTheRightEdgeAndDeletingNeverNarrows) {
    kinds[2] = 1;
    // 280 is the sum of the two columns before it, 160 and 120.
    list.OnClick(0, 2);  // 100 pixels wide at x = 280
    auto* editor = OpenEditor<CEditItem>(list);
    ASSERT_NE(editor, nullptr);
    const int startWidth = editor->width();
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, "wwwwwwwww");
    const int wider = editor->width();
    EXPECT_GT(wider, startWidth);
    EXPECT_LE(editor->x() + wider, list.viewport()->width());
    QTest::keyClicks(editor, QString(60, 'w'));
    // Sixty more letters need more room than there is, so the editor must stop exactly at the
    // viewport's edge.
    EXPECT_EQ(editor->x() + editor->width(), list.viewport()->width());
    // A picture is saved only when this variable names a folder; the checks do not depend on it.
    if (qEnvironmentVariableIsSet("UI_GRAB_DIR"))
        window.grab().save(qEnvironmentVariable("UI_GRAB_DIR") + "/super_list_editing.png");
    const int widest = editor->width();
    // Removes 30 of the 77 characters, far fewer than were typed but enough to show any narrowing.
    for (int i = 0; i < 30; ++i) QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(editor->width(), widest);
}

TEST_F(SuperListTest, EnterAndEscapeNeverReachTheDialog) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* inner = new RecordingList(&dialog);
    auto* button = new QPushButton("OK", &dialog);
    // In a QDialog, Enter would click the default button and Escape would close the dialog, so a
    // key the editor let through would show up here.
    button->setDefault(true);
    layout->addWidget(inner);
    layout->addWidget(button);
    inner->InsertColumn(0, "A", 0, 100);
    inner->InsertItem(0, "a");
    inner->editorKind = [](int, int) { return 1; };
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Return and the keypad's Enter are different key codes, so both are tried.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Enter}) {
        inner->OnClick(0, 0);
        auto* editor = OpenEditor<CEditItem>(*inner);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, key);
        Settle();
        EXPECT_EQ(clicks, 0) << key;
        EXPECT_TRUE(dialog.isVisible()) << key;
    }
    // One report for each of the three keys, Escape included.
    EXPECT_EQ(inner->reports.size(), 3u);
}

}  // namespace
