// The names of what a conversion writes beside its output: the name the
// engine writes a file under until it is complete, "<stem>.part<extension>",
// and the description file. Callers that clean up after a converter that
// died use the same rules, and the modules' writers, which choose their kind
// of file by the name it will carry, the reverse.
#pragma once

#include <string>

// Where the file name of `path` starts.
inline size_t OutputNameStart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Where the extension of `path`'s file name starts; its size when none.
inline size_t OutputExtensionStart(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    return dot == std::string::npos || dot < OutputNameStart(path) ? path.size() : dot;
}

inline constexpr char kTemporaryOutputMarker[] = ".part";

inline std::string TemporaryOutputPath(const std::string& finalPath) {
    const size_t extension = OutputExtensionStart(finalPath);
    return finalPath.substr(0, extension) + kTemporaryOutputMarker + finalPath.substr(extension);
}

// The final name a temporary name stands for; any other path as it is.
inline std::string FinalOutputPath(const std::string& path) {
    const size_t extension = OutputExtensionStart(path);
    const std::string marker = kTemporaryOutputMarker;
    if (extension < OutputNameStart(path) + marker.size() || path.compare(extension - marker.size(), marker.size(), marker) != 0)
        return path;
    return path.substr(0, extension - marker.size()) + path.substr(extension);
}

// "<output base>.txt" of an output path, written when the description flag is set.
inline std::string DescriptionPathOf(const std::string& outputPath) {
    return outputPath.substr(0, OutputExtensionStart(outputPath)) + ".txt";
}
