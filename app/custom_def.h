// The administrator's customisation "custom.def" in the program folder: one
// fixed language, the rights notice, a file description and input names.
// Read once at start; without the file every value keeps its default.
#pragma once

#include <QString>
#include <vector>

class CCustomDef {
public:
    static CCustomDef* GetInstance();
    static void Release();

    // Reads the file; before this every query answers as for an empty file.
    void Load();

    bool ShowOnlyOneLanguage() const { return showOnlyOneLanguage_; }
    // 0 english, 1 chinese, 3 chinese traditional, 4 turkey, 5 Portugal;
    // any other value means english.
    int Language() const { return language_; }
    bool ShowCustomCopyrightText() const { return showCopyright_; }
    bool ShowFileDescription() const { return showFileDescription_; }
    // Escaped "\r" and "\n" already turned into CR and LF.
    QString GetCopyrightText() const { return copyright_; }
    QString GetFileDescription() const { return fileDescription_; }

    // The program folder's language file of Language().
    QString GetLanguageFolderPath() const;

    // Input `index` (0 = input 1): the customised name when names are
    // customised, else `defaultName`, else "IO_<index + 1>".
    QString GetIoName(int index, const QString& defaultName) const;
    // The same for the search names, falling back on "Input_<index + 1>".
    QString GetIoSearchName(int index, const QString& defaultName) const;

    CCustomDef(const CCustomDef&) = delete;
    CCustomDef& operator=(const CCustomDef&) = delete;

private:
    CCustomDef() = default;

    bool showOnlyOneLanguage_ = false;
    int language_ = 0;
    bool showCopyright_ = false;
    QString copyright_;
    bool showFileDescription_ = false;
    QString fileDescription_;
    bool useIoNames_ = false;
    std::vector<QString> ioNames_;
    bool useIoSearchNames_ = false;
    std::vector<QString> ioSearchNames_;

    static CCustomDef* s_instance;
};
