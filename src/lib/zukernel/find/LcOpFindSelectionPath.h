// LcOpFindSelectionPath: one path through a selection tree, as labels: the
// internal name of the tree's plug-in (the root) and the item labels from
// the top of that tree downwards. It names tree items rather than model
// links, so it keeps its meaning when the model is reloaded.
#pragma once

#include <vector>

#include "container/LcUOwnPtrVector.h"
#include "string/LcUString.h"
#include "string/LcUWideString.h"

class LcOpFindSpec;
class LcOpSelection;
class LcOpSelectionTreeInterface;
class LcOpState;
class LcUWideStringBuffer;

class LcOpFindSelectionPath
{
public:
    LcOpFindSelectionPath() = default;
    LcOpFindSelectionPath(const LcOpFindSelectionPath &other) = default;
    LcOpFindSelectionPath &operator=(const LcOpFindSelectionPath &other) = default;

    const char *GetRoot() const { return m_root.GetString(); }
    void SetRoot(const char *root) { m_root.SetString(root); }
    const LcUOwnPtrVector<LcUWideString> &GetParts() const { return m_parts; }
    LcUOwnPtrVector<LcUWideString> *EditParts() { return &m_parts; }
    void SetParts(const LcUOwnPtrVector<LcUWideString> &parts) { m_parts = parts; }
    int GetNumParts() const { return m_parts.Size(); }
    const unsigned short *GetPart(int index) const { return m_parts[index]->GetString(); }
    void Clear();
    void PushPart(const unsigned short *part);
    void PopPart();

    // Roots equal as 8-bit texts and the parts pairwise equal (exactly).
    int operator==(const LcOpFindSelectionPath &other) const;
    int operator!=(const LcOpFindSelectionPath &other) const { return !(*this == other); }

    // Lists the selection-tree interfaces of a state, in the order their
    // owner keeps them. The owner of a state's trees (the kernel's tree
    // watcher) installs it; without one no path resolves.
    typedef void (*TreeLister)(LcOpState *state, std::vector<LcOpSelectionTreeInterface *> *out);
    static void SetTreeLister(TreeLister lister);
    static TreeLister GetTreeLister();

    // The items of the tree item the path names, into selection (emptied
    // first): the first of the state's trees whose plug-in is named by the
    // root locates the item by its labels. 0 when no tree has that name or
    // the tree has no such item.
    int Resolve(LcOpState *state, LcOpSelection *selection) const;
    int Resolve(const std::vector<LcOpSelectionTreeInterface *> &trees, LcOpSelection *selection) const;
    // The same for the find specification of the item (cleared first): 1
    // when the path leads to an item.
    int Resolve(LcOpState *state, LcOpFindSpec *spec) const;
    int Resolve(const std::vector<LcOpSelectionTreeInterface *> &trees, LcOpFindSpec *spec) const;

    // Text form: the root, then "/" and each part; "?", ";" and "/" in the
    // root and the parts are escaped as "?3", "?2" and "?1". Appends to out.
    void WriteContents(LcUWideStringBuffer *out) const;
    // Reads one path text (no ";" in it). 0 when the root does not convert
    // to 8-bit text.
    int ReadContents(const unsigned short *text, int length);

private:
    LcUString m_root;
    LcUOwnPtrVector<LcUWideString> m_parts;
};
