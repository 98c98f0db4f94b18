/*
 * Runs the log page: builds its controls, searches a folder for recorder events or queries the
 * player's operation log, and fills one of two lists that share the same area. A recorder search
 * gathers events through a callback into events_, and FillRecorderList then filters, sorts and
 * writes rows from that store, so changing a kind box or colour refills without a new search. The
 * kind numbers 1 operation, 2 alarm and 3 system tie together the check boxes, the saved colours
 * and the hidden status column. The controls must exist before any fill, layout or mode switch,
 * since those use them unchecked.
 */
#include "tools/log/dlg_panel_log.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <unordered_map>

#include "app/language.h"
#include "app/oplog/sqlite_db.h"
#include "app/operation_code.h"
#include "app/operation_log.h"
#include "app/recorder_log_texts.h"
#include "app/setting.h"
#include "app/user_mgr.h"
#include "foundation/helpers/log.h"
#include "foundation/helpers/time_helpers.h"
#include "foundation/shell_helpers.h"
#include "foundation/stable_key_sort.h"
#include "foundation/time_format.h"
#include "platform/core/clock.h"
#include "platform/gui/dc.h"
#include "tools/log/import_messages.h"
#include "tools/log/operation_names.h"
#include "ui/popups/app_message_box.h"
#include "ui/popups/browse_folder.h"
#include "ui/pickers/color_palette.h"
#include "ui/pickers/color_picker.h"
#include "ui/skin/cx_button.h"
#include "ui/lists/grow_columns.h"
#include "ui/lists/list_ctrl_styles.h"
#include "ui/layout/dialog_close_keys.h"
#include "ui/skin/path_manager.h"
#include "ui/skin/skin_drawing.h"
#include "ui/lists/x_list_ctrl.h"
#include "workspace/base/player_messages.h"
#include "ui/skin/wait_cursor.h"

namespace {

// COLORREF keeps red in the low byte, so this is red E8, green EB, blue F1.
constexpr COLORREF kPageColour = 0xF1EBE8;
// Kinds run from 1 to this number; arrays sized by it are indexed with kind - 1.
constexpr int kLogKinds = 3;
// How many rows ahead FillRecorderList prefetches an event; it affects speed only, not the rows.
constexpr size_t kEventsFetchedAhead = 32;
// The operation log's details column: its width as the list is made, which
// stays its least.
constexpr int kOperationDetailsColumn = 4;
constexpr int kOperationDetailsWidth = 400;

// Decimal digits of `value`, at least `width` of them, appended to `text`.
// The fill formats a number and a time for every row, so no printf here.
void AppendDecimal(char16_t* text, int& length, unsigned value, int width) {
    // The fields of a time in range.
    if (width == 2 && value < 100) {
        // Two-digit fields skip the loop below: 7 gives '0' then '7', and 42 gives '4' then '2'.
        text[length++] = char16_t(u'0' + value / 10);
        text[length++] = char16_t(u'0' + value % 10);
        return;
    }
    // Ten places hold the largest 32-bit value, 4294967295, so `width` must not exceed 10 either.
    // Digits come out lowest first and are copied backwards: 2024 is stored as 4, 2, 0, 2. The do
    // loop runs once even for 0, which therefore still gets a digit.
    char16_t digits[10];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count < width) digits[count++] = u'0';
    while (count > 0) text[length++] = digits[--count];
}

// The row-number and time texts of the rows, one at a time. Each is written
// into a string kept from row to row: the list copies a row's characters and
// drops its cells before asking for the next row, so the string is its own
// again and is rewritten in place, with nothing allocated per row. Rows of
// one day share the date's characters, made once.
class EventCellTexts {
public:
    // The returned reference is good until the next call, which rewrites the same string; Time
    // works the same way with its own string.
    const QString& Number(int number) {
        char16_t text[12];
        int length = 0;
        AppendDecimal(text, length, unsigned(number), 1);
        return number_.setUnicode(reinterpret_cast<const QChar*>(text), length);
    }

    // "%d-%02d-%02d %02d:%02d:%02d" of the fields as they stand.
    const QString& Time(const SYSTEMTIME& time) {
        // The three fields are 16 bits wide and get separate bit ranges, so two different dates
        // cannot share a key. The year starts at bit 32, the month at bit 16 and the day at bit 0.
        const uint64_t dayKey = uint64_t(time.wYear) << 32 | uint32_t(time.wMonth) << 16 | time.wDay;
        // The length test covers the first call: dayKey_ starts at 0, and a date whose fields are
        // all zero would otherwise match it and be written with no date.
        if (dayLength_ == 0 || dayKey != dayKey_) {
            dayKey_ = dayKey;
            dayLength_ = 0;
            // The year is not padded, so the date part varies in length, which is why dayLength_
            // is kept beside the characters. 5 March 2024 becomes "2024-03-05 " with its trailing
            // space, 11 characters.
            AppendDecimal(day_, dayLength_, time.wYear, 1);
            day_[dayLength_++] = u'-';
            AppendDecimal(day_, dayLength_, time.wMonth, 2);
            day_[dayLength_++] = u'-';
            AppendDecimal(day_, dayLength_, time.wDay, 2);
            day_[dayLength_++] = u' ';
        }
        // Room for the worst case: the date part takes at most 18 characters and the time at most
        // 17, even when the 16-bit fields hold five digits each.
        char16_t text[40];
        std::copy_n(day_, dayLength_, text);
        int length = dayLength_;
        AppendDecimal(text, length, time.wHour, 2);
        text[length++] = u':';
        AppendDecimal(text, length, time.wMinute, 2);
        text[length++] = u':';
        AppendDecimal(text, length, time.wSecond, 2);
        return time_.setUnicode(reinterpret_cast<const QChar*>(text), length);
    }

private:
    QString number_;
    QString time_;
    uint64_t dayKey_ = 0;
    // Three fields of up to five digits, two dashes and a space need 18 places.
    char16_t day_[20] = {};
    // Zero means that no date has been written yet.
    int dayLength_ = 0;
};

// The cells of an event's row in column order: number, time, kind, code,
// no relation, and the kind as the status that picks the row's colour.
void WriteEventCells(int row, const ZIDERO_EVENT_INFO& event, const QString& kindText, const QString& codeText,
                     const QString& statusText, EventCellTexts& texts, std::vector<QString>& cells) {
    // Rows count from 0 but are numbered from 1. The order of these pushes must match the columns
    // InitRecorderList makes, and the time must stay second because a double click reads it back
    // from column 1.
    cells.push_back(texts.Number(row + 1));
    cells.push_back(texts.Time(event.time));
    cells.push_back(kindText);
    cells.push_back(codeText);
    cells.emplace_back();
    // The status is the kind number as text, the same string ApplyLogColors registers a colour
    // under; a different spelling here would leave the row without its colour.
    cells.push_back(statusText);
}

}  // namespace

CDlgPanelLog::CDlgPanelLog(MessageReceiver& mainWindow, QWidget* parent)
    : QWidget(parent), MessageReceiver(this), mainWindow_(mainWindow) {
    // Both choosers start as the real dialogs and are public, so a caller can put its own in place
    // after construction.
    folderChooser = [](const QString& start, QWidget* owner) { return CBrowseFolder().BrowseForFolder(start, owner); };
    openFileChooser = [this](const QString& filter) {
        return QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    };
    // The handler passes only the control id on; OnCommand asks the picker itself for the colour.
    OnMessage(WM_COMMAND, [this](AppMessage& message) {
        OnCommand(message.WParam());
        return LRESULT(0);
    });

    // Start.
    std::strcpy(openParam_.moduleName, "avsrc_multi.dll");
    // First, because every later step of the constructor uses the controls made here.
    CreateControls();
    InitRecorderList();
    // setChecked does not emit clicked, so starting the boxes checked triggers no refill.
    alarmBox_->setChecked(true);
    operationBox_->setChecked(true);
    systemBox_->setChecked(true);
    CSetting* setting = CSetting::GetInstance();
    systemColour_->SetColor(setting->GetLogColor(3));
    operationColour_->SetColor(setting->GetLogColor(1));
    alarmColour_->SetColor(setting->GetLogColor(2));
    // An empty combo box makes its first added item current, so ShowMode(false) already runs from
    // the signal here. The widgets it shows and hides must exist by then.
    modeList_->addItem(CLanguage::GetString(63042));
    modeList_->addItem(CLanguage::GetString(292000));
    modeList_->setCurrentIndex(0);
    ApplyLogColors();
    InitOperationList();
    InitUserCombo();
    // States the starting mode outright rather than relying on the index signal, which does not
    // fire when index 0 is set again.
    ShowMode(false);
    Layout();
}

CDlgPanelLog::~CDlgPanelLog() = default;

void CDlgPanelLog::CreateControls() {
    // Registers a control under its id for GetDlgItem and hands back the pointer with its own
    // type, so one expression can fill a member too. The page is the Qt parent and deletes the
    // controls; the map only refers to them.
    const auto keep = [this](int id, auto* control) {
        control->setObjectName(QString::number(id));
        controls_[id] = control;
        return control;
    };
    const auto box = [&](int id, LanguageTextId text) {
        return keep(id, new QCheckBox(CLanguage::GetString(text), this));
    };
    // The control id and the message target are what let a picker's notice arrive at this page and
    // be told apart in OnCommand.
    const auto picker = [&](int id) {
        auto* control = keep(id, new CColorPicker(this));
        control->SetDlgCtrlID(id);
        control->SetMessageTarget(Target());
        return control;
    };
    const QString theme = CPathManager::Instance().GetThemeFolder();
    const auto button = [&](int id, LanguageTextId text, const char* normal, const char* over) {
        auto* control = keep(id, new CCxButton(id, this));
        control->SetImages(theme + QLatin1String(normal), theme + QLatin1String(over));
        control->SetText(CLanguage::GetString(text));
        return control;
    };
    // Start and end both begin as today, and both time fields as 00:00:00, so the range is a
    // single moment until the user edits it.
    const auto dateEdit = [&](int id) {
        auto* control = keep(id, new QDateEdit(QDate::currentDate(), this));
        control->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        control->setCalendarPopup(true);
        return control;
    };
    const auto timeEdit = [&](int id) {
        auto* control = keep(id, new QDateTimeEdit(QTime(0, 0, 0), this));
        control->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return control;
    };

    modeList_ = keep(kModeList, new QComboBox(this));
    kindCaption_ = keep(kKindCaption, new QLabel(CLanguage::GetString(29100), this));
    alarmBox_ = box(kAlarmBox, 293000);
    operationBox_ = box(kOperationBox, 292000);
    systemBox_ = box(kSystemBox, 291000);
    alarmColour_ = picker(kAlarmColour);
    operationColour_ = picker(kOperationColour);
    systemColour_ = picker(kSystemColour);
    rangeBox_ = box(kRangeBox, 10153);
    dateOfStart_ = dateEdit(kDateOfStart);
    timeOfStart_ = timeEdit(kTimeOfStart);
    dateOfEnd_ = dateEdit(kDateOfEnd);
    timeOfEnd_ = timeEdit(kTimeOfEnd);
    search_ = button(kSearch, 11114, "btn_long_bk.jpg", "btn_long_bk_over.jpg");
    export_ = button(kExport, 35051, "btn_long_bk.jpg", "btn_long_bk_over.jpg");
    openDbFolder_ = button(kOpenDbFolder, 35063, "btn_very_long_normal.jpg", "btn_very_long_over.jpg");
    importDb_ = button(kImportDb, 35064, "btn_very_long_normal.jpg", "btn_very_long_over.jpg");
    recorderList_ = keep(kRecorderList, new CXListCtrl(this));
    operationList_ = keep(kOperationList, new CXListCtrl(this));
    userList_ = keep(kUserList, new QComboBox(this));
    userCaption_ = keep(kUserCaption, new QLabel(CLanguage::GetString(63041), this));
    // Hidden until ShowMode finds an administrator in operation mode.
    openDbFolder_->hide();
    importDb_->hide();

    // Matches the unchecked range box. The handler below listens to toggled, which also fires when
    // code changes the box, so the fields follow it either way.
    for (QWidget* range : std::initializer_list<QWidget*>{dateOfStart_, timeOfStart_, dateOfEnd_, timeOfEnd_})
        range->setEnabled(false);
    connect(rangeBox_, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* range : std::initializer_list<QWidget*>{dateOfStart_, timeOfStart_, dateOfEnd_, timeOfEnd_})
            range->setEnabled(on);
    });
    // Index 1 is the operation log because the constructor adds that text second; changing the
    // order of the items would swap the modes.
    connect(modeList_, &QComboBox::currentIndexChanged, this, [this](int index) { ShowMode(index == 1); });
    // The clicked signal limits refills to the user's own clicks, and a refill works from events_
    // without asking for a folder.
    for (QCheckBox* kind : {alarmBox_, operationBox_, systemBox_})
        connect(kind, &QCheckBox::clicked, this, [this] { RefillRecorderList(); });
    connect(search_, &QPushButton::clicked, this, [this] { OnSearch(); });
    connect(export_, &QPushButton::clicked, this, [this] { OnExportSheet(); });
    connect(openDbFolder_, &QPushButton::clicked, this, [this] { OnOpenDbFolder(); });
    connect(importDb_, &QPushButton::clicked, this, [this] { OnImportDb(); });
    recorderList_->itemDoubleClicked = [this](int row) { OnRecorderListDblClk(row); };
}

QWidget* CDlgPanelLog::GetDlgItem(int id) const {
    // find leaves the map alone for an unknown id, where operator[] would add a null entry.
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

// The column numbers are a contract with WriteEventCells, which supplies one cell for each of
// these six columns in the same order.
void CDlgPanelLog::InitRecorderList() {
    recorderList_->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    recorderList_->InsertColumn(0, CLanguage::GetString(29101), LVCFMT_LEFT, 60);
    recorderList_->InsertColumn(1, CLanguage::GetString(10153), LVCFMT_LEFT, 200);
    recorderList_->InsertColumn(2, CLanguage::GetString(29100), LVCFMT_LEFT, 200);
    recorderList_->InsertColumn(3, CLanguage::GetString(29102), LVCFMT_LEFT, 200);
    // Relation and Status have width 0: they carry data for the list's drawing rather than text
    // for the user. SetSpecialColumns tells the list which two they are.
    recorderList_->InsertColumn(4, QStringLiteral("Relation"), LVCFMT_LEFT, 0);
    recorderList_->InsertColumn(5, QStringLiteral("Status"), LVCFMT_LEFT, 0);
    recorderList_->SetSpecialColumns(4, 5);
}

// QueryOperationLog fills columns 0 to 4 by number; the two zero-width columns stay empty here, so
// these rows take no kind colour.
void CDlgPanelLog::InitOperationList() {
    operationList_->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    operationList_->InsertColumn(0, CLanguage::GetString(29101), LVCFMT_LEFT, 60);
    operationList_->InsertColumn(1, CLanguage::GetString(63041), LVCFMT_LEFT, 150);
    operationList_->InsertColumn(2, CLanguage::GetString(10153), LVCFMT_LEFT, 150);
    operationList_->InsertColumn(3, CLanguage::GetString(63045), LVCFMT_LEFT, 200);
    operationList_->InsertColumn(4, CLanguage::GetString(63046), LVCFMT_LEFT, kOperationDetailsWidth);
    operationList_->InsertColumn(5, QStringLiteral("Relation"), LVCFMT_LEFT, 0);
    operationList_->InsertColumn(6, QStringLiteral("Status"), LVCFMT_LEFT, 0);
    operationList_->SetSpecialColumns(5, 6);
}

void CDlgPanelLog::InitUserCombo() {
    CUserMgr& users = CUserMgr::Instance();
    userList_->clear();
    const std::wstring current = users.GetCurrentUserName();
    const CUserMgr::UserMap known = users.GetUsers();
    // An administrator may pick among the known users; anyone else, or an administrator when no
    // users are known, gets just the current name.
    if (users.IsAdminName(current) && !known.empty()) {
        for (const auto& entry : known) userList_->addItem(QString::fromStdWString(entry.first));
        // The all-users entry is told apart by its item data, not its text. The name entries carry
        // no data, which reads as 0 and so never equals kAllUsers. With a single known user the
        // entry would add nothing and is left out.
        if (known.size() > 1) userList_->insertItem(0, CLanguage::GetString(11160), kAllUsers);
    } else {
        userList_->addItem(QString::fromStdWString(current));
    }
    userList_->setCurrentIndex(0);
}

void CDlgPanelLog::ApplyLogColors() {
    CSetting* setting = CSetting::GetInstance();
    // The keys "1", "2" and "3" are the status texts WriteEventCells puts in the rows.
    for (int kind : {3, 1, 2}) recorderList_->SetStatusColor(QString::number(kind), setting->GetLogColor(kind));
    // Rows already on screen take their new colours only when drawn again.
    recorderList_->viewport()->update();
}

void CDlgPanelLog::OnCommand(WPARAM id) {
    switch (id) {
    case kAlarmColour: return OnLogColor(2, alarmColour_->GetColor());
    case kOperationColour: return OnLogColor(1, operationColour_->GetColor());
    case kSystemColour: return OnLogColor(3, systemColour_->GetColor());
    default: return;
    }
}

void CDlgPanelLog::OnLogColor(int kind, COLORREF colour) {
    // Stored first, because ApplyLogColors reads the colours back from the settings.
    CSetting::GetInstance()->SetLogColor(kind, colour);
    ApplyLogColors();
    RefillRecorderList();
}

void CDlgPanelLog::ShowMode(bool operation) {
    for (QWidget* recorder : std::initializer_list<QWidget*>{alarmBox_, operationBox_, systemBox_, alarmColour_,
                                                             operationColour_, systemColour_, recorderList_})
        recorder->setVisible(!operation);
    for (QWidget* log : std::initializer_list<QWidget*>{userList_, userCaption_, operationList_})
        log->setVisible(operation);
    // For other users the two database buttons are not touched here, so they keep the hidden state
    // CreateControls gave them.
    if (CUserMgr::Instance().IsCurrentUserAdmin()) {
        openDbFolder_->setVisible(operation);
        importDb_->setVisible(operation);
    }
}

// isHidden looks at the list's own flag and not at its ancestors, so the answer also holds while
// the whole page is not on screen; isVisible would then say false in both modes.
bool CDlgPanelLog::IsOperationMode() const { return !operationList_->isHidden(); }

void CDlgPanelLog::GetTimeRange(SYSTEMTIME& start, SYSTEMTIME& end) const {
    // The day comes from one field and the time from the other; the date a time field carries
    // internally is ignored.
    start = SystemTimeOf(dateOfStart_->date(), timeOfStart_->time());
    end = SystemTimeOf(dateOfEnd_->date(), timeOfEnd_->time());
}

bool CDlgPanelLog::CheckTimeRange() {
    if (!rangeBox_->isChecked()) return true;
    SYSTEMTIME start{}, end{};
    GetTimeRange(start, end);
    // Only an end before the start is refused. Start 10:00:00 with end 10:00:00 passes, and with
    // end 09:59:59 it does not.
    if (CompareSystemTimes(end, start) != -1) return true;
    AppMessageBox(CLanguage::GetString(29104), MB_OK);
    return false;
}

void CDlgPanelLog::OnSearch() {
    const WaitCursor wait;
    if (IsOperationMode()) {
        QueryOperationLog();
        // Written after the query, so this entry is not among the rows just listed.
        WriteOperationLog(kOpOperationLogList, nullptr);
        return;
    }
    // Checked before anything is cleared, so a refused range leaves the previous result in place.
    // Past this point the old events are gone, and cancelling the folder choice leaves an empty
    // list.
    if (!CheckTimeRange()) return;
    recorderList_->DeleteAllItems();
    events_.clear();
    const QString folder = BrowseLogFolder();
    if (!folder.isEmpty()) {
        // BrowseLogFolder refused anything longer.
        char path[MAX_PATH] = {};
        // The zeroed buffer supplies the terminator: at most MAX_PATH - 1 bytes are copied over
        // it, so at least one zero remains.
        const QByteArray bytes = folder.toUtf8();
        std::memcpy(path, bytes.constData(), size_t(bytes.size()));
        // OnEventFound appends to events_ while this call runs, with `this` handed through as its
        // user pointer. The fill must therefore come after it.
        AVPLAY_SearchEvent(path, &openParam_, this, &CDlgPanelLog::OnEventFound);
    }
    FillRecorderList();
    WriteOperationLog(kOpRecorderLogSearch, nullptr);
}

QString CDlgPanelLog::BrowseLogFolder() {
    CSetting* setting = CSetting::GetInstance();
    QString folder = folderChooser(setting->GetLogLastFolder(), this);
    if (folder.isEmpty()) return {};
    const bool root = folder.endsWith(QLatin1Char('/'));
    if (!root) folder += QLatin1Char('/');
    // The limit counts UTF-8 bytes with the added slash, not characters, because the search takes
    // a byte path: 100 letters of three bytes each already make 300 bytes.
    if (folder.toUtf8().size() > MAX_PATH - 1) {
        CLog::Write(CLog::GetInstance(), 2, "CDlgPanelLog: the folder is longer than %d bytes, not searched: %s",
                    MAX_PATH - 1, folder.toUtf8().constData());
        return {};
    }
    // A choice that arrived already ending in '/', such as the root, is searched but not
    // remembered as the next starting folder; nor is one refused for its length.
    if (!root) setting->SetLogLastFolder(folder);
    return folder;
}

void CDlgPanelLog::OnEventFound(const ZIDERO_EVENT_INFO* event, void* user) {
    // The event is copied, so events_ does not depend on the engine's record after the callback. A
    // null event or user is ignored.
    if (event && user) static_cast<CDlgPanelLog*>(user)->events_.push_back(*event);
}

CDlgPanelLog::EventFilter CDlgPanelLog::CurrentFilter() const {
    EventFilter filter;
    // Indexed directly by event class; entry 0 has no box and stays false.
    filter.kinds[1] = operationBox_->isChecked();
    filter.kinds[2] = alarmBox_->isChecked();
    filter.kinds[3] = systemBox_->isChecked();
    filter.ranged = rangeBox_->isChecked();
    if (filter.ranged) {
        SYSTEMTIME start{}, end{};
        GetTimeRange(start, end);
        // The fields are read as UTC here and for the events alike, so the comparison follows the
        // clock fields as shown and no time zone shifts one side.
        filter.from = core::UnixSecondsFromUtc(start);
        filter.to = core::UnixSecondsFromUtc(end);
    }
    return filter;
}

bool CDlgPanelLog::EventFilter::ShowsKind(uint32_t kind) const {
    // The range test must come before the index. It also guards the callers that use eventClass -
    // 1 as an array index: class 0 would wrap around and class 4 would run past the end.
    return kind >= 1 && kind <= uint32_t(kLogKinds) && kinds[kind];
}

// The seconds key of CompareSystemTimes: the bounds belong to the range.
bool CDlgPanelLog::EventFilter::ShowsKey(int64_t key) const { return !ranged || (key >= from && key <= to); }

bool CDlgPanelLog::EventFilter::Shows(const ZIDERO_EVENT_INFO& event) const {
    return ShowsKind(event.eventClass) && ShowsKey(core::UnixSecondsFromUtc(event.time));
}

// Reads the controls anew for each call; FillRecorderList takes one filter for all events instead.
bool CDlgPanelLog::IsEventShown(const ZIDERO_EVENT_INFO& event) const { return CurrentFilter().Shows(event); }

void CDlgPanelLog::RefillRecorderList() {
    // Only the rows go; events_ stays and is what the fill reads.
    recorderList_->DeleteAllItems();
    FillRecorderList();
}

void CDlgPanelLog::FillRecorderList() {
    // Rows are appended, so the callers empty the list first.
    const EventFilter filter = CurrentFilter();
    // Each shown event by its time and its place in the found list, the
    // kinds one after the other, each in room counted up front.
    std::array<size_t, kLogKinds> ofKind{};
    // Counts by kind alone, which gives an upper limit for each kind; the time range is tested
    // later, when the key is computed anyway.
    for (const ZIDERO_EVENT_INFO& event : events_)
        if (filter.ShowsKind(event.eventClass)) ++ofKind[event.eventClass - 1];
    std::array<size_t, kLogKinds> begins{}, ends{};
    // Each kind starts where the one before it ends: counts 2, 3 and 1 give begins 0, 2 and 5, and
    // six places in all.
    for (size_t kind = 1; kind < begins.size(); ++kind) begins[kind] = begins[kind - 1] + ofKind[kind - 1];
    // ends serves as the write position of each kind and moves on with every event kept.
    ends = begins;
    std::vector<KeyedIndex> shown(begins.back() + ofKind.back());
    for (size_t i = 0; i < events_.size(); ++i) {
        const ZIDERO_EVENT_INFO& event = events_[i];
        if (!filter.ShowsKind(event.eventClass)) continue;
        const int64_t key = core::UnixSecondsFromUtc(event.time);
        // The place in events_ is stored rather than the event, so sorting moves small entries and
        // not whole records.
        if (filter.ShowsKey(key)) shown[ends[event.eventClass - 1]++] = {key, uint32_t(i)};
    }
    // The rows kind by kind, each kind in time order; a range leaves room
    // unused, which closes up.
    size_t kept = 0;
    // Continuing the counts 2, 3 and 1: if the range keeps 1, 3 and 1, ends are 1, 5 and 6. The
    // second kind moves from 2 down to 1 and the third from 5 down to 4, leaving kept at 5.
    for (size_t kind = 0; kind < begins.size(); ++kind) {
        const std::span<KeyedIndex> events(shown.data() + begins[kind], ends[kind] - begins[kind]);
        // Events with the same second keep the order in which they were found.
        StableSortByKey(events);
        // The target lies before the source, so a forward copy is right even where the two
        // overlap.
        if (kept != begins[kind]) std::copy(events.begin(), events.end(), shown.begin() + ptrdiff_t(kept));
        kept += events.size();
    }
    // Cuts off the leftover tail, which would otherwise show up as extra rows.
    shown.resize(kept);
    // Texts once per kind and per (kind, code).
    std::array<QString, kLogKinds> kindTexts, statusTexts;
    for (int kind = 1; kind <= kLogKinds; ++kind) {
        kindTexts[size_t(kind - 1)] = GetLogKindText(kind);
        statusTexts[size_t(kind - 1)] = QString::number(kind);
    }
    // The kind is part of the key because the text depends on both: code 5 of kind 1 and code 5 of
    // kind 2 are separate entries.
    std::unordered_map<uint64_t, QString> codeTexts;
    const int first = recorderList_->GetItemCount();
    EventCellTexts texts;
    recorderList_->AppendItems(int(shown.size()), [&](int row, std::vector<QString>& cells) {
        // The list hands out its own row numbers, counted from the rows already there: with three
        // rows present, row 3 takes shown[0] and is numbered 4.
        const size_t i = size_t(row - first);
        // In time order the events lie all over the found list: each is
        // fetched while earlier rows go in.
        if (i + kEventsFetchedAhead < shown.size()) __builtin_prefetch(&events_[shown[i + kEventsFetchedAhead].index]);
        const ZIDERO_EVENT_INFO& event = events_[shown[i].index];
        const int kind = int(event.eventClass);
        // One lookup both finds and adds; the text is fetched only when the pair is new, so
        // repeated codes cost no second GetLogCodeText.
        auto [text, added] = codeTexts.try_emplace(uint64_t(event.eventClass) << 32 | event.code);
        if (added) text->second = GetLogCodeText(kind, int(event.code));
        WriteEventCells(row, event, kindTexts[size_t(kind - 1)], text->second, statusTexts[size_t(kind - 1)], texts,
                        cells);
    });
}

void CDlgPanelLog::AddEventRow(const ZIDERO_EVENT_INFO& event) {
    // An accepted event goes below the existing rows, not into its place by time. It is not stored
    // in events_ either, so the next refill drops its row.
    if (!IsEventShown(event)) return;
    const int kind = int(event.eventClass);
    EventCellTexts texts;
    recorderList_->AppendItems(1, [&](int row, std::vector<QString>& cells) {
        WriteEventCells(row, event, GetLogKindText(kind), GetLogCodeText(kind, int(event.code)), QString::number(kind),
                        texts, cells);
    });
}

void CDlgPanelLog::QueryOperationLog() {
    if (!CheckTimeRange()) return;
    std::wstring user;
    // An empty name is passed when the all-users entry, or nothing at all, is selected; from and
    // to likewise stay empty without a range.
    if (userList_->currentIndex() >= 0 && userList_->currentData().toInt() != kAllUsers)
        user = userList_->currentText().toStdWString();
    std::wstring from, to;
    if (rangeBox_->isChecked()) {
        SYSTEMTIME start{}, end{};
        GetTimeRange(start, end);
        from = FormatSystemTime(start).toStdWString();
        to = FormatSystemTime(end).toStdWString();
    }
    operationList_->DeleteAllItems();
    std::vector<OperationLogEntry> rows;
    // The list is already empty here, so a failed query and one with no rows both leave it blank.
    if (!CSqliteDB::GetInstance()->QueryLogs(user, 0, from, to, rows) || rows.empty()) return;
    // The times are compared as text, and entries with equal times keep the order the query
    // returned.
    std::stable_sort(rows.begin(), rows.end(), [](const OperationLogEntry& a, const OperationLogEntry& b) {
        return a.updatetime < b.updatetime;
    });
    for (size_t i = 0; i < rows.size(); ++i) {
        const OperationLogEntry& entry = rows[i];
        const int row = int(i);
        const QString name = QString::fromStdWString(entry.username);
        // The row must exist before SetItemText can fill its other columns.
        operationList_->InsertItem(row, QString::number(row + 1));
        operationList_->SetItemText(row, 1, name);
        operationList_->SetItemText(row, 2, QString::fromStdWString(entry.updatetime));
        operationList_->SetItemText(row, 3, GetOperationTypeName(entry.operation));
        operationList_->SetItemText(row, 4,
                                    name + QLatin1Char(' ') + GetOperationName(entry.operation) + QLatin1Char(' ') +
                                        QString::fromStdWString(entry.description));
    }
    FitColumnToRoom(*operationList_, kOperationDetailsColumn, kOperationDetailsWidth);
}

void CDlgPanelLog::OnRecorderListDblClk(int row) {
    if (row < 0 || row >= recorderList_->GetItemCount()) return;
    // The time is read back from the row because row numbers do not match places in events_: the
    // rows are filtered and sorted. The text has the form EventCellTexts::Time writes.
    const QByteArray text = recorderList_->GetItemText(row, 1).left(256).toUtf8();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // All six numbers are needed; a partly read time is dropped rather than played.
    if (std::sscanf(text.constData(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6)
        return;
    // The third member is the day of the week, left 0, and the last is the milliseconds; the day
    // of the month comes fourth.
    SYSTEMTIME time{WORD(year), WORD(month), 0, WORD(day), WORD(hour), WORD(minute), WORD(second), 0};
    // The message carries the address of a local variable, so it has to be sent and not posted,
    // and the receiver may use the pointer only while handling it.
    SendAppMessage(mainWindow_, WM_PLAYER_LOG_PLAY, reinterpret_cast<WPARAM>(&time), 0);
}

void CDlgPanelLog::OnExportSheet() {
    // Whichever list the current mode shows is the one exported, and the log entry differs to
    // match.
    CListSheetExport exporter(saveChooser);
    // The operation column names what was exported.
    if (!recorderList_->isHidden()) {
        exporter.Export(*recorderList_, CLanguage::GetString(29102));
        WriteOperationLog(kOpRecorderLogExport, nullptr);
    } else {
        exporter.Export(*operationList_, CLanguage::GetString(292000));
        WriteOperationLog(kOpOperationLogExport, nullptr);
    }
}

void CDlgPanelLog::OnOpenDbFolder() {
    // Repeated here although the button is hidden from others, because the method is public and
    // can be called without it.
    if (!CUserMgr::Instance().IsCurrentUserAdmin()) return;
    const std::wstring path = CSqliteDB::GetInstance()->GetPath();
    RevealFileInFileManager(path);
    WriteOperationLog(kOpShowDatabaseFolder, path.c_str());
}

void CDlgPanelLog::OnImportDb() {
    if (!CUserMgr::Instance().IsCurrentUserAdmin()) return;
    const QString path = openFileChooser(QStringLiteral("Database File(*.db)"));
    if (path.isEmpty()) return;
    ImportSteps steps;
    {
        // The inner scope ends the wait cursor before any message box opens.
        const WaitCursor wait;
        steps = ImportMessages(CSqliteDB::GetInstance()->ImportLogFile(path.toStdWString()).outcome);
    }
    // A text id of 0 means no message, here and for the closing one. The order is result, log
    // entry, closing message.
    if (steps.first)
        AppMessageBox(CLanguage::GetString(steps.first) + (steps.withPath ? QLatin1Char('\n') + path : QString()),
                      MB_OK);
    if (steps.writeOperation) WriteOperationLog(kOpImportDatabase, path.toStdWString().c_str());
    if (steps.closing) AppMessageBox(CLanguage::GetString(steps.closing), MB_OK);
}

void CDlgPanelLog::Layout() {
    const int right = width();
    // First row: mode, kinds with their colours, the database buttons.
    modeList_->setGeometry(10, 14, 150, 24);
    // The caption and the kind boxes grow to a longer language's texts.
    kindCaption_->setGeometry(170, 14, std::max(60, kindCaption_->sizeHint().width()), 24);
    // QRect::right() is the last column inside, one less than x plus width: a caption 60 wide ends
    // at 229, so the first box starts at 235.
    int x = kindCaption_->geometry().right() + 6;
    for (auto [box, picker] : {std::pair{alarmBox_, alarmColour_}, std::pair{operationBox_, operationColour_},
                               std::pair{systemBox_, systemColour_}}) {
        // A box at its least width moves x on by 150, giving 235, 385 and 535. The picker starts 2
        // after its box and is 30 wide, which leaves 8 before the next box.
        const int boxWidth = std::max(110, box->sizeHint().width());
        box->setGeometry(x, 14, boxWidth, 24);
        picker->setGeometry(x + boxWidth + 2, 15, 30, 22);
        x += boxWidth + 40;
    }
    // The user controls borrow the places of two kind boxes; ShowMode keeps the two groups from
    // showing together. They must be placed after the loop has set those boxes.
    userCaption_->setGeometry(alarmBox_->geometry());
    userList_->setGeometry(operationBox_->geometry());
    // Placed from the right edge inwards: the folder button takes its position from the import
    // button, so this one moves first. Export and search below follow the same rule.
    importDb_->move(right - 10 - importDb_->width(), 14);
    openDbFolder_->move(importDb_->x() - 8 - openDbFolder_->width(), 14);
    // Second row: the range, search and export.
    rangeBox_->setGeometry(10, 58, 110, 24);
    dateOfStart_->setGeometry(125, 58, 105, 24);
    timeOfStart_->setGeometry(235, 58, 80, 24);
    dateOfEnd_->setGeometry(325, 58, 105, 24);
    timeOfEnd_->setGeometry(435, 58, 80, 24);
    export_->move(right - 10 - export_->width(), 58);
    search_->move(export_->x() - 8 - search_->width(), 58);
    // The lists below the band.
    for (CXListCtrl* list : {recorderList_, operationList_})
        list->setGeometry(0, kBandHeight, width(), std::max(0, height() - kBandHeight));
    // The width has just changed, so the details column is fitted again, never below its starting
    // 400.
    FitColumnToRoom(*operationList_, kOperationDetailsColumn, kOperationDetailsWidth);
}

void CDlgPanelLog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Positions depend on the page's width and height, so they are worked out anew at each size.
    Layout();
    ApplyRoundRegion(this);
}

void CDlgPanelLog::keyPressEvent(QKeyEvent* event) {
    // A key the helper takes ends here; the rest get Qt's normal handling, which can pass them on
    // to the parent.
    if (!TakeDialogCloseKey(event)) QWidget::keyPressEvent(event);
}

void CDlgPanelLog::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    FillWndClient(dc, this, kPageColour);
}
