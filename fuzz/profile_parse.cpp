// Arbitrary bytes as an initialisation file: the document must write back
// byte for byte when unedited, and every edit must read back after the edited
// bytes are parsed again, in UTF-8 and a double-byte ANSI code page.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/profile_document.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool Holds(const core::ProfileDocument& document, std::wstring_view section, std::wstring_view key,
           std::wstring_view value) {
    const std::wstring* found = document.Find(section, key);
    return found && *found == value;
}

// Edits pile up on a copy, and their results are judged after writing out and parsing again, so a
// change that exists only in memory does not pass.
void Exercise(std::string_view bytes, UINT ansiCodePage) {
    const core::ProfileDocument document = core::ProfileDocument::Parse(bytes, ansiCodePage);
    Check(document.Serialize() == bytes);

    const std::vector<std::wstring> names = document.SectionNames();
    for (size_t i = 0; i < names.size() && i < 8; ++i) {
        // Presence alone is checked: a key may occur twice in a section, and Find can return just
        // one of the values.
        for (const auto& [key, value] : document.Entries(names[i]))
            Check(document.Find(names[i], key) != nullptr);
        Check(document.KeyNames(names[i]).size() == document.Entries(names[i]).size());
    }

    // With no section in the input the edits work on "Fuzz", which SetValue then has to create.
    const std::wstring section = names.empty() ? L"Fuzz" : names.front();
    auto reparse = [&](const core::ProfileDocument& edited) {
        return core::ProfileDocument::Parse(edited.Serialize(), ansiCodePage);
    };

    core::ProfileDocument edited = document;
    edited.SetValue(section, L"fuzz_key", L"value");
    edited.SetValue(L"Fuzz New", L"k", L"v");
    core::ProfileDocument again = reparse(edited);
    // Written in lower case and looked up in upper: names must match whatever their case.
    Check(Holds(again, section, L"FUZZ_KEY", L"value"));
    Check(Holds(again, L"fuzz new", L"K", L"v"));

    edited.DeleteKey(section, L"fuzz_key");
    Check(reparse(edited).Find(section, L"fuzz_key") == nullptr);

    // "b" has no equals sign, so of the two lines Entries must give back a=1 alone.
    edited.ReplaceSection(section, {L"a=1", L"b"});
    again = reparse(edited);
    Check(again.Entries(section) == core::ProfileEntries{{L"a", L"1"}});

    edited.DeleteSection(section);
    again = reparse(edited);
    Check(again.Find(section, L"a") == nullptr);
    for (const std::wstring& name : again.SectionNames()) Check(name != section);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Exercise(bytes, CP_UTF8);
    // A trail byte in this code page can be 0x5D, the value of ']', so brackets cannot be found
    // byte by byte.
    Exercise(bytes, 936);
    return 0;
}
