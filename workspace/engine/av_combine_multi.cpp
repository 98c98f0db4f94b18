/*
 * Forwards each step of a combining job to the engine's call table under one handle. Open may run
 * several times to add groups, and Start then begins the job.
 */
#include "workspace/engine/av_combine_multi.h"

#include "workspace/engine/convert_engine_calls.h"
#include "workspace/engine/password_prompt.h"
#include "workspace/engine/password_retry.h"

CAVCombineMulti::~CAVCombineMulti() {
    // Must precede Close, which zeroes the handle and would turn Stop into a no-op.
    Stop();
    Close();
}

int CAVCombineMulti::Open(const PlayOpenParam& param, const char paths[16][260], const int channels[16],
                          int count) {
    if (!IsOpen()) handle_ = ConvertEngine().newMultiCombine();
    if (!IsOpen()) return 1;
    return OpenWithPasswordRetry(
        [&](const ZIDERO_KEY* keys, int keyCount) {
            // Run again for each password attempt, with the same handle and group but other keys.
            return ConvertEngine().openMultiCombine(handle_, &param, paths, channels, count, keys, keyCount);
        },
        [](bool refused) { return AskPassword(nullptr, refused); });
}

int CAVCombineMulti::SetCallBack(void* context, AVPLAY_PROGRESS_CALLBACK callback) {
    if (IsOpen()) ConvertEngine().setCombineMultiCallBack(handle_, context, callback);
    return 1;
}

BOOL CAVCombineMulti::Start(const char outputs[16][260]) {
    // The engine reports success as 0, turned into TRUE here.
    return IsOpen() && ConvertEngine().startMultiCombine(handle_, outputs) == 0;
}

int CAVCombineMulti::Stop() {
    if (IsOpen()) ConvertEngine().stopMultiCombine(handle_);
    return 1;
}

void CAVCombineMulti::Close() {
    if (!IsOpen()) return;
    ConvertEngine().closeMultiCombine(handle_);
    handle_ = 0;
}
