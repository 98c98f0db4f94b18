/*
 * Edits the picture colours and the channels they apply to, with a slider and an edit for each
 * value. Both ways of changing a value meet in OnEditChange: a slider move writes its edit, and
 * the edit's notice sets the slider and calls ApplyParams. ApplyParams reads the controls through
 * Exchange, then stores the values, posts them to the notify target, or both, as the boxes say.
 * The flag initialised_ blocks these handlers while code fills the controls. The slider values are
 * what is stored and posted; the edit values serve the range check.
 */
#include "dialogs/dlg_video_param.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "app/language.h"
#include "app/setting.h"
#include "dialogs/template_rect.h"
#include "ui/popups/data_exchange.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/popups/message_box.h"

namespace {

const QSize kVideoParamTemplate(316, 271);

// One row of controls: the control IDs, the label's text and the inclusive range, which the slider
// and the check in Exchange share.
struct ColourControl {
    int slider, edit, label;
    LanguageTextId text;
    int min, max;
};
// Hue, saturation, brightness, contrast.
constexpr ColourControl kColourControls[CDlgVideoParam::kValues] = {
    {1311, 1313, 1312, 11190, 0, 360},
    {1315, 1316, 1314, 11191, 0, 255},
    {1318, 1319, 1317, 11192, -255, 255},
    {1321, 1322, 1320, 11193, -100, 100},
};

// Hue is replaced by 0 here, so whatever its hidden slider holds is neither stored nor posted.
ColourAdjust ColourAdjustOf(const std::array<int, CDlgVideoParam::kValues>& values) {
    return ColourAdjust{0, values[1], values[2], values[3]};
}

// Leading blanks, an optional sign and the digits that follow; anything else
// reads 0, as the edit's number was always read.
int LeadingNumber(const QString& text) {
    // "12ab" gives 12, while "" and "-" give 0. strtol stops at the limits of long, and the clamp
    // covers platforms where long is wider than int.
    const long value = std::strtol(text.toLatin1().constData(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(),
                                             std::numeric_limits<int>::max()));
}

}  // namespace

CDlgVideoParam::CDlgVideoParam(QWidget* parent) : QDialog(parent) {
    setFixedSize(TemplateRect(0, 0, kVideoParamTemplate.width(), kVideoParamTemplate.height()).size());

    auto* group = new QGroupBox(CLanguage::GetString(10004), this);
    SetDlgCtrlID(group, 1324);
    group->setGeometry(TemplateRect(7, 7, 302, 72));
    for (int i = 0; i < 8; ++i) {
        channels_[i] = new QCheckBox(this);
        // Two rows of four boxes: i = 5 falls in column 1 of row 1, at x = 15 + 72 = 87 and y = 20
        // + 16 = 36 in template units.
        channels_[i]->setGeometry(TemplateRect(15 + (i % 4) * 72, 20 + (i / 4) * 16, 66, 12));
    }
    firstFour_ = new QCheckBox(this);
    firstFour_->setGeometry(TemplateRect(15, 54, 100, 12));
    allChannels_ = new QCheckBox(this);
    allChannels_->setGeometry(TemplateRect(123, 54, 100, 12));

    for (int i = 0; i < kValues; ++i) {
        const ColourControl& control = kColourControls[i];
        // Rows are 26 units apart: contrast, i = 3, has its label at 90 + 78 = 168, its slider at
        // 165 and its edit at 166.
        const int y = 90 + i * 26;
        auto* label = new QLabel(CLanguage::GetString(control.text), this);
        label->setGeometry(TemplateRect(10, y, 52, 10));
        sliders_[i] = new QSlider(Qt::Horizontal, this);
        sliders_[i]->setGeometry(TemplateRect(64, y - 3, 178, 15));
        sliders_[i]->setRange(control.min, control.max);
        sliders_[i]->setTickPosition(QSlider::NoTicks);
        edits_[i] = new QLineEdit(this);
        edits_[i]->setGeometry(TemplateRect(250, y - 2, 48, 14));
        SetDlgCtrlID(label, control.label);
        SetDlgCtrlID(sliders_[i], control.slider);
        SetDlgCtrlID(edits_[i], control.edit);
        // The hidden controls still exist, so the loops over all four values need no special case.
        if (i == 0) {  // hue is kept but not offered
            for (QWidget* hidden : {static_cast<QWidget*>(label), static_cast<QWidget*>(sliders_[i]),
                                    static_cast<QWidget*>(edits_[i])})
                hidden->hide();
        }
        // actionTriggered comes from user actions and not from setValue, so OnEditChange can move
        // the slider without starting a loop. textChanged, in contrast, also follows a setText
        // from code.
        connect(sliders_[i], &QSlider::actionTriggered, this, [this, i] { OnHScroll(i); });
        connect(edits_[i], &QLineEdit::textChanged, this, [this, i] { OnEditChange(i); });
    }
    // Hue and saturation take digits only, so "300" can be typed and reported.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    edits_[0]->setValidator(digits);
    edits_[1]->setValidator(digits);

    live_ = new QCheckBox(CLanguage::GetString(11194), this);
    live_->setGeometry(TemplateRect(10, 196, 200, 12));
    convert_ = new QCheckBox(CLanguage::GetString(11195), this);
    convert_->setGeometry(TemplateRect(10, 211, 200, 12));
    save_ = new QCheckBox(CLanguage::GetString(11197), this);
    save_->setGeometry(TemplateRect(10, 226, 200, 12));

    defaults_ = new QPushButton(CLanguage::GetString(10649), this);
    defaults_->setGeometry(TemplateRect(140, 250, 50, 14));
    // Only OK may be the default button, so that Enter in an edit does not reset the values or
    // cancel.
    defaults_->setAutoDefault(false);
    auto* ok = new QPushButton(CLanguage::GetString(10001), this);
    ok->setGeometry(TemplateRect(200, 250, 50, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(CLanguage::GetString(10003), this);
    cancel->setGeometry(TemplateRect(256, 250, 50, 14));
    cancel->setAutoDefault(false);

    const int ids[] = {1237, 1238, 1239, 1240, 1241, 1242, 1243, 1244};
    for (int i = 0; i < 8; ++i) {
        SetDlgCtrlID(channels_[i], ids[i]);
        // clicked is not sent for setChecked, so filling the boxes from code applies nothing.
        connect(channels_[i], &QCheckBox::clicked, this, [this] { ApplyParams(); });
    }
    SetDlgCtrlID(firstFour_, 1245);
    SetDlgCtrlID(allChannels_, 1246);
    SetDlgCtrlID(convert_, 1235);
    SetDlgCtrlID(live_, 1236);
    SetDlgCtrlID(save_, 1234);
    SetDlgCtrlID(defaults_, 3);
    SetDlgCtrlID(ok, IDOK);
    SetDlgCtrlID(cancel, IDCANCEL);
    connect(firstFour_, &QCheckBox::clicked, this, [this] { OnFirstFour(); });
    connect(allChannels_, &QCheckBox::clicked, this, [this] { OnAllChannels(); });
    // This choice is saved at the click itself and stays saved when the dialog is cancelled.
    connect(convert_, &QCheckBox::clicked, this,
            [this](bool on) { CSetting::GetInstance()->SetVideoConvert(on ? 1 : 0); });
    connect(defaults_, &QPushButton::clicked, this, [this] { ResetToDefaults(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });

    OnInitDialog();
}

// Fills the controls from the settings. The flag is set last, because each setText on the way
// reaches OnEditChange, which would otherwise apply and perhaps store a half-filled dialog.
void CDlgVideoParam::OnInitDialog() {
    setWindowTitle(CLanguage::GetString(11196));
    CSetting* setting = CSetting::GetInstance();
    convert_->setChecked(setting->GetVideoConvert() != 0);
    live_->setChecked(true);
    save_->setChecked(false);

    std::array<int, 8> flags{};
    ColourAdjust colour;
    setting->GetVideoParams(flags, colour);
    sliderValues_ = {colour.hue, colour.saturation, colour.brightness, colour.contrast};
    for (int i = 0; i < kValues; ++i) {
        sliders_[i]->setValue(sliderValues_[i]);
        edits_[i]->setText(QString::number(sliderValues_[i]));
    }
    editValues_ = sliderValues_;
    const QString channel = CLanguage::GetString(10004);
    for (int i = 0; i < 8; ++i) {
        channels_[i]->setText(channel + QString::number(i + 1));
        channels_[i]->setChecked(flags[i] != 0);
    }
    firstFour_->setText(CLanguage::GetString(20116));
    allChannels_->setText(CLanguage::GetString(20117));
    firstFour_->setChecked(false);
    allChannels_->setChecked(false);
    initialised_ = true;
}

// Message number 0, the initial value, means that nobody is notified, and ApplyParams then posts
// nothing.
void CDlgVideoParam::SetNotifyWindow(MessageTarget target, UINT message) {
    notify_ = std::move(target);
    notifyMessage_ = message;
}

bool CDlgVideoParam::Exchange() {
    // The sliders are read first and completely, so their values are current even when an edit is
    // refused below.
    for (int i = 0; i < kValues; ++i) sliderValues_[i] = sliders_[i]->value();
    for (int i = 0; i < kValues; ++i) {
        int value = 0;
        if (!ExchangeInt(edits_[i], value)) return false;
        // With "300" typed for saturation the slider has stopped at 255, but the edit still reads
        // 300 and fails the range 0 to 255. That edit's stored value and those after it then keep
        // their previous contents.
        if (!CheckIntRange(edits_[i], value, kColourControls[i].min, kColourControls[i].max))
            return false;
        editValues_[i] = value;
    }
    return true;
}

std::array<int, 8> CDlgVideoParam::ChannelFlags() const {
    std::array<int, 8> flags{};
    for (int i = 0; i < 8; ++i) flags[i] = channels_[i]->isChecked() ? 1 : 0;
    return flags;
}

// A refused edit does not stop the caller: the result of Exchange is ignored and the slider values
// are returned.
void CDlgVideoParam::GetLiveParams(std::array<int, 8>& flags, ColourAdjust& colour) {
    Exchange();
    flags = ChannelFlags();
    colour = ColourAdjustOf(sliderValues_);
}

void CDlgVideoParam::StoreParams() {
    CSetting::GetInstance()->SetVideoParams(ChannelFlags(), ColourAdjustOf(sliderValues_));
}

void CDlgVideoParam::ApplyParams() {
    // Ignores changes made by code while the dialog is being filled or reset.
    if (!initialised_) return;
    Exchange();  // a refused edit is reported; the sliders count regardless
    if (save_->isChecked() || convert_->isChecked()) StoreParams();
    // Posting and storing are independent: a change can be shown live without being saved, or
    // saved without being shown.
    if (live_->isChecked() && notifyMessage_ != 0)
        PostAppMessage(notify_, notifyMessage_, 0, 0,
                       MakePayload<VideoParamRecord>(VideoParamRecord{ChannelFlags(), ColourAdjustOf(sliderValues_)}));
}

void CDlgVideoParam::OnHScroll(int index) {
    if (!initialised_) return;
    // During actionTriggered the slider's position has already moved but its value has not, so
    // value() would give the number before the step.
    const QString text = QString::number(sliders_[index]->sliderPosition());
    // The edit's handler applies the change.
    if (edits_[index]->text() != text) edits_[index]->setText(text);
}

void CDlgVideoParam::OnEditChange(int index) {
    if (!initialised_) return;
    // setValue limits the number to the slider's range: "-300" for brightness puts the slider at
    // -255 and leaves the text alone.
    sliders_[index]->setValue(LeadingNumber(edits_[index]->text()));
    ApplyParams();
}

void CDlgVideoParam::OnFirstFour() {
    // Ticks channels 1 to 4 and clears 5 to 8. Nothing is applied here; the new ticks go out with
    // the next change or with OK.
    for (int i = 0; i < 8; ++i) channels_[i]->setChecked(i < 4);
}

void CDlgVideoParam::OnAllChannels() {
    // As with the first four, the ticks take effect at the next change or at OK.
    for (QCheckBox* box : channels_) box->setChecked(true);
}

void CDlgVideoParam::ResetToDefaults() {
    // The edits' handlers would apply once per edit: fill them quietly,
    // then apply once.
    initialised_ = false;
    sliderValues_ = {};
    for (int i = 0; i < kValues; ++i) {
        sliders_[i]->setValue(0);
        edits_[i]->setText(QStringLiteral("0"));
    }
    // Must be set again before ApplyParams, which does nothing while the flag is false.
    initialised_ = true;
    ApplyParams();
}

void CDlgVideoParam::OnOK() {
    // A refused edit keeps the dialog open, and neither the settings nor the accepted record is
    // touched.
    if (!Exchange()) return;
    // Ticks made after the last change would otherwise lose the values.
    if (save_->isChecked() || convert_->isChecked()) StoreParams();
    // Set before done(), so the record is ready when DoModal returns.
    accepted_ = VideoParamRecord{ChannelFlags(), ColourAdjustOf(sliderValues_)};
    done(IDOK);
}
