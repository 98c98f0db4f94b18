/*
 * Carries one conversion from file check to close through the engine. CheckFile needs no object
 * and fills the parameters that Open takes; Open obtains the handle the setters and the start work
 * on. Both run inside the password retry, but only Open can show a prompt. Start converts the path
 * to the engine's field and leaves the rest to StartA.
 */
#include "workspace/engine/av_convertor.h"

#include <cstring>

#include "app/user_mgr.h"
#include "workspace/engine/convert_engine_calls.h"
#include "workspace/engine/password_prompt.h"
#include "workspace/engine/password_retry.h"

std::optional<PathField> CurrentUserNameField() {
    return ToPathField(QString::fromStdWString(CUserMgr::Instance().GetCurrentUserName()));
}

// The scan stops at MAX_PATH, so 259 characters plus the terminator pass, while 260 bytes without
// one fail.
bool FitsPathField(const char* path) { return path != nullptr && strnlen(path, MAX_PATH) < MAX_PATH; }

int CAVConvertor::CheckFile(const QString& path, PlayOpenParam& param) {
    const std::optional<PathField> field = ToPathField(path);
    if (!field) return 1;
    // The engine call takes these two outputs as well; they are dropped, and only param reaches
    // the caller.
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME ioNames{};
    return OpenWithPasswordRetry(
        [&](const ZIDERO_KEY* keys, int keyCount) {
            return AVPLAY_CheckFile(field->data(), keys, keyCount, 1, &param, &terminal, &ioNames);
        },
        [](bool) { return PasswordAnswer{}; });
}

CAVConvertor::~CAVConvertor() {
    // Stop needs the handle that Close zeroes, so the order matters.
    Stop();
    Close();
}

int CAVConvertor::Open(const PlayOpenParam& param, const char paths[16][260], const int channels[16], int count,
                       int multiChannel, int soundIndex, int widths[16], int heights[16], int maxIFrame) {
    // The engine writes the new handle into handle_, so an old one left open would be lost and
    // never closed.
    Close();
    return OpenWithPasswordRetry(
        [&](const ZIDERO_KEY* keys, int keyCount) {
            return ConvertEngine().openConvert(&param, paths, channels, count, multiChannel, soundIndex, keys,
                                               keyCount, widths, heights, maxIFrame, &handle_);
        },
        [](bool refused) { return AskPassword(nullptr, refused); });
}

int CAVConvertor::SetToolTip(const char* text) {
    if (IsOpen()) ConvertEngine().setConvertToolTip(handle_, text);
    return 1;
}

int CAVConvertor::SetUserName(const char* text) {
    if (IsOpen()) ConvertEngine().setConvertUserName(handle_, text);
    return 1;
}

int CAVConvertor::SetCallBack(void* context, AVPLAY_PROGRESS_CALLBACK callback) {
    if (IsOpen()) ConvertEngine().setConvertCallBack(handle_, context, callback);
    return 1;
}

int CAVConvertor::SetVideoParam(const int flags[8], const ColourAdjust& colour) {
    // Unlike the other setters, this engine call takes the flags before the handle.
    if (IsOpen())
        ConvertEngine().setConvertVideoParam(flags, handle_, colour.hue, colour.saturation, colour.brightness,
                                             colour.contrast);
    return 1;
}

BOOL CAVConvertor::StartA(int startMs, int endMs, const char* path, int frameGapLimit, int descriptionFlag) {
    // The path and then the name are tested before anything is sent, so a refused start leaves the
    // engine untouched.
    if (!IsOpen() || !FitsPathField(path)) return FALSE;
    const std::optional<PathField> user = CurrentUserNameField();
    if (!user) return FALSE;
    SetUserName(user->data());
    // The engine's 0 for success becomes TRUE.
    return ConvertEngine().startConvert(handle_, startMs, endMs, path, frameGapLimit, descriptionFlag) == 0;
}

BOOL CAVConvertor::Start(int startMs, int endMs, const QString& path, int frameGapLimit, int descriptionFlag) {
    const std::optional<PathField> field = ToPathField(path);
    // An oversized path stops here; otherwise the field outlives the call that reads its pointer.
    return field && StartA(startMs, endMs, field->data(), frameGapLimit, descriptionFlag);
}

int CAVConvertor::Stop() {
    if (IsOpen()) ConvertEngine().stopConvert(handle_);
    return 1;
}

void CAVConvertor::Close() {
    if (!IsOpen()) return;
    ConvertEngine().closeConvert(handle_);
    // Lets a repeated Close, or the destructor after it, return without closing the handle twice.
    handle_ = 0;
}
