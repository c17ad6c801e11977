// Images: image begin and end in the three modes (automatic mode takes its
// target from the kit's current output driver: the window driver's host
// window, the image driver's image, or a private image copied to any other
// driver), the read-back of an image context into its kit image (rows
// turned over, RGB as the image holds it), the copy of a bitmap-backed
// window onto the host's window, the buffer swap and the present callback.
#define GL_GLEXT_PROTOTYPES 1
#include "od_state.h"

#include "lidriver.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <initializer_list>
#include <vector>

struct _LtDriver;
LI_EXPORT _LtDriver *LiDriverGet(void);
LI_EXPORT LtStatus LiDriverGetControl(_LtDriver *driver, LtNat32 code, LtData *value);
LI_EXPORT LtStatus LiDriverCopyImage(_LtDriver *driver, LtImage image);

namespace
{

// The output drivers' controls read in automatic mode.
constexpr LtNat32 kDriverName = 0x1A0001, kDriverImage = 0x1A000E, kDriverWindow = 0x1A0012;
// The output driver's window origin, where a bitmap-backed window's copy goes.
constexpr LtNat32 kDriverXOffset = 0x1A000F, kDriverYOffset = 0x1A0010;

bool ModeTwo(const RlOGLDrvState *s)
{
    return s->mode == 2;
}

// The image context's pixels into its kit image, top row first (OpenGL's
// rows run bottom-up); only what both the framebuffer and the image hold.
void ReadBack(RlOGLDrvContext *c)
{
    LtImage image = c->image;
    if (!image || !image->data || c->pixelFormat < 1)
        return;
    const LtNat32 width = c->width < image->width ? c->width : image->width;
    const LtNat32 height = c->height < image->height ? c->height : image->height;
    const LtNat32 bytes = c->format.colourBits / 8;
    if (width == 0 || height == 0 || RlImagePixelBytes(image->depth) != bytes)
        return;
    std::vector<unsigned char> rows(size_t(width) * bytes * height);
    GLint pack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, c->framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    const GLenum format = bytes == 1 ? GL_RED : bytes == 3 ? GL_RGB : GL_RGBA;
    glReadPixels(0, GLint(c->height - height), GLsizei(width), GLsizei(height), format, GL_UNSIGNED_BYTE,
                 rows.data());
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    const size_t row = size_t(width) * bytes;
    const size_t stride = image->stride ? image->stride : row;
    for (LtNat32 y = 0; y < height; ++y)
        std::memcpy(image->data + size_t(y) * stride, &rows[size_t(height - 1 - y) * row], row);
}

// The bitmap-backed window's pixels as RGBA, rows bottom-up as OpenGL
// holds them; the context is current.
std::vector<unsigned char> ReadBitmap(RlOGLDrvContext *c)
{
    std::vector<unsigned char> pixels(size_t(c->width) * c->height * 4);
    GLint pack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, c->framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, GLsizei(c->width), GLsizei(c->height), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    return pixels;
}

LtInt32 DriverOffset(LtNat32 code)
{
    _LtDriver *driver = LiDriverGet();
    LtData value{};
    if (!driver || LiDriverGetControl(driver, code, &value) != 0)
        return 0;
    return value.value.i32;
}

// Draws the bitmap into the front buffer of the host's window, at the
// output driver's window origin: the copy rectangle set through callback
// 0x740001 (then forgotten), else the whole bitmap from (0, 0). Positions
// count from the window's top-left corner. What was current is put back.
LtStatus CopyOntoWindow(RlOGLDrvState *s, RlOGLDrvContext *c, const std::vector<unsigned char> &pixels)
{
    LtOGLDrvHostWindow *w = c->window;
    const LtInt32 width = LtInt32(c->width), height = LtInt32(c->height);
    LtInt32 rx = 0, ry = 0, rw = width, rh = height;
    if (s->copyRectangleSet) {
        rx = s->copyRectangle[0];
        ry = s->copyRectangle[1];
        rw = s->copyRectangle[2];
        rh = s->copyRectangle[3];
        s->copyRectangleSet = false;
    }
    rx = rx < 0 ? 0 : rx > width ? width : rx;
    ry = ry < 0 ? 0 : ry > height ? height : ry;
    rw = rw < 0 ? 0 : rw > width - rx ? width - rx : rw;
    rh = rh < 0 ? 0 : rh > height - ry ? height - ry : rh;
    if (rw == 0 || rh == 0)
        return 0;
    LtInt32 wx = 0, wy = 0, ww = 0, wh = height;
    if (w->size)
        w->size(w->data, &wx, &wy, &ww, &wh);
    const LtInt32 x = DriverOffset(kDriverXOffset) + rx, y = DriverOffset(kDriverYOffset) + ry;
    const RlOGLDrvEglCurrent was = RlOGLDrvEglGetCurrent();
    if (w->makeCurrent(w->data, 1) != 0) {
        RlOGLDrvEglRestore(was);
        RlOGLDrvPost(RL_OGLDRV_REFUSED, RL_OGLDRV_MSG_MAKE_CURRENT);
        return RL_OGLDRV_REFUSED;
    }
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_FRONT);
    for (GLenum cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND, GL_ALPHA_TEST, GL_SCISSOR_TEST,
                       GL_TEXTURE_2D, GL_LIGHTING, GL_FOG, GL_DITHER})
        glDisable(cap);
    glPixelZoom(1, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, rx);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, height - ry - rh);
    glWindowPos2i(x, wh - y - rh);
    glDrawPixels(rw, rh, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glFlush();
    glPopClientAttrib();
    glPopAttrib();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(framebuffer));
    const bool released = w->makeCurrent(w->data, 0) == 0;
    const bool restored = RlOGLDrvEglRestore(was);
    return released && restored ? 0 : RL_OGLDRV_REFUSED;
}


void *DriverPointer(_LtDriver *driver, LtNat32 code)
{
    LtData value{};
    if (LiDriverGetControl(driver, code, &value) != 0 || value.type != LtTypeGenericPtr)
        return nullptr;
    return value.value.ptr;
}

// Automatic mode: the target of the kit's current output driver.
LtStatus AutomaticTarget(RlOGLDrvState *s)
{
    RlOGLDrvContextTable *t = s->table;
    _LtDriver *driver = LiDriverGet();
    LtData name{};
    if (!driver || LiDriverGetControl(driver, kDriverName, &name) != 0 || name.type != LtTypeString ||
        !name.value.str)
        return RL_OGLDRV_REFUSED;
    if (std::strcmp(name.value.str, "lidrvwin") == 0) {
        t->automatic = RL_OGLDRV_AUTOMATIC_WINDOW;
        return LiOGLDrvWindowInitialise(
            static_cast<LtOGLDrvHostWindow *>(DriverPointer(driver, kDriverWindow)), 0);
    }
    if (std::strcmp(name.value.str, "lidrvimg") == 0) {
        t->automatic = RL_OGLDRV_AUTOMATIC_IMAGE;
        return LiOGLDrvImageInitialise(static_cast<LtImage>(DriverPointer(driver, kDriverImage)), 0);
    }
    LtImage own = static_cast<LtImage>(DriverPointer(driver, kDriverImage));
    LtImage image = LiImageCreate();
    if (!image)
        return RL_OGLDRV_NO_MEMORY;
    image->depth = 24;
    if (own && own->width && own->height) {
        image->width = own->width;
        image->height = own->height;
    } else {
        RlOGLDrvViewResolution(&image->width, &image->height);
        if (own) {
            own->width = image->width;
            own->height = image->height;
            LiImageAllocateData(own);
        }
    }
    t->privateImage = image;
    t->automatic = RL_OGLDRV_AUTOMATIC_PRIVATE;
    return LiOGLDrvImageInitialise(image, 0);
}

// Ends what automatic mode made for the image.
LtStatus AutomaticEnd(RlOGLDrvState *s)
{
    RlOGLDrvContextTable *t = s->table;
    LtStatus status = 0;
    const LtNat32 kind = t->automatic;
    t->automatic = RL_OGLDRV_AUTOMATIC_NONE;
    if (kind == RL_OGLDRV_AUTOMATIC_NONE)
        return 0;
    if (t->target)
        status |= RlOGLDrvContextDestroy(s, t->target);
    if (kind == RL_OGLDRV_AUTOMATIC_PRIVATE && t->privateImage) {
        _LtDriver *driver = LiDriverGet();
        if (driver)
            status |= LiDriverCopyImage(driver, t->privateImage);
        LiImageDestroy(t->privateImage);
        t->privateImage = nullptr;
    }
    return status;
}

} // namespace

LtStatus LiOGLDrvImageBegin(void)
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    if (!s)
        return RL_OGLDRV_REFUSED;
    RlOGLDrvContextTable *t = s->table;
    if (t->imageBegun)
        return RL_OGLDRV_OPEN_IMAGE;
    if (s->mode == 0) {
        const LtStatus status = AutomaticTarget(s);
        if (status) {
            AutomaticEnd(s);
            return status;
        }
    }
    const LtStatus status = LiOGLDrvContextMakeCurrent(0);
    if (status) {
        if (s->mode == 0)
            AutomaticEnd(s);
        return status;
    }
    t->imageBegun = true;
    return 0;
}

LtStatus LiOGLDrvImageEnd(void)
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    if (!s)
        return RL_OGLDRV_REFUSED;
    RlOGLDrvContextTable *t = s->table;
    if (!t->imageBegun)
        return RL_OGLDRV_OPEN_IMAGE;
    // A context still current by identifier gives the target back first, so
    // that the target is read and then released, not left current.
    LtStatus status = 0;
    if (!ModeTwo(s) && t->byIdentifier && t->targetByBegin)
        status |= LiOGLDrvContextRelease();
    RlOGLDrvContext *target = t->target;
    std::vector<unsigned char> bitmap;
    if (!ModeTwo(s) && target && target->current) {
        glFinish();
        if (target->image)
            ReadBack(target);
        else if (target->bitmapBacked)
            bitmap = ReadBitmap(target);
    }
    status |= LiOGLDrvContextRelease();
    t->imageBegun = false;
    if (ModeTwo(s))
        return status;
    if (!bitmap.empty())
        status |= CopyOntoWindow(s, target, bitmap);
    if (s->mode == 0)
        status |= AutomaticEnd(s);
    return status;
}

LtStatus LiOGLDrvSwapBuffers(void)
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    if (!s)
        return RL_OGLDRV_REFUSED;
    if (ModeTwo(s))
        return 0;
    RlOGLDrvContext *c = s->table->target;
    if (!c || !c->current || !c->doubleBuffered || !c->window || !c->window->swapBuffers)
        return 0;
    if (c->window->swapBuffers(c->window->data) != 0) {
        RlOGLDrvPost(RL_OGLDRV_REFUSED, RL_OGLDRV_MSG_SWAP);
        return RL_OGLDRV_REFUSED;
    }
    return 0;
}

LtStatus RlOGLDrvPresent()
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    RlOGLDrvContext *c = s ? s->table->target : nullptr;
    if (!c || !c->bitmapBacked || !s->table->targetByBegin || !c->current) {
        RlOGLDrvPost(RL_OGLDRV_REFUSED, RL_OGLDRV_MSG_PRESENT);
        return RL_OGLDRV_REFUSED;
    }
    glFinish();
    const std::vector<unsigned char> bitmap = ReadBitmap(c);
    const LtStatus status = CopyOntoWindow(s, c, bitmap);
    s->copyRectangleSet = false;
    return status;
}
