// Every image the windows name is in the generated theme: each string
// literal of the program's sources (comments removed) that ends in an image
// extension, in any case, names a file under the program folder's "Theme/"
// with exactly that letter case; a literal with '/' must match the end of
// that file's path. Wildcards (file dialog filters), printf formats and bare
// extensions name no theme file and are passed over.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QString>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/source_text.h"
#include "tests/ui/ui_test_support.h"

namespace {

namespace fs = std::filesystem;

struct ImageName {
    std::string literal;
    int line;
};

bool EndsWithImageExtension(const std::string& text) {
    static const std::regex extension(R"(\.(jpe?g|png|bmp|gif|ico|tiff?)$)", std::regex::icase);
    return std::regex_search(text, extension);
}

// The image names of one source text, with their lines.
std::vector<ImageName> ImageNamesIn(const std::string& source) {
    const std::string code = testsupport::WithoutComments(source);
    static const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
    std::vector<ImageName> names;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), literal); it != std::sregex_iterator(); ++it) {
        const std::string text = (*it)[1];
        if (!EndsWithImageExtension(text) || text.front() == '.') continue;
        if (text.find_first_of("*?%") != std::string::npos) continue;
        const int line = 1 + int(std::count(code.begin(), code.begin() + it->position(), '\n'));
        names.push_back({text, line});
    }
    return names;
}

// Paths below the theme root, with '/'.
std::set<std::string> ThemeFiles(const QString& root) {
    std::set<std::string> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files.insert(QDir(root).relativeFilePath(it.next()).toStdString());
    return files;
}

bool InTheme(const std::set<std::string>& files, const std::string& literal) {
    // A name given from the program folder starts at the theme root itself.
    static const std::string kRoot = "Theme/";
    if (literal.compare(0, kRoot.size(), kRoot) == 0) return files.count(literal.substr(kRoot.size())) != 0;
    for (const std::string& file : files) {
        if (file == literal) return true;
        if (file.size() > literal.size() && file.compare(file.size() - literal.size(), literal.size(), literal) == 0 &&
            file[file.size() - literal.size() - 1] == '/')
            return true;
    }
    return false;
}

// The names of a source text that are not in the theme, as "literal:line".
std::vector<std::string> Missing(const std::set<std::string>& files, const std::string& source) {
    std::vector<std::string> missing;
    for (const ImageName& name : ImageNamesIn(source))
        if (!InTheme(files, name.literal)) missing.push_back(name.literal + ":" + std::to_string(name.line));
    return missing;
}

TEST(ThemeImageNamesScanTest, TheScanFindsWhatItShould) {
    const std::set<std::string> files = {"Default/btn_bk.jpg", "msgbox/info.bmp", "loading.gif"};
    const std::string sample =
        "// \"ghost.png\" in a comment\n"
        "a(\"btn_bk.jpg\");\n"
        "b(QStringLiteral(\"MSGBOX/info.bmp\"));\n"
        "c(\"Default/btn_bk.jpg\", \"Other/btn_bk.jpg\");\n"
        "/* \"also.gif\"\n */ d(\"*.jpg\", \"%1.bmp\", \".png\", \"info.BMP\");\n"
        "e(\"msgbox/info.bmp\", \"fo.bmp\", \"loading.gif\");\n";
    EXPECT_EQ(ImageNamesIn(sample).size(), 8u);
    EXPECT_EQ(Missing(files, sample),
              (std::vector<std::string>{"MSGBOX/info.bmp:3", "Other/btn_bk.jpg:4", "info.BMP:6", "fo.bmp:7"}));
}

TEST(ThemeImageNamesScanTest, EveryImageTheSourcesNameIsInTheTheme) {
    const std::set<std::string> files = ThemeFiles(uitest::ThemeRoot());
    ASSERT_FALSE(files.empty());
    const fs::path root = CORVANE_SOURCE_DIR;
    int names = 0;
    for (const char* folder : {"ui", "app", "workspace", "views", "tools", "foundation"}) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            names += int(ImageNamesIn(source).size());
            for (const std::string& missing : Missing(files, source))
                ADD_FAILURE() << "\"" << missing.substr(0, missing.rfind(':')) << "\" at "
                              << fs::relative(entry.path(), root).string() << ":"
                              << missing.substr(missing.rfind(':') + 1) << " is not in the theme";
        }
    }
    // The toolkit names its images, so an empty scan is a broken scan.
    EXPECT_GE(names, 10);
}

}  // namespace
