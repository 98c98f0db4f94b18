// The map calls' coordinate texts: decimal degrees in ASCII with '.'.
#pragma once

namespace marrowin {

// False for a null, empty or unparsable text, trailing characters, a value
// that is not finite, and one beyond ±180 (longitude) or ±90 (latitude).
bool ParseLongitude(const wchar_t* text, double& value);
bool ParseLatitude(const wchar_t* text, double& value);

}  // namespace marrowin
