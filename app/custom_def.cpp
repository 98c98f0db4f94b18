/*
 * Reads the customisation file into one lazily created object and answers the queries from its
 * members. Load takes the switches and the language number from [custom] first, because that
 * number names the section holding the texts and input names. Names are stored from index 0, while
 * the numbers shown start at 1. Neither the instance pointer nor the members have a lock, so
 * GetInstance's first call, Load and Release must not overlap with other use.
 */
#include "app/custom_def.h"

#include "app/x_module_info.h"
#include "foundation/xlib/x_ini_file.h"

CCustomDef* CCustomDef::s_instance = nullptr;

namespace {

constexpr int kInputCount = 20;

QString Text(const std::wstring& text) { return QString::fromStdWString(text); }

// A name followed by a number in decimal ("IO_" and 1 give "IO_1").
QString Numbered(const char* prefix, int number) {
    return QString::fromLatin1(prefix) + QString::number(number);
}

// Each "\r" and then each "\n" written in the file becomes the character.
QString UnescapeLineBreaks(QString text) {
    return text.replace(QStringLiteral("\\r"), QStringLiteral("\r"))
        .replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

// The 20 names of the keys `keyPrefix` 0 to 19, each defaulting, also when
// stored empty, to `defaultPrefix` with the input number (key number + 1).
std::vector<QString> ReadInputNames(const xIniFile& file, const std::wstring& section,
                                    const char* keyPrefix, const char* defaultPrefix) {
    std::vector<QString> names;
    names.reserve(kInputCount);
    for (int i = 0; i < kInputCount; ++i) {
        // Key "IO0" belongs to input 1 and falls back on "IO_1"; the last key, "IO19", falls back
        // on "IO_20".
        const QString fallback = Numbered(defaultPrefix, i + 1);
        const QString name = Text(file.GetString(section, Numbered(keyPrefix, i).toStdWString(),
                                                 fallback.toStdWString()));
        // GetString's default covers a missing key; this test covers a key stored with an empty
        // value.
        names.push_back(name.isEmpty() ? fallback : name);
    }
    return names;
}

// An index outside the list, or any index before Load has filled it, is treated as not customised.
// With an empty default name, index 4 and prefix "IO_" give "IO_5".
QString ChooseName(bool customised, const std::vector<QString>& names, int index,
                   const QString& defaultName, const char* fallbackPrefix) {
    if (customised && index >= 0 && index < static_cast<int>(names.size())) return names[index];
    return defaultName.isEmpty() ? Numbered(fallbackPrefix, index + 1) : defaultName;
}

}  // namespace

CCustomDef* CCustomDef::GetInstance() {
    if (!s_instance) s_instance = new CCustomDef();
    return s_instance;
}

// Pointers from an earlier GetInstance dangle after this, and the next call makes an object that
// needs Load again.
void CCustomDef::Release() {
    delete s_instance;
    s_instance = nullptr;
}

void CCustomDef::Load() {
    const xIniFile file(xModuleInfo::Instance().GetFolder() + L"custom.def");
    const std::wstring custom = L"custom";
    showOnlyOneLanguage_ = file.GetBool(custom, L"ShowOnlyOneLanguage", false);
    // Without the key the language is 2, so the texts come from [Language2], and
    // GetLanguageFolderPath answers with its english default.
    language_ = file.GetInt(custom, L"Language", 2);
    showCopyright_ = file.GetBool(custom, L"ShowCustomCopyrightText", false);
    showFileDescription_ = file.GetBool(custom, L"ShowFileDescription", false);
    useIoNames_ = file.GetBool(custom, L"UseCustomIONames", false);
    useIoSearchNames_ = file.GetBool(custom, L"UseIOSearchNames", false);

    const std::wstring section = Numbered("Language", language_).toStdWString();
    copyright_ = UnescapeLineBreaks(Text(file.GetString(section, L"CopyrightText", L"")));
    fileDescription_ = Text(file.GetString(section, L"FileDescription", L""));
    // Both lists are filled even when their switches are off; the switches are tested only when a
    // name is asked for.
    ioNames_ = ReadInputNames(file, section, "IO", "IO_");
    // A name missing from the file becomes "Input1" here. The form "Input_1" arises only in
    // GetIoSearchName, when no customised name applies and the caller's default is empty.
    ioSearchNames_ = ReadInputNames(file, section, "IOSearch", "Input");
}

QString CCustomDef::GetLanguageFolderPath() const {
    const char* name = "english";
    switch (language_) {
        case 1:
            name = "chinese";
            break;
        case 3:
            name = "chinese traditional";
            break;
        case 4:
            name = "turkey";
            break;
        case 5:
            name = "Portugal";
            break;
        // 0, 2 and every unlisted number keep the initial "english".
        default:
            break;
    }
    // The path ends in the name itself, with no separator after it.
    return QString::fromStdWString(xModuleInfo::Instance().GetFolder()) +
           QStringLiteral("Language/") + QString::fromLatin1(name);
}

QString CCustomDef::GetIoName(int index, const QString& defaultName) const {
    return ChooseName(useIoNames_, ioNames_, index, defaultName, "IO_");
}

QString CCustomDef::GetIoSearchName(int index, const QString& defaultName) const {
    return ChooseName(useIoSearchNames_, ioSearchNames_, index, defaultName, "Input_");
}
