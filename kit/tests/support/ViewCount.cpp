/*
 * Counts the views that are alive and lets tests read or change a view's frame and size. The
 * wrappers stand around the kit's create, copy and destroy calls and keep one shared counter,
 * which KitViewsLive reads. The frame and resolution helpers read a view's current settings first,
 * so that a setter can change one part and pass the rest back unchanged.
 */
#include "ViewCount.h"

#include <atomic>

extern "C" {
// With the linker's --wrap option, calls to LiViewCreate arrive at __wrap_LiViewCreate, and the
// __real_ name reaches the kit's own function. C linkage keeps these names unmangled so that the
// linker can match them.
LtView __real_LiViewCreate();
LtView __real_LiViewCopy(LtView view);
LtStatus __real_LiViewDestroy(LtView view);
LtView __wrap_LiViewCreate();
LtView __wrap_LiViewCopy(LtView view);
LtStatus __wrap_LiViewDestroy(LtView view);
}

namespace
{

// Atomic, so that views made and destroyed on different threads are not miscounted.
std::atomic<int> g_live{0};

} // namespace

LtView __wrap_LiViewCreate()
{
    LtView view = __real_LiViewCreate();
    if (view)
        ++g_live;
    return view;
}

LtView __wrap_LiViewCopy(LtView view)
{
    LtView copy = __real_LiViewCopy(view);
    if (copy)
        ++g_live;
    return copy;
}

LtStatus __wrap_LiViewDestroy(LtView view)
{
    const LtStatus status = __real_LiViewDestroy(view);
    // A refused destroy leaves the count as it was.
    if (status == 0)
        --g_live;
    return status;
}

int KitViewsLive()
{
    return g_live.load();
}

namespace
{

constexpr LtNat32 kPinhole = 1;

// A view whose type cannot be read counts as not pinhole, so the callers then take the general
// path.
bool IsPinhole(LtView view)
{
    LtNat32 type = 0;
    void *cell = nullptr;
    return LiViewGetType(view, &type, &cell) == 0 && type == kPinhole;
}

} // namespace

ViewFrame ViewFrameOf(LtView view)
{
    ViewFrame f;
    std::array<double, 3> vpn{}, vpr{};
    LtNat32 projection = 0;
    double size = 0;
    if (IsPinhole(view))
        LiViewGetPinhole(view, f.from.data(), f.to.data(), f.up.data(), &projection, &size);
    else
        LiViewGetGeneral(view, f.from.data(), f.to.data(), f.up.data(), &projection, &size, vpn.data(),
                         vpr.data());
    return f;
}

// The old frame is read only to obtain the projection and size, which go back in with the new
// frame. If that read fails its status is returned and nothing is set.
LtStatus ViewSetFrame(LtView view, const ViewFrame &frame)
{
    ViewFrame old;
    LtNat32 projection = 0;
    double size = 0;
    if (IsPinhole(view)) {
        const LtStatus status =
            LiViewGetPinhole(view, old.from.data(), old.to.data(), old.up.data(), &projection, &size);
        return status ? status
                      : LiViewSetPinhole(view, frame.from.data(), frame.to.data(), frame.up.data(),
                                         projection, size);
    }
    std::array<double, 3> vpn{}, vpr{};
    const LtStatus status = LiViewGetGeneral(view, old.from.data(), old.to.data(), old.up.data(), &projection,
                                             &size, vpn.data(), vpr.data());
    // The plane normal and right vector follow the new frame.
    return status ? status
                  : LiViewSetGeneral(view, frame.from.data(), frame.to.data(), frame.up.data(), projection,
                                     size, nullptr, nullptr);
}

std::array<double, 3> ViewFrom(LtView view)
{
    return ViewFrameOf(view).from;
}

// Moves the eye alone; to and up are written back as they were read.
LtStatus ViewSetFrom(LtView view, const std::array<double, 3> &from)
{
    ViewFrame f = ViewFrameOf(view);
    f.from = from;
    return ViewSetFrame(view, f);
}

LtNat32 ViewWidth(LtView view)
{
    LtNat32 width = 0, height = 0;
    double aspect = 0;
    LiViewGetResolution(view, &width, &height, &aspect);
    return width;
}

LtNat32 ViewHeight(LtView view)
{
    LtNat32 width = 0, height = 0;
    double aspect = 0;
    LiViewGetResolution(view, &width, &height, &aspect);
    return height;
}

// Keeps height and aspect; a failed read returns its status before anything is set.
LtStatus ViewSetWidth(LtView view, LtNat32 width)
{
    LtNat32 old = 0, height = 0;
    double aspect = 0;
    const LtStatus status = LiViewGetResolution(view, &old, &height, &aspect);
    return status ? status : LiViewSetResolution(view, width, height, aspect);
}
