// LcOpSelectionSetInterface: the selection-set tree: one flat level of the
// document's selection sets; an item selects its set's items (running the
// set's search when it is one). Items are found by their index path alone.
#pragma once

#include "tree/LcOpSelectionTreeInterface.h"

class LcOpSelectionSet;

class LcOpSelectionSetInterface : public LcOpSelectionTreeInterface
{
public:
    LcOpSelectionSetInterface(LcOpState *state, unsigned parts);
    ~LcOpSelectionSetInterface() override;

    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;

    int GetNumRootChildren() override;
    int GetNumChildren(const LcUInt32Vector &path, void *handle) override;
    void GetSelection(const LcUInt32Vector &path, void *handle, LcOpSelection *out) override;
    // A search set's specification; 0 for a set of explicit items.
    int GetFindSpec(const LcUInt32Vector &path, void *handle, LcOpFindSpec *spec) override;
    void GetName(const LcUInt32Vector &path, void *handle, LcUWideStringBuffer *out) override;
    TextFormat GetTextFormat(const LcUInt32Vector &path, void *handle) override;
    // A search or a set of explicit items.
    Icon GetIcon(const LcUInt32Vector &path, void *handle) override;

protected:
    // The set of a one-index path, or null.
    const LcOpSelectionSet *GetSet(const LcUInt32Vector &path) const;
};
