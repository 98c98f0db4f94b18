/*
 * Loads a small sample module through DynamicLibrary and follows one handle from opening, through
 * symbol lookup and moves, to closing. Failures are told by IsOpen, a null symbol and the text of
 * Error. The ModuleStem tests need no module: they compare Windows and local file names of the
 * same module as text.
 */
#include "platform/core/dynamic_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// Must expand to an absolute path, as Open refuses any other.
const std::string kSampleModule = CORE_SAMPLE_MODULE;

using AnswerFunction = int (*)();

// Gives -1 when the symbol is not found, which cannot be mistaken for the module's answer of 42.
// The function pointer is not kept past the call, since it would dangle once the library is
// closed.
int CallAnswer(const core::DynamicLibrary& library) {
    const auto answer = reinterpret_cast<AnswerFunction>(library.Symbol("CorvaneSampleAnswer"));
    return answer ? answer() : -1;
}

TEST(DynamicLibrary, LoadsAModuleByAbsolutePathAndFindsItsExports) {
    const auto library = core::DynamicLibrary::Open(kSampleModule);
    ASSERT_TRUE(library.IsOpen()) << library.Error();
    EXPECT_EQ(CallAnswer(library), 42);

    EXPECT_EQ(library.Symbol("HiddenSampleHelper"), nullptr);
    EXPECT_FALSE(library.Error().empty());
    // Loaded locally: its symbols do not join the process's global scope.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "CorvaneSampleAnswer"), nullptr);
}

TEST(DynamicLibrary, RefusesRelativePathsAndReportsFailures) {
    for (const std::string& path :
         {std::string("core_sample_module.so"), std::string("./core_sample_module.so"),
          std::string("bin/../core_sample_module.so"), std::string()}) {
        const auto library = core::DynamicLibrary::Open(path);
        EXPECT_FALSE(library.IsOpen()) << path;
        EXPECT_NE(library.Error().find("absolute"), std::string::npos) << path;
    }
    const auto missing = core::DynamicLibrary::Open(std::string(CORVANE_BIN_DIR) + "/no_such.so");
    EXPECT_FALSE(missing.IsOpen());
    // An absolute path gets past the first check, so this message comes from the failed load and
    // names the file.
    EXPECT_NE(missing.Error().find("no_such.so"), std::string::npos) << missing.Error();
    EXPECT_EQ(missing.Symbol("CorvaneSampleAnswer"), nullptr);
}

TEST(DynamicLibrary, OwnershipMovesAndCloseReleases) {
    auto first = core::DynamicLibrary::Open(kSampleModule);
    ASSERT_TRUE(first.IsOpen()) << first.Error();
    core::DynamicLibrary second = std::move(first);
    // Reads the moved-from object on purpose: it must have given up the handle, or two owners
    // would close it.
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(CallAnswer(second), 42);

    core::DynamicLibrary third;
    third = std::move(second);
    EXPECT_EQ(CallAnswer(third), 42);
    third.Close();
    EXPECT_FALSE(third.IsOpen());
    EXPECT_EQ(CallAnswer(third), -1);
}

// "lib.so" gives "lib", not an empty stem: the prefix is dropped only when a name follows it.
TEST(ModuleStem, WindowsAndLocalNamesOfOneModuleMeet) {
    EXPECT_EQ(core::ModuleStem("C:\\x\\avsrc_multi.dll"), core::ModuleStem("libavsrc_multi.so"));
    const struct {
        const char* name;
        const char* stem;
    } cases[] = {
        {"C:\\x\\avsrc_multi.dll", "avsrc_multi"},
        {"/opt/player/libRecolt.so", "Recolt"},
        {"Aviro_Normal.DLL", "Aviro_Normal"},
        {"avsrc_h264", "avsrc_h264"},
        {"dir/avsrc_krv.So", "avsrc_krv"},
        {"lib.so", "lib"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(core::ModuleStem(c.name), c.stem) << c.name;
}

TEST(ModuleStem, SameModuleFoldsCase) {
    EXPECT_TRUE(core::SameModule("D:\\Player\\AVSRC_MULTI.DLL", "/opt/avsrc_multi.so"));
    EXPECT_TRUE(core::SameModule("Aviro.dll", "aviro.so"));
    EXPECT_FALSE(core::SameModule("avsrc_multi.dll", "avsrc_krv.so"));
    // Whole stems are compared, so a common beginning is not enough.
    EXPECT_FALSE(core::SameModule("avsrc_multi.dll", "avsrc_multi2.so"));
}

}  // namespace
