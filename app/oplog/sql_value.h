// One value bound to a parameter of an SQL statement: null, a 64-bit integer
// or UTF-8 text. Wide texts are converted on construction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

class SqlValue {
public:
    using Value = std::variant<std::monostate, int64_t, std::string>;

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(int value) : value_(int64_t{value}) {}
    SqlValue(int64_t value) : value_(value) {}
    SqlValue(std::string utf8) : value_(std::move(utf8)) {}
    SqlValue(const char* utf8) : value_(std::string(utf8)) {}
    SqlValue(std::wstring_view text);
    SqlValue(const std::wstring& text) : SqlValue(std::wstring_view(text)) {}
    SqlValue(const wchar_t* text) : SqlValue(std::wstring_view(text)) {}

    const Value& Get() const { return value_; }

private:
    Value value_;
};
