// Pulse generators: the object that runs a class's operations, the fixed
// lattice class and the three map operations that place a pulse on the
// polygon of a fragment.
#include "ft_vars.h"
#include "limemman.h"
#include "si_contx.h"

#include <algorithm>
#include <initializer_list>

namespace
{

// Wraps a pulse class behind a generator object and supplies the lattice class and the map
// operations. Creation asks the class for its operations by code and stores them, and the calls
// after that forward to them with the object's private data. An operation that a class lacks gets
// a neutral answer or a refusal. For each pixel the order is reset, then next until finished, with
// feedback after a pulse where the class has it.
constexpr LtStatus kNoMemory = 0x20000006, kRefused = 0x20000012;
// At most this many pulses along each side of a pixel (4096 a pixel).
constexpr LtInt32 kMaxLatticeCount = 64;

LtFunc Func(auto f)
{
    return reinterpret_cast<LtFunc>(f);
}

// The counters name the next pulse to hand out, and nx and ny are the counts that SetArg changes.
// The steps dx and dy are derived from the counts at reset.
struct Lattice
{
    LtInt32 nx, ny;
    double dx, dy;
    double x, y;
    LtInt32 column, row;
    double rowStart;
    bool finished;
};

Lattice *LatticeOf(void *data)
{
    return static_cast<Lattice *>(data);
}

// Stores null on failure, so the caller never sees an undefined pointer. A new lattice has 2 by 2
// pulses until its arguments are set.
LtStatus LatticeCreate(void **data)
{
    auto *l = static_cast<Lattice *>(LiAllocate(sizeof(Lattice)));
    *data = l;
    if (!l)
        return kNoMemory;
    *l = Lattice{};
    l->nx = l->ny = 2;
    return 0;
}

LtStatus LatticeDestroy(void *data)
{
    if (data)
        LiDeallocate(data);
    return 0;
}

// Dividing by the count plus one keeps pulses off the pixel's border: two a side stand at 1/3 and
// 2/3. A count of 0 is refused, and LiFilterExecute then returns before taking any sample.
LtStatus LatticeReset(void *data)
{
    Lattice *l = LatticeOf(data);
    if (!l || l->nx <= 0 || l->ny <= 0)
        return 2;
    l->dx = 1.0 / (l->nx + 1);
    l->dy = 1.0 / (l->ny + 1);
    l->x = l->rowStart = l->dx;
    l->y = l->dy;
    l->column = l->row = 0;
    l->finished = false;
    return 0;
}

// Walks row by row. A 2 by 2 lattice gives (1/3, 1/3), (2/3, 1/3), (1/3, 2/3), (2/3, 2/3); a
// further call sets the position to -1, outside the pixel, and returns 2.
LtStatus LatticeNext(void *data, LtShadeContext c)
{
    Lattice *l = LatticeOf(data);
    if (!l || !c)
        return 2;
    if (l->finished || l->row >= l->ny) {
        c->Xo = c->Yo = -1.0;
        l->finished = true;
        return 2;
    }
    // Each pulse from its counters, so long rows gather no rounding.
    c->Xo = (l->column + 1) * l->dx;
    c->Yo = (l->row + 1) * l->dy;
    l->x = c->Xo + l->dx;
    // The row advances right after its last column, so the finished test is already true once the
    // final pulse is out.
    if (++l->column >= l->nx) {
        l->x = l->rowStart;
        l->column = 0;
        l->y += l->dy;
        ++l->row;
    }
    return 0;
}

// Missing data counts as finished, so that a loop waiting on this answer ends.
LtStatus LatticeFinished(void *data)
{
    Lattice *l = LatticeOf(data);
    return !l || l->finished || l->row >= l->ny ? 1 : 0;
}

LtStatus LatticeGetArg(void *data, LtNat32 index, LtData *value)
{
    Lattice *l = LatticeOf(data);
    if (!l || !value || index > 1)
        return kRefused;
    value->type = LtTypeInt32;
    value->value.i32 = index == 0 ? l->nx : l->ny;
    return 0;
}

// Reads the integer member, so the caller has to fill that one. The steps keep their old size
// until the next reset, which means counts should change between pixels and not within one.
LtStatus LatticeSetArg(void *data, LtNat32 index, LtData *value)
{
    Lattice *l = LatticeOf(data);
    if (!l || !value || index > 1)
        return kRefused;
    // A count below 0 is taken as 0, which makes reset refuse the pixel;
    // one past the cap as the cap, so a document cannot make every pixel
    // cost billions of samples.
    const LtInt32 n = value->value.i32 < 0 ? 0 : std::min(value->value.i32, kMaxLatticeCount);
    (index == 0 ? l->nx : l->ny) = n;
    return 0;
}

} // namespace

// An entry's place in the array is its operation code, so the order must match the codes
// LiPulseGeneratorCreate asks for.
LtStatus LiPulseLatticeRect(LtNat32 code, LtData *value)
{
    // No feedback (code 7 a null operation); no pre-sample (code 8 unknown).
    const LtFunc operations[] = {
        Func(LatticeCreate),   Func(LatticeDestroy), Func(LatticeReset),  Func(LatticeNext),
        Func(LatticeFinished), Func(LatticeGetArg),  Func(LatticeSetArg), nullptr};
    return RlFilterClassAnswer(code, value, operations);
}

// Returns null if the module is not initialised, the list is exhausted or the class fails to
// create its data.
LtPulseGenerator LiPulseGeneratorCreate(LtFilterClassFunc classFunction)
{
    RlFilterModule *m = RlFilterModuleGet();
    if (!m || !m->generators || !classFunction)
        return nullptr;
    auto *g = static_cast<RlPulseGenerator *>(LiFreeListAllocate(m->generators));
    if (!g)
        return nullptr;
    *g = RlPulseGenerator{};
    g->classFunction = classFunction;
    // Codes 0, 1, 2, 3, 4, 7, 8 form a chain: from the first the class
    // refuses, that one and every later one are absent. 5 and 6 stand alone.
    const LtNat32 chain[] = {0, 1, 2, 3, 4, 7, 8};
    LtFunc ops[9] = {};
    bool refused = false;
    // A class that refuses code 3, for instance, keeps 0 to 2 but has no next, finished, feedback
    // or pre-sample.
    for (LtNat32 code : chain) {
        ops[code] = RlFilterClassAsk(classFunction, code, &refused);
        if (refused) {
            ops[code] = nullptr;
            break;
        }
    }
    // Each has its own refusal flag, so a class may take arguments without reporting them, or the
    // reverse.
    for (LtNat32 code : {5u, 6u}) {
        bool alone = false;
        ops[code] = RlFilterClassAsk(classFunction, code, &alone);
    }
    g->create = reinterpret_cast<RlDataCreateFunc>(ops[0]);
    g->destroy = reinterpret_cast<RlDataFunc>(ops[1]);
    g->reset = reinterpret_cast<RlDataFunc>(ops[2]);
    g->next = reinterpret_cast<RlDataContextFunc>(ops[3]);
    g->finished = reinterpret_cast<RlDataFunc>(ops[4]);
    g->getArg = reinterpret_cast<RlDataArgFunc>(ops[5]);
    g->setArg = reinterpret_cast<RlDataArgFunc>(ops[6]);
    g->feedback = reinterpret_cast<RlDataContextFunc>(ops[7]);
    g->preSample = reinterpret_cast<RlDataFunc>(ops[8]);
    // Success without data counts as failure too. Data made before a failure is destroyed first,
    // then the object goes back to its list.
    if (g->create && (g->create(&g->data) != 0 || !g->data)) {
        if (g->data && g->destroy)
            g->destroy(g->data);
        LiFreeListDeallocate(m->generators, g);
        return nullptr;
    }
    return g;
}

// The class frees its data before the object holding the pointer is returned to the list. The
// class's status is passed on, and a null generator gives 0.
LtStatus LiPulseGeneratorDestroy(LtPulseGenerator g)
{
    if (!g)
        return 0;
    LtStatus status = g->destroy ? g->destroy(g->data) : 0;
    if (RlFilterModule *m = RlFilterModuleGet(); m && m->generators)
        LiFreeListDeallocate(m->generators, g);
    return status;
}

// A missing operation counts as success, so a class without per-pixel state need not supply a
// reset.
LtStatus LiPulseGeneratorReset(LtPulseGenerator g)
{
    return g && g->reset ? g->reset(g->data) : 0;
}

LtStatus LiPulseGeneratorNext(LtPulseGenerator g, LtShadeContext context)
{
    return g && g->next ? g->next(g->data, context) : 0;
}

LtStatus LiPulseGeneratorFinished(LtPulseGenerator g)
{
    // Without a finished test there is nothing to wait for.
    return g && g->finished ? g->finished(g->data) : 1;
}

// A null context stands for a pulse that was dropped or failed to shade; the class has to accept
// it.
LtStatus LiPulseGeneratorFeedback(LtPulseGenerator g, LtShadeContext context)
{
    return g && g->feedback ? g->feedback(g->data, context) : 0;
}

LtStatus LiPulseGeneratorPreSample(LtPulseGenerator g)
{
    return g && g->preSample ? g->preSample(g->data) : 0;
}

// The operation takes a writable record, so it works on a local copy and the caller's constant one
// stays unchanged.
LtStatus LiPulseGeneratorSetArg(LtPulseGenerator g, LtNat32 index, const LtData *value)
{
    if (!g || !g->setArg || !value)
        return kRefused;
    LtData copy = *value;
    return g->setArg(g->data, index, &copy);
}

LtStatus LiPulseGeneratorGetArg(LtPulseGenerator g, LtNat32 index, LtData *value)
{
    if (!g || !g->getArg || !value)
        return kRefused;
    return g->getArg(g->data, index, value);
}

// Turns the yes or no of the polygon test into a status: 0 keeps the pulse, 2 makes
// LiFilterExecute drop it. The polygon argument is the map data given to that call and must be a
// context reference.
LtStatus LiPulseMapScreen(LtShadeContext context, void *polygon)
{
    if (!context || !polygon)
        return 2;
    return LiShadeContextPointInOffsetPolygon(static_cast<LtShadeContextReference *>(polygon), context) ? 0
                                                                                                        : 2;
}

// Same answers as the screen map, but this test takes the context first and the polygon second.
LtStatus LiPulseMapWorld(LtShadeContext context, void *polygon)
{
    if (!context || !polygon)
        return 2;
    return LiShadeContextPointInWorldPolygon(context, static_cast<LtShadeContextReference *>(polygon)) ? 0
                                                                                                       : 2;
}

LtStatus LiPulseMapTexture(LtShadeContext context, void *polygon)
{
    if (!context || !polygon)
        return 2;
    return LiShadeContextPointInTexturePolygon(context, static_cast<LtShadeContextReference *>(polygon)) ? 0
                                                                                                         : 2;
}
