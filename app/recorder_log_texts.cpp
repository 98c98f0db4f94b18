/*
 * Turns the numeric kinds and codes of log entries into language texts through constant tables.
 * Each kind has its own list of bands, and TextInBands turns a code's distance from a band's first
 * code into the same distance from that band's first text. Kinds and codes outside the tables give
 * an empty string.
 */
#include "app/recorder_log_texts.h"

#include <array>
#include <span>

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
    int firstCode;
    LanguageTextRange texts;
};

constexpr CodeBand kOperationBands[] = {
    {2001, LanguageTextRange{292001, 292024}},
    {2101, LanguageTextRange{293101, 293140}},
};
constexpr CodeBand kAlarmBands[] = {
    {1001, LanguageTextRange{293001, 293008}},
    {1017, LanguageTextRange{293009, 293012}},
    {1101, LanguageTextRange{293013, 293026}},
};
constexpr CodeBand kSystemBands[] = {
    {3001, LanguageTextRange{291001, 291003}},
};

QString TextInBands(std::span<const CodeBand> bands, int code) {
    for (const CodeBand& band : bands) {
        // Alarm code 1018 is 17 past 1001, beyond that band's last offset 7, but 1 past 1017,
        // which gives text 293010. Code 1010 fits neither band and lies below 1101, so its text is
        // empty.
        if (code < band.firstCode) continue;
        const int offset = code - band.firstCode;
        if (offset <= band.texts.last - band.texts.first)
            return CLanguage::GetString(band.texts.first + offset);
    }
    return {};
}

}  // namespace

QString GetLogKindText(int kind) {
    for (const KindText& entry : kKindTexts)
        if (entry.kind == kind) return CLanguage::GetString(entry.text);
    return {};
}

QString GetLogCodeText(int kind, int code) {
    switch (kind) {
        case 1: return GetLogCodeText1(code);
        case 2: return GetLogCodeText2(code);
        case 3: return GetLogCodeText3(code);
        default: return {};
    }
}

QString GetLogCodeText1(int code) { return TextInBands(kOperationBands, code); }
QString GetLogCodeText2(int code) { return TextInBands(kAlarmBands, code); }
QString GetLogCodeText3(int code) { return TextInBands(kSystemBands, code); }
