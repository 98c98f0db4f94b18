// The file-association dialog: the five extensions the player always offers
// and those of the recordings found so far, each ticked when it opens in the
// player now; OK associates every ticked one and drops every unticked one
// (through CSetting, which writes only the types the player declares).
// Modal, no parent; GUI thread only. It keeps copies of the recordings'
// first paths, never a pointer into the main window's list.
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "ui/popups/dlg_popup_base.h"

class CCxTextButton;
class CXListCtrl;

class CDlgFileRelation : public CDlgPopupBase {
public:
    static constexpr int kList = 1188;
    static constexpr int kExtensionLength = 63;
    // The first file path of every found recording group, in list order.
    using RecordingPaths = std::function<std::vector<std::string>()>;

    explicit CDlgFileRelation(QWidget* parent = nullptr);

    // Read once, when the dialog initialises.
    void SetRecordingPaths(RecordingPaths paths) { recordingPaths_ = std::move(paths); }

    int OnCreateEx() override;
    bool OnInitDialog() override;
    void OnOK() override;

    // The extension of the path's file name (dot included, at most 63
    // characters); empty when the name has none. A dot in a folder name
    // does not count.
    static QString ExtensionOf(const std::string& path);

    CXListCtrl* List() const { return list_; }
    // One per row, in the order the rows were added.
    const std::vector<QString>& Extensions() const { return extensions_; }

private:
    // Appends a row ticked by the current association, unless the extension
    // is listed already (ASCII letters in either case).
    void AddExtension(const QString& extension);

    RecordingPaths recordingPaths_;
    CXListCtrl* list_ = nullptr;
    CCxTextButton* ok_ = nullptr;
    CCxTextButton* cancel_ = nullptr;
    std::vector<QString> extensions_;
};
