// One picture cell: a bitmap file stretched over the whole cell (black while
// there is none) with an optional white caption centred on it. A press posts
// the click message and a double click the double-click message, each with
// the cell's index, to the targets the owner sets in the public members.
// User-interface thread only.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"

class CWndImg : public QWidget {
public:
    explicit CWndImg(QWidget* parent = nullptr);

    // FALSE, and nothing changes, when the file does not exist. A file that
    // does not decode as a Windows bitmap still counts as the cell's image
    // but draws nothing.
    BOOL LoadImageFile(const QString& path);
    // The picture of the file at `path`, given in memory: the file is not
    // read, and the cell counts it as its image.
    void SetImage(const QString& path, const QImage& picture);
    void ClearImage();
    BOOL HasImage() const { return !path_.isEmpty(); }
    QString ImagePath() const { return path_; }
    // A null text empties the caption.
    void SetCaption(const QString& text);

    // Set by the owner. A target that is not alive gets no notice.
    int m_nIndex = 0;
    MessageTarget m_dblClickTarget;
    UINT m_nDblClickMsg = 0;
    MessageTarget m_clickTarget;
    UINT m_nClickMsg = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString path_;
    QImage bitmap_;
    QString caption_;
    QFont captionFont_;
};
