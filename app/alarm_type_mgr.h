// The alarm types the search criteria offer as check boxes, with the width
// each column needs in the caller's font.
#pragma once

#include <QString>
#include <vector>

#include "app/alarm_type_code.h"
#include "app/static_object.h"

namespace gui {
class Dc;
}

struct AlarmTypeColumn {
    AlarmTypeCode type = kAllAlarmTypes;
    QString name;
    int width = 0;  // pixels
};

class CAlarmTypeMgr : public CStaticObject<CAlarmTypeMgr> {
public:
    // The "all" entry (its text width + 22), then 1001-1008, 1017-1020 and
    // 1101-1107, each margin + text width, measured in the Dc's font.
    void BuildColumns(gui::Dc& dc, int margin, std::vector<AlarmTypeColumn>& columns) const;
    // The "all" entry alone (its text width + 22).
    void AddAllColumn(gui::Dc& dc, std::vector<AlarmTypeColumn>& columns) const;
    void AddColumn(gui::Dc& dc, int margin, AlarmTypeCode type,
                   std::vector<AlarmTypeColumn>& columns) const;
};
