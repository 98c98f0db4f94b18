// Section and key names of "Player.ini", each written once. "CHEAKSTAT" and
// "TOWFRAMEDIFTIME" are spelt as the file format has them.
#pragma once

namespace setting_key {

// Sections.
inline constexpr wchar_t kProduct[] = L"PRODUCT";
// Sections and keys are both plain wide strings, so passing them to ReadInt or WriteCached in the
// wrong order still compiles.
inline constexpr wchar_t kLanguage[] = L"LANGUAGE";
inline constexpr wchar_t kMap[] = L"MAP";
inline constexpr wchar_t kVideo[] = L"VIDEO";
inline constexpr wchar_t kConfig[] = L"CONFIG";
inline constexpr wchar_t kSystem[] = L"SYSTEM";
// Correcting the spelling would orphan the channel values in files users already have, and reads
// would fall back to their defaults.
inline constexpr wchar_t kChannelCheck[] = L"CHEAKSTAT";
inline constexpr wchar_t kConvert[] = L"CONVERT";
inline constexpr wchar_t kPassword[] = L"PASSWORD";
inline constexpr wchar_t kPicker[] = L"Picker";
inline constexpr wchar_t kLog[] = L"LOG";
inline constexpr wchar_t kSensor[] = L"SENSOR";
inline constexpr wchar_t kApp[] = L"APP";
// The one section of the language files.
inline constexpr wchar_t kString[] = L"STRING";

// PRODUCT
inline constexpr wchar_t kVersion[] = L"VERSION";

// LANGUAGE; FILE, NAME are followed by numbers.
inline constexpr wchar_t kLang[] = L"LANG";
inline constexpr wchar_t kCount[] = L"COUNT";
// The number is joined to the stem: for languages 4 to 6 the keys are FILE4 to FILE6, beside NAME4
// to NAME6.
inline constexpr wchar_t kFile[] = L"FILE";
inline constexpr wchar_t kName[] = L"NAME";

// MAP
inline constexpr wchar_t kType[] = L"TYPE";
inline constexpr wchar_t kAddress[] = L"ADDR";
inline constexpr wchar_t kLongitude[] = L"LONGITUDE";
inline constexpr wchar_t kLatitude[] = L"LATITUDE";
// SetLanguage writes this key too when the language changes, so going to language 3 replaces a 1
// set through SetMapOptions with 0.
inline constexpr wchar_t kFixGps[] = L"FIXGPS";
inline constexpr wchar_t kCarTimeout[] = L"CARTIMEOUT";
// SetMapOptions takes this value before FIXGPS, the reverse of the order here; both are int, so
// swapped arguments compile and land under each other's key.
inline constexpr wchar_t kTrackGps[] = L"TRACKGPS";
inline constexpr wchar_t kMapLoadPos[] = L"MAP_LOAD_POS";
inline constexpr wchar_t kMapIp[] = L"MAP_IP";
inline constexpr wchar_t kMapPort[] = L"MAP_PORT";
inline constexpr wchar_t kMapKey[] = L"MAP_KEY";
inline constexpr wchar_t kWebServer[] = L"WebServer";
// Shares the MAP section with MAP_PORT but is a separate value: GetWebPort and GetMapPort must not
// be mixed up.
inline constexpr wchar_t kWebPort[] = L"Port";
inline constexpr wchar_t kWebRemote[] = L"Remote";

// VIDEO; VIDEOPARAM is followed by 0 to 7.
inline constexpr wchar_t kRgb16[] = L"RGB16";
inline constexpr wchar_t kWatermark[] = L"WATERMARK";
inline constexpr wchar_t kIoAlarm[] = L"IOALARM";
// The three OSD keys without a prefix belong to the IO alarm text; the ACC, driver and GPS texts
// share this section and so carry prefixes.
inline constexpr wchar_t kOsdLeft[] = L"OSDLEFT";
inline constexpr wchar_t kOsdTop[] = L"OSDTOP";
inline constexpr wchar_t kOsdPos[] = L"OSDPOS";
inline constexpr wchar_t kHue[] = L"HUE";
inline constexpr wchar_t kSaturation[] = L"SATURATION";
inline constexpr wchar_t kBrightness[] = L"BRIGHTNESS";
inline constexpr wchar_t kContrast[] = L"CONTRAST";
inline constexpr wchar_t kVideoConvert[] = L"VIDEOCONVERT";
// Numbering starts at 0 here, VIDEOPARAM0 to VIDEOPARAM7 for eight channels, while the CHEAKSTAT
// keys run from N1 to N12.
inline constexpr wchar_t kVideoParam[] = L"VIDEOPARAM";
inline constexpr wchar_t kMaxIFrame[] = L"MAXIFRAME";
inline constexpr wchar_t kMaxThread[] = L"MAXTHREAD";
inline constexpr wchar_t kAcc[] = L"ACC";
inline constexpr wchar_t kAccOsdPos[] = L"ACCOSDPOS";
inline constexpr wchar_t kAccOsdLeft[] = L"ACCOSDLEFT";
inline constexpr wchar_t kAccOsdTop[] = L"ACCOSDTOP";
inline constexpr wchar_t kDriver[] = L"DRIVER";
inline constexpr wchar_t kDriverOsdPos[] = L"DRIVEROSDPOS";
inline constexpr wchar_t kDriverOsdLeft[] = L"DRIVEROSDLEFT";
inline constexpr wchar_t kDriverOsdTop[] = L"DRIVEROSDTOP";
inline constexpr wchar_t kShowGps[] = L"ShowGPS";
inline constexpr wchar_t kGpsOsdPos[] = L"GPSOSDPOS";
inline constexpr wchar_t kGpsOsdLeft[] = L"GPSOSDLEFT";
inline constexpr wchar_t kGpsOsdTop[] = L"GPSOSDTOP";
inline constexpr wchar_t kFilmMode[] = L"FILMMODE";
inline constexpr wchar_t kWndNum[] = L"WNDNUM";
inline constexpr wchar_t kShowMap[] = L"ShowMap";
inline constexpr wchar_t kShowCurve[] = L"ShowCurve";

// CONFIG
inline constexpr wchar_t kPath[] = L"PATH";
// The same key exists in CONFIG and in LOG, so only the section keeps the last recording folder
// and the last log folder apart.
inline constexpr wchar_t kLastFolder[] = L"LAST_FOLDER";
// The file can lag behind memory here: after SetLastFileDeferred the new value reaches this key
// only when SaveLastFile runs.
inline constexpr wchar_t kLastFile[] = L"LAST_FILE";
inline constexpr wchar_t kMoniParam[] = L"MONIPARAM";

// SENSOR
inline constexpr wchar_t kSensorX[] = L"X";
inline constexpr wchar_t kSensorY[] = L"Y";
inline constexpr wchar_t kSensorZ[] = L"Z";
inline constexpr wchar_t kSensorGy[] = L"GY";

// SYSTEM
inline constexpr wchar_t kAutoCheck[] = L"AUTOCHK";

// CHEAKSTAT: "N" followed by the channel number.
inline constexpr wchar_t kChannel[] = L"N";

// CONVERT
inline constexpr wchar_t kTwoFrameDiffTime[] = L"TOWFRAMEDIFTIME";

// PASSWORD
inline constexpr wchar_t kSave[] = L"SAVE";
inline constexpr wchar_t kScramblingKey[] = L"KEY";
// Read through ReadWholeText, so a long password is not cut to a buffer size, and an edit to the
// file counts from the next call.
inline constexpr wchar_t kAdminInitialPassword[] = L"ADMIN_INITIAL";

// Picker
inline constexpr wchar_t kShowPicker[] = L"ShowPicker";
inline constexpr wchar_t kHidePicker[] = L"HidePicker";

// LOG (LAST_FOLDER as in CONFIG)
inline constexpr wchar_t kOperateLogColor[] = L"OperateLogColor";
inline constexpr wchar_t kAlarmLogColor[] = L"AlarmLogColor";
inline constexpr wchar_t kSystemLogColor[] = L"SystemLogColor";

// APP
inline constexpr wchar_t kTitle[] = L"title";

}  // namespace setting_key
