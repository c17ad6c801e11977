// Readers of the drawing data and run paths of early documents.
#include "shape/LcOaEarlyShapeClasses.h"

#include <cstdint>

#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "error/LcUComponent.h"
#include "node/ZuglNode.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPageExhausted.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPath.h"
#include "scene/LcOaNode.h"
#include "path/LcOaTempPath.h"
#include "shape/LcOaRunPath.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "strip/ZuglTriStripSet.h"
#include "vertex/ZuglColorSet3f.h"
#include "vertex/ZuglColorSet4f.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglNormalSet3f.h"
#include "vertex/ZuglTexCoordSet2f.h"

namespace
{

LcUComponent s_component;

// Appearance bitfield: every bit but those naming what follows is set in
// every stored appearance, and the second word is all ones.
constexpr unsigned kAppearanceFixedBits = 0xfcfff9ffu;
constexpr unsigned kAppearanceSecondWord = 0xffffffffu;
constexpr unsigned kNoMaterial = 0x1000000u;
constexpr unsigned kNoBackMaterial = 0x2000000u;
constexpr unsigned kNoLightingFlag = 0x200u;
constexpr unsigned kNoShadeModel = 0x400u;

// Objects the early layouts hold but nothing reads any more. A later
// reference in the same stream may name the same object again, so it is
// kept until the stream's context is cleared rather than freed at once.
void SkipObject(LcUReadStream *stream)
{
    int entry = -1;
    void *object = stream->ReadObjectExt(&entry, nullptr);
    if (!object)
        return;
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    if (context && ZuglNode::GetTypeForEntry(entry) != 0) {
        static_cast<ZuglNode *>(object)->Ref();
        context->KeepReadObject(object, [](void *kept) { static_cast<ZuglNode *>(kept)->Unref(); });
    } else if (context && LcOaBase::GetTypeForEntry(entry) != 0) {
        static_cast<LcOaBase *>(object)->Ref();
        context->KeepReadObject(object, [](void *kept) { static_cast<LcOaBase *>(kept)->Unref(); });
    } else {
        LcOaBase::ReleaseRefusedObject(stream, entry, object);
    }
}

ZuglVec3f ReadColor(LcUReadStream *stream)
{
    const float r = stream->ReadSingle();
    const float g = stream->ReadSingle();
    const float b = stream->ReadSingle();
    ZuglVec3f color;
    color.SetValue(r, g, b);
    return color;
}

template <class T>
T *NodeOf(void *object)
{
    return static_cast<T *>(static_cast<ZuglNode *>(object));
}

// ---------------------------------------------------------------------------
// Materials and appearances

void *CreateMaterial(LcUReadStream *, int)
{
    return static_cast<ZuglNode *>(new ZuglMaterial);
}

int ReadMaterial(LcUReadStream *stream, int, void *object)
{
    ZuglMaterial *material = NodeOf<ZuglMaterial>(object);
    stream->ReadSingle();
    material->SetAmbient(ReadColor(stream));
    material->SetDiffuse(ReadColor(stream));
    material->SetSpecular(ReadColor(stream));
    material->SetEmissive(ReadColor(stream));
    for (int i = 0; i < 3; ++i)
        stream->ReadInt16();
    material->SetShininess(stream->ReadSingle());
    material->SetTransparency(stream->ReadSingle());
    return !stream->IsError();
}

void *CreateAppearance(LcUReadStream *, int)
{
    return static_cast<ZuglNode *>(new ZuglAppearance);
}

int ReadAppearance(LcUReadStream *stream, int, void *object)
{
    ZuglAppearance *appearance = NodeOf<ZuglAppearance>(object);
    const unsigned fields = stream->ReadBitfield();
    const unsigned second = stream->ReadBitfield();
    if (stream->IsError())
        return 0;
    if ((fields & kAppearanceFixedBits) != kAppearanceFixedBits || second != kAppearanceSecondWord) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return 0;
    }
    if (!(fields & kNoMaterial)) {
        ZuglNode *material = ZuglNode::ReadChecked(stream, ZuglMaterial::GetClassType());
        if (!material) {
            if (!stream->IsError())
                stream->SetError(LcUStream::ePARSE_ERROR);
            return 0;
        }
        appearance->SetMaterial(static_cast<ZuglMaterial *>(material));
    }
    if (!(fields & kNoBackMaterial))
        SkipObject(stream);
    if (!(fields & kNoLightingFlag))
        stream->ReadBoolean();
    if (!(fields & kNoShadeModel))
        stream->ReadEnum();
    return !stream->IsError();
}

// ---------------------------------------------------------------------------
// Vertex data sets: one array each, a count and its values.

template <class Set>
void *CreateSet(LcUReadStream *, int)
{
    return static_cast<ZuglNode *>(new Set);
}

int ReadCoords(LcUReadStream *stream, int, void *object)
{
    return NodeOf<ZuglCoordSet3f>(object)->Coord().ReadContents(stream) && !stream->IsError();
}

int ReadNormals(LcUReadStream *stream, int, void *object)
{
    return NodeOf<ZuglNormalSet3f>(object)->Normal().ReadContents(stream) && !stream->IsError();
}

int ReadColors3(LcUReadStream *stream, int, void *object)
{
    return NodeOf<ZuglColorSet3f>(object)->Color().ReadContents(stream) && !stream->IsError();
}

int ReadColors4(LcUReadStream *stream, int, void *object)
{
    return NodeOf<ZuglColorSet4f>(object)->Color().ReadContents(stream) && !stream->IsError();
}

int ReadTexCoords(LcUReadStream *stream, int, void *object)
{
    return NodeOf<ZuglTexCoordSet2f>(object)->Coord().ReadContents(stream) && !stream->IsError();
}

// ---------------------------------------------------------------------------
// Triangle strip sets: read as a geometry reference holding the set.

void *CreateStripRef(LcUReadStream *, int)
{
    // Out of memory for either: null, and the stream fails the object.
    ZuglGeomRef *ref = new ZuglGeomRef;
    ZuglTriStripSet *set = ref ? new ZuglTriStripSet : nullptr;
    if (!set) {
        if (ref) {
            ref->Ref();
            ref->Unref();
        }
        LcUPageExhausted::Report();
        return nullptr;
    }
    ref->SetGeometry(set);
    return static_cast<ZuglNode *>(ref);
}

// One data set of the strip set: null, or a node of the kind (else error 24).
template <class Kind>
Kind *ReadSet(LcUReadStream *stream)
{
    return static_cast<Kind *>(ZuglNode::ReadChecked(stream, Kind::GetClassType()));
}

int ReadStripRef(LcUReadStream *stream, int, void *object)
{
    ZuglGeomRef *ref = NodeOf<ZuglGeomRef>(object);
    ZuglTriStripSet *set = static_cast<ZuglTriStripSet *>(ref->LoadedGeometry());
    stream->ReadEnum();
    stream->ReadInt32();
    for (int i = 0; i < 3; ++i)
        stream->ReadEnum();
    // Each set is given to the strip set as soon as it is read, so that a
    // failure later frees it with the strip set.
    if (ZuglCoordSet *coords = ReadSet<ZuglCoordSet>(stream))
        set->SetCoordSet(coords);
    if (ZuglNormalSet *normals = ReadSet<ZuglNormalSet>(stream))
        set->SetNormalSet(normals);
    if (ZuglColorSet *colors = ReadSet<ZuglColorSet>(stream))
        set->SetColorSet(colors);
    if (ZuglTexCoordSet *texCoords = ReadSet<ZuglTexCoordSet>(stream))
        set->SetTexCoordSet(texCoords);
    for (int i = 0; i < 4 && !stream->IsError(); ++i)
        SkipObject(stream);
    stream->ReadEnum();
    if (stream->IsError())
        return 0;
    // The vertex count of each strip, strips taking their vertices in turn:
    // the early sets had no index table.
    set->StripLength().ReadContents(stream);
    set->StripIndices().SetNum(0);
    if (!stream->IsError() && !set->IsValid())
        stream->SetError(LcUStream::ePARSE_ERROR);
    if (stream->IsError()) {
        set->StripLength().SetNum(0);
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Run paths: the nodes of the path, kept by the stream's context.

class StoredRunPath : public LcOaTempPath
{
public:
    int m_kept = 0;
};

int s_run_path_entry = 0;

int WriteRunPath(LcUWriteStream *stream, int, const void *object)
{
    LcOaEarlyShapeClasses::WriteNodePath(
        stream, static_cast<const LcOaPathLink *>(static_cast<const LcOaRunPath *>(object)));
    return !stream->IsError();
}

void *CreateRunPath(LcUReadStream *, int)
{
    return new StoredRunPath;
}

int ReadRunPathContents(LcUReadStream *stream, int, void *object)
{
    std::vector<LcOaNode *> nodes;
    if (!LcOaEarlyShapeClasses::ReadNodePath(stream, &nodes))
        return 0;
    StoredRunPath *path = static_cast<StoredRunPath *>(object);
    path->Clear();
    for (LcOaNode *node : nodes)
        path->Push(node);
    return 1;
}

void ReleaseRunPath(void *object)
{
    StoredRunPath *path = static_cast<StoredRunPath *>(object);
    if (!path->m_kept)
        delete path;
}

// Read-only entries of the drawing layer, given back on the last stop.
struct EarlyClass
{
    const char *m_name;
    int (*m_type)();
    ZuglNode::CreateFunction m_create;
    ZuglNode::ReadCallback m_read;
    int m_entry;
};

EarlyClass s_classes[] = {
    {"LcOa_csMaterial", &ZuglMaterial::GetClassType, &CreateMaterial, &ReadMaterial, 0},
    {"LcOa_csAppearance", &ZuglAppearance::GetClassType, &CreateAppearance, &ReadAppearance, 0},
    {"LcOa_csTriStripSet", &ZuglGeomRef::GetClassType, &CreateStripRef, &ReadStripRef, 0},
    {"LcOa_csCoordSet3f", &ZuglCoordSet3f::GetClassType, &CreateSet<ZuglCoordSet3f>, &ReadCoords, 0},
    {"LcOa_csNormalSet3f", &ZuglNormalSet3f::GetClassType, &CreateSet<ZuglNormalSet3f>, &ReadNormals, 0},
    {"LcOa_csColorSet3f", &ZuglColorSet3f::GetClassType, &CreateSet<ZuglColorSet3f>, &ReadColors3, 0},
    {"LcOa_csColorSet4f", &ZuglColorSet4f::GetClassType, &CreateSet<ZuglColorSet4f>, &ReadColors4, 0},
    {"LcOa_csTexCoordSet2f", &ZuglTexCoordSet2f::GetClassType, &CreateSet<ZuglTexCoordSet2f>, &ReadTexCoords,
     0},
};

} // namespace

const LcOaBasePath *LcOaEarlyShapeClasses::ReadRunPath(LcUReadStream *stream)
{
    int entry = -1;
    void *object = stream->ReadObject(&entry);
    if (!object)
        return nullptr;
    if (entry != s_run_path_entry || s_run_path_entry <= 0) {
        if (!stream->IsError())
            stream->SetError(LcUStream::eWRONG_ENTRY);
        LcOaBase::ReleaseRefusedObject(stream, entry, object);
        return nullptr;
    }
    StoredRunPath *path = static_cast<StoredRunPath *>(object);
    if (!path->m_kept) {
        // Later references name the same object: it lives as long as the
        // stream's context.
        LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
        if (!context) {
            if (!stream->IsError())
                stream->SetError(LcUStream::eUNREADABLE_ENTRY);
            delete path;
            return nullptr;
        }
        path->m_kept = 1;
        context->KeepReadObject(path, [](void *kept) { delete static_cast<StoredRunPath *>(kept); });
    }
    return stream->IsError() ? nullptr : path;
}

int LcOaEarlyShapeClasses::ReadNodePath(LcUReadStream *stream, std::vector<LcOaNode *> *nodes)
{
    nodes->clear();
    const int length = stream->ReadInt32();
    if (stream->IsError() || length < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return 0;
    }
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    const LcOaNode *root = context ? static_cast<const LcOaNode *>(context->GetRootPartition()) : nullptr;
    for (int k = 0; k < length && !stream->IsError(); ++k) {
        // Paths start at the root partition, whose record may still be
        // being read: the nodes are taken as the references they are.
        int entry = -1;
        void *object = stream->ReadObjectExt(&entry, nullptr);
        if (!object) {
            if (!stream->IsError())
                stream->SetError(LcUStream::ePARSE_ERROR);
            break;
        }
        const int type = LcOaBase::GetTypeForEntry(entry);
        if (type == 0 || !LcOaBase::IsTypeOfType(type, LcOaNode::GetClassType()) || !context) {
            stream->SetError(LcUStream::eWRONG_ENTRY);
            LcOaBase::ReleaseRefusedObject(stream, entry, object);
            break;
        }
        LcOaNode *node = static_cast<LcOaNode *>(static_cast<LcOaBase *>(object));
        if (node != root) {
            // A node met here first (no graph holds it) is freed with the
            // context; a graph node stays with its graph.
            node->Ref();
            context->KeepReadObject(node, [](void *kept) { static_cast<LcOaNode *>(kept)->Unref(); });
        }
        nodes->push_back(node);
    }
    return !stream->IsError();
}

void LcOaEarlyShapeClasses::WriteNodePath(LcUWriteStream *stream, const LcOaPathLink *link)
{
    const LcOaTempPath path(link);
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    const LcOaBase *root = context ? static_cast<const LcOaBase *>(context->GetRootPartition()) : nullptr;
    stream->WriteInt32(path.GetLength());
    for (int i = 0; i < path.GetLength() && !stream->IsError(); ++i) {
        const LcOaBase *node = path.GetNode(i);
        // The path starts at the root partition, which these documents
        // store while its own record is being written: it is named by the
        // number it already has, as readers expect.
        if (node && node == root && stream->GetObjectId(node))
            stream->WriteObjectExt(node, LcOaBase::GetEntryForType(node->GetType()), node->GetExtData());
        else
            LcOaBase::Write(stream, node);
    }
}

int LcOaEarlyShapeClasses::GetRunPathEntry()
{
    return s_run_path_entry;
}

int LcOaEarlyShapeClasses::Initialise()
{
    if (s_component.Initialise("LcOaEarlyShapeClasses", "LcOaEarlyShapeClasses.cpp")) {
        LcOaBase::Initialise();
        LcOaPath::Initialise();
        for (EarlyClass &c : s_classes)
            c.m_entry = ZuglNode::RegisterReadOnlyClass(c.m_name, c.m_type(), c.m_create, c.m_read);
        s_run_path_entry = LcOaBase::RegisterPersistentClass("LcOaRunPath", &WriteRunPath, &CreateRunPath,
                                                             &ReadRunPathContents, 0);
        LcOaBase::SetReleaseFunction(s_run_path_entry, &ReleaseRunPath);
        LcOaPartition::InitialiseEarlyClasses();
    }
    return 1;
}

int LcOaEarlyShapeClasses::Terminate()
{
    if (s_component.Terminate()) {
        LcOaPartition::TerminateEarlyClasses();
        LcOaBase::UnregisterPersistentClass(s_run_path_entry);
        s_run_path_entry = 0;
        for (EarlyClass &c : s_classes) {
            ZuglNode::UnregisterReadOnlyClass(c.m_entry);
            c.m_entry = 0;
        }
        LcOaPath::Terminate();
        LcOaBase::Terminate();
    }
    return 1;
}

int LcOaEarlyShapeClasses::IsInitialised()
{
    return s_component.IsInitialised();
}
