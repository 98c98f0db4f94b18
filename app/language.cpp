#include "app/language.h"

#include <QFileInfo>

#include "app/setting_keys.h"
#include "foundation/xlib/number_parsing.h"
#include "platform/core/folders.h"
#include "platform/core/profile.h"
#include "platform/core/regular_file.h"

CLanguage* CLanguage::s_instance = nullptr;

namespace {

// 259 characters offered in a buffer of 260: at most 258 come back.
constexpr DWORD kOfferedCharacters = 259;

std::wstring WideText(const QString& text) { return text.toStdWString(); }

// A folder opens on Linux, but holds no texts.
bool CanOpenForReading(const QString& path) {
    return core::OpensAsRegularFile(path.toUtf8().constData());
}

bool ReadText(const QString& file, LanguageTextId id, QString& out) {
    wchar_t buffer[kOfferedCharacters + 1] = {};
    const std::wstring key = std::to_wstring(id);
    const DWORD length = GetPrivateProfileStringW(setting_key::kString, key.c_str(), L"", buffer,
                                                  kOfferedCharacters, WideText(file).c_str());
    if (length == 0) return false;
    out = QString::fromWCharArray(buffer, static_cast<qsizetype>(length));
    return true;
}

}  // namespace

CLanguage* CLanguage::GetInstance() {
    if (!s_instance) s_instance = new CLanguage();
    return s_instance;
}

void CLanguage::Release() {
    delete s_instance;
    s_instance = nullptr;
}

CLanguage::~CLanguage() = default;

QString CLanguage::GetString(LanguageTextId id) {
    QString text;
    GetInstance()->LookupString(id, text);
    return text;
}

bool CLanguage::SetLanguageFile(const QString& path) {
    CAutoLock hold(&lock_);
    if (path == path_ || !CanOpenForReading(path)) return false;
    path_ = path;
    overlayPath_ = QString::fromStdString(core::ConfigDir()) + QStringLiteral("Language/") +
                   QFileInfo(path).fileName();
    cache_.clear();
    return true;
}

bool CLanguage::LookupString(LanguageTextId id, QString& out) {
    CAutoLock hold(&lock_);
    const auto cached = cache_.find(id);
    if (cached != cache_.end()) {
        out = cached->second;
        return true;
    }
    if (path_.isEmpty()) return false;
    QString text;
    if (!ReadText(overlayPath_, id, text) && !ReadText(path_, id, text)) return false;
    cache_.emplace(id, text);
    out = text;
    return true;
}

bool CLanguage::WriteString(const QString& key, const QString& text) {
    CAutoLock hold(&lock_);
    if (path_.isEmpty()) return false;
    core::MakeFolders(QFileInfo(overlayPath_).path().toStdString(), 0700);
    // The whole text reaches the engine, so that a NUL in it is refused
    // rather than cutting it short.
    const std::wstring value = WideText(text);
    if (!core::WriteProfileString(overlayPath_.toStdString(), setting_key::kString, WideText(key),
                                  &value))
        return false;
    return cache_.erase(ToIntW(WideText(key), 0)) > 0;
}
