#include "app/language.h"

#include <QFileInfo>

#include "app/built_in_english.h"
#include "app/setting_keys.h"
#include "foundation/helpers/log.h"
#include "foundation/xlib/number_parsing.h"
#include "platform/core/folders.h"
#include "platform/core/profile.h"
#include "platform/core/regular_file.h"

CLanguage* CLanguage::s_instance = nullptr;

namespace {

// 259 characters offered in a buffer of 260: at most 258 come back.
constexpr DWORD kOfferedCharacters = 259;

std::wstring WideText(const QString& text) { return text.toStdWString(); }

// Texts come only from a file that reads and decodes into a STRING section:
// not a folder, a FIFO, a file past the size limit or bytes that decode to
// nothing.
bool HoldsTexts(const QString& path) {
    return core::OpensAsRegularFile(path.toUtf8().constData()) &&
           !core::ProfileKeyNames(path.toStdString(), setting_key::kString).empty();
}

QString ShippedEnglishFile() {
    return QString::fromStdString(core::ProgramFolder()) + QStringLiteral("Language/english");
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
    if (path == path_) return false;
    if (HoldsTexts(path)) {
        TakeFile(path);
        return true;
    }
    // The texts shown stay; with none yet, the English ones shipped with the
    // program stand in, so that no window is left without its texts.
    const QString english = ShippedEnglishFile();
    const bool fallBack = path_.isEmpty() && path != english && HoldsTexts(english);
    CLog::Write(CLog::GetInstance(), 2, "CLanguage: %s cannot be read or holds no texts; %s",
                path.toUtf8().constData(),
                fallBack           ? "the English texts shipped with the program are shown"
                : path_.isEmpty() ? "the English texts built into the program are shown"
                                   : "the texts shown stay");
    if (fallBack) TakeFile(english);
    return false;
}

void CLanguage::TakeFile(const QString& path) {
    path_ = path;
    overlayPath_ = QString::fromStdString(core::ConfigDir()) + QStringLiteral("Language/") +
                   QFileInfo(path).fileName();
    cache_.clear();
}

bool CLanguage::LookupString(LanguageTextId id, QString& out) {
    CAutoLock hold(&lock_);
    const auto cached = cache_.find(id);
    if (cached != cache_.end()) {
        out = cached->second;
        return true;
    }
    QString text;
    if (path_.isEmpty()) {
        // No file could be read, the English one included.
        text = BuiltInEnglishText(id, kOfferedCharacters - 1);
        if (text.isEmpty()) return false;
    } else if (!ReadText(overlayPath_, id, text) && !ReadText(path_, id, text)) {
        return false;
    }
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
