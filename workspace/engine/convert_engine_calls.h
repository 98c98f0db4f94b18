// The engine's conversion, multi-file conversion and combining calls as the
// conversion handles reach them: a table of entry points holding the
// engine's own calls, which a test may front with a recording pass-through.
// Used by the GUI thread only.
#pragma once

#include "outside/zentho/include/avplay.h"

struct ConvertEngineCalls {
    decltype(&AVPLAY_OpenConvert) openConvert = &AVPLAY_OpenConvert;
    decltype(&AVPLAY_SetConvertToolTip) setConvertToolTip = &AVPLAY_SetConvertToolTip;
    decltype(&AVPLAY_SetConvertUserName) setConvertUserName = &AVPLAY_SetConvertUserName;
    decltype(&AVPLAY_SetConvertCallBack) setConvertCallBack = &AVPLAY_SetConvertCallBack;
    decltype(&AVPLAY_SetConvertVideoParam) setConvertVideoParam = &AVPLAY_SetConvertVideoParam;
    decltype(&AVPLAY_StartConvert) startConvert = &AVPLAY_StartConvert;
    decltype(&AVPLAY_StopConvert) stopConvert = &AVPLAY_StopConvert;
    decltype(&AVPLAY_CloseConvert) closeConvert = &AVPLAY_CloseConvert;

    decltype(&AVPLAY_NewMultiConvert) newMultiConvert = &AVPLAY_NewMultiConvert;
    decltype(&AVPLAY_OpenMultiConvert) openMultiConvert = &AVPLAY_OpenMultiConvert;
    decltype(&AVPLAY_SetConvertMultiCallBack) setConvertMultiCallBack = &AVPLAY_SetConvertMultiCallBack;
    decltype(&AVPLAY_SetMultiConvertUserName) setMultiConvertUserName = &AVPLAY_SetMultiConvertUserName;
    decltype(&AVPLAY_StartMultiConvert) startMultiConvert = &AVPLAY_StartMultiConvert;
    decltype(&AVPLAY_StopMultiConvert) stopMultiConvert = &AVPLAY_StopMultiConvert;
    decltype(&AVPLAY_CloseMultiConvert) closeMultiConvert = &AVPLAY_CloseMultiConvert;

    decltype(&AVPLAY_NewMultiCombine) newMultiCombine = &AVPLAY_NewMultiCombine;
    decltype(&AVPLAY_OpenMultiCombine) openMultiCombine = &AVPLAY_OpenMultiCombine;
    decltype(&AVPLAY_SetCombineMultiCallBack) setCombineMultiCallBack = &AVPLAY_SetCombineMultiCallBack;
    decltype(&AVPLAY_StartMultiCombine) startMultiCombine = &AVPLAY_StartMultiCombine;
    decltype(&AVPLAY_StopMultiCombine) stopMultiCombine = &AVPLAY_StopMultiCombine;
    decltype(&AVPLAY_CloseMultiCombine) closeMultiCombine = &AVPLAY_CloseMultiCombine;
};

// The table the conversion handles call through.
ConvertEngineCalls& ConvertEngine();
