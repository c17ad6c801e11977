// The parts of partition documents before version 29 that later versions
// no longer store, written and read: run paths named by their node paths,
// the compact fragments stored ahead of the others, and before version 28
// the whole record with its runtime hierarchy of objects.
#include <algorithm>
#include <cfloat>
#include <vector>

#include "error/LcUComponent.h"
#include "hierarchy/LcOaCoreStream.h"
#include "hierarchy/LcOaReadSummary.h"
#include "light/LcOaLight.h"
#include "attribute/LcOaExNameAttribute.h"
#include "attribute/LcOaExTextAttribute.h"
#include "name/LcOaName.h"
#include "partition/LcOaPartitionTraversable.h"
#include "partition/LcOaRuntimeGroup.h"
#include "partition/LcOaRuntimeLeaf.h"
#include "stream/LcUStreamFormat.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

#include "fragment/LcOaFragment.h"
#include "geometry/LcOaGeometryResult.h"
#include "geomnode/LcOaExGeometry.h"
#include "paged/ZuglGeomRef.h"
#include "shape/LcOaRunPath.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "scene/LcOaNode.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "shape/LcOaCoreShape.h"
#include "shape/LcOaEarlyShapeClasses.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

void LcOaPartition::ReadStoredRunPaths(LcUReadStream *stream, std::vector<LcOaRunPath *> *table)
{
    const int count = stream->ReadInt32();
    if (stream->IsError() || count < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    // One by one: a count beyond the stream's end stops at the end.
    std::vector<LcOaNode *> nodes;
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        if (!LcOaEarlyShapeClasses::ReadNodePath(stream, &nodes))
            break;
        // Review data names instances by their position here: a path that
        // no longer names a run path keeps its place as null.
        table->push_back(dynamic_cast<LcOaRunPath *>(GetFragPath(nodes)));
    }
}

void LcOaPartition::WriteStoredRunPaths(LcUWriteStream *stream) const
{
    // In the order in which the logical hierarchy numbered them for the
    // core shapes: every fragment path, depth first.
    std::vector<const LcOaPathLink *> paths;
    if (m_root_link)
        for (auto it = m_root_link->GetImplicitFragPathBegin(); it.IsValid(); ++it)
            paths.push_back(static_cast<const LcOaPathLink *>(it.Current()));
    stream->WriteInt32((int)paths.size());
    for (const LcOaPathLink *path : paths)
        LcOaEarlyShapeClasses::WriteNodePath(stream, path);
}

void LcOaPartition::ReadEarlyCompactFrags(LcUReadStream *stream)
{
    // The spatial hierarchy numbers these fragments first and the others
    // after them.
    if (ReadCompactFragRecords(stream) < 0)
        return;
    if (!stream->IsError())
        m_compact_frags_once = stream->ReadBoolean();
}

// ---------------------------------------------------------------------------
// The runtime hierarchy of documents before version 28: every group, leaf
// and core shape is a stream object of its own class inside the partition
// record.

namespace
{

// Versions at which the record changed before version 28. The first layout
// (version 0) names run paths by path objects that start at the partition
// being read, stores no compact fragments and kept each geometry's offset
// apart from the shape's placement.
constexpr int kFirstLayoutVersion = 0;
constexpr int kCompactVersion = 1;
constexpr int kNamesVersion = 2;
constexpr int kCreatorVersion = 3;
constexpr int kEarlyUnitsVersion = 5;
constexpr int kSceneNamesVersion = 22;

// The hierarchy being read on this thread: groups and leaves whose contents
// are complete, and the nodes and shapes a parent has taken. A node stands
// in one place only, so any reference to one met before (a second parent,
// a cycle back to an ancestor) is refused.
struct EarlyHierarchyRead
{
    std::vector<const void *> m_complete;
    std::vector<const void *> m_taken;
    int m_depth = 0;
};

thread_local EarlyHierarchyRead *t_read = nullptr;

int s_group_entry = 0;
int s_leaf_entry = 0;
int s_shape_entry = 0;

bool Contains(const std::vector<const void *> &v, const void *p)
{
    return std::find(v.begin(), v.end(), p) != v.end();
}

void DeleteSubtree(LcOcBaseTraversable *node)
{
    // Shapes of a failed subtree belong to nobody else: they go with it,
    // leaving their run paths.
    if (node->IsShape())
        delete static_cast<LcOaCoreShape *>(node);
    else
        delete node;
}

// One child: a core shape, leaf or group object read here for the first
// time. Null with the stream's error set otherwise (a null reference too:
// early hierarchies hold none below their root).
LcOcBaseTraversable *ReadEarlyChild(LcUReadStream *stream, int allowNull)
{
    int entry = -1;
    void *object = stream->ReadObjectExt(&entry, nullptr);
    if (!object) {
        if (!allowNull && !stream->IsError())
            stream->SetError(LcUStream::ePARSE_ERROR);
        return nullptr;
    }
    if (Contains(t_read->m_taken, object)) {
        // Held elsewhere already: not ours to free.
        stream->SetError(LcUStream::ePARSE_ERROR);
        return nullptr;
    }
    LcOcBaseTraversable *node = nullptr;
    if (entry == s_shape_entry && s_shape_entry > 0) {
        node = static_cast<LcOaCoreShape *>(static_cast<LcOaFragment *>(object));
    } else if ((entry == s_group_entry || entry == s_leaf_entry) && entry > 0) {
        if (!Contains(t_read->m_complete, object)) {
            // A reference back to a group still being read (an ancestor),
            // or a group defined here whose contents failed: that one is
            // ours, with its children already freed, and goes too.
            stream->SetError(LcUStream::ePARSE_ERROR);
            LcOaBase::ReleaseRefusedObject(stream, entry, object);
            return nullptr;
        }
        node = static_cast<LcOcStaticBase *>(object);
    } else {
        stream->SetError(LcUStream::ePARSE_ERROR);
        LcOaBase::ReleaseRefusedObject(stream, entry, object);
        return nullptr;
    }
    t_read->m_taken.push_back(object);
    if (stream->IsError()) {
        DeleteSubtree(node);
        return nullptr;
    }
    return node;
}

int WriteEarlyContents(LcUWriteStream *stream, int, const void *object)
{
    const LcOcStaticBase *node = static_cast<const LcOcStaticBase *>(object);
    stream->WriteInt32(node->GetNumChildren());
    for (int i = 0; i < node->GetNumChildren() && !stream->IsError(); ++i) {
        // Only the root may be missing: a null child is not stored.
        if (!node->GetChild(i)) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            break;
        }
        LcOaPartition::WriteEarlyChild(stream, node->GetChild(i));
    }
    return !stream->IsError();
}

void *CreateEarlyGroup(LcUReadStream *, int)
{
    return static_cast<LcOcStaticBase *>(new LcOaRuntimeGroup);
}

void *CreateEarlyLeaf(LcUReadStream *, int)
{
    return static_cast<LcOcStaticBase *>(new LcOaRuntimeLeaf);
}

int ReadEarlyContents(LcUReadStream *stream, int, void *object)
{
    LcOcStaticBase *node = static_cast<LcOcStaticBase *>(object);
    if (!t_read || t_read->m_depth >= LcOaCoreStream::kMaxDepth) {
        // Only the partition reads these, and only so deep.
        stream->SetError(LcUStream::ePARSE_ERROR);
        return 0;
    }
    const int count = stream->ReadInt32();
    if (stream->IsError() || count < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return 0;
    }
    const int isLeaf = node->IsLeaf();
    std::vector<LcOcBaseTraversable *> children;
    LcOaReadSummary summary;
    ++t_read->m_depth;
    for (int i = 0; i < count; ++i) {
        LcOcBaseTraversable *child = ReadEarlyChild(stream, 0);
        if (child && isLeaf && !child->IsShape()) {
            DeleteSubtree(child);
            child = nullptr;
            stream->SetError(LcUStream::ePARSE_ERROR);
        }
        if (!child) {
            for (LcOcBaseTraversable *c : children)
                DeleteSubtree(c);
            --t_read->m_depth;
            return 0;
        }
        children.push_back(summary.Add(child, isLeaf));
    }
    --t_read->m_depth;
    summary.Apply(node, children);
    t_read->m_complete.push_back(object);
    return 1;
}

// A group or leaf met outside a hierarchy read, or left behind by a failed
// one: freed when no parent holds it.
void ReleaseEarlyNode(void *object)
{
    LcOcStaticBase *node = static_cast<LcOcStaticBase *>(object);
    if (!node->HasParent() && (!t_read || !Contains(t_read->m_taken, object)))
        delete node;
}

LcUComponent s_early_component;

bool SameWide(const unsigned short *a, const unsigned short *b)
{
    if (!a || !b)
        return false;
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The first documents kept component data as name attributes: each one not
// of the class "LcOpPDSAttribute" becomes a text attribute holding the old
// user name, its class renamed to "LcOpDgnPDSAttrib" ("Component Data").
// Every node is visited once, however often it is instanced.
void ConvertEarlyNameAttributes(LcOaNode *root)
{
    static const unsigned short kKeptClass[] = {'L', 'c', 'O', 'p', 'P', 'D', 'S', 'A', 't',
                                                't', 'r', 'i', 'b', 'u', 't', 'e', 0};
    static const unsigned short kComponentData[] = {'C', 'o', 'm', 'p', 'o', 'n', 'e', 'n',
                                                    't', ' ', 'D', 'a', 't', 'a', 0};
    std::vector<LcOaNode *> work{root};
    std::vector<const void *> seen;
    while (!work.empty()) {
        LcOaNode *node = work.back();
        work.pop_back();
        if (Contains(seen, node))
            continue;
        seen.push_back(node);
        for (int i = 0; i < node->GetNumAttributes(); ++i) {
            LcOaAttribute *attribute = node->GetAttribute(i);
            if (!attribute || attribute->GetType() != LcOaExNameAttribute::GetClassType())
                continue;
            LcUWideStringBuffer classUser;
            attribute->GetClassUserName(&classUser);
            if (SameWide(classUser.GetString(), kKeptClass))
                continue;
            LcUWideStringBuffer user;
            attribute->GetUserNameA(&user);
            LcOaExTextAttribute *text = new LcOaExTextAttribute(nullptr, user.GetString());
            LcOaName *name = attribute->GetClassNameEx();
            if (name) {
                name->SetName("LcOpDgnPDSAttrib");
                name->SetUserName(kComponentData);
            }
            text->SetClassNameEx(name);
            node->ReplaceAttributeIndex(i, text);
        }
        if (node->IsGroup())
            for (LcOaNode *child : static_cast<LcOaGroup *>(node)->GetChildren())
                work.push_back(child);
    }
}

// The first layout placed each shape by its own transform only: the part
// of it beyond its run path's transform becomes the offset of the shape's
// geometry, whose checksum covers the offset. Each geometry of a plain
// geometry node is corrected once, however many shapes draw it.
void CorrectFirstLayoutOffsets(const LcOaPartition *partition)
{
    std::vector<LcOaFragment *> fragments;
    partition->GetFragments(&fragments);
    std::vector<const void *> seen;
    for (LcOaFragment *fragment : fragments) {
        ZuglGeomRef *ref = fragment->GetGeomRef();
        const LcOaFragPath *path = fragment->GetFragPath();
        if (!ref || !path || Contains(seen, ref))
            continue;
        const LcOaNode *node = path->GetNode();
        if (!node || !node->IsOfType(LcOaExGeometry::GetClassType()))
            continue;
        seen.push_back(ref);
        LcLTransform3f local;
        fragment->GetLocalToWorldMatrix(&local);
        LcLTransform3f placed;
        int reverses = 0;
        placed.MakeIdentity();
        path->LocalToWorldMatrix(&placed, &reverses);
        local.MultRight(placed.Inverse());
        ref->SetUserOffset(local.GetTranslation());
        LcOaGeometryResult::MakeGeometryChecksum(ref);
    }
}

} // namespace

int LcOaPartition::InitialiseEarlyClasses()
{
    if (s_early_component.Initialise("LcOaPartitionEarlyRead", "LcOaPartitionEarlyRead.cpp")) {
        s_group_entry = LcOaBase::RegisterPersistentClass("LcOa_LcOcStaticGroup", &WriteEarlyContents,
                                                          &CreateEarlyGroup, &ReadEarlyContents, 0);
        s_leaf_entry = LcOaBase::RegisterPersistentClass("LcOa_LcOcStaticLeaf", &WriteEarlyContents,
                                                         &CreateEarlyLeaf, &ReadEarlyContents, 0);
        LcOaBase::SetReleaseFunction(s_group_entry, &ReleaseEarlyNode);
        LcOaBase::SetReleaseFunction(s_leaf_entry, &ReleaseEarlyNode);
    }
    return 1;
}

int LcOaPartition::TerminateEarlyClasses()
{
    if (s_early_component.Terminate()) {
        LcOaBase::UnregisterPersistentClass(s_leaf_entry);
        LcOaBase::UnregisterPersistentClass(s_group_entry);
        s_leaf_entry = s_group_entry = 0;
    }
    return 1;
}

void LcOaPartition::WriteEarlyChild(LcUWriteStream *stream, const LcOcBaseTraversable *child)
{
    if (!child) {
        stream->WriteObjectExt(nullptr, 0, nullptr);
        return;
    }
    if (child->IsShape()) {
        LcOaCoreShape::WriteObject(stream, static_cast<const LcOaCoreShape *>(child));
        return;
    }
    const int entry = child->IsLeaf() ? s_leaf_entry : s_group_entry;
    if (entry <= 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    stream->WriteObjectExt(static_cast<const LcOcStaticBase *>(child), entry, nullptr);
}

void LcOaPartition::WriteContentsEarly(LcUWriteStream *stream) const
{
    const int version = stream->GetFormatVersion();
    LcOaGroup::WriteContents(stream);
    // Writing the nodes loads their properties: one that failed just now
    // must not reach the document either.
    if (stream->IsError() || RefuseLoadFailedProps(stream))
        return;
    stream->WriteEnum((unsigned)m_usage);
    WriteEarlyChild(stream, m_trav_root);
    stream->WriteInt32((int)m_lights.size());
    for (const LcOaLight *light : m_lights)
        LcOaBase::Write(stream, light);
    for (int k = 0; k < 3; ++k)
        stream->WriteFloat(m_global_ambient[k]);
    stream->WriteNat32(0);
    // Nothing numbers the compact fragments here: a null one is left out.
    int compact = 0;
    for (const LcOaFragment *fragment : m_compact_frags)
        compact += fragment != nullptr;
    stream->WriteInt32(compact);
    for (const LcOaFragment *fragment : m_compact_frags)
        if (fragment)
            LcOaCoreShape::WriteObject(stream, static_cast<const LcOaCoreShape *>(fragment));
    stream->WriteBoolean(m_compact_frags_once);
    if (version < kSceneNamesVersion) {
        // Before scene names the record holds the partition's user name
        // and the text of its class name, which readers take as
        // "LcOaPartition" whatever it says: that is written when the
        // partition has no class name, so that a document read and written
        // again stays the same.
        stream->WriteWideString(GetUserNameEx());
        const LcOaName *name = GetClassNameEx();
        const char *internal = name && name->GetInternalName() ? name->GetInternalName() : "LcOaPartition";
        std::vector<unsigned short> text;
        for (const char *c = internal; *c; ++c)
            text.push_back((unsigned short)(unsigned char)*c);
        text.push_back(0);
        stream->WriteWideString(text.data());
    }
    stream->WriteString(m_creator.c_str());
    stream->WriteEnum((unsigned)m_file_version);
    if (version >= kEarlyUnitsVersion) {
        stream->WriteEnum((unsigned)m_linear_units);
        stream->WriteEnum((unsigned)m_angular_units);
    }
}

LcOcTraversable *LcOaPartition::ReadEarlyHierarchy(LcUReadStream *stream)
{
    s_shape_entry = LcOaBase::GetStreamFormat()->FindEntry("LcOaCoreShape");
    EarlyHierarchyRead state;
    EarlyHierarchyRead *outer = t_read;
    t_read = &state;
    LcOcBaseTraversable *root = ReadEarlyChild(stream, 1);
    t_read = outer;
    if (root && root->IsShape()) {
        delete static_cast<LcOaCoreShape *>(root);
        stream->SetError(LcUStream::ePARSE_ERROR);
        return nullptr;
    }
    return static_cast<LcOcTraversable *>(root);
}

void LcOaPartition::ReadContentsEarly(LcUReadStream *stream)
{
    const int version = stream->GetCurrentReadVersion();
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    if (version < kFirstLayoutVersion || !context) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    if (!context->GetRootPartition())
        context->SetRootPartition(this);
    Invalidate();
    LcOaGroup::ReadContents(stream);
    if (stream->IsError())
        return;
    const unsigned usage = stream->ReadEnum();
    if (stream->IsError() || usage > (unsigned)kMaxUsage) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    m_usage = (int)usage;
    if (context->GetRootPartition() == this) {
        // The shapes below name their run paths by node path.
        if (!BuildRunPathsFiltered(0, 0)) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return;
        }
        ClearModified();
        SetLocalModifiedInternal(0);
        SetModifiedInternal(0);
    }
    InvalidateRuntimeHierarchy();
    LcOcTraversable *root = ReadEarlyHierarchy(stream);
    if (root) {
        m_trav_root = root;
        root->AddParent(m_anchor);
    }
    if (stream->IsError())
        return;
    RemoveAllLights();
    const int lights = stream->ReadInt32();
    if (lights < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    for (int i = 0; i < lights && !stream->IsError(); ++i) {
        LcOaBase *light = LcOaBase::ReadChecked(stream, LcOaLight::GetClassType());
        if (light)
            AddLight(static_cast<LcOaLight *>(light));
        else if (!stream->IsError())
            stream->SetError(LcUStream::ePARSE_ERROR);
    }
    const double r = stream->ReadFloat();
    const double g = stream->ReadFloat();
    const double b = stream->ReadFloat();
    m_global_ambient = LcLVec3f(r, g, b);
    stream->ReadNat32();
    if (stream->IsError())
        return;
    if (version < kCompactVersion) {
        // No compact fragments yet; the first layout's insert flag is not
        // kept.
        SetInsert(0);
        if (m_trav_root)
            CorrectFirstLayoutOffsets(this);
    } else {
        // The compact fragments; null records are dropped here, as nothing
        // numbers them.
        const int count = stream->ReadInt32();
        if (stream->IsError() || count < 0) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return;
        }
        for (int i = 0; i < count && !stream->IsError(); ++i)
            if (LcOaCoreShape *shape = LcOaCoreShape::ReadObject(stream)) {
                shape->SetUserOwned(1);
                m_compact_frags.push_back(shape);
            }
        m_compact_frags_once = stream->ReadBoolean();
    }
    if (version >= kNamesVersion && version < kSceneNamesVersion) {
        LcUWideStringBuffer user;
        stream->ReadWideString(&user);
        SetUserName(user.GetString());
        LcUWideStringBuffer ignored;
        stream->ReadWideString(&ignored);
        SetClassNameEx(new LcOaName("LcOaPartition", nullptr));
    }
    if (version < kCreatorVersion) {
        m_creator.clear();
        m_file_version = version;
    } else {
        LcUStringBuffer creator;
        stream->ReadString(&creator);
        m_creator = creator.GetString() ? creator.GetString() : "";
        m_file_version = (int)stream->ReadEnum();
    }
    if (version < kEarlyUnitsVersion) {
        m_linear_units = 0;
    } else {
        m_linear_units = (int)stream->ReadEnum();
        stream->ReadEnum();
    }
    m_angular_units = 1;
    m_up = LcLVec3f(0, 0, 0);
    m_north = LcLVec3f(0, 0, 0);
    m_merged_duplicate_geometry = 0;
    m_source_filename.clear();
    m_precise_override_flags = 0;
    if (version <= kNamesVersion && !stream->IsError())
        ConvertEarlyNameAttributes(this);
}
