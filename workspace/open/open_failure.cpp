/*
 * Maps an open's outcome to a reason and the reason to a message.
 */
#include "workspace/open/open_failure.h"

#include "app/language.h"

namespace {
// The engine's check status for a protected file whose prompt was cancelled.
constexpr int kPasswordRefused = 2;
}  // namespace

// Found files outweigh the check status. With none found, status 2 still gives None, while status
// 1 gives NoRecording for a folder and Damaged for a file.
OpenFailure OpenFailureOf(const OpenResult& result, bool folder) {
    if (!result.allFiles.empty() || result.checkStatus == kPasswordRefused) return OpenFailure::None;
    return folder ? OpenFailure::NoRecording : OpenFailure::Damaged;
}

LanguageTextId OpenFailureText(OpenFailure failure) {
    switch (failure) {
    case OpenFailure::NotFound: return LanguageTextId{10502};
    case OpenFailure::NoRecording: return LanguageTextId{10503};
    case OpenFailure::Damaged: return LanguageTextId{10504};
    case OpenFailure::None: break;
    }
    return 0;
}

QString OpenFailureMessage(OpenFailure failure, const QString& path) {
    const LanguageTextId text = OpenFailureText(failure);
    // Text id 0 stands for None, so the path alone never makes a message.
    if (text == 0) return QString();
    return CLanguage::GetString(text) + QLatin1Char('\n') + path;
}
