// The system page of the settings window: language, video cells, map
// options, the four on-screen texts of the video, 16-bit drawing, the
// watermark check, the I-frame interval and the screen resolution. It reads
// every value when made and writes only on its OK, after checking the
// ranges; a language, map type or resolution change asks for a restart and
// closes the main window. A box that cannot show its stored value shows no
// choice, and OK writes that value back unchanged. User-interface thread only.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <map>

#include "dialogs/settings_calls.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class CConfigDlg : public QDialog {
public:
    // The ends the page gives its window: OK closes it with IDOK, cancel
    // with IDCANCEL.
    using EndWindow = std::function<void(int result)>;

    CConfigDlg(const SettingsCalls& calls, EndWindow endWindow, QWidget* parent = nullptr);

    void OnInitDialog();
    void OnOK();
    void OnCancel();
    void reject() override { OnCancel(); }
    void accept() override { OnOK(); }

    void OnClearPassword();
    void OnCellsChange(int index);
    void OnAssociation();
    void OnUserManager();
    void OnMapAddOn();

    // Selects the first item whose data is `value`; false and no change when none is.
    static bool SelectByItemData(QComboBox* combo, int value);

    // The control of a template id, null when there is none.
    QWidget* Control(int id) const;
    template <typename T>
    T* Ctrl(int id) const {
        return dynamic_cast<T*>(Control(id));
    }

private:
    // One on-screen text: its check box, its position box and its two offsets.
    struct Overlay {
        int checkId, positionId, leftId, topId;
        int shown, position, left, top;
    };

    void CreateControls();
    template <typename T>
    T* Add(int id, T* control);
    // Checks and offsets into the fields; false after the message.
    bool ExchangeFields();
    bool CheckRanges();
    void StoreValues();
    // The box's choice, or the stored value when it shows none.
    static int ChosenOr(const QComboBox* combo, int stored);

    SettingsCalls calls_;
    EndWindow endWindow_;
    std::map<int, QWidget*> controls_;

    int fixGps_, trackGps_, rgb16_, watermark_;
    Overlay overlays_[4];
    int maxIFrame_ = 0;
    int mapLoadPos_;
    QString mapIp_;
    int mapPort_;
    QString mapKey_;
    int languageAtStart_ = -1;
    int processorCount_ = 0;
    // What the boxes may be unable to show.
    int storedMapType_ = 0;
    int storedWndNum_ = 0;
    int storedMoniParam_ = 0;
};
