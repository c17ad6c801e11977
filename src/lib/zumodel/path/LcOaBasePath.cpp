/*
 * Compares, locates and serializes paths, each a list of node pointers from a head down to a tail.
 * FindFragPath and FindLink lead from the nodes to the link tree, either climbing from the tail's
 * instances or descending from the head. The explicit form stores the nodes themselves; the
 * implicit form stores a record of identifying features for each node below the head, and reading
 * it is left to LcOaImplicitPathMatcher, which is given a root to start from. The order in which
 * the write methods emit their fields is the stored format, so it cannot change without the
 * reading side.
 */
#include "path/LcOaBasePath.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "attribute/LcOaAttribute.h"
#include "attribute/LcOaNameAttribute.h"
#include "attribute/LcOaNat64Attribute.h"
#include "attribute/LcOaTransform.h"
#include "memory/LcUMemory.h"
#include "fragment/LcOaFragment.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaImplicitPathMatcher.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaTempPath.h"
#include "scene/LcOaGroup.h"
#include "scene/LcOaNode.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"
#include "paged/ZuglGeomRef.h"

namespace
{

// The format version from which the path box is always the box of the
// path's own route rather than of the link the path finds.
constexpr int kPathBoxOfRouteVersion = 69;
// Format versions below this store no geometry checksums.
constexpr int kChecksumVersion = 5;
// The alignment path objects are allocated with: their pointers' and
// vector's alignment.
constexpr unsigned kPathAlignment = alignof(LcOaTempPath);

// The minimum corner goes out before the maximum. An empty box is written with the corners it
// holds, so the field takes the same number of values either way.
void WriteBox(LcUWriteStream *stream, const LcLBox3f &box)
{
    double min[3] = {box.GetMin()[0], box.GetMin()[1], box.GetMin()[2]};
    double max[3] = {box.GetMax()[0], box.GetMax()[1], box.GetMax()[2]};
    stream->WriteFloatArray(min, 3);
    stream->WriteFloatArray(max, 3);
}

// A group with at least this many children is answered from an index.
constexpr int kIndexedChildren = 32;
// The most groups indexed at once on one thread; more start afresh.
constexpr size_t kMaxIndexedGroups = 64;

// The first index of each child of a group, made at one children stamp.
struct ChildrenIndex
{
    std::uint64_t m_stamp = 0;
    std::unordered_map<const LcOaNode *, int> m_first;
};

// The index of the first occurrence of child among parent's children, or -1
// when parent is no group or does not hold it. A wide group is answered
// from an index of its children kept for this thread while the group's
// children stamp stays: writing the paths of many items under one wide
// group otherwise searched its children from the start for every item.
int ChildIndex(const LcOaNode *parent, const LcOaNode *child)
{
    if (!parent || !parent->IsGroup())
        return -1;
    const auto *group = static_cast<const LcOaGroup *>(parent);
    if (group->GetNumChildren() < kIndexedChildren)
        return group->FindChild(child);
    thread_local std::unordered_map<const LcOaGroup *, ChildrenIndex> indexes;
    auto it = indexes.find(group);
    if (it == indexes.end()) {
        // Emptied before the new entry is made, so the reference taken below stays good.
        if (indexes.size() >= kMaxIndexedGroups)
            indexes.clear();
        it = indexes.emplace(group, ChildrenIndex()).first;
    }
    ChildrenIndex &index = it->second;
    // A fresh entry has stamp 0, which the group's own stamp might equal, so an empty map counts
    // as out of date too.
    if (index.m_stamp != group->GetChildrenStamp() || index.m_first.empty()) {
        index.m_stamp = group->GetChildrenStamp();
        index.m_first.clear();
        const std::vector<LcOaNode *> &children = group->GetChildren();
        index.m_first.reserve(children.size());
        // emplace keeps the first index of a child held more than once.
        for (size_t i = 0; i < children.size(); ++i)
            index.m_first.emplace(children[i], (int)i);
    }
    auto found = index.m_first.find(child);
    return found == index.m_first.end() ? -1 : found->second;
}

} // namespace

// Because this is noexcept, a null from Alloc makes the new expression yield null without running
// the constructor; callers have to check for it.
void *LcOaBasePath::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc((unsigned)size, kPathAlignment);
}

void LcOaBasePath::operator delete(void *block, std::size_t size)
{
    LcUMemory::Dealloc(block, (unsigned)size, kPathAlignment);
}

// Nodes are compared by address, from the tail up: paths under one root share their upper nodes,
// so a difference tends to show sooner at the deep end.
bool LcOaBasePath::operator==(const LcOaBasePath &other) const
{
    if (m_nodes.size() != other.m_nodes.size())
        return false;
    for (size_t i = m_nodes.size(); i-- > 0;)
        if (m_nodes[i] != other.m_nodes[i])
            return false;
    return true;
}

// True only when the link chain and the path run out together. For the path A, B, C, a chain R, A,
// B, C leaves R over and is not equal. A null link equals an empty path.
bool LcOaBasePath::operator==(const LcOaPathLink *link) const
{
    size_t i = m_nodes.size();
    for (; link && i > 0; link = link->GetParent(), --i)
        if (link->GetNode() != m_nodes[i - 1])
            return false;
    return !link && i == 0;
}

// True when this path is a prefix of the other: A, B contains A, B, C but not B, C. An empty path
// contains any path that is not null.
int LcOaBasePath::Contains(const LcOaBasePath *other) const
{
    if (!other || other->m_nodes.size() < m_nodes.size())
        return 0;
    return std::equal(m_nodes.begin(), m_nodes.end(), other->m_nodes.begin()) ? 1 : 0;
}

// Climbs to the nearest link that stands for the tail, then checks the links above it against the
// remaining nodes. The head need not be the top of the link tree: for the path B, C and a link at
// D in the chain A, B, C, D, the climb stops at C, B matches, and C's link is returned.
const LcOaPathLink *LcOaBasePath::FindContainingLink(const LcOaPathLink *link) const
{
    if (!link || m_nodes.empty())
        return nullptr;
    const LcOaNode *tail = m_nodes.back();
    while (link && link->GetNode() != tail)
        link = link->GetParent();
    if (!link)
        return nullptr;
    const LcOaPathLink *up = link->GetParent();
    // Starts at the node before the tail. The null test comes before the step to the next parent,
    // so a chain shorter than the path ends here with null.
    for (size_t i = m_nodes.size() - 1; i-- > 0; up = up->GetParent())
        if (!up || up->GetNode() != m_nodes[i])
            return nullptr;
    return link;
}

// Descends from the head as far as links exist. matched receives the index of the last node
// reached: for A, B, C with links for A and B only, B's link is returned and matched is 1. A
// matched of 0 comes both with the head's link and with null, so the result has to be tested as
// well.
const LcOaPathLink *LcOaBasePath::FindMostSpecificLink(int *matched) const
{
    if (matched)
        *matched = 0;
    if (m_nodes.empty())
        return nullptr;
    // The descent needs one unambiguous start: the head must have a single link, and that link
    // must be the top of its tree.
    const LcOaPathLink *link = m_nodes[0]->GetFirstInstance();
    if (!link || link->GetNextInstance() || link->GetParent())
        return nullptr;
    size_t i = 1;
    for (; i < m_nodes.size(); ++i) {
        const LcOaPathLink *child = link->FindChild(m_nodes[i]);
        if (!child)
            break;
        link = child;
    }
    if (matched)
        *matched = (int)i - 1;
    return link;
}

const LcOaPathLink *LcOaBasePath::FindLink() const
{
    if (m_nodes.empty())
        return nullptr;
    const LcOaNode *tail = m_nodes.back();
    const LcOaPathLink *first = tail->GetFirstInstance();
    if (!first)
        return nullptr;
    // With a single instance there is nothing to choose from, so its answer is final.
    if (!first->GetNextInstance())
        return FindContainingLink(first);
    // Either walk the tail's instances upwards or descend from the head;
    // estimate both and take the cheaper.
    unsigned depth = (unsigned)m_nodes.size() - 1;
    // The climb is priced as the tail's GetCount times the depth times the GetCount of each node
    // above; the descent as the sum of the children of the groups passed. With three nodes, counts
    // of 1, 1 and 4 from the head down and groups of 10 and 500 children, that is 4 * 2 = 8
    // against 510, so the climb is taken.
    unsigned upward = (unsigned)std::max(tail->GetCount(), 1) * depth;
    unsigned downward = 0;
    for (size_t i = 0; i + 1 < m_nodes.size(); ++i) {
        upward *= (unsigned)std::max(m_nodes[i]->GetCount(), 1);
        if (m_nodes[i]->IsGroup())
            downward += (unsigned)static_cast<const LcOaGroup *>(m_nodes[i])->GetNumChildren();
    }
    if (upward < downward) {
        // When several instances lie on this path, the first in chain order is returned.
        for (const LcOaPathLink *link = first; link; link = link->GetNextInstance())
            if (const LcOaPathLink *found = FindContainingLink(link))
                return found;
        return nullptr;
    }
    int matched = 0;
    const LcOaPathLink *link = FindMostSpecificLink(&matched);
    // A descent that stopped early is no match: matched has to equal the tail's index, which is 3
    // for a path of four nodes.
    return link && (unsigned)matched == depth ? link : nullptr;
}

const LcOaFragPath *LcOaBasePath::FindFragPath() const
{
    if (m_nodes.empty() || !m_nodes.back()->IsGeometry())
        return nullptr;
    // A geometry node seldom stands at more than one place: its one link,
    // when it lies on this path, answered here without FindLink's call,
    // since undo and selections ask this once a record.
    const LcOaPathLink *first = m_nodes.back()->GetFirstInstance();
    // A tail without any instance takes the FindLink branch as well, which returns null for it.
    const LcOaPathLink *link = first && !first->GetNextInstance() ? FindContainingLink(first) : FindLink();
    return link && link->IsFragPath() ? static_cast<const LcOaFragPath *>(link) : nullptr;
}

LcLBox3f LcOaBasePath::BoundingBox(int skipHidden) const
{
    LcLBox3f box;
    box.MakeEmpty();
    if (m_nodes.empty())
        return box;
    // One hidden node anywhere on the path, the tail included, makes the whole box empty.
    if (skipHidden)
        for (const LcOaNode *node : m_nodes)
            if (node->IsOverrideHide())
                return box;
    box = m_nodes.back()->BoundingBox(skipHidden, 0);
    // The range runs to GetLength(), so the tail's own transform is applied too. An empty box is
    // returned as it is.
    if (!box.IsEmpty())
        box.Transform(MatrixBetween(0, GetLength()));
    return box;
}

// Combines the transforms of the nodes in the half-open range from..to, clamped to the path. With
// transforms T0 on node 0 and T2 on node 2, the walk from the deep end executes T2 into the result
// and then multiplies T0 on its right, giving T2 * T0. Nodes without a transform are skipped, and
// a range without any leaves the result as constructed.
LcLTransform3f LcOaBasePath::MatrixBetween(int from, int to) const
{
    LcLTransform3f result;
    from = std::max(from, 0);
    to = std::min(to, GetLength());
    int first = 1;
    for (int i = to - 1; i >= from; --i) {
        LcOaAttribute *attribute = m_nodes[(size_t)i]->FindAttribute(LcOaTransform::GetClassType());
        if (!attribute)
            continue;
        const LcOaTransform *transform = static_cast<const LcOaTransform *>(attribute);
        if (first) {
            transform->Execute(&result);
            first = 0;
            continue;
        }
        // Row vectors: the shallower transform applies after the deeper.
        LcLTransform3f step;
        transform->Execute(&step);
        result.MultRight(step);
    }
    return result;
}

// Returns the first match in the chosen direction: of three nodes, the order is 2, 1, 0 unless
// fromHead is set. The optional node result is null when nothing is found.
LcOaAttribute *LcOaBasePath::FindAttribute(const char *typeName, int fromHead, LcOaNode **node) const
{
    if (node)
        *node = nullptr;
    int n = GetLength();
    for (int k = 0; k < n; ++k) {
        LcOaNode *candidate = m_nodes[(size_t)(fromHead ? k : n - 1 - k)];
        if (LcOaAttribute *attribute = candidate->FindAttribute(typeName)) {
            if (node)
                *node = candidate;
            return attribute;
        }
    }
    return nullptr;
}

// Leaves at most one material in out, the deepest one found before the walk stops.
void LcOaBasePath::AccumAppAttribsBetween(std::vector<LcOaAttribute *> *out, int from, int to) const
{
    out->clear();
    LcOaAttribute *material = nullptr;
    from = std::max(from, 0);
    to = std::min(to, GetLength());
    for (int i = from; i < to; ++i) {
        const LcOaNode *node = m_nodes[(size_t)i];
        // The material is taken before the override test, so an overriding node's own material
        // still counts while those below it do not. With materials on nodes 0 and 2 and the
        // override on node 1, node 0's material is the result.
        if (LcOaAttribute *found = node->FindAttribute("LcOaMaterial"))
            material = found;
        if (node->IsOverrideMaterial())
            break;
    }
    if (material)
        out->push_back(material);
}

// A to of 0 stands for the end of the path: on four nodes, from 1 and to 0 copies nodes 1 to 3.
// out is cleared before the nodes are read, so it must not be this path itself.
void LcOaBasePath::Copy(LcOaTempPath *out, int from, int to) const
{
    if (to == 0)
        to = GetLength();
    from = std::max(from, 0);
    to = std::min(to, GetLength());
    out->Clear();
    for (int i = from; i < to; ++i)
        out->Push(m_nodes[(size_t)i]);
}

// ---------------------------------------------------------------------------
// Explicit form

void LcOaBasePath::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteInt32(GetLength());
    for (const LcOaNode *node : m_nodes)
        LcOaBase::Write(stream, node);
}

// Any failure leaves the path empty rather than cut short.
void LcOaBasePath::ReadContents(LcUReadStream *stream)
{
    m_nodes.clear();
    int count = stream->ReadInt32();
    if (stream->IsError())
        return;
    if (count < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    // The count comes from the document: room only for what a real path
    // holds, more as the nodes arrive.
    m_nodes.reserve((size_t)std::min(count, 64));
    for (int i = 0; i < count; ++i) {
        LcOaBase *object = LcOaBase::Read(stream);
        if (!object || !object->IsOfType(LcOaNode::GetClassType())) {
            // An error already on the stream is kept, since it names the earlier cause.
            if (!stream->IsError())
                stream->SetError(LcUStream::ePARSE_ERROR);
            // An object of the wrong type never enters the path, so it is let go here.
            if (object)
                LcOaBase::TakeAndRelease(object);
            m_nodes.clear();
            return;
        }
        m_nodes.push_back(static_cast<LcOaNode *>(object));
    }
}

// ---------------------------------------------------------------------------
// Implicit form

unsigned LcOaBasePath::RedundantBitsForVersion(const LcUWriteStream *stream)
{
    return stream->GetFormatVersion() < kChecksumVersion ? 0xDFu : 0x1DFu;
}

// Clears the bits of features this node cannot supply and sets none, so the result is a subset of
// pathFlags.
unsigned LcOaBasePath::NodeFlags(const LcOaNode *node, unsigned pathFlags)
{
    unsigned flags = pathFlags;
    // Only these features depend on the node; a path written without them
    // (as undo writes its links) asks the node nothing.
    constexpr unsigned kNodeDependent = ImplicitStableId | ImplicitNameAttribute | ImplicitUserName |
                                        ImplicitClassUserName | ImplicitGeometryChecksums;
    if (!(flags & kNodeDependent))
        return flags;
    if ((flags & ImplicitStableId) && !FindStableId(node, nullptr))
        flags &= ~unsigned(ImplicitStableId);
    if ((flags & ImplicitNameAttribute) && !FindNameAttributeText(node, nullptr))
        flags &= ~unsigned(ImplicitNameAttribute);
    if (flags & ImplicitUserName) {
        LcUWideStringBuffer name;
        node->GetUserNameA(&name);
        if (name.IsNull())
            flags &= ~unsigned(ImplicitUserName);
    }
    if (flags & ImplicitClassUserName) {
        LcUWideStringBuffer name;
        node->GetClassUserName(&name);
        if (name.IsNull())
            flags &= ~unsigned(ImplicitClassUserName);
    }
    if (!node->IsGeometry())
        flags &= ~unsigned(ImplicitGeometryChecksums);
    return flags;
}

void LcOaBasePath::WriteNodeRecord(LcUWriteStream *stream, const LcOaNode *node, int childIndex,
                                   unsigned pathFlags)
{
    unsigned flags = NodeFlags(node, pathFlags);
    // The trimmed flags come ahead of the fields because nodes differ in which fields they have.
    if (pathFlags & ImplicitOptionalFeatures)
        stream->WriteBitfield(flags);
    // The index is -1 when the parent does not hold the node, and is written like that.
    if (flags & ImplicitChildIndex)
        stream->WriteInt32(childIndex);
    if (flags & ImplicitClassEntry)
        stream->WriteInt32(LcOaBase::GetEntryForType(node->GetType()));
    if (flags & ImplicitClassUserName) {
        LcUWideStringBuffer name;
        node->GetClassUserName(&name);
        stream->WriteWideString(name.GetString());
    }
    if (flags & ImplicitUserName) {
        LcUWideStringBuffer name;
        node->GetUserNameA(&name);
        stream->WriteWideString(name.GetString());
    }
    if (flags & ImplicitStableId) {
        std::uint64_t id = 0;
        // NodeFlags kept the bit only because an id was found, so this call replaces the 0.
        FindStableId(node, &id);
        stream->WriteNat64(id);
    }
    if (flags & ImplicitNameAttribute) {
        LcUWideStringBuffer text;
        FindNameAttributeText(node, &text);
        stream->WriteWideString(text.GetString());
    }
    if (flags & ImplicitGeometryChecksums) {
        // One checksum per fragment of the first instance: the user checksum
        // of its geometry, 0 for a fragment without geometry.
        std::vector<unsigned> checksums;
        GeometryChecksums(node->GetFirstInstance(), &checksums);
        stream->WriteInt32((int)checksums.size());
        for (unsigned checksum : checksums)
            stream->WriteNat32(checksum);
    }
}

// A null link or one that is no fragment path gives an empty list, which the node record stores as
// a count of 0.
void LcOaBasePath::GeometryChecksums(const LcOaPathLink *link, std::vector<unsigned> *out)
{
    out->clear();
    if (!link || !link->IsFragPath())
        return;
    const LcOaFragPath *fragPath = static_cast<const LcOaFragPath *>(link);
    int count = fragPath->GetNumFragments();
    out->reserve((size_t)count);
    for (int i = 0; i < count; ++i) {
        const LcOaFragment *fragment = dynamic_cast<const LcOaFragment *>(fragPath->GetFragment(i));
        const ZuglGeomRef *ref = fragment ? fragment->GetGeomRef() : nullptr;
        // The 0 keeps positions aligned with the fragments: of three, with no geometry in the
        // middle one, the list is c0, 0, c2.
        out->push_back(ref ? ref->GetUserChecksum() : 0u);
    }
}

// The first attribute of the type that is marked as a stable id wins. value may be null for a mere
// test, and stays untouched when 0 is returned.
int LcOaBasePath::FindStableId(const LcOaNode *node, std::uint64_t *value)
{
    int type = LcOaNat64Attribute::GetClassType();
    if (!type)
        return 0;
    for (int i = 0; i < node->GetNumAttributes(); ++i) {
        const LcOaAttribute *attribute = node->GetAttribute(i);
        if (!attribute || !attribute->IsOfType(type))
            continue;
        const LcOaNat64Attribute *number = static_cast<const LcOaNat64Attribute *>(attribute);
        if (!number->IsStableId())
            continue;
        if (value)
            *value = number->GetValue();
        return 1;
    }
    return 0;
}

// Works as FindStableId does, for names: attributes not marked as stable ids are passed over, and
// a null text only asks whether there is one.
int LcOaBasePath::FindNameAttributeText(const LcOaNode *node, LcUWideStringBuffer *text)
{
    int type = LcOaNameAttribute::GetClassType();
    if (!type)
        return 0;
    for (int i = 0; i < node->GetNumAttributes(); ++i) {
        const LcOaAttribute *attribute = node->GetAttribute(i);
        if (!attribute || !attribute->IsOfType(type))
            continue;
        const LcOaNameAttribute *name = static_cast<const LcOaNameAttribute *>(attribute);
        if (!name->IsStableId())
            continue;
        if (text)
            name->GetUserNameA(text);
        return 1;
    }
    return 0;
}

// Version 68 takes the box of the link found, but only if the head has one link at the top of its
// tree and FindLink succeeds; otherwise, and from version 69 on, the route's own box is used.
LcLBox3f LcOaBasePath::PathBoxForVersion(int version) const
{
    if (version < kPathBoxOfRouteVersion && !m_nodes.empty()) {
        const LcOaPathLink *head = m_nodes[0]->GetFirstInstance();
        if (head && !head->GetParent() && !head->GetNextInstance())
            if (const LcOaPathLink *link = FindLink())
                return link->BoundingBox(0);
    }
    return BoundingBox(0);
}

void LcOaBasePath::WritePathFeatures(LcUWriteStream *stream, unsigned pathFlags, int version) const
{
    // The path box precedes the tail box, and either may be absent, depending on its flag.
    if (pathFlags & ImplicitPathBox)
        WriteBox(stream, PathBoxForVersion(version));
    if (pathFlags & ImplicitTailBox) {
        LcLBox3f box;
        box.MakeEmpty();
        if (!m_nodes.empty())
            box = m_nodes.back()->BoundingBox(0, 1);
        WriteBox(stream, box);
    }
}

// The head gets no record, as the reader supplies the root. The path R, G, S writes 3, the flags,
// the path features, then G with its index in R and S with its index in G. With fewer than two
// nodes the count is all that is written.
void LcOaBasePath::WriteContentsImplicit(LcUWriteStream *stream, unsigned flags) const
{
    int count = GetLength();
    stream->WriteInt32(count);
    if (count < 2)
        return;
    stream->WriteBitfield(flags);
    WritePathFeatures(stream, flags, stream->GetFormatVersion());
    for (int i = 1; i < count; ++i)
        WriteNodeRecord(stream, m_nodes[(size_t)i], ChildIndex(m_nodes[(size_t)i - 1], m_nodes[(size_t)i]),
                        flags);
}

LcOaBasePath::ImplicitMatch LcOaBasePath::ReadContentsImplicit(LcOaNode *root, LcUReadStream *stream,
                                                               unsigned readFlags)
{
    int count = stream->ReadInt32();
    if (stream->IsError()) {
        m_nodes.clear();
        return ImplicitNone;
    }
    return ReadContentsImplicitSize(root, stream, readFlags, count);
}

// Takes the count as an argument so that ReadImplicitTK3 can look at it first.
LcOaBasePath::ImplicitMatch LcOaBasePath::ReadContentsImplicitSize(LcOaNode *root, LcUReadStream *stream,
                                                                   unsigned readFlags, int count)
{
    return LcOaImplicitPathMatcher::ReadPath(root, stream, readFlags, count, this, nullptr);
}

void LcOaBasePath::WriteImplicitTK3(LcUWriteStream *stream, const LcOaBasePath *path, unsigned flags)
{
    if (!path) {
        // No path has a length of -1, so it can mark a null path, distinct from an empty one,
        // which writes 0.
        stream->WriteInt32(-1);
        return;
    }
    path->WriteContentsImplicit(stream, flags);
}

// out ends up empty for a null path and for a failed read alike; only the result, ImplicitNull or
// ImplicitNone, tells them apart.
LcOaBasePath::ImplicitMatch LcOaBasePath::ReadImplicitTK3(LcOaNode *root, LcUReadStream *stream,
                                                          LcOaBasePath *out, unsigned readFlags)
{
    int count = stream->ReadInt32();
    if (stream->IsError()) {
        out->Clear();
        return ImplicitNone;
    }
    if (count == -1) {
        out->Clear();
        return ImplicitNull;
    }
    return out->ReadContentsImplicitSize(root, stream, readFlags, count);
}
