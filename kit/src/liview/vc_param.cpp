// The parameter query and the comparison of views: typed pointers into a
// view's records, and a bit per compared aspect.
#include "vc_vars.h"

#include <cstring>

namespace
{

// Kit type codes of the typed pointers the query answers.
constexpr LtNat32 kNat32Pointer = 13;
constexpr LtNat32 kFloatPointer = 14;
constexpr LtNat32 kDoublePointer = 15;
constexpr LtNat32 kEnumPointer = 16;

// One answerable parameter: its id, the type code reported for it, and a function finding the
// field's address in a given view.
struct Entry
{
    LtNat32 id;
    LtNat32 type;
    void *(*at)(_LtView *v);
};

// A lambda without captures converts to the plain function pointer in Entry. It yields the address
// of the field inside the view's record, not a copy of its value.
#define MAP(field) [](_LtView *v) -> void * { return &v->imageMap->field; }
#define CAM(field) [](_LtView *v) -> void * { return &v->camera->field; }

// The ids have gaps (2, 5, 7, 8, 10, 13 and 46 have no entry), so the table is searched by id and
// not indexed. Ids 6 and 31 answer the same matrix, and 22 the view record itself, which begins
// with the serial.
const Entry kEntries[] = {
    {1, kFloatPointer, MAP(subImage)},
    {3, kFloatPointer, CAM(aspect)},
    {4, kFloatPointer, CAM(from)},
    {6, kDoublePointer, MAP(worldToScreen)},
    {31, kDoublePointer, MAP(worldToScreen)},
    {9, kNat32Pointer, MAP(pixelBounds)},
    {11, kEnumPointer, MAP(projection)},
    {12, kNat32Pointer, MAP(resolution)},
    {14, kFloatPointer, CAM(horizontal)},
    {15, kFloatPointer, CAM(screenOrigin)},
    {16, kFloatPointer, CAM(right)},
    {17, kFloatPointer, CAM(to)},
    {18, kFloatPointer, CAM(up)},
    {19, kFloatPointer, CAM(direction)},
    {20, kFloatPointer, CAM(nearDistance)},
    {21, kFloatPointer, CAM(farDistance)},
    {22, kNat32Pointer, [](_LtView *v) -> void * { return v; }},
    {23, kFloatPointer, CAM(normal)},
    {24, kFloatPointer, CAM(viewDimension)},
    {25, kFloatPointer, CAM(pixelAngle)},
    {26, kFloatPointer, CAM(pixelTangent)},
    {27, kDoublePointer, CAM(screenOrigin)},
    {28, kDoublePointer, CAM(horizontal)},
    {29, kDoublePointer, CAM(right)},
    {30, kDoublePointer, MAP(shutterInterval)},
    {32, kDoublePointer, MAP(screenToWorld)},
    {33, kFloatPointer, CAM(screenSize)},
    {34, kFloatPointer, CAM(focalDistance)},
    {35, kDoublePointer, CAM(aspect)},
    {36, kDoublePointer, CAM(from)},
    {37, kDoublePointer, CAM(to)},
    {38, kDoublePointer, CAM(up)},
    {39, kDoublePointer, CAM(direction)},
    {40, kDoublePointer, CAM(nearDistance)},
    {41, kDoublePointer, CAM(farDistance)},
    {42, kDoublePointer, CAM(normal)},
    {43, kDoublePointer, CAM(viewDimension)},
    {44, kDoublePointer, CAM(pixelAngle)},
    {45, kDoublePointer, CAM(pixelTangent)},
    {47, kDoublePointer, CAM(screenSize)},
    {48, kDoublePointer, CAM(focalDistance)},
};

#undef MAP
#undef CAM

// Compares bit patterns: 0.0 and -0.0 count as different, and a NaN equals an identical NaN. The
// scalar aspects in LiViewCompare use == instead, where both cases come out the other way.
bool Same(const void *a, const void *b, size_t size)
{
    return std::memcmp(a, b, size) == 0;
}

} // namespace

// Answers a pointer into the live record and evaluates nothing, so the fields are as the last
// evaluation or setter left them. For the current view the pointer leads into the state's slot,
// whose contents change when another view becomes current; a caller that needs the value later
// should copy it.
LtStatus LiViewGetParameter(LtView view, LtNat32 parameter, LtData *value)
{
    _LtView *v = RlViewData(view);
    if (!v || !value)
        return kRlViewBadArgument;
    for (const Entry &e : kEntries)
        if (e.id == parameter) {
            value->type = e.type;
            value->value.ptr = e.at(v);
            return 0;
        }
    // An unknown id clears the type, so that the caller doesn't take the old pointer for an
    // answer, and reports message 1098.
    value->type = 0;
    return RlViewError(1098, view);
}

// A null view stands for the state's slot, and so for the current view.
LtStatus LiViewParamGet(LtNat32 parameter, LtData *result)
{
    return LiViewGetParameter(nullptr, parameter, result);
}

// Both handles must be given; unlike elsewhere, null does not stand for the current view. Neither
// view is evaluated, so the comparison covers the records as they are.
LtStatus LiViewCompare(LtView a, LtView b, LtNat32 mask, LtNat32 *differences)
{
    if (!a || !b || !differences)
        return kRlViewBadArgument;
    const _LtView *x = RlViewData(a), *y = RlViewData(b);
    const RlViewImageMap *mx = x->imageMap, *my = y->imageMap;
    const RlViewCamera *cx = x->camera, *cy = y->camera;
    // The top bit alone asks whether anything differs, and the answer is then that same bit or 0.
    // Another mask selects aspects among the low 26 bits: with 0x6, a different aspect ratio and
    // equal eye points, the answer is 0x2.
    const bool any = mask == 0x80000000u;
    const LtNat32 selected = any ? 0x3FFFFFF : (mask & 0x3FFFFFF);
    auto vec = [](const double *p, const double *q) { return Same(p, q, 3 * sizeof(double)); };
    // Each comparison is made while this table is built; the mask is applied afterwards, in the
    // loop. A new aspect needs a bit of its own and a wider 0x3FFFFFF.
    const struct
    {
        LtNat32 bit;
        bool same;
    } aspects[] = {
        {0x1, Same(mx->subImage, my->subImage, sizeof mx->subImage) &&
                  Same(mx->depthRange, my->depthRange, sizeof mx->depthRange)},
        {0x2, cx->aspect == cy->aspect},
        {0x4, vec(cx->from, cy->from)},
        {0x8, Same(mx->worldToScreen, my->worldToScreen, sizeof mx->worldToScreen) &&
                  Same(mx->screenToWorld, my->screenToWorld, sizeof mx->screenToWorld)},
        {0x10, mx->pixelBounds[0] == my->pixelBounds[0]},
        {0x20, mx->projection == my->projection},
        {0x40, mx->resolution[0] == my->resolution[0]},
        {0x80, vec(cx->horizontal, cy->horizontal)},
        {0x100, vec(cx->screenOrigin, cy->screenOrigin)},
        {0x200, vec(cx->right, cy->right)},
        {0x400, vec(cx->to, cy->to)},
        {0x800, vec(cx->up, cy->up)},
        {0x1000, vec(cx->direction, cy->direction)},
        {0x2000, cx->nearDistance == cy->nearDistance},
        {0x4000, cx->farDistance == cy->farDistance},
        {0x8000, x->serial == y->serial},
        {0x10000, vec(cx->normal, cy->normal)},
        {0x20000, cx->viewDimension == cy->viewDimension},
        {0x40000, cx->pixelAngle == cy->pixelAngle},
        {0x80000, cx->pixelAngle == cy->pixelAngle},
        {0x100000, mx->shutterInterval == my->shutterInterval},
        {0x200000, Same(mx->worldToScreen, my->worldToScreen, sizeof mx->worldToScreen)},
        {0x400000, Same(mx->worldToScreen, my->worldToScreen, sizeof mx->worldToScreen)},
        {0x800000, cx->screenSize == cy->screenSize},
        {0x1000000, cx->focalDistance == cy->focalDistance},
        {0x2000000,
         x->subImageOn == y->subImageOn && Same(x->resolution, y->resolution, sizeof x->resolution) &&
             Same(x->subImage, y->subImage, sizeof x->subImage) && x->pixelAspect == y->pixelAspect},
    };
    LtNat32 found = 0;
    for (const auto &aspect : aspects)
        if ((selected & aspect.bit) && !aspect.same) {
            // One difference settles the yes-or-no question, so the search ends here.
            if (any) {
                found = 0x80000000u;
                break;
            }
            found |= aspect.bit;
        }
    *differences = found;
    return 0;
}
