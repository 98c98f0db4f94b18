/*
 * Creates the popup's two buttons and routes their clicks to OnOK and OnCancel.
 */
#include "dialogs/dlg_io_config.h"

#include <QPushButton>

#include "dialogs/template_rect.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/popups/message_box.h"

CDlgIOConfig::CDlgIOConfig(QWidget* parent) : CDlgPopupBase(QSize(187, 96), parent) {}

int CDlgIOConfig::OnCreateEx() {
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setGeometry(TemplateRect(105, 75, 50, 14));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setGeometry(TemplateRect(32, 75, 50, 14));
    // Qt makes a focused auto-default button the dialog's default, so without this a focused
    // Cancel would take the Enter key from OK.
    cancel_->setAutoDefault(false);
    SetDlgCtrlID(ok_, IDOK);
    SetDlgCtrlID(cancel_, IDCANCEL);
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });
    return 0;
}
