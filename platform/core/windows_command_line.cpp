#include "platform/core/windows_command_line.h"

namespace core {

namespace {

bool IsArgumentSeparator(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitWindowsCommandLine(std::string_view text) {
    std::vector<std::string> arguments;
    if (text.empty()) {
        return arguments;
    }

    // The program name knows no escapes: Windows paths end in backslashes.
    size_t i = 0;
    std::string program;
    if (text[0] == '"') {
        for (i = 1; i < text.size() && text[i] != '"'; ++i) {
            program += text[i];
        }
        if (i < text.size()) {
            ++i;  // the closing quote
        }
    } else {
        for (; i < text.size() && !IsArgumentSeparator(text[i]); ++i) {
            program += text[i];
        }
    }
    arguments.push_back(std::move(program));

    // quotes counts the quote run in progress: odd means inside a quoted
    // run, and every third quote in a row is a literal one.
    std::string current;
    bool inArgument = false;
    int quotes = 0;
    size_t backslashes = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsArgumentSeparator(c) && quotes == 0) {
            if (inArgument) {
                arguments.push_back(std::move(current));
                current.clear();
                inArgument = false;
            }
            backslashes = 0;
            continue;
        }
        inArgument = true;
        if (c == '\\') {
            current += c;
            ++backslashes;
        } else if (c == '"') {
            current.resize(current.size() - backslashes / 2 - backslashes % 2);
            if (backslashes % 2 == 1) {
                current += '"';
            } else {
                ++quotes;
            }
            backslashes = 0;
            while (i + 1 < text.size() && text[i + 1] == '"') {
                ++i;
                if (++quotes == 3) {
                    current += '"';
                    quotes = 0;
                }
            }
            if (quotes == 2) {
                quotes = 0;
            }
        } else {
            current += c;
            backslashes = 0;
        }
    }
    if (inArgument) {
        arguments.push_back(std::move(current));
    }
    return arguments;
}

}  // namespace core
