// The main window's log page: a recorder's own event logs, read from a folder
// through the playback engine and avsrc_multi, sorted, numbered, filtered by
// kind and time range and coloured by kind; or the player's operation log,
// listed by user and time range. Either list goes to a workbook; the built-in
// administrator may show the database file and import another one; a double
// click on a recorder row asks the main window to play that moment
// (WM_PLAYER_LOG_PLAY, sent). The event list is filled only by a search and
// kept until the next one, so the kind boxes and colours rebuild the rows
// without reading the folder again. User-interface thread only; the engine's
// event callbacks come before its search call returns.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

#include "outside/zentho/include/avplay.h"
#include "platform/gui/app_message.h"
#include "media_source/zidero.h"
#include "tools/log/list_sheet_export.h"

class CColorPicker;
class CCxButton;
class CXListCtrl;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;

class CDlgPanelLog : public QWidget, public MessageReceiver {
public:
    // Control ids of the page.
    enum : int {
        kModeList = 1141,
        kTimeOfStart = 1194,
        kTimeOfEnd = 1196,
        kSearch = 1232,
        kAlarmBox = 1234,
        kOperationBox = 1235,
        kSystemBox = 1236,
        kRangeBox = 1237,
        kOperationList = 1248,
        kKindCaption = 1250,
        kDateOfStart = 1251,
        kDateOfEnd = 1252,
        kOperationColour = 1254,
        kSystemColour = 1255,
        kAlarmColour = 1256,
        kExport = 1258,
        kRecorderList = 1267,
        kUserList = 1269,
        kUserCaption = 1270,
        kImportDb = 1306,
        kOpenDbFolder = 1307,
    };
    // Item data of the all-users entry of the user list.
    static constexpr int kAllUsers = 9999;
    // Height of the band of controls above the lists.
    static constexpr int kBandHeight = 100;

    // `mainWindow` receives WM_PLAYER_LOG_PLAY. The page starts at once: the
    // colour pickers report their colours back to it once its events run.
    CDlgPanelLog(MessageReceiver& mainWindow, QWidget* parent = nullptr);
    ~CDlgPanelLog() override;

    // The control of an id above; null for another id.
    QWidget* GetDlgItem(int id) const;

    void ShowMode(bool operation);
    void OnSearch();
    void RefillRecorderList();
    void FillRecorderList();
    bool IsEventShown(const ZIDERO_EVENT_INFO& event) const;
    // Appends the event's row when it is shown.
    void AddEventRow(const ZIDERO_EVENT_INFO& event);
    void OnLogColor(int kind, COLORREF colour);
    void ApplyLogColors();
    void InitOperationList();
    void InitUserCombo();
    void GetTimeRange(SYSTEMTIME& start, SYSTEMTIME& end) const;
    // True when the range is off or its end is not before its start; else
    // tells the user and refuses.
    bool CheckTimeRange();
    void QueryOperationLog();
    // The chosen folder ending in '/', empty when cancelled or refused.
    QString BrowseLogFolder();
    static void OnEventFound(const ZIDERO_EVENT_INFO* event, void* user);
    // Row -1 (below the rows) does nothing.
    void OnRecorderListDblClk(int row);
    void OnExportSheet();
    void OnOpenDbFolder();
    void OnImportDb();

    const std::vector<ZIDERO_EVENT_INFO>& Events() const { return events_; }
    const PlayOpenParam& OpenParam() const { return openParam_; }

    // Choosers the page asks; tests replace them. (start folder, owner) ->
    // folder; (filter) -> existing file; and the workbook's save chooser.
    std::function<QString(const QString& start, QWidget* owner)> folderChooser;
    std::function<QString(const QString& filter)> openFileChooser;
    CListSheetExport::SaveChooser saveChooser;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Enter and Escape stay with the page, so they never close the window
    // that hosts it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The kind boxes and the range as they stand, read once per fill.
    struct EventFilter {
        bool kinds[4] = {false, false, false, false};
        bool ranged = false;
        int64_t from = 0;
        int64_t to = 0;
        bool ShowsKind(uint32_t kind) const;
        bool ShowsKey(int64_t unixSeconds) const;
        bool Shows(const ZIDERO_EVENT_INFO& event) const;
    };
    EventFilter CurrentFilter() const;
    void CreateControls();
    void InitRecorderList();
    void Layout();
    bool IsOperationMode() const;
    void OnCommand(WPARAM id);

    MessageReceiver& mainWindow_;
    PlayOpenParam openParam_{};
    std::vector<ZIDERO_EVENT_INFO> events_;
    std::map<int, QWidget*> controls_;

    QComboBox* modeList_ = nullptr;
    QLabel* kindCaption_ = nullptr;
    QCheckBox* alarmBox_ = nullptr;
    QCheckBox* operationBox_ = nullptr;
    QCheckBox* systemBox_ = nullptr;
    CColorPicker* alarmColour_ = nullptr;
    CColorPicker* operationColour_ = nullptr;
    CColorPicker* systemColour_ = nullptr;
    QCheckBox* rangeBox_ = nullptr;
    QDateEdit* dateOfStart_ = nullptr;
    QDateTimeEdit* timeOfStart_ = nullptr;
    QDateEdit* dateOfEnd_ = nullptr;
    QDateTimeEdit* timeOfEnd_ = nullptr;
    CCxButton* search_ = nullptr;
    CCxButton* export_ = nullptr;
    CCxButton* openDbFolder_ = nullptr;
    CCxButton* importDb_ = nullptr;
    CXListCtrl* recorderList_ = nullptr;
    CXListCtrl* operationList_ = nullptr;
    QComboBox* userList_ = nullptr;
    QLabel* userCaption_ = nullptr;
};
