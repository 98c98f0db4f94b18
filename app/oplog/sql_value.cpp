/*
 * Converts wide text to the UTF-8 that SqlValue holds for binding.
 */
#include "app/oplog/sql_value.h"

#include "platform/core/codec.h"

SqlValue::SqlValue(std::wstring_view text) : value_(core::EncodeText(CP_UTF8, text)) {}
