/*
 * Converts kit images of three bytes a pixel into Qt bitmaps and composes item pictures from them.
 * LfImageShrink and LfImageToBitmap read their source through Pixel and average whole 3 x 3
 * blocks; the first hands back a new kit image, the second fills the caller's QImage. The bitmap
 * functions after them paint in place on a QImage the caller keeps. For the badges the kit lists a
 * material's children, BadgeKind turns each into a key, and the matching table row says where and
 * in which colour to paint.
 */
#include "Utils/LfImage.h"

#include "lidriver.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace
{
constexpr unsigned kNoImage = 0x40000012, kNoBitmap = 0x40000022;
constexpr unsigned kBlock = 3;

const unsigned char *Pixel(const _LtImage *image, unsigned x, unsigned y)
{
    // A stride of 0 stands for rows without padding: a width of 7 then gives 21 bytes a row.
    const unsigned stride = image->stride ? image->stride : image->width * 3;
    // Both products are widened before multiplying, so the offset of a large image does not wrap
    // at 32 bits.
    return image->data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
}
} // namespace

_LtImage *LfImageShrink(const _LtImage *image)
{
    if (!image || !image->data || image->width < kBlock || image->height < kBlock)
        return nullptr;
    _LtImage *small = LiImageCreate();
    if (!small)
        return nullptr;
    small->width = image->width / kBlock;
    small->height = image->height / kBlock;
    // Only bit 2 of the result counts as a failure here; the header made above is then destroyed,
    // so nothing is left behind.
    if (LiImageAllocateData(small) & 2) {
        LiImageDestroy(small);
        return nullptr;
    }
    // Leftover columns and rows are never read: a width of 7 gives 2 pixels made from columns 0 to
    // 5, and column 6 is dropped.
    for (unsigned y = 0; y < small->height; ++y) {
        for (unsigned x = 0; x < small->width; ++x) {
            // Nine bytes add up to at most 2295, so the sum cannot overflow and its ninth fits a
            // byte again.
            unsigned sum[3] = {};
            for (unsigned dy = 0; dy < kBlock; ++dy)
                for (unsigned dx = 0; dx < kBlock; ++dx) {
                    const unsigned char *p = Pixel(image, x * kBlock + dx, y * kBlock + dy);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c];
                }
            auto *out = const_cast<unsigned char *>(Pixel(small, x, y));
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<unsigned char>(sum[c] / (kBlock * kBlock));
        }
    }
    // The new image passes to the caller, who has to destroy it.
    return small;
}

unsigned LfImageToBitmap(const _LtImage *image, unsigned width, unsigned height, QImage *bitmap)
{
    if (!image || !image->data)
        return kNoImage;
    if (!bitmap || width == 0 || height == 0)
        return kNoBitmap;
    // Asked at another size, the bitmap holds the 3 x 3 block means, taken
    // straight from the image (no kit image is made for them: the kit
    // looks its images up one by one, so a temporary one per item would
    // cost more with every image there is).
    // An image too small to shrink is taken at its own size.
    const bool shrink = (width != image->width || height != image->height) && image->width >= kBlock &&
                        image->height >= kBlock;
    const unsigned block = shrink ? kBlock : 1;
    // The requested size only decides whether to shrink and is not the size of the result: a 100 x
    // 50 image asked at 48 x 48 becomes 33 x 16.
    QImage out(static_cast<int>(image->width / block), static_cast<int>(image->height / block),
               QImage::Format_RGB32);
    // Qt gives a null image for a zero size or when memory runs out; the caller's bitmap is
    // assigned only at the end, so it keeps its old content here.
    if (out.isNull())
        return kNoBitmap;
    if (block == 1) {
        for (unsigned y = 0; y < image->height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(out.scanLine(static_cast<int>(y)));
            const unsigned char *p = Pixel(image, 0, y);
            for (unsigned x = 0; x < image->width; ++x, p += 3)
                line[x] = qRgb(p[0], p[1], p[2]);
        }
        *bitmap = out;
        return 0;
    }
    for (unsigned y = 0; y < image->height / block; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(static_cast<int>(y)));
        for (unsigned x = 0; x < image->width / block; ++x) {
            unsigned sum[3] = {};
            for (unsigned dy = 0; dy < block; ++dy)
                for (unsigned dx = 0; dx < block; ++dx) {
                    const unsigned char *p = Pixel(image, x * block + dx, y * block + dy);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c];
                }
            const unsigned n = block * block;
            line[x] = qRgb(static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n),
                           static_cast<int>(sum[2] / n));
        }
    }
    *bitmap = out;
    return 0;
}

unsigned LfClearBitmap(QImage *bitmap)
{
    if (!bitmap || bitmap->isNull())
        return 0x40000012;
    bitmap->fill(Qt::white);
    return 0;
}

unsigned LfCopyBitmap(QImage *target, const QImage *source, int x, int y)
{
    if (!target || !source || target->isNull() || source->isNull())
        return 0x40000012;
    QPainter painter(target);
    // Source mode replaces the target's pixels, alpha included, instead of blending over them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const int width = std::min(target->width(), source->width());
    const int height = std::min(target->height(), source->height());
    // The limits above ignore x and y; whatever the offset pushes past the target's edge is
    // clipped by the painter.
    painter.drawImage(QPoint(x, y), *source, QRect(0, 0, width, height));
    return 0;
}

namespace
{
// The badges' kinds in their column's order, with their colours: the
// shader slots of a material and its texture space.
struct Badge
{
    LtNat32 kind;
    QColor colour;
    // Top edges of the square in the large and the small column. The last large one starts at 38
    // and is 9 high, ending within 48 rows; the last small one starts at 12 and is 3 high, ending
    // within 16.
    int largeY, smallY;
};
constexpr LtNat32 kColourSlot = 192, kReflectanceSlot = 193, kTransparencySlot = 194, kDisplacementSlot = 195,
                  kTextureSpaceType = 13;
const Badge kBadges[] = {
    {kColourSlot, QColor(220, 40, 40), 0, 0},         {kReflectanceSlot, QColor(240, 200, 40), 10, 3},
    {kTransparencySlot, QColor(60, 160, 230), 19, 6}, {kDisplacementSlot, QColor(120, 80, 40), 29, 9},
    {kTextureSpaceType, QColor(60, 170, 80), 38, 12},
};
constexpr LtNat32 kMaterialType = 3, kShaderType = 4, kShaderClassVariable = 0x400003,
                  kFlagsVariable = 0x8009, kShownBit = 0x20000, kChildrenSelector = 5;

// The kind of a child: its kit type, a shader's by its class.
LtNat32 BadgeKind(_LtEntity *child)
{
    const LtNat32 type = LiEntityGetType(child, nullptr);
    if (type != kShaderType)
        return type;
    // Zeroed first, so a class the kit does not fill in falls to the default and gives 0, a kind
    // no badge row has.
    LtData shaderClass{};
    LiEntityGetVariable(child, kShaderClassVariable, &shaderClass);
    switch (shaderClass.value.n32) {
    case 0x50001:
        return kColourSlot;
    case 0x50002:
        return kReflectanceSlot;
    case 0x50003:
        return kTransparencySlot;
    case 0x50004:
        return kDisplacementSlot;
    case 0x50005:
        // The same key as a child entity of type 13, so both show the same badge.
        return kTextureSpaceType;
    default:
        return 0;
    }
}

// A badge: a small square of the kind's colour in a dark frame.
void DrawBadge(QImage *target, const Badge &badge, int small)
{
    QPainter painter(target);
    // The small square is painted plain, without the frame.
    if (small) {
        painter.fillRect(QRect(16, badge.smallY, 3, 3), badge.colour);
        return;
    }
    const QRect box(48, badge.largeY, 10, 9);
    painter.fillRect(box, QColor(40, 40, 40));
    // One pixel less on each side leaves 8 x 7 of colour inside the 10 x 9 frame.
    painter.fillRect(box.adjusted(1, 1, -1, -1), badge.colour);
}
} // namespace

unsigned LfDrawLightBadges(_LtEntity *entity, QImage *target, int small)
{
    if (!entity || !target || target->isNull())
        return 0x40000012;
    if (LiEntityGetType(entity, nullptr) != kMaterialType)
        return 0;
    unsigned status = 0;
    _LtEntityRef *children = nullptr;
    if (LiEntityGetChildren(entity, nullptr, kChildrenSelector, &children) < 0)
        return 0x40000012;
    for (_LtEntityRef *at = children; at; at = at->next) {
        _LtEntity *child = at->entity;
        LtData flags{};
        // A child whose flags cannot be read counts as not shown.
        if (!child || (LiEntityGetVariable(child, kFlagsVariable, &flags) & 2) ||
            !(flags.value.n32 & kShownBit))
            continue;
        const LtNat32 kind = BadgeKind(child);
        const Badge *badge = nullptr;
        for (const Badge &b : kBadges)
            badge = b.kind == kind ? &b : badge;
        if (!badge) {
            status |= 0x40000022;
            continue;
        }
        // Position depends on the kind alone, so a second child of the same kind paints over the
        // first one's square.
        DrawBadge(target, *badge, small);
    }
    // The chain belongs to this function; a failure to destroy it joins the status, though the
    // badges are already drawn.
    status |= LiEntityRefDestroy(children);
    return status;
}
