/*
 * Converts the checked channels of one recording, over a chosen time range, with an engine inside
 * this process. SetFile fills the list, the sound choice and the time pickers; OnStartStop checks
 * the range and packs the checked rows; StartConversion opens the engine, hands it the callback
 * and starts it. The callback posts from the engine's thread, and OnProgress handles the messages
 * on the window's thread, so the controls are touched there only. Every end of a run, whether
 * finished, failed, refused or stopped by the user, goes through StopConversion, which closes the
 * engine again.
 */
#include "tools/convert/dlg_convert.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <cstring>

#include "app/language.h"
#include "app/setting.h"
#include "dialogs/template_rect.h"
#include "foundation/helpers/log.h"
#include "foundation/helpers/time_helpers.h"
#include "foundation/shell_helpers.h"
#include "foundation/time_format.h"
#include "tools/convert/conversion_range_end.h"
#include "tools/convert/convert_output_path.h"
#include "tools/convert/white_control.h"
#include "ui/popups/app_message_box.h"
#include "ui/popups/browse_folder.h"
#include "ui/skin/cx_text_button.h"
#include "ui/layout/grow_into_room.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/lists/grow_columns.h"
#include "ui/skin/wait_cursor.h"

namespace {

const QSize kConvertDialogTemplate(343, 335);

// first − second in whole seconds, rounded to the nearest: the recording
// start carries milliseconds, the pickers none.
int RoundedSecondsBetween(const SYSTEMTIME& first, const SYSTEMTIME& second) {
    SYSTEMTIME wholeFirst = first;
    SYSTEMTIME wholeSecond = second;
    wholeFirst.wMilliseconds = wholeSecond.wMilliseconds = 0;
    // Each time has 0 to 999 ms, so the correction is at most one second. For 10:00:05.000 and
    // 10:00:00.700 the whole seconds give 5 and the milliseconds -700, so the result is 4 for a
    // true 4.3.
    const int milliseconds = int(first.wMilliseconds) - int(second.wMilliseconds);
    return SystemTimeDiffSeconds(wholeFirst, wholeSecond) + (milliseconds >= 500 ? 1 : milliseconds <= -500 ? -1 : 0);
}

// Returns the control with its own type, so that it can be created, numbered and placed in one
// expression.
template <typename T>
T* PlacedConvertControl(T* control, int id, const QRect& rect) {
    SetDlgCtrlID(control, id);
    control->setGeometry(rect);
    return control;
}

}  // namespace

CDlgConvert::CDlgConvert(QWidget* parent) : CDlgPopupBase(kConvertDialogTemplate, parent), MessageReceiver(this) {
    setWindowFlag(Qt::Tool);
    // Set before any conversion can start, because PostConvertProgress reads it on the engine's
    // thread.
    progressContext_.target = Target();
    OnMessage(WM_PLAYER_CONVERT_PROGRESS, [this](AppMessage& message) { return OnProgress(message); });
}

CDlgConvert::~CDlgConvert() {
    // The engine holds a pointer to progressContext_, a member of this dialog, so it is stopped
    // and closed before the members are destroyed.
    convertor_.Stop();
    convertor_.Close();
}

void CDlgConvert::SetMainWnd(QWidget* mainWindow, std::function<PlayOpenParam()> openParam) {
    // Kept as a function and called at each start, so a conversion uses the open parameters of
    // that moment.
    mainWindow_ = mainWindow;
    openParam_ = std::move(openParam);
}

int CDlgConvert::OnCreateEx() {
    setWindowTitle(CLanguage::GetString(11004));
    SetTitleText(CLanguage::GetString(11004));
    CreateControls();
    return 0;
}

void CDlgConvert::CreateControls() {
    auto label = [this](int id, LanguageTextId text, const QRect& rect) {
        QLabel* control = PlacedConvertControl(new QLabel(text ? CLanguage::GetString(text) : QString(), this), id, rect);
        MakeControlWhite(control);
        return control;
    };
    auto readOnlyEdit = [this](int id, const QRect& rect) {
        QLineEdit* edit = PlacedConvertControl(new QLineEdit(this), id, rect);
        edit->setReadOnly(true);
        MakeControlWhite(edit);
        return edit;
    };
    auto button = [this](int id, LanguageTextId text, int x, int y) {
        auto* control = new CCxTextButton(id, this);
        control->SetImages();
        control->setAutoDefault(false);  // Enter presses nothing here
        control->SetText(CLanguage::GetString(text));
        control->move(TemplateRect(x, y, 50, 14).topLeft());
        return control;
    };

    label(1013, 11051, TemplateRect(10, 24, 200, 10));
    list_ = PlacedConvertControl(new QTreeWidget(this), kList, TemplateRect(10, 35, 323, 110));
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSortingEnabled(false);
    list_->header()->setSectionsClickable(false);
    list_->setHeaderLabels({CLanguage::GetString(10004), CLanguage::GetString(10023), CLanguage::GetString(11087)});
    list_->setColumnWidth(0, 60);
    list_->setColumnWidth(1, 80);
    list_->setColumnWidth(2, 360);
    GrowColumnsToContents(*list_);
    list_->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid #d8d8d8; }"));
    connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
        // Only column 0 has the check box. StartConversion writes picture sizes into column 1,
        // which raises the same signal.
        if (column == 0) OnCheckChanged();
    });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnListDoubleClick(); });

    label(1029, 11086, TemplateRect(10, 150, 60, 10));
    range_ = readOnlyEdit(kRange, TemplateRect(72, 149, 180, 12));
    label(1035, 11234, TemplateRect(10, 150, 60, 10))->hide();
    // Takes the same place as the range field and stays hidden, but StartConversion still passes
    // its text to the engine.
    toolTip_ = PlacedConvertControl(new QLineEdit(this), kToolTip, TemplateRect(72, 149, 180, 12));
    toolTip_->hide();

    label(1031, 11089, TemplateRect(10, 167, 60, 10));
    from_ = PlacedConvertControl(new QDateTimeEdit(this), kFrom, TemplateRect(72, 165, 70, 13));
    label(1038, 11093, TemplateRect(150, 167, 30, 10));
    to_ = PlacedConvertControl(new QDateTimeEdit(this), kTo, TemplateRect(182, 165, 70, 13));
    const QDateTime now = QDateTime::currentDateTime();
    for (QDateTimeEdit* picker : {from_, to_}) {
        // The pickers hold plain clock times labelled UTC, so no time zone or daylight-saving
        // change can shift a time or make it invalid.
        picker->setTimeSpec(Qt::UTC);
        picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        picker->setDateTime(QDateTime(now.date(), now.time(), Qt::UTC));
    }

    label(1036, 11091, TemplateRect(10, 185, 60, 10));
    soundChoice_ = PlacedConvertControl(new QComboBox(this), kSound, TemplateRect(72, 183, 80, 13));

    // Radio buttons of one parent exclude each other, so this hidden one forms a group with the
    // two formats, of which MP4 is checked below.
    auto* hiddenRadio = PlacedConvertControl(new QRadioButton(this), 1309, TemplateRect(10, 200, 10, 10));
    hiddenRadio->hide();
    label(1042, 11095, TemplateRect(22, 200, 40, 10))->hide();
    mp4_ = PlacedConvertControl(new QRadioButton(this), kMp4, TemplateRect(72, 201, 10, 10));
    label(1037, 11090, TemplateRect(84, 201, 60, 10));
    avi_ = PlacedConvertControl(new QRadioButton(this), kAvi, TemplateRect(150, 201, 10, 10));
    label(1039, 11186, TemplateRect(162, 201, 60, 10));
    for (QRadioButton* radio : {hiddenRadio, mp4_, avi_}) MakeControlWhite(radio);
    mp4_->setChecked(true);
    description_ = PlacedConvertControl(new QCheckBox(this), kDescription, TemplateRect(230, 201, 10, 10));
    MakeControlWhite(description_);
    description_->setChecked(false);
    // Hidden and unchecked, so the value that StartConversion passes for it is 0 unless code
    // checks the box.
    description_->hide();
    label(1041, 20119, TemplateRect(242, 201, 60, 10))->hide();

    label(1017, 11055, TemplateRect(10, 220, 60, 10));
    progress_ = PlacedConvertControl(new QProgressBar(this), kProgress, TemplateRect(72, 219, 190, 11));
    // The same scale as ConvertProgressPosition returns.
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    startStop_ = button(kStartStop, 11059, 270, 217);

    label(1016, 11054, TemplateRect(10, 242, 60, 10));
    QString folder = CSetting::GetInstance()->GetOutputPath();
    outputFolder_ = readOnlyEdit(kOutputFolder, TemplateRect(72, 241, 190, 12));
    outputFolder_->setText(folder);
    changeFolder_ = button(kChangeFolder, 11057, 270, 240);
    openFolder_ = button(kOpenFolder, 11058, 270, 258);

    label(1018, 11061, TemplateRect(10, 280, 60, 10));
    target_ = readOnlyEdit(kTarget, TemplateRect(72, 279, 190, 12));
    openTarget_ = button(kOpenTarget, 11058, 270, 278);

    connect(startStop_, &QPushButton::clicked, this, [this] { OnStartStop(); });
    connect(changeFolder_, &QPushButton::clicked, this, [this] { OnChangeFolder(); });
    connect(openFolder_, &QPushButton::clicked, this, [this] { OnOpenFolder(); });
    connect(openTarget_, &QPushButton::clicked, this, [this] { OnOpenTarget(); });
    // Comes last, when all the controls have been created and placed.
    GrowControlsIntoFreeRoom(*this);
}

// Searches all descendants, not just direct children; nullptr when no control has the id.
QWidget* CDlgConvert::Control(int id) const {
    for (QWidget* child : findChildren<QWidget*>())
        if (GetDlgCtrlID(child) == id) return child;
    return nullptr;
}

void CDlgConvert::SetFile(const RecordFileEntry& entry) {
    // The running conversion still needs entry_ and the recording's times, for instance to place
    // its progress, so a new file is ignored until it ends.
    if (IsConverting()) return;
    // StartConversion has room for 16 picture sizes, and a larger group leaves the dialog as it
    // was.
    if (entry.group.count > 16) {
        CLog::Write(CLog::GetInstance(), 2, "CDlgConvert::SetFile: a group of %u files is not loaded",
                    entry.group.count);
        return;
    }
    // Silences OnCheckChanged. Checking a new row raises itemChanged, which would insert the row's
    // channel into the sound choice just before the loop adds it, giving two items.
    filling_ = true;
    entry_ = entry.group;
    list_->clear();
    soundChoice_->clear();
    for (uint32_t r = 0; r < entry_.count; ++r) {
        auto* row = new QTreeWidgetItem(list_);
        // Channels count from 0 but are shown from 1; the sound choice keeps the raw number as its
        // item data.
        row->setText(0, QStringLiteral(" %1").arg(entry_.channel[r] + 1));
        // The length is bounded because the path is read from a fixed array.
        row->setText(2, QString::fromUtf8(entry_.paths[r], int(strnlen(entry_.paths[r], 259))));
        row->setCheckState(0, Qt::Checked);
        soundChoice_->addItem(CLanguage::GetString(10004) + QStringLiteral(" %1").arg(entry_.channel[r] + 1),
                               entry_.channel[r]);
    }
    GrowColumnsToContents(*list_);
    if (soundChoice_->count() > 0) soundChoice_->setCurrentIndex(0);
    recordingStart_ = entry_.start;
    const QDateTime start = SystemTimeToDateTime(recordingStart_);
    // Whole seconds only: 90500 ms puts the end 90 s after the start. StartConversion makes up for
    // the lost part through EngineRangeEndMs.
    const QDateTime end = start.addSecs(entry_.durationMs / 1000);
    recordingEnd_ = DateTimeToSystemTime(end);
    range_->setText(start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss - ")) + end.toString(QStringLiteral("HH:mm:ss")));
    from_->setDateTime(start);
    to_->setDateTime(end);
    progress_->setValue(0);
    filling_ = false;
}

// Keeps the sound choice to the checked channels. For each row it looks for the first item whose
// channel is not smaller, which relies on the items ascending: with channels 0 and 3 present,
// checking channel 2 inserts it at position 1.
void CDlgConvert::OnCheckChanged() {
    if (filling_) return;
    bool lostChoice = false;
    for (int r = 0; r < list_->topLevelItemCount(); ++r) {
        const int channel = entry_.channel[r];
        const bool checked = list_->topLevelItem(r)->checkState(0) == Qt::Checked;
        int position = 0;
        while (position < soundChoice_->count() && soundChoice_->itemData(position).toInt() < channel) ++position;
        const bool present =
            position < soundChoice_->count() && soundChoice_->itemData(position).toInt() == channel;
        if (checked && !present)
            soundChoice_->insertItem(position, CLanguage::GetString(10004) + QString::number(channel + 1), channel);
        else if (!checked && present) {
            // Removing the chosen item leaves no choice, whatever the box moves to.
            if (position == soundChoice_->currentIndex()) lostChoice = true;
            soundChoice_->removeItem(position);
        }
    }
    // Falls back to the first channel when the chosen one was unchecked, or when the box was empty
    // and has just got an item. With no row checked there is nothing to choose.
    if ((lostChoice || soundChoice_->currentIndex() < 0) && soundChoice_->count() > 0)
        soundChoice_->setCurrentIndex(0);
}

void CDlgConvert::OnStartStop() {
    // One button does both jobs, so a click during a conversion stops it.
    if (IsConverting()) {
        StopConversion();
        return;
    }
    const SYSTEMTIME from = DateTimeToSystemTime(from_->dateTime());
    const SYSTEMTIME to = DateTimeToSystemTime(to_->dateTime());
    // The range must not run backwards, begin before the recording or end after it. Equal times
    // pass and give a duration of 0, for which ConvertProgressPosition returns 0.
    if (RoundedSecondsBetween(to, from) < 0 || RoundedSecondsBetween(from, recordingStart_) < 0 ||
        RoundedSecondsBetween(recordingEnd_, to) < 0) {
        AppMessageBox(CLanguage::GetString(11092));
        from_->setFocus();
        return;
    }
    // The engine gets the checked files without gaps, so a packed index is not a row number. With
    // rows 0 and 2 checked, row 2 becomes file 1, and `rows` holds {0, 2} to find the way back.
    ZIDERO_FILE_GROUP packed{};
    packed.start = entry_.start;
    packed.durationMs = entry_.durationMs;
    packed.alarmFlag = entry_.alarmFlag;
    packed.ioNames = entry_.ioNames;
    std::vector<int> rows;
    for (int r = 0; r < list_->topLevelItemCount(); ++r) {
        if (list_->topLevelItem(r)->checkState(0) != Qt::Checked) continue;
        std::memcpy(packed.paths[packed.count], entry_.paths[r], sizeof packed.paths[0]);
        packed.channel[packed.count] = entry_.channel[r];
        rows.push_back(r);
        ++packed.count;
    }
    if (packed.count == 0) {
        AppMessageBox(CLanguage::GetString(11088));
        list_->setFocus();
        return;
    }
    // The engine is told a position in the packed group, not a channel: sound channel 5 among the
    // packed channels 2 and 5 gives 1. Without a match the first file is used.
    int soundIndex = 0;
    if (soundChoice_->currentIndex() >= 0) {
        const int soundChannel = soundChoice_->currentData().toInt();
        for (uint32_t i = 0; i < packed.count; ++i)
            if (packed.channel[i] == soundChannel) soundIndex = int(i);
    }
    StartConversion(packed, rows, soundIndex);
}

void CDlgConvert::StartConversion(const ZIDERO_FILE_GROUP& entry, const std::vector<int>& rows, int soundIndex) {
    CSetting* setting = CSetting::GetInstance();
    PlayOpenParam param = openParam_ ? openParam_() : PlayOpenParam{};
    CAVConvertor::CheckFile(QString::fromUtf8(entry.paths[0], int(strnlen(entry.paths[0], MAX_PATH))), param);

    int widths[16]{};
    int heights[16]{};
    const int count = int(entry.count);
    const int status = convertor_.Open(param, entry.paths, entry.channel, count, count > 1 ? 1 : 0, soundIndex,
                                       widths, heights, setting->GetMaxIFrame());
    // Cut twice because the first limit counts characters and the second bytes, and a character
    // can take several bytes in UTF-8.
    convertor_.SetToolTip(toolTip_->text().left(255).toUtf8().left(255).constData());
    if (setting->GetVideoConvert()) {
        std::array<int, 8> flags{};
        ColourAdjust colour;
        setting->GetVideoParams(flags, colour);
        convertor_.SetVideoParam(flags.data(), colour);
    }
    // Sizes come back in packed order, and `rows` leads each one to its line in the list.
    for (size_t i = 0; i < rows.size() && i < 16; ++i)
        if (QTreeWidgetItem* row = list_->topLevelItem(rows[i]))
            row->setText(1, QStringLiteral("%1 X %2").arg(widths[i]).arg(heights[i]));
    // Open decides whether the dialog counts as converting, so this is the test for a failed open.
    // Status 2 ends the attempt without a message box.
    if (!IsConverting()) {
        if (status != 2) AppMessageBox(CLanguage::GetString(11081));
        return;
    }

    const SYSTEMTIME from = DateTimeToSystemTime(from_->dateTime());
    const SYSTEMTIME to = DateTimeToSystemTime(to_->dateTime());
    // Both offsets count from the recording start. For a recording from 10:00:00 and a range of
    // 10:00:10 to 10:01:10 they are 10 and 70, so the duration is 60. OnProgress uses the start
    // offset and the duration to place the bar.
    startOffset_ = RoundedSecondsBetween(from, recordingStart_);
    const int endOffset = RoundedSecondsBetween(to, recordingStart_);
    duration_ = endOffset - startOffset_;
    const std::string firstPath(entry.paths[0], strnlen(entry.paths[0], MAX_PATH));
    sourcePath_ = QString::fromStdString(RewriteConvertStartTime(firstPath, recordingStart_, from, startOffset_));
    QString folder = setting->GetOutputPath();
    // MakeConvertOutputPath expects the separator at the end. An empty folder stays empty, since
    // adding one would turn it into the root folder.
    if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
    outputPath_ = MakeConvertOutputPath(firstPath, recordingStart_, from, startOffset_, folder, mp4_->isChecked());

    // Raised before the engine gets the callback, so messages still queued from an earlier run
    // carry a smaller number and OnProgress drops them.
    progressContext_.run.fetch_add(1);
    convertor_.SetCallBack(&progressContext_, &PostConvertProgress);
    const int frameGapLimit = std::max(0, setting->GetTwoFrameDiffTime());
    // The pickers count whole seconds; an end at the recording's end reaches its last picture.
    const int endMs = EngineRangeEndMs(endOffset * 1000, entry.durationMs);
    if (!convertor_.Start(startOffset_ * 1000, endMs, outputPath_, frameGapLimit, description_->isChecked() ? 1 : 0)) {
        // A refused start leaves nothing running: the dialog goes back to idle.
        AppMessageBox(CLanguage::GetString(11081));
        StopConversion();
        return;
    }
    // Only a conversion that has really started locks the options and shows its output path.
    SetConvertingState(true);
    target_->setText(outputPath_);
}

// Stops the engine before closing it. Once it is closed, OnProgress ignores whatever the run still
// has in the queue.
void CDlgConvert::StopConversion() {
    // A "stop it?" still open asks about a conversion that is over.
    stopQuestion_.Withdraw();
    convertor_.Stop();
    SetConvertingState(false);
    convertor_.Close();
}

void CDlgConvert::SetConvertingState(bool converting) {
    startStop_->SetText(CLanguage::GetString(converting ? 11060 : 11059));
    startStop_->update();
    // The start button is left out because it now serves as the stop button.
    for (QWidget* option : std::initializer_list<QWidget*>{changeFolder_, from_, to_, soundChoice_, mp4_, avi_})
        option->setEnabled(!converting);
}

// A message counts only while a conversion is open and its run number is the current one. A state
// other than 1 carries a position; state 1 ends the run, where value 1 empties the bar and any
// other value fills it and plays the sound.
LRESULT CDlgConvert::OnProgress(AppMessage& message) {
    const int* run = message.Payload<int>();
    if (!IsConverting() || run == nullptr || *run != progressContext_.run.load()) return 0;
    const int state = int(message.WParam());
    const int value = int(message.LParam());
    if (state != 1) {
        progress_->setValue(ConvertProgressPosition(value, startOffset_, duration_));
        return 0;
    }
    if (value == 1) {
        progress_->setValue(0);
        // The run is closed before the message box opens, so the dialog is already idle while the
        // box waits for an answer.
        StopConversion();
        AppMessageBox(CLanguage::GetString(11094));
        return 0;
    }
    progress_->setValue(100);
    StopConversion();
    AppMessageBox(CLanguage::GetString(11082));
    sound_.Play(CSetting::GetInstance()->GetProgramFolder() + QStringLiteral("finish.wav"));
    return 0;
}

void CDlgConvert::OnChangeFolder() {
    const QString chosen = CBrowseFolder().BrowseForFolder(outputFolder_->text(), this);
    // An empty answer means no folder was chosen, and the old one stays.
    if (chosen.isEmpty()) return;
    const QString folder = chosen.endsWith('/') ? chosen : chosen + '/';
    outputFolder_->setText(folder);
    // StartConversion reads the folder from the settings, not from the edit field, so both have to
    // be updated.
    CSetting::GetInstance()->SetOutputPath(folder);
}

void CDlgConvert::OnOpenFolder() {
    const WaitCursor wait;
    OpenFolderInFileManager(CSetting::GetInstance()->GetOutputPath().toStdWString());
}

void CDlgConvert::OnOpenTarget() {
    // The field is empty until a first conversion has started, and there is nothing to show before
    // that.
    if (!target_->text().isEmpty()) RevealFileInFileManager(target_->text().toStdWString());
}

void CDlgConvert::OnListDoubleClick() {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    // Column 2 holds the full path that SetFile put there.
    if (!selected.isEmpty()) RevealFileInFileManager(selected.front()->text(2).toStdWString());
}

void CDlgConvert::OnCancel() {
    if (IsConverting()) {
        // Any answer but OK leaves the conversion running and the dialog open. If the run ends
        // while the question is still open, StopConversion withdraws it.
        if (stopQuestion_.Ask(CLanguage::GetString(11084), MB_OKCANCEL) != IDOK) return;
        StopConversion();
    }
    hide();
}

void CDlgConvert::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        hide();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Swallowed here, because the base dialog could otherwise press a default button.
        return;
    default:
        CDlgPopupBase::keyPressEvent(event);
    }
}
