/*
 * Finds the outside programs the tests compare with and exchanges binary PGM and PPM pictures with
 * them. Pictures go out through WritePnm as files, and decoded JPEGs come back through Djpeg,
 * which hands the program's standard output to ReadPnm. A missing program, failed run or
 * unreadable picture is reported as an empty optional, which callers must check before use.
 */
#include "tests/imaging/jpeg/reference_tools.h"

#include <sstream>

#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/tool_run.h"

namespace imvextest {
namespace {

std::optional<std::string> FindAnswering(const std::vector<std::string>& candidates,
                                         const std::vector<std::string>& arguments, const std::string& mark) {
    for (const std::string& candidate : candidates) {
        std::vector<std::string> argv{candidate};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const testsupport::ToolOutput output = testsupport::RunTool(argv);
        // Both output streams are searched, since programs differ in where they print their
        // version. A positive exit code is accepted as long as the mark appears; a negative one is
        // not.
        if (output.exitCode >= 0 && (output.out + output.err).find(mark) != std::string::npos) return candidate;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> FindCjpeg() { return FindAnswering({"cjpeg", "/usr/bin/cjpeg"}, {"-version"}, "libjpeg"); }
std::optional<std::string> FindDjpeg() { return FindAnswering({"djpeg", "/usr/bin/djpeg"}, {"-version"}, "libjpeg"); }
std::optional<std::string> FindImageMagick() {
    return FindAnswering({"convert", "/usr/bin/convert"}, {"-version"}, "Version: ImageMagick");
}

std::string WritePnm(const std::string& name, const Picture& picture) {
    const bool grey = picture.Channels() == 1;
    std::string text = (grey ? "P5\n" : "P6\n") + std::to_string(picture.Width()) + " " +
                       std::to_string(picture.Height()) + "\n255\n";
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            if (grey) {
                text += char(picture.At(x, y));
            } else {
                // Pixels are stored as B, G, R and PPM wants R, G, B, so the channels are written
                // in reverse. A fourth channel would be left out.
                for (int c : {2, 1, 0}) text += char(picture.At(x, y, c));
            }
        }
    const std::string path = testsupport::HomeRoot() + "/" + name;
    testsupport::WriteFile(path, text);
    return path;
}

std::optional<PnmImage> ReadPnm(const Bytes& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    std::istringstream in(text);
    std::string magic;
    PnmImage image;
    int maximum = 0;
    // A maximum above 255 would mean two bytes per sample, so only one-byte samples with the full
    // range are taken.
    if (!(in >> magic >> image.width >> image.height >> maximum) || maximum != 255) return std::nullopt;
    if (magic != "P5" && magic != "P6") return std::nullopt;
    image.channels = magic == "P5" ? 1 : 3;
    // For a header of "P5", "53 37" and "255" on separate lines, reading stops at offset 12 and
    // the pixels start at 13.
    const size_t start = static_cast<size_t>(in.tellg()) + 1;  // one white-space byte ends the header
    const size_t size = static_cast<size_t>(image.width) * image.height * image.channels;
    // Truncated pixel data is refused, while extra bytes after the picture are ignored.
    if (text.size() < start + size) return std::nullopt;
    image.pixels.assign(bytes.begin() + start, bytes.begin() + start + size);
    return image;
}

std::optional<PnmImage> Djpeg(const std::string& djpeg, const std::string& jpegPath) {
    const testsupport::ToolOutput output = testsupport::RunTool({djpeg, "-pnm", jpegPath});
    // djpeg also exits with a nonzero code after mere warnings, so a damaged stream that it still
    // managed to decode counts as a failure.
    if (output.exitCode != 0) return std::nullopt;
    return ReadPnm(Bytes(output.out.begin(), output.out.end()));
}

}  // namespace imvextest
