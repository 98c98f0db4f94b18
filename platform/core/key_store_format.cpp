/*
 * Converts between a key's values and their text form, one value per line. ParseKeyStoreText cuts
 * the text into lines, lets ParseValueLine split and decode each, and sorts the outcome into
 * values or damage reports, so one bad line does not stop the rest. FormatKeyStoreText goes the
 * other way. NeedsEscape serves both directions, which keeps the bytes that are written escaped
 * and those refused raw the same.
 */
#include "platform/core/key_store_format.h"

#include <charconv>
#include <unordered_set>

namespace core {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool NeedsEscape(unsigned char byte) {
    // A ':' may stay raw: the parser looks for it only after the first '=', and a name cannot hold
    // a raw '='.
    return byte < 0x21 || byte > 0x7E || byte == '%' || byte == '=' || byte == '#';
}

void AppendEscaped(std::string& out, const unsigned char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const unsigned char byte = bytes[i];
        if (NeedsEscape(byte)) {
            out += '%';
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0x0F];
        } else {
            out += static_cast<char>(byte);
        }
    }
}

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    return -1;
}

// Reverses AppendEscaped; false on a raw byte that must have been escaped
// or a broken escape.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte != '%') {
            if (NeedsEscape(byte)) return false;
            out += static_cast<char>(byte);
            continue;
        }
        // Both digits must lie inside the text: "%4" fails here, "%41" goes on. Lower-case digits
        // and needless escapes are accepted, though AppendEscaped writes neither.
        if (i + 2 >= text.size()) return false;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// Parses one value line; on failure returns the reason.
const char* ParseValueLine(std::string_view line, KeyStoreValue& value) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return "no '='";
    const size_t colon = line.find(':', equals + 1);
    if (colon == std::string_view::npos) return "no ':' after the type";

    // From here on a failure can leave the value partly filled, so the caller must drop it
    // whenever a reason comes back.
    if (!Unescape(line.substr(0, equals), value.name)) return "bad escape in the name";
    const std::string_view typeText = line.substr(equals + 1, colon - equals - 1);
    const char* typeEnd = typeText.data() + typeText.size();
    const auto [end, error] = std::from_chars(typeText.data(), typeEnd, value.type);
    // The whole field must be a decimal number of 32 bits: "12x" stops before the end and
    // "4294967296" overflows, so both are refused.
    if (typeText.empty() || error != std::errc() || end != typeEnd) return "bad type";
    std::string data;
    if (!Unescape(line.substr(colon + 1), data)) return "bad escape in the data";
    value.data.assign(data.begin(), data.end());
    return nullptr;
}

}  // namespace

KeyStoreParseResult ParseKeyStoreText(std::string_view text) {
    KeyStoreParseResult result;
    std::unordered_set<std::string> names;
    size_t lineNumber = 0;
    while (!text.empty()) {
        // Comments and empty lines count too, so reported numbers match the file.
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        KeyStoreValue value;
        const char* reason = ParseValueLine(line, value);
        // Names are compared after decoding, so "a" and "%61" collide and the earlier value stays.
        // A line that failed to parse does not claim its name.
        if (!reason && !names.insert(value.name).second) reason = "repeated name";
        if (reason) {
            result.damaged.push_back({lineNumber, reason});
            continue;
        }
        result.values.push_back(std::move(value));
    }
    return result;
}

std::string FormatKeyStoreText(const std::vector<KeyStoreValue>& values) {
    std::string text = "# key store values: name=type:data, bytes escaped as %XX\n";
    for (const auto& value : values) {
        // Name "a b", type 1 and data "x=" give "a%20b=1:x%3D".
        AppendEscaped(text, reinterpret_cast<const unsigned char*>(value.name.data()),
                      value.name.size());
        // Ten digits hold the largest 32-bit type, so the conversion cannot run out of room.
        char type[16];
        const auto result = std::to_chars(type, type + sizeof type, value.type);
        text += '=';
        text.append(type, result.ptr);
        text += ':';
        AppendEscaped(text, value.data.data(), value.data.size());
        text += '\n';
    }
    return text;
}

}  // namespace core
