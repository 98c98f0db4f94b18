// A language file whose text N is "T<N>" for the texts the telemetry views
// use, so a test sees which text a formatter chose.
#pragma once

#include <string>

#include "app/language.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace viewstest {

inline void UseNumberedLanguage() {
    std::string texts = "[STRING]\n";
    for (int id : {10037, 10153, 10157, 10160, 11111, 11112, 11180, 62006, 62007, 63000, 63001, 63002})
        texts += std::to_string(id) + "=T" + std::to_string(id) + "\n";
    for (int id = 20077; id <= 20085; ++id) texts += std::to_string(id) + "=T" + std::to_string(id) + "\n";
    const std::string path = testsupport::HomeRoot() + "/numbered.lng";
    testsupport::WriteFile(path, texts);
    CLanguage::GetInstance()->SetLanguageFile(QString::fromStdString(path));
}

}  // namespace viewstest
