// The map add-on values of the system page: load mode, server address and
// port, and the key. Edits the caller's four values in place on OK, and only
// when the user changed something; cancel leaves them alone. The key is a
// service credential: masked while not edited, and never logged.
// User-interface thread only.
#pragma once

#include <QString>

#include <optional>

#include "ui/popups/dlg_popup_base.h"

class CCxTextButton;
class QComboBox;
class QLineEdit;

// Dotted IPv4 text as the address control reads it: up to four fields of
// 0..255, an empty field reading 0. None for text that is no such address.
std::optional<QString> ReadDottedAddress(const QString& text);

class CMApAddParam : public CDlgPopupBase {
public:
    explicit CMApAddParam(QWidget* parent = nullptr);

    // Before DoModal.
    void SetTargets(int* loadMode, QString* address, int* port, QString* key);

    int OnCreateEx() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void EnableByMode();

    QComboBox* LoadModeBox() const { return loadMode_; }
    QLineEdit* AddressEdit() const { return address_; }
    QLineEdit* PortEdit() const { return portEdit_; }
    QLineEdit* KeyEdit() const { return key_; }
    bool IsChanged() const { return changed_; }

private:
    void InitControls();
    void MarkChanged() { changed_ = true; }

    QComboBox* loadMode_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* portEdit_ = nullptr;
    int port_ = 0;
    QLineEdit* key_ = nullptr;
    CCxTextButton* ok_ = nullptr;
    CCxTextButton* cancel_ = nullptr;
    bool changed_ = false;
    int* targetLoadMode_ = nullptr;
    QString* targetAddress_ = nullptr;
    int* targetPort_ = nullptr;
    QString* targetKey_ = nullptr;
};
