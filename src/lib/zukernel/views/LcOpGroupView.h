// LcOpGroupView: a saved-view node that holds others (animations and
// folders). Every child has this group as its parent; the group owns its
// children. Index paths lead from the root folder down to a node.
#pragma once

#include "views/LcOpViewList.h"

class LcOpGroupView : public LcOpSavedView
{
public:
    const LcOpViewList &GetChildren() const { return m_children; }
    LcOpViewList *EditChildren() { return &m_children; }
    int GetNumChildren() const { return m_children.Size(); }
    // index in 0 .. count - 1.
    const LcOpSavedView *GetChild(int index) const { return m_children[index]; }
    LcOpSavedView *GetChild(int index) { return m_children[index]; }
    // The node at the path below this group (this group for an empty path);
    // none when a step leaves the groups or an index is out of range.
    const LcOpSavedView *GetChild(const LcUInt32Vector &path) const;
    LcOpSavedView *GetChild(const LcUInt32Vector &path);

    void AddChild(LcOpSavedView *view);
    // Appends when index equals the count; 0 for an index out of range
    // (the caller keeps the view).
    int InsertChild(int index, LcOpSavedView *view);
    int FindChild(const LcOpSavedView *view) const;
    int FindChildByName(const unsigned short *name) const;
    // Takes the child out without deleting it; it has no parent then.
    LcOpSavedView *RemoveChild(int index);
    void DeleteChild(int index);
    void ReplaceChild(int index, LcOpSavedView *view);
    void RemoveAllChildren() { m_children.Clear(); }
    // Moves every child of other to the end of this group.
    void Append(LcOpGroupView *other);
    // 0 and out = name when no child has the name; else 1 and a free name
    // made with the suffix.
    int MakeUniqueName(LcUWideStringBuffer *out, const unsigned short *name,
                       const unsigned short *suffix) const;

    // The first animation of that name, depth first; none when there is none.
    const LcOpSavedView *RecursiveFindAnimationByName(const unsigned short *name) const;
    // The first plain view, depth first.
    const LcOpSavedView *RecursiveFindFirstView() const;

    // Children merge by name (see the .cpp).
    void Merge(LcOpSavedView *other, const unsigned short *suffix) override;
    void UpdateModel(LcOpModelAction *action) override;

    // The children list; reading makes this group the parent of each.
    void WriteGroupContents(LcUWriteStream *stream) const;
    void ReadGroupContents(LcUReadStream *stream, LcOaPartition *partition);

    // Deep: the children are copied and belong to this group.
    LcOpGroupView &operator=(const LcOpGroupView &other);

protected:
    explicit LcOpGroupView(Type type) : LcOpSavedView(type) {}
    LcOpGroupView(const LcOpGroupView &other);

private:
    void AdoptChildren();

    LcOpViewList m_children;
};
