// Why an open of a file or folder showed no recording, and the message
// that tells the operator which path and why. The reasons: the path does not
// exist; a folder holds no recording; a file with a recorder's name cannot be
// read as one. A password prompt the operator cancelled is no failure.
#pragma once

#include <QString>

#include "app/language_text_id.h"
#include "workspace/open/open_result.h"

enum class OpenFailure { None, NotFound, NoRecording, Damaged };

// The reason an open that ended with `result` gives; None when it found a
// group or the operator cancelled the password prompt.
OpenFailure OpenFailureOf(const OpenResult& result, bool folder);

// The language text that says why, 0 for None.
LanguageTextId OpenFailureText(OpenFailure failure);

// The reason's text and, on a line of its own, the path; empty for None.
QString OpenFailureMessage(OpenFailure failure, const QString& path);
