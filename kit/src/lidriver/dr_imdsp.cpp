// Display images: the probe that decides whether an image can take the
// display's format, and the conversion of RGB images into it.
#include "dr_image.h"

namespace
{

const RlImageDisplayPort *g_port = nullptr;

// Runs the display probe: the utility kind when the display's parameters
// are known, else false after the diagnostics of the fallback.
bool Probe(LtInt32 *kind)
{
    const char *driverName = nullptr;
    LtStatus status = g_port && g_port->probe ? g_port->probe(kind, &driverName) : 638;
    if (status == 0)
        return true;
    if (status == 639) {
        LiDiagnosticBegin(0x10000000, 639, kRlDriverModule);
        LiDiagnosticString(driverName ? driverName : "");
        LiDiagnosticEnd();
    } else {
        RlImageDiagnostic(0x10000000, 638);
    }
    RlImageDiagnostic(0x10000000, 643);
    return false;
}

} // namespace

void RlImageSetDisplayPort(const RlImageDisplayPort *port)
{
    g_port = port;
}

const RlImageDisplayPort *RlImageGetDisplayPort()
{
    return g_port;
}

LtImage LiDisplayImageCreate(void)
{
    LtInt32 kind = 0;
    if (Probe(&kind))
        return RlImageCreateKind(kLiImageKindDisplay, kind);
    return RlImageCreateKind(kLiImageKindRGB);
}

LtStatus LiImageToDisplayFmt(LtImage image, LtImage *out)
{
    if (!out)
        return 0x20000012;
    *out = nullptr;
    if (!RlImageFind(image))
        return 0x20000012;
    if (image->kind == kLiImageKindDisplay)
        return LiImageDup(image, out);
    if (image->kind != kLiImageKindRGB)
        return 256;
    LtImage made = LiDisplayImageCreate();
    if (!made)
        return 0x20000006;
    made->width = image->width;
    made->height = image->height;
    if (LtStatus status = LiImageAllocateData(made)) {
        LiImageDestroy(made);
        return status;
    }
    // Rows reach the new image through the image-drawing driver, which the
    // driver framework provides; without it nothing can convert them.
    if (!g_port || !g_port->draw) {
        LiImageDestroy(made);
        return 0x20000012;
    }
    LtStatus status = g_port->draw(image, made);
    made->xmin = image->xmin;
    made->xmax = image->xmax;
    made->ymin = image->ymin;
    made->ymax = image->ymax;
    made->xoffset = image->xoffset;
    made->yoffset = image->yoffset;
    if (status == 0)
        *out = made;
    else
        LiImageDestroy(made);
    return status;
}
