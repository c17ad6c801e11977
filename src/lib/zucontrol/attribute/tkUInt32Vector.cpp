/*
 * Moves index lists between script arrays and the kernel vector. The put runs under a checked
 * write lock, while the get and Copy only read, and Copy hands out a separate vector that its new
 * wrapper owns.
 */
#include "attribute/tkUInt32Vector.h"

#include "convert/LcOcomValueConvert.h"

HRESULT tkUInt32Vector::put_ArrayData(VARIANT value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        write.Check(LcOcomLock::eCHECK_WRITE);
        LcUInt32Vector *vector = GetKernel();
        // Only one-dimensional arrays of 16-bit, 32-bit or variant elements,
        // passed by value.
        if (!vector || !SafeArrayToIndexVector(value.vt, value.parray, vector))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        return S_OK;
    });
}

HRESULT tkUInt32Vector::get_ArrayData(VARIANT *result)
{
    return Guard([&] {
        const LcUInt32Vector *vector = ReadKernel();
        // Frees what the VARIANT held before, so the caller must pass an initialised one. Copy
        // uses VariantInit instead, which ignores the old content.
        VariantClear(result);
        if (!IndexVectorToSafeArray(*vector, result))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}

HRESULT tkUInt32Vector::Copy(VARIANT *result)
{
    return Guard([&] {
        const LcUInt32Vector *vector = ReadKernel();
        VariantInit(result);
        // The base library's allocator answers null when it has no room.
        LcUInt32Vector *copy = new LcUInt32Vector(*vector);
        tkUInt32Vector *w = nullptr;
        // Comparing sizes catches a copy whose elements could not all be stored. Until Attach
        // below, the copy belongs to this method and must be deleted on failure.
        if (!copy || copy->Size() != vector->Size() || CreateInstance(&w) != S_OK) {
            delete copy;
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        }
        w->Attach(copy, GetLockRef().PermanentLockRef(), true);
        result->vt = VT_UNKNOWN;
        result->punkVal = static_cast<ItkUInt32Vector *>(w);
        return S_OK;
    });
}
