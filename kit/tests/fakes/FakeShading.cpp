// A stand-in for the shading module's current light list: kept as set.
#include "FakeShading.h"

namespace
{

LtShaderReference *&CurrentLightList()
{
    static LtShaderReference *list = nullptr;
    return list;
}

} // namespace

LtShaderReference *LiLightListGet(void)
{
    return CurrentLightList();
}

LtStatus LiLightListSet(LtShaderReference *list)
{
    CurrentLightList() = list;
    return 0;
}
