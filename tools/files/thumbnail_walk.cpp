#include "tools/files/thumbnail_walk.h"

#include <QFileInfo>

#include <cstring>
#include <string>

#include "app/setting.h"
#include "foundation/helpers/log.h"
#include "foundation/helpers/temp_files.h"
#include "foundation/helpers/thread_base.h"
#include "tools/files/preview_paging.h"
#include "workspace/engine/av_player.h"

namespace {

// A path that exists as a file; the empty path never does.
bool WalkThumbnailExists(const std::string& path) {
    return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

// Opens the slot's first file, writes its first picture (sound-only slots
// get none) and returns the bitmap's path, empty when none could be made;
// `opened` false when the engine refused the slot. With `picture`, the
// picture written comes back there as well.
std::string WalkGrabFirstFrame(CAVPlayer& player, const RecordFileEntry& entry, int index, bool& opened,
                               QImage* picture) {
    opened = player.Open(entry.group.paths, entry.group.channel, nullptr, 1, 1, false) == 0;
    if (!opened) return {};
    const std::string path = QString::fromStdWString(MakeTempFilePath(L"preview", L".bmp")).toStdString();
    CLog::Write(CLog::GetInstance(), 2, "%s %d %s\r\n", path.c_str(), index, entry.group.paths[0]);
    if (!path.empty() && !IsSoundOnlyPath(entry.group.paths[0])) {
        if (picture != nullptr)
            player.GetFirstFrameBmp(QString::fromStdString(path), *picture);
        else
            player.GetFirstFrameBmp(QString::fromStdString(path));
    }
    player.Close();
    if (path.size() >= sizeof entry.name) {
        CLog::Write(CLog::GetInstance(), 2, "thumbnail walk: the bitmap path of slot %d is longer than %d bytes, not kept: %s",
                    index, int(sizeof entry.name) - 1, path.c_str());
        return {};
    }
    return path;
}


// Every slot's picture, made or found.
ThumbnailWalkResult WalkSlots(const ThumbnailWalkInput& input, CThreadBase& worker, const std::atomic<int>& shownPage,
                              const std::function<void(PreviewEntryDone)>& finished) {
    const std::vector<RecordFileEntry>& list = *input.list;
    ThumbnailWalkResult result;
    result.pictures.reserve(list.size());
    for (const RecordFileEntry& entry : list)
        result.pictures.emplace_back(entry.name, strnlen(entry.name, sizeof entry.name));
    CAVPlayer player;
    player.SetOpenParam(input.openParam);
    player.SetPromptStopEvent(worker.GetStopEvent());
    // Each slot's open and close would write LAST_FILE through: the walk
    // keeps it in memory and its caller saves it once.
    player.DeferLastFile(true);
    PreviewWalkOrder order(static_cast<int>(list.size()));
    for (int i = order.Next(shownPage.load()); i >= 0; i = order.Next(shownPage.load())) {
        if (worker.GetStopEvent()->IsSet()) break;
        const RecordFileEntry& entry = list[static_cast<size_t>(i)];
        std::string& picture = result.pictures[static_cast<size_t>(i)];
        PreviewEntryDone done{i, {}, {}, {}};
        if (!WalkThumbnailExists(picture)) {
            // The page on show takes its new pictures as they are made.
            const int page = shownPage.load();
            const bool shown = i >= PreviewPaging::FirstEntry(page) && i < PreviewPaging::EndEntry(page, int(list.size()));
            bool opened = false;
            const std::string path = WalkGrabFirstFrame(player, entry, i, opened, shown ? &done.picture : nullptr);
            // A slot whose prompt a stop withdrew did not fail.
            result.failed = result.failed || (!opened && !worker.GetStopEvent()->IsSet());
            if (opened && !path.empty())
                picture = path;
            else
                done.picture = QImage();
        }
        done.picturePath = QString::fromStdString(picture);
        done.caption = MakePreviewCaption(entry, 0);
        finished(std::move(done));
    }
    return result;
}

}  // namespace

bool IsSoundOnlyPath(const char* path) {
    const size_t length = strnlen(path, 260);
    return length >= 4 && strncasecmp(path + length - 4, ".wav", 4) == 0;
}

ThumbnailWalkResult RunThumbnailWalk(const ThumbnailWalkInput& input, CThreadBase& worker,
                                     const std::atomic<int>& shownPage,
                                     const std::function<void(PreviewEntryDone)>& finished) {
    if (input.list == nullptr || input.list->empty()) return {};
    ThumbnailWalkResult result = WalkSlots(input, worker, shownPage, finished);
    // The player is gone: LAST_FILE as its last close left it, written once.
    CSetting::GetInstance()->SaveLastFile();
    return result;
}
