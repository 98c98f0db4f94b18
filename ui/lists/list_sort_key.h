// How the sortable list orders cell texts. A text is a number (digits and at
// most one '.', the empty text included), a short date-time stamp
// ("yy-mm-dd hh:mm:ss", exactly 17 characters) or plain text.
//
// CompareCellTexts is the pairwise rule the list's users know: the kind is
// decided on the first text alone, numbers compare as leading numbers read
// without the locale, stamps field by field, texts by the system locale's
// collation. Over a column that mixes kinds that rule orders nothing (a can
// come before b and b before a), so the sort itself goes through ListSortKey,
// which reads each text once and agrees with the rule on pairs of one kind,
// and puts numbers before stamps before texts on mixed pairs.
#pragma once

#include <QCollator>
#include <QString>

#include <array>
#include <optional>

#include "ui/skin/leading_numbers.h"

bool IsNumberText(const QString& text);
bool IsDateTimeText(const QString& text);

// -1, 0 or 1 at the first of the six two-character fields (0, 3, 6, 9, 12,
// 15) that differs; a field past a short text counts 0.
int CompareDateTimes(const QString& a, const QString& b);

// -1, 0 or 1; descending compares b with a.
int CompareCellTexts(const QString& a, const QString& b, bool ascending, const QCollator& collator);

class ListSortKey {
public:
    enum Kind { Number, DateTime, Text };

    ListSortKey(const QString& text, const QCollator& collator);

    Kind GetKind() const { return kind_; }
    // -1, 0 or 1, ascending: a strict weak ordering over every key.
    int Compare(const ListSortKey& other) const;

private:
    Kind kind_;
    double number_ = 0;
    std::array<long, 6> fields_{};
    std::optional<QCollatorSortKey> text_;
};
