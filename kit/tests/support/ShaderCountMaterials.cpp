// The shading context's material free list, for the shader count
// (ShaderCount.cpp), none while the shading module is not started.
#include "lishader.h"

RlFreeList *KitMaterialRecordList()
{
    RlShadingContext *context = RlShadingContextGet();
    return context ? context->materialFreeList : nullptr;
}
