// Leading numbers of cell and setting texts, read as the C runtime reads
// them without the locale: the sort keys of the lists and the colour
// components of the theme's paths read them alike.
#pragma once

#include <QString>

// The leading number of the text (leading blanks, sign, digits, point,
// exponent); 0 when there is none.
double LeadingNumber(const QString& text);
// The leading integer likewise (leading blanks, sign, digits); 0 when none.
long LeadingInteger(const QString& text);
