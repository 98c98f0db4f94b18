// The four caption values of a thumbnail cell (name, start, length, alarm),
// made from a found time slot. Pure apart from the language texts and the
// customisation it reads, so the thumbnail walk makes them on its worker and
// the cell only shows them.
#pragma once

#include <QString>

#include "app/search/record_file_entry.h"
#include "media_source/zidero.h"

struct PreviewCaption {
    QString name;
    QString start;
    QString length;
    QString alarm;
    bool operator==(const PreviewCaption&) const = default;
};

// Name: input name `nameIndex` (0..15) of the slot, or the customisation's
// file description when it asks for one; start "yyyy-mm-dd hh:mm:ss";
// length in whole seconds as a duration; alarm text 10160 or 10161.
PreviewCaption MakePreviewCaption(const RecordFileEntry& entry, int nameIndex);
