/*
 * Builds the check box columns of the alarm types: each entry pairs a type with its display text
 * and a pixel width measured through the caller's Dc. Entries are appended and the vector is not
 * cleared, so the caller decides whether it starts empty.
 */
#include "app/alarm_type_mgr.h"

#include "app/language.h"
#include "app/record_alarm_lang_mgr.h"
#include "foundation/drawing_helpers.h"

namespace {

// Room for the check box beside the "all" entry's text.
constexpr int kAllEntryPadding = 22;

// The order here is the order of the columns. Types 1009 to 1016 and 1108 to 1114 lie inside the
// declared ranges but get no column.
constexpr AlarmTypeCode kColumnTypes[] = {1001, 1002, 1003, 1004, 1005, 1006, 1007,
                                          1008, 1017, 1018, 1019, 1020, 1101, 1102,
                                          1103, 1104, 1105, 1106, 1107};

}  // namespace

void CAlarmTypeMgr::BuildColumns(gui::Dc& dc, int margin,
                                 std::vector<AlarmTypeColumn>& columns) const {
    AddAllColumn(dc, columns);
    for (AlarmTypeCode type : kColumnTypes) AddColumn(dc, margin, type, columns);
}

void CAlarmTypeMgr::AddAllColumn(gui::Dc& dc, std::vector<AlarmTypeColumn>& columns) const {
    const QString all = CLanguage::GetString(11160);
    columns.push_back({kAllAlarmTypes, all, MeasureCString(dc, all) + kAllEntryPadding});
}

// With a margin of 10, a name 40 pixels wide gives a column of 50.
void CAlarmTypeMgr::AddColumn(gui::Dc& dc, int margin, AlarmTypeCode type,
                              std::vector<AlarmTypeColumn>& columns) const {
    const QString name = CRecordAlarmLangMgr::Instance().GetName(type);
    columns.push_back({type, name, margin + MeasureCString(dc, name)});
}
