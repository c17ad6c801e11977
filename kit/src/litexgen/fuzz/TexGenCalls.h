// Random texture generation runs: controls from the input (texel sizes of
// every kind, limits, flags, minimum pixels, extents, and a base name of
// any bytes below the caller's folder), a scene of quads and triangles
// with degenerate and far-off corners, some of them in a group, then
// generate, generate again and restore. Every pass answers a known
// status, and the restore gives back the very primitive list the run began
// with.
#pragma once

#include "ligeom.h"
#include "lipoly.h"
#include "lishader.h"
#include "litexgen.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

struct TexGenReader
{
    const uint8_t *data;
    size_t size;
    uint8_t Byte()
    {
        if (!size)
            return 0;
        --size;
        return *data++;
    }
};

inline bool TexGenKnownStatus(LtStatus s)
{
    switch (s) {
    case 0:
    case 0x40000012:
    case 0x40000002:
    case 0x40000006:
    case 0x20000002:
    case 0x20000000:
        return true;
    default:
        // A render's own failure statuses carry bit 0x02.
        return (s & 2) != 0;
    }
}

inline std::vector<LtPrimitive> TexGenListed()
{
    std::vector<LtPrimitive> out;
    auto *ring = reinterpret_cast<RlGenericReference *>(LiPrimitiveListGet());
    if (!ring)
        return out;
    RlGenericReference *n = ring->next;
    do {
        out.push_back(static_cast<LtPrimitive>(n->data));
        n = n->next;
    } while (n != ring->next && out.size() < 4096);
    return out;
}

// One run in `folder` (which must exist); false when a status or the
// restored list is wrong.
inline bool RlRunTexGenCalls(const std::string &folder, LtMaterial material, const uint8_t *data, size_t size)
{
    TexGenReader in{data, size};
    const double reals[] = {0.0, 0.05, 0.25, 1.0, 1e-9, -1.0, 1e30, std::numeric_limits<double>::quiet_NaN()};
    auto real = [&](LtNat32 code) {
        LtData v{};
        v.type = LtTypeFloat;
        v.value.d = reals[in.Byte() % 8];
        LiControlSet(code, &v);
    };
    real(kRlTexGenTexelSize);
    real(kRlTexGenMaximumExtent);
    const LtData limit = RlDataNat32(in.Byte() % 4);
    LiControlSet(kRlTexGenPrimitiveLimit, &limit);
    const LtData pixels = RlDataNat32(LtNat32(in.Byte()) * 4);
    LiControlSet(kRlTexGenMinimumPixels, &pixels);
    for (LtNat32 code : {kRlTexGenSquare, kRlTexGenPowerOfTwo, kRlTexGenListOrder}) {
        const LtData flag = RlDataNat32(in.Byte() & 1, LtTypeBoolean);
        LiControlSet(code, &flag);
    }
    const LtData keep = RlDataNat32(0, LtTypeBoolean);
    LiControlSet(kRlTexGenDestroySources, &keep);
    std::string base = folder + "/";
    const char alphabet[] = "ab./%d\\ -_~\x01\xff";
    for (size_t i = 0, n = in.Byte() % 12; i < n; ++i)
        base += alphabet[in.Byte() % (sizeof alphabet - 1)];
    const LtData name = RlDataText(base.c_str());
    LiControlSet(kRlTexGenBaseName, &name);

    std::vector<LtPrimitive> made;
    const double corners[] = {0, 1, 0.5, -2, 1e-7, 3, 1e6};
    for (size_t k = 0, n = 1 + in.Byte() % 4; k < n; ++k) {
        const LtNat32 count = 3 + in.Byte() % 2;
        std::vector<double> positions;
        for (LtNat32 i = 0; i < count * 3; ++i)
            positions.push_back(corners[in.Byte() % 7]);
        std::vector<LtNat32> indices;
        for (LtNat32 i = 0; i < count; ++i)
            indices.push_back(i);
        const LtNat32 ids[1] = {LI_PROP_VERT_WORLD};
        const double *values[1] = {positions.data()};
        LtPrimitive p = LiPrimitiveCreateMesh(1, nullptr, &count, indices.data(), 1, ids, values);
        if (p) {
            LiPrimitiveSetMaterial(p, material);
            made.push_back(p);
        }
    }
    // The first few meshes may go into a group that the list holds in
    // their place.
    std::vector<LtPrimitive> entries = made;
    LtPrimitive group = nullptr;
    if (const size_t grouped = made.empty() ? 0 : in.Byte() % (made.size() + 1); grouped > 0) {
        LtReference *members = LiPrimitiveListCreate(LtNat32(grouped), made.data());
        group = members ? LiPrimitiveCreateGroup(members) : nullptr;
        if (members)
            LiPrimitiveReferenceDestroy(members, 0);
        if (group) {
            entries.erase(entries.begin(), entries.begin() + std::ptrdiff_t(grouped));
            entries.insert(entries.begin(), group);
        }
    }
    LtReference *list =
        entries.empty() ? nullptr : LiPrimitiveListCreate(LtNat32(entries.size()), entries.data());
    LiPrimitiveListSet(list);
    const std::vector<LtPrimitive> before = TexGenListed();
    bool ok = true;
    for (int pass = 0, passes = 1 + in.Byte() % 2; pass < passes; ++pass)
        ok = ok && TexGenKnownStatus(LiExecute(kRlTexGenGenerate));
    ok = ok && LiExecute(kRlTexGenRestore) == 0;
    ok = ok && TexGenListed() == before;
    LiPrimitiveListSet(nullptr);
    if (list)
        LiPrimitiveReferenceDestroy(list, 0);
    if (group)
        LiPrimitiveDestroy(group);
    for (LtPrimitive p : made)
        LiPrimitiveDestroy(p);
    return ok;
}
