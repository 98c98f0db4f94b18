// A dark ruler strip: n + 1 labels evenly spaced between the margins, each
// centred on its tick. The owner sets labels, tick count and margins.
// User-interface thread only.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

#include "platform/core/win_types.h"

// Centres of ticks 0..n on a strip of `width`; none when the margins leave
// no room.
std::vector<int> TickCentres(int width, int leftMargin, int rightMargin, int tickCount);

class CWndTickText : public QWidget {
public:
    static constexpr int kMaxLabels = 16;

    explicit CWndTickText(QWidget* parent = nullptr);

    // The first 16 texts; the rest of the labels become empty.
    void SetLabels(const QStringList& labels);
    // n + 1 labels are drawn, so n stays within 1..15; false otherwise.
    bool SetTickCount(int count);
    int GetTickCount() const { return tickCount_; }
    void SetMargins(int left, int right);
    // Empty outside 0..15.
    QString GetLabel(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF background_ = RGB(44, 44, 44);
    QFont font_;
    int tickCount_ = 8;
    int leftMargin_ = 40;
    int rightMargin_ = 40;
    std::array<QString, kMaxLabels> labels_;
};
