// The file page until the file panel with its criteria exists: the file list
// in a 350-pixel column at the left, the channel page over the top quarter
// of the rest and the thumbnails below it. It only places the pages it is
// given, which become its children. User-interface thread only.
#pragma once

#include <QWidget>

class PlainFilePage : public QWidget {
public:
    static constexpr int kListWidth = 350;

    PlainFilePage(QWidget* fileList, QWidget* channels, QWidget* thumbnails, QWidget* parent = nullptr);

    QWidget* FileList() const { return fileList_; }
    QWidget* Channels() const { return channels_; }
    QWidget* Thumbnails() const { return thumbnails_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* fileList_;
    QWidget* channels_;
    QWidget* thumbnails_;
};
