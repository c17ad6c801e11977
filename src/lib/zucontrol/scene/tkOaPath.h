// tkOaPath: one item of the loaded scene for scripts, as the chain of nodes
// from the root partition down to the item. The same node may stand at
// several places when the scene instances it, so selections, find results
// and links address items by path.
//
// A path can be written and read as an array of one-based child positions
// below the root partition (an empty array names the root alone), built
// node by node through its Nodes collection (the root first, then each node
// a child of the one before), searched for an attribute towards the tail or
// the root, and stepped to the next instance of its tail node.
//
// The wrapper owns its path when it made it (Copy, GetNextInstance, the
// state's factory); paths that other objects hand out may be views into
// their storage (own flag clear).
//
// A path under the permanent lock outlives the scene its nodes belong to.
// Each such path notes the scene it took its nodes from; once another
// document replaced that scene the path is emptied before any member reads
// a node, so no member ever follows a node of a freed scene.
#pragma once

#include "ItkOaPath3.h"
#include "path/LcOaTempPath.h"
#include "wrapper/tkWrapper.h"

// {AE26267C-4036-46AE-8C4B-0A7FC2A7A096}
constexpr IID IID_ItkOaPath = {0xAE26267C, 0x4036, 0x46AE, {0x8C, 0x4B, 0x0A, 0x7F, 0xC2, 0xA7, 0xA0, 0x96}};
// {2C2869DA-A733-4C8D-AAD6-596DCE914FD7}
constexpr IID IID_ItkOaPath2 = {0x2C2869DA, 0xA733, 0x4C8D, {0xAA, 0xD6, 0x59, 0x6D, 0xCE, 0x91, 0x4F, 0xD7}};

class tkOaPath : public tkWrapper<tkOaPath, ItkOaPath3, LcOaBasePath>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaPath";
    static constexpr const char *kKernelType = "LcOaBasePath";
    // Copy is the path's own (a new temporary path).
    static constexpr bool kCopyable = false;
    static const LcAuMemberTable &Table() { return kItkOaPath3Table; }
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkOaPath || iid == IID_ItkOaPath2; }

    tkOaPath() : tkWrapper(Table()) {}

    // A new wrapper that owns a new empty path, under `lock`; null when
    // memory runs out. The caller holds the one reference.
    static tkOaPath *MakeOwned(const LcOcomLockRef &lock);
    // Frees an owned path and forgets its scene.
    static void DeleteOwned(LcOaBasePath *path);
    // The path `path` under `lock` may be read through: emptied first when
    // it holds nodes of a scene that was replaced since they were taken.
    static LcOaBasePath *Live(LcOaBasePath *path, const LcOcomLockRef &lock);
    // Notes that `path` holds nodes of the current scene of `lock`'s state.
    static void NoteScene(const LcOaBasePath *path, const LcOcomLockRef &lock);

    HRESULT put_ArrayData(VARIANT value) override;
    HRESULT get_ArrayData(VARIANT *result) override;
    HRESULT put_Serialise(BSTR value) override;
    HRESULT get_Serialise(BSTR *result) override;
    HRESULT Nodes(IDispatch **result) override;
    HRESULT Fragments(IDispatch **result) override;
    HRESULT FindAttribute(BSTR class_name, VARIANT_BOOL b_forward, VARIANT *node,
                          IDispatch **result) override;
    HRESULT GetNextInstance(IDispatch **result) override;
    HRESULT GetBoundingBox(IDispatch **result) override;
    HRESULT Copy(VARIANT *result) override;

private:
    // The read prologue, then the path as Live gives it.
    LcOaBasePath *ReadPath() const { return Live(ReadKernel(), GetLockRef()); }
};
