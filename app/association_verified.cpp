#include "app/association_verified.h"

#include <optional>
#include <string>

#include "app/x_module_info.h"
#include "foundation/helpers/log.h"
#include "platform/gui/desktop_associations.h"

namespace {

constexpr char kAviProgId[] = "Tarvik.avi";

bool Contains(const std::optional<std::string>& current, const std::string& expected) {
    return current && current->find(expected) != std::string::npos;
}

}  // namespace

void RegisterAviProgIdVerified() {
    const std::string programPath = xModuleInfo().GetFilePathA();
    if (programPath.empty()) return;
    const std::string programName = programPath.substr(programPath.rfind('/') + 1);
    // The open command from the program's name on: `CorvanePlayer" %f`.
    const std::string command = gui::BuildOpenCommand(programPath);
    const std::string expected = command.substr(command.rfind('/') + 1);
    if (Contains(gui::ReadDesktopExec(kAviProgId), expected)) return;
    // The entry takes its icon only from an image file, so the program's
    // own icon has no place in it.
    if (!gui::WriteDesktopEntry(kAviProgId, programPath, "", programName, ".avi"))
        CLog::Write(CLog::GetInstance(), 2, "%s", "RegisterAviProgIdVerified: the desktop entry was not written");
}

void RegisterExtensionVerified(const QString& extension) {
    const std::string text = extension.toStdString();
    if (Contains(gui::DefaultHandler(text), kAviProgId)) return;
    if (!gui::SetDefaultHandler(text, kAviProgId))
        CLog::Write(CLog::GetInstance(), 2, "RegisterExtensionVerified: %s was not associated", text.c_str());
}
