// LcOpSavedViewsElement: the document's tree of saved views, animations and
// folders under one root folder. Changes go through deltas
// (LcOpSavedViewsDelta), so undo stores only what changed and watchers such
// as the saved viewpoints bar learn which node changed.
#pragma once

#include "element/LcOpDeltaElement.h"
#include "element/LcOpElementT.h"
#include "views/LcOpFolderView.h"

class LcOpSavedViewsElement : public LcOpElementT<LcOpSavedViewsElement, LcOpDeltaElement>
{
public:
    static constexpr const char *kClassName = "LcOpSavedViewsElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0xB333;
    static constexpr Part kClassPart = ePART_SAVED_VIEWS;
    static constexpr LockType kClassLockType = eLOCK_PARTS;

    using LcOpElementT<LcOpSavedViewsElement, LcOpDeltaElement>::Get;
    using LcOpElementT<LcOpSavedViewsElement, LcOpDeltaElement>::Edit;

    int GetNum() const { return m_root.GetNumChildren(); }
    const LcOpSavedView *Get(int index) const { return m_root.GetChild(index); }
    const LcOpViewList &GetChildren() const { return m_root.GetChildren(); }
    LcOpViewList *EditChildren() { return m_root.EditChildren(); }
    const LcOpFolderView &Get() const { return m_root; }
    LcOpFolderView *Edit() { return &m_root; }
    void Add(LcOpSavedView *view) { m_root.AddChild(view); }
    void Clear();
    // The node at the index path; the root folder for an empty path.
    const LcOpSavedView *Get(const LcUInt32Vector &path) const { return m_root.GetChild(path); }

    // Undoable edits of the tree under a write lock on the class: 1 when
    // made. The group must be the root folder or lie below it and the
    // index lie in 0 .. its child count (the count appends).
    static int InsertView(LcOpState *state, const LcOpGroupView *group, int index, LcOpSavedView *view);
    static int DeleteView(LcOpState *state, const LcOpGroupView *group, int index);
    static int ReplaceView(LcOpState *state, const LcOpGroupView *group, int index, LcOpSavedView *view);
    // Moves a view already in the tree into the group at the index.
    static int MoveView(LcOpState *state, const LcOpGroupView *group, int index, LcOpSavedView *view);

    void CopyFrom(const LcOpElement *other) override;
    void AppendContents(LcOpElement *other, const unsigned short *name) override;
    void MergeContents(LcOpElement *other, const unsigned short *name) override;
    // Every view of the tree meets the action, except when an undo record
    // is being written: then only the views the record holds (those of the
    // change, or the whole tree when it is written as a value) are
    // prepared, so that one edit of a large tree costs what the edit is.
    void UpdateModel(LcOpModelAction *action) override;
    void UpdateValue(LcOpModelAction *action) override;
    LcOpDelta *CreateDelta() override;
    // The root folder's children.
    void WriteValue(LcOpElementWriteContext *context, void *detail) const override;
    void ReadValue(LcOpElementReadContext *context, void *detail) override;
    LcOpDelta *ApplyDelta(LcOpDelta *delta) override;

private:
    // Pending move deltas name views of the tree by pointer. Around a change
    // that replaces the tree's nodes, each notes its view's path before and
    // takes the view at that path after (none when the path leads nowhere),
    // so that no delta is left naming a deleted view.
    void ReplaceNodes(void (*change)(LcOpSavedViewsElement *, void *), void *data);
    int CheckPath(const LcOpGroupView *group, int index, LcOpState *state) const;
    static int EditTree(LcOpState *state, int type, const LcOpGroupView *group, int index,
                        LcOpSavedView *view);

    LcOpFolderView m_root;
};
