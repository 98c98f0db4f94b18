/*
 * Looks up interface texts in the compiled-in English file, which is parsed on the first call and
 * then kept.
 */
#include "app/built_in_english.h"

#include <string>

#include "app/setting_keys.h"
#include "platform/core/profile.h"
#include "platform/core/profile_document.h"

QString BuiltInEnglishText(LanguageTextId id, qsizetype limit) {
    static const core::ProfileDocument texts = core::ProfileDocument::Parse(kBuiltInEnglishFile, CP_UTF8);
    const std::wstring* value = texts.Find(setting_key::kString, std::to_wstring(id));
    if (value == nullptr) return {};
    // Quotes are stripped before the cut, so they do not count towards the limit.
    return QString::fromStdWString(core::StripProfileQuotes(*value)).left(limit);
}
