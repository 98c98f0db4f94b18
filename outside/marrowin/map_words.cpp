/*
 * Picks a text from a constant table by language row and enum column. The enum value is the column
 * index, so MapWord and the texts of a row must keep the same order.
 */
#include "outside/marrowin/map_words.h"

namespace marrowin {

namespace {

struct LanguageWords {
    const char* language;
    const char* words[4];  // in MapWord order, UTF-8
};

// A literal is split after \xad because a hex escape takes in the hex digits that follow it, here
// the c of "culo".
constexpr LanguageWords kWords[] = {
    {"english", {"Zoom in", "Zoom out", "Centre on the vehicle", "Map type %1"}},
    {"chinese", {"\xe6\x94\xbe\xe5\xa4\xa7", "\xe7\xbc\xa9\xe5\xb0\x8f", "\xe5\xb1\x85\xe4\xb8\xad\xe8\xbd\xa6\xe8\xbe\x86",
                 "\xe5\x9c\xb0\xe5\x9b\xbe\xe7\xb1\xbb\xe5\x9e\x8b %1"}},
    {"chinese traditional",
     {"\xe6\x94\xbe\xe5\xa4\xa7", "\xe7\xb8\xae\xe5\xb0\x8f", "\xe5\xb1\x85\xe4\xb8\xad\xe8\xbb\x8a\xe8\xbc\x9b",
      "\xe5\x9c\xb0\xe5\x9c\x96\xe9\xa1\x9e\xe5\x9e\x8b %1"}},
    {"turkey", {"Yak\xc4\xb1nla\xc5\x9f", "Uzakla\xc5\x9f", "Arac\xc4\xb1 ortala", "Harita t\xc3\xbcr\xc3\xbc %1"}},
    {"Portugal", {"Ampliar", "Reduzir", "Centrar no ve\xc3\xad" "culo", "Tipo de mapa %1"}},
};

}  // namespace

QString MapWordText(MapWord word, const QString& language) {
    // Row 0 is the fallback, and the match is exact: "portugal" gets the English text.
    const LanguageWords* chosen = &kWords[0];
    for (const LanguageWords& entry : kWords)
        if (language == QLatin1String(entry.language)) chosen = &entry;
    return QString::fromUtf8(chosen->words[static_cast<int>(word)]);
}

}  // namespace marrowin
