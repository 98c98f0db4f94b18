// The process-wide settings store over the user's "Player.ini"
// (ConfigDir()/Player.ini, 0600, first a copy of the program folder's
// default). Cached values are read once by Load and kept in memory; the other
// getters read the file at every call. Every setter writes through at once;
// the profile engine refuses CR, LF and NUL, so a text can never add a line.
// The store also keeps what the program learns at start: its folder and file,
// the command-line folder or file, the saved password of protected
// recordings (ConfigDir()/authz.dat) and the processor count.
// Readable from any thread.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <mutex>
#include <optional>
#include <vector>

#include "app/colour_adjust.h"
#include "app/store/authz_content.h"
#include "app/store/saved_password_list.h"
#include "platform/core/win_types.h"

class QComboBox;

class CSetting {
public:
    // The playback engine's two switches, connected by the start-up;
    // unconnected, applying a switch does nothing.
    using EngineFlagCall = int (*)(int flag);

    static CSetting* GetInstance();
    static void Release();

    // The start-up load. `arguments` are the program's (argv[0] first): the
    // first one after the program is the command-line folder when it is an
    // existing folder, else the command-line file.
    void Load(const QStringList& arguments);

    static void SetEngineCalls(EngineFlagCall setDDrawParam, EngineFlagCall setVideoParam);

    // Folders and paths; folders end with '/'.
    QString GetProgramFolder() const { return programFolder_; }
    QString GetThemeFolder() const { return programFolder_ + QStringLiteral("Theme/"); }
    QString GetOutputPath() const;
    QString GetLastFolder() const;
    QString GetLastFile() const;
    QString GetCmdLineFolder() const;
    QString GetCmdLineFile() const;
    int GetProcessorCount() const;

    void SetRestartFlag();
    bool IsRestartPending() const;

    // Language.
    int GetLanguage() const;
    // 0 and nothing written when `n` equals the stored language; otherwise
    // writes it and MAP/FIXGPS (0 for language 3, else 1) and returns 1.
    int SetLanguage(int n);
    QString GetLanguageFilePath(int n) const;
    QString GetLanguageFileName() const;
    bool IsEnglish() const;
    // Writes the language names and files 4 to 6, then lists the six names
    // in the current language and selects it (item = language - 1).
    void FillLanguageCombo(QComboBox* combo);

    // Map.
    void GetMapParams(int& type, QString& address, QString& longitude, QString& latitude) const;
    void SetMapCenter(const QString& longitude, const QString& latitude);
    // Note the order: the track mode comes before the correction.
    void SetMapOptions(int type, int trackGps, int fixGps);
    int GetMapType() const;
    int GetFixGps() const;
    int GetTrackGps() const;
    int GetCarTimeout() const;
    int GetMapLoadPos() const;
    void SetMapLoadPos(int value);
    QString GetMapIp() const;
    void SetMapIp(const QString& ip);
    int GetMapPort() const;
    void SetMapPort(int port);
    QString GetMapKey() const;
    void SetMapKey(const QString& key);
    QString GetWebServer() const;
    int GetWebPort() const;
    int GetWebRemote() const;

    // Playback engine switches: set writes, caches and applies.
    int GetRgb16() const;
    void SetRgb16(int flag);
    void ApplyRgb16() const;
    int GetWatermark() const;
    void SetWatermark(int flag);
    void ApplyWatermark() const;

    // On-screen texts of the video.
    int GetIoAlarmOsd() const;
    void SetIoAlarmOsd(int value);
    int GetIoOsdLeft() const;
    int GetIoOsdTop() const;
    int GetIoOsdPos() const;
    void SetIoOsdPos(int left, int top, int position);
    int GetAccOsd() const;
    void SetAccOsd(int value);
    int GetAccOsdLeft() const;
    int GetAccOsdTop() const;
    int GetAccOsdPos() const;
    void SetAccOsdPos(int left, int top, int position);
    int GetDriverOsd() const;
    void SetDriverOsd(int value);
    int GetDriverOsdLeft() const;
    int GetDriverOsdTop() const;
    int GetDriverOsdPos() const;
    void SetDriverOsdPos(int left, int top, int position);
    int GetShowGps() const;
    void SetShowGps(int value);
    int GetGpsOsdLeft() const;
    int GetGpsOsdTop() const;
    int GetGpsOsdPos() const;
    void SetGpsOsdPos(int left, int top, int position);

    // Video page and wall.
    int GetProductVersion() const;
    // Always 0 for product version 3, where SetFilmMode does nothing.
    int GetFilmMode() const;
    void SetFilmMode(int mode);
    // A layout mode of the video wall (10, 20, 21, 30, 40, 50, 71, 80, 81).
    int GetWndNum() const;
    void SetWndNum(int mode);
    void GetVideoParams(std::array<int, 8>& channels, ColourAdjust& colour) const;
    void SetVideoParams(const std::array<int, 8>& channels, const ColourAdjust& colour);
    int GetVideoConvert() const;
    void SetVideoConvert(int value);
    int GetMaxIFrame() const;
    void SetMaxIFrame(int value);
    void SetMaxThread(int value);
    int GetShowMap() const;
    int GetShowCurve() const;
    int GetShowPicker() const;
    void SetShowPicker(int value);
    int GetHidePicker() const;
    // Channel n (1 to 12).
    int GetChannelCheck(int n) const;
    void SetChannelCheck(int n, int value);
    QString GetAppTitle() const;
    void SetAppTitle(const QString& title);

    // Folders.
    void SetOutputPath(const QString& path);
    void SetLastFolder(const QString& folder);
    void SetLastFile(const QString& file);
    // LAST_FILE for runs of opens that each leave it as they found it (the
    // thumbnail walk opens and closes one slot after another): the value is
    // kept in memory, and SaveLastFile writes the last one once. A
    // SetLastFile meanwhile writes its own value and drops the waiting one.
    void SetLastFileDeferred(const QString& file);
    void SaveLastFile();
    int GetMoniParam() const;
    // 0 and nothing written when the value is stored already, else 1.
    int SetMoniParam(int value);

    // Logs: kind 1 operation, 2 alarm, 3 system.
    COLORREF GetLogColor(int kind) const;
    void SetLogColor(int kind, COLORREF colour);
    QString GetLogLastFolder() const;
    void SetLogLastFolder(const QString& folder);
    void GetSensorAxes(int& x, int& y, int& z, int& gy) const;
    void SetSensorAxes(int x, int y, int z, int gy);
    int GetTwoFrameDiffTime() const;

    // File associations on the desktop, under the ProgID "Tarvik" + extension.
    int GetAutoCheck() const;
    void SetAutoCheck(int value);
    bool IsFileAssociated(const QString& extension) const;
    // On: our entry becomes the extension's default. Off, only while it is
    // ours: removes our entry and the default that names it.
    void SetFileAssociation(const QString& extension, bool on);
    // Whether the start should offer the association prompt: no folder or
    // file on the command line, the check at start on, and one of the
    // extensions the association dialog offers (".mp4" among them) not ours.
    // The prompt never associates ".mp4", so it returns at every start until
    // its box is cleared.
    bool CheckAssociationsAtStart() const;

    // Saved password of protected recordings.
    int GetSavePassword() const;
    void SetSavePassword(int flag);
    int HasSavedPassword() const;
    // A copy that stays whole for the engine call that receives it; take
    // the count from the copy.
    std::vector<SavedPasswordEntry> GetSavedPasswords() const;
    // Keeps the password in "authz.dat" and adds it to the list of this run.
    void AddSavedPassword(const SavedPasswordEntry& password);
    // Forgets the saved password; the file keeps the header alone.
    void ClearSavedPassword();

    // The built-in account's initial password, read from the file at every
    // call; empty when not set.
    QString GetAdminInitialPassword() const;

    virtual ~CSetting();
    CSetting(const CSetting&) = delete;
    CSetting& operator=(const CSetting&) = delete;

private:
    CSetting();

    void OpenSettingsFile();
    void LoadCachedValues();
    void LoadOutputFolder();
    void TakeCommandLine(const QStringList& arguments);
    void RegisterAviAssociation() const;
    void LoadSavedPassword();
    void WriteSavedPassword() const;

    // The profile engine on the user's file.
    int ReadInt(const wchar_t* section, const wchar_t* key, int defaultValue) const;
    // At most size - 1 characters, as the fixed buffers of the file format.
    QString ReadText(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                     int size) const;
    // Paths are read whole: a cut path names another file.
    QString ReadWholeText(const wchar_t* section, const wchar_t* key) const;
    // A failed or refused write leaves the file as it was, with a trace line.
    void WriteInt(const wchar_t* section, const wchar_t* key, int value) const;
    void WriteText(const wchar_t* section, const wchar_t* key, const QString& value) const;
    // Cached values: the memory first, then the file.
    int Cached(const int& field) const;
    void WriteCached(const wchar_t* section, const wchar_t* key, int CSetting::*field, int value);

    // Fixed at load.
    QString programFolder_;
    QString programFile_;
    std::string settingsPath_;
    std::wstring settingsPathW_;
    std::optional<ScramblingKey> scramblingKey_;

    // Guards everything below, the password list included.
    mutable std::mutex lock_;
    int carTimeout_ = 0;
    int mapType_ = 0;
    int fixGps_ = 0;
    int trackGps_ = 0;
    int rgb16_ = 0;
    int watermark_ = 0;
    QString outputPath_;
    int ioAlarm_ = 0;
    int ioOsdPos_ = 0;
    int ioOsdTop_ = 0;
    int ioOsdLeft_ = 0;
    int accOsd_ = 0;
    int accOsdPos_ = 0;
    int accOsdTop_ = 0;
    int accOsdLeft_ = 0;
    int driverOsd_ = 0;
    int driverOsdPos_ = 0;
    int driverOsdTop_ = 0;
    int driverOsdLeft_ = 0;
    int gpsOsdPos_ = 0;
    int gpsOsdTop_ = 0;
    int gpsOsdLeft_ = 0;
    QString lastFolder_;
    QString cmdLineFolder_;
    QString cmdLineFile_;
    QString lastFile_;
    bool lastFileUnsaved_ = false;
    int autoCheck_ = 0;
    int filmMode_ = 0;
    int wndNum_ = 0;
    bool restart_ = false;
    int processorCount_ = 1;
    SavedPasswordList passwords_{lock_};

    static CSetting* s_instance;
};
