// The "default" vertex shader: fills the shader globals from one vertex of
// the current primitive (position in world and object space, colour,
// normal, u and v, derivatives, texture coordinates and curvatures).
//
// Vertex properties sit at the byte offsets the globals record for the
// current primitive (-1 when the primitive has none). Values are copied
// into the globals' own storage rather than pointed at, so a shader that
// writes N or Ci (a displacement does) never changes the primitive.
#include "si_spipe.h"

#include <cstring>

namespace
{

constexpr LtNat32 kDefaultVersion = 0x07010300;
// Primitive flags: positions already in object space, and a primitive
// whose normals turn round with the reverse flag.
constexpr LtNat32 kPrimitiveObjectSpace = 0x20000000, kPrimitiveReversible = 0x40;

typedef void (*TransformPointFunc)(double *out, const double *in, void *transform);
// The place of the inverse point transform among the transform services.
constexpr int kTransformPointHook = 4;

LtStatus Empty(void *)
{
    return 0;
}

// The property's address in the vertex, or null when it has none.
char *Property(const RlShaderGlobals *g, char *vertex, RlVertexProperty property)
{
    const LtInt32 offset = g->vertexOffsets[property];
    return offset >= 0 ? vertex + offset : nullptr;
}

// Reads n doubles of a property; false (and out untouched) without it.
bool Read(const RlShaderGlobals *g, char *vertex, RlVertexProperty property, double *out, size_t n)
{
    const char *at = Property(g, vertex, property);
    if (!at)
        return false;
    std::memcpy(out, at, n * sizeof(double));
    return true;
}

double ReadOr(const RlShaderGlobals *g, char *vertex, RlVertexProperty property, double fallback)
{
    double value = fallback;
    Read(g, vertex, property, &value, 1);
    return value;
}

} // namespace

LtStatus RlDefaultVertexShade(LtShaderPrototype, RlShaderGlobals *g, void *, void *vertexData)
{
    if (!g || !vertexData)
        return 0;
    auto *vertex = static_cast<char *>(vertexData);
    RlShadingContext *c = g->context;
    double pw[3] = {0, 0, 0};
    Read(g, vertex, kRlVertexPosition, pw, 3);
    g->Pw = g->storagePw;
    g->P = g->storageP;
    for (int i = 0; i < 3; ++i)
        g->Pw[i] = g->P[i] = pw[i];
    auto toObject =
        c ? reinterpret_cast<TransformPointFunc>(c->transformServices[kTransformPointHook]) : nullptr;
    if (g->transform && !(g->primitiveFlags & kPrimitiveObjectSpace) && toObject)
        toObject(g->P, pw, g->transform);
    const double unscaled[3] = {g->P[0], g->P[1], g->P[2]};
    if (g->scale != 1.0) {
        for (int i = 0; i < 3; ++i) {
            g->P[i] *= g->scale;
            g->Pm[i] = pw[i] * g->scale;
        }
    } else {
        for (int i = 0; i < 3; ++i)
            g->Pm[i] = pw[i];
    }
    if (Read(g, vertex, kRlVertexColour, g->storageCi, 3))
        g->Ci = g->storageCi;
    double n[3];
    if (Read(g, vertex, kRlVertexNormal, n, 3)) {
        const bool flip = g->reverse && (g->primitiveFlags & kPrimitiveReversible);
        for (int i = 0; i < 3; ++i)
            g->storageN[i] = flip ? -n[i] : n[i];
    } else {
        for (int i = 0; i < 3; ++i)
            g->storageN[i] = g->Ng[i];
    }
    g->N = g->storageN;
    double uv[2] = {0, 0}, duv[2] = {1.0, 1.0};
    Read(g, vertex, kRlVertexUV, uv, 2);
    Read(g, vertex, kRlVertexDuDv, duv, 2);
    g->u = uv[0];
    g->v = uv[1];
    g->du = duv[0];
    g->dv = duv[1];
    if (char *d = Property(g, vertex, kRlVertexDPduDPdv)) {
        g->dPdu = reinterpret_cast<double *>(d);
        g->dPdv = reinterpret_cast<double *>(d) + 3;
    } else if (c) {
        g->dPdu = c->defaultDerivativeU;
        g->dPdv = c->defaultDerivativeV;
    }
    g->dPds = g->storageDPds;
    g->dPdt = g->storageDPdt;
    double st[2];
    if (Read(g, vertex, kRlVertexTextureCoordinates, st, 2)) {
        g->s = st[0];
        g->t = st[1];
    } else {
        g->ds = g->dt = 1.0;
        g->s = unscaled[0];
        g->t = -unscaled[1];
    }
    g->kgauss = ReadOr(g, vertex, kRlVertexGaussian, 0);
    g->kmean = ReadOr(g, vertex, kRlVertexMean, 0);
    g->kabs = ReadOr(g, vertex, kRlVertexAbsolute, 0);
    g->kmin = ReadOr(g, vertex, kRlVertexMinimum, 0);
    g->kmax = ReadOr(g, vertex, kRlVertexMaximum, 0);
    return 0;
}

LtStatus rls_default_vertex(void)
{
    static const LtNat32 kFlags[8] = {3, 0, 4, 0x440023, 0, 1, 0, 0};
    static const char *const kGlobals[] = {"Ci", "Pw", "P",    "Ng",   "N",  "s",  "t",  "dPds", "dPdt",
                                           "u",  "v",  "dPdu", "dPdv", "du", "dv", "ds", "dt",   "Pm"};
    const LtFunc shade = reinterpret_cast<LtFunc>(RlDefaultVertexShade);
    const RlBuiltInEntry entries[] = {{2, shade}, {3, shade}, {4, reinterpret_cast<LtFunc>(Empty)}};
    return RlBuiltInPrototypeRegister({.shaderClass = kRlVertexClass,
                                       .name = "default",
                                       .version = kDefaultVersion,
                                       .globals = kGlobals,
                                       .globalCount = sizeof kGlobals / sizeof kGlobals[0],
                                       .defaultFlags = kFlags,
                                       .entries = entries,
                                       .entryCount = sizeof entries / sizeof entries[0]});
}
