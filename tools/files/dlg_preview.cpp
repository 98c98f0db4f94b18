/*
 * Shows the found record files as pages of eight thumbnails and follows a worker that supplies the
 * pictures. SetFileList stores the list and gives it a number; GrabPreviewsWorker walks it and
 * posts each finished entry with that number, and OnEntryDone stores the picture and fills a cell
 * if its page is showing. The worker touches no widget: results cross to the user-interface thread
 * as messages, and the list, its number and the open parameters are written and copied for the
 * walk under walkLock_. Page buttons go through paging_ and ApplyMove to ShowPage.
 */
#include "tools/files/dlg_preview.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <cstring>
#include <utility>

#include "app/language.h"
#include "app/operation_code.h"
#include "app/operation_log.h"
#include "app/setting.h"
#include "foundation/helpers/log.h"
#include "tools/files/thumbnail_walk.h"
#include "tools/files/wnd_preview.h"
#include "ui/popups/app_message_box.h"
#include "ui/skin/cx_text_button.h"
#include "ui/popups/data_exchange.h"
#include "ui/layout/dialog_close_keys.h"
#include "workspace/wall/arrange_window.h"
#include "workspace/base/player_messages.h"

namespace {

// The grid the eight cells share.
constexpr int kPreviewArrangeMode = 40;
constexpr int kPreviewColumns = 4;
constexpr int kPreviewRows = 2;
// The top bar's video page button.
constexpr WPARAM kPreviewVideoPageButton = 1114;

QRect PreviewControlRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// A caption wider than its place grows to the left, so its text stays whole
// and still ends where the place ends.
QRect PreviewCaptionRect(const QLabel& caption, const RECT& place) {
    QRect rect = PreviewControlRect(place);
    const int needed = caption.fontMetrics().horizontalAdvance(caption.text()) + 2;
    // right() + 1 is the edge just past the place. A place from 100 to 140 with a 50 pixel text
    // needs 52, so the left edge moves to 88 and the right edge stays.
    if (needed > rect.width()) rect.setLeft(rect.right() + 1 - needed);
    return rect;
}

QString PreviewEmptyPicture() { return CSetting::GetInstance()->GetThemeFolder() + QStringLiteral("video_bk_small.bmp"); }

void PreviewTrace(const char* text) { CLog::Write(CLog::GetInstance(), 2, "%s", text); }

}  // namespace

CDlgPreview::CDlgPreview(PreviewLinks links, QWidget* parent)
    : QWidget(parent), MessageReceiver(this), links_(std::move(links)), arrange_(std::make_unique<CArrangeWindow>()) {
    CreateControls();
    OnMessage(WM_PLAYER_WNDPREVIEW, [this](AppMessage& m) { return OnMsgWndPreview(m.WParam(), m.LParam()); });
    OnMessage(kEntryDoneMessage, [this](AppMessage& m) {
        // A message without the expected payload is dropped.
        if (const PreviewEntryDone* done = m.Payload<PreviewEntryDone>()) OnEntryDone(*done, m.WParam());
        return LRESULT(0);
    });
    OnMessage(WM_PLAYER_PREVIEWDONE, [this](AppMessage& m) {
        OnPreviewDone(m.WParam() != 0);
        return LRESULT(0);
    });
}

// The worker uses this object's lock, list and page number, so it has to end before the members
// are destroyed.
CDlgPreview::~CDlgPreview() { WaitForWorker(); }

void CDlgPreview::CreateControls() {
    for (int k = 0; k < kPreviewCellCount; ++k) {
        auto* cell = new CWndPreview(Target(), this);
        cell->setObjectName(QString::number(kFirstCell + k));
        cell->SetImage(PreviewEmptyPicture());
        // k is also the cell's slot in cells_ and the remainder that entry indexes are mapped to,
        // so the three have to stay equal.
        cell->SetCellIndex(k);
        cell->show();
        cells_[static_cast<size_t>(k)] = cell;
        // Layout and GetDlgItem find controls by id through this map, so each control that is to
        // be placed needs an entry.
        controls_[kFirstCell + k] = cell;
        arrange_->AddWindow(cell, false);
    }
    const QString theme = CSetting::GetInstance()->GetThemeFolder();
    struct ButtonRow {
        int id;
        QString caption;
        LanguageTextId tip;
        void (CDlgPreview::*command)();
    };
    // Each row keeps id, caption, tip and handler together, so a button cannot end up with
    // another's command. The array bound and the loop below both say 5.
    const ButtonRow rows[5] = {
        {kPrevious, QStringLiteral("<"), 11172, &CDlgPreview::OnPrevious},
        {kNext, QStringLiteral(">"), 11173, &CDlgPreview::OnNext},
        {kLast, QStringLiteral(">|"), 11171, &CDlgPreview::OnLast},
        {kGo, CLanguage::GetString(11177), 11174, &CDlgPreview::OnGo},
        {kFirst, QStringLiteral("|<"), 11170, &CDlgPreview::OnFirst},
    };
    for (size_t b = 0; b < 5; ++b) {
        auto* button = new CCxTextButton(rows[b].id, this);
        button->SetImages(theme + QStringLiteral("panel_file/btn_normal.jpg"),
                          theme + QStringLiteral("panel_file/btn_sel_small.jpg"));
        button->SetText(rows[b].caption);
        button->setToolTip(CLanguage::GetString(rows[b].tip));
        connect(button, &QPushButton::clicked, this, rows[b].command);
        buttons_[b] = button;
        controls_[rows[b].id] = button;
    }
    pageBox_ = new QLineEdit(QStringLiteral("0"), this);
    controls_[kPageBox] = pageBox_;
    const auto label = [this](int id, const QString& text) {
        auto* control = new QLabel(text, this);
        control->setAttribute(Qt::WA_TranslucentBackground);
        controls_[id] = control;
        return control;
    };
    label(kGroupCountLabel, CLanguage::GetString(11175));
    // The two value labels are kept as members because WriteCounts rewrites them; the captions
    // beside them are reached through controls_.
    groupCount_ = label(kGroupCountValue, QStringLiteral("0"));
    label(kPageCountLabel, CLanguage::GetString(11176));
    pageCount_ = label(kPageCountValue, QStringLiteral("0"));
}

QWidget* CDlgPreview::GetDlgItem(int id) const {
    // find() leaves the map alone for an unknown id, where operator[] would add a null entry.
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

void CDlgPreview::ResetCells() {
    for (CWndPreview* cell : cells_) {
        cell->SetImage(PreviewEmptyPicture());
        // -1 marks a cell without a file; a double click on it plays nothing.
        cell->SetFileIndex(-1);
        cell->SetInfo(nullptr, 0);
    }
}

void CDlgPreview::SetFileList(FoundSlotList list) {
    // The old walk has to end before the data it works from is replaced.
    WaitForWorker();
    pictures_.clear();
    if (list) {
        entries_ = static_cast<int>(list->size());
        pictures_.reserve(list->size());
        // Each picture starts out as the entry's own name, and OnEntryDone replaces it with the
        // picture's path. strnlen stops at the array's size, so a name that fills it without a
        // terminator is still read within bounds.
        for (const RecordFileEntry& entry : *list)
            pictures_.push_back(QString::fromUtf8(entry.name, qsizetype(strnlen(entry.name, sizeof entry.name))));
        paging_.SetList(entries_);
    } else {
        entries_ = 0;
        paging_.ClearList();
    }
    {
        std::lock_guard<std::mutex> lock(walkLock_);
        // The parameters are asked for while `list` still holds its value, before the move on the
        // next line. A null list or an empty callback gives default ones.
        openParam_ = list && links_.openParam ? links_.openParam() : PlayOpenParam{};
        list_ = std::move(list);
        // The number grows for a null list too. Stopping the worker does not take back messages it
        // has already posted, and the new number lets OnEntryDone tell them apart.
        ++listNumber_;
    }
    shownPage_ = paging_.Page();
    WriteCounts();
    pageBox_->setText(QString::number(paging_.Page()));
}

void CDlgPreview::WriteCounts() {
    groupCount_->setText(QString::number(entries_));
    pageCount_->setText(QString::number(paging_.PageCount()));
}

std::vector<std::string> CDlgPreview::GrabPreviewsWorker(CThreadBase& worker) {
    ThumbnailWalkInput input;
    uint64_t number = 0;
    {
        // The walk keeps its own hold on the list while it runs.
        std::lock_guard<std::mutex> lock(walkLock_);
        // With no entries or no page to show, the worker returns an empty result and posts
        // nothing.
        if (list_ == nullptr || list_->empty() || shownPage_.load() < 1) return {};
        input.list = list_;
        input.openParam = openParam_;
        // Taken under the same lock as the list, so the number belongs to the very list being
        // walked.
        number = listNumber_;
    }
    const MessageTarget self = Target();
    ThumbnailWalkResult result = RunThumbnailWalk(input, worker, shownPage_, [&](PreviewEntryDone done) {
        // The entry travels as a message payload because widgets may only be touched on the
        // user-interface thread.
        PostAppMessage(self, kEntryDoneMessage, WPARAM(number), 0, MakePayload<PreviewEntryDone>(std::move(done)));
    });
    // Posted once the walk has returned, so it comes after the entries the walk reported.
    PostAppMessage(self, WM_PLAYER_PREVIEWDONE, result.failed ? 1 : 0, 0);
    // A member of a local object is not moved by a plain return, hence the explicit move.
    return std::move(result.pictures);
}

void CDlgPreview::OnEntryDone(const PreviewEntryDone& done, uint64_t walk) {
    // After list 4 is set, an entry from walk 3 is dropped here; its index would point into the
    // wrong list.
    if (walk != listNumber_) return;
    // The path is stored even when the entry's page is not showing, so ShowPage can use it later.
    if (done.index >= 0 && size_t(done.index) < pictures_.size()) pictures_[size_t(done.index)] = done.picturePath;
    if (paging_.Page() < 1) return;
    // The end entry lies one past the page's last one, so an index equal to it belongs to another
    // page.
    if (done.index < PreviewPaging::FirstEntry(paging_.Page()) ||
        done.index >= PreviewPaging::EndEntry(paging_.Page(), entries_))
        return;
    // With eight cells, entry 13 lands in cell 5.
    CWndPreview* cell = cells_[static_cast<size_t>(done.index % kPreviewCellCount)];
    // A null picture means that the walk delivered just a path, so the cell gets the path alone.
    if (done.picture.isNull())
        cell->SetImage(done.picturePath);
    else
        cell->SetPicture(done.picturePath, done.picture);
    cell->SetFileIndex(done.index);
    cell->SetCaption(done.caption);
}

void CDlgPreview::OnPreviewDone(bool failed) {
    // The buttons come back on failure as well, and before the message box waits for its answer.
    EnablePageButtons(true);
    if (failed) AppMessageBox(CLanguage::GetString(11081), MB_OK);
}

void CDlgPreview::EnablePageButtons(bool enable) {
    for (CCxTextButton* button : buttons_) button->setEnabled(enable);
}

// Waits without a time limit, so the caller goes on only when the worker has ended.
void CDlgPreview::WaitForWorker() { ownWorker_.Stop(INFINITE); }

void CDlgPreview::ShowPage(int page) {
    if (!paging_.ShowPage(page)) return;
    shownPage_ = page;
    // A page may have fewer entries than cells, so all are emptied first. If it covers entries 8
    // to 12, they fill cells 0 to 4, and 5 to 7 stay empty.
    ResetCells();
    const int end = PreviewPaging::EndEntry(page, entries_);
    for (int i = PreviewPaging::FirstEntry(page); i < end; ++i) {
        if (list_ == nullptr || i >= static_cast<int>(list_->size())) break;
        const QString& picture = pictures_[static_cast<size_t>(i)];
        CWndPreview* cell = cells_[static_cast<size_t>(i % kPreviewCellCount)];
        // A cell whose picture is missing or does not load gets no file index, so it cannot be
        // played until OnEntryDone fills it.
        if (picture.isEmpty() || !cell->SetImage(picture)) continue;
        cell->SetFileIndex(i);
        cell->SetInfo(&(*list_)[static_cast<size_t>(i)], 0);
    }
}

// The buttons leave the box alone when the page stays; go always shows the
// number it took.
void CDlgPreview::ApplyMove(const PreviewPaging::Move& move, bool alwaysWriteBox) {
    if (move.changed || alwaysWriteBox) pageBox_->setText(QString::number(move.page));
    // Written even when the page stays, so the worker's page number agrees with paging_.
    shownPage_ = paging_.Page();
    // Showing the same page again would empty and reload the cells for nothing.
    if (move.changed) ShowPage(move.page);
}

void CDlgPreview::OnPrevious() { ApplyMove(paging_.Previous(), false); }
void CDlgPreview::OnNext() { ApplyMove(paging_.Next(), false); }
void CDlgPreview::OnFirst() { ApplyMove(paging_.First(), false); }
void CDlgPreview::OnLast() { ApplyMove(paging_.Last(), false); }

void CDlgPreview::OnGo() {
    int typed = 0;
    // Text that does not give a number moves nothing.
    if (!ExchangeInt(pageBox_, typed)) return;
    ApplyMove(paging_.Go(typed), true);
}

void CDlgPreview::SelectCell(int cell) {
    // selected_ indexes cells_ unchecked on the next line, so only a number within the cells may
    // ever be stored in it.
    if (cell < 0 || cell >= kPreviewCellCount || cell == selected_) return;
    cells_[static_cast<size_t>(selected_)]->SetHighlight(false);
    cells_[static_cast<size_t>(cell)]->SetHighlight(true);
    selected_ = cell;
}

LRESULT CDlgPreview::OnMsgWndPreview(WPARAM wParam, LPARAM lParam) {
    const int cell = static_cast<int>(lParam);
    if (wParam == PARAM_PREVIEW_CLICK) {
        PreviewTrace("CDlgPreview::OnMsgWndPreview PARAM_PREVIEW_CLICK");
        SelectCell(cell);
    } else if (wParam == PARAM_PREVIEW_DBLCLICK) {
        CLog::Write(CLog::GetInstance(), 2, "CDlgPreview::OnMsgWndPreview PARAM_PREVIEW_DBLCLICK  nWndIndex=%d", cell);
        SelectCell(cell);
        // SelectCell ignores a bad number without reporting it, so it is checked again before it
        // is used as an index.
        if (cell < 0 || cell >= kPreviewCellCount) return 0;
        const int index = cells_[static_cast<size_t>(cell)]->GetFileIndex();
        PreviewTrace("CDlgPreview::OnMsgWndPreview 1");
        if (index < 0) return 0;
        PreviewTrace("CDlgPreview::OnMsgWndPreview 2");
        PostAppMessage(links_.mainWindow, WM_PLAYER_TOPBAR, kPreviewVideoPageButton, 0);
        PreviewTrace("CDlgPreview::OnMsgWndPreview 3");
        // The page switch above is only queued, while this call runs at once, so the play request
        // is normally handled first.
        if (links_.mainReceiver) SendAppMessage(*links_.mainReceiver, WM_PLAYER_PREVIEW, kPreviewPlay, index);
        PreviewTrace("CDlgPreview::OnMsgWndPreview 4");
        WriteOperationLog(kOpPreviewThumbnail, nullptr);
        PreviewTrace("CDlgPreview::OnMsgWndPreview 5");
    }
    return 0;
}

void CDlgPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

void CDlgPreview::resizeEvent(QResizeEvent*) { Layout(); }

void CDlgPreview::Layout() {
    // Without an area there is nothing to divide among the cells and controls.
    if (width() <= 0 || height() <= 0) return;
    const PreviewStripLayout strip = LayoutPreviewStrip({0, 0, width(), height()});
    // arrange_ received the cells in index order from CreateControls; here they share a grid of
    // four columns and two rows.
    arrange_->Arrange(strip.cells, kPreviewArrangeMode, CArrangeWindow::kShow, true, true, kPreviewColumns,
                      kPreviewRows);
    const std::pair<int, const RECT*> places[] = {
        {kGo, &strip.go},
        {kPageBox, &strip.pageBox},
        {kLast, &strip.last},
        {kNext, &strip.next},
        {kPrevious, &strip.previous},
        {kFirst, &strip.first},
        {kPageCountValue, &strip.pageCountValue},
        {kPageCountLabel, &strip.pageCountLabel},
        {kGroupCountValue, &strip.groupCountValue},
        {kGroupCountLabel, &strip.groupCountLabel},
    };
    for (const auto& [id, place] : places) {
        // Only the two translated captions may outgrow their place. Both ids were registered as
        // QLabel in CreateControls, which the cast below relies on.
        const bool caption = id == kGroupCountLabel || id == kPageCountLabel;
        controls_[id]->setGeometry(caption ? PreviewCaptionRect(*static_cast<QLabel*>(controls_[id]), *place)
                                           : PreviewControlRect(*place));
    }
}

void CDlgPreview::keyPressEvent(QKeyEvent* event) {
    // A close key that is taken goes no further; others follow Qt's usual way up to the parent.
    if (!TakeDialogCloseKey(event)) QWidget::keyPressEvent(event);
}
