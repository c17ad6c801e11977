// LcOpGroupView: a saved-view node that holds others (animations and
// folders). Every child has this group as its parent; the group owns its
// children. Index paths lead from the root folder down to a node.
//
// In XML a group's children follow its comments as one element each. The
// root being written (a group without a parent) reports each child written
// to the progress attached to the stream and stops when it is cancelled.
// Reading makes a node of the kind each child element names; other names
// are skipped with a warning.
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
    // AddChild for each entry in order; the list keeps its pointers, which
    // its caller then drops without deleting them.
    void AddChildren(LcOpViewList *views);
    // Appends when index equals the count; 0 for an index out of range
    // (the caller keeps the view).
    int InsertChild(int index, LcOpSavedView *view);
    int FindChild(const LcOpSavedView *view) const;
    int FindChildByName(const unsigned short *name) const;
    // Takes the child out without deleting it; it has no parent then.
    LcOpSavedView *RemoveChild(int index);
    void DeleteChild(int index);
    // Deletes the child at index and puts view in its place; nothing happens
    // for an index out of range or a view that already is that child.
    void ReplaceChild(int index, LcOpSavedView *view);
    // The same at old's index; nothing happens when old is not a child.
    void ReplaceChild(LcOpSavedView *old, LcOpSavedView *view);
    void RemoveAllChildren() { m_children.Clear(); }
    // Moves every child of other to the end of this group; nothing happens
    // when this group is other or lies below it.
    void Append(LcOpGroupView *other);
    // Exchanges the children with the list; parents are left as they are.
    void Swap(LcOpViewList &views) { m_children.Swap(views); }
    // 0 and out = name when no child has the name; else 1 and a free name
    // made with the suffix.
    int MakeUniqueName(LcUWideStringBuffer *out, const unsigned short *name,
                       const unsigned short *suffix) const;

    // The first animation of that name, depth first; none when there is none.
    const LcOpSavedView *RecursiveFindAnimationByName(const unsigned short *name) const;
    LcOpSavedView *RecursiveFindAnimationByName(const unsigned short *name);
    // The first plain view, depth first.
    const LcOpSavedView *RecursiveFindFirstView() const;
    LcOpSavedView *RecursiveFindFirstView();

    // Children merge by name (see the .cpp); a group that is other or lies
    // below it merges only the comments.
    void Merge(LcOpSavedView *other, const unsigned short *suffix) override;
    void UpdateModel(LcOpModelAction *action) override;
    // "comments", then the children.
    void SerialiseContentsXML(LcUXMLStream *stream) override;
    // Reads one child element of the kind its name gives and adds it.
    static void newviewCallback(LcUXMLStream *stream, const unsigned short *name, void *group);

    // Saved views that one read of a tree from XML makes at most (nested
    // ones included); the rest is skipped with a warning, so that a small
    // document cannot make the reader allocate without bound.
    static constexpr int kMaxXMLViews = 65536;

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
