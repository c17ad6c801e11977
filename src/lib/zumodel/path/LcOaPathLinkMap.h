// LcOaPathLinkMap: numbers path links for one document stream, so that
// review data, selections and materials write links and nodes as numbers.
// An exact map numbers the whole link tree of the stream's partition in
// pre-order (the document carries the same scene). A sparse map numbers only
// the links entered before writing and stores them once in the implicit tree
// form, so that reading finds them again in a changed model and says how
// sure it is of each number.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "container/LcUConstPtrVector.h"
#include "path/LcOaBasePath.h"

class LcOaImplicitChildNames;
class LcOaNode;
class LcOaPathLink;
class LcUVoidPtrDict;
class LcUReadStream;
class LcUWriteStream;

class LcOaPathLinkMap
{
public:
    using ImplicitMatch = LcOaBasePath::ImplicitMatch;
    static constexpr unsigned kNullId = 0xFFFFFFFFu;
    // From this version the links of a group are numbered in sibling order;
    // older documents number them in reverse.
    static constexpr int kSiblingOrderVersion = 37;

    explicit LcOaPathLinkMap(const LcOaPathLink *root = nullptr) : m_root(root) {}

    const LcOaPathLink *GetRoot() const { return m_root; }
    // A different root clears the map first.
    void SetRoot(const LcOaPathLink *root);
    // Forgets every number and the root; the exact flag stays.
    void Clear();
    // Clear, then the root: a map started afresh at root, which Clear and
    // SetRoot give at the cost of clearing twice.
    void Reset(const LcOaPathLink *root)
    {
        Clear();
        m_root = root;
    }
    int IsExact() const { return m_exact; }

    // Numbers the root's whole subtree for writing or for reading, in the
    // order of the stream's version (without a stream: today's order).
    void GenerateWriteMap(const LcUWriteStream *stream);
    void GenerateReadMap(const LcUReadStream *stream);

    // Enters the link and its ancestors up to the root (the root becomes the
    // link's head link when the map has none).
    void AddPathLink(const LcOaPathLink *link);
    void AddPathLinks(const LcUConstPtrVector<LcOaPathLink> &links);
    // The keys of the dictionary, each a path link.
    void AddPathLinks(const LcUVoidPtrDict &links);
    void AddPath(const LcOaBasePath &path);
    // Every instance link of the node.
    void AddNode(const LcOaNode *node);
    // Every instance link of each key of the dictionary, each a node.
    void AddNodes(const LcUVoidPtrDict &nodes);

    // The entered links in the implicit tree form; they get their numbers.
    void WriteContentsImplicit(LcUWriteStream *stream, unsigned flags);
    // Reads the implicit tree form and finds every stored link again; the
    // search uses names, the list of child names of the read it belongs to,
    // when given (none: one of its own).
    void ReadContentsImplicit(LcUReadStream *stream, unsigned readFlags,
                              LcOaImplicitChildNames *names = nullptr);

    unsigned GetWriteId(const LcOaPathLink *link) const;
    // A link the map does not hold sets the stream's parse error.
    void WritePathLink(LcUWriteStream *stream, const LcOaPathLink *link) const;
    void WritePathLinks(LcUWriteStream *stream, const LcUConstPtrVector<LcOaPathLink> &links) const;
    void WritePathContents(LcUWriteStream *stream, const LcOaBasePath &path) const;
    void WriteNode(LcUWriteStream *stream, const LcOaNode *node) const;

    const LcOaPathLink *GetReadLink(unsigned id, ImplicitMatch *match) const;
    const LcOaPathLink *ReadPathLink(LcUReadStream *stream, ImplicitMatch *match) const;
    ImplicitMatch ReadPathLinks(LcUReadStream *stream, LcUConstPtrVector<LcOaPathLink> *links,
                                unsigned readFlags) const;
    LcOaNode *ReadNode(LcUReadStream *stream, ImplicitMatch *match) const;

    int GetNumReadLinks() const { return (int)m_read_links.size(); }

private:
    // The write numbers: the entered links and their numbers in the order
    // entered, found through one open-addressed table of their places, so
    // that entering the thousands of links of a large selection costs no
    // allocation per link and gathering them walks the links alone. Only
    // writing the tree form gathers them, once, by parent.
    class IdTable
    {
    public:
        void clear();
        void reserve(size_t count);
        size_t size() const { return m_links.size(); }
        int empty() const { return m_links.empty(); }
        // The number of link, entered as 0 when it was not there; the bool
        // says whether it was entered now.
        std::pair<unsigned *, bool> emplace(const LcOaPathLink *link);
        unsigned &operator[](const LcOaPathLink *link) { return *emplace(link).first; }
        // Enters each of count links (none null) as emplace does, in order,
        // growing the table once for all of them.
        void EnterSiblings(const LcOaPathLink *const *links, size_t count);
        const unsigned *find(const LcOaPathLink *link) const;
        unsigned *find(const LcOaPathLink *link)
        {
            return const_cast<unsigned *>(static_cast<const IdTable *>(this)->find(link));
        }
        // As find, looking first at the place hint names in the order
        // entered, then setting it to the place after the one found: links
        // looked up in the order entered are found without probing.
        const unsigned *find(const LcOaPathLink *link, size_t *hint) const;
        int count(const LcOaPathLink *link) const { return find(link) ? 1 : 0; }
        // Calls visit with every entered link and its number's place, in the
        // order entered; the places hold until the next link is entered.
        template <class F>
        void ForEachEntry(F visit)
        {
            for (size_t i = 0; i < m_links.size(); ++i)
                visit(m_links[i], &m_values[i]);
        }

    private:
        size_t Slot(const LcOaPathLink *link) const;
        void Grow(size_t capacity);

        // Each slot holds an entered link's place plus one, 0 when empty;
        // kept at most half full.
        std::vector<unsigned> m_slots;
        std::vector<const LcOaPathLink *> m_links;
        std::vector<unsigned> m_values;
        unsigned m_null_value = kNullId;
    };

    // WritePathLink's body, inline for the loop of WritePathLinks.
    void WriteLinkId(LcUWriteStream *stream, const LcOaPathLink *link) const;
    // Gives id to link when that pairing scores better than what either had.
    void AssignId(unsigned id, const LcOaPathLink *link, double score, ImplicitMatch match);

    const LcOaPathLink *m_root;
    int m_exact = 0;
    IdTable m_ids;
    std::vector<const LcOaPathLink *> m_read_links;
    std::vector<ImplicitMatch> m_read_matches;
    std::vector<double> m_read_scores;
    std::unordered_map<const LcOaPathLink *, unsigned> m_read_ids;
};
