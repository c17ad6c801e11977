#pragma once
// The picture the background editor shows of an image file: the file read
// as a kit image (or, for a file no kit driver reads, by Qt's image
// reader), shrunk by point sampling to fit a box when it is larger, keeping
// its aspect ratio. A one-channel (grey) image shows grey; three- and
// four-channel pixels take their first three bytes as red, green and blue.
#include <string>

class QImage;
struct _LtImage;

// Images larger than this many pixels are refused rather than read.
inline constexpr unsigned long long kBackgroundPreviewMostPixels = 1ull << 26;

// True with picture set (RGB, 8 bits a channel) when the file was read;
// false, picture untouched, when it cannot be opened or read, or the box is
// empty.
bool LfBackgroundPreview(const std::string &path, int boxWidth, int boxHeight, QImage &picture);
// The same of a kit image already read: false for an image without pixels
// or of a depth other than 8, 24 or 32 bits.
bool LfBackgroundPreviewOfImage(const _LtImage *image, int boxWidth, int boxHeight, QImage &picture);
