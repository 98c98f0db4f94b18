// The criteria page's alarm-type boxes as a pure state: which boxes are
// selected (the flags the search reads) and which show a tick (the marks),
// for 28 boxes of which box 0 stands for every type. The boxes never tick
// themselves: a click goes through Click and the page copies the marks.
//
//   event                     before              after
//   Reset                     any                 flag 0 and mark 0 alone
//   click on box 0            flag 0 clear        flag 0, every mark ticked
//   click on box 0            flag 0 set          flag 0, mark 0 alone
//   click on box k > 0        flag 0 set          flag k toggled, flag 0 cleared, every
//                                                 mark follows its flag (after an all-types
//                                                 click: box k alone)
//   click on box k > 0        flag 0 clear        flag k toggled, its mark follows
//   (either click on box k)   box k and every     flag 0 and mark 0 set as well
//                             visible box now
//                             selected
#pragma once

#include <array>
#include <vector>

#include "app/alarm_type_code.h"

class TypeSelection {
public:
    static constexpr int kBoxCount = 28;

    TypeSelection() { Reset(); }

    // Boxes 0 .. visible - 1 are shown (at most kBoxCount).
    void SetVisibleCount(int visible);
    int VisibleCount() const { return visible_; }

    void Reset();
    // A click on box `index`; nothing outside the boxes.
    void Click(int index);

    bool Flag(int index) const { return index >= 0 && index < kBoxCount && flags_[size_t(index)]; }
    bool Mark(int index) const { return index >= 0 && index < kBoxCount && marks_[size_t(index)]; }

    // The type codes of the selected boxes, box j naming codes[j]; the
    // single kAllAlarmTypes when box 0 is selected or nothing is.
    std::vector<AlarmTypeCode> CheckedTypes(const std::vector<AlarmTypeCode>& codes) const;

private:
    bool EveryVisibleBoxSelected() const;

    int visible_ = kBoxCount;
    std::array<bool, kBoxCount> flags_{};
    std::array<bool, kBoxCount> marks_{};
};
