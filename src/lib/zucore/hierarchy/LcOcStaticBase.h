#pragma once
// The shared part of the static hierarchy's nodes: a fixed array of children
// that is replaced as a whole when it changes, and the node's summary kept up
// to date from them. A static node owns the children that no one else holds:
// releasing a child deletes it when it then has no parent, is not user owned
// and has no multiple parents.

#include "node/LcOcTraversable.h"

class LcOcStaticBase : public LcOcTraversable
{
public:
    LcOcStaticBase();
    // Takes the children (this node becomes a parent of each), then Notify(63).
    // Null entries are skipped (the fault is posted).
    LcOcStaticBase(LcOcBaseTraversable **children, int count);
    LcOcStaticBase(const LcOcStaticBase &) = delete;
    LcOcStaticBase &operator=(const LcOcStaticBase &) = delete;
    // Releases every child and frees the array.
    ~LcOcStaticBase() override;

    // Recomputes the summary from the children.
    void Update() override;
    // Plain rendering of the drawable children, unordered and unculled.
    void Render(LcOcRenderTraversal *traversal) override;

    int GetNumChildren() const { return m_num_children; }
    // Null for an index out of range.
    LcOcBaseTraversable *GetChild(int index) const;

    void SetChildren(LcOcBaseTraversable **children, int count);
    // Releases the old children and makes room for count children (none for
    // 0 or less); PartSet stores them without parent links and EndSet links
    // them and marks the node modified. Slots left unset by PartSet stay null
    // and are dropped by EndSet.
    void BeginSet(int count);
    void PartSet(int index, LcOcBaseTraversable *child);
    void EndSet();
    // Appends child and links it; 0 (with a warning, the node unchanged and
    // the child left to the caller) when the child array cannot grow.
    int AddChild(LcOcBaseTraversable *child);
    // Removes and returns the child without deleting it; null for an index
    // out of range.
    LcOcBaseTraversable *RemoveChild(int index);
    // RemoveChild, then deletes the child when nobody holds it.
    void DeleteChild(int index);
    // With del set releases every child as the destructor does, otherwise
    // only unlinks them.
    void RemoveAllChildren(int del);

    // Deletes child when nobody holds it: no parent, not user owned and not
    // marked as having several parents. The rule by which a node's children
    // go with it, also for children given to a node that could not take
    // them.
    static void DeleteIfUnheld(LcOcBaseTraversable *child);

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block, std::size_t size);

protected:
    LcOcBaseTraversable **GetChildren() const { return m_children; }
    // Releases child: unlinks this parent and deletes the child when nobody
    // holds it any more.
    void ReleaseChild(LcOcBaseTraversable *child);
    static void PostPruneInEndVisit();

private:
    void InitChildren(LcOcBaseTraversable **children, int count);
    void DeleteChildren();
    static LcOcBaseTraversable **AllocChildren(int count);
    static void FreeChildren(LcOcBaseTraversable **children, int count);

    LcOcBaseTraversable **m_children;
    int m_num_children;
};
