// The primitives under a pixel: the pixel's ray through the current view
// (perspective from the eye, or parallel along the view direction),
// clipped to the view's near and far distances, cast over the primitive
// list, and the hits turned into a ring of primitive references.
#include "se_vars.h"

#include <algorithm>
#include <cmath>

// Turns a pixel into a ray and a range of t, then leaves the search to RlSelectCast. The view's
// values are read through pointers bound once by RlSelectInitialise, so each pick sees their
// current contents after LiViewEvaluate. The range travels in g_rlSelect as tMin and tMax and must
// be set before the cast. After RlSelectTerminate the pointers are null and a pick returns null.
struct _LtView;
LI_EXPORT LtStatus LiViewEvaluate(_LtView *view);
LI_EXPORT LtStatus LiViewParamGet(LtNat32 parameter, LtData *result);

namespace
{

// Pointers into the view module's parameters, bound at initialise.
struct ViewParameters
{
    const LtNat32 *size = nullptr;        // 12: width, height
    const double *planeVectors = nullptr; // 14: X then Y
    const double *eye = nullptr;          // 4
    const double *planeOrigin = nullptr;  // 15
    const double *direction = nullptr;    // 19
    const double *nearDistance = nullptr; // 20
    const double *farDistance = nullptr;  // 21
    const LtNat32 *projection = nullptr;  // 11
    const void *matrices = nullptr;       // 6, bound and not read
} g_view;

constexpr LtNat32 kPerspective = 2;
constexpr double kLeastCosine = 0.001, kLeastNear = 0.001;

template <typename T>
LtStatus Bind(LtNat32 parameter, const T *&out)
{
    LtData value{};
    const LtStatus status = LiViewParamGet(parameter, &value);
    // A failed look-up leaves a null pointer, which ViewBound later detects.
    out = status == 0 ? static_cast<const T *>(value.value.ptr) : nullptr;
    return status;
}

bool ViewBound()
{
    // The matrices are left out because no code here reads them; failing to bind them does not
    // prevent a pick.
    return g_view.size && g_view.planeVectors && g_view.eye && g_view.planeOrigin && g_view.direction &&
           g_view.nearDistance && g_view.farDistance && g_view.projection;
}

} // namespace

LtStatus RlSelectInitialise()
{
    g_view = ViewParameters{};
    // The operator | does not short-circuit, so each binding is tried even after a failure. A
    // nonzero result is a mix of status bits, not necessarily one status.
    return Bind(12, g_view.size) | Bind(14, g_view.planeVectors) | Bind(4, g_view.eye) |
           Bind(15, g_view.planeOrigin) | Bind(19, g_view.direction) | Bind(20, g_view.nearDistance) |
           Bind(21, g_view.farDistance) | Bind(11, g_view.projection) | Bind(6, g_view.matrices);
}

LtStatus RlSelectTerminate()
{
    g_view = ViewParameters{};
    return 0;
}

LtReference *LiPrimitivePick(LtNat32 x, LtNat32 y)
{
    if (!g_rlSelect)
        return nullptr;
    if (g_rlSelect->interrupt)
        g_rlSelect->interrupt->fetch_and(~kLiSelectInterrupted);
    // The order matters: an empty list avoids evaluating the view, and the evaluation comes before
    // any value is read through the pointers.
    if (!LiPrimitiveListGet() || LiViewEvaluate(nullptr) != 0 || !ViewBound())
        return nullptr;
    const LtNat32 width = g_view.size[0], height = g_view.size[1];
    if (width == 0 || height == 0)
        return nullptr;
    // The half aims at the pixel's centre: with a width of 100, x = 0 gives u = 0.005 and x = 99
    // gives 0.995. A pixel beyond the size is not rejected and simply yields u or v above 1.
    const double u = (x + 0.5) / width, v = (y + 0.5) / height;
    const double *X = g_view.planeVectors, *Y = g_view.planeVectors + 3, *D = g_view.direction;
    double P[3], origin[3], direction[3];
    for (int i = 0; i < 3; ++i)
        P[i] = u * X[i] + v * Y[i] + g_view.planeOrigin[i];
    const double nearD = *g_view.nearDistance, farD = *g_view.farDistance;
    if (*g_view.projection == kPerspective) {
        double length = 0;
        for (int i = 0; i < 3; ++i) {
            origin[i] = g_view.eye[i];
            direction[i] = P[i] - g_view.eye[i];
            length += direction[i] * direction[i];
        }
        length = std::sqrt(length);
        // Written this way round so that a NaN length is refused as well as zero.
        if (!(length > 0))
            return nullptr;
        for (double &c : direction)
            c /= length;
        // Near and far are measured along the view direction, the ray's t along the slanted ray,
        // hence the division by the cosine. A near distance of 2 and a cosine of 0.8 give tMin =
        // 2.5. The floor keeps the divisor positive.
        const double c =
            std::max(direction[0] * D[0] + direction[1] * D[1] + direction[2] * D[2], kLeastCosine);
        g_rlSelect->tMin = std::max(nearD / c, kLeastNear);
        g_rlSelect->tMax = std::max(farD / c, g_rlSelect->tMin);
    } else {
        for (int i = 0; i < 3; ++i) {
            // The ray starts one D before the plane point, so it reaches P at t = 1, and near and
            // far serve as t directly.
            origin[i] = P[i] - D[i];
            direction[i] = D[i];
        }
        g_rlSelect->tMin = nearD;
        g_rlSelect->tMax = std::max(nearD, farD);
    }
    LtReference *hits = nullptr;
    if (RlSelectCast(origin, direction, &hits) != 0 || !hits)
        return nullptr;
    // The same order, nearest first, as primitive references.
    LtReference *out = nullptr;
    // RlSelectCast hands out the nearest node, so the walk starts at the node itself and not at
    // its next.
    auto *start = reinterpret_cast<RlGenericReference *>(hits);
    RlGenericReference *n = start;
    bool failed = false;
    do {
        LtReference *node = LiPrimitiveReferenceCreate(static_cast<LtIntersection>(n->data)->primitive);
        if (!node) {
            failed = true;
            break;
        }
        out = LiPrimitiveReferenceAppend(out, node);
        n = n->next;
    } while (n != start);
    // The primitive pointers have been taken over by now, so the hits and their records go on
    // success and failure alike.
    LiIntersectionReferenceDestroy(hits, 1);
    if (failed) {
        LiPrimitiveReferenceDestroy(out, 0);
        return nullptr;
    }
    return out;
}
