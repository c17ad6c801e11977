/*
 * Lays out a row of up to three windows in one, two or three columns, depending on how many are
 * present, using fixed fractions of the parent's width. Windows are placed from left to right,
 * each taking the next free cell.
 */
#include "SubWidgets/LcShaderResize.h"

#include <QWidget>

void LcShaderResize::LayoutRow(int top, int height, QWidget *first, unsigned firstFlags, QWidget *second,
                               unsigned secondFlags, QWidget *third, unsigned thirdFlags)
{
    QWidget *own = GetShaderResizeWnd();
    if (!own || !own->parentWidget())
        return;
    const double width = own->parentWidget()->rect().width();
    QWidget *windows[3] = {first, second, third};
    const unsigned flags[3] = {firstFlags, secondFlags, thirdFlags};
    int absent = 0;
    for (int i = 0; i < 3; ++i)
        absent += !windows[i] || (flags[i] & kHide);
    static const double kCells[3][3][2] = {
        {{0.025, 0.325}, {0.35, 0.65}, {0.675, 0.975}},
        {{0.025, 0.4875}, {0.5125, 0.975}, {0, 0}},
        {{0.025, 0.975}, {0, 0}, {0, 0}},
    };
    // Null and hidden windows reduce the columns. In a parent 400 wide, three windows start with
    // 10 to 130 and 140 to 260; a stretched window with one other absent window can span 10 to
    // 390.
    const auto &cells = kCells[absent < 2 ? absent : 2];
    const int cellCount = absent == 0 ? 3 : absent == 1 ? 2 : 1;
    int cell = 0;
    for (int i = 0; i < 3; ++i) {
        QWidget *w = windows[i];
        if (!w)
            continue;
        if (flags[i] & kHide) {
            w->setGeometry(w->x(), w->y(), 0, 0);
            continue;
        }
        if (cell >= cellCount)
            break;
        const int left = static_cast<int>(cells[cell][0] * width);
        int right = static_cast<int>(cells[cell][1] * width);
        // A stretched window takes the next cell as well.
        const int taken = (flags[i] & kStretch) && cell + 1 < cellCount ? 2 : 1;
        if (taken == 2)
            right = static_cast<int>(cells[cell + 1][1] * width);
        // Unlike kHide, this window was counted as present, so its column stays empty and its
        // neighbours keep their places.
        if (flags[i] & kZeroKeepCell) {
            w->setGeometry(left, top, 0, 0);
        } else if (flags[i] & kKeepSize) {
            const QSize size = w->size();
            w->setGeometry(left + (right - left - size.width()) / 2, top + (height - size.height()) / 2,
                           size.width(), size.height());
        } else {
            w->setGeometry(left, top, right - left, height);
        }
        cell += taken;
    }
}
