/*
 * Translates alarm type codes into language text numbers by their offset within three ranges, and
 * fetches or stores the text under that number. GetName and SetName both start from TextNumber,
 * where 0 means that the type has no name; FindType works backwards by comparing the names GetName
 * produces.
 */
#include "app/record_alarm_lang_mgr.h"

#include "app/custom_def.h"
#include "app/language.h"
#include "foundation/helpers/debug_output.h"

namespace {

constexpr LanguageTextRange kInputNames{28001, 28016};
constexpr LanguageTextRange kFurtherAlarmNames{29017, 29020};
constexpr LanguageTextRange kEventNames{29021, 29027};
constexpr AlarmTypeCode kLastNamedEvent = kFirstEventAlarm + (kEventNames.last - kEventNames.first);
constexpr AlarmTypeCode kLastSearchedInput = 1008;

bool IsInput(AlarmTypeCode type) { return type >= kFirstInputAlarm && type <= kLastInputAlarm; }

}  // namespace

LanguageTextId CRecordAlarmLangMgr::TextNumber(AlarmTypeCode type) {
    // Type 1003 is offset 2 from the first input, hence text 28003; type 1101 gives 29021.
    if (IsInput(type)) return kInputNames.first + (type - kFirstInputAlarm);
    if (type >= kFirstFurtherAlarm && type <= kLastFurtherAlarm)
        return kFurtherAlarmNames.first + (type - kFirstFurtherAlarm);
    if (type >= kFirstEventAlarm && type <= kLastNamedEvent)
        return kEventNames.first + (type - kFirstEventAlarm);
    return 0;
}

QString CRecordAlarmLangMgr::GetName(AlarmTypeCode type) const {
    const LanguageTextId id = TextNumber(type);
    if (id == 0) return {};
    const QString text = CLanguage::GetString(id);
    if (IsInput(type))
        return CCustomDef::GetInstance()->GetIoSearchName(type - kFirstInputAlarm, text);
    return text;
}

bool CRecordAlarmLangMgr::SetName(AlarmTypeCode type, const QString& name) const {
    const LanguageTextId id = TextNumber(type);
    if (id == 0) return false;
    return CLanguage::GetInstance()->WriteString(QString::number(id), name);
}

AlarmTypeCode CRecordAlarmLangMgr::FindType(const QString& text) const {
    DebugPrintf("CRecordAlarmLangMgr::FindType %s", text.toUtf8().constData());
    // The order decides ties: an input whose customised name equals that of a further alarm or
    // event loses to that type. The unnamed numbers between 1020 and 1101 yield empty names, which
    // a non-empty text cannot match.
    for (AlarmTypeCode type = kFirstFurtherAlarm; type <= kLastNamedEvent; ++type)
        if (GetName(type) == text) return type;
    for (AlarmTypeCode type = kFirstInputAlarm; type <= kLastSearchedInput; ++type)
        if (GetName(type) == text) return type;
    return kAllAlarmTypes;
}
