/*
 * Walks three nested levels in one resumable loop: stored paths, the fragment paths below each,
 * and the fragments of each. Iterate advances the innermost level first and an outer one only when
 * the inner runs out; StartStoredPath and SetFragPath then reset the levels below.
 */
#include "selection/LcOpSelectFragIt.h"

#include "fragment/LcOaFragment.h"
#include "path/LcOaFragPath.h"
#include "selection/LcOpSelection.h"

void LcOpSelectFragIt::Init(const LcOpSelectFragIt &other)
{
    // Clones the path state, so both iterators step independently.
    m_paths = other.m_paths;
    m_frag_paths = other.m_frag_paths;
    m_frag_path = other.m_frag_path;
    m_num_fragments = other.m_num_fragments;
    m_index = other.m_index;
    m_current = other.m_current;
}

void LcOpSelectFragIt::SetFragPath(LcOaFragPath *path)
{
    m_frag_path = path;
    m_num_fragments = path ? path->GetNumFragments() : 0;
    // One before the first, since Iterate increments before it reads.
    m_index = -1;
}

void LcOpSelectFragIt::StartStoredPath()
{
    if (m_paths.IsValid())
        m_frag_paths = m_paths->GetImplicitFragPathBegin();
    else
        m_frag_paths = LcOaPathLink::ImplicitFragPathIt();
    SetFragPath(m_frag_paths.Current());
}

void LcOpSelectFragIt::Iterate(const LcOpSelection *selection)
{
    if (selection) {
        m_paths = selection->BeginPathSelected();
        StartStoredPath();
    }
    for (;;) {
        if (m_frag_path) {
            // Only the drawable fragments of the model count; a fragment
            // path without any is passed over.
            while (++m_index < m_num_fragments)
                if (const auto *fragment =
                        dynamic_cast<const LcOaFragment *>(m_frag_path->GetFragment(m_index))) {
                    m_current = fragment;
                    return;
                }
            m_frag_paths.Next();
            SetFragPath(m_frag_paths.Current());
            continue;
        }
        // Reached again by a step past the end, which therefore stays at the end.
        if (!m_paths.IsValid()) {
            m_current = nullptr;
            return;
        }
        m_paths.Next();
        StartStoredPath();
    }
}
