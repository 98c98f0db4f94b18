/*
 * Gathers groups of files under one engine handle and converts them into a folder. Each Open adds
 * a group, with a password retry around the engine call, and StartA sends the user name before
 * starting. The path and name checks are shared with the single conversion.
 */
#include "workspace/engine/av_convertor_multi.h"

#include "workspace/engine/av_convertor.h"
#include "workspace/engine/convert_engine_calls.h"
#include "workspace/engine/password_prompt.h"
#include "workspace/engine/password_retry.h"

CAVConvertorMulti::~CAVConvertorMulti() {
    // Comes before Close because Stop does nothing once the handle is zero.
    Stop();
    Close();
}

int CAVConvertorMulti::Open(const PlayOpenParam& param, const char paths[16][260], const int channels[16],
                            int count, int flag, int soundIndex, int widths[16], int heights[16], int maxIFrame,
                            int last) {
    // Only the first Open makes a handle; later ones reuse it, which is how groups add up in one
    // job.
    if (!IsOpen()) handle_ = ConvertEngine().newMultiConvert();
    if (!IsOpen()) return 1;
    return OpenWithPasswordRetry(
        [&](const ZIDERO_KEY* keys, int keyCount) {
            return ConvertEngine().openMultiConvert(handle_, &param, paths, channels, count, flag, soundIndex, keys,
                                                    keyCount, widths, heights, maxIFrame, last);
        },
        [](bool refused) { return AskPassword(nullptr, refused); });
}

int CAVConvertorMulti::SetCallBack(void* context, AVPLAY_PROGRESS_CALLBACK callback) {
    if (IsOpen()) ConvertEngine().setConvertMultiCallBack(handle_, context, callback);
    return 1;
}

int CAVConvertorMulti::SetUserName(const char* text) {
    if (IsOpen()) ConvertEngine().setMultiConvertUserName(handle_, text);
    return 1;
}

BOOL CAVConvertorMulti::StartA(const char* folder) {
    // Both checks come before any engine call, so an unfit folder or name leaves the job as it
    // was.
    if (!IsOpen() || !FitsPathField(folder)) return FALSE;
    const std::optional<PathField> user = CurrentUserNameField();
    if (!user) return FALSE;
    SetUserName(user->data());
    // 0 from the engine means started.
    return ConvertEngine().startMultiConvert(handle_, folder) == 0;
}

BOOL CAVConvertorMulti::Start(const QString& folder) {
    const std::optional<PathField> field = ToPathField(folder);
    return field && StartA(field->data());
}

int CAVConvertorMulti::Stop() {
    if (IsOpen()) ConvertEngine().stopMultiConvert(handle_);
    return 1;
}

void CAVConvertorMulti::Close() {
    if (!IsOpen()) return;
    ConvertEngine().closeMultiConvert(handle_);
    // After this the next Open makes a fresh handle and begins a new set of groups.
    handle_ = 0;
}
