// The theme paths are fixed for the process when first asked for: fix them
// on the program folder's own theme before any test hooks another folder,
// so the dialogs show the images they show beside the program.
#include <gtest/gtest.h>

#include "ui/skin/path_manager.h"

namespace {

class ProgramThemeEnvironment : public ::testing::Environment {
public:
    void SetUp() override { CPathManager::Instance(); }
};

const auto* const kProgramTheme = ::testing::AddGlobalTestEnvironment(new ProgramThemeEnvironment);

}  // namespace
