/*
 * Strips comments in one pass with a five-state scanner that looks one character ahead. Strings
 * and character literals have states of their own, so a "//" inside quotes opens no comment. The
 * text may end in any state; whatever was copied by then is returned.
 */
#include "tests/support/source_text.h"

namespace testsupport {

std::string WithoutComments(const std::string& code) {
    std::string out;
    enum { Code, String, Char, LineComment, BlockComment } state = Code;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        // At the last character the lookahead is NUL, so no two-character mark can match beyond
        // the end.
        const char next = i + 1 < code.size() ? code[i + 1] : '\0';
        switch (state) {
            case Code:
                if (c == '/' && next == '/') {
                    state = LineComment;
                    ++i;
                    continue;
                }
                if (c == '/' && next == '*') {
                    state = BlockComment;
                    out += ' ';
                    ++i;
                    continue;
                }
                if (c == '"') state = String;
                if (c == '\'') state = Char;
                out += c;
                break;
            case String:
            case Char:
                out += c;
                // The escaped character is copied along with its backslash, so an escaped quote
                // does not end the literal.
                if (c == '\\' && next != '\0') {
                    out += next;
                    ++i;
                } else if ((state == String && c == '"') || (state == Char && c == '\'')) {
                    state = Code;
                }
                break;
            case LineComment:
                if (c == '\n') {
                    state = Code;
                    out += c;
                }
                break;
            case BlockComment:
                if (c == '\n') out += c;
                if (c == '*' && next == '/') {
                    state = Code;
                    ++i;
                }
                break;
        }
    }
    return out;
}

}  // namespace testsupport
