// Object streams and tag archives of primitives with triangle meshes from
// any bytes, for the mesh stream fuzz target and the test that replays its
// seeds. Bytes opening with markup are a text archive, with the binary
// archive's mark a binary one, else an object stream; a primitive read back has its strips walked: every strip
// corner must be one of the primitive's own vertices (a polygon corner)
// and each strip a ring that comes round. Answers whether that held.
#pragma once

#include "ge_model.h"
#include "liiomgr.h"
#include "LcArchiveValue.h"
#include "LcDataSource.h"
#include "ligeops.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_set>

LcDataSource *RlArchiveMemorySourceCreate(int text);
LcDataSource *RlArchiveDataSourceRelease(LcDataSource *source);
LtStatus RlArchiveReadValue(LcDataSource *source, RlArchiveValue *out);
LtStatus RlArchiveValueFree(RlArchiveValue *record);

namespace meshstreamfuzz
{

// Permutation seeds of the object stream, the same for every run.
inline void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = i * 2654435761u + 7;
}

inline bool StripsWhole(LtPrimitive p)
{
    std::unordered_set<void *> own;
    void *entry = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    size_t polygons = 0;
    for (void *polygon = entry; polygon && polygons < 1000000; ++polygons) {
        RlGenericReference *ring = RlPolygonRing(p, polygon);
        for (RlGenericReference *n = ring ? ring->next : nullptr; n;) {
            own.insert(n->data);
            n = n->next;
            if (n == ring->next)
                break;
        }
        polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT);
        if (polygon == entry)
            break;
    }
    size_t strips = 0;
    for (_LtTriStrip *s = LiTriMeshGetTriStrip(LiPrimitiveGetTriMesh(p)); s; s = LiTriStripGetNext(s)) {
        if (++strips > 1000000)
            return false;
        auto *first = reinterpret_cast<RlGenericReference *>(LiTriStripGetFirstVertex(s));
        size_t corners = 0;
        for (RlGenericReference *n = first; n;) {
            if (!own.count(n->data) || ++corners > 10000000)
                return false;
            n = n->next;
            if (n == first)
                break;
        }
    }
    return true;
}

// The objects of a tag archive in memory: the primitives among them must
// have whole strips.
inline bool MeshArchiveBytes(const uint8_t *data, size_t size, bool text)
{
    LcDataSource *source = RlArchiveMemorySourceCreate(text);
    if (!source)
        return true;
    bool whole = true;
    if (source->Write(data, LtNat32(size)) == 0 && source->CloseWriting() == 0)
        for (int i = 0; i < 4; ++i) {
            RlArchiveValue read{};
            if (RlArchiveReadValue(source, &read) != 0 || !read.value) {
                RlArchiveValueFree(&read);
                break;
            }
            if (read.code == 0x20001) {
                auto p = static_cast<LtPrimitive>(read.value);
                whole = whole && StripsWhole(p);
                LiPrimitiveDestroy(p);
            } else {
                RlArchiveValueFree(&read);
            }
        }
    RlArchiveDataSourceRelease(source);
    return whole;
}

inline bool MeshStreamBytes(const uint8_t *data, size_t size)
{
    if (size > 0 && size < 0xFFFFFF && data[0] == '<')
        return MeshArchiveBytes(data, size, true);
    if (size >= 5 && size < 0xFFFFFF && std::memcmp(data, "LiRLA", 5) == 0)
        return MeshArchiveBytes(data, size, false);
    FILE *f = std::tmpfile();
    if (!f)
        return true;
    if (size)
        std::fwrite(data, 1, size, f);
    std::rewind(f);
    bool whole = true;
    if (LiObjectOpen(f, 1) == 0) {
        for (int i = 0; i < 2; ++i)
            if (LtPrimitive p = LiPrimitiveRead(f)) {
                whole = whole && StripsWhole(p);
                LiPrimitiveDestroy(p);
            }
        LiObjectClose(f);
    }
    std::fclose(f);
    return whole;
}

} // namespace meshstreamfuzz
