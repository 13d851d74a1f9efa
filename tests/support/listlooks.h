#pragma once

#include <QImage>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

namespace orinote::test {

// How many pixels of two pictures of one size differ.
inline int DifferingPixels(const QImage &a, const QImage &b)
{
    EXPECT_EQ(a.size(), b.size());
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < std::min(left.height(), right.height()); ++y)
        for (int x = 0; x < std::min(left.width(), right.width()); ++x)
            differing += left.pixel(x, y) != right.pixel(x, y);
    return differing;
}

inline void MoveFocus(QWidget *to)
{
    to->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([to] { return to->hasFocus(); }, 2000)) << "no focus for "
                                                                        << to->objectName().toStdString();
}

// The list, empty, looks plainly different with the focus than without: at
// the least a line two pixels wide runs round it. The window must be active.
inline void ExpectFocusShows(QListView *list, QWidget *elsewhere)
{
    ASSERT_EQ(list->model()->rowCount(), 0);
    MoveFocus(elsewhere);
    const QImage without = list->grab().toImage();
    MoveFocus(list);
    const QImage with = list->grab().toImage();
    // The ring's area in device pixels, less a tenth for rounding at odd scales.
    const qreal ratio = with.devicePixelRatio();
    const qreal thick = 2 * ratio;
    const qreal ring = 2 * (list->width() + list->height()) * ratio * thick - 4 * thick * thick;
    EXPECT_GE(DifferingPixels(without, with), qRound(ring * 0.9));
}

}  // namespace orinote::test
