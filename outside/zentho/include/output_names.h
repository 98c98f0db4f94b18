// The names of what a conversion writes beside its output: the name the
// engine writes a file under until it is complete, "<stem>.part<extension>",
// and the description file. Callers that clean up after a converter that
// died use the same rules.
#pragma once

#include <string>

inline std::string TemporaryOutputPath(const std::string& finalPath) {
    const size_t nameStart = finalPath.find_last_of('/') == std::string::npos ? 0 : finalPath.find_last_of('/') + 1;
    const size_t dot = finalPath.find_last_of('.');
    const size_t extension = dot == std::string::npos || dot < nameStart ? finalPath.size() : dot;
    return finalPath.substr(0, extension) + ".part" + finalPath.substr(extension);
}

// "<output base>.txt" of an output path, written when the description flag is set.
inline std::string DescriptionPathOf(const std::string& outputPath) {
    const size_t slash = outputPath.find_last_of('/');
    const size_t dot = outputPath.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? outputPath.substr(0, dot) : outputPath) + ".txt";
}
