// The shared normal font of every skinned caption: the system's general
// family at 12 pixels, normal weight. Made on first use.
#pragma once

#include <QFont>

#include "app/static_object.h"

class CGlobalFont : public CStaticObject<CGlobalFont> {
public:
    CGlobalFont();

    static const QFont& GetNormalFont() { return Instance().normal_; }

private:
    QFont normal_;
};
