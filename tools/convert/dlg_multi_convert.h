// The batch conversion dialog: lists every channel of every added group as a
// checked row, lets the operator uncheck rows, narrow each group's range and
// pick its sound channel and format, then hands the groups to converter
// processes through ConvertScheduler while the rows show their progress.
// In combine mode the engine instead joins the groups' recordings into one
// AVI per channel position through CAVCombineMulti, the bar showing its
// progress. Modal, built on the caller's stack. GUI thread only; the
// scheduler's events and the engine's combine callback only post to this
// window.
//
// Conversion mode:
// state   | event                                   | next    | done
// idle    | start, no checked row                   | idle    | 11088
// idle    | start, no segment                       | idle    | 11094
// idle    | start                                   | running | outputs disabled, button reads 11060
// running | start (stop) / Cancel                   | idle    | scheduler stopped, timer 1300 killed
// running | every group ended or skipped            | idle    | stopped; 11094 after a failure, else 11082
// Combine mode:
// idle    | start, the engine refuses               | idle    | 11081, combine closed, button reads 11228
// idle    | start                                   | running | outputs disabled, button reads 11229
// running | start (stop) / Cancel                   | idle    | combine stopped and closed, button reads 11228
// running | the engine's end                        | idle    | closed; 11231 after a failure, else 11232
#pragma once

#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/search/record_file_entry.h"
#include "outside/zentho/include/avplay.h"
#include "platform/gui/app_message.h"
#include "media_source/zidero.h"
#include "tools/convert/convert_scheduler.h"
#include "ui/popups/dlg_popup_base.h"
#include "workspace/engine/av_combine_multi.h"
#include "workspace/engine/av_convertor.h"

class CCxTextButton;
class CSuperList;
class QCheckBox;
class QLineEdit;
class QProgressBar;

// The record of WM_CONVERT_TASK_REPORT (wParam state, lParam value): reports
// of an earlier batch still queued when a new one starts are dropped.
struct ConvertTaskReport {
    int batch = 0;
    int key = 0;
    bool skipped = false;  // a group without checked rows, counted as ended
};

class CDlgMultiConvert;

// One per group in conversion mode, made at initialisation: the group's
// identity, a conversion handle that is never opened (the converters do the
// work), beside its key.
struct ConvertTaskContext {
    CDlgMultiConvert* dialog = nullptr;
    CAVConvertor* convertor = nullptr;
    int key = 0;
};

// The record of WM_COMBINE_REPORT (wParam state, lParam value): reports of
// an earlier combine still queued are dropped.
struct CombineReport {
    int batch = 0;
};

class CDlgMultiConvert : public CDlgPopupBase, public MessageReceiver {
public:
    enum ControlId : int {
        kStart = 1,
        kCancel = 2,
        kBrowse = 1002,
        kProgress = 1014,
        kListCheck = 1234,
        kHiddenCheck = 1235,
        kCheckAll = 1236,
        kMute = 1237,
        kList = 1302,
        kOutputLabel = 1303,
        kOutputFolder = 1304,
        kOpen = 1305,
        kDescription = 1335,
    };
    enum CellKind : int { kChannelChoice = 2, kTimeEditor = 3, kFormatChoice = 4, kNoEditor = 5 };
    static constexpr UINT WM_CONVERT_TASK_REPORT = WM_USER + 4660;
    static constexpr UINT WM_COMBINE_REPORT = WM_USER + 4661;
    // Groups combined without a word; each one past them is told with 11245.
    static constexpr int kCombineGroupsWithoutWarning = 6;
    static constexpr int TIMER_CONVERT_STATUS = 1300;

    // `converterPath` is the converter program, by absolute path.
    explicit CDlgMultiConvert(QWidget* parent, std::string converterPath = DefaultConverterPath());
    ~CDlgMultiConvert() override;

    static std::string DefaultConverterPath();
    // The latest constructed dialog still alive; the list's editor query
    // reaches the dialog through it.
    static CDlgMultiConvert* LatestInstance();

    // Before the modal run; a second call with the same key replaces the group.
    void AddFileEntry(int key, const RecordFileEntry& entry);
    void SetMainWnd(QWidget* mainWindow) { mainWindow_ = mainWindow; }
    QWidget* MainWnd() const { return mainWindow_; }
    // Combine mode instead of conversion; before Create.
    void SetCombineMode(bool combine) { combineMode_ = combine; }
    bool IsCombineMode() const { return combineMode_; }
    // Where the engine's open-parameter block comes from at each start.
    void SetOpenParamSource(std::function<PlayOpenParam()> source) { openParam_ = std::move(source); }
    // How many converters run at once; the processor count unless set before Create.
    void SetPlaces(int places) { places_ = places; }

    int GetCellKind(int row, int column) const;
    void OnCellEditDone(int row, int column, int kind);
    void OnCheckAll();
    void OnBrowse();
    void OnOpen();
    void PollStatus();

    int OnCreateEx() override;
    void OnOK() override;
    void OnCancel() override;

    bool IsRunning() const { return running_; }
    int CurrentBatch() const { return batch_; }
    CSuperList* List() const { return list_; }
    QWidget* Control(int id) const;
    ConvertScheduler* Scheduler() const { return scheduler_.get(); }
    bool StatusTimerActive() const { return statusTimer_.isActive(); }
    // The group's context; null in combine mode or for an unknown key.
    const ConvertTaskContext* TaskContextOf(int key) const;

private:

    void CreateControls();
    void FillRows();
    void FitColumnsToRows();
    void BuildTaskContexts();
    void StartConvert();
    void StopConvert();
    void StartCombine();
    void StopCombine();
    // The checked rows of the group whose first row is `first`, from it on:
    // their paths (column 2) and channels (column 1 less one).
    int CombineRowsOf(int first, char paths[16][260], int channels[16]) const;
    // One ".avi" per position of the lowest-key group, in the output folder.
    void CombineOutputs(char outputs[16][260]) const;
    static void OnCombineProgress(int state, int value, void* context);
    LRESULT OnCombineReport(AppMessage& message);
    void EnableOutputControls(bool enable);
    BatchSnapshot TakeSnapshot(bool& anyChecked) const;
    ConvertSchedulerEvents SchedulerEvents();
    LRESULT OnConvertTaskReport(AppMessage& message);
    int FirstRowOf(int key) const;
    const ZIDERO_FILE_GROUP* GroupOfRow(int row) const;

    const std::string converterPath_;
    int places_ = 0;
    std::map<int, ZIDERO_FILE_GROUP> groups_;  // ascending key
    QWidget* mainWindow_ = nullptr;
    std::function<PlayOpenParam()> openParam_;
    bool combineMode_ = false;
    bool running_ = false;
    int finished_ = 0;
    bool failed_ = false;
    int batch_ = 0;
    // Per group in key order, and each wrapper's context.
    std::vector<std::unique_ptr<CAVConvertor>> convertors_;
    std::map<const CAVConvertor*, ConvertTaskContext> contexts_;

    CSuperList* list_ = nullptr;
    CCxTextButton* start_ = nullptr;
    CCxTextButton* cancel_ = nullptr;
    CCxTextButton* open_ = nullptr;
    CCxTextButton* browse_ = nullptr;
    QLineEdit* outputFolder_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QCheckBox* listCheck_ = nullptr;
    QCheckBox* checkAll_ = nullptr;
    QCheckBox* description_ = nullptr;
    QTimer statusTimer_;
    // What the engine's combine callback is given; outlives the combine.
    struct CombineCallbackContext {
        MessageTarget target;
        int batch = 0;
    } combineContext_;
    CAVCombineMulti combine_;
    // Last: stopped, its converters ended and its segment unlinked first.
    std::unique_ptr<ConvertScheduler> scheduler_;
};
