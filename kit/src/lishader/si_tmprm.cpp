// Texture-map derivatives of a primitive's polygon, read from its vertex
// ring.
#include "si_tmprm.h"
#include "si_tmder.h"

#include <cmath>
#include <cstring>
#include <vector>

// The primitive model's services: every program that links the shading
// module links the primitive model too.
struct _LtPrimitive;
LI_EXPORT int32_t LiContentsFindOffset(_LtContents *contents, LtNat32 id);
LI_EXPORT LtStatus LiPolygonGetProperty(_LtPrimitive *primitive, void *polygon, LtNat32 id, LtData *value);
LI_EXPORT void *RlGeomKeyFind(LtNat32 key, LtNat32 kind);
LI_EXPORT _LtContents *LiPrimitiveGetContents(_LtPrimitive *primitive);

namespace
{

// The low digit a is 8 + 2, so this status has bit 2 set and the status & 2 tests below catch it
// together with a plain 2.
constexpr LtStatus kDegenerate = 0x2000000a;
constexpr LtNat32 kPropPolygonRing = 514, kPropPosition = 1025, kPropTexture = 1034;
// Handle-key kind of a reference ring, known by its last node.
constexpr LtNat32 kRingKey = 5;
// A ring longer than this is taken as damaged: the walk stops there.
constexpr size_t kMaximumVertices = 1u << 16;

// The polygon's vertices' positions and texture coordinates in ring
// order; false when the polygon or its contents do not carry them.
bool ReadVertices(_LtContents *contents, void *polygon, std::vector<double> &positions,
                  std::vector<double> &texture)
{
    // Both vectors are appended to and never cleared, so callers pass empty ones. A false answer
    // after the walk leaves the one or two vertices found so far in them.
    if (!contents || !polygon)
        return false;
    // A negative offset means the contents do not carry that property. Both offsets are checked
    // before the walk because each is added to the vertex pointers as it stands.
    const int32_t position = LiContentsFindOffset(contents, kPropPosition);
    const int32_t coords = LiContentsFindOffset(contents, kPropTexture);
    if (position < 0 || coords < 0)
        return false;
    LtData value{};
    if ((LiPolygonGetProperty(nullptr, polygon, kPropPolygonRing, &value) & 2) || !value.value.ptr)
        return false;
    // The property's pointer leads to the ring's handle key, not to the ring itself. The bytes are
    // copied out, so the pointer needs no particular alignment, and key 0 is taken as no ring
    // without a lookup.
    LtNat32 key = 0;
    std::memcpy(&key, value.value.ptr, sizeof key);
    auto *last = key ? static_cast<RlGenericReference *>(RlGeomKeyFind(key, kRingKey)) : nullptr;
    if (!last || !last->next)
        return false;
    // The key finds the last node, so the ring's first vertex is the one after it. Starting there
    // keeps ring order, which decides the triangle the derivatives are fitted to.
    RlGenericReference *node = last->next;
    // The body runs before the test because the walk starts on the very node that ends it. Nodes
    // without data are passed over and add no vertex; a null link also ends the walk.
    do {
        if (const auto *v = static_cast<const char *>(node->data)) {
            double p[3], st[2];
            std::memcpy(p, v + position, sizeof p);
            std::memcpy(st, v + coords, sizeof st);
            positions.insert(positions.end(), p, p + 3);
            texture.insert(texture.end(), st, st + 2);
        }
        node = node->next;
    } while (node && node != last->next && texture.size() / 2 < kMaximumVertices);
    // Two doubles are kept per vertex, so 6 means three vertices, the least that make a triangle.
    return texture.size() >= 6;
}

} // namespace

LtStatus RlPrimitiveTexDerivsCompute(_LtContents *contents, void *polygon, const double normal[3],
                                     double dPds[3], double dPdt[3], double *lengthS, double *lengthT,
                                     LtNat32 *flip)
{
    std::vector<double> positions, texture;
    if (!normal || !ReadVertices(contents, polygon, positions, texture))
        return kDegenerate;
    return RlTexDerivsFromVertices(static_cast<LtNat32>(texture.size() / 2), positions.data(), texture.data(),
                                   normal, dPds, dPdt, lengthS, lengthT, flip);
}

LtStatus RlPrimitiveTexMapCompute(_LtContents *contents, void *polygon, double map[9])
{
    std::vector<double> positions, texture;
    if (!map || !ReadVertices(contents, polygon, positions, texture))
        return kDegenerate;
    // Local copies: RlTexMapFromTriangle may shift the positions it is given in place.
    double triangle[9], coords[9];
    LtNat32 constant = 0;
    if (LtStatus s = RlTexTriangleGather(static_cast<LtNat32>(texture.size() / 2), positions.data(),
                                         texture.data(), triangle, coords, &constant))
        return s;
    // Bits 1 and 2 together mean that neither s nor t changes over the triangle, so there is
    // nothing to fit. With only one of them constant (1 or 2) the fit is still tried.
    if (constant == 3)
        return kDegenerate;
    return RlTexMapFromTriangle(triangle, coords, map);
}

namespace
{

// The map fitted to one triangle and its derivatives at the first vertex:
// the unit directions, written to dPds and dPdt, and their lengths.
LtStatus TriangleDerivatives(const double positions[9], const double texture[9], const double normal[3],
                             double dPds[3], double dPdt[3], double *lengthS, double *lengthT)
{
    // The caller's positions are const and the fit may shift its input, so it works on this copy.
    double p[9], map[9] = {};
    std::memcpy(p, positions, sizeof p);
    LtStatus status = RlTexMapFromTriangle(p, texture, map);
    if (status & 2)
        return status;
    // The fit may have moved the positions; the map holds for the moved ones.
    double at[3] = {p[0], p[1], p[2]};
    // Bits of the fit's status without bit 2 are not failures; they are carried into the answer
    // beside the status of the evaluation.
    return status |
           RlTexMapDerivatives(map, at, texture[0], texture[1], normal, dPds, dPdt, lengthS, lengthT);
}

void Scaled(const double direction[3], double length, double *out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = direction[i] * length;
}

} // namespace

LtStatus RlTriangleTexDerivs(const double *positions, const double *texCoords, double **out)
{
    // out[0] and out[1] must each point to room for three doubles owned by the caller. They are
    // written only at the very end, so a failure leaves them as they were.
    if (!positions || !texCoords || !out || !out[0] || !out[1])
        return 2;
    // The normal is the cross product of the two edges from the first vertex. For (0,0,0),
    // (2,0,0), (0,2,0) it is (0,0,4), of length 4, which becomes (0,0,1).
    const double *p0 = positions, *p1 = positions + 3, *p2 = positions + 6;
    double e1[3], e2[3];
    for (int i = 0; i < 3; ++i)
        e1[i] = p1[i] - p0[i], e2[i] = p2[i] - p0[i];
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                   e1[0] * e2[1] - e1[1] * e2[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Written as a negated comparison so that a NaN length is refused along with 0, which is what
    // vertices on one line give. An infinite length could not be divided out to a unit normal.
    if (!(length > 0) || !std::isfinite(length))
        return kDegenerate;
    for (double &c : n)
        c /= length;
    const double texture[9] = {texCoords[0], texCoords[1], 1, texCoords[2], texCoords[3], 1,
                               texCoords[4], texCoords[5], 1};
    double dPds[3], dPdt[3], ls = 0, lt = 0;
    const LtStatus status = TriangleDerivatives(positions, texture, n, dPds, dPdt, &ls, &lt);
    if (status & 2)
        return status;
    // A unit direction (1,0,0) with length 2 is written as (2,0,0), the movement for one whole
    // unit of s.
    Scaled(dPds, ls, out[0]);
    Scaled(dPdt, lt, out[1]);
    return status;
}

LtStatus RlVertexRingTexDerivs(RlGenericReference *first, const double normal[3], int32_t positionOffset,
                               int32_t textureOffset, RlTexDerivsRecord *derivatives, LtInt32 *valid)
{
    // The offsets are looked at before the pointers, and neither refusal writes valid, so callers
    // must read the status before they read valid.
    if (positionOffset < 0 || textureOffset < 0)
        return 0x20000012;
    if (!normal || !derivatives || !valid)
        return 2;
    *valid = 0;
    double positions[9], texture[9];
    RlGenericReference *node = first;
    for (int k = 0; k < 3; ++k, node = node->next) {
        // Coming back to the first node at k = 1 or 2 means the ring has only one or two vertices.
        // That is not an error here: the answer is 0 and valid stays 0.
        if (!node || !node->data || (k > 0 && node == first))
            return 0;
        const auto *v = static_cast<const char *>(node->data);
        std::memcpy(positions + 3 * k, v + positionOffset, 3 * sizeof(double));
        std::memcpy(texture + 3 * k, v + textureOffset, 2 * sizeof(double));
        texture[3 * k + 2] = 1;
    }
    const LtStatus status =
        TriangleDerivatives(positions, texture, normal, derivatives[0].direction, derivatives[1].direction,
                            &derivatives[0].length, &derivatives[1].length);
    // On failure valid is still 0, though the two records may already be partly written. Their
    // flip fields are not touched by this function in any case.
    if (status & 2)
        return status;
    *valid = 1;
    return status;
}

LtStatus RlPrimitiveTexDerivsGet(_LtPrimitive *primitive, void *polygon, const double normal[3],
                                 RlTexDerivsRecord *dPds, RlTexDerivsRecord *dPdt)
{
    if (!primitive || !polygon || !normal || !dPds || !dPdt)
        return 2;
    // Starts at 0 so that both records get a defined flip even when the computation fails before
    // it sets one.
    LtNat32 flip = 0;
    const LtStatus status =
        RlPrimitiveTexDerivsCompute(LiPrimitiveGetContents(primitive), polygon, normal, dPds->direction,
                                    dPdt->direction, &dPds->length, &dPdt->length, &flip);
    dPds->flip = dPdt->flip = static_cast<LtInt32>(flip);
    return status;
}
