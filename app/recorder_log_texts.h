// Texts of the kinds and codes in a recorder's own event logs, taken from the
// language texts.
#pragma once

#include <QString>

// 1 operation, 2 alarm, 3 system; empty for any other kind.
QString GetLogKindText(int kind);
// Empty for a code outside its kind's bands.
QString GetLogCodeText(int kind, int code);
