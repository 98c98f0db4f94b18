// A number with a fixed count of decimals, as printf's "%.Nf" rounds it but
// always with '.', whatever the locale.
#pragma once

#include <QString>

QString FormatFixedDecimals(double value, int decimals);
