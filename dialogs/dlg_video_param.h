// The colour dialog of the video: saturation, brightness and contrast (hue is
// kept but hidden), the channels they apply to, and whether they are applied
// live, used for conversions and saved. While "apply live" is ticked every
// change posts one VideoParamRecord to the notify target; with "save" or
// "apply to conversion" ticked every change, and OK, stores the values in
// "Player.ini". User-interface thread only.
//
// Notices: texts set by code still reach OnEditChange (as an edit's change
// notice does), but positions and ticks set by code reach no handler, and
// nothing acts before the initialisation is complete. A slider step writes
// its edit, whose handler applies: one application per change.
#pragma once

#include <QDialog>

#include <array>
#include <optional>

#include "app/colour_adjust.h"
#include "app/video_param_record.h"
#include "platform/gui/app_message.h"
#include "ui/popups/message_box.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;

class CDlgVideoParam : public QDialog {
public:
    // Hue, saturation, brightness, contrast.
    static constexpr int kValues = 4;

    explicit CDlgVideoParam(QWidget* parent = nullptr);

    // The owner gives the message number its handler expects.
    void SetNotifyWindow(MessageTarget target, UINT message);

    int DoModal() { return exec(); }

    // Exchanges the controls first while the window is open; the channels
    // from the boxes, the values from the sliders, hue always 0.
    void GetLiveParams(std::array<int, 8>& flags, ColourAdjust& colour);
    // What OK saw: the ticked channels and the values; none before OK.
    std::optional<VideoParamRecord> AcceptedRecord() const { return accepted_; }

    void ResetToDefaults();
    void OnOK();
    void OnCancel() { done(IDCANCEL); }
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

    QCheckBox* ChannelBox(int i) const { return channels_[i]; }  // 0..7
    QCheckBox* FirstFourBox() const { return firstFour_; }
    QCheckBox* AllChannelsBox() const { return allChannels_; }
    QCheckBox* ConvertBox() const { return convert_; }
    QCheckBox* LiveBox() const { return live_; }
    QCheckBox* SaveBox() const { return save_; }
    QSlider* Slider(int i) const { return sliders_[i]; }
    QLineEdit* Edit(int i) const { return edits_[i]; }
    QPushButton* DefaultsButton() const { return defaults_; }

private:
    void OnInitDialog();
    void OnHScroll(int index);
    void OnEditChange(int index);
    void OnFirstFour();
    void OnAllChannels();
    // The edits into the edit values with their ranges (reported once, at
    // the first failure); the slider values always. False on a failure.
    bool Exchange();
    std::array<int, 8> ChannelFlags() const;
    void ApplyParams();
    void StoreParams();

    std::array<QCheckBox*, 8> channels_{};
    QCheckBox* firstFour_ = nullptr;
    QCheckBox* allChannels_ = nullptr;
    std::array<QSlider*, kValues> sliders_{};
    std::array<QLineEdit*, kValues> edits_{};
    QCheckBox* convert_ = nullptr;
    QCheckBox* live_ = nullptr;
    QCheckBox* save_ = nullptr;
    QPushButton* defaults_ = nullptr;

    MessageTarget notify_;
    UINT notifyMessage_ = 0;
    bool initialised_ = false;
    std::array<int, kValues> sliderValues_{};
    std::array<int, kValues> editValues_{};
    std::optional<VideoParamRecord> accepted_;
};
