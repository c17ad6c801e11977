// The item pictures of the entity tree and list.
#include "CWidgets/LcEntityImages.h"

#include "Utils/LfEntityHelpers.h"
#include "Utils/LfImage.h"
#include "lidriver.h"
#include "sn_api.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace
{
// A link stands for another entity: the kit answers its own type beside
// the target's.
bool IsLink(_LtEntity *entity)
{
    LtNat32 own = 0;
    LiEntityGetType(entity, &own);
    return own != 0;
}

// Item images: the entity's preview image, the class icon (an archive's
// its own), the kit's flags word and its bit for a flagged entity.
constexpr LtNat32 kPreviewVariable = 0x8040, kClassIconVariable = 0x13, kArchiveIconVariable = 0x80013,
                  kFlagsVariable = 0x8009, kFlaggedBit = 0x40000;
// Class icons are kept for the types below this one.
constexpr LtNat32 kCachedTypes = 25;
// The kinds of an entity's image: the class icons are kept apart by kind.
enum ImageKind
{
    kPlainImage,
    kLinkImage,
    kFlaggedImage
};

// The type an entity's image is chosen by: a link whose own type is
// neither 0 nor 2 goes by that type, everything else by its kit type.
LtNat32 ImageType(_LtEntity *entity)
{
    LtNat32 own = 0;
    const LtNat32 type = LiEntityGetType(entity, &own);
    return own != 0 && own != 2 ? own : type;
}

bool TypeInMask(_LtEntityMask *mask, LtNat32 type)
{
    return LiEntityMaskFlagOperation(mask, 4, type) == mask;
}

_LtImage *ImageVariable(_LtEntity *entity, LtNat32 variable)
{
    LtData value{};
    if (LiEntityGetVariable(entity, variable, &value) & 2)
        return nullptr;
    return static_cast<_LtImage *>(value.value.ptr);
}

ImageKind KindOf(_LtEntity *entity)
{
    LtData flags{};
    if (!(LiEntityGetVariable(entity, kFlagsVariable, &flags) & 2) && (flags.value.n32 & kFlaggedBit))
        return kFlaggedImage;
    return IsLink(entity) ? kLinkImage : kPlainImage;
}

// The marks drawn over an item image, scaled to its size: a flag in the
// top right corner for a flagged entity, a boxed arrow in the bottom left
// corner for a link.
void DrawFlag(QImage *image)
{
    const qreal u = image->width() / 16.0;
    QPainter painter(image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), std::max<qreal>(1.0, u)));
    const qreal x = image->width() - 6.5 * u;
    painter.drawLine(QPointF(x, 0.5 * u), QPointF(x, 7.5 * u));
    QPainterPath flag;
    flag.moveTo(x, 0.5 * u);
    flag.lineTo(x + 5.5 * u, 2.25 * u);
    flag.lineTo(x, 4.0 * u);
    flag.closeSubpath();
    painter.fillPath(flag, QColor(220, 30, 30));
}

void DrawLinkMark(QImage *image)
{
    const qreal u = image->width() / 16.0;
    QPainter painter(image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, image->height() - 7 * u, 7 * u, 7 * u);
    painter.fillRect(box, Qt::white);
    painter.setPen(QPen(Qt::black, std::max<qreal>(1.0, u)));
    painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.drawLine(QPointF(box.left() + 1.5 * u, box.bottom() - 1.5 * u),
                     QPointF(box.right() - 1.5 * u, box.top() + 1.5 * u));
    painter.drawLine(QPointF(box.right() - 1.5 * u, box.top() + 1.5 * u),
                     QPointF(box.right() - 4.0 * u, box.top() + 1.5 * u));
    painter.drawLine(QPointF(box.right() - 1.5 * u, box.top() + 1.5 * u),
                     QPointF(box.right() - 1.5 * u, box.top() + 4.0 * u));
}

// The default picture: a grey sheet with a folded corner.
QImage DrawDefaultImage(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const qreal u = size / 16.0;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.moveTo(2.5 * u, 1.5 * u);
    sheet.lineTo(10.5 * u, 1.5 * u);
    sheet.lineTo(13.5 * u, 4.5 * u);
    sheet.lineTo(13.5 * u, 14.5 * u);
    sheet.lineTo(2.5 * u, 14.5 * u);
    sheet.closeSubpath();
    painter.fillPath(sheet, QColor(200, 200, 200));
    painter.setPen(QPen(QColor(96, 96, 96), std::max<qreal>(1.0, u)));
    painter.drawPath(sheet);
    painter.drawLine(QPointF(10.5 * u, 1.5 * u), QPointF(10.5 * u, 4.5 * u));
    painter.drawLine(QPointF(10.5 * u, 4.5 * u), QPointF(13.5 * u, 4.5 * u));
    return image;
}

// The ".." picture: a folder with an arrow pointing up.
QImage DrawParentImage(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const qreal u = size / 16.0;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath folder;
    folder.moveTo(1.5 * u, 4.5 * u);
    folder.lineTo(6.0 * u, 4.5 * u);
    folder.lineTo(7.5 * u, 6.0 * u);
    folder.lineTo(14.5 * u, 6.0 * u);
    folder.lineTo(14.5 * u, 14.5 * u);
    folder.lineTo(1.5 * u, 14.5 * u);
    folder.closeSubpath();
    painter.fillPath(folder, QColor(240, 200, 90));
    painter.setPen(QPen(QColor(120, 90, 20), std::max<qreal>(1.0, u)));
    painter.drawPath(folder);
    painter.setPen(QPen(QColor(30, 30, 30), std::max<qreal>(1.0, 1.5 * u)));
    painter.drawLine(QPointF(8 * u, 13 * u), QPointF(8 * u, 7.5 * u));
    painter.drawLine(QPointF(8 * u, 7.5 * u), QPointF(5.5 * u, 10 * u));
    painter.drawLine(QPointF(8 * u, 7.5 * u), QPointF(10.5 * u, 10 * u));
    return image;
}
} // namespace

void LcEntityImages::SetSize(int size)
{
    if (size == m_size)
        return;
    m_size = size;
    Forget();
}

void LcEntityImages::SetSignificantOverlays(bool on)
{
    if (on == m_overlays)
        return;
    m_overlays = on;
    Forget();
}

QImage LcEntityImages::Widened(const QImage &picture) const
{
    if (!m_overlays)
        return picture;
    QImage wide(Width(), m_size, QImage::Format_RGB32);
    LfClearBitmap(&wide);
    LfCopyBitmap(&wide, &picture, 0, 0);
    return wide;
}

void LcEntityImages::Forget()
{
    for (auto &kind : m_types)
        for (QPixmap &image : kind)
            image = QPixmap();
    m_default = QPixmap();
    m_parent = QPixmap();
}

QPixmap LcEntityImages::Default()
{
    if (m_default.isNull())
        m_default = QPixmap::fromImage(Widened(DrawDefaultImage(m_size)));
    return m_default;
}

QPixmap LcEntityImages::Parent()
{
    if (m_parent.isNull())
        m_parent = QPixmap::fromImage(Widened(DrawParentImage(m_size)));
    return m_parent;
}

LtNat32 LcEntityImages::ImageType(_LtEntity *entity)
{
    return ::ImageType(entity);
}

bool LcEntityImages::TypeInMask(_LtEntityMask *mask, LtNat32 type)
{
    return ::TypeInMask(mask, type);
}

_LtImage *LcEntityImages::Preview(_LtEntity *entity)
{
    return ImageVariable(entity, kPreviewVariable);
}

_LtImage *LcEntityImages::ClassIcon(_LtEntity *entity, bool archive)
{
    return ImageVariable(entity, archive ? kArchiveIconVariable : kClassIconVariable);
}

QPixmap LcEntityImages::Picture(_LtEntity *entity, _LtImage *replacement, bool archiveIcon,
                                _LtEntityMask *refImageMask)
{
    const LtNat32 type = ::ImageType(entity);
    const int size = m_size;
    const ImageKind kind = KindOf(entity);
    // The marks follow the kind; a link's only while its type is in the
    // reference-image mask.
    auto marked = [&](QImage bitmap, bool badges) {
        if (kind == kFlaggedImage)
            DrawFlag(&bitmap);
        else if (kind == kLinkImage && ::TypeInMask(refImageMask, type))
            DrawLinkMark(&bitmap);
        QImage wide = Widened(bitmap);
        if (m_overlays && badges && kind != kFlaggedImage)
            LfDrawLightBadges(entity, &wide, size == kSmall);
        return QPixmap::fromImage(wide);
    };
    auto usable = [&](const _LtImage *image, QImage *bitmap) {
        return image && LfImageToBitmap(image, size, size, bitmap) == 0 &&
               bitmap->size() == QSize(size, size);
    };
    QImage bitmap;
    if (usable(replacement ? replacement : Preview(entity), &bitmap))
        return marked(bitmap, true);
    QPixmap *kept = type < kCachedTypes ? &m_types[kind][type] : nullptr;
    if (kept && !kept->isNull())
        return *kept;
    if (!usable(ClassIcon(entity, archiveIcon), &bitmap))
        return Default();
    const QPixmap picture = marked(bitmap, false);
    if (kept)
        *kept = picture;
    return picture;
}
