/*
 * Reads the file names, units and directions of a partition for scripts. Each getter goes through
 * ReadPartition, which adds a type check to the lock and node checks of ReadNode, and does so
 * inside a Guard body because those checks throw. The two direction members share Direction, which
 * hands out a new vector and not a view of the partition's own.
 */
#include "scene/tkOaPartition.h"

#include <new>

#include "values/tkLVec3f.h"

namespace
{
BSTR Text(const std::u16string &text)
{
    BSTR b = SysAllocString(text.c_str());
    if (!b)
        throw std::bad_alloc();
    return b;
}
} // namespace

LcOaPartition *tkOaPartition::ReadPartition() const
{
    // Throws on a bad lock or a missing node, so the type test below has a node to ask.
    LcOaNode *node = ReadNode();
    // tkInit may bind this class to any node: only a partition is read as one.
    if (!node->IsOfType(LcOaPartition::GetClassType()))
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return static_cast<LcOaPartition *>(node);
}

HRESULT tkOaPartition::get_filename(BSTR *result)
{
    return Guard([&] {
        *result = Text(ReadPartition()->GetFilename());
        return S_OK;
    });
}

HRESULT tkOaPartition::get_SourceFilename(BSTR *result)
{
    return Guard([&] {
        *result = Text(ReadPartition()->GetSourceFilename());
        return S_OK;
    });
}

HRESULT tkOaPartition::get_AngularUnits(std::int32_t *result)
{
    return Guard([&] {
        *result = ReadPartition()->GetAngularUnits();
        return S_OK;
    });
}

HRESULT tkOaPartition::get_LinearUnits(std::int32_t *result)
{
    return Guard([&] {
        *result = ReadPartition()->GetLinearUnits();
        return S_OK;
    });
}

HRESULT tkOaPartition::GetNorthVector(IDispatch **result)
{
    return Direction(false, result);
}

HRESULT tkOaPartition::GetUpVector(IDispatch **result)
{
    return Direction(true, result);
}

HRESULT tkOaPartition::Direction(bool up, IDispatch **result)
{
    return Guard([&] {
        const LcOaPartition *partition = ReadPartition();
        const LcLVec3f &v = up ? partition->GetUpVector() : partition->GetNorthVector();
        // A copy for reading: the read-only lock refuses writes and a scene
        // reset invalidates it with the partition's own wrappers.
        const LcOcomLockRef &readOnly = GetLockRef().ReadOnlyLockRef();
        // Tested before anything is allocated, so this exit has nothing to free.
        if (!readOnly.GetLock())
            return E_FAIL;
        LcLUnitVec3f *copy = new (std::nothrow) LcLUnitVec3f;
        tkLUnitVec3f *w = nullptr;
        if (!copy || tkLUnitVec3f::CreateInstance(&w) != S_OK) {
            // The copy has no owner before Attach, so it is freed here when its wrapper could not
            // be made.
            delete copy;
            return E_FAIL;
        }
        // The value is set on the kernel vector before it is attached, because the wrapper will
        // stand under a lock that refuses writes.
        copy->SetUnitValue(v);
        w->Attach(copy, readOnly, true);
        *result = static_cast<ItkLUnitVec3f *>(w);
        return S_OK;
    });
}
