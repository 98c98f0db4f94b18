/*
 * Shows a checklist of file extensions and turns its ticks into associations. The rows come from
 * the fixed recording families first and then from the recordings' paths, with AddExtension
 * dropping repeats on the way. Each accepted extension is held twice, as a row's text and in
 * extensions_, and OnOK joins the two again by that text. OnCreateEx has to make the list and
 * buttons before OnInitDialog fills them.
 */
#include "dialogs/dlg_file_relation.h"

#include <filesystem>
#include <map>

#include "app/language.h"
#include "app/operation_code.h"
#include "app/operation_log.h"
#include "app/setting.h"
#include "dialogs/template_rect.h"
#include "media_source/recording_families.h"
#include "ui/skin/cx_text_button.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/lists/list_ctrl_styles.h"
#include "ui/popups/message_box.h"
#include "ui/lists/x_list_ctrl.h"

namespace {

const QSize kFileRelationTemplate(196, 152);
constexpr int kExtensionColumnWidth = 280;

// Folds only A to Z, so ".AVI" and ".avi" compare equal while other letters keep their case. The
// result serves comparison alone; the row keeps the spelling it was added with.
QString FoldedExtension(const QString& extension) {
    QString folded = extension;
    for (QChar& c : folded)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() - 'A' + 'a');
    return folded;
}

}  // namespace

CDlgFileRelation::CDlgFileRelation(QWidget* parent) : CDlgPopupBase(kFileRelationTemplate, parent) {}

// A name that is nothing but a dot and letters, such as ".avi", has no extension for
// std::filesystem and gives an empty string.
QString CDlgFileRelation::ExtensionOf(const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    return QString::fromStdString(extension).left(kExtensionLength);
}

int CDlgFileRelation::OnCreateEx() {
    list_ = new CXListCtrl(this);
    SetDlgCtrlID(list_, kList);
    list_->setGeometry(TemplateRect(7, 20, 182, 100));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);

    CreateOkCancelButtons(ok_, cancel_);
    ok_->move(TemplateRect(40, 128, 50, 14).topLeft());
    cancel_->move(TemplateRect(106, 128, 50, 14).topLeft());
    return 0;
}

bool CDlgFileRelation::OnInitDialog() {
    CDlgPopupBase::OnInitDialog();
    // An unset callback counts as no recordings, because calling an empty std::function throws.
    const std::vector<std::string> paths = recordingPaths_ ? recordingPaths_() : std::vector<std::string>{};
    setWindowTitle(CLanguage::GetString(10632));
    SetTitleText(CLanguage::GetString(10632));
    ok_->SetText(CLanguage::GetString(10001));
    cancel_->SetText(CLanguage::GetString(10003));
    list_->SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    list_->InsertColumn(0, CLanguage::GetString(10660), LVCFMT_LEFT, kExtensionColumnWidth);

    for (std::string_view fixed : ExtensionsListedIn(&RecordingFamily::offeredForAssociation))
        AddExtension(QString::fromLatin1(fixed));
    for (const std::string& path : paths) {
        const QString extension = ExtensionOf(path);
        if (!extension.isEmpty()) AddExtension(extension);
    }
    return true;
}

void CDlgFileRelation::AddExtension(const QString& extension) {
    const QString folded = FoldedExtension(extension);
    // The first spelling wins: once ".avi" is listed, a later ".AVI" returns here without a row.
    for (const QString& listed : extensions_)
        if (FoldedExtension(listed) == folded) return;
    const int row = list_->InsertItem(list_->GetItemCount(), extension);
    list_->SetCheck(row, CSetting::GetInstance()->IsFileAssociated(extension));
    extensions_.push_back(extension);
}

void CDlgFileRelation::OnOK() {
    // The rows' ticks by their text: a header click may have sorted them.
    std::map<QString, bool> ticked;
    for (int row = 0; row < list_->GetItemCount(); ++row) ticked[list_->GetItemText(row, 0)] = list_->GetCheck(row);
    QString chosen;
    for (const QString& extension : extensions_) {
        // A text without a row reads as false here, so its association would be dropped.
        const bool on = ticked[extension];
        CSetting::GetInstance()->SetFileAssociation(extension, on);
        // Every entry brings its own comma, so ticking ".a" and ".b" logs ".a,.b,"; with no ticks
        // the logged text is empty.
        if (on) chosen += extension + QLatin1Char(',');
    }
    WriteOperationLog(kOpAssociationsSaved, chosen.toStdWString().c_str());
    done(IDOK);
}
