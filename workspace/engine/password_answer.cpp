#include "workspace/engine/password_answer.h"

#include <QByteArray>

#include <string.h>

#include <algorithm>
#include <cstring>

namespace {

// Bytes of text an entry holds before its terminator.
constexpr qsizetype kMaxPasswordBytes = 35;

bool IsUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

PasswordAnswer::~PasswordAnswer() { WipePasswordEntry(entry); }

SavedPasswordEntry MakePasswordEntry(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    qsizetype length = std::min(utf8.size(), kMaxPasswordBytes);
    // A cut inside a character moves back to where that character starts.
    if (length < utf8.size())
        while (length > 0 && IsUtf8Continuation(utf8[length])) --length;
    SavedPasswordEntry entry{};
    std::memcpy(entry.data(), utf8.constData(), static_cast<size_t>(length));
    explicit_bzero(utf8.data(), static_cast<size_t>(utf8.size()));
    return entry;
}

void WipePasswordEntry(SavedPasswordEntry& entry) { explicit_bzero(entry.data(), entry.size()); }
