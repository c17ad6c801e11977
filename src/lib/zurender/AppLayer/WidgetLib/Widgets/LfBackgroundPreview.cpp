/*
 * Makes a small RGB picture of an image file that fits a given box. The file is first read through
 * the kit, and if that gives no picture, through Qt. Both ways describe their pixels as a Source
 * and end in Draw, which shrinks and copies them. The picture is assigned only on success, so a
 * false answer leaves the caller's picture as it was.
 */
#include "Widgets/LfBackgroundPreview.h"

#include "lidriver.h"

#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{
struct FileCloser
{
    // unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
    // fclose.
    void operator()(FILE *f) const { std::fclose(f); }
};

// A source of pixels: width, height, and per pixel its red, green, blue.
struct Source
{
    // Borrows its pixels: the image behind data must live until Draw has returned.
    int width = 0, height = 0;
    const unsigned char *data = nullptr;
    size_t stride = 0;
    int bytes = 0; // per pixel: 1 grey, 3 or 4 colour
    void Pixel(int x, int y, unsigned char rgb[3]) const
    {
        // Rows are stride bytes apart, which may be more than width times bytes. With stride 100
        // and 3 bytes a pixel, pixel (5, 2) starts at 200 + 15 = 215. The casts keep the product
        // out of int range limits.
        const unsigned char *p = data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * bytes;
        if (bytes == 1)
            rgb[0] = rgb[1] = rgb[2] = p[0];
        else
            std::copy(p, p + 3, rgb);
    }
};

bool Draw(const Source &s, int boxWidth, int boxHeight, QImage &picture)
{
    if (s.width <= 0 || s.height <= 0 || !s.data)
        return false;
    int w = s.width, h = s.height;
    if (w > boxWidth || h > boxHeight) {
        // The smaller ratio makes both sides fit and keeps the proportions: 4000 x 1000 in a box
        // of 1000 x 500 gives min(0.25, 0.5) = 0.25, so 1000 x 250. Smaller images are never
        // enlarged. A very thin side would truncate to 0 and is held at 1.
        const double ratio =
            std::min(static_cast<double>(boxWidth) / s.width, static_cast<double>(boxHeight) / s.height);
        w = std::max(1, static_cast<int>(s.width * ratio));
        h = std::max(1, static_cast<int>(s.height * ratio));
    }
    QImage out(w, h, QImage::Format_RGB888);
    if (out.isNull())
        return false;
    for (int y = 0; y < h; ++y) {
        // Point sampling: the source pixel under the centre of each target
        // pixel.
        const int sy = std::min(s.height - 1, static_cast<int>((y + 0.5) * s.height / h));
        // Fetched for each row because QImage pads its rows to a multiple of four bytes.
        unsigned char *row = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int sx = std::min(s.width - 1, static_cast<int>((x + 0.5) * s.width / w));
            s.Pixel(sx, sy, row + 3 * x);
        }
    }
    picture = out;
    return true;
}

bool ThroughKit(FILE *file, const std::string &path, int boxWidth, int boxHeight, QImage &picture)
{
    LtImage image = LiImageReadFromFile(file, path.c_str());
    if (!image)
        return false;
    // Drawing copies the pixels, so the kit's image can be destroyed straight after, whether or
    // not it was drawn.
    const bool drawn = LfBackgroundPreviewOfImage(image, boxWidth, boxHeight, picture);
    LiImageDestroy(image);
    return drawn;
}

bool ThroughQt(const std::string &path, int boxWidth, int boxHeight, QImage &picture)
{
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(false);
    // The size is asked for before decoding, so an image over the limit is refused without its
    // pixels being read. A format that cannot tell its size is refused as well.
    const QSize size = reader.size();
    if (!size.isValid() ||
        static_cast<unsigned long long>(size.width()) * static_cast<unsigned long long>(size.height()) >
            kBackgroundPreviewMostPixels)
        return false;
    QImage read = reader.read();
    if (read.isNull())
        return false;
    // Converted to one of the two layouts that Source::Pixel reads, one byte for grey or three in
    // red, green, blue order.
    const bool grey = read.isGrayscale();
    read = read.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (read.isNull())
        return false;
    Source s;
    s.width = read.width();
    s.height = read.height();
    s.data = read.constBits();
    s.stride = static_cast<size_t>(read.bytesPerLine());
    s.bytes = grey ? 1 : 3;
    return Draw(s, boxWidth, boxHeight, picture);
}
} // namespace

bool LfBackgroundPreviewOfImage(const _LtImage *image, int boxWidth, int boxHeight, QImage &picture)
{
    if (!image || boxWidth <= 0 || boxHeight <= 0)
        return false;
    const LtNat32 bytes = RlImagePixelBytes(image->depth);
    // Pixel reads without checks of its own, so depth and stride are settled here: at 3 bytes a
    // pixel, a width of 100 needs a stride of at least 300. A zero width or height passes this
    // test and is refused by Draw.
    const bool usable =
        image->data && (image->depth == 8 || image->depth == 24 || image->depth == 32) &&
        static_cast<unsigned long long>(image->width) * image->height <= kBackgroundPreviewMostPixels &&
        image->stride >= static_cast<unsigned long long>(image->width) * bytes;
    if (!usable)
        return false;
    Source s;
    s.width = static_cast<int>(image->width);
    s.height = static_cast<int>(image->height);
    s.data = image->data;
    s.stride = image->stride;
    s.bytes = static_cast<int>(bytes);
    return Draw(s, boxWidth, boxHeight, picture);
}

bool LfBackgroundPreview(const std::string &path, int boxWidth, int boxHeight, QImage &picture)
{
    if (path.empty() || boxWidth <= 0 || boxHeight <= 0)
        return false;
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    // The kit leaves a file it was given open; it is closed here.
    if (ThroughKit(file.get(), path, boxWidth, boxHeight, picture))
        return true;
    // Closed before Qt opens the path itself. This way is also taken when the kit read the image
    // but its depth, size or stride was not usable.
    file.reset();
    return ThroughQt(path, boxWidth, boxHeight, picture);
}
