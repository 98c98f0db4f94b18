/*
 * Looks up an operation code's text ids and turns them into language strings, id 0 giving an empty
 * string.
 */
#include "tools/log/operation_names.h"

#include "app/language.h"
#include "app/operation_code.h"

namespace {

QString TextOf(LanguageTextId id) { return id ? CLanguage::GetString(id) : QString(); }

}  // namespace

QString GetOperationTypeName(int code) { return TextOf(GetOperationTexts(code).name); }

QString GetOperationName(int code) { return TextOf(GetOperationTexts(code).phrase); }
