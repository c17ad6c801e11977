// LcOpFindSelectionLocator: where a find looks, as paths through the
// selection trees (LcOpFindSelectionPath), resolved into a selection when
// the find needs one. Empty: no locator. Exactly one path with a null root:
// the whole model (select all).
#pragma once

#include "container/LcUOwnPtrVector.h"
#include "find/LcOpFindSelectionPath.h"

class LcOpSelection;
class LcOpState;

class LcOpFindSelectionLocator
{
public:
    LcOpFindSelectionLocator() = default;
    LcOpFindSelectionLocator(const LcOpFindSelectionLocator &other) = default;
    LcOpFindSelectionLocator &operator=(const LcOpFindSelectionLocator &other) = default;

    int IsEmpty() const { return m_paths.Empty(); }
    const LcUOwnPtrVector<LcOpFindSelectionPath> &GetPaths() const { return m_paths; }
    LcUOwnPtrVector<LcOpFindSelectionPath> *EditPaths() { return &m_paths; }
    void SetPaths(const LcUOwnPtrVector<LcOpFindSelectionPath> &paths) { m_paths = paths; }
    int GetNumPaths() const { return m_paths.Size(); }
    const LcOpFindSelectionPath *GetPath(int index) const { return m_paths[index]; }
    void Clear() { m_paths.Clear(); }
    void AddPath(const LcOpFindSelectionPath &path) { m_paths.PushBackCopy(path); }
    // Takes the path over; on failure it is deleted.
    void AddPathOwn(LcOpFindSelectionPath *path);

    int IsSelectAll() const;
    void SetSelectAll();
    // Some path has this root.
    int HasRoot(const char *root) const;

    // The items the locator names, into selection (emptied first). Select
    // all gives the whole model (the root partition's top path). Each other
    // path is resolved through its tree and united in locator order; a path
    // that does not resolve is skipped and makes the answer 0.
    int Resolve(LcOpState *state, LcOpSelection *selection) const;

    int operator==(const LcOpFindSelectionLocator &other) const;
    int operator!=(const LcOpFindSelectionLocator &other) const { return !(*this == other); }

    // Text form: "/" for select all, empty for no locator, else the paths'
    // texts joined with ";". Replaces the contents of out.
    void WriteContents(LcUWideStringBuffer *out) const;
    // Replaces the paths by those of the text (a null or empty text gives
    // an empty locator). 0, with the locator empty, when a root does not
    // convert to 8-bit text.
    int ReadContents(const unsigned short *text);

private:
    LcUOwnPtrVector<LcOpFindSelectionPath> m_paths;
};
