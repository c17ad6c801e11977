#include "FakeScenePrimitives.h"

RlGenericReference *&FakeScenePrimitiveList()
{
    static RlGenericReference *list = nullptr;
    return list;
}

int &FakeScenePrimitiveListReads()
{
    static int reads = 0;
    return reads;
}

struct LtReference;

extern "C" {

_LtMaterial *LiPrimitiveGetMaterial(_LtPrimitive *primitive)
{
    return reinterpret_cast<ShadedPrimitive *>(primitive)->material;
}

_LtShader *LiPrimitiveGetTextureSpace(_LtPrimitive *primitive)
{
    return reinterpret_cast<ShadedPrimitive *>(primitive)->space;
}

LtNat32 LiPrimitiveGetFlags(_LtPrimitive *primitive)
{
    return reinterpret_cast<ShadedPrimitive *>(primitive)->flags;
}

LtStatus LiPrimitiveGetProperty(_LtPrimitive *primitive, LtNat32 id, LtData *value)
{
    auto *p = reinterpret_cast<ShadedPrimitive *>(primitive);
    if (id != 292 || !p->nested)
        return 2;
    *value = {};
    value->type = LtTypeGenericPtr;
    value->value.ptr = p->nested;
    return 0;
}

LtReference *LiPrimitiveListGet(void)
{
    ++FakeScenePrimitiveListReads();
    return reinterpret_cast<LtReference *>(FakeScenePrimitiveList());
}
}
