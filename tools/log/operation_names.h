// The texts of an operation-log code on the log page: the short name of the
// operation column and the phrase of the detail column. Empty for a code
// without texts.
#pragma once

#include <QString>

QString GetOperationTypeName(int code);
QString GetOperationName(int code);
