// The engine's start and end around the program's life.
#include <gtest/gtest.h>

#include "outside/zentho/include/avplay.h"
#include "tests/workspace/workspace_test_support.h"
#include "workspace/engine/play_engine.h"

namespace {

// Asks about the same group file twice, once while the engine is started and once after its end;
// the answer must change from 0 to 1, so UninitPlayEngine has to undo InitPlayEngine.
class PlayEngineTest : public workspacetest::WorkspaceTest {};

TEST_F(PlayEngineTest, TheEngineKnowsTheModulesOnlyBetweenStartAndEnd) {
    const auto& group = workspacetest::OpenGroup();
    PlayOpenParam param{};
    InitPlayEngine();
    EXPECT_EQ(AVPLAY_CheckFileName(group.paths[0], &param), 0);
    UninitPlayEngine();
    EXPECT_EQ(AVPLAY_CheckFileName(group.paths[0], &param), 1);
}

}  // namespace
