// A small scene for the texture-space tests: geometry nodes made of given
// triangles under one root partition, updated so that their fragments hold
// the geometry, and documents written and read through an object archive
// whose path link map numbers the partition's links, as the document
// writer and reader set it up.
#pragma once

#include "archive/LcOaArchive.h"
#include "attribute/LcOaMaterial.h"
#include "attribute/LcOaTransform.h"
#include "geomnode/LcOaGeometry.h"
#include "matrix/LcLMatrix3f.h"
#include "object/LcOaBaseStreamContext.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLinkMap.h"
#include "scene/LcOaExGroup.h"
#include "stream/LcUStreamBlock.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUStreamBuffer.h"
#include "vector/LcLPos3f.h"

#include <deque>
#include <functional>
#include <vector>

namespace texturetest
{

// A geometry node of the given triangles (three corners each). The corners
// stay the scene's: the scene model frees its nodes without running the
// destructors of classes derived outside it.
class MeshNode : public LcOaGeometry
{
public:
    explicit MeshNode(const std::vector<LcLPos3f> *corners) : m_corners(corners) {}

    void Generate() override
    {
        Begin(0, (int)m_corners->size());
        for (const LcLPos3f &p : *m_corners)
            TriangleVertex(p);
        End();
    }

private:
    const std::vector<LcLPos3f> *m_corners;
};

// A box whose corners carry texture coordinates.
class TexturedBox : public LcOaGeometry
{
public:
    explicit TexturedBox(const std::vector<LcLPos3f> *corners) : m_corners(corners) {}

    void Generate() override
    {
        // Vertex property 4: texture coordinates.
        Begin(4, (int)m_corners->size());
        for (const LcLPos3f &p : *m_corners) {
            TexCoord(LcLVec2f(p[0], p[1]));
            TriangleVertex(p);
        }
        End();
    }

private:
    const std::vector<LcLPos3f> *m_corners;
};

// The twelve triangles of a box: the corners (+-h0, +-h1, +-h2) of its own
// frame, each the row vector times rotation, moved to centre.
inline std::vector<LcLPos3f> BoxCorners(const LcLPos3f &centre, const LcLVec3f &half,
                                        const LcLMatrix3f &rotation)
{
    auto corner = [&](int i) {
        const LcLVec3f local((i & 1) ? half[0] : -half[0], (i & 2) ? half[1] : -half[1],
                             (i & 4) ? half[2] : -half[2]);
        return (centre.Vec() + local * rotation).Pos();
    };
    static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<LcLPos3f> out;
    for (const auto &q : quads)
        for (int k : {0, 1, 2, 0, 2, 3})
            out.push_back(corner(q[k]));
    return out;
}

inline LcLMatrix3f Identity()
{
    return LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1);
}

// The classes a scene needs, for its life.
class SceneClasses
{
public:
    SceneClasses()
    {
        LcOaTransform::Initialise();
        LcOaMaterial::Initialise();
        LcOaPartition::Initialise();
    }
    ~SceneClasses()
    {
        LcOaPartition::Terminate();
        LcOaMaterial::Terminate();
        LcOaTransform::Terminate();
    }
    SceneClasses(const SceneClasses &) = delete;
    SceneClasses &operator=(const SceneClasses &) = delete;
};

// A root partition holding the nodes added before Update, and a group.
class Scene
{
public:
    Scene()
    {
        m_partition = new LcOaPartition;
        m_partition->Ref();
        m_group = new LcOaExGroup;
        m_partition->AddChild(m_group);
    }
    ~Scene() { m_partition->Unref(); }
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    LcOaExGeometry *Add(std::vector<LcLPos3f> corners)
    {
        m_meshes.push_back(std::move(corners));
        auto *node = new MeshNode(&m_meshes.back());
        m_group->AddChild(node);
        return node;
    }
    // A geometry node without geometry.
    LcOaExGeometry *AddEmpty()
    {
        auto *node = new LcOaExGeometry;
        m_group->AddChild(node);
        return node;
    }
    int Update() { return m_partition->Update(LcOaPartition::eUPDATE_ALL); }

    LcOaPartition *m_partition = nullptr;
    LcOaExGroup *m_group = nullptr;

private:
    SceneClasses m_classes;
    std::deque<std::vector<LcLPos3f>> m_meshes;
};

// The bytes of a document at version that write wrote, its path link map
// numbering the partition's links; empty when the archive failed.
inline std::string WriteDocument(int version, LcOaPartition *partition,
                                 const std::function<void(LcUWriteStream *)> &write)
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
        if (!archive.BeginWrite(0))
            return {};
        write(&archive);
        const bool failed = archive.IsError();
        if (!archive.EndWrite() || failed)
            return {};
    }
    std::string bytes;
    for (const LcUStreamBlock *b = buffer.GetBuffer(); b; b = b->GetNext()) {
        const int length = b == buffer.GetTail() ? buffer.GetTailUsed() : (int)LcUStreamBlock::eDATA_SIZE;
        bytes.append(reinterpret_cast<const char *>(b->GetData()), (size_t)length);
    }
    return bytes;
}

// Reads a document made by WriteDocument through read; the read stream's
// error after it, -1 when the archive did not open.
inline int ReadDocument(const std::string &bytes, LcOaPartition *partition,
                        const std::function<void(LcUReadStream *)> &read)
{
    std::string copy = bytes;
    LcUStreamBuffer buffer;
    buffer.SetBuffer(reinterpret_cast<unsigned char *>(copy.data()), (int)copy.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    LcUReadStream *stream = archive.GetReadStream();
    LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(stream);
    base->SetRootPartition(partition);
    if (!archive.BeginRead(0))
        return -1;
    base->GetPathLinkMap()->GenerateReadMap(stream);
    read(stream);
    const int error = stream->GetError();
    archive.EndRead(1);
    return error;
}

} // namespace texturetest
