// LcOaPathVoidPtrDictIt: walks every entry of a path dictionary, the
// entries of single occurrences (path links) first, then those of whole
// nodes. While the path part is valid the current entry is a path entry;
// once it has run out, the node part's.
#pragma once

#include "pathset/LcOaPathVoidPtrDictNodeIt.h"
#include "pathset/LcOaPathVoidPtrDictPathIt.h"

class LcOaPathVoidPtrDictIt
{
public:
    // The end.
    LcOaPathVoidPtrDictIt() = default;
    LcOaPathVoidPtrDictIt(const LcOaPathVoidPtrDictPathIt &paths, const LcOaPathVoidPtrDictNodeIt &nodes)
        : m_paths(paths), m_nodes(nodes)
    {}

    int IsValid() const { return m_paths.IsValid() || m_nodes.IsValid(); }
    // Whether the current entry is a path entry, or a node entry.
    int IsPathValid() const { return m_paths.IsValid(); }
    int IsNodeValid() const { return !m_paths.IsValid() && m_nodes.IsValid(); }

    // Path entry; only while IsPathValid.
    const LcOaPathLink *GetPathKey() const { return m_paths.GetKey(); }
    void *GetPathValue() const { return m_paths.GetValue(); }
    void *&EditPathValue() { return m_paths.EditValue(); }
    // Node entry; only while IsNodeValid.
    const LcOaNode *GetNodeKey() const { return m_nodes.GetKey(); }
    void *GetNodeValue() const { return m_nodes.GetValue(); }
    void *&EditNodeValue() { return m_nodes.EditValue(); }

    // The next path entry while there is one, then the next node entry.
    void Next()
    {
        if (m_paths.IsValid())
            m_paths.Next();
        else if (m_nodes.IsValid())
            m_nodes.Next();
    }
    void Swap(LcOaPathVoidPtrDictIt &other)
    {
        m_paths.Swap(other.m_paths);
        m_nodes.Swap(other.m_nodes);
    }

private:
    LcOaPathVoidPtrDictPathIt m_paths;
    LcOaPathVoidPtrDictNodeIt m_nodes;
};
