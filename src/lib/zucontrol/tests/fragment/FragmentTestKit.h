// FragmentTestKit: a review whose scene is one published box (written by
// the project's own writer, read back by the kernel), its fragments as a
// script gets them from the box's node, and a callback that records what
// GenerateSimplePrimitives hands it.
#pragma once

#include <array>
#include <vector>

#include "../scene/SceneTestKit.h"
#include "ItkSimplePrimitivesCB.h"
#include "dispatch/LcAuDispatchImpl.h"
#include "fragment/tkOaFragment.h"
#include "variant/LcAuSafeArray.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geomnode/LcOaExGeometry.h"
#include "attribute/LcOaExMaterial.h"
#include "vector/LcLUnitVec3f.h"

namespace fragtest
{

using Corner = std::array<float, 3>;

// Reads a float array through the vertex's members; empty on failure.
inline std::vector<float> Floats(const LcAuVariant &v, std::int32_t *lower = nullptr)
{
    std::vector<float> out;
    if (v.vt != (VT_ARRAY | VT_R4))
        return out;
    std::int32_t lo = 0, hi = -1;
    SafeArrayGetLBound(v.parray, 1, &lo);
    SafeArrayGetUBound(v.parray, 1, &hi);
    if (lower)
        *lower = lo;
    for (std::int32_t i = lo; i <= hi; ++i) {
        float f = 0;
        SafeArrayGetElement(v.parray, &i, &f);
        out.push_back(f);
    }
    return out;
}

// Records every primitive, reading each vertex's coordinates and normal
// through its automation members while the call lasts; may keep the first
// vertex object it gets.
class RecordingCallback : public LcAuDispatchImpl<ItkSimplePrimitivesCB>
{
public:
    RecordingCallback() : LcAuDispatchImpl(kItkSimplePrimitivesCBTable) {}

    HRESULT Triangle(IDispatch *a, IDispatch *b, IDispatch *c) override
    {
        triangles.push_back({Read(a), Read(b), Read(c)});
        return S_OK;
    }
    HRESULT Line(IDispatch *a, IDispatch *) override
    {
        Read(a);
        ++lines;
        return S_OK;
    }
    HRESULT Point(IDispatch *a) override
    {
        Read(a);
        ++points;
        return S_OK;
    }
    HRESULT SnapPoint(IDispatch *a) override
    {
        Read(a);
        ++snaps;
        return S_OK;
    }

    Corner Read(IDispatch *v)
    {
        if (!kept && keep) {
            kept = LcAuPtr<IDispatch>(v);
        }
        std::vector<float> c = Floats(InvokeName(v, "coord", DISPATCH_PROPERTYGET).value);
        normals.push_back(Floats(InvokeName(v, "normal", DISPATCH_PROPERTYGET).value));
        if (c.size() != 3)
            return {NAN, NAN, NAN};
        return {c[0], c[1], c[2]};
    }

    std::vector<std::array<Corner, 3>> triangles;
    std::vector<std::vector<float>> normals;
    int lines = 0, points = 0, snaps = 0;
    bool keep = false;
    LcAuPtr<IDispatch> kept;

protected:
    ~RecordingCallback() override = default;
};

class FragmentTest : public scenetest::SceneTest
{
protected:
    // Publishes and loads a scene of one box from `lo` to `hi`.
    void LoadBox(const LcLPos3f &lo = LcLPos3f(-1, 0.5, 2), const LcLPos3f &hi = LcLPos3f(3, 4.5, 7))
    {
        // The six faces of the box wound outwards, with their normals.
        LcOaGeometryImpl store;
        store.Begin();
        store.BeginMesh(LcOaGeometryImpl::eNORMALS, 0);
        auto corner = [&](int i) {
            return LcLPos3f((i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]);
        };
        static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        static const double normals[6][3] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                             {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
        for (int f = 0; f < 6; ++f) {
            const LcLUnitVec3f n(normals[f][0], normals[f][1], normals[f][2]);
            for (int k : {0, 1, 2, 0, 2, 3}) {
                store.Normal(n);
                store.TriangleVertex(corner(quads[f][k]));
            }
        }
        store.End();
        auto *box = new LcOaExGeometry;
        box->AddGeometry(&store);
        if (m_material) {
            auto *material = new LcOaExMaterial;
            material->SetAmbientColor(LcLVec3f(0.1, 0.2, 0.3));
            material->SetDiffuseColor(LcLVec3f(0.25, 0.5, 0.75));
            material->SetSpecularColor(LcLVec3f(0.5, 0.5, 0.5));
            material->SetEmissiveColor(LcLVec3f(0, 0.125, 0));
            material->SetShininess(0.5);
            material->SetTransparency(0.25);
            box->AddAttribute(material);
        }
        auto *root = new LcOaPartition;
        root->AddChild(box);
        LcOpTkdDocument document;
        // The document holds the only reference.
        document.SetPartition(root);
        ASSERT_EQ(root->Update(), 1);
        std::string path = m_folder + "/box-" + std::to_string(m_documents++) + ".tkd";
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        ASSERT_EQ(writer.Save(scenetest::W(scenetest::Wide(path)), &document, nullptr),
                  LcOpTkdWriter::eSAVED);
        Load(path);
    }
    // The box's geometry node in the loaded scene.
    LcOaNode *BoxNode()
    {
        for (const scenetest::KernelNode &n : scenetest::KernelWalk(Root()))
            if (n.node->IsGeometry())
                return n.node;
        return nullptr;
    }
    // The box node's fragments collection and its first fragment, as a
    // script gets them, under `lock`.
    LcAuPtr<IDispatch> Fragments(const LcOcomLockRef &lock)
    {
        LcOaNode *node = BoxNode();
        EXPECT_NE(node, nullptr);
        if (!node)
            return {};
        LcAuPtr<IDispatch> w = Wrap(node, &lock);
        return scenetest::ObjectOf(InvokeName(w.Get(), "Fragments", DISPATCH_METHOD));
    }
    LcAuPtr<IDispatch> Fragment(const LcOcomLockRef &lock)
    {
        LcAuPtr<IDispatch> all = Fragments(lock);
        if (!all)
            return {};
        return scenetest::ObjectOf(InvokeName(all.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
    }
    LcAuPtr<IDispatch> Fragment() { return Fragment(Locks().GetWritable()); }

    // Whether LoadBox gives the box a material of its own.
    bool m_material = false;
};

} // namespace fragtest
