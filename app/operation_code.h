// The codes of the operation log and the text numbers that name them: the
// short name of the log page's operation column and the phrase of its detail
// column. Codes without a writer exist only for display.
#pragma once

#include "app/language_text_id.h"

enum OperationCode : int {
    kOpLogin = 1,               // host description
    kOpExit = 2,
    kOpOpenRecordings = 3,
    kOpPreviewThumbnail = 4,
    kOpTopBarPage = 5,
    kOpUserAdded = 7,           // user name
    kOpUserDeleted = 8,         // user name
    kOpPlayTimeSlot = 14,       // first file of the time slot
    kOpStop = 15,               // path of the current recording
    kOpSlower = 17,             // path of the current recording
    kOpFaster = 18,             // path of the current recording
    kOpSnapshot = 21,           // path of the current recording
    kOpConvertAvi = 22,         // path of the current recording
    kOpReport = 23,             // path of the current recording
    kOpOneView = 24,
    kOpFourViews = 25,
    kOpNineViews = 26,
    kOpFullScreen = 27,
    kOpSoundOn = 29,
    kOpSoundOff = 30,
    kOpVolumeUp = 31,
    kOpSeek = 32,
    kOpTwoViews = 33,
    kOpFifthLayout = 34,
    kOpBatchConvert = 35,       // path of the current recording
    kOpCurveSpeed = 40,
    kOpCurveAcceleration = 41,
    kOpCurveInputs = 43,
    kOpCurveStatus = 44,
    kOpCurveTemplate = 45,
    kOpRecorderLogSearch = 50,
    kOpOperationLogList = 51,
    kOpOperationLogExport = 52,
    kOpRecorderLogExport = 53,
    kOpShowDatabaseFolder = 54, // database path
    kOpImportDatabase = 55,     // imported file's path
    kOpSettingsPage = 60,
    kOpSettingsSaved = 61,
    kOpLanguageChanged = 62,
    kOpMapTypeChanged = 63,
    kOpAssociationButton = 70,
    kOpAssociationsSaved = 71,  // chosen extensions joined by ","
    kOpPasswordChanged = 80,    // user name
};

struct OperationTexts {
    LanguageTextId name = 0;
    LanguageTextId phrase = 0;
};

// 0 for both of a code without texts (34, 35, 45) and of an unknown code.
OperationTexts GetOperationTexts(int code);
