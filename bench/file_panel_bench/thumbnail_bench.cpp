// The thumbnail page's walk over a page of eight demo slots (the bitmaps
// deleted between runs, so every slot is grabbed) against the bare engine
// calls it makes: open in first-frame mode, write the first frame, close,
// on the same files.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <string>
#include <vector>

#include "foundation/helpers/temp_files.h"
#include "foundation/helpers/thread_base.h"
#include "outside/zentho/include/avplay.h"
#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tools/files/dlg_preview.h"
#include "workspace/open/open_result.h"
#include "workspace/open/open_steps.h"
#include "workspace/engine/play_engine.h"

namespace {

constexpr int kThumbnailBenchSlots = 8;

// Eight four-channel demo slots found as the main window finds them, with
// the engine started. Made once per run.
const OpenResult& ThumbnailBenchSlots() {
    static const OpenResult found = [] {
        const std::string root = TempFolderPath() + "thumbnail_bench";
        std::string error;
        demo::DemoOptions options;
        options.slotCount = kThumbnailBenchSlots;
        options.slotSeconds = 4;
        OpenResult result;
        if (!demo::WriteDemoRecordings(root, options, error)) return result;
        InitPlayEngine();
        OpenRecordFolder(QString::fromStdString(root + "/2016-03-05/"), 1, result, nullptr);
        return result;
    }();
    return found;
}

void BM_ThumbnailPage(benchmark::State& state) {
    const OpenResult& found = ThumbnailBenchSlots();
    if (found.allFiles.size() != kThumbnailBenchSlots) return state.SkipWithError("no demo slots");
    PreviewLinks links;
    links.openParam = [&found] { return found.openParam; };
    CDlgPreview page(links);
    CThreadBase worker;  // never started: its stop event stays clear
    for (auto _ : state) {
        state.PauseTiming();
        DeleteTempBitmaps();
        page.SetFileList(PublishFoundSlots(found.allFiles));
        state.ResumeTiming();
        const std::vector<std::string> pictures = page.GrabPreviewsWorker(worker);
        state.PauseTiming();
        QApplication::processEvents();
        if (pictures.size() != found.allFiles.size()) state.SkipWithError("the walk gave no pictures");
        for (const std::string& picture : pictures)
            if (picture.empty()) state.SkipWithError("a slot got no picture");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kThumbnailBenchSlots);
}
BENCHMARK(BM_ThumbnailPage)->Unit(benchmark::kMillisecond);

void BM_EngineFirstFrames(benchmark::State& state) {
    const OpenResult& found = ThumbnailBenchSlots();
    if (found.allFiles.size() != kThumbnailBenchSlots) return state.SkipWithError("no demo slots");
    std::vector<std::string> pictures;
    for (int i = 0; i < kThumbnailBenchSlots; ++i)
        pictures.push_back(TempFolderPath() + "first_frame_" + std::to_string(i) + ".bmp");
    for (auto _ : state) {
        state.PauseTiming();
        DeleteTempBitmaps();
        state.ResumeTiming();
        for (size_t i = 0; i < found.allFiles.size(); ++i) {
            const ZIDERO_FILE_GROUP& group = found.allFiles[i].group;
            int handle = 0;
            if (AVPLAY_OpenFile(&found.openParam, group.paths, group.channel, nullptr, 1, nullptr, 0, 1, &handle) != 0)
                return state.SkipWithError("a slot did not open");
            AVPLAY_GetFirstFrameBmp(handle, pictures[i].c_str());
            AVPLAY_CloseFile(handle);
        }
    }
    state.SetItemsProcessed(state.iterations() * kThumbnailBenchSlots);
}
BENCHMARK(BM_EngineFirstFrames)->Unit(benchmark::kMillisecond);

}  // namespace
