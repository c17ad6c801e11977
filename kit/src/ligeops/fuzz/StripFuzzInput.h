// Triangle meshes from any bytes, for the strips' fuzz target and the test
// that replays its seeds. Byte 0: the strip options (control 0x16000E, low
// four bits), bit 4 the alternative grower, bit 5 gives the vertices their
// canonical vertices (covert) from the bytes, bit 6 makes every fifth
// polygon a quadrilateral; bytes 1-2: the vertex count (at most 2,000);
// bytes 3-4: the polygon count (at most 4,000); then one 16-bit word per
// corner (taken modulo the vertex count: repeated corners, edges of three
// or more triangles and triangles twice all come out), then with bit 5 one
// word per vertex naming its canonical vertex. Strips are built twice and
// walked: every strip corner must be one of the primitive's vertices and
// the strips hold at most the triangles given. Answers whether that held
// and every status was one the calls give.
#pragma once

#include "ge_model.h"
#include "ligeops.h"
#include "lipoly.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace stripfuzz
{

inline bool StripBytes(const uint8_t *data, size_t size)
{
    if (size < 5)
        return true;
    const uint8_t mode = data[0];
    size_t vertices = size_t(data[1]) | size_t(data[2]) << 8, polygons = size_t(data[3]) | size_t(data[4])
                                                                                               << 8;
    vertices = vertices > 2000 ? 2000 : vertices;
    polygons = polygons > 4000 ? 4000 : polygons;
    if (vertices == 0 || polygons == 0)
        return true;
    size_t at = 5;
    auto word = [&]() -> size_t {
        if (at + 2 > size) {
            at = size;
            return 0;
        }
        const size_t w = size_t(data[at]) | size_t(data[at + 1]) << 8;
        at += 2;
        return w;
    };
    std::vector<double> xyz(vertices * 3);
    for (size_t i = 0; i < vertices; ++i)
        xyz[3 * i] = double(i % 37), xyz[3 * i + 1] = double(i / 37), xyz[3 * i + 2] = double(i % 5);
    std::vector<LtNat32> counts(polygons), indices;
    size_t triangles = 0;
    for (size_t k = 0; k < polygons; ++k) {
        counts[k] = (mode & 0x40) && k % 5 == 4 ? 4 : 3;
        triangles += counts[k] == 3;
        for (LtNat32 c = 0; c < counts[k]; ++c)
            indices.push_back(LtNat32(word() % vertices));
    }
    LtData v{};
    v.type = LtTypeBitfield;
    v.value.n32 = mode & 0xF;
    LiControlSet(0x16000E, &v);
    v.type = LtTypeBoolean;
    v.value.n32 = (mode >> 4) & 1;
    LiControlSet(0x160008, &v);
    const LtNat32 world = LI_PROP_VERT_WORLD;
    const double *values = xyz.data();
    LtPrimitive p =
        LiPrimitiveCreateMesh(LtNat32(polygons), nullptr, counts.data(), indices.data(), 1, &world, &values);
    if (!p)
        return true;
    bool known = true;
    if (mode & 0x20) {
        const LtNat32 covert = LI_PROP_VERT_COVERT;
        if (LtContents wider = LiContentsUnion(LiPrimitiveGetContents(p), 1, &covert))
            LiPrimitiveSetContents(p, wider);
        std::vector<void *> all;
        void *first = RlModelFirst(p, LI_PROP_PRIM_VERTS);
        for (void *r = first; r && all.size() < vertices;) {
            all.push_back(r);
            r = RlModelNext(p, r, LI_PROP_VERT_NEXT);
            if (r == first)
                break;
        }
        for (void *r : all)
            RlModelSetLink(p, r, covert, all[word() % all.size()]);
    }
    for (int pass = 0; pass < 2 && known; ++pass) {
        const LtStatus s = LiPrimitiveTriMesh(p);
        known = s == 0 || s == 0x40000006;
        std::unordered_set<void *> own;
        void *first = RlModelFirst(p, LI_PROP_PRIM_VERTS);
        for (void *r = first; r && own.size() <= vertices;) {
            own.insert(r);
            r = RlModelNext(p, r, LI_PROP_VERT_NEXT);
            if (r == first)
                break;
        }
        size_t held = 0;
        for (_LtTriStrip *st = LiTriMeshGetTriStrip(LiPrimitiveGetTriMesh(p)); st && known;
             st = LiTriStripGetNext(st)) {
            auto *head = reinterpret_cast<RlGenericReference *>(LiTriStripGetFirstVertex(st));
            size_t n = 0;
            for (RlGenericReference *r = head; r && known;) {
                known = own.count(r->data) > 0;
                ++n;
                r = r->next;
                if (r == head)
                    break;
            }
            known = known && n >= 3;
            held += n - 2;
        }
        known = known && held <= triangles;
    }
    LiPrimitiveDestroy(p);
    return known;
}

} // namespace stripfuzz
