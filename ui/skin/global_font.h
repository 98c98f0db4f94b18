// The shared normal font of every skinned caption: the system's general
// family at 12 pixels, normal weight. Made on first use; released before the
// application goes (a font must not outlive it) and made again if asked for.
#pragma once

#include <QFont>
#include <optional>

#include "app/static_object.h"

class CGlobalFont : public CStaticObject<CGlobalFont> {
public:
    CGlobalFont();

    static const QFont& GetNormalFont();
    static void ReleaseFont() { Instance().normal_.reset(); }

private:
    std::optional<QFont> normal_;
};
