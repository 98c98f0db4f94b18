/*
 * Places a cell text in one of three kinds by its characters alone and compares texts within a
 * kind. The pairwise functions and ListSortKey rest on the same comparers, but CompareCellTexts
 * parses both texts on each call, while a key parses its text once in the constructor and
 * afterwards compares stored values only.
 */
#include "ui/lists/list_sort_key.h"

namespace {

constexpr int kStampLength = 17;
constexpr std::array<int, 6> kStampFieldAt{0, 3, 6, 9, 12, 15};

int Sign(long long difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

int CompareNumbers(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

std::array<long, 6> StampFields(const QString& text) {
    std::array<long, 6> fields{};
    // A text such as "24-01-15 10:20:30" is cut into 24, 01, 15, 10, 20 and 30; mid gives an empty
    // piece past the end, so short texts need no check here.
    for (size_t i = 0; i < fields.size(); ++i) fields[i] = LeadingInteger(text.mid(kStampFieldAt[i], 2));
    return fields;
}

int CompareFields(const std::array<long, 6>& a, const std::array<long, 6>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

}  // namespace

// No sign is accepted, so "-5" counts as plain text, while a lone "." passes.
bool IsNumberText(const QString& text) {
    int points = 0;
    for (QChar c : text) {
        if (c == '.') {
            if (++points > 1) return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool IsDateTimeText(const QString& text) {
    if (text.size() != kStampLength) return false;
    static constexpr char kPattern[] = "dd-dd-dd dd:dd:dd";
    for (int i = 0; i < kStampLength; ++i) {
        const QChar c = text[i];
        // Only digits and separators are checked, not ranges, so "99-99-99 99:99:99" passes as a
        // stamp.
        if (kPattern[i] == 'd' ? (c < '0' || c > '9') : c != QChar(kPattern[i])) return false;
    }
    return true;
}

int CompareDateTimes(const QString& a, const QString& b) { return CompareFields(StampFields(a), StampFields(b)); }

int CompareCellTexts(const QString& a, const QString& b, bool ascending, const QCollator& collator) {
    const QString& first = ascending ? a : b;
    const QString& second = ascending ? b : a;
    // Tests a and not first, so turning the direction round can't change the kind chosen.
    if (IsNumberText(a)) return CompareNumbers(LeadingNumber(first), LeadingNumber(second));
    if (IsDateTimeText(a)) return CompareDateTimes(first, second);
    return Sign(collator.compare(first, second));
}

ListSortKey::ListSortKey(const QString& text, const QCollator& collator) {
    if (IsNumberText(text)) {
        kind_ = Number;
        number_ = LeadingNumber(text);
    } else if (IsDateTimeText(text)) {
        kind_ = DateTime;
        fields_ = StampFields(text);
    } else {
        kind_ = Text;
        text_ = collator.sortKey(text);
    }
}

int ListSortKey::Compare(const ListSortKey& other) const {
    // Kind's declaration order decides here, so reordering the enum reorders mixed columns.
    if (kind_ != other.kind_) return kind_ < other.kind_ ? -1 : 1;
    switch (kind_) {
        case Number: return CompareNumbers(number_, other.number_);
        case DateTime: return CompareFields(fields_, other.fields_);
        case Text: return Sign(text_->compare(*other.text_));
    }
    return 0;
}
