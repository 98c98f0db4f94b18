// The popup that names and colours the sixteen alarm and record types the
// search offers: inputs 1 to 8, then four further alarms and four events.
// OK stores every name and colour, or none: an empty name, or one with a
// line break, is refused with message 20103. GUI thread only.
#pragma once

#include <QString>
#include <array>

#include "app/alarm_type_code.h"
#include "ui/popups/dlg_popup_base.h"

class CColorPicker;
class CCxTextButton;
class QLabel;
class QLineEdit;

class CDlgRecordConfig : public CDlgPopupBase {
public:
    static constexpr int kRowCount = 16;
    static constexpr int kNameLimit = 32;
    // The type of each row, top to bottom, first column first.
    static const std::array<AlarmTypeCode, kRowCount> kRowTypes;

    explicit CDlgRecordConfig(QWidget* parent = nullptr);

    int OnCreateEx() override;
    void OnOK() override;

    // The fixed label of row `row`.
    static QString RowLabel(int row);

    QLabel* Label(int row) const { return labels_[size_t(row)]; }
    QLineEdit* NameEdit(int row) const { return names_[size_t(row)]; }
    CColorPicker* ColourButton(int row) const { return colours_[size_t(row)]; }

private:
    std::array<QLabel*, kRowCount> labels_{};
    std::array<QLineEdit*, kRowCount> names_{};
    std::array<CColorPicker*, kRowCount> colours_{};
    CCxTextButton* cancel_ = nullptr;
    CCxTextButton* ok_ = nullptr;
};
