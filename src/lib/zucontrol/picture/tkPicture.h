// tkPicture: a rendered view as a picture object. It keeps the pixels in
// a QImage (24-bit RGB, top row first); Width and Height read the size in
// HIMETRIC units (hundredths of a millimetre at 96 pixels per inch, the
// screen resolution pictures are measured at); Type reads 1, a bitmap;
// SaveAsFile writes the picture as a PNG file, replacing a present file
// only once the whole picture was written.
//
// RenderViewPicture draws the review as an anonymous view shows it through
// an off-screen viewer of the requested size and hands the result out as
// such a picture. Sizes below 1 are taken from the window of the kernel's
// viewer, keeping its proportions when one side is given; a picture with a
// side below 1 or above what the off-screen viewer can draw is refused
// (508) before anything of that size is allocated.
#pragma once

#include <QImage>

#include "IPictureDisp.h"
#include "dispatch/LcAuDispatchImpl.h"
#include "error/LcOcomErrorSource.h"

// {2B255EE4-3744-439A-BCA3-BBD24C23EBC4}: the class itself, so that
// ImageOf recognises its own objects.
constexpr IID IID_tkPictureSelf = {
    0x2B255EE4, 0x3744, 0x439A, {0xBC, 0xA3, 0xBB, 0xD2, 0x4C, 0x23, 0xEB, 0xC4}};

class LcOpAnonView;
class LcOpKernelEx;

class tkPicture : public LcAuDispatchImpl<IPictureDisp>, protected LcOcomErrorSource
{
public:
    // Picture type of a bitmap.
    static constexpr std::int16_t kTypeBitmap = 1;
    // Pixels per inch the HIMETRIC size is measured at.
    static constexpr int kPixelsPerInch = 96;

    explicit tkPicture(QImage image);

    // The image behind a picture object of this class; null for others.
    static const QImage *ImageOf(IUnknown *object);
    // Pixels to HIMETRIC, rounded to the nearest unit.
    static std::int32_t ToHimetric(int pixels);

    HRESULT get_Handle(std::int32_t *result) override;
    HRESULT get_hPal(std::int32_t *result) override;
    HRESULT get_Type(std::int16_t *result) override;
    HRESULT get_Width(std::int32_t *result) override;
    HRESULT get_Height(std::int32_t *result) override;
    HRESULT SaveAsFile(BSTR file_name) override;

protected:
    ~tkPicture() override = default;
    void *QueryOtherInterface(REFIID iid) override;

private:
    QImage m_image;
};

// The size a picture of `width` × `height` gets for a window of
// `windowWidth` × `windowHeight`: a side below 1 follows from the other and
// the window's proportions (rounded towards zero), both below 1 take the
// window's size.
void PictureSize(int windowWidth, int windowHeight, int *width, int *height);

// Renders `view` of `kernel` (passes above 0 set the anti-aliasing passes)
// into a new picture, handed out as VT_UNKNOWN in `result`. Throws LcOcomErr
// 508 for a size the viewer cannot draw, 511 without a viewer to take the
// size from when one is needed, 500 when the drawing fails.
void RenderViewPicture(LcOpKernelEx *kernel, int passes, int width, int height, const LcOpAnonView &view,
                       VARIANT *result);
