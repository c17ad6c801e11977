/*
 * Turns the kernel's questions about selection-tree items into named dispatch calls on the
 * plug-in's tree object. Each item method opens a PathScope, which binds a path object to the
 * kernel's vector, makes its LcOieCall while the scope is open, and unbinds on the way out.
 * Answers start at zero, null or black, and that is what remains when the plug-in writes nothing.
 * The path and colour objects are kept in members between calls, and binding them needs the lock
 * set of the state the tree watches.
 */
#include "adaptor/LcOieSelectionTreeInterface.h"

#include <cstdint>

#include "ItkOpSelectionTreeInterface.h"
#include "adaptor/LcOiePluginImpl.h"
#include "attribute/tkUInt32Vector.h"
#include "find/tkOpSelection.h"
#include "lock/LcOcomLockSet.h"
#include "tree/LcOpSelectionTreeOwner.h"
#include "tree/LcOpStdSelectionTreeInterface.h"
#include "values/tkLVec3f.h"

namespace
{

// The plug-in's 32-bit handle as the kernel keeps it, and back. The kernel
// only stores the value and hands it back.
void *ToHandle(std::int32_t user)
{
    // Going through an unsigned 32-bit value avoids sign extension where pointers have 64 bits: -1
    // becomes 0x00000000FFFFFFFF, and ToUser turns that back into -1.
    return reinterpret_cast<void *>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(user)));
}

std::int32_t ToUser(void *handle)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle)));
}

} // namespace

// Hands the plug-in the path object for one call and unbinds it when the
// call is over.
class LcOieSelectionTreeInterface::PathScope
{
public:
    PathScope(LcOieSelectionTreeInterface *tree, const LcUInt32Vector &path)
        : m_tree(tree), m_vector(&path), m_outer(tree->m_current_path)
    {
        tree->m_current_path = &path;
        // When no path object can be made, Get() returns null and the methods still make their
        // call with it.
        tree->GetPathTearOff(path, m_path.Out());
    }
    // Runs after the plug-in's call, because every item method declares its scope before the call.
    // m_path is released only after this body, so the object is still referenced while it is
    // unbound.
    ~PathScope()
    {
        // Scopes nest when a plug-in's call comes back into the kernel.
        tkWrapperCore::DetachAll(const_cast<LcUInt32Vector *>(m_vector), nullptr);
        m_tree->m_current_path = m_outer;
    }
    PathScope(const PathScope &) = delete;
    PathScope &operator=(const PathScope &) = delete;
    IDispatch *Get() const { return m_path.Get(); }

private:
    LcOieSelectionTreeInterface *m_tree;
    // Borrowed: the kernel's vector has to stay alive until the scope ends.
    const LcUInt32Vector *m_vector;
    const LcUInt32Vector *m_outer;
    LcAuPtr<IDispatch> m_path;
};

LcOieSelectionTreeInterface::LcOieSelectionTreeInterface(LcOpState *state, unsigned mask, IDispatch *tree)
    : LcOpSelectionTreeInterface(state, mask), m_mask(mask), m_tree(tree), m_color(0, 0, 0)
{}

LcOieSelectionTreeInterface::~LcOieSelectionTreeInterface()
{
    // The colour object shows a field of this tree: a plug-in that kept it
    // gets 513 from now on.
    tkWrapperCore::DetachAll(&m_color, nullptr);
    m_color_wrapper = LcAuPtr<IDispatch>();
    m_path_wrapper = LcAuPtr<IDispatch>();
    // A bare pointer to what m_path_wrapper held, so it is cleared along with it.
    m_path_object = nullptr;
    m_tree = LcAuPtr<IDispatch>();
}

// Only the changed parts decide the update bits; the access argument plays no role. Without an
// owner the notice is dropped.
void LcOieSelectionTreeInterface::Notify(unsigned parts, Access)
{
    if (LcOpSelectionTreeOwner *owner = GetOwner())
        owner->Update(LcOpStdSelectionTreeInterface::GetUpdateBits(parts), this);
}

HRESULT LcOieSelectionTreeInterface::GetPathTearOff(const LcUInt32Vector &path, IDispatch **out)
{
    if (out)
        *out = nullptr;
    try {
        // The binding needs a lock from the state's lock set, so without a state or a set no
        // object is made.
        LcOcomLockSet *set = GetState() ? LcOcomLockSet::Of(GetState()) : nullptr;
        if (!set)
            return E_FAIL;
        auto *vector = const_cast<LcUInt32Vector *>(&path);
        // Only addresses are compared and m_path_bound_to is never followed, so it may outlast the
        // vector it names. A different vector gets a new object, so one that a plug-in kept does
        // not switch to another item's path.
        if (!m_path_object || m_path_bound_to != &path) {
            tkUInt32Vector *made = nullptr;
            if (tkUInt32Vector::CreateInstance(&made) != S_OK || !made)
                return E_FAIL;
            // Adopt takes over the reference from creation. The wrapper and the bare pointer must
            // change together, as m_path_object is valid only while the wrapper holds it.
            m_path_wrapper = LcAuPtr<IDispatch>::Adopt(static_cast<ItkUInt32Vector *>(made));
            m_path_object = made;
            m_path_bound_to = &path;
        }
        // Bound afresh for every call: the previous call's end unbound it.
        m_path_object->Attach(vector, set->GetReadOnly(), false);
        // A null `out` still makes and binds the object; only the caller's reference is left out.
        if (out) {
            *out = m_path_wrapper.Get();
            (*out)->AddRef();
        }
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT LcOieSelectionTreeInterface::GetColorTearOff(IDispatch **out)
{
    LcOcomLockSet *set = GetState() ? LcOcomLockSet::Of(GetState()) : nullptr;
    if (!set) {
        if (out)
            *out = nullptr;
        return E_FAIL;
    }
    // The plug-in answers by writing into this object, hence the writable lock where the path
    // object gets the read-only one.
    return LcOieTearOff<tkLVec3f>(m_color_wrapper, &m_color, set->GetWritable(), out);
}

int LcOieSelectionTreeInterface::GetNumRootChildren()
{
    // This question concerns no item, so it needs no path scope.
    std::int32_t count = 0;
    LcOieCall(m_tree.Get(), kItkOpSelectionTreeInterfaceTable, "iGetNumRootChildren").Out(&count).Invoke();
    return count;
}

void *LcOieSelectionTreeInterface::CreateHandle(const LcUInt32Vector &path)
{
    PathScope scope(this, path);
    std::int32_t user = 0;
    LcOieCall(m_tree.Get(), kItkOpSelectionTreeInterfaceTable, "iCreateHandle")
        .In(scope.Get())
        .Out(&user)
        .Invoke();
    // A plug-in handle of 0 becomes a null pointer here and reaches the plug-in as 0 again in
    // later calls.
    return ToHandle(user);
}

void LcOieSelectionTreeInterface::DestroyHandle(const LcUInt32Vector &path, void *handle)
{
    // The plug-in gets back the number it gave in iCreateHandle, so it can find what it keeps
    // under that number.
    PathScope scope(this, path);
    LcOieCall(m_tree.Get(), kItkOpSelectionTreeInterfaceTable, "iDestroyHandle")
        .In(scope.Get())
        .In(ToUser(handle))
        .Invoke();
}

int LcOieSelectionTreeInterface::GetNumChildren(const LcUInt32Vector &path, void *handle)
{
    PathScope scope(this, path);
    std::int32_t count = 0;
    LcOieCall(m_tree.Get(), kItkOpSelectionTreeInterfaceTable, "iGetNumChildren")
        .In(scope.Get())
        .In(ToUser(handle))
        .Out(&count)
        .Invoke();
    return count;
}

void LcOieSelectionTreeInterface::GetSelection(const LcUInt32Vector &path, void *handle, LcOpSelection *out)
{
    PathScope scope(this, path);
    LcAuPtr<IDispatch> selection;
    LcOcomLockSet *set = GetState() ? LcOcomLockSet::Of(GetState()) : nullptr;
    // The plug-in fills the caller's selection in place through a wrapper. If `out` or the lock
    // set is missing, the call still runs with a null selection.
    if (out && set) {
        IDispatch *made = nullptr;
        if (tkOpSelection::Make(out, set->GetWritable(), false, &made))
            selection = LcAuPtr<IDispatch>::Adopt(made);
    }
    LcOieCall(m_tree.Get(), kItkOpSelectionTreeInterfaceTable, "iGetSelection")
        .In(scope.Get())
        .In(ToUser(handle))
        .In(selection.Get())
        .Invoke();
    // The kernel's selection is the caller's: a wrapper the plug-in kept
    // must not write into it later.
    if (out)
        tkWrapperCore::DetachAll(out, nullptr);
}

void LcOieSelectionTreeInterface::GetName(const LcUInt32Vector &path, void *handle, LcUWideStringBuffer *out)
{
    PathScope scope(this, path);
    // The string belongs to this method once the call has filled it in, so it is freed below even
    // when `out` is null. SysFreeString accepts null, so an unanswered call needs no test.
    BSTR name = nullptr;
    LcOieCall(m_tree.Get(), kItkOpSelectionTreeInterfaceTable, "iGetName")
        .In(scope.Get())
        .In(ToUser(handle))
        .Out(&name)
        .Invoke();
    if (out)
        LcOieCopy(name, out);
    SysFreeString(name);
}

LcOpSelectionTreeInterface::TextFormat LcOieSelectionTreeInterface::GetTextFormat(const LcUInt32Vector &path,
                                                                                  void *handle)
{
    PathScope scope(this, path);
    // The plug-in's number becomes the enum value directly, and 0 is the answer when none is
    // written.
    std::int32_t format = 0;
    LcOieCall(m_tree.Get(), kItkOpSelectionTreeInterfaceTable, "iGetTextFormat")
        .In(scope.Get())
        .In(ToUser(handle))
        .Out(&format)
        .Invoke();
    return static_cast<TextFormat>(format);
}

LcLVec3f LcOieSelectionTreeInterface::GetTextColor(const LcUInt32Vector &path, void *handle)
{
    // One colour field serves all items, and its object stays bound between calls. The reset keeps
    // the previous item's colour, or a late write by the plug-in, from passing as this item's
    // answer.
    m_color = LcLVec3f(0, 0, 0);
    PathScope scope(this, path);
    LcAuPtr<IDispatch> color;
    GetColorTearOff(color.Out());
    LcOieCall(m_tree.Get(), kItkOpSelectionTreeInterfaceTable, "iGetTextColor")
        .In(scope.Get())
        .In(ToUser(handle))
        .In(color.Get())
        .Invoke();
    // Returned by value, so the reset for the next item does not change what the kernel received.
    return m_color;
}

LcOpSelectionTreeInterface::Icon LcOieSelectionTreeInterface::GetIcon(const LcUInt32Vector &path,
                                                                      void *handle)
{
    PathScope scope(this, path);
    std::int32_t icon = 0;
    LcOieCall(m_tree.Get(), kItkOpSelectionTreeInterfaceTable, "iGetIcon")
        .In(scope.Get())
        .In(ToUser(handle))
        .Out(&icon)
        .Invoke();
    return static_cast<Icon>(icon);
}

LcOpSelectionTreeInterface::Icon LcOieSelectionTreeInterface::GetSelectedIcon(const LcUInt32Vector &path,
                                                                              void *handle)
{
    PathScope scope(this, path);
    // A plug-in that answers only iGetIcon leaves 0 here; the normal icon is not used in its
    // place.
    std::int32_t icon = 0;
    LcOieCall(m_tree.Get(), kItkOpSelectionTreeInterfaceTable, "iGetSelectedIcon")
        .In(scope.Get())
        .In(ToUser(handle))
        .Out(&icon)
        .Invoke();
    return static_cast<Icon>(icon);
}

void LcOieSelectionTreeInterface::OnCollapsed(const LcUInt32Vector &path, void *handle)
{
    PathScope scope(this, path);
    LcOieCall(m_tree.Get(), kItkOpSelectionTreeInterfaceTable, "iOnCollapsed")
        .In(scope.Get())
        .In(ToUser(handle))
        .Invoke();
}

void LcOieSelectionTreeInterface::OnLButtonDown(const LcUInt32Vector &path, void *handle, int selected,
                                                int shift, int control)
{
    PathScope scope(this, path);
    // Any nonzero flag becomes VARIANT_TRUE, which is -1. A kernel value of 1 passed straight
    // through would fail a comparison with VARIANT_TRUE.
    LcOieCall(m_tree.Get(), kItkOpSelectionTreeInterfaceTable, "iOnLButtonDown")
        .In(scope.Get())
        .In(ToUser(handle))
        .InBool(selected ? VARIANT_TRUE : VARIANT_FALSE)
        .InBool(shift ? VARIANT_TRUE : VARIANT_FALSE)
        .InBool(control ? VARIANT_TRUE : VARIANT_FALSE)
        .Invoke();
}

void LcOieSelectionTreeInterface::OnBeginContextMenu(const LcUInt32Vector &path, void *handle)
{
    // The path is unbound when this notice returns, while the menu may still be open. A plug-in
    // that needs to know the item until the end notice can keep the handle instead.
    PathScope scope(this, path);
    LcOieCall(m_tree.Get(), kItkOpSelectionTreeInterfaceTable, "iOnBeginContextMenu")
        .In(scope.Get())
        .In(ToUser(handle))
        .Invoke();
}

void LcOieSelectionTreeInterface::OnEndContextMenu(const LcUInt32Vector &path, void *handle)
{
    // Binds the path anew, as nothing is carried over from the begin notice.
    PathScope scope(this, path);
    LcOieCall(m_tree.Get(), kItkOpSelectionTreeInterfaceTable, "iOnEndContextMenu")
        .In(scope.Get())
        .In(ToUser(handle))
        .Invoke();
}
