// Texts of the kinds and codes in a recorder's own event logs, taken from the
// language texts.
#pragma once

#include <QString>

// 1 operation, 2 alarm, 3 system; empty for any other kind.
QString GetLogKindText(int kind);
// Empty for a code outside its kind's bands. Dispatches to the kind's own
// lookup below; any other kind is empty.
QString GetLogCodeText(int kind, int code);
// Codes of operation (1), alarm (2) and system (3) entries; empty for a code
// outside that kind's bands.
QString GetLogCodeText1(int code);
QString GetLogCodeText2(int code);
QString GetLogCodeText3(int code);
