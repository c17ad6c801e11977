// LcOaBasePath: one route through the scene graph, the nodes from a
// partition's root node (the head) down to one node (the tail). Groups share
// their children, so a node can stand at several places; a path names one of
// them. Paths are how selections, saved views and review data address an
// item, and how documents store those addresses.
//
// A path does not own its nodes and takes no references. It converts to and
// from the partition's path links, answers box and transform questions along
// the route, and has three stream forms: the explicit form (node references
// in the same stream), and the implicit form, which describes every node by
// features (position among its siblings, class, names, boxes) so that a path
// saved against one version of a model is found again in another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "box/LcLBox3f.h"
#include "transform/LcLTransform3f.h"

class LcOaAttribute;
class LcOaNode;
class LcOaPathLink;
class LcOaFragPath;
class LcOaTempPath;
class LcUReadStream;
class LcUWriteStream;
class LcUStream;
class LcUWideStringBuffer;

class LcOaBasePath
{
public:
    // How well a stored implicit path was found again; callers compare the
    // values.
    enum ImplicitMatch : int
    {
        ImplicitNull = 0,      // a null path was stored
        ImplicitExact = 1,     // found, every stored feature agrees
        ImplicitGeometry = 2,  // found by geometry alone
        ImplicitUnique = 3,    // one best candidate, not every feature exact
        ImplicitAmbiguous = 4, // several candidates, the best one taken
        ImplicitNone = 5       // not found, or a damaged stream
    };

    // The features the implicit form stores.
    enum ImplicitFlags : unsigned
    {
        ImplicitClassEntry = 0x001,
        ImplicitClassUserName = 0x002,
        ImplicitUserName = 0x004,
        ImplicitStableId = 0x008,
        ImplicitPathBox = 0x010,
        ImplicitTailBox = 0x020,
        ImplicitChildIndex = 0x040,
        ImplicitNameAttribute = 0x080,
        ImplicitGeometryChecksums = 0x100,
        // Features a node may lack: with any of them each node record
        // carries its own flags word.
        ImplicitOptionalFeatures = 0x18E
    };

    // Read flags of the implicit readers.
    enum ImplicitReadFlags : unsigned
    {
        ImplicitReadMergedPartition = 0x1,
        ImplicitReadRejectAmbiguous = 0x2,
        ImplicitReadPartial = 0x4
    };

    virtual ~LcOaBasePath() = default;

    // Path objects come from the process's small-block allocator, sized by
    // their class; null when memory is exhausted.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block, std::size_t size);
    LcOaBasePath &operator=(const LcOaBasePath &other) = default;

    int GetLength() const { return (int)m_nodes.size(); }
    int Size() const { return GetLength(); }
    int IsEmpty() const { return m_nodes.empty(); }
    LcOaNode *GetNode(int i) const { return m_nodes[(size_t)i]; }
    LcOaNode *GetHead() const { return m_nodes.front(); }
    // The path must not be empty.
    LcOaNode *GetTail() const { return m_nodes.back(); }
    LcOaNode *GetNodeFromTail(int k) const { return m_nodes[m_nodes.size() - 1 - (size_t)k]; }

    bool operator==(const LcOaBasePath &other) const;
    bool operator!=(const LcOaBasePath &other) const { return !(*this == other); }
    bool operator==(const LcOaPathLink *link) const;
    bool operator!=(const LcOaPathLink *link) const { return !(*this == link); }
    // This path is a prefix of other (an empty path is a prefix of all).
    int Contains(const LcOaBasePath *other) const;
    int Contains(const LcOaPathLink *link) const { return FindContainingLink(link) != nullptr; }
    // The link on the chain from link upwards that stands for this path.
    const LcOaPathLink *FindContainingLink(const LcOaPathLink *link) const;
    // The deepest link reached from the head's link along this path's nodes;
    // the number of nodes matched below the head through matched.
    const LcOaPathLink *FindMostSpecificLink(int *matched) const;
    // The link that stands for this path, or null.
    const LcOaPathLink *FindLink() const;
    // FindLink when the tail is a geometry node, else null.
    const LcOaFragPath *FindFragPath() const;

    // The tail's box in the partition's space; empty for an empty path and,
    // with skipHidden, when any node of the path is hidden by override.
    LcLBox3f BoundingBox(int skipHidden) const;
    // The combined transform of nodes from to to - 1.
    LcLTransform3f MatrixBetween(int from, int to) const;
    LcLTransform3f LocalToWorldMatrix() const { return MatrixBetween(0, GetLength()); }
    // The first attribute of the class name along the path, from the head
    // down when fromHead is set, else from the tail up.
    LcOaAttribute *FindAttribute(const char *typeName, int fromHead, LcOaNode **node) const;
    // The applied material: the deepest material at or above the first node
    // that overrides materials (at most one entry).
    void AccumAppAttribsBetween(std::vector<LcOaAttribute *> *out, int from, int to) const;
    void AccumAppAttribs(std::vector<LcOaAttribute *> *out) const
    {
        AccumAppAttribsBetween(out, 0, GetLength());
    }

    void SetNode(int i, LcOaNode *node) { m_nodes[(size_t)i] = node; }
    void Push(LcOaNode *node) { m_nodes.push_back(node); }
    void Pop() { m_nodes.pop_back(); }
    void Truncate(int n)
    {
        if (n >= 0 && (size_t)n < m_nodes.size())
            m_nodes.resize((size_t)n);
    }
    void Reserve(int n)
    {
        if (n > 0)
            m_nodes.reserve((size_t)n);
    }
    void Swap(LcOaBasePath &other) { m_nodes.swap(other.m_nodes); }
    void Clear() { m_nodes.clear(); }
    // Replaces out's contents by nodes from to to - 1 (to 0: the length).
    void Copy(LcOaTempPath *out, int from, int to) const;

    // Explicit form: Int32 count, then each node as an object reference.
    void WriteContents(LcUWriteStream *stream) const;
    // A missing or wrongly typed node sets the stream's error (parse error
    // unless one is set) and leaves the path empty.
    void ReadContents(LcUReadStream *stream);

    // Implicit form with the given features.
    void WriteContentsImplicit(LcUWriteStream *stream, unsigned flags) const;
    // Reads an implicit path and searches for it below root.
    ImplicitMatch ReadContentsImplicit(LcOaNode *root, LcUReadStream *stream, unsigned readFlags);
    // A null path is Int32 -1; any other the implicit form.
    static void WriteImplicitTK3(LcUWriteStream *stream, const LcOaBasePath *path, unsigned flags);
    // -1 empties out and gives ImplicitNull.
    static ImplicitMatch ReadImplicitTK3(LcOaNode *root, LcUReadStream *stream, LcOaBasePath *out,
                                         unsigned readFlags);
    // The features to write for the stream's format version.
    static unsigned RedundantBitsForVersion(const LcUWriteStream *stream);

    // Pieces of the implicit form shared with the tree forms and the matcher.
    // The features of node below parent for the path flags.
    static unsigned NodeFlags(const LcOaNode *node, unsigned pathFlags);
    // One node record: node is child childIndex of the node before it.
    static void WriteNodeRecord(LcUWriteStream *stream, const LcOaNode *node, int childIndex,
                                unsigned pathFlags);
    // The path box and tail box features, as the flags ask.
    void WritePathFeatures(LcUWriteStream *stream, unsigned pathFlags, int version) const;
    // The node's first 64-bit number attribute marked as stable identifier:
    // 1 and its value, or 0.
    static int FindStableId(const LcOaNode *node, std::uint64_t *value);
    // The node's first name attribute marked as stable identifier: 1 and its
    // user name, or 0.
    static int FindNameAttributeText(const LcOaNode *node, LcUWideStringBuffer *text);
    // The user checksum of the geometry of each fragment of a link, in
    // order (0 for a fragment without geometry); empty for a link that holds
    // no fragments.
    static void GeometryChecksums(const LcOaPathLink *link, std::vector<unsigned> *out);
    // The box stored and compared for the path-box feature at a version.
    LcLBox3f PathBoxForVersion(int version) const;

    // A document stores at most this many nodes per path: deeper runs are
    // refused by the partition, so a larger count is damage.
    static constexpr int kMaxStoredNodes = 4096;

protected:
    explicit LcOaBasePath(int reserve) { Reserve(reserve); }
    LcOaBasePath(const LcOaBasePath &other) = default;

    // The implicit form after its count.
    ImplicitMatch ReadContentsImplicitSize(LcOaNode *root, LcUReadStream *stream, unsigned readFlags,
                                           int count);

private:
    std::vector<LcOaNode *> m_nodes;
};
