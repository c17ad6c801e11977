#include "ShaderCount.h"

#include "sd_vars.h"

#include <atomic>

extern "C" {
void *__real_LiFreeListAllocate(RlFreeList *list);
LtStatus __real_LiFreeListDeallocate(RlFreeList *list, void *record);
void *__wrap_LiFreeListAllocate(RlFreeList *list);
LtStatus __wrap_LiFreeListDeallocate(RlFreeList *list, void *record);
}

// The shading context's material records (ShaderCountMaterials.cpp: the
// shading module's header and the database's own do not go together).
RlFreeList *KitMaterialRecordList();

namespace
{

std::atomic<int> g_live{0};

// The two lists counted: the database's instance records and the shading
// context's material records (none while their module is not started).
bool Counted(RlFreeList *list)
{
    if (!list)
        return false;
    if (RlShaderDbState *db = RlShaderDb(); db && list == db->instanceList)
        return true;
    return list == KitMaterialRecordList();
}

} // namespace

void *__wrap_LiFreeListAllocate(RlFreeList *list)
{
    void *record = __real_LiFreeListAllocate(list);
    if (record && Counted(list))
        ++g_live;
    return record;
}

LtStatus __wrap_LiFreeListDeallocate(RlFreeList *list, void *record)
{
    const bool counted = record && Counted(list);
    const LtStatus status = __real_LiFreeListDeallocate(list, record);
    if (counted && status == 0)
        --g_live;
    return status;
}

int KitShadersLive()
{
    return g_live.load();
}
