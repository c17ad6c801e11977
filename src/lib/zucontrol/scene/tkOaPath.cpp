/*
 * Lets scripts build, read, copy and search a path of nodes in the scene. Since a path under the
 * permanent lock can outlive its nodes, a table shared by the whole process records the scene
 * generation each noted path was filled from. Code that fills a path calls NoteScene, and reading
 * members go through Live, which empties the path when the generation has moved on. New paths come
 * from MakeOwned, which notes the scene at once, and DeleteOwned removes the entry again.
 */
#include "scene/tkOaPath.h"

#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

#include "container/LcUInt32Vector.h"
#include "convert/LcOcomValueConvert.h"
#include "find/tkSceneEpoch.h"
#include "fragment/tkNodeFragsColl.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaGroup.h"
#include "scene/tkPathNodesColl.h"
#include "state/LcOpState.h"
#include "values/tkLBox3f.h"
#include "wrapper/tkCreateObject.h"

namespace
{
// The root partition of the state the lock belongs to (500 when there is
// none).
LcOaNode *RootOf(const LcOcomLockRef &lock)
{
    LcOpState *state = lock.GetState();
    const LcOaPartition *root = state ? state->GetPartition() : nullptr;
    if (!root)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return const_cast<LcOaPartition *>(root);
}

// `node` as a group (500 when it is none).
LcOaGroup *AsGroup(LcOaNode *node)
{
    // Both tests must pass before the static_cast: the flag alone does not prove the class.
    if (!node || !node->IsGroup() || !node->IsOfType(LcOaGroup::GetClassType()))
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return static_cast<LcOaGroup *>(node);
}

// The scene generation each path made here took its nodes from.
struct PathScenes
{
    std::mutex lock;
    // Keyed by address, so an entry must not outlast its path: a later path at the same address
    // would inherit the old generation.
    std::unordered_map<const LcOaBasePath *, unsigned long long> generation;

    static PathScenes &Get()
    {
        // Never destroyed: wrappers may go during static destruction.
        static PathScenes *p = new PathScenes;
        return *p;
    }
};

bool IsMissing(const VARIANT *v)
{
    // Automation passes an omitted optional argument as VT_ERROR with this code, so it counts the
    // same as a null pointer.
    return !v || (v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND);
}
} // namespace

void tkOaPath::DeleteOwned(LcOaBasePath *path)
{
    if (!path)
        return;
    PathScenes &p = PathScenes::Get();
    {
        // Erased before the delete. Once the memory is free, another thread may get a new path at
        // the same address and note it, and a late erase would drop that new entry.
        std::lock_guard<std::mutex> hold(p.lock);
        p.generation.erase(path);
    }
    delete path;
}

void tkOaPath::NoteScene(const LcOaBasePath *path, const LcOcomLockRef &lock)
{
    PathScenes &p = PathScenes::Get();
    std::lock_guard<std::mutex> hold(p.lock);
    p.generation[path] = tkSceneEpoch::Current(lock);
}

LcOaBasePath *tkOaPath::Live(LcOaBasePath *path, const LcOcomLockRef &lock)
{
    // Only a path under the permanent lock outlives its scene; any other
    // lock was invalidated with the scene.
    const LcOcomLock *l = lock.GetLock();
    if (!path || !l || l->GetType() != LcOcomLock::ePERMANENT)
        return path;
    const unsigned long long now = tkSceneEpoch::Current(lock);
    PathScenes &p = PathScenes::Get();
    std::lock_guard<std::mutex> hold(p.lock);
    auto it = p.generation.find(path);
    // A path without an entry is returned as it is. One noted at generation 3 and read at
    // generation 4 is emptied and marked 4, so nodes pushed afterwards survive the next call.
    if (it != p.generation.end() && it->second != now) {
        path->Clear();
        it->second = now;
    }
    return path;
}

tkOaPath *tkOaPath::MakeOwned(const LcOcomLockRef &lock)
{
    LcOaTempPath *path = new LcOaTempPath;
    if (!path)
        return nullptr;
    tkOaPath *w = nullptr;
    if (CreateInstance(&w) != S_OK) {
        delete path;
        return nullptr;
    }
    w->Attach(path, lock, true);
    // Noted while still empty, as callers fill it from the current scene next. Without an entry,
    // Live would leave the nodes in place after the scene was replaced.
    NoteScene(path, lock);
    return w;
}

HRESULT tkOaPath::put_ArrayData(VARIANT value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOaBasePath *path = WriteKernel(write);
        // Emptied first: a put that fails later leaves the nodes taken so far.
        path->Clear();
        // The entry may date from an earlier scene. Left like that, the next Live on a permanent
        // lock would throw away the nodes pushed below.
        NoteScene(path, GetLockRef());
        const VARIANT *array = &value;
        // A script variable may arrive as a reference to a VARIANT; one such level is followed.
        if (array->vt == (VT_BYREF | VT_VARIANT) && array->pvarVal)
            array = array->pvarVal;
        LcUInt32Vector indices;
        if (!(array->vt & VT_ARRAY) || (array->vt & VT_BYREF) ||
            !SafeArrayToIndexVector(array->vt, array->parray, &indices))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        LcOaNode *current = RootOf(GetLockRef());
        // One place more than there are indices, for the root.
        path->Reserve(indices.Size() + 1);
        path->Push(current);
        // With indices {2, 0} the path becomes the root, the root's child at 2, then that node's
        // child at 0: three nodes. With no indices the root stands alone. A node must be a group
        // only when another index follows it, so the last one may be geometry.
        for (int i = 0; i < indices.Size(); ++i) {
            LcOaGroup *group = AsGroup(current);
            const int at = indices[i];
            if (at < 0 || at >= group->GetNumChildren() || !group->GetChild(at))
                throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
            current = group->GetChild(at);
            path->Push(current);
        }
        return S_OK;
    });
}

HRESULT tkOaPath::get_ArrayData(VARIANT *result)
{
    return Guard([&] {
        const LcOaBasePath *path = ReadPath();
        // The walk starts from the root partition whatever the path's first
        // node is.
        LcOaNode *current = RootOf(GetLockRef());
        LcUInt32Vector indices;
        // Starts at 1 because the root has no position of its own, so a path holding just the root
        // gives an empty array. Each node is looked up among the children of the one before, and a
        // broken chain ends in an error.
        for (int i = 1; i < path->GetLength(); ++i) {
            const int at = AsGroup(current)->FindChild(path->GetNode(i));
            if (at < 0 || !indices.PushBack(at))
                throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
            current = path->GetNode(i);
        }
        VariantInit(result);
        if (!IndexVectorToSafeArray(indices, result))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}

HRESULT tkOaPath::put_Serialise(BSTR)
{
    return Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(GetLockRef());
        // Called for its checks alone, so a refused write is reported ahead of the not-implemented
        // error.
        WriteKernel(write);
        throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
    });
}

HRESULT tkOaPath::get_Serialise(BSTR *)
{
    return Guard([&]() -> HRESULT {
        ReadKernel();
        throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
    });
}

HRESULT tkOaPath::Nodes(IDispatch **result)
{
    return Guard([&] {
        GetLockRef().Check(LcOcomLock::eCHECK_READ);
        if (!GetKernel() || !result)
            return E_FAIL;
        // Called for its effect: a stale path is emptied before the collection is attached to it.
        Live(GetKernel(), GetLockRef());
        tkPathNodesColl *coll = nullptr;
        if (tkPathNodesColl::CreateInstance(&coll) != S_OK)
            return E_FAIL;
        *result = coll;
        return coll->Attach(this);
    });
}

// The fragments below the item the path names.
HRESULT tkOaPath::Fragments(IDispatch **result)
{
    return Guard([&] {
        GetLockRef().Check(LcOcomLock::eCHECK_READ);
        if (!GetKernel() || Live(GetKernel(), GetLockRef())->IsEmpty())
            return E_FAIL;
        return tkNodeFragsColl::OfLink(GetKernel()->FindLink(), GetLockRef(), result);
    });
}

HRESULT tkOaPath::FindAttribute(BSTR class_name, VARIANT_BOOL b_forward, VARIANT *node, IDispatch **result)
{
    return Guard([&] {
        const LcOaBasePath *path = ReadPath();
        std::string name;
        if (!LcAuBstrToUtf8(class_name, &name))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        LcOaNode *owner = nullptr;
        LcOaAttribute *attribute = path->FindAttribute(name.c_str(), b_forward == VARIANT_TRUE, &owner);
        // The attribute wrapper is made from the owner and a position, so the position is looked
        // up again here. The value -1 covers no attribute, no owner and an attribute the owner
        // does not list.
        const int index = attribute && owner ? owner->FindAttributeIndex(attribute) : -1;
        if (index < 0)
            throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
        // What is found here is for reading only.
        const LcOcomLockRef &readOnly = GetLockRef().ReadOnlyLockRef();
        // Held here until the end: if the node wrapper fails, the attribute wrapper is released
        // and the result stays unwritten.
        LcAuPtr<IDispatch> found;
        if (CreateAttributeObject(owner, index, found.Out(), readOnly) != S_OK)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        if (!IsMissing(node)) {
            IDispatch *wrapper = nullptr;
            if (CreateNodeObject(owner, &wrapper, false, readOnly) != S_OK)
                throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
            // Releases whatever the caller's variant held before it is overwritten.
            VariantClear(node);
            node->vt = VT_DISPATCH;
            node->pdispVal = wrapper;
        }
        *result = found.Detach();
        return S_OK;
    });
}

HRESULT tkOaPath::GetNextInstance(IDispatch **result)
{
    return Guard([&] {
        const LcOaBasePath *path = ReadPath();
        const LcOaPathLink *link = path->FindLink();
        if (!link)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        const LcOaPathLink *next = link->GetNextInstance();
        *result = nullptr;
        // Running out of instances is a success with a null result, which lets a script loop until
        // it gets nothing.
        if (!next)
            return S_OK;
        tkOaPath *w = MakeOwned(GetLockRef().ReadOnlyLockRef());
        if (!w)
            return E_OUTOFMEMORY;
        next->MakePath(w->GetKernel());
        *result = static_cast<ItkOaPath3 *>(w);
        return S_OK;
    });
}

HRESULT tkOaPath::GetBoundingBox(IDispatch **result)
{
    return Guard([&] {
        const LcOaBasePath *path = ReadPath();
        LcLBox3f *box = new (std::nothrow) LcLBox3f(path->BoundingBox(0));
        tkLBox3f *w = nullptr;
        if (!box || tkLBox3f::CreateInstance(&w) != S_OK) {
            delete box;
            return E_OUTOFMEMORY;
        }
        w->Attach(box, GetLockRef().PermanentLockRef(), true);
        *result = static_cast<ItkLBox3f *>(w);
        return S_OK;
    });
}

HRESULT tkOaPath::Copy(VARIANT *result)
{
    return Guard([&] {
        const LcOaBasePath *path = ReadPath();
        VariantInit(result);
        // ReadPath has already dropped stale nodes from the source, so the scene noted for the
        // copy is the one its nodes come from.
        tkOaPath *w = MakeOwned(GetLockRef().PermanentLockRef());
        if (!w)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        *w->GetKernel() = *path;
        result->vt = VT_UNKNOWN;
        result->punkVal = static_cast<ItkOaPath3 *>(w);
        return S_OK;
    });
}
