// LcOpSelectionTreeInterface: the loaded model, or something computed from
// it, presented as a tree of items that users expand, select and use as
// search scopes. Each item stands for a set of model paths (a selection).
//
// An item is addressed by its index path: its index among the root items,
// then at each level its index among its parent's children; the empty path
// is the tree's own root, which is not an item. For the length of one use an
// item is also given by a handle that only the tree interprets: made by
// CreateHandle or CreateChildHandle and given back to DestroyHandle with the
// same index path. A null handle is an item that does not exist; every
// operation accepts it.
//
// The tree watches the review state and tells its owner what to refresh.
// The base gives generic forms of the selection operations and of naming an
// item by the names on the way to it (a locator), built on the pure
// operations that every tree implements.
#pragma once

#include "container/LcUInt32Vector.h"
#include "vector/LcLVec3f.h"
#include "watcher/LcOpStateWatcher.h"

class LcOaPathLink;
class LcOpFindSelectionPath;
class LcOpFindSpec;
class LcOpSelection;
class LcOpSelectionTreeOwner;
class LcOpSelectionTreePlugin;
class LcUWideStringBuffer;

class LcOpSelectionTreeInterface : public LcOpStateWatcher
{
public:
    // Icon numbers that a host maps to pictures: a normal icon (0 to 9)
    // plus a base icon (0, 10 hidden, 20 required).
    enum Icon
    {
        eICON_NONE = 0,
        eICON_PARTITION = 1,
        eICON_DIRECT = 2,
        eICON_GROUP = 3,
        eICON_COMPOSITE = 4,
        eICON_INSERT = 5,
        eICON_INSERT_GEOMETRY = 6,
        eICON_GEOMETRY = 7,
        eICON_SET = 8,
        eICON_SEARCH = 9,
        eICON_HIDDEN = 10,
        eICON_REQUIRED = 20
    };
    enum TextFormat
    {
        eTEXT_PLAIN = 0,
        eTEXT_MARKED = 1
    };
    enum OverlayIcon
    {
        eOVERLAY_NONE = 0
    };
    enum StateIcon
    {
        eSTATE_NONE = 0
    };
    // What SelectionToItems reports of an item.
    enum EItemCBType
    {
        // The item's selection is wholly selected.
        eITEM_SELECTED = 0,
        // The item holds part of the selection and cannot be opened further
        // towards it.
        eITEM_PARTIAL = 1
    };
    // Answers 0 to stop the walk; the handle is valid during the call only.
    using ItemCallback = int (*)(EItemCBType kind, const LcUInt32Vector &path, void *handle, void *data);

    LcOpSelectionTreeInterface() = default;
    // Watches state for parts; no creator, no owner.
    LcOpSelectionTreeInterface(LcOpState *state, unsigned parts);
    // Releases the creator.
    ~LcOpSelectionTreeInterface() override;

    LcOpSelectionTreePlugin *GetCreator() const { return m_creator; }
    // The plug-in that made the tree; the tree holds it active (Ref).
    void SetCreatorInternal(LcOpSelectionTreePlugin *creator);
    LcOpSelectionTreeOwner *GetOwner() const { return m_owner; }
    void SetOwner(LcOpSelectionTreeOwner *owner) { m_owner = owner; }
    int IsSyncWithSelection() const { return m_sync_with_selection; }
    void SetSyncWithSelection(int sync) { m_sync_with_selection = sync; }

    virtual int GetNumRootChildren() = 0;
    virtual void *CreateHandle(const LcUInt32Vector &path);
    virtual void DestroyHandle(const LcUInt32Vector &path, void *handle);
    virtual int GetNumChildren(const LcUInt32Vector &path, void *handle) = 0;
    // out becomes the item's paths.
    virtual void GetSelection(const LcUInt32Vector &path, void *handle, LcOpSelection *out) = 0;
    // 1 when the item can be written as a find specification (into out).
    virtual int GetFindSpec(const LcUInt32Vector &path, void *handle, LcOpFindSpec *out);
    virtual void GetName(const LcUInt32Vector &path, void *handle, LcUWideStringBuffer *out) = 0;
    virtual TextFormat GetTextFormat(const LcUInt32Vector &path, void *handle);
    // Red, green, blue from 0 to 1; black in the base.
    virtual LcLVec3f GetTextColor(const LcUInt32Vector &path, void *handle);
    virtual Icon GetIcon(const LcUInt32Vector &path, void *handle);
    virtual Icon GetSelectedIcon(const LcUInt32Vector &path, void *handle);
    virtual OverlayIcon GetOverlayIcon(const LcUInt32Vector &path, void *handle);
    virtual StateIcon GetStateIcon(const LcUInt32Vector &path, void *handle);
    virtual int HasRootChildren();
    virtual int HasChildren(const LcUInt32Vector &path, void *handle);
    // The handle of the item at path whose parent's handle is given.
    virtual void *CreateChildHandle(const LcUInt32Vector &path, void *parentHandle);
    // Reports, from the top, the items that show where selection lies.
    virtual void SelectionToItems(const LcOpSelection &selection, ItemCallback callback, void *data);
    // The deepest item whose selection contains link: 1 with its index path
    // (and its handle, which the caller destroys, when outHandle is given).
    virtual int PathToContainingItem(const LcOaPathLink *link, LcUInt32Vector *outPath, void **outHandle);
    // Adds the item's paths to selection, or removes them.
    virtual void UpdateSelectionByItem(const LcUInt32Vector &path, void *handle, int remove,
                                       LcOpSelection *selection);
    virtual int IsItemSelected(const LcUInt32Vector &path, void *handle, const LcOpSelection &selection);
    virtual int IsItemContainsSelection(const LcUInt32Vector &path, void *handle,
                                        const LcOpSelection &selection);
    virtual int IsItemContained(const LcUInt32Vector &path, void *handle, const LcOpSelection &selection);
    virtual int IsPathContainedByItem(const LcUInt32Vector &path, void *handle, const LcOaPathLink *link);
    // The index of the only root item (or child of the item) with that
    // name; -1 when none has it, -2 when two have it.
    virtual int FindRootByName(const unsigned short *name);
    virtual int FindChildByName(const LcUInt32Vector &path, void *handle, const unsigned short *name);
    // Writes the item as the names on the way to it: 0 when a name is
    // missing or shared by two siblings.
    virtual int WriteItemImplicit(LcOpFindSelectionPath *out, const LcUInt32Vector &path, void *handle);
    // Finds the item those names lead to: 0 when one does not.
    virtual int ReadItemImplicit(const LcOpFindSelectionPath *in, LcUInt32Vector *outPath, void **outHandle);
    virtual void OnCollapsed(const LcUInt32Vector &path, void *handle);
    virtual void OnLButtonDown(const LcUInt32Vector &path, void *handle, int selected, int shift,
                               int control);
    virtual void OnBeginContextMenu(const LcUInt32Vector &path, void *handle);
    virtual void OnEndContextMenu(const LcUInt32Vector &path, void *handle);
    // 1 when the host may add and remove single items from the review's
    // selection instead of replacing it.
    virtual int AllowIncrementalSelectionChange();

private:
    // Finds the child of path (handle made by make) named name.
    int FindByName(const LcUInt32Vector &parent, void *parentHandle, int count, const unsigned short *name);

    LcOpSelectionTreePlugin *m_creator = nullptr;
    LcOpSelectionTreeOwner *m_owner = nullptr;
    int m_sync_with_selection = 1;
};
