// LcOaPathMap: a path set whose routes are numbered, so that a document
// stores the set once in the implicit tree form and then refers to single
// paths, to every path of a node or to whole sub-sets by number. Documents
// of the old third-version layout keep selections and per-item data so.
#pragma once

#include <unordered_map>
#include <vector>

#include "pathset/LcOaPathSet.h"

class LcOaPathMap
{
public:
    using ImplicitMatch = LcOaBasePath::ImplicitMatch;

    LcOaPathMap() = default;
    // Copies would refer to the steps of the map copied from.
    LcOaPathMap(const LcOaPathMap &) = delete;
    LcOaPathMap &operator=(const LcOaPathMap &) = delete;

    const LcOaPathSet &GetSet() const { return m_set; }
    void AddPath(const LcOaBasePath &path) { m_set.Add(path, 0); }
    void AddPath(const LcOaPathLink *link) { m_set.Add(link, 0); }
    void AddPathsBetween(LcOaNode *node) { m_set.AddPathsBetween(node); }
    void AddPathSet(const LcOaPathSet &set);

    // The set's tree form; its steps are numbered in pre-order, the root 0.
    void WriteContentsImplicit(LcUWriteStream *stream, unsigned flags);
    void ReadContentsImplicit(LcOaNode *root, LcUReadStream *stream, unsigned readFlags);

    void WritePathContents(LcUWriteStream *stream, const LcOaBasePath &path) const;
    void WritePathContents(LcUWriteStream *stream, const LcOaPathLink *link) const;
    // A null path is -1 alone.
    void WritePath(LcUWriteStream *stream, const LcOaBasePath *path) const;
    // The number of every leaf whose node is node, then -1.
    void WritePathsBetween(LcUWriteStream *stream, const LcOaNode *node) const;
    // The number of every path of set that has one, then -1.
    void WritePathSet(LcUWriteStream *stream, const LcOaPathSet &set) const;

    ImplicitMatch ReadPathContents(LcUReadStream *stream, LcOaBasePath *out) const;
    const LcOaPathLink *ReadPathContents(LcUReadStream *stream, ImplicitMatch *match) const;
    ImplicitMatch ReadPathTK3(LcUReadStream *stream, LcOaBasePath *out) const;
    ImplicitMatch ReadPathsBetween(LcUReadStream *stream, LcOaNode **node) const;
    ImplicitMatch ReadPathSetContents(LcUReadStream *stream, LcOaPathSet *out) const;

    int PathToId(const LcOaBasePath &path) const;
    int IdToPath(int id, LcOaBasePath *out) const;

private:
    ImplicitMatch ResolveId(int id, LcOaBasePath *out) const;

    LcOaPathSet m_set;
    std::unordered_map<const LcOaPathSetNode *, int> m_ids;
    std::vector<const LcOaPathSetNode *> m_id_nodes;
    std::vector<ImplicitMatch> m_id_matches;
};
