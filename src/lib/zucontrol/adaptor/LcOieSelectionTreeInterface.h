// LcOieSelectionTreeInterface: the tree object that the selection-tree
// adaptor hands to the kernel. Each kernel question about an item becomes a
// call of the plug-in's tree object (ItkOpSelectionTreeInterface) with the
// item's tree path as an ItkUInt32Vector and the plug-in's own 32-bit handle
// for the item, which becomes the kernel's item handle unchanged.
//
// The path object shows the kernel's path vector only while the call that
// handed it over runs: it is unbound when the call returns, so a plug-in
// that keeps it gets error 513 later instead of reading a vector that is
// gone. While the kernel passes the same vector the plug-in gets the same
// path object. The kernel owns the tree and deletes it; the tree holds one
// reference on the plug-in's tree object.
#pragma once

#include "adaptor/LcOieCall.h"
#include "tree/LcOpSelectionTreeInterface.h"

class tkUInt32Vector;

class LcOieSelectionTreeInterface : public LcOpSelectionTreeInterface
{
public:
    // Watches `state` for the bits of `mask`; holds a reference on `tree`
    // (which may be null: every question then gets the empty answer).
    LcOieSelectionTreeInterface(LcOpState *state, unsigned mask, IDispatch *tree);
    ~LcOieSelectionTreeInterface() override;

    unsigned GetMask() const { return m_mask; }
    IDispatch *GetTreeObject() const { return m_tree.Get(); }

    // Tells the owner (when there is one) what the change means for the
    // tree.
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
    Icon GetSelectedIcon(const LcUInt32Vector &path, void *handle) override;
    void OnCollapsed(const LcUInt32Vector &path, void *handle) override;
    void OnLButtonDown(const LcUInt32Vector &path, void *handle, int selected, int shift,
                       int control) override;
    void OnBeginContextMenu(const LcUInt32Vector &path, void *handle) override;
    void OnEndContextMenu(const LcUInt32Vector &path, void *handle) override;

    // The path object over `path` for the call about to be made (under the
    // state's read-only lock), with a reference added; E_FAIL when none can
    // be made.
    HRESULT GetPathTearOff(const LcUInt32Vector &path, IDispatch **out);
    // The colour object over the tree's text colour (writable lock).
    HRESULT GetColorTearOff(IDispatch **out);

private:
    // Unbinds the path object from the vector once a call is over.
    class PathScope;

    unsigned m_mask;
    LcAuPtr<IDispatch> m_tree;
    const LcUInt32Vector *m_current_path = nullptr;
    LcLVec3f m_color;
    LcAuPtr<IDispatch> m_path_wrapper;
    tkUInt32Vector *m_path_object = nullptr; // the object m_path_wrapper holds
    const LcUInt32Vector *m_path_bound_to = nullptr;
    LcAuPtr<IDispatch> m_color_wrapper;
};
