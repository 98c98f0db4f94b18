// The slot picker's items for a list of found time slots: one per slot (at
// most kMostPickerEntries) with its thumbnail and start time, padded with
// numbered placeholders to kPaddedPickerItems. Pure; any thread.
#pragma once

#include <QString>

#include <vector>

#include "app/search/record_file_entry.h"
#include "media_source/zidero.h"
#include "ui/pickers/picker_item.h"

// The payload of WM_PLAYER_PICKER_READY.
using PickerItems = std::vector<PickerItem>;

inline constexpr int kMostPickerEntries = 200;
inline constexpr int kPaddedPickerItems = 10;

// The theme's small video background captioned "<number>", index and flags 0.
PickerItem PlaceholderItem(const QString& themeFolder, int number);

// Nothing for an empty list.
PickerItems FillPicker(const std::vector<RecordFileEntry>& list, const QString& themeFolder);
