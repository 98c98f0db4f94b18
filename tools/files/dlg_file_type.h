// The file panel's criteria column: buttons that ask the main window to
// open a record file or a folder, the time range (two dates, two times),
// one check box per alarm type beside the all-types box, the search button
// and, below them, the file list. Every action becomes a message to the
// main window, which opens, filters and hands the results back; the page
// only keeps the criteria. It also asks what to do with a volume that was
// mounted. User-interface thread only.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

#include "app/alarm_type_mgr.h"
#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"
#include "platform/gui/device_notices.h"
#include "tools/files/file_list_tools.h"
#include "tools/files/type_selection.h"
#include "workspace/base/event_rows.h"

class CCxButton;
class CCxTextButton;
class CDlgFileList;
class CWndCalendar;
class QCheckBox;
class QDateEdit;
class QDateTimeEdit;
class QGroupBox;
class QLabel;

// What the criteria page reaches of the main window.
struct CriteriaLinks {
    // Gets the open and search requests.
    MessageTarget mainWindow;
    // Is sent the drive messages; null for none.
    MessageReceiver* mainReceiver = nullptr;
    // Whether the main window's busy window is shown (the calendar asks).
    std::function<bool()> isBusy;
};

class CDlgFileType : public QWidget {
public:
    enum : int {
        kSelectFile = 1216,
        kSearch = 1232,
        kSelectFolder = 1259,
        kEndTime = 1196,
        kStartTime = 1194,
        kStartDate = 1217,
        kEndDate = 1195,
        kTimeGroup = 1275,
        kStartLabel = 1273,
        kEndLabel = 1274,
        kFolderGroup = 1276,
        kTypeGroup = 1277,
        kFirstTypeBox = 301,
        kCalendar = 600,
    };
    static constexpr COLORREF kBackground = 0xF1EBE8;
    static constexpr COLORREF kEdgeLine = 0x707070;

    CDlgFileType(FileListTools& tools, CriteriaLinks links, QWidget* parent = nullptr);
    ~CDlgFileType() override;

    // Always empty: folders are chosen through the main window's command.
    QString GetFolderPath() const { return folder_; }
    // The type boxes and the search button.
    void EnableSearch(bool on);
    // The start from the start date and the start time (its day of week and
    // milliseconds included), the end likewise; no order is checked.
    void GetTimeRange(SYSTEMTIME& start, SYSTEMTIME& end) const;
    // The codes of the selected boxes; {kAllAlarmTypes} for all or none.
    std::vector<AlarmTypeCode> GetCheckedAlarmTypes() const;
    // The found types (code to name); a non-empty map replaces the columns.
    // Either way the boxes are laid out again and every type is selected.
    void SetAlarmTypeList(const EventRowMap& types);
    // A volume came or went: an arrival asks whether to copy or open it.
    void OnDeviceChange(WPARAM event, const DeviceNotice& notice);

    void OnButtonSelFile();
    void OnButtonSelFolder();
    void OnButtonSearch();
    // A click on type box `index` (the box itself never ticks).
    void OnTypeBox(int index);

    CDlgFileList& FileList() const { return *fileList_; }
    CWndCalendar& Calendar() const { return *calendar_; }
    const std::vector<AlarmTypeColumn>& Columns() const { return columns_; }
    QCheckBox* TypeBox(int index) const;
    QWidget* Control(int id) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CreateControls();
    void SetTimeDefaults();
    void ApplyBoxTexts();
    void ApplyMarks();
    void LayoutTypeBoxes();
    // At `at`, or further right when the select-file button grew to its caption.
    void PlaceSelectFolder(POINT at);

    FileListTools& tools_;
    CriteriaLinks links_;
    QFont labelFont_;
    QString folder_;
    std::vector<AlarmTypeColumn> columns_;
    TypeSelection selection_;

    CDlgFileList* fileList_ = nullptr;
    CWndCalendar* calendar_ = nullptr;
    QDateTimeEdit* endTime_ = nullptr;
    QDateTimeEdit* startTime_ = nullptr;
    QDateEdit* startDate_ = nullptr;
    QDateEdit* endDate_ = nullptr;
    CCxTextButton* selectFile_ = nullptr;
    CCxTextButton* search_ = nullptr;
    CCxButton* selectFolder_ = nullptr;
    QGroupBox* folderGroup_ = nullptr;
    QGroupBox* timeGroup_ = nullptr;
    QGroupBox* typeGroup_ = nullptr;
    QLabel* startLabel_ = nullptr;
    QLabel* endLabel_ = nullptr;
    std::array<QCheckBox*, TypeSelection::kBoxCount> boxes_{};
};
