// The program's handle of one engine conversion of a time slot, for the
// conversion dialog. Every call but Open leaves the engine alone without a
// handle; the setters and Stop answer 1 whatever the engine says. Open asks
// for a password while the engine answers 2, on the GUI thread.
#pragma once

#include <QString>

#include <optional>

#include "app/colour_adjust.h"
#include "outside/zentho/include/avplay.h"
#include "platform/core/win_types.h"
#include "workspace/engine/path_field.h"

class CAVConvertor {
public:
    CAVConvertor() = default;
    // Stops and closes an open handle.
    virtual ~CAVConvertor();
    CAVConvertor(const CAVConvertor&) = delete;
    CAVConvertor& operator=(const CAVConvertor&) = delete;

    // The engine's check of one file with the saved password list (no
    // prompt): fills `param` for the later open. The engine's status; 1 for
    // a path that does not fit its field.
    static int CheckFile(const QString& path, PlayOpenParam& param);

    // Fills widths[i], heights[i] with each channel's picture size. Returns
    // the engine's status, 2 also when the prompt was cancelled. A handle
    // still open is closed first.
    int Open(const PlayOpenParam& param, const char paths[16][260], const int channels[16], int count,
             int multiChannel, int soundIndex, int widths[16], int heights[16], int maxIFrame);

    int SetToolTip(const char* text);
    int SetUserName(const char* text);
    // callback(state, value, context) on an engine thread: state 1 the end
    // (value 0 done, 1 failed), else progress (value the source position, ms).
    int SetCallBack(void* context, AVPLAY_PROGRESS_CALLBACK callback);
    // Channels 0..7 whose flag is 1 take the adjustment.
    int SetVideoParam(const int flags[8], const ColourAdjust& colour);

    // With a handle: the logged-in user's name to the engine, then the start.
    // True when the engine started; false without a handle, or when the path
    // or the user's name does not fit its 260-byte field (no engine call).
    // frameGapLimit in µs (0 keeps the timing); descriptionFlag 1 writes the
    // description file.
    BOOL StartA(int startMs, int endMs, const char* path, int frameGapLimit, int descriptionFlag);
    BOOL Start(int startMs, int endMs, const QString& path, int frameGapLimit, int descriptionFlag);
    int Stop();
    void Close();

    BOOL IsOpen() const { return handle_ != 0; }
    BOOL IsValid() const { return handle_ != 0; }

private:
    int handle_ = 0;
};

// The logged-in user's name in an engine text field; nothing when it does
// not fit.
std::optional<PathField> CurrentUserNameField();

// True when `path` is NUL-terminated within its 260-byte field.
bool FitsPathField(const char* path);
