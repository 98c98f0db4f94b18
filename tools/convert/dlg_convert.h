// The single conversion dialog: converts the time slot the wall shows into
// one MP4 or AVI file. The operator ticks channels, picks the sound channel,
// narrows the range and starts; the engine converts through CAVConvertor and
// reports on its own thread, which only posts to this dialog. Modeless, made
// once by the program as the wall's child. GUI thread only.
//
// State       | event                        | next       | done
// idle        | start, engine started        | converting | options disabled, button reads "stop"
// idle        | start, open or start refused | idle       | 11081 (nothing after a cancelled prompt)
// converting  | stop press / end / failure   | idle       | engine stopped and closed; 11082 or 11094
// converting  | exit button, OK to 11084     | idle       | stopped, hidden, no output left
// converting  | end while 11084 is open      | idle       | the question closes unanswered, then 11082 or 11094
// converting  | Esc                          | converting | hidden; the end still shows its message
// any         | destroyed with the wall      | -          | engine stopped and closed, no callback after
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/search/record_file_entry.h"
#include "outside/zentho/include/avplay.h"
#include "platform/gui/app_message.h"
#include "media_source/zidero.h"
#include "tools/convert/convert_progress.h"
#include "tools/convert/sound_file_player.h"
#include "ui/popups/app_message_box.h"
#include "ui/popups/dlg_popup_base.h"
#include "workspace/engine/av_convertor.h"

class CCxTextButton;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgConvert : public CDlgPopupBase, public MessageReceiver {
public:
    enum ControlId : int {
        kOutputFolder = 1001,
        kChangeFolder = 1002,
        kOpenFolder = 1006,
        kTarget = 1009,
        kOpenTarget = 1010,
        kStartStop = 1011,
        kProgress = 1014,
        kList = 1023,
        kRange = 1030,
        kFrom = 1032,
        kTo = 1033,
        kSound = 1034,
        kToolTip = 1040,
        kMp4 = 1310,
        kAvi = 1311,
        kDescription = 1234,
    };

    explicit CDlgConvert(QWidget* parent);
    ~CDlgConvert() override;

    // The main window (owner of the password prompt) and where the engine's
    // open-parameter block of the last check comes from.
    void SetMainWnd(QWidget* mainWindow, std::function<PlayOpenParam()> openParam);
    // Loads the slot's channels; ignored while converting.
    void SetFile(const RecordFileEntry& entry);
    bool IsConverting() const { return convertor_.IsOpen(); }

    // The start of a packed group: `rows` are the list rows of its channels.
    void StartConversion(const ZIDERO_FILE_GROUP& entry, const std::vector<int>& rows, int soundIndex);
    void StopConversion();

    // The controls' handlers.
    void OnStartStop();
    void OnChangeFolder();
    void OnOpenFolder();
    void OnOpenTarget();
    void OnListDoubleClick();

    int OnCreateEx() override;
    void OnOK() override {}
    void OnCancel() override;

    QWidget* Control(int id) const;
    QString OutputPath() const { return outputPath_; }
    QString SourcePath() const { return sourcePath_; }
    SoundFilePlayer& EndSound() { return sound_; }
    // The number of the latest start, which its progress messages carry.
    int ProgressRun() const { return progressContext_.run.load(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void FillSoundChoice();
    void OnCheckChanged();
    void SetConvertingState(bool converting);
    LRESULT OnProgress(AppMessage& message);

    QTreeWidget* list_ = nullptr;
    QLineEdit* range_ = nullptr;
    QLineEdit* toolTip_ = nullptr;
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
    QComboBox* soundChoice_ = nullptr;
    QRadioButton* mp4_ = nullptr;
    QRadioButton* avi_ = nullptr;
    QCheckBox* description_ = nullptr;
    QProgressBar* progress_ = nullptr;
    CCxTextButton* startStop_ = nullptr;
    QLineEdit* outputFolder_ = nullptr;
    CCxTextButton* changeFolder_ = nullptr;
    CCxTextButton* openFolder_ = nullptr;
    QLineEdit* target_ = nullptr;
    CCxTextButton* openTarget_ = nullptr;

    ZIDERO_FILE_GROUP entry_{};
    SYSTEMTIME recordingStart_{};
    SYSTEMTIME recordingEnd_{};
    QString sourcePath_;
    QString outputPath_;
    bool filling_ = false;
    int startOffset_ = 0;
    int duration_ = 0;
    QWidget* mainWindow_ = nullptr;
    std::function<PlayOpenParam()> openParam_;
    SoundFilePlayer sound_;
    WithdrawableQuestion stopQuestion_;
    ConvertProgressContext progressContext_;
    // Last: stopped and closed before anything it reports to goes.
    CAVConvertor convertor_;
};
