/*
 * Lays out rows of label, name field and colour button in two columns, fills them from the name
 * and colour managers and writes them back on OK. One row index ties it all together: it selects
 * the type, the label text and the entries of the three widget arrays. OnCreateEx has to fill
 * those arrays before OnOK reads them. OnOK checks all names before it stores the first one, so a
 * refusal changes nothing.
 */
#include "dialogs/dlg_record_config.h"

#include <QLabel>
#include <QLineEdit>

#include "app/language.h"
#include "app/record_alarm_lang_mgr.h"
#include "app/record_color_mgr.h"
#include "dialogs/template_rect.h"
#include "ui/popups/app_message_box.h"
#include "ui/pickers/color_palette.h"
#include "ui/pickers/color_picker.h"
#include "ui/skin/cx_text_button.h"

namespace {

const QSize kRecordConfigTemplate(450, 179);
constexpr int kRowsPerColumn = 8;
constexpr int kCancelId = 1215;
constexpr int kOkId = 1216;

// Labels of the second column's rows.
constexpr LanguageTextId kFurtherLabels[] = {10024, 10026, 10038, 10025, 293013, 293014, 293015, 293016};

// What the language file can keep: not empty, on one line.
bool StorableName(const QString& name) {
    // A null character is refused like a line break. Nothing is trimmed, so a name made of blanks
    // passes.
    return !name.isEmpty() && !name.contains(QLatin1Char('\r')) && !name.contains(QLatin1Char('\n')) &&
           !name.contains(QChar(0));
}

}  // namespace

// Position matters: rows 8 to 15 take their label from kFurtherLabels at row - 8, so the two
// tables must be reordered together. Row 8, for example, pairs type 1017 with text 10024.
const std::array<AlarmTypeCode, CDlgRecordConfig::kRowCount> CDlgRecordConfig::kRowTypes = {
    1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1017, 1018, 1019, 1020, 1101, 1102, 1103, 1104};

CDlgRecordConfig::CDlgRecordConfig(QWidget* parent) : CDlgPopupBase(kRecordConfigTemplate, parent) {}

// The row must lie between 0 and 15, as the table is read without a check. Row 0 gives "I/O_1",
// row 7 gives "I/O_8", and row 10 reads the third further label, cut to 32 characters.
QString CDlgRecordConfig::RowLabel(int row) {
    if (row < kRowsPerColumn)
        return QStringLiteral("I/O_%1").arg(row + 1);
    return CLanguage::GetString(kFurtherLabels[row - kRowsPerColumn]).left(kNameLimit);
}

int CDlgRecordConfig::OnCreateEx() {
    setWindowTitle(CLanguage::GetString(20102));
    for (int row = 0; row < kRowCount; ++row) {
        const int column = row / kRowsPerColumn;
        // Row 10 falls in column 1 at its third place: x = 10 + 220 = 230 and y = 17 + 2 * 17 = 51
        // in template units, with the name field at 308 and the colour button at 380.
        const int x = 10 + column * 220;
        const int y = 17 + (row % kRowsPerColumn) * 17;
        auto* label = new QLabel(RowLabel(row), this);
        label->setGeometry(TemplateRect(x, y, 75, 14));
        auto* name = new QLineEdit(this);
        name->setMaxLength(kNameLimit);
        name->setGeometry(TemplateRect(x + 78, y, 67, 14));
        name->setText(CRecordAlarmLangMgr::Instance().GetName(kRowTypes[size_t(row)]));
        auto* colour = new CColorPicker(this);
        colour->setGeometry(TemplateRect(x + 150, y, 42, 14));
        colour->SetColor(CRecordColorMgr::Instance().GetColor(kRowTypes[size_t(row)]));
        // The arrays only point at the widgets; the dialog is their Qt parent and deletes them.
        labels_[size_t(row)] = label;
        names_[size_t(row)] = name;
        colours_[size_t(row)] = colour;
    }
    cancel_ = new CCxTextButton(kCancelId, this);
    ok_ = new CCxTextButton(kOkId, this);
    for (CCxTextButton* button : {cancel_, ok_})
        button->SetImages();
    cancel_->SetText(CLanguage::GetString(10003));
    ok_->SetText(CLanguage::GetString(10001));
    cancel_->move(TemplateRect(167, 158, 50, 14).topLeft());
    ok_->move(TemplateRect(227, 158, 50, 14).topLeft());
    connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    return 0;
}

void CDlgRecordConfig::OnOK() {
    for (const QLineEdit* name : names_) {
        if (!StorableName(name->text())) {
            AppMessageBox(CLanguage::GetString(20103), MB_OK);
            return;
        }
    }
    // Every row is written, whether it was changed or not.
    for (int row = 0; row < kRowCount; ++row) {
        const AlarmTypeCode type = kRowTypes[size_t(row)];
        CRecordAlarmLangMgr::Instance().SetName(type, names_[size_t(row)]->text());
        CRecordColorMgr::Instance().SetColor(type, colours_[size_t(row)]->GetColor());
    }
    done(IDOK);
}
