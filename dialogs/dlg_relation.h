// The prompt offered at start when recordings do not open with this program:
// OK associates the extensions the recording families give the prompt; both
// OK and Cancel keep the "check at start" choice. GUI thread only.
#pragma once

#include "ui/popups/dlg_popup_base.h"

class CCxTextButton;
class QCheckBox;

class CDlgRelation : public CDlgPopupBase {
public:
    explicit CDlgRelation(QWidget* parent = nullptr);

    int OnCreateEx() override;
    void OnOK() override;
    void OnCancel() override;

    QCheckBox* CheckAtStartBox() const { return checkAtStart_; }

private:
    // Stores the box's state as the check at start.
    void StoreCheckAtStart();

    CCxTextButton* ok_ = nullptr;
    CCxTextButton* cancel_ = nullptr;
    QCheckBox* checkAtStart_ = nullptr;
};
