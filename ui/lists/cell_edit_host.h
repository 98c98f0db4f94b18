// What an in-place cell editor needs from the list it edits: where its
// result goes, the window the focus returns to, and the owner that hears
// about finished drop-down and time edits.
#pragma once

#include <QString>

#include <optional>

#include "platform/gui/app_message.h"

class QWidget;

class CellEditHost {
public:
    virtual ~CellEditHost() = default;
    // Once per edit; no text when the edit was cancelled.
    virtual void OnEndLabelEdit(int row, int column, std::optional<QString> text) = 0;
    virtual QWidget* EditHostWidget() = 0;
    virtual MessageTarget EditOwnerTarget() const = 0;
};

// The edited cell as one number: row * 1000 + column.
constexpr int CellCode(int row, int column) { return row * 1000 + column; }
