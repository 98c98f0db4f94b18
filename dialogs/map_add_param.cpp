/*
 * Shows a popup that edits four caller-owned values through pointers. SetTargets comes first,
 * OnCreateEx then builds and places the controls, and OnInitDialog fills them from the pointed-to
 * values. User edits set the changed flag, and OnOK validates the port and writes the values back
 * only if that flag is set. The pointers are kept for the whole run, so the values must outlive
 * it. The selected list item decides which fields are enabled.
 */
#include "dialogs/map_add_param.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <array>
#include <initializer_list>

#include "app/language.h"
#include "dialogs/template_rect.h"
#include "ui/skin/cx_text_button.h"
#include "ui/popups/data_exchange.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/popups/wnd_popo_title.h"
#include "ui/popups/message_box.h"

namespace {

const QSize kMapAddParamTemplate(196, 130);

// Up to four dot-separated fields of 0..255, any of them still empty.
const QRegularExpression& DottedAddressPattern() {
    // Every field is optional, so half-typed text such as "10..3" matches and the validator lets
    // the user pass through it. The empty text matches as well. "256", "01" and a fourth dot do
    // not.
    static const QRegularExpression pattern(QStringLiteral(
        "^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])?\\.){0,3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])?$"));
    return pattern;
}

}  // namespace

std::optional<QString> ReadDottedAddress(const QString& text) {
    if (!DottedAddressPattern().match(text).hasMatch()) return std::nullopt;
    QStringList fields = text.split(u'.');
    while (fields.size() < 4) fields << QString();
    for (QString& field : fields)
        if (field.isEmpty()) field = QStringLiteral("0");
    return fields.join(u'.');
}

CMApAddParam::CMApAddParam(QWidget* parent) : CDlgPopupBase(kMapAddParamTemplate, parent) {}

// Only stores the pointers. InitControls reads through them and OnOK writes through them, and both
// skip a value whose pointer is null.
void CMApAddParam::SetTargets(int* loadMode, QString* address, int* port, QString* key) {
    targetLoadMode_ = loadMode;
    targetAddress_ = address;
    targetPort_ = port;
    targetKey_ = key;
}

int CMApAddParam::OnCreateEx() {
    setWindowTitle(CLanguage::GetString(10658));
    SetTitleText(windowTitle());
    auto* group = new QGroupBox(this);
    // The group's panel starts below the title strip, whose caption it
    // would otherwise cover.
    QRect groupPlace = TemplateRect(6, 12, 184, 92);
    // setTop moves the top edge and keeps the bottom, so a tall title strip makes the panel
    // shorter instead of pushing it down over the buttons.
    groupPlace.setTop(std::max(groupPlace.top(), TitleBar()->geometry().bottom() + 3));
    group->setGeometry(groupPlace);
    // Each pair is a control id and its text id, and entry i belongs to entry i of labelRows. The
    // labels and fields are children of the dialog, not of the group, so their template
    // coordinates count from the dialog's corner.
    const std::pair<int, LanguageTextId> labels[] = {{1342, 10659}, {1343, 10663}, {1344, 10664}, {1345, 10665}};
    const int labelRows[] = {25, 43, 62, 88};
    std::array<QLabel*, 4> labelControls{};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(CLanguage::GetString(labels[i].second), this);
        label->setGeometry(TemplateRect(12, labelRows[i], 48, 10));
        SetDlgCtrlID(label, labels[i].first);
        labelControls[size_t(i)] = label;
    }

    // A drop-down list in the order given: item 0 and item 1.
    loadMode_ = new QComboBox(this);
    loadMode_->setGeometry(TemplateRect(62, 23, 53, 13));
    address_ = new QLineEdit(this);
    address_->setGeometry(TemplateRect(62, 40, 100, 15));
    // The same pattern that ReadDottedAddress uses, so whatever the user can type here OnOK can
    // also read.
    address_->setValidator(new QRegularExpressionValidator(DottedAddressPattern(), address_));
    portEdit_ = new QLineEdit(this);
    portEdit_->setGeometry(TemplateRect(62, 60, 53, 14));
    // Admits digits only, including no digits at all. The upper limit is left to OnOK.
    portEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), portEdit_));
    key_ = new QLineEdit(this);
    key_->setGeometry(TemplateRect(62, 86, 126, 14));
    key_->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    SetDlgCtrlID(loadMode_, 1141);
    SetDlgCtrlID(address_, 1341);
    SetDlgCtrlID(portEdit_, 1346);
    SetDlgCtrlID(key_, 1347);
    // A language's longer labels widen their column: the fields move right,
    // none ending further right than the widest one did.
    int growth = 0;
    // The largest shortfall of the four decides for all, which keeps the column aligned: labels 72
    // wide whose texts need 80 and 95 give a growth of 23.
    for (const QLabel* label : labelControls) growth = std::max(growth, label->sizeHint().width() - label->width());
    if (growth > 0) {
        // Read before the loop below, which moves the key field too.
        const int fieldsRight = key_->geometry().right();
        for (QLabel* label : labelControls) label->resize(label->width() + growth, label->height());
        for (QWidget* field : std::initializer_list<QWidget*>{loadMode_, address_, portEdit_, key_}) {
            const QRect place = field->geometry();
            // The left edge always moves and the right edge stops at the old limit. With a growth
            // of 23 and a limit of 280, a field ending at 170 keeps its width and ends at 193,
            // while the key field still ends at 280 and gets 23 narrower.
            field->setGeometry(QRect(QPoint(place.left() + growth, place.top()),
                                     QPoint(std::min(place.right() + growth, fieldsRight), place.bottom())));
        }
    }

    ok_ = new CCxTextButton(IDOK, this);
    cancel_ = new CCxTextButton(IDCANCEL, this);
    for (CCxTextButton* button : {ok_, cancel_}) button->SetImages();
    ok_->move(TemplateRect(48, 106, 50, 14).topLeft());
    cancel_->move(TemplateRect(102, 106, 50, 14).topLeft());
    ok_->setDefault(true);

    // Only the user's own edits count as changes, never the first fill.
    connect(loadMode_, &QComboBox::activated, this, [this] {
        // activated also fires when the user picks the item already shown, so that counts as a
        // change too.
        MarkChanged();
        EnableByMode();
    });
    for (QLineEdit* edit : {address_, portEdit_, key_})
        connect(edit, &QLineEdit::textEdited, this, [this] { MarkChanged(); });
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });
    return 0;
}

// InitControls uses the controls without checking them, so OnCreateEx must have run before.
bool CMApAddParam::OnInitDialog() {
    CDlgPopupBase::OnInitDialog();
    InitControls();
    return true;
}

void CMApAddParam::InitControls() {
    ok_->SetText(CLanguage::GetString(10001));
    cancel_->SetText(CLanguage::GetString(10003));
    loadMode_->clear();
    loadMode_->insertItem(0, CLanguage::GetString(10666));
    loadMode_->insertItem(1, CLanguage::GetString(10667));
    // The box shows its longer item whole, growing right up to where the
    // key's field ends.
    loadMode_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int fieldsRight = key_->geometry().right();
    const int room = fieldsRight - loadMode_->x() + 1;
    // Never narrower than the template and otherwise capped by the room: a box of 90 whose items
    // need 130 gets 110 if the room is 110. The 1 added to the room is there because QRect's right
    // is the last pixel inside.
    loadMode_->resize(std::max(loadMode_->width(), std::min(loadMode_->sizeHint().width(), room)), loadMode_->height());
    // A missing or out-of-range mode selects nothing, which EnableByMode treats like item 0.
    loadMode_->setCurrentIndex(targetLoadMode_ && *targetLoadMode_ >= 0 && *targetLoadMode_ <= 1
                                   ? *targetLoadMode_
                                   : -1);
    // A stored text that is no address leaves the fields empty.
    if (targetAddress_ && ReadDottedAddress(*targetAddress_)) address_->setText(*targetAddress_);
    // port_ remains the starting value for OnOK. Without a target it keeps its initial 0, which
    // the field then shows.
    if (targetPort_) port_ = *targetPort_;
    portEdit_->setText(QString::number(port_));
    if (targetKey_) key_->setText(*targetKey_);
    EnableByMode();
}

// Disabling a field does not clear it: its text stays visible and OnOK still stores it.
void CMApAddParam::EnableByMode() {
    const bool server = loadMode_->currentIndex() == 1;
    address_->setEnabled(server);
    portEdit_->setEnabled(server);
    key_->setEnabled(!server);
}

void CMApAddParam::OnOK() {
    int port = port_;
    // Parsed into a local copy, so a rejected entry leaves port_, the targets and the open dialog
    // as they were. The check runs even when nothing was changed.
    if (!ExchangeInt(portEdit_, port) || !CheckIntRange(portEdit_, port, 0, 65535)) return;
    if (changed_) {
        port_ = port;
        if (targetLoadMode_) *targetLoadMode_ = loadMode_->currentIndex();
        if (targetPort_) *targetPort_ = port_;
        if (targetAddress_) *targetAddress_ = ReadDottedAddress(address_->text()).value_or(QString());
        if (targetKey_) *targetKey_ = key_->text();
        changed_ = false;
    }
    done(IDOK);
}
