// Random triangle soups (coordinates up to 1e30, NaN and infinities, w near
// 0, collinear and zero-area triangles, many coincident triangles) drawn
// by the hidden-line renderer with random output masks, depth tolerances
// and subdivision depths (up to 64) into a driver that counts the image's
// begin and end, in the plain or the continuous style (random chaining
// tolerances, radii and slacks, duplicate removal and sub-pixel dropping,
// segments marked as circle or hatch segments and a circle callback that
// answers circles of random centres and radii: 0, negative, not a number,
// 1e300), and with random switches classifying everything, carrying
// vertex parameters and a coincidence callback answering 0, 1, 2 or 3.
// Every run answers a known status and closes the image exactly once, and
// no continuous chain reaches the driver with a point that is not a
// number; the sanitizers catch the rest.
#include "SoupFuzz.h"
#include "dr_drivr.h"
#include "hl_state.h"
#include "ligeom.h"
#include "lipoly.h"
#include "lirenhid.h"
#include "liview.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <cstdlib>
#include <vector>

LI_EXPORT LtStatus LiEntryHiddenLine(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);

using namespace soup;

namespace
{

int g_begins = 0, g_ends = 0;
bool g_continuous = false;
uint8_t g_marks = 0, g_circle = 0;

LtStatus Mark(RlHlSegmentDescription *d)
{
    if (g_marks & 1)
        d->flags |= 0x20000;
    if ((g_marks & 2) && (d->edge & 1))
        d->flags |= 0x80;
    d->user = (g_marks >> 2) & 3;
    return (g_marks & 0x80) ? 0 : 1;
}

LtStatus Circle(RlHlReplaceRecord *r)
{
    const double radii[] = {0.05,
                            0,
                            -1,
                            std::numeric_limits<double>::quiet_NaN(),
                            1e300,
                            1e-12,
                            std::numeric_limits<double>::infinity(),
                            0.3};
    const double centres[] = {0.5, 0, std::numeric_limits<double>::quiet_NaN(), -1e30};
    r->centre[0] = centres[g_circle % 4];
    r->centre[1] = centres[(g_circle >> 2) % 4] == 0.5 ? r->end[0][1] : 0.5;
    r->centre[2] = 0;
    r->centre[3] = 1;
    r->radius = radii[(g_circle >> 4) % 8];
    return (g_circle & 0x80) ? 0 : 1;
}

LtNat32 Coincide(const RlHlSegment *, const RlHlSegment *)
{
    return (g_marks >> 3) & 3;
}

// The item slot (called when everything is classified) walks what it is
// handed to its end: a chain's segment, or an arc's list of owners.
LtStatus Item(const RlHlSegment *s)
{
    size_t count = 0;
    volatile LtNat32 seen = 0;
    for (; s; s = s->next) {
        if (++count > (size_t(1) << 20))
            std::abort();
        seen = seen + s->flags + s->user;
    }
    return 0;
}

struct PrimitiveRecord
{
    LtInt32 **image;
    double **screen;
    double **parameters;
    double **world;
};

LtStatus Primitive(LtNat32 code, LtNat32 count, const LtDriverPointList *points)
{
    const auto *record = reinterpret_cast<const PrimitiveRecord *>(points);
    double **p = (code & 0x8) ? record->world : record->screen;
    if (!g_continuous || !p)
        return 0;
    // A circle holds its centre, a point and the radius; an arc its
    // centre, two points and the radius.
    const bool round = (code & 0xA000) != 0;
    const LtNat32 pointCount = round ? ((code & 0x2000) ? 2 : 3) : count;
    for (LtNat32 i = 0; i < pointCount; ++i)
        for (int k = 0; k < ((code & 0x8) ? 3 : 4); ++k)
            if (std::isnan(p[i][k]))
                std::abort();
    if (round && std::isnan(*p[pointCount]))
        std::abort();
    return 0;
}

LtStatus Begin(LtInt32, LtInt32, LtInt32, LtInt32)
{
    ++g_begins;
    return 0;
}

LtStatus End()
{
    ++g_ends;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = [] {
        Start({LiEntryMemory, LiEntryDriver, LiEntryTransforms, LiEntryPolygons, LiEntryGeometry, LiEntryView,
               LiEntryHiddenLine});
        LiCallBackSet(kRlDrvImageBegin, reinterpret_cast<LtFunc>(Begin));
        LiCallBackSet(kRlDrvImageEnd, reinterpret_cast<LtFunc>(End));
        LiCallBackSet(kRlDrvImagePrimitive, reinterpret_cast<LtFunc>(Primitive));
        // The module's own slots: the segment filter, the circle callback
        // and the item slot.
        LtData f{};
        if (LiEntryHiddenLine(12, &f) == 0 && f.value.ptr) {
            auto callBack = reinterpret_cast<LtCallBackFunc>(f.value.ptr);
            LtFunc mark = reinterpret_cast<LtFunc>(Mark), circle = reinterpret_cast<LtFunc>(Circle),
                   item = reinterpret_cast<LtFunc>(Item);
            callBack(1, 0x190005, &mark);
            callBack(1, 0x190006, &circle);
            callBack(1, LI_CALLBACK_HL_ITEM, &item);
        }
        return true;
    }();
    (void)started;
    Reader in(data, size);
    const LtData mask = RlDataNat32(in.Byte() % 16, LtTypeBitfield);
    LiControlSet(LI_CONTROL_HL_OUTPUT_MASK, &mask);
    const double tolerances[] = {1e-10, 0, -1e-3, 1e-3, 1e30};
    const LtData tolerance = RlDataReal(tolerances[in.Byte() % 5]);
    LiControlSet(LI_CONTROL_HL_DEPTH_TOLERANCE, &tolerance);
    const LtData depth = RlDataNat32(in.Byte() % 65);
    LiControlSet(LI_CONTROL_HL_MAX_DEPTH, &depth);
    const uint8_t style = in.Byte();
    g_continuous = style & 1;
    const double chain[] = {1e-5, 0, 1e-2, 0.5, 1e30};
    const LtData chainTolerance = RlDataReal(chain[(style >> 1) % 5]);
    LiControlSet(LI_CONTROL_HL_CHAIN_TOLERANCE, &chainTolerance);
    for (LtNat32 code : {0x190010u, 0x190011u, 0x190012u, 0x190013u}) {
        const LtData pixels = RlDataNat32(in.Byte() % 8, LtTypeInt32);
        LiControlSet(code, &pixels);
    }
    g_marks = in.Byte();
    g_circle = in.Byte();
    const uint8_t switches = in.Byte();
    for (int k = 0; k < 3; ++k) {
        const LtData on = RlDataNat32((switches >> k) & 1, LtTypeBoolean);
        LiControlSet(0x19000C + LtNat32(k), &on);
    }
    const LtData all = RlDataNat32((switches >> 3) & 1, LtTypeBoolean);
    LiControlSet(LI_CONTROL_HL_CLASSIFY_ALL, &all);
    const LtData parameters = RlDataNat32((switches >> 5) & 1, LtTypeBoolean);
    LiControlSet(LI_CONTROL_HL_PARAMETERS, &parameters);
    LtData f{};
    if (LiEntryHiddenLine(12, &f) == 0 && f.value.ptr) {
        LtFunc coincide = (switches & 0x10) ? reinterpret_cast<LtFunc>(Coincide) : nullptr;
        reinterpret_cast<LtCallBackFunc>(f.value.ptr)(1, LI_CALLBACK_HL_COINCIDENCE, &coincide);
    }

    std::vector<LtPrimitive> primitives;
    LtReference *list = ReadSoup(in, &primitives);
    LiPrimitiveListSet(list);
    g_begins = g_ends = 0;
    const LtStatus status = LiExecute(g_continuous ? kRlHiddenLineContinuousPass : kRlHiddenLinePass);
    if (!Known(status) || g_begins != 1 || g_ends != 1)
        std::abort();
    LtData word{};
    if (LiControlGet(0x10007, &word) == 0 && word.value.ptr)
        *static_cast<LtNat32 *>(word.value.ptr) = 0;
    LiPrimitiveListSet(nullptr);
    LiPrimitiveReferenceDestroy(list, 0);
    for (LtPrimitive p : primitives)
        LiPrimitiveDestroy(p);
    return 0;
}
