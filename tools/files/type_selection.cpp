#include "tools/files/type_selection.h"

#include <algorithm>

void TypeSelection::SetVisibleCount(int visible) { visible_ = std::clamp(visible, 0, kBoxCount); }

void TypeSelection::Reset() {
    flags_.fill(false);
    marks_.fill(false);
    flags_[0] = true;
    marks_[0] = true;
}

void TypeSelection::Click(int index) {
    if (index < 0 || index >= kBoxCount) return;
    if (index == 0) {
        // Every other box shows the opposite of what box 0 was; box 0 stays.
        const bool tickOthers = !flags_[0];
        flags_.fill(false);
        marks_.fill(tickOthers);
        flags_[0] = true;
        marks_[0] = true;
        return;
    }
    const size_t k = size_t(index);
    flags_[k] = !flags_[k];
    marks_[k] = flags_[k];
    if (flags_[0]) {
        flags_[0] = false;
        // The marks show the filter: after an all-types click every mark
        // may be ticked while only box k now filters.
        for (int i = 0; i < kBoxCount; ++i) marks_[size_t(i)] = flags_[size_t(i)];
    }
    if (flags_[k] && EveryVisibleBoxSelected()) {
        flags_[0] = true;
        marks_[0] = true;
    }
}

bool TypeSelection::EveryVisibleBoxSelected() const {
    for (int i = 1; i < visible_; ++i)
        if (!flags_[size_t(i)]) return false;
    return true;
}

std::vector<AlarmTypeCode> TypeSelection::CheckedTypes(const std::vector<AlarmTypeCode>& codes) const {
    if (flags_[0]) return {kAllAlarmTypes};
    std::vector<AlarmTypeCode> checked;
    for (int j = 1; j < kBoxCount; ++j)
        if (flags_[size_t(j)] && size_t(j) < codes.size()) checked.push_back(codes[size_t(j)]);
    if (checked.empty()) return {kAllAlarmTypes};
    return checked;
}
