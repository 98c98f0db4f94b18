/*
 * Splits one played frame's raw information into its blocks and hands each flagged block to the
 * window as a record of its own. A frame whose blocks cannot be found ends in a return of 0, and
 * only the first such frame leaves a log line.
 */
#include "workspace/window/engine_data.h"

#include <atomic>

#include "foundation/helpers/log.h"
#include "media_source/ext_info.h"
#include "workspace/base/player_messages.h"

int PostEngineData(const MessageTarget& target, const uint8_t* info, size_t size, EngineTimePair pair,
                   DWORD tick) {
    ExtInfoBlocks blocks;
    if (info == nullptr || !FindExtInfoBlocks(info, size, blocks)) {
        // exchange returns the old value, so one caller alone sees false and writes the line, even
        // if several threads get here together.
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            CLog::Write(CLog::GetInstance(), 1, "PostEngineData: information frame of %d bytes dropped", int(size));
        return 0;
    }
    int posted = 0;
    if (blocks.hasGps)
        posted += PostAppMessage(target, WM_PLAYER_GPS, 0, 0, MakePayload<GpsRecord>(GpsRecord{blocks.gps, tick}));
    if (blocks.hasSensor)
        posted += PostAppMessage(target, WM_PLAYER_SENSOR, 0, 0,
                                 MakePayload<SensorRecord>(SensorRecord{blocks.sensor, pair}));
    if (blocks.hasExtra)
        posted += PostAppMessage(target, WM_PLAYER_STATUS, 0, 0,
                                 MakePayload<StatusRecord>(StatusRecord{blocks.extra, pair}));
    return posted;
}
