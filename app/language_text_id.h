// The number of an interface text: its key in section STRING of the language
// files. A source scan checks that every shipped language file has a text for
// each number in use, so numbers are written in one of three forms:
// - a literal argument of CLanguage::GetString: CLanguage::GetString(10005);
// - in tables, LanguageTextId{10024}, or the initialiser of an array of
//   LanguageTextId (LanguageTextId kTexts[] = {...}, std::array<LanguageTextId, N>);
// - a group whose numbers are computed, declared once with its first and last
//   number: LanguageTextRange{28001, 28016}.
#pragma once

#include <cstdint>

using LanguageTextId = int32_t;

struct LanguageTextRange {
    LanguageTextId first;
    LanguageTextId last;
};
