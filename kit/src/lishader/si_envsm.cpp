// Environment map sampling: a direction turned into a face and texel
// position for each map type (cubes at infinity and fixed cubes, sphere,
// latitude-longitude and angular maps), the pyramid level or area that the
// footprint (the angle of the looked-up cone) asks for, and the
// anti-aliased cube look-up that measures the footprint from the
// neighbouring sub-pixel samples.
//
// The footprint-to-level pair that runs of samples at one footprint reuse
// lives in each thread's shading context, so no thread reads a level
// another thread computed for another footprint.
#include "sh_pipe.h"
#include "si_aaobj.h"
#include "si_aautl.h"
#include "si_env.h"
#include "si_filtr.h"
#include "si_fres.h"
#include "si_pixpl.h"
#include "si_tex.h"
#include "lishader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

LI_EXPORT LtStatus LiViewGetOpenGLMatrices(struct _LtView *view, double *model, double *projection);

LI_EXPORT void LiEnvironmentSample(double *colour, RlEnvironmentMap *map, const double *position,
                                   const double *direction, double footprint);
LI_EXPORT void LiSampleGlobalEnvironment(double *colour, const double *direction, double footprint);
LI_EXPORT void LiAAEnvironmentSample(double *colour, RlEnvironmentMap *map, double scale);
LI_EXPORT void LiAASampleGlobalEnvironment(double *colour, double scale);

namespace
{

constexpr double kHalfPi = M_PI / 2;
// Anti-aliasing mode bit that switches anti-aliased environment look-ups on.
constexpr LtNat32 kAAEnvironment = 0x80;

void Black(double *colour)
{
    colour[0] = colour[1] = colour[2] = 0;
}

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

bool Normalise(double *v)
{
    const double l = std::sqrt(Dot(v, v));
    if (!(l > 0) || !std::isfinite(l))
        return false;
    for (int i = 0; i < 3; ++i)
        v[i] /= l;
    return true;
}

bool IsByte(const RlTexture *t)
{
    return t->storage == kRlTextureBytePyramid || t->storage == kRlTextureByteTable;
}

bool IsTable(const RlTexture *t)
{
    return t->storage == kRlTextureByteTable || t->storage == kRlTextureFloatTable;
}

double Texel(const RlTexture *t, const void *level, size_t index)
{
    return IsByte(t) ? static_cast<const unsigned char *>(level)[index] / 255.0
                     : double(static_cast<const float *>(level)[index]);
}

// The bilinear sample of level k at position (x, y) of a level `edge`
// texels wide and `height` high stored `stride` texels a row, the 2 × 2
// block held inside the stored texels.
void Bilinear(const RlTexture *t, LtNat32 k, double x, double y, LtNat32 width, LtNat32 height,
              LtNat32 stride, double *colour)
{
    const void *level = t->levels[k];
    if (!level || width == 0 || height == 0) {
        Black(colour);
        return;
    }
    x = std::clamp(x, 0.0, double(width - 1)), y = std::clamp(y, 0.0, double(height - 1));
    const LtNat32 x0 = std::min(LtNat32(x), width - 1), y0 = std::min(LtNat32(y), height - 1);
    const LtNat32 x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const double fx = x - x0, fy = y - y0;
    const LtInt32 ch = t->channels;
    for (int c = 0; c < 3; ++c) {
        const LtInt32 k3 = ch == 1 ? 0 : c;
        auto at = [&](LtNat32 cx, LtNat32 cy) {
            return Texel(t, level, (size_t(cy) * stride + cx) * ch + k3);
        };
        const double top = (1 - fx) * at(x0, y0) + fx * at(x1, y0);
        const double bottom = (1 - fx) * at(x0, y1) + fx * at(x1, y1);
        colour[c] = (1 - fy) * top + fy * bottom;
    }
}

// A cube face's level: the finest (index levelCount) is unbordered, the
// coarser ones carry a one-texel border.
void CubeLevel(const RlTexture *t, LtNat32 k, double u, double v, double *colour)
{
    const LtNat32 finest = t->levelCount;
    k = std::min(k, finest);
    const LtNat32 edge = t->levelWidths[k];
    if (k == finest)
        Bilinear(t, k, u * (double(edge) - 2), v * (double(edge) - 2), edge, edge, edge, colour);
    else
        Bilinear(t, k, u * edge + 0.5, v * edge + 0.5, edge + 2, edge + 2, edge + 2, colour);
}

// A plain texture's level, read within its own width and height.
void PlainLevel(const RlTexture *t, LtNat32 k, double u, double v, double *colour)
{
    k = std::min(k, t->levelCount);
    const LtNat32 w = t->levelWidths[k], h = t->levelHeights[k];
    Bilinear(t, k, u * (double(w) - 1), v * (double(h) - 1), w, h, w, colour);
}

// The pyramid level of a footprint, through the calling thread's last pair.
double LevelOf(RlShadingContext *c, double b)
{
    if (c && c->environmentLevelValid && c->environmentFootprint == b)
        return c->environmentLevel;
    const double level = b >= kHalfPi ? 0 : std::log2(kHalfPi / b);
    if (c) {
        c->environmentFootprint = b;
        c->environmentLevel = level;
        c->environmentLevelValid = 1;
    }
    return level;
}

LtInt32 AreaThreshold(RlShadingContext *c)
{
    auto *aa = c ? static_cast<RlAAState *>(c->aaState) : nullptr;
    return aa ? 2 * aa->sampleCounts[2] : 2;
}

void AreaSample(const RlTexture *t, double u0, double u1, double v0, double v1, LtInt32 n, double *colour)
{
    const double rectangle[4] = {std::clamp(u0, 0.0, 1.0), std::clamp(u1, 0.0, 1.0), std::clamp(v0, 0.0, 1.0),
                                 std::clamp(v1, 0.0, 1.0)};
    double sums[3] = {0, 0, 0}, area = 0;
    RlTextureBoxColourDouble(t, rectangle, n, sums, &area);
    if (!(area > 0)) {
        Black(colour);
        return;
    }
    const double scale = IsByte(t) ? 1 / (255.0 * area) : 1 / area;
    for (int i = 0; i < 3; ++i)
        colour[i] = sums[i] * scale;
}

// Samples one face (or the single texture) at (u, v) over footprint b.
void FaceSample(const RlEnvironmentMap *map, const RlTexture *t, double u, double v, double b, bool cube,
                double *colour)
{
    if (!t) {
        Black(colour);
        return;
    }
    RlShadingContext *c = RlShadingContextGet();
    if (IsTable(t)) {
        if (b > map->texelAngle) {
            const double h = b / M_PI;
            AreaSample(t, u - h, u + h, v - h, v + h, AreaThreshold(c), colour);
        } else {
            AreaSample(t, u - t->halfTexelS, u + t->halfTexelS, v - t->halfTexelT, v + t->halfTexelT, 3,
                       colour);
        }
        return;
    }
    auto read = [&](LtNat32 k, double *out) {
        if (cube)
            CubeLevel(t, k, u, v, out);
        else
            PlainLevel(t, k, u, v, out);
    };
    if (!(b > map->texelAngle)) {
        read(t->levelCount, colour);
        return;
    }
    const double level = LevelOf(c, b);
    const double whole = std::floor(level), f = level - whole;
    const LtNat32 l0 = std::min(LtNat32(std::max(whole, 0.0)), t->levelCount);
    read(l0, colour);
    if (f >= 0.001 && l0 < t->levelCount) {
        double finer[3];
        read(l0 + 1, finer);
        for (int i = 0; i < 3; ++i)
            colour[i] += (finer[i] - colour[i]) * f;
    }
}

// The texel position of a direction at infinity on a given face.
void FaceRow(int face, const double *d, double *u, double *v)
{
    const double x = d[0], y = d[1], z = d[2];
    switch (face) {
    case 0:
        *u = 0.5 - 0.5 * y / x, *v = 0.5 - 0.5 * z / x;
        break;
    case 1:
        *u = 0.5 - 0.5 * y / x, *v = 0.5 + 0.5 * z / x;
        break;
    case 2:
        *u = 0.5 + 0.5 * x / y, *v = 0.5 - 0.5 * z / y;
        break;
    case 3:
        *u = 0.5 + 0.5 * x / y, *v = 0.5 + 0.5 * z / y;
        break;
    case 4:
        *u = 0.5 - 0.5 * y / z, *v = 0.5 + 0.5 * x / z;
        break;
    default:
        *u = 0.5 + 0.5 * y / z, *v = 0.5 + 0.5 * x / z;
        break;
    }
}

// The face of a direction at infinity, the axis of its largest component
// (x before y before z on ties), and its texel position.
int InfinityFace(const double *d, double *u, double *v)
{
    const double ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    int face;
    if (ax >= ay && ax >= az)
        face = d[0] > 0 ? 0 : 1;
    else if (ay >= az)
        face = d[1] > 0 ? 2 : 3;
    else
        face = d[2] > 0 ? 4 : 5;
    FaceRow(face, d, u, v);
    return face;
}

// The texel position on a given face of a ray from the cube-space point L
// along D, for a fixed cube.
void FacePosition(int face, const double *H, double *u, double *v)
{
    switch (face) {
    case 0:
        *u = 0.5 - H[1], *v = 0.5 - H[2];
        break;
    case 1:
        *u = 0.5 + H[1], *v = 0.5 - H[2];
        break;
    case 2:
        *u = 0.5 + H[0], *v = 0.5 - H[2];
        break;
    case 3:
        *u = 0.5 - H[0], *v = 0.5 - H[2];
        break;
    case 4:
        *u = 0.5 - H[1], *v = 0.5 + H[0];
        break;
    default:
        *u = 0.5 - H[1], *v = 0.5 - H[0];
        break;
    }
}

bool Inside(double u, double v)
{
    return u >= 0 && u <= 1 && v >= 0 && v <= 1;
}

// Where the ray L + tD leaves the cube (-0.5 to 0.5): the face, its texel
// position and t; -1 when the ray hits no face inside its bounds.
int FixedFace(const double *L, const double *D, double *u, double *v, double *t)
{
    int face = -1;
    for (int axis = 0; axis < 3; ++axis) {
        int candidate = -1;
        double plane = 0;
        if (D[axis] > 0 && L[axis] < 0.5)
            candidate = 2 * axis, plane = 0.5;
        else if (D[axis] < 0 && L[axis] > -0.5)
            candidate = 2 * axis + 1, plane = -0.5;
        if (candidate < 0)
            continue;
        *t = (plane - L[axis]) / D[axis];
        const double H[3] = {L[0] + *t * D[0], L[1] + *t * D[1], L[2] + *t * D[2]};
        FacePosition(candidate, H, u, v);
        face = candidate;
        if (Inside(*u, *v))
            return face;
    }
    return face >= 0 && Inside(*u, *v) ? face : -1;
}

void CubeLocal(const RlEnvironmentMap *map, const double *position, double *L)
{
    for (int i = 0; i < 3; ++i)
        L[i] = (position[i] - map->centre[i]) * map->inverseSize;
}

void CubeSample(const RlEnvironmentMap *map, const double *position, const double *direction,
                double footprint, double *colour)
{
    double u = 0, v = 0, b = footprint;
    int face;
    if (!map->fixed) {
        if (!(direction[0] != 0 || direction[1] != 0 || direction[2] != 0)) {
            Black(colour);
            return;
        }
        face = InfinityFace(direction, &u, &v);
    } else {
        double L[3], t = 0;
        CubeLocal(map, position, L);
        face = FixedFace(L, direction, &u, &v, &t);
        if (face < 0) {
            Black(colour);
            return;
        }
        b = 2 * footprint * t / std::fabs(direction[face / 2]);
    }
    FaceSample(map, map->faces[face], u, v, b, true, colour);
}

// The current view's OpenGL model matrix (rows applied to row vectors),
// or none when the view module cannot give it.
bool ModelMatrix(double *model)
{
    double projection[16];
    return LiViewGetOpenGLMatrices(nullptr, model, projection) == 0;
}

void SphereSample(const RlEnvironmentMap *map, const double *position, double *colour)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    double m[16];
    if (!g || !g->N || !ModelMatrix(m)) {
        Black(colour);
        return;
    }
    // The point into eye space; the normal by the inverse transpose of the
    // matrix's 3 × 3 part.
    double P[3], N[3];
    for (int j = 0; j < 3; ++j)
        P[j] = position[0] * m[j] + position[1] * m[4 + j] + position[2] * m[8 + j] + m[12 + j];
    const double a = m[0], b = m[1], cc = m[2], d = m[4], e = m[5], f = m[6], gg = m[8], h = m[9], i = m[10];
    const double A = e * i - f * h, B = -(d * i - f * gg), C = d * h - e * gg;
    const double det = a * A + b * B + cc * C;
    if (!(std::fabs(det) > 0)) {
        Black(colour);
        return;
    }
    // Rows of the inverse's transpose are the cofactors over the
    // determinant.
    const double cof[3][3] = {{A, B, C},
                              {-(b * i - cc * h), a * i - cc * gg, -(a * h - b * gg)},
                              {b * f - cc * e, -(a * f - cc * d), a * e - b * d}};
    for (int j = 0; j < 3; ++j)
        N[j] = (g->N[0] * cof[0][j] + g->N[1] * cof[1][j] + g->N[2] * cof[2][j]) / det;
    if (!Normalise(P) || !Normalise(N)) {
        Black(colour);
        return;
    }
    double R[3];
    LiReflect(R, P, N);
    const double mm = 2 * std::sqrt(R[0] * R[0] + R[1] * R[1] + (R[2] + 1) * (R[2] + 1));
    const double s = std::fabs(mm) < 1e-6 ? 0 : R[0] / mm + 0.5,
                 t = std::fabs(mm) < 1e-6 ? 0 : R[1] / mm + 0.5;
    const double savedS = g->s, savedT = g->t;
    g->s = s, g->t = -t;
    if (LiTextureSamplePoint(colour, 3, map->faces[0]) != 0)
        Black(colour);
    g->s = savedS, g->t = savedT;
}

void Dispatch(RlEnvironmentMap *map, const double *position, const double *direction, double footprint,
              double *colour)
{
    if (!map || !direction || !std::isfinite(footprint)) {
        Black(colour);
        return;
    }
    switch (map->type) {
    case kRlEnvironmentCube:
        CubeSample(map, position, direction, footprint, colour);
        return;
    case kRlEnvironmentSphere:
        SphereSample(map, position, colour);
        return;
    case kRlEnvironmentLatLong: {
        double d[3] = {direction[0], direction[1], direction[2]};
        if (!Normalise(d)) {
            Black(colour);
            return;
        }
        const double u = 1 - (std::atan2(d[1], d[0]) + M_PI) / (2 * M_PI);
        const double v = 1 - (std::asin(std::clamp(d[2], -1.0, 1.0)) + kHalfPi) / M_PI;
        FaceSample(map, map->faces[0], u, v, footprint, false, colour);
        return;
    }
    case kRlEnvironmentAngular: {
        double d[3] = {direction[0], direction[1], direction[2]};
        if (!Normalise(d)) {
            Black(colour);
            return;
        }
        const double r = std::sqrt(d[1] * d[1] + d[2] * d[2]);
        const double h = r == 0 ? 0 : std::acos(std::clamp(d[0], -1.0, 1.0)) * 0.159154943 / r;
        FaceSample(map, map->faces[0], 0.5 - h * d[1], 0.5 - h * d[2], footprint, false, colour);
        return;
    }
    default:
        Black(colour);
        return;
    }
}

RlEnvironmentMap *GlobalMap()
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? static_cast<RlEnvironmentMap *>(c->globalEnvironment) : nullptr;
}

const double kOrigin[3] = {0, 0, 0};

const double *GlobalsPoint(const RlShaderGlobals *g)
{
    return g && g->P ? g->P : kOrigin;
}

// The anti-aliased cube look-up: the footprint from the reflected
// directions of the two neighbouring sub-pixel samples.
void AACubeSample(const RlEnvironmentMap *map, const RlShaderGlobals *g, const double *R, double scale,
                  double *colour)
{
    LiAAContext *context = LiAAContextGet();
    LtInt32 count = 0;
    double *points = nullptr, *normals = nullptr;
    LtStatus status = 0x20000102;
    if (context) {
        // Only the two neighbouring samples are wanted: the footprint
        // record answers its first two corners for the while.
        RlAAFootprint *footprint = RlAAFootprintOf(context);
        const LtInt32 before = footprint ? footprint->twoCornersOnly : 0;
        if (footprint)
            footprint->twoCornersOnly = 1;
        status = LiAAContextGetSPPCoordsPwN(context, &count, &points, &normals);
        if (footprint)
            footprint->twoCornersOnly = before;
    }
    if (status != 0 || count < 2 || !points || !normals) {
        Black(colour);
        return;
    }
    double u = 0, v = 0, L[3] = {0, 0, 0}, t = 0;
    int face;
    if (!map->fixed) {
        face = InfinityFace(R, &u, &v);
    } else {
        CubeLocal(map, GlobalsPoint(g), L);
        face = FixedFace(L, R, &u, &v, &t);
    }
    if (face < 0) {
        Black(colour);
        return;
    }
    const int axis = face / 2;
    const double plane = face % 2 ? -0.5 : 0.5;
    double du = 0, dv = 0;
    for (int k = 0; k < 2; ++k) {
        double Ri[3];
        LiReflect(Ri, g->I, normals + 3 * k);
        double ui = u, vi = v;
        if (!map->fixed) {
            // The centre's face row of the table, for the neighbour's
            // direction.
            if (Ri[axis] != 0)
                FaceRow(face, Ri, &ui, &vi);
        } else {
            double Li[3];
            CubeLocal(map, points + 3 * k, Li);
            if (Ri[axis] != 0) {
                const double ti = (plane - Li[axis]) / Ri[axis];
                const double H[3] = {Li[0] + ti * Ri[0], Li[1] + ti * Ri[1], Li[2] + ti * Ri[2]};
                FacePosition(face, H, &ui, &vi);
            }
        }
        du = std::max(du, std::fabs(u - ui));
        dv = std::max(dv, std::fabs(v - vi));
    }
    du = std::max(scale * du, 0.0005);
    dv = std::max(scale * dv, 0.0005);
    const RlTexture *tex = map->faces[face];
    if (!tex) {
        Black(colour);
        return;
    }
    if (IsTable(tex)) {
        AreaSample(tex, u - du, u + du, v - dv, v + dv, AreaThreshold(RlShadingContextGet()), colour);
        return;
    }
    FaceSample(map, tex, u, v, kHalfPi * std::max(2 * du, 2 * dv), true, colour);
}

void AASample(double *colour, RlEnvironmentMap *map, double scale)
{
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (!map || !g || !g->N) {
        Black(colour);
        return;
    }
    double R[3];
    LiReflect(R, g->I, g->N);
    if (map->type == kRlEnvironmentCube && (c->aaModeFlags & kAAEnvironment)) {
        AACubeSample(map, g, R, scale, colour);
        return;
    }
    Dispatch(map, GlobalsPoint(g), R, LiSurfaceCurvature() * scale, colour);
}

} // namespace

void LiEnvironmentSample(double *colour, RlEnvironmentMap *map, const double *position,
                         const double *direction, double footprint)
{
    if (!colour)
        return;
    Dispatch(map ? map : GlobalMap(), position ? position : kOrigin, direction, footprint, colour);
}

void LiSampleGlobalEnvironment(double *colour, const double *direction, double footprint)
{
    if (!colour)
        return;
    RlShadingContext *c = RlShadingContextGet();
    Dispatch(GlobalMap(), GlobalsPoint(c ? c->shaderGlobals : nullptr), direction, footprint, colour);
}

void LiAAEnvironmentSample(double *colour, RlEnvironmentMap *map, double scale)
{
    if (colour)
        AASample(colour, map ? map : GlobalMap(), scale);
}

void LiAASampleGlobalEnvironment(double *colour, double scale)
{
    if (colour)
        AASample(colour, GlobalMap(), scale);
}
