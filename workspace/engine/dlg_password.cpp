/*
 * Builds the password question and hands its result to AskPassword, which reads Answer once exec
 * has returned IDOK. The OK button and accept both end in OnOK, which fills answer_ before
 * closing; Cancel goes through reject and leaves it unanswered.
 */
#include "workspace/engine/dlg_password.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/language.h"
#include "app/setting.h"
#include "ui/popups/app_message_box.h"
#include "ui/layout/button_row_layout.h"
#include "ui/layout/dialog_units.h"
#include "ui/layout/fit_to_layout.h"
#include "ui/skin/global_font.h"
#include "ui/popups/message_box.h"

namespace {

// The prompt's template, in dialog units.
constexpr int kTemplateWidth = 178;
constexpr int kTemplateHeight = 98;

}  // namespace

CDlgPassword::CDlgPassword(QWidget* parent, bool refused)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(CLanguage::GetString(10651));
    const RECT size = DialogUnitsToPixels(RECT{0, 0, kTemplateWidth, kTemplateHeight}, CGlobalFont::GetNormalFont());
    resize(size.right, size.bottom);

    auto* prompt = new QLabel(CLanguage::GetString(10652));
    prompt->setObjectName(QStringLiteral("prompt"));
    prompt->setWordWrap(true);
    auto* label = new QLabel(CLanguage::GetString(10653));
    label->setObjectName(QStringLiteral("passwordLabel"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit_ = new QLineEdit;
    edit_->setEchoMode(QLineEdit::Password);
    // Counts characters, while the entry counts bytes: 32 Chinese characters of 3 bytes each make
    // 96, of which MakePasswordEntry keeps 11 characters, or 33 bytes.
    edit_->setMaxLength(kMaxPasswordLength);
    label->setBuddy(edit_);
    save_ = new QCheckBox(CLanguage::GetString(10654));
    save_->setChecked(CSetting::GetInstance()->GetSavePassword() != 0);

    auto* group = new QGroupBox;
    auto* fields = new QGridLayout(group);
    // Counts rows so that the refusal line can push the rest down: the password field sits in row
    // 2 with it and in row 1 without.
    int row = 0;
    if (refused) {
        auto* refusal = new QLabel(CLanguage::GetString(10668));
        refusal->setObjectName(QStringLiteral("refused"));
        refusal->setWordWrap(true);
        fields->addWidget(refusal, row++, 0, 1, 2);
    }
    fields->addWidget(prompt, row++, 0, 1, 2);
    fields->addWidget(label, row, 0);
    fields->addWidget(edit_, row++, 1);
    fields->addWidget(save_, row, 1);

    ok_ = new QPushButton(CLanguage::GetString(10001));
    ok_->setDefault(true);
    cancel_ = new QPushButton(CLanguage::GetString(10003));
    // Keeps Enter on OK even while Cancel has the focus.
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, &CDlgPassword::OnOK);
    connect(cancel_, &QPushButton::clicked, this, &CDlgPassword::reject);
    LayOutAboveButtonRow(*this, group, {ok_, cancel_});
    GrowToLayoutHeight(*this);
    edit_->setFocus();
}

CDlgPassword::~CDlgPassword() = default;

void CDlgPassword::OnOK() {
    // Returns without done, so the dialog stays open for another try.
    if (edit_->text().isEmpty()) {
        AppMessageBox(CLanguage::GetString(10655), MB_OK);
        return;
    }
    answer_.entry = MakePasswordEntry(edit_->text());
    answer_.saved = save_->isChecked();
    answer_.answered = true;
    edit_->clear();
    CSetting& setting = *CSetting::GetInstance();
    // Must happen before the dialog ends: for a saved answer the retry loop keeps no copy and
    // finds the password only by reading the list again.
    if (answer_.saved) setting.AddSavedPassword(answer_.entry);
    setting.SetSavePassword(answer_.saved ? 1 : 0);
    // Calls done directly, because accept is overridden to come back here.
    done(IDOK);
}

void CDlgPassword::reject() { done(IDCANCEL); }
