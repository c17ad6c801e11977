// The text-and-image control.
#include "CWidgets/LcTextAndImage.h"

#include "Api/LcWidget.h"
#include "Misc/LcTAIStatic.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
int Component(double value)
{
    // Out-of-range colours are held at the ends, not wrapped.
    if (!(value > 0.0))
        return 0;
    return static_cast<int>(std::min(255.0, value * 255.0));
}

// A part's place in its cell: the whole cell, or the bitmap's own size
// centred in it.
QRect Place(const LcTAIStatic *part, const QRect &cell, bool bitmapSize)
{
    if (!bitmapSize || !part->ShowsBitmap())
        return cell;
    // A bitmap of 32 by 16 in a cell of 100 by 40 is moved in by 34 and 12. One larger than its
    // cell starts at the cell's corner and keeps its full size.
    const QSize s = part->BitmapSize();
    return {cell.x() + std::max(0, cell.width() - s.width()) / 2,
            cell.y() + std::max(0, cell.height() - s.height()) / 2, s.width(), s.height()};
}
} // namespace

LcTextAndImage::LcTextAndImage(unsigned long long, QWidget *parent) : LcCWnd(parent) {}

LcTextAndImage::~LcTextAndImage() = default;

QColor LcTextAndImage::BackgroundColour() const
{
    return {Component(m_background[0]), Component(m_background[1]), Component(m_background[2])};
}

unsigned LcTextAndImage::Initialise()
{
    if (m_initialised)
        return 0;
    // Both parts exist or neither does: if one allocation fails the other is deleted and the
    // pointers are cleared, so a later call can start afresh.
    m_text = new (std::nothrow) LcTAIStatic(this);
    m_image = new (std::nothrow) LcTAIStatic(this);
    if (!m_text || !m_image) {
        delete m_text;
        delete m_image;
        m_text = m_image = nullptr;
        return 0x40000006;
    }
    if (Font())
        m_text->setFont(*static_cast<QFont *>(Font()));
    m_text->setWordWrap(true);
    m_text->show();
    m_image->show();
    // Must be set before UpdateControls, which returns at once while the flag is 0.
    m_initialised = 1;
    return UpdateControls();
}

unsigned LcTextAndImage::UpdateControls()
{
    if (!m_initialised)
        return 0;
    const int W = width(), H = height();
    m_text->setAlignment((m_layout & kCentred) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    const bool bitmapSize = (m_layout & kBitmapSize) != 0;
    LcTAIStatic *last = nullptr;
    // Text alone wins over image alone, and either one makes the row and order bits irrelevant.
    if (m_layout & kTextOnly) {
        m_image->setGeometry(0, 0, 0, 0);
        m_text->setGeometry(0, 0, W, H);
        last = m_text;
    } else if (m_layout & kImageOnly) {
        m_text->setGeometry(0, 0, 0, 0);
        m_image->setGeometry(Place(m_image, QRect(0, 0, W, H), bitmapSize));
        last = m_image;
    } else {
        // The default layout 37 is kRows, kBitmapSize and kCentred (1 + 4 + 32): the text in the
        // upper half, the bitmap in its own size in the lower.
        const bool rows = (m_layout & kRows) != 0;
        // Halves are cut to whole pixels. At a width of 101 both cells are 50 wide, and the last
        // column belongs to neither.
        const QRect first = rows ? QRect(0, 0, W, H / 2) : QRect(0, 0, W / 2, H);
        const QRect second = rows ? QRect(0, H / 2, W, H / 2) : QRect(W / 2, 0, W / 2, H);
        LcTAIStatic *a = (m_layout & kImageFirst) ? m_image : m_text;
        LcTAIStatic *b = a == m_image ? m_text : m_image;
        a->setGeometry(Place(a, first, bitmapSize));
        b->setGeometry(Place(b, second, bitmapSize));
        last = b;
    }
    m_text->update();
    m_image->update();
    last->show();
    return 0;
}

void LcTextAndImage::SetText(const char *text)
{
    // Reached from the text control code after Initialise has succeeded, so m_text exists here.
    m_text->setText(QString::fromUtf8(text));
    // The part is transparent: what lies behind it is drawn again.
    QWidget *top = window();
    top->update(QRect(m_text->mapTo(top, QPoint(0, 0)), m_text->size()));
    for (QWidget *child : top->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->update();
}

unsigned LcTextAndImage::LFM_ModifyControl(unsigned id, void *value, int children)
{
    switch (id) {
    case kLayoutControl:
        // The layout is stored even before the parts exist; UpdateControls then does nothing, and
        // Initialise applies the stored value later.
        m_layout = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value));
        UpdateControls();
        return 0;
    case kBitmapControl:
        // The first bitmap or text creates the parts. A null value is ignored and leaves the
        // present content in place.
        if (value && Initialise() == 0) {
            m_image->setPixmap(*static_cast<const QPixmap *>(value));
            UpdateControls();
        }
        return 0;
    case kTextControl:
        if (value && Initialise() == 0)
            SetText(static_cast<const char *>(value));
        return 0;
    case kBackgroundControl:
        if (value) {
            const auto *rgb = static_cast<const double *>(value);
            // The value must point to three doubles in the order red, green, blue; they are
            // copied, so the caller keeps its array.
            std::copy(rgb, rgb + 3, m_background);
            m_hasBackground = 1;
            update();
        }
        return 0;
    default:
        return LcCWnd::LFM_ModifyControl(id, value, children);
    }
}

unsigned LcTextAndImage::LFM_SetFont(void *font)
{
    LcMsgMap::LFM_SetFont(font);
    // Before Initialise there is no text part to change; the font kept by the base call is picked
    // up when the part is made.
    if (m_initialised && Font())
        m_text->setFont(*static_cast<QFont *>(Font()));
    return 0;
}

void LcTextAndImage::resizeEvent(QResizeEvent *event)
{
    LcCWnd::resizeEvent(event);
    UpdateControls();
}

void LcTextAndImage::paintEvent(QPaintEvent *event)
{
    // Until a colour has been given, painting is left to the base class; afterwards the whole
    // control is filled and the base is not called.
    if (!m_hasBackground) {
        LcCWnd::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), BackgroundColour());
}

long LcTextAndImage::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                     unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(11);
    auto *control = new (std::nothrow) LcTextAndImage(0, static_cast<QWidget *>(parent));
    if (!control)
        return 0x40000006;
    control->setWindowTitle(QString::fromUtf8(title ? title : ""));
    control->show();
    widget->SetWindow(control);
    return 0;
}
