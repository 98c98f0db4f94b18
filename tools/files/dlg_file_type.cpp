/*
 * Builds the search criteria column, keeps its state and turns clicks into messages for the main
 * window. CreateControls makes the child widgets once and later calls reuse them. Position ties
 * the parts together: entry i of columns_ gives type box i its text and code, while selection_
 * decides the marks. A click therefore goes to selection_ first and its marks are then copied back
 * to the boxes. LayoutTypeBoxes reads sizes and positions from the buttons, so they have to exist
 * and be placed once before it runs.
 */
#include "tools/files/dlg_file_type.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>
#include <cstdio>

#include "app/language.h"
#include "app/operation_code.h"
#include "app/operation_log.h"
#include "foundation/drawing_helpers.h"
#include "foundation/helpers/log.h"
#include "foundation/time_format.h"
#include "platform/core/clock.h"
#include "platform/gui/dc.h"
#include "tools/files/criteria_layout.h"
#include "tools/files/dlg_file_list.h"
#include "ui/popups/app_message_box.h"
#include "ui/skin/cx_text_button.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/skin/path_manager.h"
#include "ui/skin/skin_drawing.h"
#include "views/wnd_calendar.h"
#include "workspace/base/player_messages.h"

namespace {

// Room after a button's caption, and between the two folder buttons.
constexpr int kButtonGap = 4;

// A type box never ticks itself: the page sets every mark.
class CriteriaTypeBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // Qt calls this on a click before it emits clicked(), and the stock version would toggle the
    // box. Left empty, the click still arrives while the mark waits for ApplyMarks.
    void nextCheckState() override {}
};

// A RECT's right and bottom lie one past the last pixel and QRect takes a size, so left 10 and
// right 30 give a width of 20 and a QRect::right() of 29.
QRect CriteriaRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// `day` is a copy, so one SYSTEMTIME can serve several calls; its date and milliseconds pass
// through unchanged.
QDateTime CriteriaPickerTime(SYSTEMTIME day, int hour, int minute, int second) {
    day.wHour = WORD(hour);
    day.wMinute = WORD(minute);
    day.wSecond = WORD(second);
    return SystemTimeToDateTime(day);
}

// The text goes in as an argument, so a percent sign in it is not read as a format.
void CriteriaTrace(const char* text) { CLog::Write(CLog::GetInstance(), 2, "%s", text); }

// The date of `date`, the rest of `time`, as the two pickers give them; the
// day of the week stays the time picker's.
SYSTEMTIME CriteriaTimeOf(const QDate& date, const QDateTime& time) {
    SYSTEMTIME result = DateTimeToSystemTime(time);
    // The time pickers display hours, minutes and seconds, so the date they carry inside is out of
    // the user's sight and is replaced here.
    result.wYear = WORD(date.year());
    result.wMonth = WORD(date.month());
    result.wDay = WORD(date.day());
    return result;
}

}  // namespace

CDlgFileType::CDlgFileType(FileListTools& tools, CriteriaLinks links, QWidget* parent)
    : QWidget(parent), tools_(tools), links_(std::move(links)), labelFont_(CreateIconTitleFont(12, 400)) {
    // CreateControls reads links_ and labelFont_, so it runs after the member initialisers.
    CreateControls();
}

CDlgFileType::~CDlgFileType() = default;

void CDlgFileType::CreateControls() {
    const QFontMetrics labelMetrics(labelFont_);
    // The wider of the two translated captions is what the layout gets: widths of 40 and 52 pixels
    // pass on 52.
    const CriteriaFixedPlaces places = CriteriaFixedLayout(std::max(
        labelMetrics.horizontalAdvance(CLanguage::GetString(11102)),
        labelMetrics.horizontalAdvance(CLanguage::GetString(11103))));
    const auto groupBox = [this](int id, LanguageTextId text, const RECT& rect) {
        auto* group = new QGroupBox(CLanguage::GetString(text), this);
        SetDlgCtrlID(group, id);
        group->setFont(labelFont_);
        // The title sits on the frame's top line, as the controls' places
        // assume.
        group->setStyleSheet(QStringLiteral(
            "QGroupBox { border: 1px solid #a0a0a0; border-radius: 2px; margin-top: 6px; }"
            "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0px 2px; }"));
        group->setGeometry(CriteriaRect(rect));
        return group;
    };
    // The group boxes are siblings of the controls they surround, not their parents. Qt stacks
    // later siblings higher, so creating the frames first keeps them from covering those controls
    // or taking their clicks.
    folderGroup_ = groupBox(kFolderGroup, 11182, places.folderGroup);
    timeGroup_ = groupBox(kTimeGroup, 11184, places.timeGroup);
    typeGroup_ = groupBox(kTypeGroup, 10018, places.typeGroup);

    fileList_ = new CDlgFileList(tools_, links_.mainWindow, this);
    fileList_->show();

    // The default columns, measured in the boxes' font.
    gui::Dc measure;
    // The font has to be selected before anything is measured, or the widths would not fit the
    // boxes' text.
    measure.SelectFont(labelFont_);
    CAlarmTypeMgr::Instance().BuildColumns(measure, 20, columns_);

    calendar_ = new CWndCalendar(links_.mainWindow, links_.isBusy, this);
    SetDlgCtrlID(calendar_, kCalendar);
    calendar_->setGeometry(0, 0, 0, 0);
    calendar_->hide();

    for (int i = 0; i < TypeSelection::kBoxCount; ++i) {
        // Box i gets the id kFirstTypeBox + i, so the first is 301. The text "Type1" is a
        // placeholder until ApplyBoxTexts writes the column names, and the empty geometry holds
        // until LayoutTypeBoxes.
        auto* box = new CriteriaTypeBox(QStringLiteral("Type%1").arg(i + 1), this);
        SetDlgCtrlID(box, kFirstTypeBox + i);
        box->setFont(labelFont_);
        box->setGeometry(0, 0, 0, 0);
        // `i` is captured by value, as the loop variable is gone by the time a click arrives.
        connect(box, &QCheckBox::clicked, this, [this, i] { OnTypeBox(i); });
        boxes_[size_t(i)] = box;
    }

    const auto label = [this](int id, LanguageTextId text, const RECT& rect) {
        auto* control = new QLabel(CLanguage::GetString(text), this);
        SetDlgCtrlID(control, id);
        control->setFont(labelFont_);
        control->setGeometry(CriteriaRect(rect));
        return control;
    };
    startLabel_ = label(kStartLabel, 11102, places.startLabel);
    endLabel_ = label(kEndLabel, 11103, places.endLabel);

    const auto timePicker = [this](int id, const RECT& rect) {
        auto* picker = new QDateTimeEdit(this);
        SetDlgCtrlID(picker, id);
        // The picker holds plain wall-clock numbers. In UTC no hour is skipped or repeated by a
        // daylight-saving change.
        picker->setTimeSpec(Qt::UTC);
        picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        picker->setGeometry(CriteriaRect(rect));
        return picker;
    };
    const auto datePicker = [this](int id, const RECT& rect) {
        auto* picker = new QDateEdit(this);
        SetDlgCtrlID(picker, id);
        picker->setCalendarPopup(true);
        picker->setGeometry(CriteriaRect(rect));
        return picker;
    };
    endTime_ = timePicker(kEndTime, places.endTime);
    startTime_ = timePicker(kStartTime, places.startTime);
    startDate_ = datePicker(kStartDate, places.startDate);
    endDate_ = datePicker(kEndDate, places.endDate);

    // File names are appended to this text directly, so it has to end with a separator.
    const QString theme = CPathManager::Instance().GetThemeFolder();
    selectFolder_ = new CCxButton(kSelectFolder, this);
    SetDlgCtrlID(selectFolder_, kSelectFolder);
    selectFolder_->SetImages(theme + "btn_folder_open.jpg", theme + "btn_folder_open_sel.jpg");
    selectFolder_->m_nTextX = 30;
    selectFolder_->SetText(CLanguage::GetString(10101));

    search_ = new CCxTextButton(kSearch, this);
    SetDlgCtrlID(search_, kSearch);
    search_->setText(CLanguage::GetString(11120));
    search_->SetImages();

    selectFile_ = new CCxTextButton(kSelectFile, this);
    SetDlgCtrlID(selectFile_, kSelectFile);
    selectFile_->setText(CLanguage::GetString(11051));
    selectFile_->m_nTextX = 40;
    selectFile_->SetImages(theme + "btn_open_file.jpg", theme + "btn_open_file_sel.jpg");
    selectFile_->move(places.selectFile.x, places.selectFile.y);
    // The width follows the caption, so the text is set first. PlaceSelectFolder comes after the
    // resize because it reads this button's right edge.
    selectFile_->resize(selectFile_->WidthForCaption(kButtonGap), selectFile_->height());
    PlaceSelectFolder(places.selectFolder);

    // An auto-default button inside a QDialog can be pressed by Enter typed in another control.
    for (CCxButton* button : {static_cast<CCxButton*>(selectFile_), static_cast<CCxButton*>(search_), selectFolder_})
        button->setAutoDefault(false);
    connect(selectFile_, &QPushButton::clicked, this, [this] { OnButtonSelFile(); });
    connect(selectFolder_, &QPushButton::clicked, this, [this] { OnButtonSelFolder(); });
    connect(search_, &QPushButton::clicked, this, [this] { OnButtonSearch(); });

    SetTimeDefaults();
    // ApplyBoxTexts hands selection_ the visible count before Reset, and ApplyMarks then copies
    // the result to the boxes. SetAlarmTypeList keeps the same order.
    ApplyBoxTexts();
    selection_.Reset();
    ApplyMarks();
    LayoutTypeBoxes();
}

void CDlgFileType::SetTimeDefaults() {
    SYSTEMTIME today{};
    // The clock is read once for all four pickers, so midnight passing in between cannot split
    // them over two days. The default range is the whole local day, 00:00:00 to 23:59:59.
    GetLocalTime(&today);
    startTime_->setDateTime(CriteriaPickerTime(today, 0, 0, 0));
    endTime_->setDateTime(CriteriaPickerTime(today, 23, 59, 59));
    startDate_->setDate(QDate(today.wYear, today.wMonth, today.wDay));
    endDate_->setDate(QDate(today.wYear, today.wMonth, today.wDay));
}

// Gives null outside the fixed set of boxes; a box hidden for want of a column is still returned.
QCheckBox* CDlgFileType::TypeBox(int index) const {
    return index >= 0 && index < TypeSelection::kBoxCount ? boxes_[size_t(index)] : nullptr;
}

QWidget* CDlgFileType::Control(int id) const {
    // Looks at direct children only, so an id used again inside the file list or the calendar
    // cannot match.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (GetDlgCtrlID(child) == id) return child;
    return nullptr;
}

void CDlgFileType::EnableSearch(bool on) {
    // Hidden boxes are switched too, so one that a later type list shows has the same state as the
    // rest. The pickers and the two open buttons are left as they are.
    for (QCheckBox* box : boxes_) box->setEnabled(on);
    search_->setEnabled(on);
}

void CDlgFileType::GetTimeRange(SYSTEMTIME& start, SYSTEMTIME& end) const {
    start = CriteriaTimeOf(startDate_->date(), startTime_->dateTime());
    end = CriteriaTimeOf(endDate_->date(), endTime_->dateTime());
}

std::vector<AlarmTypeCode> CDlgFileType::GetCheckedAlarmTypes() const {
    std::vector<AlarmTypeCode> codes;
    codes.reserve(columns_.size());
    // codes[i] has to belong to box i, so the codes keep the order of columns_, the all-types
    // entry included.
    for (const AlarmTypeColumn& column : columns_) codes.push_back(column.type);
    return selection_.CheckedTypes(codes);
}

void CDlgFileType::SetAlarmTypeList(const EventRowMap& types) {
    // An empty map keeps the present columns, but the marks are still reset below.
    if (!types.empty()) {
        gui::Dc measure;
        measure.SelectFont(labelFont_);
        columns_.clear();
        // The all-types column goes in first and takes box 0. A map of two types therefore gives
        // three columns, with the types at boxes 1 and 2 in map order.
        CAlarmTypeMgr::Instance().AddAllColumn(measure, columns_);
        for (const auto& [code, name] : types) columns_.push_back({code, name, MeasureCString(measure, name) + 20});
    }
    ApplyBoxTexts();
    LayoutTypeBoxes();
    selection_.Reset();
    ApplyMarks();
}

void CDlgFileType::ApplyBoxTexts() {
    // Columns past the last box get no box of their own. With 5 columns, boxes 0 to 4 are shown
    // and selection_ is told 5.
    const int shown = std::min(int(columns_.size()), TypeSelection::kBoxCount);
    for (int i = 0; i < TypeSelection::kBoxCount; ++i) {
        QCheckBox* box = boxes_[size_t(i)];
        if (i < shown) box->setText(columns_[size_t(i)].name);
        box->setVisible(i < shown);
    }
    selection_.SetVisibleCount(shown);
}

void CDlgFileType::ApplyMarks() {
    // setChecked() does not emit clicked(), so writing the marks does not lead back into
    // OnTypeBox.
    for (int i = 0; i < TypeSelection::kBoxCount; ++i) boxes_[size_t(i)]->setChecked(selection_.Mark(i));
}

void CDlgFileType::LayoutTypeBoxes() {
    const CriteriaPlacement placement =
        CriteriaLayout(int(columns_.size()), RECT{0, 0, width(), height()}, CriteriaFixedLayout().typeGroup,
                       SIZE{search_->width(), search_->height()}, selectFolder_->y());
    // Without a valid placement the controls stay where they were.
    if (!placement.valid) return;
    // A box is at least as tall as its text, descenders included.
    const int textHeight = QFontMetrics(labelFont_).height();
    for (int i = 0; i < TypeSelection::kBoxCount; ++i) {
        QRect box = i < placement.placed ? CriteriaRect(placement.boxes[size_t(i)]) : QRect();
        // Boxes without a place stay empty instead of growing to text height. A placed box 14
        // pixels high with a 17 pixel font becomes 17, its top edge unchanged.
        if (!box.isEmpty()) box.setHeight(std::max(box.height(), textHeight));
        boxes_[size_t(i)]->setGeometry(box);
    }
    typeGroup_->setGeometry(CriteriaRect(placement.typeGroup));
    search_->move(placement.search.x, placement.search.y);
    PlaceSelectFolder(placement.selectFolder);
    fileList_->setGeometry(CriteriaRect(placement.fileList));
    update();
}

void CDlgFileType::PlaceSelectFolder(POINT at) {
    // QRect::right() is the last pixel inside, hence the 1. A select-file button at x 10 and 100
    // wide ends at 109, so the folder button starts at 114 or later: a planned x of 100 becomes
    // 114, while 130 stays.
    selectFolder_->move(std::max(int(at.x), selectFile_->geometry().right() + 1 + kButtonGap), at.y);
}

void CDlgFileType::OnTypeBox(int index) {
    selection_.Click(index);
    // One click may change the marks of other boxes, so the whole set is written back.
    ApplyMarks();
}

void CDlgFileType::OnButtonSelFile() {
    CriteriaTrace("CDlgFileType::OnButtonSelFile");
    PostAppMessage(links_.mainWindow, WM_PLAYER_SELECTFILE, 0, 0);
}

void CDlgFileType::OnButtonSelFolder() {
    CriteriaTrace("CDlgFileType::OnButtonSelFolder");
    PostAppMessage(links_.mainWindow, WM_COMMAND, kOpenFolderCommand, 0);
}

void CDlgFileType::OnButtonSearch() {
    // Disabled before the request is posted, so a second click cannot queue another search. The
    // controls stay off until EnableSearch(true) is called.
    EnableSearch(false);
    PostAppMessage(links_.mainWindow, WM_PLAYER_OPEN_FOLDER, kApplyCriteria, 0);
    WriteOperationLog(kOpOpenRecordings, nullptr);
}

void CDlgFileType::OnDeviceChange(WPARAM event, const DeviceNotice& notice) {
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return;
    if (notice.type != DBT_DEVTYP_VOLUME) return;
    // Without a mount folder there is no path to copy from or open.
    if (notice.mountFolder.empty()) {
        CLog::Write(CLog::GetInstance(), 1, "CDlgFileType::OnDeviceChange: a volume without a mount folder");
        return;
    }
    if (event == DBT_DEVICEREMOVECOMPLETE) {
        std::printf("remove %s\n", notice.mountFolder.c_str());
        // Flushed at once, as stdout may hold the line back when it is not a terminal.
        std::fflush(stdout);
        return;
    }
    // Sent, not posted: the text is ours and lives only during the call.
    const QString drive = QString::fromUtf8(notice.mountFolder.data(), qsizetype(notice.mountFolder.size()));
    // Yes sends the copy request and No the open request; Cancel ends without a message.
    const int answer = AppMessageBox(CLanguage::GetString(64040), MB_YESNOCANCEL);
    if (links_.mainReceiver == nullptr) return;
    if (answer == IDYES)
        SendAppMessage(*links_.mainReceiver, WM_PLAYER_USB_COPY, WPARAM(&drive), 0);
    else if (answer == IDNO)
        SendAppMessage(*links_.mainReceiver, WM_PLAYER_USB_OPEN, WPARAM(&drive), 0);
}

void CDlgFileType::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // width() and height() already give the new size when the resize event arrives.
    LayoutTypeBoxes();
}

void CDlgFileType::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    FillWndClient(dc, this, kBackground);
    // Drawn after the background, which would cover it. The line takes the last pixel column: x
    // 199 in a column 200 wide.
    DrawLineColor(dc, POINT{width() - 1, 0}, POINT{width() - 1, height()}, kEdgeLine);
}
