// Puts numbers into a language text written with printf-style "%d"
// placeholders. The texts come from files the user may edit, so they are
// never used as a format: the first "%d"s take the numbers in order and
// every other '%' stays as it stands.
#pragma once

#include <QString>

#include <initializer_list>

QString FormatIntPlaceholders(const QString& text, std::initializer_list<int> values);
