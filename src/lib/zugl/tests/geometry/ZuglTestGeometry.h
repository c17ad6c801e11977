// A small concrete vertex array for the drawing-layer tests: a list of
// indexed triangles, lines, points and snap points over the array's data
// sets, replayed by the generator in runs of one kind. It can be
// registered as a persistent class so that vertex arrays round-trip.
#pragma once

#include <vector>

#include "geometry/ZuglSimplePrimitives.h"
#include "geometry/ZuglVertexArray.h"
#include "geometry/ZuglVertexArrayContext.h"
#include "state/ZuglContext.h"
#include "vertex/ZuglColorSet.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglNormalSet.h"
#include "vertex/ZuglTexCoordSet.h"

class ZuglTestIndexedArray : public ZuglVertexArray
{
public:
    struct Primitive
    {
        ZuglContext::PrimitiveFlags kind;
        int index[3];
    };

    ZuglTestIndexedArray() = default;

    static int m_class_type;
    static void *ZuglCreateStub(LcUReadStream *, int)
    {
        return static_cast<ZuglNode *>(new ZuglTestIndexedArray);
    }
    static void Register()
    {
        RegisterSubClass(&m_class_type, "ZuglTestIndexedArray", ZuglVertexArray::GetClassType(),
                         &ZuglCreateStub);
    }
    static void Unregister() { UnregisterSubClass(&m_class_type); }
    int GetType() const override { return m_class_type ? m_class_type : ZuglVertexArray::GetType(); }

    void AddTriangle(int a, int b, int c) { m_prims.push_back({ZuglContext::eTRIANGLE_STRIPS, {a, b, c}}); }
    void AddLine(int a, int b) { m_prims.push_back({ZuglContext::eLINE_STRIPS, {a, b, 0}}); }
    void AddPoint(int a) { m_prims.push_back({ZuglContext::ePOINTS, {a, 0, 0}}); }
    void AddSnapPoint(int a) { m_prims.push_back({ZuglContext::eSNAP_POINTS, {a, 0, 0}}); }

    // With this set, WriteContents swaps the coordinate and normal slots, as
    // a damaged document would hold them.
    int m_swap_on_write = 0;
    void WriteContents(LcUWriteStream *stream) const override
    {
        if (!m_swap_on_write) {
            ZuglVertexArray::WriteContents(stream);
            return;
        }
        ZuglNode::Write(stream, GetNormalSet());
        ZuglNode::Write(stream, GetTexCoordSet());
        ZuglNode::Write(stream, GetCoordSet());
        ZuglNode::Write(stream, GetColorSet());
    }

    // Generator contract: one array context with the sink's properties, one
    // BeginIndexed per run of a kind (each closed by EndIndexed).
    void GenerateSimplePrimitives(ZuglSimplePrimitives *sink) const override
    {
        ZuglVertexArrayContext arrays;
        InitArrayContext(&arrays, sink->GetVertexProps());
        if (!arrays.GetCoord3f() || m_prims.empty())
            return;
        size_t i = 0;
        while (i < m_prims.size()) {
            ZuglContext::PrimitiveFlags kind = m_prims[i].kind;
            sink->BeginIndexed(kind, &arrays, 0, arrays.GetArraySize());
            for (; i < m_prims.size() && m_prims[i].kind == kind; ++i) {
                const int *x = m_prims[i].index;
                switch (kind) {
                case ZuglContext::eTRIANGLE_STRIPS:
                    sink->IndexedTriangle(x[0], x[1], x[2]);
                    break;
                case ZuglContext::eLINE_STRIPS:
                    sink->IndexedLine(x[0], x[1]);
                    break;
                case ZuglContext::ePOINTS:
                    sink->IndexedPoint(x[0]);
                    break;
                default:
                    sink->IndexedSnapPoint(x[0]);
                    break;
                }
            }
            sink->EndIndexed();
        }
    }

protected:
    ~ZuglTestIndexedArray() override = default;

private:
    std::vector<Primitive> m_prims;
};

inline int ZuglTestIndexedArray::m_class_type = 0;

// A coordinate set with the given points.
inline ZuglCoordSet3f *MakeCoords(std::initializer_list<ZuglVec3f> points)
{
    ZuglCoordSet3f *set = new ZuglCoordSet3f;
    set->Coord().SetNum((int)points.size());
    int i = 0;
    for (const ZuglVec3f &p : points)
        set->Coord().Set(i++, p);
    return set;
}
