/*
 * Paints a tool bar bitmap afresh on each call: the command id picks a case, which draws with
 * QPainter on a 16 x 16 pixmap that is returned as a QIcon.
 */
#include "CWidgets/LcArchiveIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon LcArchiveIcons::Icon(unsigned id)
{
    // Past this test only 1533 can reach the default case; a new id needs a wider range and its
    // own case.
    if (id < 1525 || id > 1533)
        return {};
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined pixels, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    const QColor paper(255, 255, 240), folder(230, 190, 60), blue(40, 90, 200);
    switch (id) {
    case 1525: // new: a page with a folded corner
        p.setBrush(paper);
        p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(3, 14)}));
        p.drawLine(10, 1, 10, 4);
        p.drawLine(10, 4, 13, 4);
        break;
    case 1526: // open: a folder
        p.setBrush(folder);
        p.drawPolygon(QPolygon(
            {QPoint(1, 4), QPoint(6, 4), QPoint(7, 6), QPoint(14, 6), QPoint(14, 13), QPoint(1, 13)}));
        break;
    case 1527: // close: a red cross
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawLine(3, 3, 12, 12);
        p.drawLine(12, 3, 3, 12);
        break;
    case 1528: // save: a disk
        p.setBrush(blue);
        // The one-pixel outline adds to the size: 2 + 11 puts the far edges on pixel 13.
        p.drawRect(2, 2, 11, 11);
        p.setBrush(Qt::white);
        p.drawRect(4, 2, 7, 4);
        p.drawRect(5, 9, 5, 4);
        break;
    case 1529: // copy into: two pages
        p.setBrush(paper);
        p.drawRect(1, 1, 8, 10);
        // Drawn second, so its fill hides the first page's lower right corner.
        p.drawRect(6, 5, 8, 10);
        break;
    case 1530: // archive list: lines of a list
        // y runs 3, 6, 9, 12: four rows, each two pixels high with one blank between.
        for (int y = 3; y <= 12; y += 3) {
            p.fillRect(2, y, 2, 2, blue);
            p.drawLine(6, y + 1, 13, y + 1);
        }
        break;
    case 1531: // tree or list: a small tree
        p.drawLine(3, 2, 3, 12);
        p.drawLine(3, 6, 8, 6);
        p.drawLine(3, 12, 8, 12);
        // The boxes come after the lines and cover their ends.
        p.fillRect(1, 1, 4, 3, folder);
        p.fillRect(8, 5, 5, 3, folder);
        p.fillRect(8, 11, 5, 3, folder);
        break;
    case 1532: { // up one level: an arrow
        QPainterPath arrow;
        arrow.moveTo(8, 2);
        arrow.lineTo(14, 8);
        arrow.lineTo(10, 8);
        arrow.lineTo(10, 14);
        arrow.lineTo(6, 14);
        arrow.lineTo(6, 8);
        arrow.lineTo(2, 8);
        // Without this the outline would lack its edge from (2, 8) to (8, 2).
        arrow.closeSubpath();
        p.setBrush(QColor(40, 150, 60));
        p.drawPath(arrow);
        break;
    }
    default: // web page: a globe
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(QColor(120, 180, 240));
        p.drawEllipse(2, 2, 12, 12);
        // Both ellipses are centred on (8, 8).
        p.drawEllipse(5, 2, 6, 12);
        p.drawLine(2, 8, 14, 8);
        break;
    }
    return QIcon(pixmap);
}
