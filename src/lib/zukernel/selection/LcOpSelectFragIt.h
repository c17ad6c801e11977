// LcOpSelectFragIt: every fragment of the geometry below a selection's
// stored paths: for each stored path in order, each fragment path below it
// (depth first) and each of its fragments in their order. A fragment below
// two stored paths that contain one another is met once for each of them.
//
// The selection must outlive the iterator and stay unchanged while it is
// walked; the fragment paths' fragment lists must not change either.
#pragma once

#include "path/LcOaPathLink.h"
#include "selection/LcOpSelectPathIt.h"

class LcOaFragment;
class LcOaFragPath;
class LcOpSelection;

class LcOpSelectFragIt
{
public:
    // At the first fragment; invalid at once when there is none.
    explicit LcOpSelectFragIt(const LcOpSelection *selection) { Iterate(selection); }
    LcOpSelectFragIt(const LcOpSelectFragIt &other) { Init(other); }
    LcOpSelectFragIt &operator=(const LcOpSelectFragIt &other)
    {
        if (&other != this)
            Init(other);
        return *this;
    }

    const LcOaFragment *Current() const { return m_current; }
    const LcOaFragment &operator*() const { return *m_current; }
    const LcOaFragment *operator->() const { return m_current; }
    int IsValid() const { return m_current ? 1 : 0; }
    void Invalidate() { m_current = nullptr; }

    void Next() { Iterate(nullptr); }
    LcOpSelectFragIt &operator++()
    {
        Iterate(nullptr);
        return *this;
    }
    // A copy taken before the step.
    LcOpSelectFragIt operator++(int)
    {
        LcOpSelectFragIt old(*this);
        Iterate(nullptr);
        return old;
    }

    // The same stored path, fragment path and fragment.
    int Equal(const LcOpSelectFragIt &other) const
    {
        return m_paths.Current() == other.m_paths.Current() && m_frag_path == other.m_frag_path &&
               m_current == other.m_current;
    }
    bool operator==(const LcOpSelectFragIt &other) const { return Equal(other) != 0; }
    bool operator!=(const LcOpSelectFragIt &other) const { return Equal(other) == 0; }

private:
    // With a selection, starts the walk at its first fragment; with null,
    // makes one step.
    void Iterate(const LcOpSelection *selection);
    void Init(const LcOpSelectFragIt &other);
    // The fragment paths below the current stored path.
    void StartStoredPath();
    void SetFragPath(LcOaFragPath *path);

    LcOpSelectPathIt m_paths;
    LcOaPathLink::ImplicitFragPathIt m_frag_paths;
    LcOaFragPath *m_frag_path = nullptr;
    int m_num_fragments = 0;
    int m_index = 0;
    const LcOaFragment *m_current = nullptr;
};
