// The converter's command line: {"TarvikConvert", segment name, task slot
// offset, status area offset, status slot offset inside the area, status area
// size}, the four numbers as whole decimal integers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ConverterArguments {
    std::string segmentName;
    int64_t taskOffset = 0;
    int64_t statusAreaOffset = 0;
    int64_t statusOffset = 0;
    int64_t statusAreaSize = 0;
};

// The argument vector for place `place` of `places`.
std::vector<std::string> FormatConverterArguments(const std::string& segmentName, int places, int place);

// nullopt unless there are exactly six arguments, a non-empty name and four
// numbers made of decimal digits alone that fit 32 bits.
std::optional<ConverterArguments> ParseConverterArguments(const std::vector<std::string>& argv);
