// The kit views a test program made and has not destroyed yet, counted
// around the real view module's create, copy and destroy calls (the
// program links with --wrap over them, see zurtkit_count_views in the
// kit's CMakeLists.txt), and the eye point of a view read back through the
// module's own getter.
#pragma once

#include "liview.h"

#include <array>

int KitViewsLive();
// A view's eye point, the point it looks at and its up vector, read and
// set through the module's pinhole or general form, whichever the view
// has; setting keeps the rest of that form.
struct ViewFrame
{
    std::array<double, 3> from{}, to{}, up{};
};
ViewFrame ViewFrameOf(LtView view);
LtStatus ViewSetFrame(LtView view, const ViewFrame &frame);
std::array<double, 3> ViewFrom(LtView view);
LtStatus ViewSetFrom(LtView view, const std::array<double, 3> &from);
// A view's image width, set keeping its height and aspect.
LtNat32 ViewWidth(LtView view);
LtNat32 ViewHeight(LtView view);
LtStatus ViewSetWidth(LtView view, LtNat32 width);
