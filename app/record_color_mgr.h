// Colours of the record types, kept in the per-user "RecordCof.ini" (section
// COLOR, decimal type and decimal 0x00BBGGRR colour), first seeded from the
// program folder's default. Convert with gui::ToQColor before drawing.
#pragma once

#include <QString>
#include <map>

#include "app/alarm_type_code.h"
#include "app/static_object.h"
#include "foundation/helpers/mutex_lock.h"
#include "platform/core/win_types.h"

class CRecordColorMgr : public CStaticObject<CRecordColorMgr> {
public:
    using ColorMap = std::map<AlarmTypeCode, COLORREF>;

    static constexpr COLORREF kDefaultColor = 0xA56E3A;
    static constexpr COLORREF kNormalColor = 0x42C97B;

    // Reads 1001-1008, 1017-1020 and 1101-1104 (the default colour when the
    // file has none) and every other type of 1001-1020 and 1101-1114 that the
    // file has a key for.
    CRecordColorMgr();

    // Any thread.
    COLORREF GetColor(AlarmTypeCode type) const;
    // Used at once and written into the file at once.
    void SetColor(AlarmTypeCode type, COLORREF colour);
    ColorMap GetColorMap() const;
    int GetCount() const;
    COLORREF GetNormalColor() const { return kNormalColor; }
    QString GetNormalName() const { return QStringLiteral("normal"); }

private:
    mutable CMutexLock lock_;
    ColorMap colours_;
};
