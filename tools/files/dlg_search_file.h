// The find-file dialog in its least form: a day's start and end, a folder,
// and up to twelve input and event filters whose ticks OK hands back to the
// caller. It searches nothing. Choosing a folder relabels the first eight
// filters with the input names of that folder's recordings, read through
// the main window. Modal, no parent; GUI thread only.
#pragma once

#include <QString>

#include <array>
#include <functional>

#include "platform/core/win_types.h"
#include "media_source/zidero.h"
#include "ui/popups/dlg_popup_base.h"

class CCxTextButton;
class CLumbraDlg;
class QCheckBox;
class QDateTimeEdit;
class QLineEdit;

class CDlgSearchFile : public CDlgPopupBase {
public:
    static constexpr int kMaxFilters = 12;
    // Filters that a folder's input names relabel.
    static constexpr int kInputFilters = 8;
    static constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";
    // Fills the input names of the folder's first readable recording; 1
    // when names were read.
    using IoNameReader = std::function<int(const QString& folder, ZIDERO_IO_NAME& names)>;

    explicit CDlgSearchFile(QWidget* parent = nullptr);

    void SetMainWnd(IoNameReader reader) { readIoNames_ = std::move(reader); }
    void SetTimes(const SYSTEMTIME& start, const SYSTEMTIME& end);
    // At most 12 boxes, captioned by `names` and ticked by `values`, which
    // OK writes back and which must outlive the dialog's run.
    void SetIOFilters(const QString* names, int* values, int count);

    int OnCreateEx() override;
    bool OnInitDialog() override;
    void OnOK() override;

    // The folder button: the chooser opens at the last folder.
    void OnBrowseFolder();
    void OnFolderChosen(const QString& folder);
    // The folder picker; tests replace it.
    std::function<QString(const QString& start, QWidget* owner)> folderChooser;

    QDateTimeEdit* StartEdit() const { return start_; }
    QDateTimeEdit* EndEdit() const { return end_; }
    QLineEdit* FolderEdit() const { return folder_; }
    CCxTextButton* BrowseButton() const { return browse_; }
    // The box of filter i; null beyond the filters set.
    QCheckBox* FilterBox(int i) const;
    int FilterCount() const { return filterCount_; }

private:
    void ApplyFilters();
    void ApplyTimes();

    IoNameReader readIoNames_;
    SYSTEMTIME startTime_{};
    SYSTEMTIME endTime_{};
    std::array<QString, kMaxFilters> names_;
    int* values_ = nullptr;
    int filterCount_ = 0;

    QDateTimeEdit* start_ = nullptr;
    QDateTimeEdit* end_ = nullptr;
    QLineEdit* folder_ = nullptr;
    CCxTextButton* browse_ = nullptr;
    std::array<QCheckBox*, kMaxFilters> boxes_{};
    CCxTextButton* ok_ = nullptr;
    CCxTextButton* cancel_ = nullptr;
};

// What the main window's find-file command runs: the dialog over the two
// times and the filters, reading input names through `mainWindow` (none
// when it is null).
void RunFindFileDialog(CLumbraDlg* mainWindow, const SYSTEMTIME& start, const SYSTEMTIME& end,
                       const QString* ioNames, int* ioChecks, int count);
