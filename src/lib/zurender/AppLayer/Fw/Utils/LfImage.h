#pragma once
// Kit images as Qt images: a kit image holds three bytes a pixel (red,
// green, blue), rows from the top. Item images are shown at 48 or 16
// pixels: a larger image asked at a smaller size is shrunk by 3 x 3 block
// means first.
struct _LtEntity;
struct _LtImage;
class QImage;

// A new kit image whose pixels are the means (truncated) of the image's
// 3 x 3 blocks, of a third of its size (rounded down): only whole blocks
// inside the image are read. Null for an image under 3 x 3 pixels, one
// without data, or when the kit gives no image.
_LtImage *LfImageShrink(const _LtImage *image);
// The image as a bitmap of its own size, or, asked at another size, of
// its shrunk copy's. 0x40000012 for no image or data; 0x40000022 for a
// width or height of 0.
unsigned LfImageToBitmap(const _LtImage *image, unsigned width, unsigned height, QImage *bitmap);

// Item images are composed on bitmaps of their own: cleared to white,
// another bitmap copied in at (x, y) over the smaller of the two widths
// and heights, and the light badges of a material beside its picture.
// 0x40000012 for a missing bitmap.
unsigned LfClearBitmap(QImage *bitmap);
unsigned LfCopyBitmap(QImage *target, const QImage *source, int x, int y);
// One badge for each kind of shader a material holds among its shown
// children (flags word bit 0x20000): colour, reflectance, transparency,
// displacement and texture space, in a column just right of a 48-pixel
// picture (a 16-pixel one when small is set). An entity that is not a
// material gets none (0); 0x40000012 for no entity or bitmap; a child of
// another kind adds 0x40000022 and is passed over.
unsigned LfDrawLightBadges(_LtEntity *entity, QImage *target, int small);
