// Polygon construction from any bytes: indexed meshes (faces, loops and
// holes, shared and out-of-range indices, positions that are not finite)
// through LiPrimitiveCreateMesh, and random sequences of incremental
// construction calls in and out of order under the check and tolerance
// controls. No read outside memory, no hang, and every primitive made is
// freed. Runs on the real geometry module and primitive model.
#include "limemman.h"
#include "lipoly.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// The system is initialised first, then the modules are installed, and the start comes last. The
// constant answer lets a static variable run this once.
bool Start()
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryGeometry);
    LiInstallModule(LiEntryPolygons);
    LiSystemStart();
    return true;
}

struct Bytes
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    // Past the end it yields 0 and does not advance, so the decoders can ask for more than the
    // input holds.
    uint8_t Next() { return at < size ? data[at++] : 0; }
    // A coordinate: a quarter step from -32 to 31.75, or not finite.
    double Coordinate()
    {
        // Byte 4 gives 1.0, 127 gives 31.75 and 128 gives -32. As 254 and 255 are taken, -0.5 and
        // -0.25 never come up.
        const uint8_t c = Next();
        if (c == 255)
            return std::nan("");
        if (c == 254)
            return INFINITY;
        return double(int8_t(c)) / 4;
    }
};

void Controls(Bytes &in)
{
    LtData word{};
    word.type = LtTypeBitfield;
    // The mask keeps the two check flags, 2 for loops and 4 for polygons. Both controls are set
    // for every input, so no setting carries over from the one before.
    word.value.n32 = in.Next() & 6;
    LiControlSet(0x30002, &word);
    word.value.n32 = in.Next() & 1;
    LiControlSet(0x30003, &word);
}

void MeshFromBytes(Bytes &in)
{
    const LtNat32 vertices = in.Next() % 16 + 1;
    std::vector<double> points(3 * size_t(vertices));
    for (double &c : points)
        c = in.Coordinate();
    const LtNat32 faces = in.Next() % 8 + 1;
    const bool withLoops = in.Next() & 1;
    std::vector<LtNat32> loops(faces, 1);
    LtNat32 loopTotal = 0;
    for (LtNat32 &l : loops) {
        // A face may get 0 to 3 loops; without the loops array each face has exactly one.
        if (withLoops)
            l = in.Next() % 4;
        loopTotal += l;
    }
    // The spare element keeps the array from being empty when no face has a loop.
    std::vector<LtNat32> counts(loopTotal + 1);
    LtNat32 corners = 0;
    for (LtNat32 l = 0; l < loopTotal; ++l) {
        // Up to 8 corners, so degenerate loops of 0, 1 and 2 occur as well. The largest mesh has 8
        // faces * 3 loops * 8 corners = 192 corners.
        counts[l] = in.Next() % 9;
        corners += counts[l];
    }
    std::vector<LtNat32> indices(corners + 1);
    for (LtNat32 &i : indices) {
        const uint8_t b = in.Next();
        // Byte 255 becomes an index far beyond the vertices; all others are wrapped into range.
        i = b == 255 ? 0xFFFFFFFF : b % vertices;
    }
    const LtNat32 id = LI_PROP_VERT_WORLD;
    const double *data = points.data();
    LtPrimitive p = LiPrimitiveCreateMesh(faces, withLoops ? loops.data() : nullptr, counts.data(),
                                          indices.data(), 1, &id, &data);
    if (p)
        LiPrimitiveDestroy(p);
}

LtGenericPtr Key(Bytes &in)
{
    // Eight values, 0 being the null key, make repeated and unknown keys frequent.
    return reinterpret_cast<LtGenericPtr>(uintptr_t(in.Next() % 8));
}

void CallsFromBytes(Bytes &in)
{
    // A primitive property sits among the vertex ones to try an id that does not belong to a
    // vertex.
    static const LtNat32 kIds[4] = {LI_PROP_VERT_TEXCOORDS, LI_PROP_VERT_COVERT, LI_PROP_VERT_COLOUR,
                                    LI_PROP_PRIM_BOUNDS};
    // Static, so the pointer put into a value below stays valid after the call.
    static double values[8] = {0.5, 0.25, 0.125, 1, 2, 3, 4, 5};
    // Type 5 is refused and leaves no construction open, so the calls after it run against an idle
    // state.
    LiPrimitiveBeginPolygonal(in.Next() % 6);
    while (in.More()) {
        // Values 0 to 13 each pick a call and 14 falls to the default, which ends the construction
        // and begins another.
        switch (in.Next() % 15) {
        case 0: {
            LtGenericPtr key = Key(in);
            // Braced initialisers are evaluated left to right, so the bytes are read as x, y, z.
            LtPoint at = {in.Coordinate(), in.Coordinate(), in.Coordinate()};
            if (in.Next() & 1) {
                LtVector n = {in.Coordinate(), in.Coordinate(), in.Coordinate()};
                LiPolygonalAddNewVertex(key, &at, &n);
            } else {
                LiPolygonalAddNewVertex(key, &at, nullptr);
            }
            break;
        }
        case 1:
            LiPolygonalAddVertexRef(Key(in));
            break;
        case 2:
            LiPolygonalBeginPolygon();
            break;
        case 3:
            LiPolygonalEndPolygon();
            break;
        case 4:
            LiPolygonalBeginLoop();
            break;
        case 5:
            LiPolygonalEndLoop();
            break;
        case 6:
            LiPolygonalBeginAddVertices();
            break;
        case 7:
            LiPolygonalEndAddVertices();
            break;
        case 8: {
            LtNat32 ids[3];
            // A count of 0 leaves ids unfilled, but the call turns it down before reading them.
            const LtNat32 count = in.Next() % 3;
            for (LtNat32 i = 0; i < count; ++i)
                ids[i] = kIds[in.Next() % 4];
            LiPolygonalSetProperties(count, ids);
            break;
        }
        case 9: {
            LtGenericPtr key = Key(in);
            LtData value{};
            value.type = 14;
            value.value.ptr = values;
            LiPolygonalAddVertexData(key, kIds[in.Next() % 4], &value);
            break;
        }
        case 10: {
            // Read into a variable first because the order in which arguments are evaluated is not
            // fixed, and an input must always decode the same way.
            LtGenericPtr key = Key(in);
            LiPolygonalSetCovert(key, Key(in));
            break;
        }
        case 11:
            LiPolygonalBeginEdges();
            break;
        case 12: {
            LtGenericPtr a = Key(in), b = Key(in);
            LiPolygonalSetEdgeFlag(a, b, in.Next());
            break;
        }
        case 13:
            LiPolygonalEndEdges();
            break;
        default:
            if (LtPrimitive p = LiPrimitiveEndPolygonal())
                LiPrimitiveDestroy(p);
            LiPrimitiveBeginPolygonal(in.Next() % 6);
            break;
        }
    }
    // Ends whatever the last call left open; a primitive handed out belongs to this function.
    if (LtPrimitive p = LiPrimitiveEndPolygonal())
        LiPrimitiveDestroy(p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Initialised on the first input only, so all inputs share one started system.
    static bool started = Start();
    (void)started;
    Bytes in{data, size};
    // Byte 0 picks the path by its lowest bit, bytes 1 and 2 set the controls, and the rest feeds
    // the chosen path.
    const uint8_t mode = in.Next();
    Controls(in);
    if (mode & 1)
        CallsFromBytes(in);
    else
        MeshFromBytes(in);
    return 0;
}
