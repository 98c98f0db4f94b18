#include "app/recorder_log_texts.h"

#include <array>

#include "app/language.h"
#include "app/language_text_id.h"

namespace {

struct KindText {
    int kind;
    LanguageTextId text;
};

constexpr std::array<KindText, 3> kKindTexts{{
    {1, LanguageTextId{292000}},  // operation
    {2, LanguageTextId{293000}},  // alarm
    {3, LanguageTextId{291000}},  // system
}};

// Consecutive codes of one kind map onto consecutive texts from texts.first.
struct CodeBand {
    int kind;
    int firstCode;
    LanguageTextRange texts;
};

constexpr std::array<CodeBand, 6> kCodeBands{{
    {1, 2001, LanguageTextRange{292001, 292024}},
    {1, 2101, LanguageTextRange{293101, 293140}},
    {2, 1001, LanguageTextRange{293001, 293008}},
    {2, 1017, LanguageTextRange{293009, 293012}},
    {2, 1101, LanguageTextRange{293013, 293026}},
    {3, 3001, LanguageTextRange{291001, 291003}},
}};

}  // namespace

QString GetLogKindText(int kind) {
    for (const KindText& entry : kKindTexts)
        if (entry.kind == kind) return CLanguage::GetString(entry.text);
    return {};
}

QString GetLogCodeText(int kind, int code) {
    for (const CodeBand& band : kCodeBands) {
        if (band.kind != kind || code < band.firstCode) continue;
        const int offset = code - band.firstCode;
        if (offset <= band.texts.last - band.texts.first)
            return CLanguage::GetString(band.texts.first + offset);
    }
    return {};
}
