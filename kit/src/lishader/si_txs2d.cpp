// 2D texture spaces: the object, its argument routing, and the tile and
// replicate families (the affine family is in si_tf2d).
//
// Tiles: four layouts of planks of length W and width H, n planks to a
// course. Each sample learns its position inside its plank (in plank
// lengths along, plank widths across), which way the plank runs, the
// plank's origin and a random value drawn from a table of 1000 entries, so
// that every plank of a floor can look different yet the same on every
// run. The table comes from a private generator seeded with 5: the shared
// generator is left alone, so creating a space never restarts another
// user's sequence.
//
// Lattice coordinates are taken as 64-bit floors of clamped values and the
// plank index is formed in wrapping unsigned arithmetic, so coordinates of
// any size give an index inside the table.
#include "si_txs2d.h"

#include "limemman.h"
#include "sh_pipe.h"
#include "si_aautl.h"
#include "si_tex.h"
#include "si_tf2d.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace
{

constexpr LtStatus kRefused = 16, kNoRecord = 2, kBadValues = 0x20000012;
constexpr int kTableSize = 1000;

// Kinds 1 to 4 belong to the tiles, 5 to the affine map and 6 to replicate. kTiles is 0, and
// RecordOf takes whatever is not one of the first two as replicate.
enum Family
{
    kTiles,
    kAffine,
    kReplicate
};

// Setting an argument changes only values; TileReset checks them and copies them to active, so a
// new argument reads back at once but changes no sample until the next reset. Copying a space
// copies this record byte by byte, so it must not come to hold a pointer that it owns.
struct TileRecord
{
    LtInt32 kind;
    LiTextureSpace2DTiles values; // the arguments as set
    LiTextureSpace2DTiles active; // the arguments of the last reset, which sampling uses
    LtInt32 table[kTableSize];
    // Derived at reset.
    double rowPitch, m, c, j, jAcross;
    // Set when a course of n planks is deeper than a plank is long; only Layout2 reads it.
    LtInt32 tall;
    LtInt32 ready;
    uint64_t id; // names the record's default sample state in each thread
};

// The texture is borrowed: destroying a space does not free it, and a copied space points to the
// same one.
struct ReplicateRecord
{
    LtInt32 kind;
    RlTexture *texture;
    double inverseScale;
    double offset;
    LtInt32 mode;
    double inset;
};

// Counts from 1 because the unused slots of t_defaults hold id 0, which must match no record. It
// is atomic so that spaces created on several threads get different ids.
std::atomic<uint64_t> g_nextTileId{1};

// Each thread's default sample states, a few records at a time.
struct DefaultState
{
    uint64_t id;
    LiTextureSpace2DSample sample;
};
// Slots are reused in turn, so on one thread a ninth record takes the slot filled longest ago, and
// the record that had it starts again from the defaults.
constexpr int kDefaultStates = 8;
thread_local DefaultState t_defaults[kDefaultStates];
thread_local int t_nextDefault = 0;

// Finds the calling thread's state for a record. With make false a missing state gives null and no
// slot is taken, so a mere query cannot push out the state of another record.
LiTextureSpace2DSample *DefaultSample(uint64_t id, bool make)
{
    for (DefaultState &d : t_defaults)
        if (d.id == id)
            return &d.sample;
    if (!make)
        return nullptr;
    DefaultState &d = t_defaults[t_nextDefault];
    t_nextDefault = (t_nextDefault + 1) % kDefaultStates;
    std::memset(&d, 0, sizeof d);
    d.id = id;
    // The neutral scale, the same as TileGet answers for a record that has no state.
    d.sample.edgeScale = 1;
    return &d.sample;
}

// floor(x) as a 64-bit integer; NaN gives 0 and the magnitude is capped so
// products of lattice indices stay defined.
int64_t Floor64(double x)
{
    // The cap lies below 2^53, so whole numbers up to it are exact in a double, and the conversion
    // to int64_t is defined for infinities too.
    constexpr double kCap = 4.0e15;
    // Only NaN differs from itself. It has to be caught here because neither comparison with the
    // cap would stop it.
    if (!(x == x))
        return 0;
    if (x > kCap)
        x = kCap;
    else if (x < -kCap)
        x = -kCap;
    return static_cast<int64_t>(std::floor(x));
}

// Wrapping arithmetic for plank indices.
uint64_t U(int64_t v)
{
    return static_cast<uint64_t>(v);
}

// Gives each signed lattice index its own non-negative number: 0, 1, -1, 2, -2 become 0, 2, 3, 4,
// 5.
uint64_t Fold(int64_t k)
{
    return k >= 0 ? 2 * U(k) : 1 - 2 * U(k);
}

// Reads the wrapped number as signed and interleaves the two signs: 0, -1, 1, -2, 2 become 0, 1,
// 2, 3, 4. Unlike Fold it leaves no gap at 1.
uint64_t Zig(uint64_t x)
{
    const auto v = static_cast<int64_t>(x);
    return v >= 0 ? 2 * U(v) : U(-2) * U(v) - 1;
}

// The remainder takes the sign of v, so a negative one is lifted into the table: -1 gives 999, and
// -1000 gives 0.
LtInt32 TableIndex(uint64_t index)
{
    const auto v = static_cast<int64_t>(index);
    int64_t r = v % kTableSize;
    if (r < 0)
        r += kTableSize;
    return static_cast<LtInt32>(r);
}

// sIn is the fraction along the plank's length and tIn the fraction across its width, whichever
// way the plank lies. Orientation 1 means that the length runs along s, 0 that it runs along t.
// The index has not yet been reduced to the table.
struct TileHit
{
    double sIn, tIn;
    LtInt32 orientation;
    uint64_t index;
};

TileHit Layout1(const TileRecord &r, double s, double t)
{
    const LiTextureSpace2DTiles &v = r.active;
    const int64_t col = Floor64(s / v.W), row = Floor64(t / v.W);
    TileHit h{};
    double u;
    // The lowest bit of the wrapped difference is still its parity when row or col is negative,
    // where a signed remainder could be -1.
    if (((U(row) - U(col)) & 1) == 0) {
        h.sIn = (s - v.W * static_cast<double>(col)) / v.W;
        u = (t - v.W * static_cast<double>(row)) / v.H;
        h.orientation = 1;
    } else {
        u = (s - v.W * static_cast<double>(col)) / v.H;
        h.sIn = (t - v.W * static_cast<double>(row)) / v.W;
        h.orientation = 0;
    }
    // The whole part numbers the plank within its square. It is clamped before the conversion
    // below, and since fmin passes over a NaN, that conversion is defined for every u.
    const double k = std::trunc(u);
    h.tIn = u - k;
    h.index = U(static_cast<int64_t>(std::fmax(std::fmin(k, 4.0e15), -4.0e15))) +
              Zig((31 * U(row) + U(col)) * U(v.n));
    return h;
}

// Herringbone of blocks m long and c wide, each holding n planks. The plane is cut into diagonal
// strips by t - s, and a point is moved back into strip 0, where it lies in one of three blocks.
// With W 0.4, H 0.1 and n 4, the point (0.15, 0.3) is in strip 0, block 0: f is 0.15 and g 0.3,
// giving plank 1, tIn 0.5, sIn 0.75 and index 1.
TileHit Layout2(const TileRecord &r, double s, double t)
{
    const LiTextureSpace2DTiles &v = r.active;
    const double m = r.m, c = r.c;
    const int64_t F = Floor64((t - s) / (2 * m));
    const double Fd = static_cast<double>(F);
    // One strip is a step of (31c - m, 31c + m). The two parts differ by 2m, so t1 - s1 always
    // lands between 0 and 2m, and the 31c in both only slides the point along the diagonal
    // pattern.
    const double s1 = s - (31 * c - m) * Fd, t1 = t - (m + 31 * c) * Fd;
    TileHit h{};
    int64_t M;
    double g, f;
    uint64_t e;
    const int64_t a1 = Floor64(s1 / c);
    // The point is inside the upright block that starts on the diagonal at column a1. That block
    // is c wide along s and m long along t, so its planks run along t.
    if (m + c * static_cast<double>(a1) > t1) {
        M = a1;
        g = t1 - c * static_cast<double>(M);
        f = s1 - c * static_cast<double>(M);
        h.orientation = 0;
        e = Fold(M) + 62 * Fold(F);
    } else if (t1 < m + c * static_cast<double>(Floor64((s1 + m) / c))) {
        // The block lying along s, whose rows are counted from height m. Its e takes 31 where the
        // upright blocks take 62.
        const double t2 = t1 - m;
        M = Floor64(t2 / c);
        g = s1 + m - c * static_cast<double>(M + 1);
        f = t2 - c * static_cast<double>(M);
        h.orientation = 1;
        e = Fold(M) + 31 * Fold(F);
    } else {
        // What remains belongs to an upright block of the next strip. The point is moved by one
        // more strip step and F + 1 goes into e, so a plank that crosses the strip border gets the
        // same index from either side.
        const double s2 = s1 - (31 * c - m);
        M = Floor64(s2 / c);
        g = t1 - (m + 31 * c) - c * static_cast<double>(M);
        f = s2 - c * static_cast<double>(M);
        h.orientation = 0;
        e = Fold(M) + 62 * Fold(F + 1);
    }
    int64_t d;
    // When n planks side by side are deeper than one is long, the block's long side m is the stack
    // and its short side c the plank length. The roles of f and g then swap, and the planks run
    // the other way.
    if (r.tall) {
        d = Floor64(g / v.H);
        h.tIn = (g - v.H * static_cast<double>(d)) / v.H;
        h.sIn = f / v.W;
        h.orientation = !h.orientation;
    } else {
        d = Floor64(f / v.H);
        h.tIn = (f - v.H * static_cast<double>(d)) / v.H;
        h.sIn = g / v.W;
    }
    h.index = U(d) + e * U(v.n);
    return h;
}

// Rows of n planks, all running along s, with every even row slid by O plank lengths. With W 0.4,
// H 0.1, n 4 and O 0.5, the point (0.1, 0.25) is in row 0, plank 2: s becomes 0.3, so sIn is 0.75,
// tIn 0.5 and the index 2.
TileHit Layout3(const TileRecord &r, double s, double t)
{
    const LiTextureSpace2DTiles &v = r.active;
    const int64_t row = Floor64(t / r.rowPitch);
    const double g = t - r.rowPitch * static_cast<double>(row);
    const int64_t hh = Floor64(g / v.H);
    TileHit h{};
    h.tIn = (g - v.H * static_cast<double>(hh)) / v.H;
    if ((U(row) & 1) == 0)
        s += v.W * v.O;
    const int64_t col = Floor64(s / v.W);
    h.sIn = (s - v.W * static_cast<double>(col)) / v.W;
    h.orientation = 1;
    h.index = U(hh) + (Fold(col) + 31 * Fold(row)) * U(v.n);
    return h;
}

// Bands repeat along s: first a stack of planks of length W running along s, then n planks side by
// side running along t. With W 0.4, H 0.1, n 4 and O 0.5, s = 0.55 is 0.15 into the second part,
// so it is plank 1; that is odd and not slid, and t = 0.1 gives sIn 0.25, tIn 0.5 and index 31.
TileHit Layout4(const TileRecord &r, double s, double t)
{
    const LiTextureSpace2DTiles &v = r.active;
    const double period = v.W + r.rowPitch;
    const int64_t l = Floor64(s / period);
    const double f = s - period * static_cast<double>(l);
    TileHit h{};
    if (f >= v.W) {
        const double f2 = f - v.W;
        const int64_t vv = Floor64(f2 / v.H);
        h.tIn = (f2 - v.H * static_cast<double>(vv)) / v.H;
        if ((U(vv) & 1) == 0)
            t += v.W * v.O;
        const int64_t A = Floor64(t / v.W);
        h.sIn = (t - v.W * static_cast<double>(A)) / v.W;
        h.orientation = 0;
        h.index = Fold(A) + 31 * (U(vv) + Fold(l));
    } else {
        h.sIn = f / v.W;
        const int64_t u = Floor64(t / v.H);
        h.tIn = (t - v.H * static_cast<double>(u)) / v.H;
        h.orientation = 1;
        h.index = Fold(u) + 31 * Fold(l);
    }
    return h;
}

TileHit TileMap(const TileRecord &r, double s, double t)
{
    switch (r.active.layout) {
    case 2:
        return Layout2(r, s, t);
    case 3:
        return Layout3(r, s, t);
    case 4:
        return Layout4(r, s, t);
    default:
        return Layout1(r, s, t);
    }
}

// The tile transform proper: in-tile position into (s, t), the sample
// state's point, orientation and origin, the derivative scaling.
LtStatus TileTransform(const TileRecord &r, LiTextureSpace2DSample *state, double *s, double *t,
                       LtInt32 *random, double *ds, double *dt, double *d1, double *d2)
{
    const LiTextureSpace2DTiles &v = r.active;
    // The point as given is kept because *s and *t are overwritten, while the state needs it both
    // for its own s and t and for the plank's origin.
    const double s0 = *s, t0 = *t;
    const TileHit h = TileMap(r, s0, t0);
    *s = h.sIn;
    *t = h.tIn;
    const LtInt32 value = r.table[TableIndex(h.index)];
    if (random)
        *random = value;
    if (state) {
        state->s = s0;
        state->t = t0;
        state->tileS = h.sIn;
        state->tileT = h.tIn;
        state->random = value;
        state->orientation = h.orientation;
        // Stepping back from the point by its in-tile fractions gives the plank's low corner in
        // the caller's coordinates, whichever layout was used and however it slid the row. For the
        // Layout1 example, (0.55, 0.25) with fractions 0.625 and 0.5 running along t gives (0.5,
        // 0).
        if (h.orientation) {
            state->origin[0] = s0 - v.W * h.sIn;
            state->origin[1] = t0 - v.H * h.tIn;
        } else {
            state->origin[0] = s0 - v.H * h.tIn;
            state->origin[1] = t0 - v.W * h.sIn;
        }
    }
    if (ds)
        *ds /= v.W;
    if (dt)
        *dt /= v.H;
    // On a plank running along t, the in-tile s follows the caller's t, so the two direction
    // vectors trade places to stay with their coordinates. This needs both of them; with one
    // missing, nothing is swapped.
    if (!h.orientation && d1 && d2)
        for (int i = 0; i < 3; ++i) {
            const double k = d1[i];
            d1[i] = d2[i];
            d2[i] = k;
        }
    return 0;
}

bool Finite(const LtData *value, double *out)
{
    // The type is tested first, since the double may be read only when that is the member in use.
    // On refusal out is left alone.
    if (value->type != LtTypeFloat || !std::isfinite(value->value.d))
        return false;
    *out = value->value.d;
    return true;
}

// False means either that the argument is not one of the tiles' or that its value is refused; the
// caller cannot tell these apart and goes on to the other families. The layout is not set here but
// by argument 1 of the space.
bool TileSet(TileRecord *r, LtNat32 argument, const LtData *value)
{
    LiTextureSpace2DTiles &v = r->values;
    double d;
    switch (argument) {
    case 2:
    case 3:
        if (!Finite(value, &d) || d <= 0)
            return false;
        (argument == 2 ? v.W : v.H) = d;
        return true;
    case 4:
        // A negative count would index outside the random table.
        if (value->type != LtTypeNat32 || value->value.i32 <= 0)
            return false;
        v.n = value->value.i32;
        return true;
    case 5:
        if (!Finite(value, &d))
            return false;
        v.O = d;
        return true;
    case 6:
        if (!Finite(value, &d) || d < 0)
            return false;
        v.J = d;
        return true;
    // TileReset divides by S, so values near zero and below are turned away here and tested once
    // more there.
    case 11:
        if (!Finite(value, &d) || d < 1e-6)
            return false;
        v.S = d;
        return true;
    default:
        return false;
    }
}

bool TileGet(const TileRecord *r, LtNat32 argument, LtData *value)
{
    const LiTextureSpace2DTiles &v = r->values;
    // Arguments 7 to 10 are results of the last TileFilter run, read from the default state of the
    // calling thread. Results made on another thread, or into a state the caller passed, do not
    // show here; without a state the answers are 0, 0, 1 and 0.
    const LiTextureSpace2DSample *last = DefaultSample(r->id, false);
    switch (argument) {
    case 2:
        *value = RlDataReal(v.W, LtTypeFloat);
        return true;
    case 3:
        *value = RlDataReal(v.H, LtTypeFloat);
        return true;
    case 4:
        *value = RlDataNat32(static_cast<LtNat32>(v.n));
        return true;
    case 5:
        *value = RlDataReal(v.O, LtTypeFloat);
        return true;
    case 6:
        *value = RlDataReal(v.J, LtTypeFloat);
        return true;
    case 11:
        *value = RlDataReal(v.S, LtTypeFloat);
        return true;
    case 7:
        *value = RlDataReal(last ? last->coverage : 0, LtTypeFloat);
        return true;
    case 8:
        *value = RlDataReal(last ? last->edgeFraction : 0, LtTypeFloat);
        return true;
    case 9:
        *value = RlDataReal(last ? last->edgeScale : 1, LtTypeFloat);
        return true;
    case 10:
        *value = RlDataNat32(last ? static_cast<LtNat32>(last->edgeCode) : 0, LtTypeEnum);
        return true;
    default:
        return false;
    }
}

LtStatus TileReset(TileRecord *r)
{
    LiTextureSpace2DTiles &v = r->values;
    // The comparisons are negated so that NaN fails them too. Nothing has been changed yet at this
    // point, so after a failed reset, sampling goes on with the arguments of the last good one.
    if (v.layout < 1 || v.layout > 4 || !(v.W > 0) || !(v.H > 0) || v.n <= 0 || !(v.S >= 1e-6))
        return kBadValues;
    v.inverseS = 1 / v.S;
    const double R = v.n * v.H;
    r->rowPitch = R;
    r->tall = R > v.W;
    r->j = v.J / v.W;
    // In this layout n planks must fill a square of side W exactly, so H is replaced by W / n, and
    // argument 3 then reads back the derived width. This comes before the joint fractions below,
    // which divide by H.
    if (v.layout == 1) {
        r->rowPitch = v.W;
        v.H = v.W / v.n;
    }
    r->m = std::fmax(v.W, R);
    r->c = std::fmin(v.W, R);
    // J is the full joint width, half of it on each side of a plank, as a fraction of the length
    // (ja) and of the width (jc). With J 0.02, W 0.4 and H 0.1, j is 0.05, ja 0.025, jc 0.1 and
    // jAcross 0.2.
    v.ja = r->j / 2;
    v.jc = (r->j / 2) * v.W / v.H;
    r->jAcross = r->j * v.W / v.H;
    // Copied last, so that active also holds the derived inverseS, ja, jc and H.
    r->active = v;
    r->ready = 1;
    return 0;
}

// One side's share of the joint inside the footprint: u the footprint's
// half-extent, a the position, jt the joint threshold, soft the joint
// fraction that a wide footprint tends to.
double JointCoverage(double u, double a, double jt, double soft)
{
    double coverage;
    // The footprint from a - u to a + u stays clear of the joint strips at both ends of the plank.
    if (std::fmin(a - u - jt, 1 - jt - (u + a)) > 0)
        coverage = 0;
    else {
        // C is the distance to the nearer edge. The footprint may lie wholly in the joint (1),
        // reach past the joint on both sides of the edge (2jt out of 2u), or overlap part of it.
        // For a 0.1, u 0.05 and jt 0.07 the overlap is 0.07 - 0.05 = 0.02 of 0.1, so 0.2.
        const double C = std::fmin(a, 1 - a);
        if (u + C <= jt)
            coverage = 1;
        else if (u > C + jt)
            coverage = jt / u;
        else
            coverage = (jt - (C - u)) / (2 * u);
    }
    // Past half a plank the footprint takes in more than one edge, so the result is blended
    // towards the average joint share. The weight 0.5 / u is 1 at u = 0.5, which avoids a jump,
    // and one half at u = 1.
    if (u > 0.5)
        coverage = (1 - 0.5 / u) * soft + coverage * 0.5 / u;
    return coverage;
}

// The footprint box (s minimum, s maximum, t minimum, t maximum), or null
// for the shader globals' point.
LtStatus TileFilter(const TileRecord &r, LiTextureSpace2DSample *state, const double *box)
{
    const LiTextureSpace2DTiles &v = r.active;
    double s, t;
    state->cornerCount = 0;
    state->widthS = state->widthT = 0;
    if (box) {
        // The scale S is applied here and to the globals' point below; LiTextureSpace2DTransform
        // uses the point it is given unscaled.
        const double s0 = box[0] * v.inverseS, s1 = box[1] * v.inverseS;
        const double t0 = box[2] * v.inverseS, t1 = box[3] * v.inverseS;
        const double cs[4] = {s0, s1, s1, s0}, ct[4] = {t0, t0, t1, t1};
        for (int i = 0; i < 4; ++i) {
            state->cornerS[i] = cs[i];
            state->cornerT[i] = ct[i];
        }
        state->cornerCount = 4;
        s = (s0 + s1) / 2;
        t = (t0 + t1) / 2;
        state->widthS = std::fabs(s1 - s0);
        state->widthT = std::fabs(t1 - t0);
    } else if (RlShaderGlobals *globals = LiShaderGetGlobals()) {
        s = globals->s * v.inverseS;
        t = globals->t * v.inverseS;
    } else
        return kNoRecord;
    // Called for what it writes to the state: the orientation, origin and in-tile position that
    // everything below depends on. s and t are of no further use afterwards.
    TileTransform(r, state, &s, &t, nullptr, nullptr, nullptr, nullptr, nullptr);
    const bool alongS = state->orientation == 1;
    state->along = (alongS ? state->widthS : state->widthT) / v.W;
    state->across = (alongS ? state->widthT : state->widthS) / v.H;
    // The corners are moved into the plank's own frame, length first. A value below 0 or above 1
    // lies over a neighbouring plank.
    for (int i = 0; i < state->cornerCount; ++i) {
        const double ds = state->cornerS[i] - state->origin[0], dt = state->cornerT[i] - state->origin[1];
        state->cornerS[i] = alongS ? ds / v.W : dt / v.W;
        state->cornerT[i] = alongS ? dt / v.H : ds / v.H;
    }
    const double a = state->tileS, b = state->tileT;
    state->edgeFraction = 0;
    state->edgeCode = 0;
    state->edgeScale = 1;
    // A bare point has no extent to average over, so it is either in the joint or not, and the
    // edge results keep their defaults.
    if (!state->cornerCount) {
        state->coverage = (a < v.ja || a > 1 - v.ja || b < v.jc || b > 1 - v.jc) ? 1.0 : 0.0;
        return 0;
    }
    // The widths are full extents, so 0.9 of each is used as the half-extent, where 0.5 would just
    // cover the box.
    const double u = 0.9 * state->along, q = 0.9 * state->across;
    // The edge the footprint crosses furthest, along the plank then across.
    auto edge = [state](double w, double p, LtInt32 farCode, LtInt32 nearCode) {
        // The share of the footprint that reaches past the far edge: with w 0.3 and p 0.9 it is
        // 0.2 / 0.6, a third. The near edge below has to beat that share to replace it.
        if (w > 1 - p) {
            const double fraction = (w - (1 - p)) / (2 * w);
            if (fraction > state->edgeFraction || state->edgeCode == 0) {
                state->edgeCode = farCode;
                state->edgeFraction = fraction;
            }
        }
        if (w > p && (w - p) / (2 * w) > state->edgeFraction) {
            state->edgeCode = nearCode;
            state->edgeFraction = (w - p) / (2 * w);
        }
    };
    // The codes name the caller's axes, not the plank's: 1 and 2 are the high and low side in s, 3
    // and 4 those in t. This is why they swap with the orientation.
    edge(u, a, alongS ? 1 : 3, alongS ? 2 : 4);
    edge(q, b, alongS ? 3 : 1, alongS ? 4 : 2);
    const double cAlong = JointCoverage(u, a, v.ja, r.j);
    const double cAcross = JointCoverage(q, b, v.jc, r.jAcross);
    // The joints along and across overlap at the corners, so the second counts only where the
    // first left room: 0.2 and 0.5 give 0.6, not 0.7.
    state->coverage = cAlong + cAcross * (1 - cAlong);
    // Falls below 1 only for wide footprints: a widest half-extent of 1.5 planks gives 0.5. At
    // exactly 0.75 it is still 1, so there is no step.
    const double widest = std::fmax(u, q);
    state->edgeScale = widest >= 0.75 ? 0.75 / widest : 1.0;
    return 0;
}

bool ReplicateSet(ReplicateRecord *r, LtNat32 argument, const LtData *value)
{
    double d;
    switch (argument) {
    case 13:
        if (value->type != LtTypeGenericPtr || !value->value.ptr)
            return false;
        r->texture = static_cast<RlTexture *>(value->value.ptr);
        return true;
    case 14:
        if (value->type != LtTypeEnum || (value->value.i32 != 1 && value->value.i32 != 2))
            return false;
        r->mode = value->value.i32;
        return true;
    case 15:
        if (!Finite(value, &d))
            return false;
        r->offset = d;
        return true;
    case 16:
        // The sign is free, but a scale near zero is refused because its reciprocal is what gets
        // stored.
        if (!Finite(value, &d) || std::fabs(d) < 1e-6)
            return false;
        r->inverseScale = 1 / d;
        return true;
    default:
        return false;
    }
}

bool ReplicateGet(const ReplicateRecord *r, LtNat32 argument, LtData *value)
{
    switch (argument) {
    case 13:
        *value = RlDataPointer(r->texture);
        return true;
    case 14:
        *value = RlDataNat32(static_cast<LtNat32>(r->mode), LtTypeEnum);
        return true;
    case 15:
        *value = RlDataReal(r->offset, LtTypeFloat);
        return true;
    // inverseScale is 0 until argument 16 has been set, and the answer is then 0 instead of a
    // division by zero.
    case 16:
        *value = RlDataReal(r->inverseScale != 0 ? 1 / r->inverseScale : 0, LtTypeFloat);
        return true;
    default:
        return false;
    }
}

LtStatus ReplicateReset(ReplicateRecord *r)
{
    if (r->kind != 6)
        return 0;
    if (!r->texture)
        return kNoRecord;
    r->inset = 0;
    if (r->mode == 1 || r->mode == 2) {
        // The inset is two texels along the axis that counts the rows: t, hence the height, in
        // mode 1, and s, hence the width, in mode 2. For 256 texels it is 2 / 256 = 0.0078125.
        const LtNat32 size = r->mode == 1 ? r->texture->height : r->texture->width;
        r->inset = size > 2 ? 2.0 / size : 0;
    }
    // Mode 0 makes ReplicateSample scale only, with neither inset nor shift. The stored mode
    // itself changes, so argument 14 then reads back 0.
    if (std::fabs(r->offset) < 1e-6)
        r->mode = 0;
    return 0;
}

LtStatus ReplicateSample(const ReplicateRecord &r, double *s, double *t, double *ds, double *dt)
{
    *s *= r.inverseScale;
    *t *= r.inverseScale;
    if (ds)
        *ds /= r.inverseScale;
    if (dt)
        *dt /= r.inverseScale;
    if (r.mode == 1 || r.mode == 2) {
        // Mode 1 slides along s by the row in t, mode 2 the other way round. The references let
        // one formula serve both.
        double &along = r.mode == 1 ? *s : *t;
        double &rows = r.mode == 1 ? *t : *s;
        // Taken before rows is rewritten, since both lines below need the original row. With inset
        // 0.1 the fractions 0 to 1 are squeezed into 0.1 to 0.9, so 2.0 becomes 2.1; with offset
        // 0.25, row 3 slides by 0.75.
        const double row = static_cast<double>(Floor64(rows));
        rows = row + r.inset + (1 - 2 * r.inset) * (rows - row);
        along = along + row * r.offset;
    }
    return 0;
}

TileRecord *TileCreate()
{
    auto *r = static_cast<TileRecord *>(LiAllocate(sizeof(TileRecord)));
    if (!r)
        return nullptr;
    std::memset(r, 0, sizeof *r);
    r->kind = 1;
    // The list goes by position, so it must follow the member order of LiTextureSpace2DTiles.
    // ready stays 0 from the memset, so the space refuses tile samples until it has been reset.
    r->values = {1, 0.4, 0.1, 4, 0.5, 1.0, 1.0, 0.02, 0, 0};
    RlRandomGenerator *generator = LiRandomGeneratorCreate();
    if (!generator) {
        LiDeallocate(r);
        return nullptr;
    }
    LiRandomGeneratorInitialise(5, generator);
    for (LtInt32 &entry : r->table) {
        // A draw of 0.4567 becomes 456. The clamp below keeps an entry at 999 should the product
        // reach 1000.
        const auto k = static_cast<LtInt32>(1000 * LiRandomGeneratorDouble(generator));
        entry = k >= kTableSize ? kTableSize - 1 : k;
    }
    LiRandomGeneratorDestroy(generator);
    r->id = g_nextTileId.fetch_add(1);
    return r;
}

} // namespace

// All three records exist for the whole life of the space, whichever family is in use, so
// arguments set for one family survive a switch to another and back. current only points to one of
// them and is never freed through.
struct LiTextureSpace2D
{
    LtInt32 kind;
    LtInt32 family;
    void *current;
    TileRecord *tiles;
    RlTextureSpace2DAffine *affine;
    ReplicateRecord *replicate;
};

namespace
{

void *RecordOf(LiTextureSpace2D *space, LtInt32 family)
{
    return family == kTiles    ? static_cast<void *>(space->tiles)
           : family == kAffine ? static_cast<void *>(space->affine)
                               : static_cast<void *>(space->replicate);
}

} // namespace

LiTextureSpace2D *LiTextureSpace2DCreate(void)
{
    auto *space = static_cast<LiTextureSpace2D *>(LiAllocate(sizeof(LiTextureSpace2D)));
    if (!space)
        return nullptr;
    std::memset(space, 0, sizeof *space);
    space->tiles = TileCreate();
    space->affine = RlTextureSpace2DAffineCreate();
    space->replicate = static_cast<ReplicateRecord *>(LiAllocate(sizeof(ReplicateRecord)));
    if (space->replicate)
        std::memset(space->replicate, 0, sizeof(ReplicateRecord));
    // Destroy can clean up after a partial failure because the memset left null in the pointers
    // that were not filled.
    if (!space->tiles || !space->affine || !space->replicate) {
        LiTextureSpace2DDestroy(space);
        return nullptr;
    }
    // The tiles are current from the start, with layout 1 in their values, although argument 1
    // reads back 0 until a kind is set.
    space->family = kTiles;
    space->current = space->tiles;
    return space;
}

LtStatus LiTextureSpace2DDestroy(LiTextureSpace2D *space)
{
    if (!space)
        return 0;
    LiDeallocate(space->tiles);
    RlTextureSpace2DAffineDestroy(space->affine);
    LiDeallocate(space->replicate);
    LiDeallocate(space);
    return 0;
}

LiTextureSpace2D *LiTextureSpace2DCopy(LiTextureSpace2D *space)
{
    if (!space)
        return nullptr;
    auto *copy = static_cast<LiTextureSpace2D *>(LiAllocate(sizeof(LiTextureSpace2D)));
    if (!copy)
        return nullptr;
    // This also copies the source's three record pointers. Each must be replaced, even by null,
    // before Destroy may run on the copy, or it would free the records of the source.
    std::memcpy(copy, space, sizeof *copy);
    copy->tiles = static_cast<TileRecord *>(LiAllocate(sizeof(TileRecord)));
    if (copy->tiles) {
        std::memcpy(copy->tiles, space->tiles, sizeof(TileRecord));
        // A new id gives the copy sample states of its own; with the old one, both spaces would
        // write to the same slot.
        copy->tiles->id = g_nextTileId.fetch_add(1);
    }
    copy->affine = RlTextureSpace2DAffineCopy(space->affine);
    copy->replicate = static_cast<ReplicateRecord *>(LiAllocate(sizeof(ReplicateRecord)));
    if (copy->replicate)
        std::memcpy(copy->replicate, space->replicate, sizeof(ReplicateRecord));
    if (!copy->tiles || !copy->affine || !copy->replicate) {
        LiTextureSpace2DDestroy(copy);
        return nullptr;
    }
    // current still points into the source after the memcpy and has to be aimed at the copy's own
    // record.
    copy->current = RecordOf(copy, copy->family);
    return copy;
}

LtStatus LiTextureSpace2DSetArg(LiTextureSpace2D *space, LtNat32 argument, const LtData *value)
{
    if (!space || !space->current)
        return kNoRecord;
    if (!value)
        return kRefused;
    if (argument == 1) {
        if (value->type != LtTypeEnum || value->value.i32 < 1 || value->value.i32 > 6)
            return kNoRecord;
        const LtInt32 kind = value->value.i32;
        // The family changes at once, but a tile layout goes only to values, so another tile
        // layout is not sampled until the next reset.
        space->kind = kind;
        space->family = kind <= 4 ? kTiles : kind == 5 ? kAffine : kReplicate;
        space->current = RecordOf(space, space->family);
        if (kind <= 4) {
            space->tiles->kind = kind;
            space->tiles->values.layout = kind;
        } else if (kind == 5)
            space->affine->kind = kind;
        else
            space->replicate->kind = kind;
        return 0;
    }
    // The argument is offered to each family in turn, whichever one is current, and the first that
    // accepts it ends the search. Arguments can therefore be set before the kind is chosen.
    if (TileSet(space->tiles, argument, value) || RlTextureSpace2DAffineSet(space->affine, argument, value) ||
        ReplicateSet(space->replicate, argument, value))
        return 0;
    return kRefused;
}

LtStatus LiTextureSpace2DGetArg(LiTextureSpace2D *space, LtNat32 argument, LtData *value)
{
    if (!space || !value)
        return kNoRecord;
    if (argument == 1) {
        *value = RlDataNat32(static_cast<LtNat32>(space->kind), LtTypeEnum);
        return 0;
    }
    if (TileGet(space->tiles, argument, value) || RlTextureSpace2DAffineGet(space->affine, argument, value) ||
        ReplicateGet(space->replicate, argument, value))
        return 0;
    return kNoRecord;
}

LtStatus LiTextureSpace2DReset(LiTextureSpace2D *space)
{
    if (!space || !space->current)
        return kNoRecord;
    switch (space->family) {
    case kTiles:
        return TileReset(space->tiles);
    case kAffine:
        return RlTextureSpace2DAffineReset(space->affine);
    default:
        return ReplicateReset(space->replicate);
    }
}

LtStatus LiTextureSpace2DTransform(LiTextureSpace2D *space, LiTextureSpace2DSample *state, double *s,
                                   double *t, LtInt32 *random, double *ds, double *dt, double *d1, double *d2)
{
    if (!space || !space->current || !s || !t)
        return kNoRecord;
    switch (space->family) {
    case kTiles:
        if (!space->tiles->ready)
            return kBadValues;
        // Without a state from the caller the sample goes to this thread's default one, so threads
        // sharing a space do not overwrite each other's results.
        if (!state)
            state = DefaultSample(space->tiles->id, true);
        return TileTransform(*space->tiles, state, s, t, random, ds, dt, d1, d2);
    case kAffine:
        if (random)
            *random = 0;
        return RlTextureSpace2DAffineSample(space->affine, s, t, ds, dt, d1, d2);
    default:
        if (random)
            *random = 0;
        return ReplicateSample(*space->replicate, s, t, ds, dt);
    }
}

LtStatus RlTextureSpace2DFilterInto(LiTextureSpace2D *space, LiTextureSpace2DSample *state)
{
    if (!space || !space->current)
        return kRefused;
    // Only tiles have joints to filter. For the other families this succeeds and leaves the state
    // as it is.
    if (space->family != kTiles)
        return 0;
    if (!space->tiles->ready)
        return kBadValues;
    if (!state)
        state = DefaultSample(space->tiles->id, true);
    LtInt32 count = 1;
    double *boxes = nullptr;
    // Only the first box of the footprint is used. If the call fails or gives no box, TileFilter
    // falls back to the point in the shader globals.
    const bool footprint =
        LiAAContextGetDecomposedSTArea(LiAAContextGet(), 1, 0.45, 0, &count, &boxes) == 0 && count >= 1 &&
        boxes;
    return TileFilter(*space->tiles, state, footprint ? boxes : nullptr);
}

LtStatus RlTextureSpace2DFilterBox(LiTextureSpace2D *space, LiTextureSpace2DSample *state, const double *box)
{
    if (!space || !space->current)
        return kRefused;
    if (space->family != kTiles)
        return 0;
    if (!space->tiles->ready)
        return kBadValues;
    if (!state)
        state = DefaultSample(space->tiles->id, true);
    // A null box is allowed and means the shader globals' point.
    return TileFilter(*space->tiles, state, box);
}

LtStatus LiTextureSpace2DFilter(LiTextureSpace2D *space)
{
    return RlTextureSpace2DFilterInto(space, nullptr);
}

const LiTextureSpace2DTiles *RlTextureSpace2DTiles(const LiTextureSpace2D *space)
{
    // The pointer leads into the space's own record: it ends with the space, and its contents
    // change at the next tile reset. It asks only whether the tiles were ever reset, not whether
    // they are the current family.
    return space && space->tiles->ready ? &space->tiles->active : nullptr;
}
