/*
 * Builds and runs a modal form with two times, a folder and a set of tick boxes. Times and filters
 * may be set before the controls exist: the setters store them and OnInitDialog puts them into the
 * controls, while later calls apply at once. Choosing a folder can replace the first captions
 * through the reader callback. Only OnOK writes to the caller's tick array.
 */
#include "tools/files/dlg_search_file.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cstring>

#include "app/custom_def.h"
#include "app/language.h"
#include "app/setting.h"
#include "dialogs/template_rect.h"
#include "foundation/time_format.h"
#include "platform/core/codec.h"
#include "ui/popups/browse_folder.h"
#include "ui/skin/cx_text_button.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/layout/grow_into_room.h"
#include "ui/popups/message_box.h"
#include "workspace/window/lumbra_dlg.h"

namespace {

const QSize kSearchFileTemplate(260, 200);

void MakeSearchControlWhite(QWidget* control) { control->setStyleSheet(QStringLiteral("background: white;")); }

}  // namespace

CDlgSearchFile::CDlgSearchFile(QWidget* parent) : CDlgPopupBase(kSearchFileTemplate, parent) {
    // A replaceable function, so the folder button can be driven without opening the real picker.
    folderChooser = [](const QString& start, QWidget* owner) { return CBrowseFolder().BrowseForFolder(start, owner); };
}

void CDlgSearchFile::SetTimes(const SYSTEMTIME& start, const SYSTEMTIME& end) {
    startTime_ = start;
    endTime_ = end;
    // Before OnCreateEx has run the edits are still null, so the times are only stored.
    if (IsCreated()) ApplyTimes();
}

void CDlgSearchFile::SetIOFilters(const QString* names, int* values, int count) {
    // A null array counts as no filters and the count is held to the box array, so 15 gives 12 and
    // -1 gives 0. The loops over filterCount_ therefore never reach a null values_.
    filterCount_ = names && values ? std::clamp(count, 0, kMaxFilters) : 0;
    // The captions are copied below, but the ticks stay in the caller's array, which is read when
    // the filters are applied and written on OK.
    values_ = values;
    for (int i = 0; i < filterCount_; ++i) names_[size_t(i)] = names[i];
    if (IsCreated()) ApplyFilters();
}

QCheckBox* CDlgSearchFile::FilterBox(int i) const {
    return i >= 0 && i < filterCount_ ? boxes_[size_t(i)] : nullptr;
}

int CDlgSearchFile::OnCreateEx() {
    const auto label = [this](LanguageTextId text, const QRect& rect) {
        auto* control = new QLabel(CLanguage::GetString(text), this);
        control->setGeometry(rect);
        MakeSearchControlWhite(control);
    };
    label(11102, TemplateRect(10, 26, 50, 10));
    start_ = new QDateTimeEdit(this);
    start_->setGeometry(TemplateRect(62, 24, 110, 13));
    label(11103, TemplateRect(10, 44, 50, 10));
    end_ = new QDateTimeEdit(this);
    end_->setGeometry(TemplateRect(62, 42, 110, 13));
    for (QDateTimeEdit* edit : {start_, end_}) {
        // In UTC each clock time exists once, so no daylight-saving jump can shift or refuse an
        // entered time.
        edit->setTimeSpec(Qt::UTC);
        edit->setDisplayFormat(QString::fromLatin1(kTimeFormat));
    }

    label(11182, TemplateRect(10, 62, 50, 10));
    folder_ = new QLineEdit(this);
    folder_->setReadOnly(true);
    folder_->setGeometry(TemplateRect(62, 60, 140, 13));
    browse_ = new CCxTextButton(0, this);
    browse_->SetImages();
    // Keeps Enter from taking the folder button as the default one.
    browse_->setAutoDefault(false);
    browse_->SetText(QStringLiteral("..."));
    browse_->move(TemplateRect(206, 60, 44, 14).topLeft());
    connect(browse_, &QPushButton::clicked, this, [this] { OnBrowseFolder(); });

    // Two columns of six.
    for (int i = 0; i < kMaxFilters; ++i) {
        auto* box = new QCheckBox(this);
        // Filter 7 gets column 7 / 6 = 1 and row 7 % 6 = 1, so x = 130 and y = 96 in template
        // units.
        box->setGeometry(TemplateRect(10 + (i / 6) * 120, 82 + (i % 6) * 14, 115, 12));
        MakeSearchControlWhite(box);
        // All twelve boxes are made up front; ApplyFilters shows those in use.
        box->hide();
        boxes_[size_t(i)] = box;
    }

    CreateOkCancelButtons(ok_, cancel_);
    ok_->SetText(CLanguage::GetString(10001));
    cancel_->SetText(CLanguage::GetString(10003));
    ok_->move(TemplateRect(70, 176, 50, 14).topLeft());
    cancel_->move(TemplateRect(140, 176, 50, 14).topLeft());
    return 0;
}

bool CDlgSearchFile::OnInitDialog() {
    CDlgPopupBase::OnInitDialog();
    setWindowTitle(CLanguage::GetString(11114));
    SetTitleText(CLanguage::GetString(11114));
    ApplyTimes();
    ApplyFilters();
    GrowControlsIntoFreeRoom(*this);
    return true;
}

void CDlgSearchFile::ApplyTimes() {
    start_->setDateTime(SystemTimeToDateTime(startTime_));
    end_->setDateTime(SystemTimeToDateTime(endTime_));
}

void CDlgSearchFile::ApplyFilters() {
    for (int i = 0; i < kMaxFilters; ++i) {
        QCheckBox* box = boxes_[size_t(i)];
        box->setVisible(i < filterCount_);
        if (i >= filterCount_) continue;
        box->setText(names_[size_t(i)]);
        box->setChecked(values_[i] != 0);
    }
}

void CDlgSearchFile::OnBrowseFolder() {
    const QString folder = folderChooser(CSetting::GetInstance()->GetLastFolder(), this);
    // An empty result leaves the folder and the captions as they were.
    if (!folder.isEmpty()) OnFolderChosen(folder);
}

void CDlgSearchFile::OnFolderChosen(const QString& folder) {
    folder_->setText(folder);
    if (!readIoNames_) return;
    ZIDERO_IO_NAME names{};
    // Any result but 1 keeps the old captions, though the folder text has already changed.
    if (readIoNames_(folder, names) != 1) return;
    for (int i = 0; i < kInputFilters && i < filterCount_; ++i) {
        const char* name = names.names[i];
        // The length is bounded by the array, as a name that fills it has no terminator.
        const std::string_view bytes(name, strnlen(name, sizeof names.names[i]));
        const QString read = QString::fromStdWString(core::DecodeDeviceText(bytes));
        // Only the box changes; names_ keeps the caller's caption, which a later ApplyFilters
        // would bring back.
        boxes_[size_t(i)]->setText(CCustomDef::GetInstance()->GetIoName(i, read));
    }
}

void CDlgSearchFile::OnOK() {
    for (int i = 0; i < filterCount_; ++i) values_[i] = boxes_[size_t(i)]->isChecked() ? 1 : 0;
    done(IDOK);
}

void RunFindFileDialog(CLumbraDlg* mainWindow, const SYSTEMTIME& start, const SYSTEMTIME& end,
                       const QString* ioNames, int* ioChecks, int count) {
    CDlgSearchFile dialog(mainWindow);
    if (mainWindow)
        dialog.SetMainWnd([mainWindow](const QString& folder, ZIDERO_IO_NAME& names) {
            return mainWindow->ReadIONamesFromFolder(folder, names);
        });
    dialog.SetTimes(start, end);
    dialog.SetIOFilters(ioNames, ioChecks, count);
    dialog.DoModal();
}
