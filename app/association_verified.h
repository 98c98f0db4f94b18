// Writers of the .avi file association that compare before they write: a
// value is written only when the current one does not contain the expected
// text, so an association that already opens this program (wherever it lies)
// is left as it is. Nothing calls them yet; CSetting writes the full layout
// unconditionally.
#pragma once

#include <QString>

// The desktop entry of the ProgID "Tarvik.avi": written, opening files with
// the running program, unless its open command already holds the program's
// name followed by the file argument.
void RegisterAviProgIdVerified();

// Makes "Tarvik.avi" the default program of the extension's type, unless the
// current default already names it.
void RegisterExtensionVerified(const QString& extension);
