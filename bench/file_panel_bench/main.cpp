// The file page's benchmarks run in one program from the program folder:
// offscreen, in a private home, with the English texts loaded.
#include <QApplication>

#include "app/language.h"
#include "app/setting.h"
#include "bench/support/bench_home.h"
#include "bench/support/run_benchmarks.h"
#include "platform/core/folders.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchsupport::BenchHome home("file-panel", {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"});
    QApplication application(argc, argv);
    CSetting::GetInstance()->Load(QStringList{QString::fromStdString(core::ProgramFolder()) + "file_panel_bench"});
    CLanguage::GetInstance()->SetLanguageFile(CSetting::GetInstance()->GetProgramFolder() +
                                              QStringLiteral("Language/english"));
    return benchsupport::RunBenchmarks(argc, argv);
}
