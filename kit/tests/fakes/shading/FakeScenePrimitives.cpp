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

// Weak: a program that links the real geometry state takes its list call
// and reaches this file's counting through the linker's wrap of it.
__attribute__((weak)) LtReference *LiPrimitiveListGet(void)
{
    ++FakeScenePrimitiveListReads();
    return reinterpret_cast<LtReference *>(FakeScenePrimitiveList());
}

LtStatus LiPrimitiveListSet(LtReference *ring) __attribute__((weak));
LtReference *__real_LiPrimitiveListGet(void) __attribute__((weak));

// Callers' reads in a program linked with --wrap=LiPrimitiveListGet: they
// are counted, and the real geometry state answers.
LtReference *__wrap_LiPrimitiveListGet(void)
{
    ++FakeScenePrimitiveListReads();
    return __real_LiPrimitiveListGet ? __real_LiPrimitiveListGet()
                                     : reinterpret_cast<LtReference *>(FakeScenePrimitiveList());
}
}

void FakeScenePrimitiveListSet(RlGenericReference *ring)
{
    FakeScenePrimitiveList() = ring;
    if (LiPrimitiveListSet)
        LiPrimitiveListSet(reinterpret_cast<LtReference *>(ring));
}
