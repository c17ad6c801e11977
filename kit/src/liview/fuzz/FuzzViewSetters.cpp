// Random doubles (and the hard ones: NaN, infinities, 1e308, 0) into the
// view's setters: pinhole, general, OpenGL matrices and volume, matrix
// pairs, resolution, clipping, sub-image and viewport, and the navigation
// operations with either write-back and fit margin; then evaluation,
// projection, projected bounds, pixel rays, paths and polygon clipping.
// Every call answers a status, and an evaluated view never holds a
// non-finite camera value.
#include "limemman.h"
#include "liview.h"
#include "vc_vars.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{

// Runs the start-up steps in order and stops at the first that fails. It aborts then, since no
// input could be tested without the kit.
bool Start()
{
    if (LiSystemInitialise() != 0 || LiInstallModule(LiEntryMemory) != 0 || LiSystemStart() != 0 ||
        RlViewStateRegister() != 0)
        std::abort();
    return true;
}

// Hands out the input front to back. Past the end each byte reads as 0, so a short input still
// completes the step it has begun.
class Reader
{
public:
    Reader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // A double, often one of the values setters must survive.
    double Real()
    {
        static const double kSpecial[] = {std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          1e308,
                                          -1e308,
                                          0,
                                          -0.0,
                                          1,
                                          -1,
                                          1e-300,
                                          179,
                                          180};
        // The first byte picks the source: below 96 the table, where 96 is 8 times its 12 entries
        // so each is equally likely; 96 to 175 a raw double reduced to within 100 of zero; the
        // rest raw bits. A pick of 25 gives 25 % 12 = 1, infinity. Once the input is used up the
        // pick is 0, so each further value is NaN.
        const uint8_t pick = Byte();
        if (pick < 96)
            return kSpecial[pick % (sizeof kSpecial / sizeof kSpecial[0])];
        double d = 0;
        uint8_t bytes[8];
        for (uint8_t &b : bytes)
            b = Byte();
        std::memcpy(&d, bytes, sizeof d);
        return pick < 176 ? std::fmod(d, 100.0) : d;
    }
    // The first byte read is the highest: 0, 0, 1, 2 gives 258.
    LtNat32 Word()
    {
        LtNat32 w = 0;
        for (int i = 0; i < 4; ++i)
            w = w << 8 | Byte();
        return w;
    }
    bool More() const { return m_at < m_size; }

private:
    const uint8_t *m_data;
    size_t m_size, m_at = 0;
};

// A refused evaluation is an accepted outcome for wild arguments; only a view that evaluates with
// success must hold finite numbers.
void Check(LtView view)
{
    if (LiViewEvaluate(view) != 0)
        return;
    const _LtView *v = RlViewData(view);
    const RlViewCamera &c = *v->camera;
    // Reads the camera record as one run of doubles, so this test relies on RlViewCamera holding
    // nothing but doubles.
    if (!vc::Finite(reinterpret_cast<const double *>(&c), sizeof c / sizeof(double)) ||
        !vc::Finite(v->imageMap->worldToScreen, 16) || !vc::Finite(v->imageMap->screenToWorld, 16))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A static initialiser runs once per process, so later inputs reuse the started kit.
    static bool started = Start();
    (void)started;
    Reader in(data, size);
    // Each input gets its own view, made current below, so that the null view arguments in the
    // steps reach it.
    LtView view = LiViewCreate();
    if (!view)
        std::abort();
    if (LiViewSet(view) != 0)
        std::abort();
    for (int step = 0; step < 32 && in.More(); ++step) {
        double r[32];
        // All 32 values are drawn before the operation is chosen, so every case may use any part
        // of r. If the input ends among them, the choice reads 0 and the pinhole setter runs.
        for (double &x : r)
            x = in.Real();
        switch (in.Byte() % 11) {
        case 0:
            LiViewSetPinhole(nullptr, r, r + 3, r + 6, in.Byte() % 3, r[9]);
            break;
        case 1:
            // r holds three vectors, the screen size at 9, then the two optional vectors at 10 and
            // 13; a clear low bit passes null instead.
            LiViewSetGeneral(nullptr, r, r + 3, r + 6, in.Byte() % 3, r[9], in.Byte() & 1 ? r + 10 : nullptr,
                             in.Byte() & 1 ? r + 13 : nullptr);
            break;
        case 2:
            LiViewSetOpenGLMatrices(nullptr, in.Byte() & 1 ? r : nullptr, in.Byte() & 1 ? r + 16 : nullptr);
            break;
        case 3:
            LiViewSetOpenGLViewingVolume(nullptr, in.Byte() % 3, r[0], r[1], r[2], r[3], r[4], r[5]);
            break;
        case 4:
            // The remainder can be 0, so empty images are tried as well.
            LiViewSetResolution(nullptr, in.Word() % 5000, in.Word() % 5000, r[0]);
            break;
        case 5:
            LiViewSetClipping(nullptr, r[0], r[1]);
            break;
        case 6: {
            // The words are not limited, so rectangles may be reversed or lie far outside the
            // image.
            const LtNat32 rectangle[4] = {in.Word(), in.Word(), in.Word(), in.Word()};
            LiViewSetSubImage(nullptr, rectangle);
            break;
        }
        case 7: {
            const double region[4] = {r[0], r[1], r[2], r[3]};
            // The mask keeps the fraction flag 0x100 and the three lowest mode bits.
            LiViewSetViewport(nullptr, region, in.Word() & 0x107);
            break;
        }
        case 8: {
            // A matrix pair, either half missing.
            const uint8_t halves = in.Byte();
            LiViewSetMatrices(nullptr, halves & 1 ? r : nullptr, halves & 2 ? r + 16 : nullptr);
            break;
        }
        case 9: {
            // The navigation calls take no argument for write-back or margin, so both are set in
            // the shared state before the call.
            RlViewNavigation &nav = RlViewStateGet()->navigation;
            const uint8_t mode = in.Byte();
            nav.controls = mode & 1 ? kRlNavigationGeneral : 0;
            static const double kMargins[] = {-1, 0, 0.1, 0.49};
            // Bit 0 of mode picks the write-back and bits 1 and 2 the margin: mode 5 turns the
            // general view on and picks index 2, a margin of 0.1.
            nav.margin = kMargins[(mode >> 1) % 4];
            switch (in.Byte() % 11) {
            case 0:
                LiViewOrbit(nullptr, r[0], r[1]);
                break;
            case 1:
                LiViewPan(nullptr, r[0], r[1]);
                break;
            case 2:
                LiViewTrack(nullptr, r[0], r[1], r[2]);
                break;
            case 3:
                LiViewUpTrack(nullptr, r[0], r[1], r[2]);
                break;
            case 4:
                LiViewWalk(nullptr, r[0], r[1]);
                break;
            case 5:
                LiViewRoll(nullptr, r[0]);
                break;
            case 6:
                LiViewZoom(nullptr, r[0]);
                break;
            case 7:
                LiViewMove(nullptr, r[0]);
                break;
            case 8:
                // Seven bits cover every axis choice. With 0 the vector in r is normalised in
                // place, so the calls after the switch may see changed values.
                LiViewSetViewUp(nullptr, in.Byte() & 0x7F, r);
                break;
            case 9:
                LiViewSetProjection(nullptr, in.Byte() % 3);
                break;
            default:
                LiViewFit(nullptr, r + 16);
                break;
            }
            break;
        }
        default:
            LiViewScaleImage(nullptr, in.Byte() % 4);
            break;
        }
        // Runs after every operation, so a bad camera is caught at the step that caused it. The
        // calls below run even when evaluation failed, and their statuses are ignored.
        Check(nullptr);
        double screen[4], world[3], direction[3];
        // Starts with arbitrary values, so the image-to-world call has a defined pixel even if the
        // two projections before it write none.
        int32_t pixel[2] = {int32_t(in.Word() % 5000), int32_t(in.Word() % 5000)};
        LiViewProjectWorldToScreen(r, screen);
        LiViewProjectScreenToWorld(r + 4, world);
        LiViewProjectScreenToImage(r + 4, pixel);
        LiViewProjectWorldToImage(r, pixel);
        LiViewProjectImageToWorld(pixel, world, direction);
        double n = 0, f = 0;
        LiViewGetBoundsClipping(nullptr, r + 10, &n, &f);
        int32_t rectangle[4];
        LiViewProjectBoundsToImage(r + 16, rectangle);
        LiPathBegin();
        LiPathPoint4(r);
        LiPathPoint4(r + 4);
        LiPathPoint3(r + 8);
        LiPathEnd();
        double out[16 * 4], scratch[16 * 4];
        LtNat32 count = 0;
        // Takes r[12] to r[23] as three homogeneous points, so w may be zero, negative or NaN.
        RlViewClipHPolygon(3, 4, r + 12, out, scratch, 16, &count);
        LiViewClassifyScreenPoints(3, r + 12);
        LtNat32 type = 0;
        double e[3], t[3], u[3], d = 0, m[16], p[16], v[6];
        LtNat32 kind = 0;
        LiViewGetType(nullptr, &type, nullptr);
        LiViewGetPinhole(nullptr, e, t, u, &kind, &d);
        LiViewGetOpenGLMatrices(nullptr, m, p);
        LiViewGetOpenGLViewingVolume(nullptr, &kind, v, v + 1, v + 2, v + 3, v + 4, v + 5);
    }
    // The default view becomes current first, so the view destroyed next is no longer the current
    // one when the following input starts.
    LiViewSet(&RlViewStateGet()->defaultView.record);
    LiViewDestroy(view);
    return 0;
}
