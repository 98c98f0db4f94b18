// Asks the user for a folder with the folder picker, opened at a start
// folder when that folder exists, and keeps the chosen path. Callers make a
// short-lived object on the stack, in either of two forms:
//   CBrowseFolder().BrowseForFolder(start, owner)
//   CBrowseFolder(start, owner).BrowseForFolder()
// User-interface thread only (the picker is modal).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class CBrowseFolder {
public:
    CBrowseFolder() = default;
    CBrowseFolder(const QString& startFolder, QWidget* owner);
    virtual ~CBrowseFolder() = default;

    // A null start keeps the stored one. Empty when the user cancels.
    QString BrowseForFolder(const QString& startFolder, QWidget* owner);
    // With the constructor's start folder and owner.
    QString BrowseForFolder();

    QString GetResultPath() const { return result_; }
    QString GetStartFolder() const { return start_; }

private:
    QString result_;
    QString start_;
    QPointer<QWidget> owner_;
};
