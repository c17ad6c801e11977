// A small real model for the shadow element tests: a root partition with a
// group of two boxes (red and white) and a group with one blue box held twice
// (once moved), so one node stands at two places; a review state over it; and documents
// written and read through an object archive whose path link map numbers the
// model, as the document writer and reader set it up.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "../KernelTestState.h"
#include "archive/LcOaArchive.h"
#include "attribute/LcOaExMaterial.h"
#include "attribute/LcOaExTransform.h"
#include "attribute/LcOaMaterial.h"
#include "attribute/LcOaTransform.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "fragment/LcOaFragment.h"
#include "geomnode/LcOaGeometry.h"
#include "name/LcOaNameDict.h"
#include "object/LcOaBaseStreamContext.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaPathLinkMap.h"
#include "scene/LcOaExGroup.h"
#include "stream/LcUStreamBlock.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUStreamBuffer.h"

namespace shadowtest
{

// Twelve triangles of an axis-aligned box.
class BoxGeometry : public LcOaGeometry
{
public:
    BoxGeometry(double x, double y, double z) : m_x(x), m_y(y), m_z(z) {}

    void Generate() override
    {
        auto corner = [&](int i) {
            return LcLPos3f(m_x + (i & 1), m_y + ((i & 2) ? 1 : 0), m_z + ((i & 4) ? 1 : 0));
        };
        static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        Begin(0, 8);
        for (const auto &q : quads)
            for (int k : {0, 1, 2, 0, 2, 3})
                TriangleVertex(corner(q[k]));
        End();
    }

private:
    double m_x, m_y, m_z;
};

// What the mesh pipeline makes of the model's three boxes, made once and
// handed to every model built with it, for callers that build a model per
// input (the override fuzz target), where the boxes never change and their
// meshing would cost more than the reading under test. Holds the model's
// components for its life, since the meshes' memory belongs to them.
class BoxResults
{
public:
    BoxResults()
    {
        LcOaTransform::Initialise();
        LcOaMaterial::Initialise();
        LcOaPartition::Initialise();
        for (int i = 0; i < kBoxes; ++i) {
            BoxGeometry *box = new BoxGeometry(kBoxX[i], 0, 0);
            box->Ref();
            LcOaGeometryImpl store;
            store.Begin();
            box->Execute(&store);
            store.End();
            for (int r = 0; r < store.GetResult().Size(); ++r)
                m_results[i].push_back(*store.GetResult()[r]);
            box->Unref();
        }
    }
    ~BoxResults()
    {
        for (auto &results : m_results)
            results.clear();
        LcOaPartition::Terminate();
        LcOaMaterial::Terminate();
        LcOaTransform::Terminate();
    }
    BoxResults(const BoxResults &) = delete;
    BoxResults &operator=(const BoxResults &) = delete;

    static constexpr int kBoxes = 3;
    // Where the model's boxes a, b and c stand along x.
    static constexpr double kBoxX[kBoxes] = {0, 2, 4};

    const std::vector<LcOaGeometryResult> &Of(int box) const { return m_results[box]; }

private:
    std::vector<LcOaGeometryResult> m_results[kBoxes];
};

// A box whose execution hands on copies of results made before; each copy
// shares its mesh.
class SharedBoxGeometry : public BoxGeometry
{
public:
    SharedBoxGeometry(double x, double y, double z, const std::vector<LcOaGeometryResult> *results)
        : BoxGeometry(x, y, z), m_results(results)
    {}

    void Execute(LcOaGeometryImpl *store) override
    {
        for (const LcOaGeometryResult &result : *m_results)
            store->Geometry(result);
    }

private:
    const std::vector<LcOaGeometryResult> *m_results;
};

// The review state over the model. Edits are bracketed without a name.
class ShadowState : public KernelTestState
{
public:
    const LcOaPartition *GetPartition() const override { return m_partition; }
    // Element class locks are refused while set.
    LcOpLock *Lock(const LcOpElementClass *c, Access access, LcOpNotify *notify, unsigned parts) override
    {
        return m_refuse_element_locks ? nullptr : KernelTestState::Lock(c, access, notify, parts);
    }
    using KernelTestState::Lock;
    void BeginEditEvent(const char *name) override
    {
        m_log.push_back(std::string("begin-edit ") + (name ? name : "-"));
    }

    LcOaPartition *m_partition = nullptr;
    bool m_refuse_element_locks = false;
};

class Model
{
public:
    // With boxes, the boxes' meshes are those made before, else each box
    // is meshed anew.
    explicit Model(const BoxResults *boxes = nullptr)
    {
        LcOaTransform::Initialise();
        LcOaMaterial::Initialise();
        LcOaPartition::Initialise();
        m_partition = new LcOaPartition;
        m_partition->Ref();
        m_red = Material(1, 0, 0);
        m_blue = Material(0, 0, 1);
        m_a = Box(boxes, 0);
        m_a->AddAttribute(m_red);
        m_white = Material(1, 1, 1);
        m_b = Box(boxes, 1);
        m_b->AddAttribute(m_white);
        m_c = Box(boxes, 2);
        m_c->AddAttribute(m_blue);
        m_first = new LcOaExGroup;
        m_first->AddChild(m_a);
        m_first->AddChild(m_b);
        m_second = new LcOaExGroup;
        m_second->AddChild(m_c);
        // The second place of the shared group is moved, so the two places
        // differ by where they are, as instances in real models do.
        m_shifted = new LcOaExGroup;
        m_shifted->AddAttribute(
            new LcOaExTransform(LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), LcLVec3f(0, 3, 0)), 0));
        m_shifted->AddChild(m_second);
        m_partition->AddChild(m_first);
        m_partition->AddChild(m_second);
        m_partition->AddChild(m_shifted);
        m_partition->Update(LcOaPartition::eUPDATE_ALL);
        m_state.m_partition = m_partition;
    }
    ~Model()
    {
        m_partition->Unref();
        LcOaPartition::Terminate();
        LcOaMaterial::Terminate();
        LcOaTransform::Terminate();
    }
    Model(const Model &) = delete;
    Model &operator=(const Model &) = delete;

    static LcOaGeometry *Box(const BoxResults *boxes, int box)
    {
        const double x = BoxResults::kBoxX[box];
        if (boxes)
            return new SharedBoxGeometry(x, 0, 0, &boxes->Of(box));
        return new BoxGeometry(x, 0, 0);
    }

    static LcOaExMaterial *Material(double r, double g, double b)
    {
        LcOaExMaterial *m = new LcOaExMaterial;
        // The class name documents give materials, by which paths find them.
        m->SetClassNameEx(LcOaNameDict::Find(nullptr, "LcOaMaterial", nullptr));
        m->SetDiffuseColor(LcLVec3f(r, g, b));
        m->SetAmbientColor(LcLVec3f(r, g, b));
        return m;
    }

    LcOaPathLink *Root() const { return m_partition->GetRootLink(); }
    // The instances of a node, in chain order.
    static std::vector<LcOaPathLink *> Instances(const LcOaNode *node)
    {
        std::vector<LcOaPathLink *> out;
        for (LcOaPathLink *link = node->GetFirstInstance(); link; link = link->GetNextInstance())
            out.push_back(link);
        return out;
    }
    static LcOaFragment *Fragment(const LcOaPathLink *link)
    {
        const LcOaFragPath *path = link->FindFirstFragPath();
        return path && path->GetNumFragments() ? static_cast<LcOaFragment *>(path->GetFragment(0)) : nullptr;
    }

    LcOaPartition *m_partition;
    LcOaExMaterial *m_red, *m_white, *m_blue;
    LcOaGeometry *m_a, *m_b, *m_c;
    LcOaExGroup *m_first, *m_second, *m_shifted;
    ShadowState m_state;
};

// The bytes of a document at version whose body write writes, with the
// stream's path link map numbering the partition's links.
inline std::vector<unsigned char> WriteDocument(int version, LcOaPartition *partition,
                                                const std::function<void(LcOpElementWriteContext *)> &write)
{
    LcUStreamBlockBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        if (!archive.SetWriteVersion(version))
            return {};
        archive.SetCompressed(0);
        LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(&archive);
        base->SetRootPartition(partition);
        base->GetPathLinkMap()->GenerateWriteMap(&archive);
        LcOpElementWriteContext context(&archive, LcOpElementRWContext::eACTION_TKF, nullptr, partition,
                                        nullptr);
        if (!archive.BeginWrite(0))
            return {};
        write(&context);
        bool failed = archive.IsError();
        if (!archive.EndWrite() || failed)
            return {};
    }
    std::vector<unsigned char> bytes;
    for (const LcUStreamBlock *b = buffer.GetBuffer(); b; b = b->GetNext()) {
        int length = b == buffer.GetTail() ? buffer.GetTailUsed() : (int)LcUStreamBlock::eDATA_SIZE;
        bytes.insert(bytes.end(), b->GetData(), b->GetData() + length);
    }
    return bytes;
}

// Reads a document made by WriteDocument; whether the archive ended well
// and the stream carries no error.
inline bool ReadDocument(const std::vector<unsigned char> &bytes, LcOaPartition *partition,
                         const std::function<void(LcOpElementReadContext *)> &read)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(archive.GetReadStream());
    base->SetRootPartition(partition);
    if (!archive.BeginRead(0))
        return false;
    base->GetPathLinkMap()->GenerateReadMap(archive.GetReadStream());
    bool ok;
    {
        LcOpElementReadContext context(archive.GetReadStream(), LcOpElementRWContext::eACTION_TKF, nullptr,
                                       partition, nullptr);
        read(&context);
        ok = !archive.GetReadStream()->IsError();
    }
    return archive.EndRead(1) && ok;
}

} // namespace shadowtest
