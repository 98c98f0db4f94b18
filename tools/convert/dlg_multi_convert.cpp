/*
 * Shows recording groups as one list row per channel and either converts the ticked groups as a
 * batch through ConvertScheduler or, in combine mode, combines them with the engine held in this
 * dialog. Groups must be added before OnCreateEx, which builds the controls and rows once and
 * creates the scheduler for batch mode. A start reads the cells and ticks, so the list is the
 * input as well as the display. Progress comes back as posted messages stamped with a batch
 * number; handlers drop those that arrive when nothing runs or whose number is old. The output
 * folder is read from CSetting.
 */
#include "tools/convert/dlg_multi_convert.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTime>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include "app/colour_adjust.h"
#include "dialogs/template_rect.h"
#include "app/language.h"
#include "app/setting.h"
#include "app/user_mgr.h"
#include "foundation/shell_helpers.h"
#include "platform/core/folders.h"
#include "tools/convert/batch_snapshot.h"
#include "tools/convert/conversion_range_end.h"
#include "tools/convert/convert_output_name.h"
#include "tools/convert/white_control.h"
#include "ui/popups/app_message_box.h"
#include "ui/popups/browse_folder.h"
#include "ui/skin/cx_text_button.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/lists/grow_columns.h"
#include "ui/lists/report_list_model.h"
#include "ui/lists/sort_header_ctrl.h"
#include "ui/lists/super_list.h"
#include "ui/layout/toolkit_messages.h"
#include "ui/skin/wait_cursor.h"

namespace {

const QSize kMultiConvertTemplate(491, 279);
// Posted by the scheduler after its last hand-out: the status timer starts.
constexpr UINT kLastHandedOutMessage = CDlgMultiConvert::WM_CONVERT_TASK_REPORT + 2;

// The newest dialog, set by the constructor. The list's editor callback reaches its dialog through
// this pointer.
CDlgMultiConvert* g_latestMultiConvert = nullptr;

struct MultiConvertColumn {
    LanguageTextId header;
    int width;
};
// The position in this table is the column number that the rest of the code writes out as a
// literal: 0 group, 1 channel, 2 path, 3 length, 4 range, 5 start, 6 end, 7 sound, 8 progress, 9
// format. Moving an entry means changing FillRows, GetCellKind, OnCellEditDone, TakeSnapshot,
// CombineRowsOf and the progress writes too.
constexpr std::array<MultiConvertColumn, 10> kMultiConvertColumns{{{35060, 68},
                                                                   {10004, 26},
                                                                   {11087, 100},
                                                                   {10156, 60},
                                                                   {11086, 170},
                                                                   {35061, 80},
                                                                   {35062, 80},
                                                                   {11091, 70},
                                                                   {11055, 50},
                                                                   {11188, 60}}};

// Keeps the clock time alone; date and milliseconds are dropped, so adding seconds to the result
// wraps at midnight.
QTime StartClockOf(const ZIDERO_FILE_GROUP& group) {
    return QTime(group.start.wHour, group.start.wMinute, group.start.wSecond);
}

QString ClockText(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }

// The list's grid lines: each cell's right and bottom edge in the style's
// table grid colour, as the toolkit's report lists draw theirs.
class MultiConvertGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QWidget* view = option.widget;
        // Without a widget there is no style to ask, and the lines fall back to light grey.
        const QStyle* style = view != nullptr ? view->style() : nullptr;
        const QColor grid = style != nullptr
                                ? QColor::fromRgba(QRgb(style->styleHint(QStyle::SH_Table_GridLineColor, &option, view)))
                                : QColor(Qt::lightGray);
        const QRect& cell = option.rect;
        // QRect::right() is left + width - 1, so the line lies inside the cell: a cell at x 100
        // that is 60 wide gets it at x 159, and the neighbour does not paint over it.
        painter->fillRect(QRect(cell.right(), cell.top(), 1, cell.height()), grid);
        painter->fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), grid);
    }
};

}  // namespace

CDlgMultiConvert::CDlgMultiConvert(QWidget* parent, std::string converterPath)
    : CDlgPopupBase(kMultiConvertTemplate, parent), MessageReceiver(this), converterPath_(std::move(converterPath)) {
    g_latestMultiConvert = this;
    statusTimer_.setInterval(1000);
    connect(&statusTimer_, &QTimer::timeout, this, [this] { PollStatus(); });
    OnMessage(WM_CONVERT_TASK_REPORT, [this](AppMessage& message) { return OnConvertTaskReport(message); });
    OnMessage(WM_COMBINE_REPORT, [this](AppMessage& message) { return OnCombineReport(message); });
    // The message can still be queued when the batch is stopped or another one started. The check
    // on running_ and the batch number keeps it from restarting a timer that StopConvert has just
    // stopped.
    OnMessage(kLastHandedOutMessage, [this](AppMessage& message) {
        const int* batch = message.Payload<int>();
        if (running_ && batch != nullptr && *batch == batch_) statusTimer_.start();
        return LRESULT(0);
    });
    OnMessage(WM_CELL_EDIT_DONE, [this](AppMessage& message) {
        // Row and column arrive packed as row * 1000 + column: 12005 is row 12, column 5. LPARAM
        // carries the editor kind, one of the values GetCellKind returns.
        const int code = int(message.WParam());
        OnCellEditDone(code / 1000, code % 1000, int(message.LParam()));
        return LRESULT(0);
    });
}

// The sources of callbacks are shut down before the members they use go: first the timer, then the
// scheduler, then the combine engine, which holds a pointer to combineContext_.
CDlgMultiConvert::~CDlgMultiConvert() {
    statusTimer_.stop();
    if (scheduler_) scheduler_->Stop();
    scheduler_.reset();
    // Joins the engine's job, so no callback outlives its context.
    combine_.Stop();
    combine_.Close();
    // If a newer dialog has registered itself meanwhile, its pointer stays.
    if (g_latestMultiConvert == this) g_latestMultiConvert = nullptr;
}

std::string CDlgMultiConvert::DefaultConverterPath() { return core::ProgramFolder() + "TarvikConvert"; }

CDlgMultiConvert* CDlgMultiConvert::LatestInstance() { return g_latestMultiConvert; }

// A second entry under the same key replaces the first. FillRows and BuildTaskContexts read
// groups_ during OnCreateEx, so a group added later gets neither rows nor a task context.
void CDlgMultiConvert::AddFileEntry(int key, const RecordFileEntry& entry) { groups_[key] = entry.group; }

int CDlgMultiConvert::OnCreateEx() {
    const QString title = CLanguage::GetString(combineMode_ ? 11228 : 11004);
    setWindowTitle(title);
    SetTitleText(title);
    CreateControls();
    FillRows();
    // In combine mode scheduler_ therefore stays null. StartConvert and StopConvert use it
    // unchecked and rely on OnOK and OnCancel choosing by combineMode_.
    if (combineMode_) return 0;  // the engine combines in this process
    BuildTaskContexts();
    // A positive places_ set beforehand is kept; otherwise there is one place per processor, and
    // at least one. PollStatus hands the same number to the scheduler again.
    if (places_ <= 0) places_ = std::max(1, CSetting::GetInstance()->GetProcessorCount());
    scheduler_ = std::make_unique<ConvertScheduler>(converterPath_, places_);
    scheduler_->MapSharedMemory();  // a missing segment is told at the press
    return 0;
}

void CDlgMultiConvert::CreateControls() {
    auto button = [this](int id, LanguageTextId text, int x, int y) {
        auto* control = new CCxTextButton(id, this);
        SetDlgCtrlID(control, id);
        control->SetImages();
        // Keeps a focused button from taking over the Enter key; start_ is made the default button
        // further down.
        control->setAutoDefault(false);
        control->SetText(CLanguage::GetString(text));
        control->move(TemplateRect(x, y, 50, 14).topLeft());
        return control;
    };
    auto checkBox = [this](int id, LanguageTextId text, const QRect& rect, bool checked) {
        // A text id of 0 gives a box without a caption; kMute uses this and sets its text itself.
        auto* box = new QCheckBox(text ? CLanguage::GetString(text) : QString(), this);
        SetDlgCtrlID(box, id);
        box->setGeometry(rect);
        box->setChecked(checked);
        MakeControlWhite(box);
        return box;
    };

    list_ = new CSuperList(this);
    SetDlgCtrlID(list_, kList);
    list_->setGeometry(TemplateRect(7, 20, 477, 190));
    list_->Model()->SetCheckable(true);
    list_->setItemDelegate(new MultiConvertGridDelegate(list_));
    // Asked for a cell's editor by row and column. It captures nothing and looks the dialog up at
    // the call, so without a live dialog the answer is simply no editor.
    list_->editorKind = [](int row, int column) {
        const CDlgMultiConvert* dialog = LatestInstance();
        return dialog != nullptr ? dialog->GetCellKind(row, column) : int(kNoEditor);
    };
    list_->SetMessageTarget(Target());
    // A column is at least as wide as its heading.
    for (size_t c = 0; c < kMultiConvertColumns.size(); ++c) {
        const QString heading = CLanguage::GetString(kMultiConvertColumns[c].header);
        list_->InsertColumn(int(c), heading, 0,
                            std::max(kMultiConvertColumns[c].width, CSortHeaderCtrl::WidthForCaption(heading)));
    }

    auto* label = new QLabel(CLanguage::GetString(11054), this);
    SetDlgCtrlID(label, kOutputLabel);
    label->setGeometry(TemplateRect(7, 219, 60, 10));
    MakeControlWhite(label);
    outputFolder_ = new QLineEdit(CSetting::GetInstance()->GetOutputPath(), this);
    SetDlgCtrlID(outputFolder_, kOutputFolder);
    outputFolder_->setGeometry(TemplateRect(70, 217, 250, 12));
    outputFolder_->setReadOnly(true);
    MakeControlWhite(outputFolder_);
    open_ = button(kOpen, 11058, 328, 216);
    browse_ = button(kBrowse, 11057, 384, 216);

    progress_ = new QProgressBar(this);
    SetDlgCtrlID(progress_, kProgress);
    progress_->setGeometry(TemplateRect(7, 236, 477, 10));
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    // Combining reports one value for the whole job, shown in this bar. A batch reports per group,
    // in column 8 of the list.
    progress_->setVisible(combineMode_);

    listCheck_ = checkBox(kListCheck, 11090, TemplateRect(7, 252, 100, 10), true);
    listCheck_->setVisible(!combineMode_);
    checkBox(kHiddenCheck, 10650, TemplateRect(110, 252, 100, 10), false)->hide();
    checkAll_ = checkBox(kCheckAll, 11233, TemplateRect(110, 252, 100, 10), true);
    description_ = checkBox(kDescription, 20119, TemplateRect(213, 252, 100, 10), false);
    description_->hide();
    checkBox(kMute, 0, TemplateRect(316, 252, 60, 10), false)->setText(QStringLiteral("Mute"));
    // The box has no member of its own, so it is fetched back by its id.
    Control(kMute)->hide();

    start_ = button(kStart, combineMode_ ? 11230 : 11059, 376, 258);
    start_->setDefault(true);
    cancel_ = button(kCancel, 10002, 432, 258);

    connect(start_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(open_, &QPushButton::clicked, this, [this] { OnOpen(); });
    connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
    // clicked comes from the user's press and not from setChecked, so changing the box in code
    // would leave the rows' ticks alone.
    connect(checkAll_, &QCheckBox::clicked, this, [this] { OnCheckAll(); });
}

// Searches nested children as well and returns the first match, or null for an id no child
// carries.
QWidget* CDlgMultiConvert::Control(int id) const {
    for (QWidget* child : findChildren<QWidget*>())
        if (GetDlgCtrlID(child) == id) return child;
    return nullptr;
}

void CDlgMultiConvert::FillRows() {
    for (const auto& [key, group] : groups_) {
        const QTime start = StartClockOf(group);
        // addSecs wraps at midnight: a start of 23:50:00 and 1200 seconds show an end of 00:10:00.
        // The range text names the start's date alone.
        const QTime end = start.addSecs(int(group.durationMs / 1000));
        const int seconds = int(group.durationMs / 1000);
        // Hours are not limited to a day. A duration of 3725000 ms is 3725 seconds and reads
        // 01:02:05.
        const QString length = QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
        const QString range = QString::asprintf("%04d-%02d-%02d ", group.start.wYear, group.start.wMonth,
                                                group.start.wDay) +
                              ClockText(start) + QStringLiteral(" - ") + ClockText(end);
        for (int p = 0; p < int(std::min<uint32_t>(group.count, 16)); ++p) {
            const int row = list_->InsertItem(list_->GetItemCount(), QStringLiteral("Group%1").arg(key + 1));
            // The row's identity is key * 1000 + position within the group: 2003 is position 3 of
            // group key 2. Dividing by 1000 gives the group, and a remainder of 0 marks its first
            // row, the one that carries sound, format and progress. Positions stop at 15, so they
            // cannot run into the next key.
            list_->Model()->SetItemData(row, intptr_t(key) * 1000 + p);
            // Channels are zero-based in the group and shown from 1. CombineRowsOf trims the
            // leading space and subtracts the 1 again.
            list_->SetItemText(row, 1, QStringLiteral(" %1").arg(group.channel[p] + 1));
            list_->SetItemText(row, 2, QString::fromUtf8(group.paths[p], int(strnlen(group.paths[p], 259))));
            list_->SetItemText(row, 3, length);
            list_->SetItemText(row, 4, range);
            list_->SetItemText(row, 5, ClockText(start));
            list_->SetItemText(row, 6, ClockText(end));
            if (p == 0 && !combineMode_) {
                list_->SetItemText(row, 7, CLanguage::GetString(10004) + QStringLiteral(" 1"));
                list_->SetItemText(row, 9, QStringLiteral("MP4"));
            }
            list_->SetCheck(row, true);
        }
    }
    FitColumnsToRows();
}

void CDlgMultiConvert::FitColumnsToRows() {
    // Columns grow (never shrink) to show their rows' texts whole; the
    // progress column also "100.00%", the longest progress text.
    constexpr int kPathColumn = 2;
    constexpr int kProgressColumn = 8;
    constexpr int kCellMargins = 12;
    // Taken before the columns grow, as this is the width the path column may be cut back to when
    // the progress column would leave the view.
    const int pathLeast = list_->columnWidth(kPathColumn);
    GrowColumnsToContents(*list_);
    const int progress = list_->fontMetrics().horizontalAdvance(QStringLiteral("100.00%")) + kCellMargins;
    list_->setColumnWidth(kProgressColumn, std::max(list_->columnWidth(kProgressColumn), progress));
    // The progress is what a user watches: a long path gives up its width
    // rather than push it out of sight.
    KeepColumnInView(*list_, kProgressColumn, kPathColumn, pathLeast);
}

void CDlgMultiConvert::BuildTaskContexts() {
    for (const auto& entry : groups_) {
        auto convertor = std::make_unique<CAVConvertor>();
        // The map key and the context hold the convertor's raw address. Moving the unique_ptr into
        // convertors_ does not move the object, so both stay valid as long as convertors_ keeps
        // it.
        contexts_[convertor.get()] = ConvertTaskContext{this, convertor.get(), entry.first};
        convertors_.push_back(std::move(convertor));
    }
}

// The result points into contexts_ and is null for an unknown key.
const ConvertTaskContext* CDlgMultiConvert::TaskContextOf(int key) const {
    for (const auto& [convertor, context] : contexts_)
        if (context.key == key) return &context;
    return nullptr;
}

const ZIDERO_FILE_GROUP* CDlgMultiConvert::GroupOfRow(int row) const {
    if (row < 0 || row >= list_->GetItemCount()) return nullptr;
    const auto found = groups_.find(int(list_->Model()->ItemData(row) / 1000));
    return found != groups_.end() ? &found->second : nullptr;
}

// Looks for position 0 exactly. A group whose first row has been deleted gives -1 even while its
// other rows remain, and callers treat that as a group without settings.
int CDlgMultiConvert::FirstRowOf(int key) const {
    for (int row = 0; row < list_->GetItemCount(); ++row)
        if (list_->Model()->ItemData(row) == intptr_t(key) * 1000) return row;
    return -1;
}

// Sound and format belong to the group, so they can be edited on its first row alone. The time
// cells can be edited on every row, as OnCellEditDone copies an accepted time to the rest of the
// group.
int CDlgMultiConvert::GetCellKind(int row, int column) const {
    if (list_ == nullptr || row < 0 || row >= list_->GetItemCount()) return kNoEditor;
    if (list_->Model()->ItemData(row) % 1000 == 0) {
        if (column == 7) return kChannelChoice;
        if (column == 9) return kFormatChoice;
    }
    return column == 5 || column == 6 ? kTimeEditor : kNoEditor;
}

void CDlgMultiConvert::OnCellEditDone(int row, int column, int kind) {
    if (row < 0 || row >= list_->GetItemCount()) return;
    if (kind == kTimeEditor && (column == 5 || column == 6)) {
        const ZIDERO_FILE_GROUP* group = GroupOfRow(row);
        if (group == nullptr) return;
        // Offsets from the recording's start modulo one day, so that a
        // recording crossing midnight keeps a range to pick from.
        const int endMs = ShownRecordingEndMs(group->durationMs);
        const QString text = list_->GetItemText(row, column);
        const int at = RangeOffsetMs(group->start, text.toStdString());
        // A negative offset is refused. The start may be the recording's first moment but not its
        // end; the end may be the recording's end but not its start. For 23:50:00 with 20 minutes,
        // 00:10:00 is offset 1200000 ms: accepted as an end, refused as a start.
        const bool accepted = at >= 0 && (column == 5 ? at < endMs : at > 0 && at <= endMs);
        if (!accepted) {
            const QTime start = StartClockOf(*group);
            // A refused time is put back to the recording's own edge, not to the text before the
            // edit, and the other rows are left as they are.
            list_->SetItemText(row, column, ClockText(column == 5 ? start : start.addSecs(endMs / 1000)));
            return;
        }
        const intptr_t key = list_->Model()->ItemData(row) / 1000;
        // A group has one range, so all its rows must show the same time.
        for (int other = 0; other < list_->GetItemCount(); ++other)
            if (other != row && list_->Model()->ItemData(other) / 1000 == key) list_->SetItemText(other, column, text);
    }
    // An accepted edit of any kind makes the progress text of the last run out of date.
    list_->SetItemText(row, 8, QString());
}

void CDlgMultiConvert::OnCheckAll() {
    const bool checked = checkAll_->isChecked();
    for (int row = 0; row < list_->GetItemCount(); ++row) list_->SetCheck(row, checked);
    list_->viewport()->update();
}

void CDlgMultiConvert::OnOK() {
    // One button both starts and stops, and running_ decides which. The dialog stays open either
    // way.
    if (combineMode_)
        running_ ? StopCombine() : StartCombine();
    else
        running_ ? StopConvert() : StartConvert();
}

void CDlgMultiConvert::OnCancel() {
    if (combineMode_)
        StopCombine();
    else if (running_)
        StopConvert();
    CDlgPopupBase::OnCancel();
}

// Copies everything a batch needs out of the controls and settings, so that edits made while it
// runs do not reach it. The result also holds saved passwords; a caller that does not pass it on
// has to wipe them.
BatchSnapshot CDlgMultiConvert::TakeSnapshot(bool& anyChecked) const {
    BatchSnapshot snapshot;
    std::vector<BatchRow> rows;
    for (int row = 0; row < list_->GetItemCount(); ++row) {
        BatchRow batchRow;
        batchRow.itemData = int(list_->Model()->ItemData(row));
        batchRow.checked = list_->GetCheck(row);
        batchRow.startText = list_->GetItemText(row, 5).toStdString();
        batchRow.endText = list_->GetItemText(row, 6).toStdString();
        batchRow.soundText = list_->GetItemText(row, 7).toStdString();
        batchRow.formatText = list_->GetItemText(row, 9).toStdString();
        rows.push_back(std::move(batchRow));
    }
    std::string folder = CSetting::GetInstance()->GetOutputPath().toStdString();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // Shared by all groups of the snapshot, so names given to earlier groups are known when later
    // ones are built.
    std::set<std::string> given;
    anyChecked = false;
    for (const auto& [key, group] : groups_) {
        BatchGroup batchGroup = BuildBatchGroup(key, group, rows, folder, given);
        // A group whose first row was deleted has no sound or range cells: left out.
        if (FirstRowOf(key) < 0) batchGroup.hasCheckedRow = false;
        anyChecked = anyChecked || batchGroup.hasCheckedRow;
        // Groups without a ticked row go in as well: OnConvertTaskReport ends the batch when it
        // has counted as many end reports as groups_ has entries, skipped ones included.
        snapshot.groups.push_back(std::move(batchGroup));
    }

    CSetting* setting = CSetting::GetInstance();
    BatchHeaderValues& header = snapshot.header;
    header.videoConvert = setting->GetVideoConvert() != 0;
    std::array<int, 8> flags{};
    ColourAdjust colour;
    setting->GetVideoParams(flags, colour);
    std::copy(flags.begin(), flags.end(), header.videoFlags);
    header.saturation = colour.saturation;
    header.hue = colour.hue;
    header.brightness = colour.brightness;
    header.contrast = colour.contrast;
    header.maxIFrame = setting->GetMaxIFrame();
    header.frameGapLimit = std::max(0, setting->GetTwoFrameDiffTime());
    const PlayOpenParam param = openParam_ ? openParam_() : PlayOpenParam{};
    static_assert(sizeof header.openParam == sizeof param);
    // The block is carried as raw bytes; the assertion above stops the build if the two sizes ever
    // differ.
    std::memcpy(header.openParam, &param, sizeof param);
    header.descriptionFile = description_->isChecked() ? 1 : 0;
    snapshot.secrets.userName = QString::fromStdWString(CUserMgr::Instance().GetCurrentUserName()).toStdString();
    snapshot.secrets.keys = setting->GetSavedPasswords();
    return snapshot;
}

ConvertSchedulerEvents CDlgMultiConvert::SchedulerEvents() {
    // Target and batch number are copied into the callbacks, which post and touch nothing of the
    // dialog. The number is that of the moment of this call, so batch_ has to be raised before it.
    const MessageTarget target = Target();
    const int batch = batch_;
    ConvertSchedulerEvents events;
    events.report = [target, batch](int key, int state, int value) {
        PostAppMessage(target, WM_CONVERT_TASK_REPORT, WPARAM(state), LPARAM(value),
                       MakePayload<ConvertTaskReport>(ConvertTaskReport{batch, key, false}));
    };
    events.skipped = [target, batch](int key) {
        // A skipped group is sent as an end (state 1) without failure (value 0). It counts towards
        // the finished groups, and the flag keeps "100%" out of its cell.
        PostAppMessage(target, WM_CONVERT_TASK_REPORT, 1, 0, MakePayload<ConvertTaskReport>(ConvertTaskReport{batch, key, true}));
    };
    events.lastHandedOut = [target, batch] { PostAppMessage(target, kLastHandedOutMessage, 0, 0, MakePayload<int>(batch)); };
    return events;
}

void CDlgMultiConvert::StartConvert() {
    bool anyChecked = false;
    BatchSnapshot snapshot = TakeSnapshot(anyChecked);
    if (!anyChecked) {
        snapshot.secrets.Wipe();
        AppMessageBox(CLanguage::GetString(11088));
        return;
    }
    // Raised before SchedulerEvents() copies it. Reports of the previous batch that are still
    // queued no longer match.
    ++batch_;
    finished_ = 0;
    failed_ = false;
    // The segment name is tested first, so Start is not called without shared memory. running_ is
    // still false here, so a refused start leaves the controls idle.
    if (scheduler_->SegmentName().empty() || !scheduler_->Start(std::move(snapshot), SchedulerEvents())) {
        AppMessageBox(CLanguage::GetString(11094));
        return;
    }
    running_ = true;
    EnableOutputControls(false);
    start_->SetText(CLanguage::GetString(11060));
    start_->update();
}

// Also run by OnConvertTaskReport at the normal end of a batch. Reports already queued are dropped
// afterwards because running_ is false.
void CDlgMultiConvert::StopConvert() {
    scheduler_->Stop();
    EnableOutputControls(true);
    start_->SetText(CLanguage::GetString(11059));
    start_->update();
    statusTimer_.stop();
    running_ = false;
}

// The start and cancel buttons stay enabled, since they are the way to stop a run.
void CDlgMultiConvert::EnableOutputControls(bool enable) {
    for (QWidget* control : std::initializer_list<QWidget*>{outputFolder_, listCheck_, browse_, open_})
        control->setEnabled(enable);
}

void CDlgMultiConvert::PollStatus() {
    if (scheduler_) scheduler_->PollStatus(places_);
}

LRESULT CDlgMultiConvert::OnConvertTaskReport(AppMessage& message) {
    const ConvertTaskReport* report = message.Payload<ConvertTaskReport>();
    if (report == nullptr || !running_ || report->batch != batch_) return 0;
    const int state = int(message.WParam());
    const int value = int(message.LParam());
    const int row = FirstRowOf(report->key);
    const auto group = groups_.find(report->key);
    const int lengthSeconds = group != groups_.end() ? int(group->second.durationMs / 1000) : 1;
    if (state != 1) {
        if (row < 0) return 0;
        // A group shorter than a second has nothing to show but 0.
        const double percent = lengthSeconds > 0 ? value * 1.0 / (lengthSeconds * 1000.0) * 100.0 : 0.0;
        list_->SetItemText(row, 8, QString::asprintf("%.02f%%", std::min(percent, 100.0)));
        return 0;
    }
    // Counted before the row is looked at, so a group whose row was deleted during the run still
    // brings the batch to its end.
    ++finished_;
    if (value == 1) failed_ = true;
    if (row >= 0 && !report->skipped) list_->SetItemText(row, 8, value == 1 ? CLanguage::GetString(11094) : QStringLiteral("100%"));
    if (finished_ >= int(groups_.size())) {
        // Stopped before the message box, so the dialog is already idle while the box is open.
        StopConvert();
        AppMessageBox(CLanguage::GetString(failed_ ? 11094 : 11082));
    }
    return 0;
}

void CDlgMultiConvert::OnBrowse() {
    const QString chosen = CBrowseFolder().BrowseForFolder(outputFolder_->text(), this);
    // An empty answer leaves the folder as it was.
    if (chosen.isEmpty()) return;
    const QString folder = chosen.endsWith('/') ? chosen : chosen + '/';
    outputFolder_->setText(folder);
    // TakeSnapshot, CombineOutputs and OnOpen read the folder from the setting, not from the edit
    // field, so both have to be changed together.
    CSetting::GetInstance()->SetOutputPath(folder);
}

void CDlgMultiConvert::OnOpen() {
    const WaitCursor wait;
    OpenFolderInFileManager(CSetting::GetInstance()->GetOutputPath().toStdWString());
}

// Collects the ticked rows of one group, starting at its first row, and returns how many were
// written. It depends on a group's rows standing next to each other, because it stops at the first
// row with another key.
int CDlgMultiConvert::CombineRowsOf(int first, char paths[16][260], int channels[16]) const {
    const intptr_t key = list_->Model()->ItemData(first) / 1000;
    int count = 0;
    for (int row = first; row < list_->GetItemCount() && count < 16; ++row) {
        if (list_->Model()->ItemData(row) / 1000 != key) break;
        if (!list_->GetCheck(row)) continue;
        // 259 bytes leave room for the terminator in a 260-byte slot.
        const QByteArray path = list_->GetItemText(row, 2).toUtf8().left(259);
        std::memcpy(paths[count], path.constData(), size_t(path.size()));
        paths[count][path.size()] = '\0';
        channels[count] = list_->GetItemText(row, 1).trimmed().toInt() - 1;
        ++count;
    }
    return count;
}

// Names the outputs after the sources of the first group in groups_, one per position. The caller
// passes zeroed buffers, so a position without a name stays an empty string.
void CDlgMultiConvert::CombineOutputs(char outputs[16][260]) const {
    if (groups_.empty()) return;
    std::string folder = CSetting::GetInstance()->GetOutputPath().toStdString();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const ZIDERO_FILE_GROUP& lowest = groups_.begin()->second;
    std::set<std::string> given;
    for (int p = 0; p < int(std::min<uint32_t>(lowest.count, 16)); ++p) {
        const std::string source(lowest.paths[p], strnlen(lowest.paths[p], sizeof lowest.paths[p]));
        // A name that would not fit leaves its position out, never cut.
        const std::optional<std::string> output = UniqueOutputPath(folder, ConversionBaseName(source), ".avi", given);
        if (output) std::memcpy(outputs[p], output->c_str(), output->size() + 1);
    }
}

void CDlgMultiConvert::StartCombine() {
    start_->SetText(CLanguage::GetString(11229));
    start_->update();
    const PlayOpenParam param = openParam_ ? openParam_() : PlayOpenParam{};
    ++batch_;
    failed_ = false;
    int added = 0;
    for (const auto& entry : groups_) {
        if (added >= kCombineGroupsWithoutWarning) AppMessageBox(CLanguage::GetString(11245));
        const int first = FirstRowOf(entry.first);
        // A group takes part when its first row is present and ticked, so CombineRowsOf finds at
        // least one channel.
        if (first < 0 || !list_->GetCheck(first)) continue;
        char paths[16][260]{};
        int channels[16]{};
        const int count = CombineRowsOf(first, paths, channels);
        // The engine asks for a password here, on the window thread.
        if (combine_.Open(param, paths, channels, count) != 0) break;
        ++added;
    }
    if (added > kCombineGroupsWithoutWarning) AppMessageBox(CLanguage::GetString(11245));
    EnableOutputControls(false);
    // The engine gets a pointer to this member, so it must be filled before SetCallBack and Start
    // and stay unchanged while the engine runs.
    combineContext_ = CombineCallbackContext{Target(), batch_};
    combine_.SetCallBack(&combineContext_, &CDlgMultiConvert::OnCombineProgress);
    char outputs[16][260]{};
    CombineOutputs(outputs);
    if (!combine_.Start(outputs)) {
        // Nothing runs: back to idle, the handle closed.
        AppMessageBox(CLanguage::GetString(11081));
        StopCombine();
        return;
    }
    // Set after Start without losing reports: they are posted and handled once this method has
    // returned to the event loop.
    running_ = true;
}

void CDlgMultiConvert::StopCombine() {
    combine_.Stop();
    combine_.Close();
    EnableOutputControls(true);
    start_->SetText(CLanguage::GetString(11228));
    start_->update();
    running_ = false;
}

// Reads nothing but the context and posts; the dialog's own state is touched later, in
// OnCombineReport.
void CDlgMultiConvert::OnCombineProgress(int state, int value, void* context) {
    const auto* callback = static_cast<const CombineCallbackContext*>(context);
    PostAppMessage(callback->target, WM_COMBINE_REPORT, WPARAM(state), LPARAM(value),
                   MakePayload<CombineReport>(CombineReport{callback->batch}));
}

LRESULT CDlgMultiConvert::OnCombineReport(AppMessage& message) {
    const CombineReport* report = message.Payload<CombineReport>();
    if (report == nullptr || !combineMode_ || !running_ || report->batch != batch_) return 0;
    const int value = int(message.LParam());
    // Any state but 1 is progress for the bar. State 1 is the end, where a value of 100 marks
    // failure.
    if (message.WParam() != 1) {
        if (progress_->value() != value) progress_->setValue(value);
        return 0;
    }
    // Closes the engine and clears running_ before the box opens, so a report still queued is
    // ignored while the box waits.
    StopCombine();
    if (value == 100) failed_ = true;
    AppMessageBox(CLanguage::GetString(failed_ ? 11231 : 11232));
    return 0;
}
