/*
 * Offers to associate a fixed set of recording extensions in one step, with a box that switches
 * the automatic check. Both OnOK and OnCancel save the box through StoreCheckAtStart, and only
 * OnOK touches associations. OnCreateEx has to run first, because it makes the box that both of
 * them read.
 */
#include "dialogs/dlg_relation.h"

#include <QCheckBox>
#include <QLabel>

#include "app/language.h"
#include "app/setting.h"
#include "dialogs/template_rect.h"
#include "media_source/recording_families.h"
#include "ui/skin/cx_text_button.h"

namespace {

const QSize kRelationTemplate(249, 96);

}  // namespace

CDlgRelation::CDlgRelation(QWidget* parent) : CDlgPopupBase(kRelationTemplate, parent) {}

int CDlgRelation::OnCreateEx() {
    setWindowTitle(CLanguage::GetString(10701));
    auto* text = new QLabel(CLanguage::GetString(10702), this);
    text->setWordWrap(true);
    text->setGeometry(TemplateRect(17, 18, 158, 41));
    checkAtStart_ = new QCheckBox(CLanguage::GetString(10703), this);
    checkAtStart_->setGeometry(TemplateRect(17, 63, 158, 12));
    // The box starts ticked whatever the stored setting is, so leaving it alone saves 1 on either
    // button.
    checkAtStart_->setChecked(true);
    for (QWidget* white : {static_cast<QWidget*>(text), static_cast<QWidget*>(checkAtStart_)})
        white->setStyleSheet(QStringLiteral("background: white;"));

    ok_ = new CCxTextButton(IDOK, this);
    cancel_ = new CCxTextButton(IDCANCEL, this);
    for (CCxTextButton* button : {ok_, cancel_})
        button->SetImages();
    ok_->SetText(CLanguage::GetString(10001));
    cancel_->SetText(CLanguage::GetString(10003));
    ok_->move(TemplateRect(183, 42, 50, 14).topLeft());
    // The template leaves one unit between the buttons (42 + 14 = 56, next at 57); the six added
    // after the conversion widen that gap.
    cancel_->move(TemplateRect(183, 57, 50, 14).topLeft() + QPoint(0, 6));
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });
    return 0;
}

void CDlgRelation::StoreCheckAtStart() {
    CSetting::GetInstance()->SetAutoCheck(checkAtStart_->isChecked() ? 1 : 0);
}

void CDlgRelation::OnOK() {
    CSetting* setting = CSetting::GetInstance();
    // Associations are only added here; none is dropped.
    for (std::string_view extension : ExtensionsListedIn(&RecordingFamily::associatedByPrompt))
        setting->SetFileAssociation(QString::fromLatin1(extension), true);
    StoreCheckAtStart();
    done(IDOK);
}

// Declining still saves the box, so unticking it takes effect without accepting the associations.
void CDlgRelation::OnCancel() {
    StoreCheckAtStart();
    done(IDCANCEL);
}
