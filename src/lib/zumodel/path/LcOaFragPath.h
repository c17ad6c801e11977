// LcOaFragPath: the path link of a geometry node's instance, holding the
// drawable fragments of that instance in order. The fragments are shapes of
// the traversal layer; the link does not own them.
#pragma once

#include <vector>

#include "box/LcLBox3f.h"
#include "path/LcOaPathLink.h"

class LcOaBasePath;
class LcOcShape;

class LcOaFragPath : public LcOaPathLink
{
public:
    LcOaFragPath(LcOaNode *node, LcOaPathLink *parent) : LcOaPathLink(node, parent) {}
    ~LcOaFragPath() override;

    int GetNumFragments() const { return (int)m_fragments.size(); }
    LcOcShape *GetFragment(int i) const { return m_fragments[(size_t)i]; }
    void AddFragment(LcOcShape *fragment) { m_fragments.push_back(fragment); }
    void RemoveAllFragments() { m_fragments.clear(); }
    // Removes the first occurrence of fragment; nothing when it is absent.
    void RemoveFragment(LcOcShape *fragment);
    // Puts fragment at index (0 to the number of fragments).
    void InsertFragment(int index, LcOcShape *fragment)
    {
        m_fragments.insert(m_fragments.begin() + index, fragment);
    }
    // Hands the whole list to the caller and leaves the path empty.
    std::vector<LcOcShape *> TakeFragments()
    {
        std::vector<LcOcShape *> out;
        out.swap(m_fragments);
        return out;
    }

    // Passes the traversal layer's modified bits to every fragment.
    void Notify(unsigned bits);
    // The union of the fragments' boxes in partition coordinates, hidden
    // fragments included; empty without fragments.
    LcLBox3f GetBoundingBox() const;

    // The fragment path of the instance path names: its head must be a
    // partition with run paths and its tail a geometry node; null otherwise.
    static LcOaFragPath *Find(const LcOaBasePath &path);

private:
    std::vector<LcOcShape *> m_fragments;
};
