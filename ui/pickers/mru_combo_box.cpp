/*
 * Connects an editable combo box to a stored list of recent texts. Setters only record the
 * parameters; AllocNewList turns them into a list, on the first load or add and again when a save
 * finds them changed. The list and the drop-down are separate, and RefreshCtrl copies the first
 * into the second.
 */
#include "ui/pickers/mru_combo_box.h"

#include <QLineEdit>

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/xlib/string_functions.h"

namespace {

constexpr int kFirstEntryNumber = 1;
constexpr int kEntryDisplayLength = 30;

bool SameTextIgnoringCase(const QString& a, const QString& b) {
    return CompareNoCaseW(a.toStdWString(), b.toStdWString()) == 0;
}

}  // namespace

CMRUComboBox::CMRUComboBox(QWidget* parent) : QComboBox(parent) { setEditable(true); }

CMRUComboBox::~CMRUComboBox() {
    if (saveOnDestroy_) SaveMRU();
}

void CMRUComboBox::SetMRURegKey(const QString& section) {
    section_ = section;
    parametersChanged_ = true;
}

BOOL CMRUComboBox::SetMRUValueFormat(const QString& format) {
    if (!format.contains(QStringLiteral("%d"))) return FALSE;
    format_ = format;
    parametersChanged_ = true;
    return TRUE;
}

BOOL CMRUComboBox::SetAutoSaveAfterAdd(BOOL on) { return std::exchange(saveAfterAdd_, on); }

BOOL CMRUComboBox::SetAutoRefreshAfterAdd(BOOL on) { return std::exchange(refreshAfterAdd_, on); }

BOOL CMRUComboBox::SetAutoSaveOnDestroy(BOOL on) { return std::exchange(saveOnDestroy_, on); }

bool CMRUComboBox::ParametersValid() const {
    // The format starts out empty, so no list can be made until both the section and the format
    // have been set.
    return !section_.isEmpty() && format_.contains(QStringLiteral("%d")) && maximum_ > 0;
}

bool CMRUComboBox::AllocNewList() {
    if (!ParametersValid()) return false;
    std::vector<QString> kept;
    if (list_) {
        // A smaller maximum drops the oldest entries: from A, B, C with a maximum of 2, A and B
        // are kept, then added as B, A.
        const int keep = std::min(maximum_, list_->Capacity());
        for (int i = 0; i < keep && i < list_->Count(); ++i) kept.push_back((*list_)[i]);
    }
    list_ = std::make_unique<CRecentEntryList>(kFirstEntryNumber, section_, format_, maximum_,
                                               kEntryDisplayLength);
    // From the last to the first, which keeps their order.
    for (auto entry = kept.rbegin(); entry != kept.rend(); ++entry) list_->Add(*entry);
    parametersChanged_ = false;
    return true;
}

BOOL CMRUComboBox::LoadMRU() {
    if (!AllocNewList()) return FALSE;
    list_->ReadList();
    return TRUE;
}

BOOL CMRUComboBox::SaveMRU() {
    if (!list_ || !ParametersValid()) return FALSE;
    // After a change of section or format the entries move to a new list first, so they are
    // written under the new parameters.
    if (parametersChanged_ && !AllocNewList()) return FALSE;
    return list_->WriteList() ? TRUE : FALSE;
}

BOOL CMRUComboBox::AddToMRU(const QString& text) {
    if (!list_ && !AllocNewList()) return FALSE;
    list_->Add(text);
    if (refreshAfterAdd_) RefreshCtrl();
    // The outcome of the save is not passed on; TRUE means only that the text went into the list.
    if (saveAfterAdd_) SaveMRU();
    return TRUE;
}

void CMRUComboBox::RefreshCtrl() {
    // Taken first because clear() also empties the edit line, and restored last because adding
    // items can change it.
    const QString edited = currentText();
    clear();
    if (list_) {
        for (int i = 0; i < list_->Count(); ++i) {
            const QString& entry = (*list_)[i];
            if (entry.isEmpty()) continue;
            bool listed = false;
            // The first spelling met stays, so with "BOB" ahead of "Bob" only "BOB" is shown.
            for (int item = 0; item < count() && !listed; ++item) listed = SameTextIgnoringCase(itemText(item), entry);
            if (!listed) addItem(entry);
        }
    }
    setEditText(edited);
}

void CMRUComboBox::EmptyMRU() {
    if (list_) list_->Clear();
}

int CMRUComboBox::SetMaxMRUSize(int maximum) {
    const int old = maximum_;
    maximum_ = maximum;
    // Without a list the new maximum is stored unchecked; ParametersValid judges it when a list is
    // made.
    if (!list_) return 0;
    if (!ParametersValid()) {
        maximum_ = old;
        return -1;
    }
    AllocNewList();
    return old;
}
