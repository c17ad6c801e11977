/*
 * Builds entity classes whose callbacks log their calls in one shared record, which tests read
 * through FakeClassCalls. An entity's private data is a FakeEntityData from FakeData or the copy
 * callback, and the free callback deletes it. The record is never reset here, so a test should
 * compare counts or clear it first.
 */
#include "FakeEntityClasses.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "liobject.h"

LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_store.h"
#include "LcValueRing.h"

#include <algorithm>
#include <cstring>
#include <cstdio>

// The render queue's edit lock depth, when the queue is linked in.
LI_EXPORT LtNat32 RlRenderQueueEditDepth(void);

namespace
{

LtStatus Free(LtEntity entity, void *data, LtNat32)
{
    ++FakeClassCalls().calls[0];
    auto *d = static_cast<FakeEntityData *>(data);
    // The pointer is kept only to identify what was freed and in which order. The data is deleted
    // below, so it must not be followed later.
    FakeClassCalls().freed.push_back(d);
    FakeClassCalls().editDepthInFree = FakeEditLockDepth();
    // The hook runs before the delete, so it can still reach the entity's data.
    if (d->onFree)
        d->onFree(entity);
    delete d;
    return 0;
}

LtEntity DefaultEntity()
{
    ++FakeClassCalls().calls[1];
    return nullptr;
}

LtStatus Copy(LtEntity, void *data, LtEntity, LtNat32, void **out)
{
    ++FakeClassCalls().calls[2];
    auto *d = static_cast<FakeEntityData *>(data);
    auto *copy = new FakeEntityData;
    // Only the value is copied. Children, link target and free hook start at their defaults.
    copy->value = d ? d->value : 0;
    *out = copy;
    return 0;
}

LtStatus Merge(LtEntity, void *, LtEntity, void *, void *, LtNat32)
{
    ++FakeClassCalls().calls[3];
    return 0;
}

int ChildOperation(LtEntity, void *, LtEntity, LtEntity, LtNat32)
{
    ++FakeClassCalls().calls[4];
    return 0;
}

int Children(LtEntity, void *data, void *, LtNat32, LtEntityRef *out)
{
    ++FakeClassCalls().calls[5];
    auto *d = static_cast<FakeEntityData *>(data);
    *out = nullptr;
    // Each new reference is given the list built so far, so walking backwards leaves the children
    // in their original order: for A and B, B is allocated first and A then goes in front.
    for (auto it = d->children.rbegin(); it != d->children.rend(); ++it)
        *out = RlEntityRefAllocate(*it, *out);
    return static_cast<int>(d->children.size());
}

LtEntity LinkTarget(LtEntity, void *data)
{
    ++FakeClassCalls().calls[6];
    return static_cast<FakeEntityData *>(data)->target;
}

// A callback isn't told which slot it was called through, so the slot number is a template
// argument and each slot gets its own function.
template <int Slot>
LtStatus Counted()
{
    ++FakeClassCalls().calls[Slot];
    return 0;
}

} // namespace

FakeClassRecord &FakeClassCalls()
{
    static FakeClassRecord record;
    return record;
}

// The caller owns the result until an entity takes it. It must come from new, because Free deletes
// it.
FakeEntityData *FakeData(int value)
{
    auto *d = new FakeEntityData;
    d->value = value;
    return d;
}

_LtEntityClass *FakeTestClassRegister()
{
    return FakeTestClassRegisterAs("test", 0);
}

_LtEntityClass *FakeTestClassRegisterAs(const char *name, LtNat32 number)
{
    // Number 0 means no built-in number, and the class is then created by name alone.
    _LtEntityClass *c = number ? RlEntityClassCreate(name, number) : LiEntityClassCreate(name);
    // Positions match the indexes in FakeClassRecord::calls. Slot 6, the link target, stays null
    // so that this class is not a link class.
    const LtFunc slots[15] = {reinterpret_cast<LtFunc>(Free),
                              reinterpret_cast<LtFunc>(DefaultEntity),
                              reinterpret_cast<LtFunc>(Copy),
                              reinterpret_cast<LtFunc>(Merge),
                              reinterpret_cast<LtFunc>(ChildOperation),
                              reinterpret_cast<LtFunc>(Children),
                              nullptr,
                              reinterpret_cast<LtFunc>(Counted<7>),
                              reinterpret_cast<LtFunc>(Counted<8>),
                              reinterpret_cast<LtFunc>(Counted<9>),
                              reinterpret_cast<LtFunc>(Counted<10>),
                              reinterpret_cast<LtFunc>(Counted<11>),
                              reinterpret_cast<LtFunc>(Counted<12>),
                              reinterpret_cast<LtFunc>(Counted<13>),
                              reinterpret_cast<LtFunc>(Counted<14>)};
    for (LtNat32 slot = 0; slot < 15; ++slot)
        LiEntityClassSetCallBack(c, slot, slots[slot]);
    return c;
}

// Only the free and link target callbacks are set. Free is shared with the test class, so calls[0]
// counts both.
_LtEntityClass *FakeLinkClassRegister()
{
    _LtEntityClass *c = LiEntityClassCreate("testlink");
    LiEntityClassSetCallBack(c, 0, reinterpret_cast<LtFunc>(Free));
    LiEntityClassSetCallBack(c, 6, reinterpret_cast<LtFunc>(LinkTarget));
    return c;
}

int FakeEditLockDepth()
{
    return static_cast<int>(RlRenderQueueEditDepth());
}
