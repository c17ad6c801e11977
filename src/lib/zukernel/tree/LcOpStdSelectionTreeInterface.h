// LcOpStdSelectionTreeInterface: the standard model tree. One root item per
// loaded model, and under each item the children of its node in the group's
// child order; each item is one path link, so selecting an item selects
// exactly that instance.
//
// The tree keeps nothing of its own: every answer is read from the model at
// the time of the call, and a handle is the item's path link, valid while
// the model is unchanged. It only remembers where it found the last child
// handle, so a level filled child after child costs one step per child;
// every change of the model it watches makes it forget. Its statics (icon rules, captions, index paths)
// serve the other trees and the property node too.
#pragma once

#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpSelectionTreeInterface.h"

class LcOaNode;

class LcOpStdSelectionTreeInterface : public LcOpSelectionTreeInterface
{
public:
    // The parts every model tree watches: files, model contents, scene,
    // node data and node overrides.
    static constexpr unsigned kWatchedParts = 0x338000;

    // Watches state for parts together with kWatchedParts.
    LcOpStdSelectionTreeInterface(LcOpState *state, unsigned parts);

    // Tells the owner what the parts of a change mean for the tree.
    void Notify(unsigned parts, Access access) override;
    int GetNumRootChildren() override;
    void *CreateHandle(const LcUInt32Vector &path) override;
    void DestroyHandle(const LcUInt32Vector &path, void *handle) override;
    int GetNumChildren(const LcUInt32Vector &path, void *handle) override;
    void GetSelection(const LcUInt32Vector &path, void *handle, LcOpSelection *out) override;
    void GetName(const LcUInt32Vector &path, void *handle, LcUWideStringBuffer *out) override;
    TextFormat GetTextFormat(const LcUInt32Vector &path, void *handle) override;
    LcLVec3f GetTextColor(const LcUInt32Vector &path, void *handle) override;
    Icon GetIcon(const LcUInt32Vector &path, void *handle) override;
    void *CreateChildHandle(const LcUInt32Vector &path, void *parentHandle) override;
    void SelectionToItems(const LcOpSelection &selection, ItemCallback callback, void *data) override;
    int PathToContainingItem(const LcOaPathLink *link, LcUInt32Vector *outPath, void **outHandle) override;
    void UpdateSelectionByItem(const LcUInt32Vector &path, void *handle, int remove,
                               LcOpSelection *selection) override;
    int IsItemSelected(const LcUInt32Vector &path, void *handle, const LcOpSelection &selection) override;
    int IsItemContainsSelection(const LcUInt32Vector &path, void *handle,
                                const LcOpSelection &selection) override;
    int IsItemContained(const LcUInt32Vector &path, void *handle, const LcOpSelection &selection) override;
    int IsPathContainedByItem(const LcUInt32Vector &path, void *handle, const LcOaPathLink *link) override;
    // The standard tree cannot be named in a locator: both answer 0.
    int WriteItemImplicit(LcOpFindSelectionPath *out, const LcUInt32Vector &path, void *handle) override;
    int ReadItemImplicit(const LcOpFindSelectionPath *in, LcUInt32Vector *outPath, void **outHandle) override;
    int AllowIncrementalSelectionChange() override;

    // Icon rules.
    static Icon NormalIcon(const LcOaNode *node);
    // 10 when the path's node or one above it is hidden by override, else
    // 20 when one is required, else 0.
    static Icon BaseIcon(LcOpState *state, const LcOaPathLink *path);
    static Icon CombineIcons(Icon base, Icon normal);
    static Icon GetIconForPath(LcOpState *state, const LcOaPathLink *path);
    // The text colour that goes with a base icon.
    static LcLVec3f ColorForBaseIcon(Icon base);
    // The owner's update bits for the parts of a change.
    static unsigned GetUpdateBits(unsigned parts);

    // The text shown for a node: its user name; for an unnamed insert whose
    // named children all share one name, that name; else the name of its
    // class as users read it (LcOaSceneBase::GetClassDisplayName).
    static void GetCaptionForNode(const LcOaNode *node, LcUWideStringBuffer *out);
    // The index path of a link of a loaded model; 1 when it has one.
    static int PathToRelativePath(LcOpState *state, const LcOaPathLink *link, LcUInt32Vector *out);
    // The link an index path leads to, or null.
    static const LcOaPathLink *RelativePathToPath(LcOpState *state, const LcUInt32Vector &path);

protected:
    // Forgets where the last child handle was found; every change of the
    // model does.
    void ForgetCursor()
    {
        m_cursor_parent = nullptr;
        m_cursor_link = nullptr;
        m_cursor_index = 0;
    }

    LcUWideStringBuffer m_scratch;

private:
    // The last child handle handed out: its parent, its index and its link.
    const LcOaPathLink *m_cursor_parent = nullptr;
    const LcOaPathLink *m_cursor_link = nullptr;
    int m_cursor_index = 0;
};
