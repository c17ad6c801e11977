/*
 * Renders an off-screen view into a QImage and serves that image through the members of a picture
 * object. RenderViewPicture settles the size, with PictureSize filling in a missing side, then
 * draws, converts the byte order and creates the object last. After that the image is only read:
 * the getters compute from it, and SaveAsFile encodes it anew at each call. Failures are LcOcomErr
 * exceptions, which SaveAsFile throws inside Guard and RenderViewPicture throws to its caller.
 */
#include "picture/tkPicture.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <new>
#include <string>

#include "chunk/LcUChunkFile.h"
#include "document/LcOpSafeFileWrite.h"
#include "imageformat/LcOpImage.h"
#include "kernelex/LcOpKernelEx.h"
#include "offscreen/LcOmDIBViewer.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"
#include "viewer/LcOaViewer.h"

tkPicture::tkPicture(QImage image)
    : LcAuDispatchImpl(kIPictureDispTable), LcOcomErrorSource(CLSID_tkOpState, IID_IPictureDisp),
      m_image(std::move(image))
{}

void *tkPicture::QueryOtherInterface(REFIID iid)
{
    // Answers with the object's own address, not an interface pointer, so ImageOf may cast the
    // void pointer straight back to tkPicture.
    if (iid == IID_tkPictureSelf)
        return this;
    return nullptr;
}

const QImage *tkPicture::ImageOf(IUnknown *object)
{
    void *self = nullptr;
    if (!object || object->QueryInterface(IID_tkPictureSelf, &self) != S_OK || !self)
        return nullptr;
    auto *picture = static_cast<tkPicture *>(self);
    // The caller's reference keeps the picture.
    picture->Release();
    return &picture->m_image;
}

// Adding half the divisor before the division rounds to nearest: 100 pixels give (254000 + 48) /
// 96 = 2646. The 64-bit product matters above about 845,000 pixels, where 32 bits would overflow.
std::int32_t tkPicture::ToHimetric(int pixels)
{
    // 2540 hundredths of a millimetre per inch.
    return static_cast<std::int32_t>((static_cast<std::int64_t>(pixels) * 2540 + kPixelsPerInch / 2) /
                                     kPixelsPerInch);
}

HRESULT tkPicture::get_Handle(std::int32_t *result)
{
    // A picture hands out no address of its own; scripts use the object.
    *result = 0;
    return S_OK;
}

HRESULT tkPicture::get_hPal(std::int32_t *result)
{
    *result = 0;
    return S_OK;
}

HRESULT tkPicture::get_Type(std::int16_t *result)
{
    *result = kTypeBitmap;
    return S_OK;
}

HRESULT tkPicture::get_Width(std::int32_t *result)
{
    *result = ToHimetric(m_image.width());
    return S_OK;
}

HRESULT tkPicture::get_Height(std::int32_t *result)
{
    *result = ToHimetric(m_image.height());
    return S_OK;
}

HRESULT tkPicture::SaveAsFile(BSTR file_name)
{
    return Guard([&]() -> HRESULT {
        std::string path;
        if (!file_name || !file_name[0] || !LcAuBstrToUtf8(file_name, &path) || path.empty())
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        // Encoding into memory first means an encoding failure is found before the file write
        // begins.
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !m_image.save(&buffer, "PNG"))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        LcOpSafeFileWrite file;
        if (!file.Begin(path.c_str()))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        const bool whole = file.GetFile()->Write(reinterpret_cast<const std::uint8_t *>(png.constData()),
                                                 static_cast<std::uint32_t>(png.size())) != 0;
        // A short write leaves the file that was there.
        if (!file.Commit(whole ? 1 : 0) || !whole)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}

void PictureSize(int windowWidth, int windowHeight, int *width, int *height)
{
    if (*width >= 1 && *height >= 1)
        return;
    // A 1600 by 900 window with width 800 gives height 900 * 800 / 1600 = 450. A very flat window
    // can yield 0, which the range check in RenderViewPicture then refuses.
    if (*width >= 1 && windowWidth != 0)
        *height = static_cast<int>(static_cast<std::int64_t>(windowHeight) * *width / windowWidth);
    else if (*height >= 1 && windowHeight != 0)
        *width = static_cast<int>(static_cast<std::int64_t>(windowWidth) * *height / windowHeight);
    else {
        *width = windowWidth;
        *height = windowHeight;
    }
}

void RenderViewPicture(LcOpKernelEx *kernel, int passes, int width, int height, const LcOpAnonView &view,
                       VARIANT *result)
{
    // Leaves the result empty on each throw below. Its former content is overwritten, not
    // released.
    VariantInit(result);
    if (!kernel)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    const LcOaViewer *source = kernel->GetMainViewer();
    if (width < 1 || height < 1) {
        if (!source)
            throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
        int w = 0, h = 0;
        source->GetWindowSize(&w, &h);
        PictureSize(w, h, &width, &height);
    }
    // Refused before the viewer allocates anything of that size; the viewer
    // itself refuses what the OpenGL framebuffers cannot hold.
    if (width < 1 || height < 1 || width > LcOmDIBViewer::kMaxImageSize ||
        height > LcOmDIBViewer::kMaxImageSize)
        throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
    LcOmDIBViewer viewer(width, height, kernel, nullptr);
    // Zero or a negative count keeps the viewer's own number of passes.
    if (passes > 0)
        viewer.SetNumAAPasses(passes);
    if (!viewer.BeginImage())
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    viewer.SetView(kernel, source, &view);
    viewer.GLRender(static_cast<LcOpProgress *>(nullptr));
    const LcOpImageHeader *header = viewer.GetBitmapInfo();
    const LcOpImage *bitmap = viewer.GetBitmap();
    // Once BeginImage has succeeded, the failure branches call EndImage before they throw.
    if (!header || !bitmap || !bitmap->GetPixels() || viewer.GetPassesDrawn() < 1) {
        viewer.EndImage();
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    }
    // The bitmap is blue-green-red, bottom row first, rows padded to four
    // bytes; the picture is red-green-blue, top row first.
    const unsigned row = LcOpImageHeader::GetPaddedRowSize(header->GetWidth(), LcOpImageHeader::eRGB);
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull()) {
        viewer.EndImage();
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    }
    for (int y = 0; y < height; ++y) {
        // With height 3, y = 0 reads source row 2. The source stride includes the padding (width 5
        // takes 16 bytes, not 15), while scanLine applies QImage's own stride.
        const unsigned char *from = bitmap->GetPixels() + std::size_t(height - 1 - y) * row;
        unsigned char *to = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
    viewer.EndImage();
    auto *picture = new (std::nothrow) tkPicture(std::move(image));
    if (!picture)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    // Filled in only after the last possible throw. There is no AddRef: the reference from
    // construction passes to the result, and clearing the VARIANT releases it.
    result->vt = VT_UNKNOWN;
    result->punkVal = static_cast<IDispatch *>(picture);
}
