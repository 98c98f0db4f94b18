// The I/O configuration popup: the skinned frame with OK (the default) and
// Cancel, and no behaviour of its own. User-interface thread only.
#pragma once

#include "ui/popups/dlg_popup_base.h"

class QPushButton;

class CDlgIOConfig : public CDlgPopupBase {
public:
    explicit CDlgIOConfig(QWidget* parent = nullptr);

    int OnCreateEx() override;

    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
