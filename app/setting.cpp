/*
 * Reads and writes the player's settings in one INI file and keeps part of the values in memory.
 * Load must run first: it sets the file path, the cached fields and the folders that the getters
 * rely on. Getters built on Cached read a field under lock_, while those built on ReadInt or
 * ReadText go to the file on each call. Setters of cached values change the field under the lock
 * and write the file after releasing it. The RGB16 and watermark flags also go to the playback
 * engine through two registered calls.
 */
#include "app/setting.h"

#include <sys/stat.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <thread>

#include "app/language.h"
#include "app/setting_keys.h"
#include "app/store/private_file.h"
#include "app/x_module_info.h"
#include "foundation/helpers/file_helpers.h"
#include "foundation/helpers/log.h"
#include "foundation/xlib/number_parsing.h"
#include "platform/core/folders.h"
#include "platform/core/profile.h"

using namespace setting_key;

CSetting* CSetting::s_instance = nullptr;

namespace {

std::atomic<CSetting::EngineFlagCall> s_setDDrawParam{nullptr};
std::atomic<CSetting::EngineFlagCall> s_setVideoParam{nullptr};

constexpr int kShortText = 259;  // buffer sizes of the file format's texts
constexpr int kLongText = 260;

std::wstring Numbered(const wchar_t* key, int number) { return key + std::to_wstring(number); }

QString WithTrailingSlash(QString folder) {
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

// Layouts of the video wall. Files of older versions hold the cell rows 1 to 3.
int StoredLayoutMode(int stored) {
    // Rows 1, 2 and 3 become 10, 20 and 30; the modes listed pass unchanged, and any other number
    // falls back to 20. LoadCachedValues passes 2 when the key is missing, so that case ends as 20
    // as well.
    switch (stored) {
        case 1:
            return 10;
        case 2:
            return 20;
        case 3:
            return 30;
        case 10:
        case 20:
        case 21:
        case 30:
        case 40:
        case 50:
        case 71:
        case 80:
        case 81:
            return stored;
        default:
            return 20;
    }
}

struct LogColorKey {
    const wchar_t* key;
    COLORREF defaultColor;
};

const LogColorKey* LogColorKeyOf(int kind) {
    static const LogColorKey kKeys[] = {
        {kOperateLogColor, RGB(0, 0, 0)},
        {kAlarmLogColor, RGB(255, 0, 0)},
        {kSystemLogColor, RGB(34, 139, 34)},
    };
    // Kind 1 takes index 0. The range test keeps kinds such as 0 or 4 from indexing outside the
    // table; callers get null for them.
    return kind >= 1 && kind <= 3 ? &kKeys[kind - 1] : nullptr;
}

// The names of languages 4 to 6 as shown in every language, and those of
// languages 1 to 3 in languages 4 to 6; the delivered file brings the rest.
struct LanguageName {
    // The name of `language` as read in `shownIn`: {2, 4} holds what a list in language 2 shows
    // for language 4.
    int shownIn;
    int language;
    const wchar_t* name;
};

struct LanguageFile {
    int language;
    const wchar_t* file;
};

// In the order of writing: the names of one language, then its file.
constexpr LanguageName kLanguageNames4[] = {
    {4, 1, L"Basitleştirilmiş Çince"},
    {4, 2, L"İngilizce"},
    {4, 3, L"geleneksel Çince"},
    {1, 4, L"土耳其语"},
    {2, 4, L"Turkish language"},
    {3, 4, L"土耳其語"},
    {4, 4, L"Türkiye"},
};
constexpr LanguageName kLanguageNames5[] = {
    {5, 1, L"Chinês Simplificado"},
    {5, 2, L"Inglês"},
    {5, 3, L"tradicional Chinesa"},
    {5, 4, L"turco"},
    {1, 5, L"葡萄牙语"},
    {2, 5, L"Portugal language"},
    {3, 5, L"葡萄牙語"},
    {4, 5, L"Portekiz"},
    {5, 5, L"Portugal"},
};
constexpr LanguageName kLanguageNames6[] = {
    {6, 1, L"จีนตัวย่อ"},
    {6, 2, L"อังกฤษ"},
    {6, 3, L"ภาษาจีนแบบดั้งเดิม"},
    {6, 4, L"ตุรกี"},
    {6, 5, L"โปรตุเกส"},
    {6, 6, L"ไทย"},
    {1, 6, L"泰语"},
    {2, 6, L"Thai"},
    {3, 6, L"泰語"},
    {4, 6, L"Tayland"},
    {5, 6, L"Thai"},
    {6, 6, L"ไทย"},
};

// The two numbers stand side by side without a separator, so shownIn 2 and language 4 end the key
// in 24. The keys stay distinct as long as both numbers have one digit.
std::wstring NameKey(int shownIn, int language) {
    return kName + std::to_wstring(shownIn) + std::to_wstring(language);
}

}  // namespace

CSetting::CSetting() = default;
CSetting::~CSetting() = default;

CSetting* CSetting::GetInstance() {
    if (!s_instance) s_instance = new CSetting();
    return s_instance;
}

// Pointers from GetInstance are invalid afterwards. Clearing s_instance lets the next GetInstance
// make a new object, whose Load must run before use.
void CSetting::Release() {
    delete s_instance;
    s_instance = nullptr;
}

// Register the calls before Load for the stored flags to reach the engine at start-up; a call
// registered later first hears of a flag when SetRgb16 or SetWatermark runs. A null call is
// skipped.
void CSetting::SetEngineCalls(EngineFlagCall setDDrawParam, EngineFlagCall setVideoParam) {
    s_setDDrawParam = setDDrawParam;
    s_setVideoParam = setVideoParam;
}

// The order matters. The program folder and the settings file come first because the language path
// is built from both. The cached values are read before ApplyRgb16 and ApplyWatermark, which send
// the cached fields. The last folder and file are read before the lock is taken, so that the lock
// covers only the assignments.
void CSetting::Load(const QStringList& arguments) {
    xModuleInfo& module = xModuleInfo::Instance();
    programFolder_ = QString::fromStdWString(module.GetFolder());
    programFile_ = QString::fromStdWString(module.GetFilePathW());
    OpenSettingsFile();
    CLanguage::GetInstance()->SetLanguageFile(GetLanguageFilePath(GetLanguage()));
    RegisterAviAssociation();
    LoadCachedValues();
    ApplyRgb16();
    ApplyWatermark();
    LoadOutputFolder();
    {
        const QString lastFolder = ReadWholeText(kConfig, kLastFolder);
        const QString lastFile = ReadWholeText(kConfig, kLastFile);
        std::lock_guard hold(lock_);
        lastFolder_ = lastFolder;
        lastFile_ = lastFile;
    }
    TakeCommandLine(arguments);
    LoadSavedPassword();
    // hardware_concurrency may return 0 when the number is unknown; that counts as one processor
    // below.
    const unsigned processors = std::thread::hardware_concurrency();
    std::lock_guard hold(lock_);
    processorCount_ = processors > 0 ? static_cast<int>(processors) : 1;
}

void CSetting::OpenSettingsFile() {
    const char kFileName[] = "Player.ini";
    struct stat st {};
    // Whether the file exists must be settled before SeedConfigFile, which may create it: only a
    // file that is new here gets mode 0600, and an existing one keeps its permissions. lstat does
    // not follow links, so a dangling link counts as existing.
    const bool existed = lstat((core::ConfigDir() + kFileName).c_str(), &st) == 0;
    settingsPath_ = core::SeedConfigFile(kFileName);
    settingsPathW_ = QString::fromStdString(settingsPath_).toStdWString();
    // A seeded copy holds the scrambling key: owner only, as a file the
    // first setter creates (WriteInt, WriteText).
    if (!existed && lstat(settingsPath_.c_str(), &st) == 0) chmod(settingsPath_.c_str(), 0600);
}

void CSetting::LoadCachedValues() {
    const int productVersion = GetProductVersion();
    // The fields are filled under one lock, so a Cached call from another thread waits until the
    // set is complete. ReadInt takes no lock itself and can be called while this one is held. The
    // last argument of each read is the value used when the key is missing.
    std::lock_guard hold(lock_);
    mapType_ = ReadInt(kMap, kType, 0);
    fixGps_ = ReadInt(kMap, kFixGps, 0);
    carTimeout_ = ReadInt(kMap, kCarTimeout, 2000);
    trackGps_ = ReadInt(kMap, kTrackGps, 0);
    rgb16_ = ReadInt(kVideo, kRgb16, 0);
    watermark_ = ReadInt(kVideo, kWatermark, 0);
    ioAlarm_ = ReadInt(kVideo, kIoAlarm, 1);
    ioOsdLeft_ = ReadInt(kVideo, kOsdLeft, 60);
    ioOsdTop_ = ReadInt(kVideo, kOsdTop, 70);
    ioOsdPos_ = ReadInt(kVideo, kOsdPos, 0);
    accOsd_ = ReadInt(kVideo, kAcc, 0);
    accOsdLeft_ = ReadInt(kVideo, kAccOsdLeft, 60);
    accOsdTop_ = ReadInt(kVideo, kAccOsdTop, 70);
    accOsdPos_ = ReadInt(kVideo, kAccOsdPos, 0);
    driverOsd_ = ReadInt(kVideo, kDriver, 0);
    driverOsdLeft_ = ReadInt(kVideo, kDriverOsdLeft, 60);
    driverOsdTop_ = ReadInt(kVideo, kDriverOsdTop, 70);
    driverOsdPos_ = ReadInt(kVideo, kDriverOsdPos, 0);
    gpsOsdLeft_ = ReadInt(kVideo, kGpsOsdLeft, 70);
    gpsOsdTop_ = ReadInt(kVideo, kGpsOsdTop, 90);
    gpsOsdPos_ = ReadInt(kVideo, kGpsOsdPos, 1);
    filmMode_ = productVersion == 3 ? 0 : ReadInt(kVideo, kFilmMode, 1);
    wndNum_ = StoredLayoutMode(ReadInt(kVideo, kWndNum, 2));
    autoCheck_ = ReadInt(kSystem, kAutoCheck, 1);
}

// A stored folder that does not exist (a removed drive) is replaced for this
// run only; the file keeps naming it.
void CSetting::LoadOutputFolder() {
    QString folder = ReadWholeText(kConfig, kPath);
    // An empty text, a missing path and a path that names a plain file all lead to the fallback:
    // home /home/user gives /home/user/Player_Output/, created here because it may not exist yet.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = WithTrailingSlash(QDir::homePath()) + QStringLiteral("Player_Output/");
        MakeDirsA(folder.toUtf8().constData());
    }
    std::lock_guard hold(lock_);
    outputPath_ = WithTrailingSlash(folder);
}

int CSetting::ReadInt(const wchar_t* section, const wchar_t* key, int defaultValue) const {
    return static_cast<int>(
        GetPrivateProfileIntW(section, key, defaultValue, settingsPathW_.c_str()));
}

QString CSetting::ReadText(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                           int size) const {
    // `size` counts wide characters including the terminator, so kShortText lets through at most
    // 258. A longer value comes back cut; ReadWholeText is the variant without a fixed buffer.
    std::vector<wchar_t> buffer(static_cast<size_t>(size));
    const DWORD length = GetPrivateProfileStringW(section, key, defaultValue, buffer.data(),
                                                  static_cast<DWORD>(size), settingsPathW_.c_str());
    return QString::fromWCharArray(buffer.data(), static_cast<qsizetype>(length));
}

QString CSetting::ReadWholeText(const wchar_t* section, const wchar_t* key) const {
    return QString::fromStdWString(
        core::ReadProfileString(settingsPath_, section, key).value_or(std::wstring()));
}

void CSetting::WriteInt(const wchar_t* section, const wchar_t* key, int value) const {
    WriteText(section, key, QString::number(value));
}

void CSetting::WriteText(const wchar_t* section, const wchar_t* key, const QString& value) const {
    // The whole value reaches the engine, so that a NUL in it is refused
    // rather than cutting it short.
    const std::wstring text = value.toStdWString();
    // CreatePrivateFile comes first so that a file made by a setter is owner only; if it fails,
    // the write is not tried. Either failure ends in the log line below and the caller is not
    // told, so a cached value then holds for this run only.
    if (CreatePrivateFile(settingsPath_) &&
        core::WriteProfileString(settingsPath_, section, key, &text))
        return;
    // Only the key: values may be paths or keys that no log should hold.
    CLog::Write(CLog::GetInstance(), 2, "CSetting: [%ls] %ls not written", section, key);
}

// Folders and paths.

QString CSetting::GetOutputPath() const {
    std::lock_guard hold(lock_);
    return outputPath_;
}

QString CSetting::GetLastFolder() const {
    std::lock_guard hold(lock_);
    return lastFolder_;
}

QString CSetting::GetLastFile() const {
    std::lock_guard hold(lock_);
    return lastFile_;
}

QString CSetting::GetCmdLineFolder() const {
    std::lock_guard hold(lock_);
    return cmdLineFolder_;
}

QString CSetting::GetCmdLineFile() const {
    std::lock_guard hold(lock_);
    return cmdLineFile_;
}

int CSetting::GetProcessorCount() const { return Cached(processorCount_); }

// The cached copy gains a trailing slash while the file keeps the path as given; LoadOutputFolder
// adds the slash again at the next start. The inner braces release the lock before the file is
// written.
void CSetting::SetOutputPath(const QString& path) {
    {
        std::lock_guard hold(lock_);
        outputPath_ = WithTrailingSlash(path);
    }
    WriteText(kConfig, kPath, path);
}

void CSetting::SetLastFolder(const QString& folder) {
    {
        std::lock_guard hold(lock_);
        lastFolder_ = folder;
    }
    WriteText(kConfig, kLastFolder, folder);
}

void CSetting::SetLastFile(const QString& file) {
    {
        std::lock_guard hold(lock_);
        lastFile_ = file;
        lastFileUnsaved_ = false;
    }
    WriteText(kConfig, kLastFile, file);
}

// Changes memory only. The file follows when SaveLastFile or SetLastFile runs, so SaveLastFile
// must be called before exit for the name to survive. Several deferred names in a row cost one
// write, of the last name.
void CSetting::SetLastFileDeferred(const QString& file) {
    std::lock_guard hold(lock_);
    lastFile_ = file;
    lastFileUnsaved_ = true;
}

void CSetting::SaveLastFile() {
    QString file;
    {
        std::lock_guard hold(lock_);
        if (!lastFileUnsaved_) return;
        // The flag is cleared and the name copied in one locked step, so a name deferred during
        // the write below sets the flag again and is saved by the next call.
        lastFileUnsaved_ = false;
        file = lastFile_;
    }
    WriteText(kConfig, kLastFile, file);
}

int CSetting::GetMoniParam() const { return ReadInt(kConfig, kMoniParam, 0); }

// Answers 1 when a write was made and 0 when the value was the same. Setting 0 on a missing key
// counts as the same, since a missing key reads as 0.
int CSetting::SetMoniParam(int value) {
    if (GetMoniParam() == value) return 0;
    WriteInt(kConfig, kMoniParam, value);
    return 1;
}

void CSetting::SetRestartFlag() {
    std::lock_guard hold(lock_);
    restart_ = true;
}

bool CSetting::IsRestartPending() const {
    std::lock_guard hold(lock_);
    return restart_;
}

// Language.

int CSetting::GetLanguage() const { return ReadInt(kLanguage, kLang, 2); }

// A change of language also sets the stored GPS correction: 0 for language 3, 1 for the others.
// Choosing the current language returns before that and leaves the stored correction alone.
int CSetting::SetLanguage(int n) {
    if (GetLanguage() == n) return 0;
    WriteInt(kLanguage, kLang, n);
    // Only the file: the cached correction keeps its value until the next start.
    WriteInt(kMap, kFixGps, n == 3 ? 0 : 1);
    return 1;
}

QString CSetting::GetLanguageFilePath(int n) const {
    return programFolder_ + QStringLiteral("Language/") +
           ReadText(kLanguage, Numbered(kFile, n).c_str(), L"english", kShortText);
}

QString CSetting::GetLanguageFileName() const {
    return ReadText(kLanguage, Numbered(kFile, GetLanguage()).c_str(), L"english", kShortText);
}

// Compares the file name, not the language number: a language whose stored file is exactly
// "english" counts, and so does one with no file entry.
bool CSetting::IsEnglish() const { return GetLanguageFileName() == QStringLiteral("english"); }

void CSetting::FillLanguageCombo(QComboBox* combo) {
    combo->clear();
    int language = GetLanguage();
    if (language == 0) {
        language = 2;
        WriteInt(kLanguage, kLang, language);
    }
    // The names are written on each fill, before the loop below reads them back from the file.
    // Edited values of these keys are therefore overwritten, while the names of languages 1 to 3
    // in one another are left alone.
    WriteInt(kLanguage, kCount, 6);
    const auto writeNames = [this](const auto& names, const LanguageFile& file) {
        for (const LanguageName& name : names)
            WriteText(kLanguage, NameKey(name.shownIn, name.language).c_str(),
                      QString::fromWCharArray(name.name));
        WriteText(kLanguage, Numbered(kFile, file.language).c_str(),
                  QString::fromWCharArray(file.file));
    };
    writeNames(kLanguageNames4, LanguageFile{4, L"Turkish"});
    writeNames(kLanguageNames5, LanguageFile{5, L"Portugal"});
    writeNames(kLanguageNames6, LanguageFile{6, L"Thai"});
    for (int i = 1; i <= 6; ++i) {
        // For language 4 the keys end in 41 to 46, and the name of language i lands at index i -
        // 1. A language outside 1 to 6 matches no item in this loop.
        combo->addItem(ReadText(kLanguage, NameKey(language, i).c_str(), L"english", kShortText));
        if (i == language) combo->setCurrentIndex(i - 1);
    }
}

// Map.

void CSetting::GetMapParams(int& type, QString& address, QString& longitude,
                            QString& latitude) const {
    type = GetMapType();
    address = ReadWholeText(kMap, kAddress);
    // An address that is empty or does not exist as a local path is replaced by the program
    // folder, and for type 0 by the map page beneath it. The address in the settings file is not
    // changed.
    if (address.isEmpty() || !QFileInfo::exists(address)) {
        address = programFolder_;
        if (type == 0) address += QStringLiteral("Map/google/gmap.html");
    }
    longitude = ReadText(kMap, kLongitude, L"138.5169759", kLongText);
    latitude = ReadText(kMap, kLatitude, L"-34.9245035", kLongText);
}

void CSetting::SetMapCenter(const QString& longitude, const QString& latitude) {
    WriteText(kMap, kLongitude, longitude);
    WriteText(kMap, kLatitude, latitude);
}

void CSetting::SetMapOptions(int type, int trackGps, int fixGps) {
    WriteCached(kMap, kType, &CSetting::mapType_, type);
    WriteCached(kMap, kFixGps, &CSetting::fixGps_, fixGps);
    WriteCached(kMap, kTrackGps, &CSetting::trackGps_, trackGps);
}

int CSetting::GetMapType() const { return Cached(mapType_); }
int CSetting::GetFixGps() const { return Cached(fixGps_); }
int CSetting::GetTrackGps() const { return Cached(trackGps_); }
int CSetting::GetCarTimeout() const { return Cached(carTimeout_); }

int CSetting::GetMapLoadPos() const { return ReadInt(kMap, kMapLoadPos, 0); }
void CSetting::SetMapLoadPos(int value) { WriteInt(kMap, kMapLoadPos, value); }
QString CSetting::GetMapIp() const { return ReadText(kMap, kMapIp, L"127.0.0.1", kShortText); }
void CSetting::SetMapIp(const QString& ip) { WriteText(kMap, kMapIp, ip); }
int CSetting::GetMapPort() const { return ReadInt(kMap, kMapPort, 80); }
void CSetting::SetMapPort(int port) { WriteInt(kMap, kMapPort, port); }
QString CSetting::GetMapKey() const { return ReadText(kMap, kMapKey, L"", kShortText); }
void CSetting::SetMapKey(const QString& key) { WriteText(kMap, kMapKey, key); }

QString CSetting::GetWebServer() const {
    return ReadText(kMap, kWebServer, L"127.0.0.1", kLongText);
}

int CSetting::GetWebPort() const {
    return ToIntW(ReadText(kMap, kWebPort, L"80", kLongText).toStdWString(), 0);
}

int CSetting::GetWebRemote() const {
    return ToIntW(ReadText(kMap, kWebRemote, L"0", kLongText).toStdWString(), 0);
}

// Playback engine switches.

int CSetting::GetRgb16() const { return Cached(rgb16_); }

void CSetting::SetRgb16(int flag) {
    // The field must be set before ApplyRgb16, which sends what GetRgb16 reads back and not `flag`
    // itself.
    WriteCached(kVideo, kRgb16, &CSetting::rgb16_, flag);
    ApplyRgb16();
}

void CSetting::ApplyRgb16() const {
    // The pointer is loaded once, so the null test and the call use the same value even if
    // SetEngineCalls runs in between.
    if (const EngineFlagCall call = s_setDDrawParam.load()) call(GetRgb16());
}

int CSetting::GetWatermark() const { return Cached(watermark_); }

void CSetting::SetWatermark(int flag) {
    WriteCached(kVideo, kWatermark, &CSetting::watermark_, flag);
    ApplyWatermark();
}

void CSetting::ApplyWatermark() const {
    if (const EngineFlagCall call = s_setVideoParam.load()) call(GetWatermark());
}

// On-screen texts of the video.

int CSetting::Cached(const int& field) const {
    // `field` is a reference, so the read itself happens below, under the lock; a by-value
    // parameter would be read by the caller before the lock is taken.
    std::lock_guard hold(lock_);
    return field;
}

// `field` is a pointer to member, so one function serves the cached int settings. Readers see the
// new value before the file has it, and keep seeing it if the write fails. The lock is released
// before WriteInt so that they do not wait for the disk.
void CSetting::WriteCached(const wchar_t* section, const wchar_t* key, int CSetting::*field,
                           int value) {
    {
        std::lock_guard hold(lock_);
        this->*field = value;
    }
    WriteInt(section, key, value);
}

int CSetting::GetIoAlarmOsd() const { return Cached(ioAlarm_); }
int CSetting::GetIoOsdLeft() const { return Cached(ioOsdLeft_); }
int CSetting::GetIoOsdTop() const { return Cached(ioOsdTop_); }
int CSetting::GetIoOsdPos() const { return Cached(ioOsdPos_); }
int CSetting::GetAccOsd() const { return Cached(accOsd_); }
int CSetting::GetAccOsdLeft() const { return Cached(accOsdLeft_); }
int CSetting::GetAccOsdTop() const { return Cached(accOsdTop_); }
int CSetting::GetAccOsdPos() const { return Cached(accOsdPos_); }
int CSetting::GetDriverOsd() const { return Cached(driverOsd_); }
int CSetting::GetDriverOsdLeft() const { return Cached(driverOsdLeft_); }
int CSetting::GetDriverOsdTop() const { return Cached(driverOsdTop_); }
int CSetting::GetDriverOsdPos() const { return Cached(driverOsdPos_); }
int CSetting::GetGpsOsdLeft() const { return Cached(gpsOsdLeft_); }
int CSetting::GetGpsOsdTop() const { return Cached(gpsOsdTop_); }
int CSetting::GetGpsOsdPos() const { return Cached(gpsOsdPos_); }

void CSetting::SetIoAlarmOsd(int value) {
    WriteCached(kVideo, kIoAlarm, &CSetting::ioAlarm_, value);
}

void CSetting::SetIoOsdPos(int left, int top, int position) {
    // Key and field are paired by hand here and again in LoadCachedValues. A mismatched pair would
    // seem to work until the next start, when the field is filled from the other key.
    WriteCached(kVideo, kOsdLeft, &CSetting::ioOsdLeft_, left);
    WriteCached(kVideo, kOsdTop, &CSetting::ioOsdTop_, top);
    WriteCached(kVideo, kOsdPos, &CSetting::ioOsdPos_, position);
}

void CSetting::SetAccOsd(int value) { WriteCached(kVideo, kAcc, &CSetting::accOsd_, value); }

void CSetting::SetAccOsdPos(int left, int top, int position) {
    WriteCached(kVideo, kAccOsdLeft, &CSetting::accOsdLeft_, left);
    WriteCached(kVideo, kAccOsdTop, &CSetting::accOsdTop_, top);
    WriteCached(kVideo, kAccOsdPos, &CSetting::accOsdPos_, position);
}

void CSetting::SetDriverOsd(int value) {
    WriteCached(kVideo, kDriver, &CSetting::driverOsd_, value);
}

void CSetting::SetDriverOsdPos(int left, int top, int position) {
    WriteCached(kVideo, kDriverOsdLeft, &CSetting::driverOsdLeft_, left);
    WriteCached(kVideo, kDriverOsdTop, &CSetting::driverOsdTop_, top);
    WriteCached(kVideo, kDriverOsdPos, &CSetting::driverOsdPos_, position);
}

void CSetting::SetGpsOsdPos(int left, int top, int position) {
    WriteCached(kVideo, kGpsOsdLeft, &CSetting::gpsOsdLeft_, left);
    WriteCached(kVideo, kGpsOsdTop, &CSetting::gpsOsdTop_, top);
    WriteCached(kVideo, kGpsOsdPos, &CSetting::gpsOsdPos_, position);
}

int CSetting::GetShowGps() const { return ReadInt(kVideo, kShowGps, 1); }
void CSetting::SetShowGps(int value) { WriteInt(kVideo, kShowGps, value); }

// Video page and wall.

int CSetting::GetProductVersion() const { return ReadInt(kProduct, kVersion, 1); }

int CSetting::GetFilmMode() const { return Cached(filmMode_); }

void CSetting::SetFilmMode(int mode) {
    // Product version 3 keeps film mode 0: LoadCachedValues forces it, and this return leaves both
    // field and key alone.
    if (GetProductVersion() == 3) return;
    WriteCached(kVideo, kFilmMode, &CSetting::filmMode_, mode);
}

int CSetting::GetWndNum() const { return Cached(wndNum_); }
// Pass a wall mode such as 10 or 21, not a cell row of the older files: the number is cached and
// stored unmapped, and a stored 1 comes back as 10 at the next start.
void CSetting::SetWndNum(int mode) { WriteCached(kVideo, kWndNum, &CSetting::wndNum_, mode); }

void CSetting::GetVideoParams(std::array<int, 8>& channels, ColourAdjust& colour) const {
    // Channels 0 to 7 use the key stem followed by 0 to 7, the same keys SetVideoParams writes.
    // The loop bound must match the array's length of 8.
    for (int i = 0; i < 8; ++i) channels[i] = ReadInt(kVideo, Numbered(kVideoParam, i).c_str(), 0);
    colour.saturation = ReadInt(kVideo, kSaturation, 0);
    colour.hue = ReadInt(kVideo, kHue, 0);
    colour.brightness = ReadInt(kVideo, kBrightness, 0);
    colour.contrast = ReadInt(kVideo, kContrast, 0);
}

void CSetting::SetVideoParams(const std::array<int, 8>& channels, const ColourAdjust& colour) {
    for (int i = 0; i < 8; ++i) WriteInt(kVideo, Numbered(kVideoParam, i).c_str(), channels[i]);
    WriteInt(kVideo, kSaturation, colour.saturation);
    WriteInt(kVideo, kHue, colour.hue);
    WriteInt(kVideo, kBrightness, colour.brightness);
    WriteInt(kVideo, kContrast, colour.contrast);
}

int CSetting::GetVideoConvert() const { return ReadInt(kVideo, kVideoConvert, 0); }
void CSetting::SetVideoConvert(int value) { WriteInt(kVideo, kVideoConvert, value); }
int CSetting::GetMaxIFrame() const { return ReadInt(kVideo, kMaxIFrame, 250); }
void CSetting::SetMaxIFrame(int value) { WriteInt(kVideo, kMaxIFrame, value); }
void CSetting::SetMaxThread(int value) { WriteInt(kVideo, kMaxThread, value); }
int CSetting::GetShowMap() const { return ReadInt(kVideo, kShowMap, 1); }
int CSetting::GetShowCurve() const { return ReadInt(kVideo, kShowCurve, 1); }
int CSetting::GetShowPicker() const { return ReadInt(kPicker, kShowPicker, 1); }
void CSetting::SetShowPicker(int value) { WriteInt(kPicker, kShowPicker, value); }
int CSetting::GetHidePicker() const { return ReadInt(kPicker, kHidePicker, 0); }

int CSetting::GetChannelCheck(int n) const {
    // `n` goes into the key as given, so reader and writer must count channels from the same
    // number. A channel without a key counts as checked.
    return ReadInt(kChannelCheck, Numbered(kChannel, n).c_str(), 1);
}

void CSetting::SetChannelCheck(int n, int value) {
    WriteInt(kChannelCheck, Numbered(kChannel, n).c_str(), value);
}

QString CSetting::GetAppTitle() const { return ReadText(kApp, kTitle, L"Player", kLongText); }
void CSetting::SetAppTitle(const QString& title) { WriteText(kApp, kTitle, title); }

// Logs.

COLORREF CSetting::GetLogColor(int kind) const {
    const LogColorKey* key = LogColorKeyOf(kind);
    if (!key) return 0;
    // Colours pass through int in both directions. An RGB value needs only 24 bits, so it stays
    // positive and is stored as a plain decimal: the alarm default RGB(255, 0, 0) is 255.
    return static_cast<COLORREF>(ReadInt(kLog, key->key, static_cast<int>(key->defaultColor)));
}

void CSetting::SetLogColor(int kind, COLORREF colour) {
    if (const LogColorKey* key = LogColorKeyOf(kind))
        WriteInt(kLog, key->key, static_cast<int>(colour));
}

// The key name is shared with SetLastFolder; only the section, kLog instead of kConfig, keeps the
// two folders apart.
QString CSetting::GetLogLastFolder() const { return ReadWholeText(kLog, kLastFolder); }
void CSetting::SetLogLastFolder(const QString& folder) { WriteText(kLog, kLastFolder, folder); }

void CSetting::GetSensorAxes(int& x, int& y, int& z, int& gy) const {
    // The four outputs are overwritten whatever they held, and a value whose key is missing
    // becomes 1.
    x = ReadInt(kSensor, kSensorX, 1);
    y = ReadInt(kSensor, kSensorY, 1);
    z = ReadInt(kSensor, kSensorZ, 1);
    gy = ReadInt(kSensor, kSensorGy, 1);
}

void CSetting::SetSensorAxes(int x, int y, int z, int gy) {
    WriteInt(kSensor, kSensorX, x);
    WriteInt(kSensor, kSensorY, y);
    WriteInt(kSensor, kSensorZ, z);
    WriteInt(kSensor, kSensorGy, gy);
}

int CSetting::GetTwoFrameDiffTime() const { return ReadInt(kConvert, kTwoFrameDiffTime, 300000); }
