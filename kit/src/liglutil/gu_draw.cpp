// The OpenGL utility module's drawing: the viewport read into an image,
// the axes triad, the light symbol and the watermark.
#include "liglutil.h"

#include "liview.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

// Draws with fixed-function OpenGL into the current context and copies its viewport into images.
// Each create function hands out a record that the matching destroy function frees. An axes record
// gets its quadrics at creation and its two display lists at its first draw. Light symbols share
// one axes record and one sphere through g_axes and g_sphere: creating a symbol makes the axes if
// there are none, drawing ranges makes the sphere, and destroying a symbol frees both. The flat
// overlays are drawn between PushOrtho and PopOrtho, with one unit to the pixel.
struct RlGLUtilAxes
{
    GLuint triad = 0;
    GLuint arrow = 0;
    GLUquadric *disk = nullptr, *cone = nullptr, *shaft = nullptr, *sphere = nullptr;
};

namespace
{

// The answer of the draw and read functions to a null record.
constexpr LtStatus kMissing = 2;
// The triad's corner is an eighth of the viewport's longer side.
constexpr GLint kCornerDivisor = 8;
// In degrees. A light cone narrower than this, whatever its sign, gets no dashed edges.
constexpr double kMinConeAngle = 0.0001;
// In pixels: a marker centred on x = 100 runs from 97 to 103.
constexpr int kMarkerHalf = 3;

// Null until a light symbol is created and again once the record is destroyed; RlGLUtilAxesDestroy
// clears it.
RlGLUtilAxes *g_axes = nullptr;
GLUquadric *g_sphere = nullptr;

// Takes partly built records too: a list name of 0 means not compiled yet, and a quadric is null
// where its creation failed. Deleting the lists needs the OpenGL context they were compiled in.
void FreeAxes(RlGLUtilAxes *a)
{
    if (!a)
        return;
    if (a->triad)
        glDeleteLists(a->triad, 1);
    if (a->arrow)
        glDeleteLists(a->arrow, 1);
    for (GLUquadric *q : {a->disk, a->cone, a->shaft, a->sphere})
        if (q)
            gluDeleteQuadric(q);
    delete a;
}

// Builds an arrow of length 1 along +z, then a triad that calls it three times. The triad refers
// to the arrow by its list name and does not copy it, so both lists must live equally long.
void Compile(RlGLUtilAxes *a)
{
    a->arrow = glGenLists(1);
    glNewList(a->arrow, GL_COMPILE);
    gluCylinder(a->shaft, 0.1, 0.1, 0.8, 20, 20);
    glPushMatrix();
    glTranslated(0, 0, 0.8);
    // The disk closes the base of the cone and is seen from the shaft's side, so its normals are
    // turned to point back down the arrow.
    gluQuadricOrientation(a->disk, GLU_INSIDE);
    gluDisk(a->disk, 0, 0.2, 20, 10);
    gluCylinder(a->cone, 0.2, 0, 0.2, 20, 20);
    glPopMatrix();
    glEndList();
    a->triad = glGenLists(1);
    glNewList(a->triad, GL_COMPILE);
    glColor3d(0, 0, 1);
    glCallList(a->arrow);
    glPushMatrix();
    // Turns +z onto +y for the green arrow; the 90 degrees about y further down turn +z onto +x
    // for the red one.
    glRotated(-90, 1, 0, 0);
    glColor3d(0, 1, 0);
    glCallList(a->arrow);
    glPopMatrix();
    glPushMatrix();
    glRotated(90, 0, 1, 0);
    glColor3d(1, 0, 0);
    glCallList(a->arrow);
    glPopMatrix();
    glColor3d(1, 1, 1);
    gluSphere(a->sphere, 0.1, 20, 20);
    glEndList();
}

bool ViewVector(LtNat32 parameter, double out[3])
{
    // The view answers the address of its three doubles.
    LtData v{};
    // On failure out is left untouched, so callers fill it with a default beforehand.
    if (LiViewGetParameter(nullptr, parameter, &v) != 0 || !v.value.ptr)
        return false;
    std::memcpy(out, v.value.ptr, 3 * sizeof(double));
    return true;
}

// Pixel position of a world point in the viewport (origin bottom left).
void ScreenOf(const double world[3], const GLint viewport[4], double out[2])
{
    double screen[4] = {0, 0, 0, 1};
    LiViewProjectWorldToScreen(world, screen);
    const double w = screen[3] != 0 ? screen[3] : 1;
    // The projected x and y, once divided by w, are fractions of the viewport with y running down.
    // In a viewport 600 high, y = 0.25 becomes 600 - 150 = 450. The viewport's own offset is not
    // added, which matches the 0 to width and 0 to height range given to PushOrtho.
    out[0] = screen[0] / w * viewport[2];
    out[1] = viewport[3] - screen[1] / w * viewport[3];
}

// Puts an orthographic projection and an identity model view on the matrix
// stacks, leaving the model view current; PopOrtho takes both off again.
void PushOrtho(double left, double right, double bottom, double top, double nearZ, double farZ)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(left, right, bottom, top, nearZ, farZ);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

// The model view is popped last so that it stays the current matrix stack.
void PopOrtho()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Emits four separate sides as vertex pairs, so it must be called between glBegin(GL_LINES) and
// glEnd, and can share that block with other lines.
void Square(const double p[2])
{
    glVertex2d(p[0] - kMarkerHalf, p[1] - kMarkerHalf);
    glVertex2d(p[0] + kMarkerHalf, p[1] - kMarkerHalf);
    glVertex2d(p[0] + kMarkerHalf, p[1] - kMarkerHalf);
    glVertex2d(p[0] + kMarkerHalf, p[1] + kMarkerHalf);
    glVertex2d(p[0] + kMarkerHalf, p[1] + kMarkerHalf);
    glVertex2d(p[0] - kMarkerHalf, p[1] + kMarkerHalf);
    glVertex2d(p[0] - kMarkerHalf, p[1] + kMarkerHalf);
    glVertex2d(p[0] - kMarkerHalf, p[1] - kMarkerHalf);
}

} // namespace

// The record stays owned by this module; the result is null while no shared axes exist.
RlGLUtilAxes *RlGLUtilSharedAxes()
{
    return g_axes;
}

RlGLUtilImageHolder *RlGLUtilImageHolderCreate()
{
    return new (std::nothrow) RlGLUtilImageHolder{nullptr};
}

LtStatus RlGLUtilImageHolderDestroy(RlGLUtilImageHolder *holder)
{
    // The holder owns its image, so a caller must not keep using the image after this.
    if (holder && holder->image)
        LiImageDestroy(holder->image);
    delete holder;
    return 0;
}

LtStatus RlGLUtilImageRead(RlGLUtilImageHolder *holder)
{
    if (!holder)
        return kMissing;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The previous image goes first, so pointers to it from an earlier read become invalid. If no
    // new one can be made, the holder is left with null and the status is still 0.
    if (holder->image)
        LiImageDestroy(holder->image);
    holder->image = LiImageCreate();
    LtImage image = holder->image;
    if (!image)
        return 0;
    image->width = LtNat32(std::max(viewport[2], 0));
    image->height = LtNat32(std::max(viewport[3], 0));
    if (LtStatus status = LiImageAllocateData(image))
        return status;
    // The buffer holds rows without padding. With the default alignment of 4, a row 5 pixels wide
    // would take 16 bytes instead of 15 and the read would run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<unsigned char> rows(size_t{image->width} * 3 * image->height);
    glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL's rows run bottom-up; the image's first row is the top.
    for (LtNat32 r = 0; r < image->height; ++r)
        std::memcpy(image->data + size_t{r} * image->stride,
                    rows.data() + size_t{image->height - 1 - r} * image->width * 3, size_t{image->width} * 3);
    return 0;
}

RlGLUtilAxes *RlGLUtilAxesCreate()
{
    auto *a = new (std::nothrow) RlGLUtilAxes;
    if (!a)
        return nullptr;
    a->disk = gluNewQuadric();
    a->cone = gluNewQuadric();
    a->shaft = gluNewQuadric();
    a->sphere = gluNewQuadric();
    // All four quadrics or no record at all: the drawing code uses them without checking.
    if (!a->disk || !a->cone || !a->shaft || !a->sphere) {
        FreeAxes(a);
        return nullptr;
    }
    return a;
}

LtStatus RlGLUtilAxesDestroy(RlGLUtilAxes *record)
{
    // Cleared before the record is freed, so that the shared pointer never refers to a deleted
    // record.
    if (record == g_axes)
        g_axes = nullptr;
    FreeAxes(record);
    return 0;
}

LtStatus RlGLUtilAxesDraw(RlGLUtilAxes *a)
{
    if (!a)
        return kMissing;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // A viewport of 800 x 600 gives a square of 100 pixels at its lower left.
    const GLint side = std::max(viewport[2], viewport[3]) / kCornerDivisor;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(viewport[0], viewport[1], side, side);
    // glClear ignores the viewport but obeys the scissor box. Without it the depth of the whole
    // scene would be wiped, not just that of the corner.
    glScissor(viewport[0], viewport[1], side, side);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    GLint lights = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    for (GLint i = 1; i < lights; ++i)
        glDisable(GLenum(GL_LIGHT0 + i));
    glEnable(GL_LIGHT0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    const GLfloat emission[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glDisable(GL_CULL_FACE);
    // The arrows reach 1 from the origin, so 1.1 leaves a margin at any rotation. The eye sits 1
    // away from the origin, which puts the triad at depths 0 to 2, inside the near and far planes.
    PushOrtho(-1.1, 1.1, -1.1, 1.1, -1.1, 2.2);
    double target[3] = {0, 0, 0}, eye[3] = {0, 0, 1}, up[3] = {0, 1, 0};
    ViewVector(17, target);
    ViewVector(4, eye);
    ViewVector(18, up);
    // Only the direction of the view matters here, so the triad turns with the view but keeps its
    // size and place when the view zooms or pans.
    double dir[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
    const double length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    if (length > 0)
        for (double &d : dir)
            d /= length;
    else
        dir[2] = 1;
    // An up vector along the line of sight (or none) would make the look-at
    // degenerate: a perpendicular one stands in.
    const double cross[3] = {up[1] * dir[2] - up[2] * dir[1], up[2] * dir[0] - up[0] * dir[2],
                             up[0] * dir[1] - up[1] * dir[0]};
    // For unit vectors this means an angle of less than about a millionth of a radian. Looking
    // straight down with dir (0, 1, 0) and up (0, 1, 0), the cross product is zero and up becomes
    // (1, 0, 0).
    if (cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2] < 1e-12) {
        up[0] = std::fabs(dir[1]) > 0.9 ? 1 : 0;
        up[1] = std::fabs(dir[1]) > 0.9 ? 0 : 1;
        up[2] = 0;
    }
    gluLookAt(dir[0], dir[1], dir[2], 0, 0, 0, up[0], up[1], up[2]);
    const GLfloat position[4] = {GLfloat(dir[0]), GLfloat(dir[1]), GLfloat(dir[2]), 0};
    const GLfloat white[4] = {1, 1, 1, 1};
    // A fourth component of 0 makes the light directional. The position is transformed by the
    // current model view, so it has to be set after gluLookAt for the light to shine from the eye.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180);
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0);
    // Compiled here and not at creation, since building lists needs a current OpenGL context.
    if (!a->triad)
        Compile(a);
    glCallList(a->triad);
    PopOrtho();
    // Brings back the enables, the lights and the scissor box changed above. The matrix stacks are
    // not attributes, which is why PopOrtho is needed as well.
    glPopAttrib();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return 0;
}

RlGLUtilLightSymbol *RlGLUtilLightSymbolCreate()
{
    auto *r = new (std::nothrow) RlGLUtilLightSymbol{};
    if (r && !g_axes)
        g_axes = RlGLUtilAxesCreate();
    return r;
}

LtStatus RlGLUtilLightSymbolDestroy(RlGLUtilLightSymbol *record)
{
    delete record;
    // This also sets g_axes to null, and does nothing harmful when it is null already.
    RlGLUtilAxesDestroy(g_axes);
    if (g_sphere)
        gluDeleteQuadric(g_sphere);
    g_sphere = nullptr;
    return 0;
}

LtStatus RlGLUtilLightSymbolDraw(RlGLUtilLightSymbol *r)
{
    if (!r)
        return kMissing;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (r->marker) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        PushOrtho(0, viewport[2], 0, viewport[3], -1, 1);
        glColor3d(0, 1, 0);
        double light[2], target[2];
        ScreenOf(r->light, viewport, light);
        glBegin(GL_LINES);
        Square(light);
        if (r->hasTarget) {
            ScreenOf(r->target, viewport, target);
            Square(target);
            glVertex2dv(light);
            glVertex2dv(target);
            const double middle[2] = {(light[0] + target[0]) / 2, (light[1] + target[1]) / 2};
            Square(middle);
        }
        glEnd();
        // The edges are the line from light to target turned by half the cone angle either way, in
        // screen space. With a cone of 60 degrees and a target 100 pixels to the right, they end
        // 86.6 pixels across and 50 up or down.
        if (r->hasTarget && std::fabs(r->coneAngle) >= kMinConeAngle) {
            // Stippling cannot be changed between glBegin and glEnd, so the edges need blocks of
            // their own after the solid lines.
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(1, 0xF0F0);
            const double half = r->coneAngle / 2 * std::numbers::pi / 180;
            for (double angle : {half, -half}) {
                const double dx = target[0] - light[0], dy = target[1] - light[1];
                const double end[2] = {light[0] + dx * std::cos(angle) - dy * std::sin(angle),
                                       light[1] + dx * std::sin(angle) + dy * std::cos(angle)};
                glBegin(GL_LINES);
                glVertex2dv(light);
                glVertex2dv(end);
                Square(end);
                glEnd();
            }
            glDisable(GL_LINE_STIPPLE);
        }
        PopOrtho();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
    }
    RlGLUtilAxesDraw(g_axes);
    if (r->ranges && r->hasTarget) {
        // The distance in world units serves as the sphere's radius, so its surface passes through
        // the light.
        const double d =
            std::sqrt(std::pow(r->target[0] - r->light[0], 2) + std::pow(r->target[1] - r->light[1], 2) +
                      std::pow(r->target[2] - r->light[2], 2));
        LtNat32 projection = 0;
        double l = -1, rt = 1, b = -1, t = 1, n = 1, f = 10;
        LiViewGetOpenGLViewingVolume(nullptr, &projection, &l, &rt, &b, &t, &n, &f);
        if (!g_sphere)
            g_sphere = gluNewQuadric();
        if (g_sphere) {
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            glLoadIdentity();
            // The depth range grows by the radius at both ends to keep the sphere from being
            // clipped: with n = 1, f = 10 and d = 5 it runs from -4 to 15. The model view stays
            // the caller's, as the target is in world coordinates.
            glOrtho(l, rt, b, t, n - d, f + d);
            glMatrixMode(GL_MODELVIEW);
            // With every fragment passing and colours added up, the result does not depend on the
            // order in which the sphere's faces are drawn.
            glDepthFunc(GL_ALWAYS);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glPushMatrix();
            glTranslated(r->target[0], r->target[1], r->target[2]);
            glColor4d(0, 0.7, 1, 0.4);
            gluSphere(g_sphere, d, 16, 16);
            glPolygonMode(GL_BACK, GL_LINE);
            glColor4d(0, 0.2, 1, 0.2);
            gluSphere(g_sphere, d + 1, 16, 16);
            glPolygonMode(GL_BACK, GL_FILL);
            glPopMatrix();
            glDepthFunc(GL_LESS);
            glDisable(GL_BLEND);
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
            glMatrixMode(GL_MODELVIEW);
        }
    }
    return 0;
}

RlGLUtilWatermark *RlGLUtilWatermarkCreate(LtImage image, LtInt32 x, LtInt32 y, LtNat32 columns, LtNat32 rows,
                                           double opacity)
{
    // The copy below reads three bytes per pixel, hence the demand for a depth of 24.
    if (!image || !image->data || image->depth != 24 || !image->width || !image->height)
        return nullptr;
    auto *w = new (std::nothrow) RlGLUtilWatermark{};
    if (!w)
        return nullptr;
    const size_t bytes = size_t{image->width} * image->height * 4;
    w->pixels = new (std::nothrow) unsigned char[bytes];
    if (!w->pixels) {
        delete w;
        return nullptr;
    }
    // Opacity is clamped and the fraction cut off: 0.5 gives 127, and anything above 1 gives 255.
    const auto alpha = static_cast<unsigned char>(std::clamp(opacity, 0.0, 1.0) * 255);
    for (LtNat32 r = 0; r < image->height; ++r) {
        // glDrawPixels starts with the bottom row while the image starts with the top one, so rows
        // are stored in reverse. The pixels are copied, so the image is not needed after creation.
        const unsigned char *from = image->data + size_t{image->height - 1 - r} * image->stride;
        unsigned char *to = w->pixels + size_t{r} * image->width * 4;
        for (LtNat32 c = 0; c < image->width; ++c) {
            std::memcpy(to + 4 * size_t{c}, from + 3 * size_t{c}, 3);
            to[4 * size_t{c} + 3] = alpha;
        }
    }
    w->width = image->width;
    w->height = image->height;
    w->x = x;
    w->y = y;
    w->columns = columns;
    w->rows = rows;
    return w;
}

LtStatus RlGLUtilWatermarkDestroy(RlGLUtilWatermark *record)
{
    if (record)
        delete[] record->pixels;
    delete record;
    return 0;
}

LtStatus RlGLUtilWatermarkDraw(RlGLUtilWatermark *w)
{
    if (!w)
        return kMissing;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    PushOrtho(0, viewport[2], 0, viewport[3], -1, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (LtNat32 r = 0; r < w->rows; ++r)
        for (LtNat32 c = 0; c < w->columns; ++c) {
            // Tiles are laid rightwards and upwards from x, y: with x = 10 and a width of 64, the
            // third column starts at 138. OpenGL drops a tile entirely when its lower left corner
            // lies outside the viewport, because the raster position is then invalid.
            glRasterPos2i(GLint(w->x + LtInt32(c * w->width)), GLint(w->y + LtInt32(r * w->height)));
            glDrawPixels(GLsizei(w->width), GLsizei(w->height), GL_RGBA, GL_UNSIGNED_BYTE, w->pixels);
        }
    PopOrtho();
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    return 0;
}
