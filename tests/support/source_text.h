// Reading the project's own sources in scans: the code without its comments,
// so that an example in a comment is not taken for a use.
#pragma once

#include <string>

namespace testsupport {

// Comments become blanks (line breaks kept, so line numbers stay); string
// and character literals are kept whole.
std::string WithoutComments(const std::string& code);

}  // namespace testsupport
