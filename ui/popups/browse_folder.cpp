/*
 * Runs a modal folder picker and keeps the start folder and the answer in the object; the form
 * without arguments passes a null start, so the stored folder stays.
 */
#include "ui/popups/browse_folder.h"

#include <QFileDialog>
#include <QFileInfo>

#include "app/language.h"

CBrowseFolder::CBrowseFolder(const QString& startFolder, QWidget* owner)
    : start_(startFolder), owner_(owner) {}

QString CBrowseFolder::BrowseForFolder() { return BrowseForFolder(QString(), owner_); }

QString CBrowseFolder::BrowseForFolder(const QString& startFolder, QWidget* owner) {
    result_.clear();
    // An empty start that is not null replaces the stored folder, and the picker then opens at its
    // usual place.
    if (!startFolder.isNull()) start_ = startFolder;
    QFileDialog picker(owner, CLanguage::GetString(10101));
    picker.setFileMode(QFileDialog::Directory);
    picker.setOption(QFileDialog::ShowDirsOnly);
    // A start folder that is gone leaves the picker at its usual place.
    if (!start_.isEmpty() && QFileInfo(start_).isDir()) picker.setDirectory(start_);
    if (picker.exec() == QDialog::Accepted) result_ = picker.selectedFiles().value(0);
    return result_;
}
