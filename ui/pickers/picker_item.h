// One entry of a picker: the picture file and caption it shows, and the
// index and flags its manager passes on when the entry is chosen.
#pragma once

#include <QString>

#include <cstdint>

struct PickerItem {
    QString imagePath;
    QString caption;
    int32_t index = 0;
    int32_t flags = 0;
};
