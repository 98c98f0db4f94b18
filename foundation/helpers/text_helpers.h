// Small helpers on byte texts. A null text reads as an empty one.
#pragma once

#include <string>
#include <vector>

// True when every byte is a decimal digit, and for an empty text.
bool IsAllDigits(const char* text);

// A new random (version 4) GUID as 32 upper-case hexadecimal digits without
// braces or dashes; `out` holds at least 33 bytes.
void MakeGuidText(char* out);

// Appends the pieces between separator bytes, always including the piece
// after the last separator: "a,b," gives "a", "b" and "".
void SplitString(const char* text, char separator, std::vector<std::string>& list);

// Replaces every `from` byte before the terminator in place; returns a pointer
// to the terminator (null for a null text).
char* ReplaceCharA(char* text, char from, char to);
