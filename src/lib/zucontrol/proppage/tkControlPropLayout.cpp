// The property page's layout and the widget built from it.
#include "proppage/tkControlPropLayout.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <string>

namespace
{
using Item = tkControlPropLayout::Item;
// Create makes the widgets in this order, which is also Qt's default tab order: source field,
// button, localisation field, check box. The button begins at x 226, where the source field ends
// (28 + 198).
constexpr Item kPageItems[] = {
    {-1, tkControlPropLayout::eSTATIC, "SRC", 28, 26, 66, 10},
    {tkControlPropLayout::kSourceEdit, tkControlPropLayout::eEDIT, "", 28, 38, 198, 13},
    {tkControlPropLayout::kBrowseButton, tkControlPropLayout::eBUTTON, "...", 226, 38, 10, 13},
    {-1, tkControlPropLayout::eSTATIC, "LocalisationCode", 28, 126, 66, 10},
    {tkControlPropLayout::kLocalisationEdit, tkControlPropLayout::eEDIT, "", 28, 138, 198, 13},
    {tkControlPropLayout::kShowProgressCheck, tkControlPropLayout::eCHECK_BOX, "ShowProgress", 28, 160, 100,
     13},
};
const tkControlPropLayout kPage(250, 200, "MS Sans Serif", 8, kPageItems, std::size(kPageItems));

// a * b / c rounded half away from zero, in 64 bits.
int MulDiv(int a, int b, int c)
{
    // Half the divisor is added away from zero before the truncating division, so c must be
    // positive. For 10 units at base 7 and divisor 4, 70 + 2 = 72 gives 18 for 17.5; -70 gives
    // -18.
    std::int64_t p = std::int64_t(a) * b;
    std::int64_t q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
    return int(q);
}
} // namespace

const tkControlPropLayout *tkControlPropLayout::Find(int id)
{
    return id == kDialogId ? &kPage : nullptr;
}

QFont tkControlPropLayout::GetFont() const
{
    QFont font(QString::fromUtf8(m_family));
    font.setPointSize(m_points);
    return font;
}

// Dividing by 26 gives twice the average width, and adding 1 before halving does the rounding. A
// total advance of 340 gives 13, then 14 / 2 = 7, for a true average of about 6.54.
void tkControlPropLayout::GetBaseUnits(int *x, int *y) const
{
    QFontMetrics metrics(GetFont());
    static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average over 52 letters, rounded to the nearest pixel.
    *x = (metrics.horizontalAdvance(kLetters) / 26 + 1) / 2;
    *y = metrics.height();
}

QRect tkControlPropLayout::ToPixels(int x, int y, int cx, int cy) const
{
    int bx = 0, by = 0;
    GetBaseUnits(&bx, &by);
    return QRect(MulDiv(x, bx, 4), MulDiv(y, by, 8), MulDiv(cx, bx, 4), MulDiv(cy, by, 8));
}

QSize tkControlPropLayout::GetPixelSize() const
{
    // With base units of 7 and 13, 250 x 200 units become 438 x 325 pixels.
    return ToPixels(0, 0, m_cx, m_cy).size();
}

QWidget *tkControlPropLayout::Create(QWidget *parent) const
{
    auto *page = new QWidget(parent);
    // Child widgets inherit this font, so their text matches the font that ToPixels measures.
    page->setFont(GetFont());
    page->resize(GetPixelSize());
    for (std::size_t i = 0; i < m_count; ++i) {
        const Item &item = m_items[i];
        const QString text = QString::fromUtf8(item.text);
        QWidget *w = nullptr;
        switch (item.kind) {
        case eSTATIC:
            w = new QLabel(text, page);
            break;
        case eEDIT:
            w = new QLineEdit(text, page);
            break;
        case eBUTTON:
            w = new QPushButton(text, page);
            break;
        case eCHECK_BOX:
            w = new QCheckBox(text, page);
            break;
        }
        // Static texts carry -1 and stay unnamed; the other widgets can be looked up by object
        // name.
        if (item.id >= 0)
            w->setObjectName(QString::number(item.id));
        // Geometry is fixed here with no layout manager, so resizing the page later does not move
        // or stretch the controls.
        w->setGeometry(ToPixels(item.x, item.y, item.cx, item.cy));
    }
    return page;
}
