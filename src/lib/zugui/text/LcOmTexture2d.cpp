// An icon drawn into a power-of-two RGBA texture.
#include "text/LcOmTexture2d.h"

#include <GL/gl.h>

#include <QImage>
#include <QPainter>

#include "text/LcOmImageList.h"

namespace
{

// The smallest power of two that holds n, at least 2.
int TextureSide(int n)
{
    // Doubles from 2 and stops at 16384 at the latest; 20 gives 32, and 32 stays 32.
    int side = 2;
    while (side < n && side < (1 << 14))
        side *= 2;
    return side;
}

} // namespace

LcOmTexture2d::LcOmTexture2d(const LcOmImageList *list, int index)
{
    LoadFromImageList(list, index, 1);
}

int LcOmTexture2d::LoadFromImageList(const LcOmImageList *list, int index, int framed)
{
    // Cleared before any check, so a failed load leaves an empty texture that Upload refuses, not
    // the previous icon.
    m_pixels.clear();
    m_texture_width = m_texture_height = m_image_width = m_image_height = 0;
    int width = 0, height = 0;
    if (!list || !list->GetIconSize(&width, &height))
        return 0;
    QImage icon = list->GetIcon(index);
    if (icon.isNull())
        return 0;
    if (framed) {
        // From here on width and height include the frame, and they are what TexCoord later uses
        // as the image size.
        width += kFrameGrowth;
        height += kFrameGrowth;
    }
    int textureWidth = TextureSide(width);
    int textureHeight = TextureSide(height);

    // The canvas has no alpha: transparent parts of the icon blend with the frame fill, or with
    // black when unframed, which is why each texel is written with alpha 255 below.
    QImage canvas(textureWidth, textureHeight, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        if (framed) {
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(QColor(kFrameFill[0], kFrameFill[1], kFrameFill[2]));
            // A 1-pixel pen outlines the rectangle inside the framed size.
            painter.drawRect(0, 0, width - 1, height - 1);
            painter.drawImage(kFrameMargin, kFrameMargin, icon);
        } else {
            painter.drawImage(0, 0, icon);
        }
    }

    m_pixels.resize(size_t(textureWidth) * size_t(textureHeight) * 4);
    for (int row = 0; row < textureHeight; ++row) {
        // Texture row 0 is the image's bottom row.
        const QRgb *source = reinterpret_cast<const QRgb *>(canvas.constScanLine(textureHeight - 1 - row));
        unsigned char *target = m_pixels.data() + size_t(row) * size_t(textureWidth) * 4;
        for (int x = 0; x < textureWidth; ++x) {
            target[4 * x + 0] = (unsigned char)qRed(source[x]);
            target[4 * x + 1] = (unsigned char)qGreen(source[x]);
            target[4 * x + 2] = (unsigned char)qBlue(source[x]);
            target[4 * x + 3] = 255;
        }
    }
    m_texture_width = textureWidth;
    m_texture_height = textureHeight;
    m_image_width = width;
    m_image_height = height;
    return 1;
}

int LcOmTexture2d::Upload() const
{
    if (m_pixels.empty())
        return 0;
    // Fills the texture currently bound to GL_TEXTURE_2D, so a context must be current and the
    // texture bound first. Rows are four bytes per texel without padding, which suits the default
    // unpack alignment.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_texture_width, m_texture_height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 m_pixels.data());
    return 1;
}

// Corners run from 0 at the top left through top right and bottom right to 3 at the bottom left.
// The icon sits at the canvas's top left and rows are stored bottom up, so its top is at t = 1. A
// 20 by 20 image in a 32 by 32 texture has u = v = 0.625, which puts corner 2 at (0.625, 0.375).
void LcOmTexture2d::TexCoord(int corner, float *s, float *t) const
{
    float u = m_texture_width ? float(m_image_width) / float(m_texture_width) : 0.0f;
    float v = m_texture_height ? float(m_image_height) / float(m_texture_height) : 0.0f;
    float cs = 0.0f, ct = 1.0f;
    switch (corner) {
    case 1:
        cs = u;
        break;
    case 2:
        cs = u;
        ct = 1.0f - v;
        break;
    case 3:
        ct = 1.0f - v;
        break;
    default:
        break;
    }
    if (s)
        *s = cs;
    if (t)
        *t = ct;
}
