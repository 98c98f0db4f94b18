// What the report tests share: a fixture that writes three solid-colour
// snapshots, makes the wall's request for them (and one missing picture) and
// opens report pages; and a recording map view table.
#pragma once

#include <memory>
#include <string>

#include "tests/tools/tools_test_support.h"
#include "texts/marrowin_calls.h"
#include "tools/report/dlg_get_picture.h"
#include "workspace/wall/video_wall_tools.h"

namespace reporttest {

class ReportPageTest : public toolstest::ToolsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pictures 0..2 red, green, blue (352 × 240 bitmaps); picture 3 missing.
    QString Picture(int index) const;
    ReportRequest MakeRequest() const;
    // A page filled from the request and opened (not run), placed.
    CDlgGetPicture& OpenPage(const ReportRequest& request);
    void ClosePage();

    std::unique_ptr<CDlgGetPicture> page_;
};

// Each map view call becomes one line ("init", "centre", "update", "free",
// ...); MAP_InitMap answers `initResult` (0 gives handle 7).
class RecordedMapView {
public:
    RecordedMapView() { Clear(); }
    MarrowinCalls Table() const;
    void Clear();
    int Count(const std::string& call) const;
    std::string Last(const std::string& call) const;

    static inline int initResult = 0;
};

}  // namespace reporttest
