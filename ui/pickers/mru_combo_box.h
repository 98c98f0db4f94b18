// An editable combo box that remembers the texts last entered in it across
// runs, most recent first, in a section of the application profile (the
// login dialog keeps its user names so). The list is made on first use and
// made anew whenever the section or the entry format changed. User-interface
// thread only.
#pragma once

#include <QComboBox>
#include <QString>

#include <memory>

#include "app/recent_entry_list.h"
#include "platform/core/win_types.h"

class CMRUComboBox : public QComboBox {
public:
    explicit CMRUComboBox(QWidget* parent = nullptr);
    // Saves the list first when save-on-destroy is on.
    ~CMRUComboBox() override;

    void SetMRURegKey(const QString& section);
    // FALSE, nothing stored, for a format without "%d".
    BOOL SetMRUValueFormat(const QString& format);
    // Each returns the previous value.
    BOOL SetAutoSaveAfterAdd(BOOL on);
    BOOL SetAutoRefreshAfterAdd(BOOL on);
    BOOL SetAutoSaveOnDestroy(BOOL on);

    // Makes the list anew and reads it from the profile.
    BOOL LoadMRU();
    // FALSE without a list, with invalid parameters, or when they changed and
    // the list cannot be made anew; else writes the entries.
    BOOL SaveMRU();
    BOOL AddToMRU(const QString& text);
    // Refills the drop-down from the list, keeping the edit text; an entry
    // equal to an item already there (ASCII case ignored) is left out.
    void RefreshCtrl();
    void EmptyMRU();

    int GetMaxMRUSize() const { return maximum_; }
    // Makes the list anew with the new maximum; the old maximum, 0 without a
    // list, -1 with invalid parameters.
    int SetMaxMRUSize(int maximum);

    // Null before the first use.
    const CRecentEntryList* List() const { return list_.get(); }

private:
    bool ParametersValid() const;
    bool AllocNewList();

    std::unique_ptr<CRecentEntryList> list_;
    QString section_;
    QString format_;
    int maximum_ = 10;
    BOOL saveOnDestroy_ = TRUE;
    BOOL saveAfterAdd_ = FALSE;
    BOOL refreshAfterAdd_ = FALSE;
    bool parametersChanged_ = false;
};
