// Column formats and extended styles of the report lists, with their
// Windows values.
#pragma once

constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;

constexpr unsigned LVS_EX_GRIDLINES = 0x00000001;
constexpr unsigned LVS_EX_CHECKBOXES = 0x00000004;
constexpr unsigned LVS_EX_FULLROWSELECT = 0x00000020;
