/*
 * Shows the published slots as rows and turns user actions on a row into messages or a hook call.
 * SetFileList keeps the slots and fills the list; each later action maps its row back to an entry
 * through EntryOfRow, which reads the row's relation cell. Clicks post to the main window, while
 * the menu commands pass through OnCommand to HandSelected, which gathers the selected entries for
 * the conversion hook.
 */
#include "tools/files/dlg_file_list.h"

#include <QMenu>
#include <QResizeEvent>

#include <algorithm>

#include "app/language.h"
#include "app/record_alarm_lang_mgr.h"
#include "app/record_color_mgr.h"
#include "foundation/helpers/log.h"
#include "ui/lists/list_ctrl_styles.h"
#include "ui/lists/sort_header_ctrl.h"
#include "ui/lists/x_list_ctrl.h"
#include "workspace/window/dlg_top.h"
#include "workspace/base/player_messages.h"

CDlgFileList::CDlgFileList(FileListTools& tools, MessageTarget mainWindow, QWidget* parent)
    : QWidget(parent),
      tools_(tools),
      mainWindow_(std::move(mainWindow)),
      list_(new CXListCtrl(this)) {
    list_->setObjectName(QString::number(kFileList));
    list_->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // The given widths, or a heading's own when it is longer (the list
    // scrolls sideways).
    const auto column = [this](int index, LanguageTextId heading, int width) {
        const QString caption = CLanguage::GetString(heading);
        list_->InsertColumn(index, caption, LVCFMT_LEFT, std::max(width, CSortHeaderCtrl::WidthForCaption(caption)));
    };
    column(kFileListDate, 10152, 80);
    column(kFileListStart, 11102, 80);
    column(kFileListEnd, 11103, 80);
    column(kFileListLength, 10156, 55);
    column(kFileListDescription, 10154, 260);
    // Zero width hides this column and the next; SetSpecialColumns then tells the list which cells
    // hold the relation and the status.
    list_->InsertColumn(kFileListRelation, QStringLiteral("Relation"), LVCFMT_LEFT, 0);
    list_->InsertColumn(kFileListStatus, QStringLiteral("Status"), LVCFMT_LEFT, 0);
    list_->SetSpecialColumns(kFileListRelation, kFileListStatus);
    SetStatusColors();
    list_->itemClicked = [this](int row) { OnClickListFileInfo(row); };
    list_->itemDoubleClicked = [this](int row) { OnDblclkListFileInfo(row); };
    list_->itemRightClicked = [this](int, QPoint global) { OnRClickListFileInfo(global); };
}

CDlgFileList::~CDlgFileList() = default;

void CDlgFileList::SetStatusColors() {
    // Colours are registered under display names, so a row's status text has to equal one of these
    // names to get its colour.
    for (AlarmTypeCode type = 1001; type <= 1016; ++type)
        list_->SetStatusColor(CRecordAlarmLangMgr::Instance().GetName(type),
                              CRecordColorMgr::Instance().GetColor(type));
    list_->SetStatusColor(CRecordColorMgr::Instance().GetNormalName(), CRecordColorMgr::Instance().GetNormalColor());
}

void CDlgFileList::SetFileList(PublishedSlots found) {
    slots_ = std::move(found);
    list_->DeleteAllItems();
    if (!slots_) return;
    FileListTexts texts = FileListTexts::Current();
    // The formatter is built for one set of texts, so it is replaced as soon as any text differs,
    // as after a language change.
    if (!formatter_ || !(formatter_->Texts() == texts)) formatter_.emplace(std::move(texts));
    const std::vector<FoundSlotRow>& rows = slots_->Rows();
    // Row i is formatted with i as its index, and EntryOfRow later uses the relation to index
    // Entries(). Rows() and Entries() must therefore keep the same order.
    list_->AppendItems(int(rows.size()), [&](int i, std::vector<QString>& row) {
        for (const QString* cell : formatter_->Format(rows[size_t(i)], i)) row.push_back(*cell);
    });
}

// The slots stay held, but with no items EntryOfRow returns -1 for every row, so no entry can be
// reached until the next fill.
void CDlgFileList::ClearList() { list_->DeleteAllItems(); }

void CDlgFileList::OnFileOpened(int /*index*/) {}

int CDlgFileList::EntryOfRow(int row) const {
    if (!slots_ || row < 0 || row >= list_->GetItemCount()) return -1;
    const int index = list_->GetItemRelation(row);
    // The relation is checked against the entries as well, so callers may index Entries() with any
    // result that is not negative.
    return index >= 0 && size_t(index) < slots_->Entries().size() ? index : -1;
}

void CDlgFileList::OnClickListFileInfo(int row) {
    CLog::Write(CLog::GetInstance(), 2, "CDlgFileList::OnClickListFileInfo");
    // Posted even when the row has no entry; the main window then receives -1, whereas a double
    // click posts nothing.
    PostAppMessage(mainWindow_, WM_PLAYER_FILELIST, kFileListSelect, EntryOfRow(row));
}

void CDlgFileList::OnDblclkListFileInfo(int row) {
    CLog::Write(CLog::GetInstance(), 2, "CDlgFileList::OnDblclkListFileInfo");
    const int index = EntryOfRow(row);
    if (index < 0) return;
    // Play is posted ahead of the page switch, so the messages are queued in that order.
    PostAppMessage(mainWindow_, WM_PLAYER_FILELIST, kFileListPlay, index);
    PostAppMessage(mainWindow_, WM_PLAYER_TOPBAR, CDlgTop::kVideoPage, 0);
}

std::unique_ptr<QMenu> CDlgFileList::BuildContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    QAction* convert = menu->addAction(CLanguage::GetString(11004));
    convert->setData(int(kConvertSelected));
    // Inserted at the top, as the second item goes in at position 0.
    auto* combine = new QAction(CLanguage::GetString(11230), menu.get());
    combine->setData(int(kCombineSelected));
    // insertAction does not take ownership, so the action was given the menu as its parent and is
    // deleted with it.
    menu->insertAction(convert, combine);
    return menu;
}

void CDlgFileList::OnRClickListFileInfo(const QPoint& global) {
    const std::unique_ptr<QMenu> menu = BuildContextMenu();
    // exec returns null when the menu is dismissed, and no command runs.
    if (QAction* chosen = menu->exec(global)) OnCommand(chosen->data().toInt());
}

void CDlgFileList::OnCommand(int command) {
    if (command == kConvertSelected) OnConvertSelected();
    if (command == kCombineSelected) OnCombineSelected();
}

void CDlgFileList::HandSelected(bool combine) {
    if (list_->GetItemCount() == 0 || !tools_.showMultiConvert) return;
    FileListTools::KeyedEntries selected;
    for (int row : list_->GetSelectedRows()) {
        const int index = EntryOfRow(row);
        // The entry's index goes along as its key, so it names the same group however the list is
        // sorted. Rows without an entry are skipped, and with nothing selected the hook still
        // runs, with an empty list.
        if (index >= 0) selected.emplace_back(index, slots_->Entries()[size_t(index)]);
    }
    tools_.showMultiConvert(combine, std::move(selected));
}

void CDlgFileList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    list_->setGeometry(rect());
}
