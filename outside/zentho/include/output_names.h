// The name the engine writes an output under until it is complete, beside
// its final name: "<stem>.part<extension>". Callers that clean up after a
// converter that died use the same rule.
#pragma once

#include <string>

inline std::string TemporaryOutputPath(const std::string& finalPath) {
    const size_t nameStart = finalPath.find_last_of('/') == std::string::npos ? 0 : finalPath.find_last_of('/') + 1;
    const size_t dot = finalPath.find_last_of('.');
    const size_t extension = dot == std::string::npos || dot < nameStart ? finalPath.size() : dot;
    return finalPath.substr(0, extension) + ".part" + finalPath.substr(extension);
}
