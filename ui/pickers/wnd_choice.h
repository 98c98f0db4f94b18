// The choice row: a caption followed by the current choices of a filter as
// small framed tags with a delete mark, flowing left to right onto further
// lines. The tag under the pointer is highlighted; a click on it removes it
// and posts WM_CHOICE_REMOVED (first key, second key) to the owner, which
// also gets WM_SIZE (SIZE_RESTORED, 0) when the row may need another line.
// User-interface thread only.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <vector>

#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"

struct ChoiceItem {
    // At most 259 characters are kept.
    QString name;
    int32_t firstKey = 0;
    int32_t secondKey = 0;
    // Kept by the row.
    int32_t highlighted = 0;
    int32_t drawnWidth = 0;
};

struct ChoiceTag {
    RECT tag;
    RECT mark;
};

class CWndChoice : public QWidget {
public:
    explicit CWndChoice(QWidget* parent = nullptr);

    void SetMessageTarget(const MessageTarget& owner) { owner_ = owner; }

    void AddChoice(const ChoiceItem& item, bool checkDuplicates);
    void RemoveByKey(int32_t firstKey);
    // Removes the first choice with both keys of `item`.
    void RemoveChoice(const ChoiceItem& item);
    void RemoveAt(int index);
    void RemoveAll();

    int GetCount() const { return int(choices_.size()); }
    const ChoiceItem& GetAt(int index) const { return choices_.at(size_t(index)); }
    int GetHighlighted() const { return highlighted_; }

    // Where paint puts each choice's tag and delete mark, in order.
    std::vector<ChoiceTag> TagRects() const;
    RECT CaptionRect() const;
    RECT TagArea() const;
    const QFont& RowFont() const { return font_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int NameWidth(const QString& name) const;
    void PostSize();

    std::vector<ChoiceItem> choices_;
    int highlighted_ = -1;
    QFont font_;
    MessageTarget owner_;
};
