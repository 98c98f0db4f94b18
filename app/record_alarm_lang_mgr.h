// Names of the alarm types, from the language file and, for the inputs, the
// customised search names.
#pragma once

#include <QString>

#include "app/alarm_type_code.h"
#include "app/language_text_id.h"
#include "app/static_object.h"

class CRecordAlarmLangMgr : public CStaticObject<CRecordAlarmLangMgr> {
public:
    // Inputs: the language text, replaced by the customised search name when
    // search names are customised and by "Input_<n>" when empty. Types
    // 1017-1020 and 1101-1107 have a language text; others are unnamed ("").
    QString GetName(AlarmTypeCode type) const;
    // Writes the name into the language file; false, with nothing written,
    // for an unnamed type. Otherwise CLanguage::WriteString's answer, which
    // refuses CR, LF and NUL.
    bool SetName(AlarmTypeCode type, const QString& name) const;
    // The first type whose name equals the text, scanning 1017 to 1107 and
    // then 1001 to 1008; -1 when none does.
    AlarmTypeCode FindType(const QString& text) const;

private:
    // 0 for an unnamed type.
    static LanguageTextId TextNumber(AlarmTypeCode type);
};
