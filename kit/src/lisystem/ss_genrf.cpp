// Generic references: rings of pointer nodes known by their last node.
#include "ss_state.h"

namespace
{

constexpr LtNat32 kReferenceList = 0x10002;
// Calls that take no generator use this list. It is null before RlGenericReferenceStart and after
// RlGenericReferenceTerminate, and NewNode then gives null instead of a node.
RlFreeList *g_references = nullptr;

// A new node points to itself, so it is already a complete ring of one that
// LiGenericReferenceAppend can splice. A null list or a failed allocation gives null.
RlGenericReference *NewNode(void *data, RlFreeList *list)
{
    auto *n = static_cast<RlGenericReference *>(list ? LiFreeListAllocate(list) : nullptr);
    if (n) {
        n->next = n;
        n->data = data;
    }
    return n;
}

// The argument is the last node, so its next is the first. For a ring A, B, C known by C, release
// sees the data of C, then A, then B, while the nodes are freed as A, B, C. The result is null so
// that callers can overwrite their pointer with it.
RlGenericReference *Destroy(RlGenericReference *list, LtReleaseFunc release, RlFreeList *from)
{
    if (!list)
        return nullptr;
    RlGenericReference *first = list->next;
    list->next = nullptr;
    if (release && list->data)
        release(list->data);
    // The last node is freed after the loop because its address is what ends the walk. A ring of
    // one has first equal to last and skips the loop.
    RlGenericReference *last = list;
    for (RlGenericReference *n = first; n && n != last;) {
        // The successor is read before the callback runs and before the node goes back to its
        // list.
        RlGenericReference *next = n->next;
        if (release && n->data)
            release(n->data);
        LiFreeListDeallocate(from, n);
        n = next;
    }
    LiFreeListDeallocate(from, last);
    return nullptr;
}

// Null entries are skipped and the others keep their order. A null array, a count of 0 or an array
// of nulls gives the empty list, which is null.
RlGenericReference *ListCreate(LtNat32 count, void **data, RlFreeList *from)
{
    RlGenericReference *list = nullptr;
    for (LtNat32 i = 0; data && i < count; ++i)
        if (data[i])
            list = LiGenericReferenceAppend(list, NewNode(data[i], from));
    return list;
}

// The walk starts at the first node, so the copy has the same order. Without a copy function both
// rings share the data pointers.
RlGenericReference *Copy(RlGenericReference *list, LtCopyFunc copy, RlFreeList *from)
{
    if (!list)
        return nullptr;
    RlGenericReference *result = nullptr;
    RlGenericReference *n = list->next;
    do {
        RlGenericReference *node = NewNode(copy ? copy(n->data) : n->data, from);
        // The nodes made so far are given back without a release call, because without a copy
        // function their data still belongs to the source ring.
        if (!node)
            return Destroy(result, nullptr, from);
        result = LiGenericReferenceAppend(result, node);
        n = n->next;
    } while (n != list->next);
    return result;
}

} // namespace

LtStatus RlGenericReferenceStart()
{
    if (g_references)
        return 0;
    g_references = LiFreeListCreate(kReferenceList, sizeof(RlGenericReference));
    return g_references ? 0 : kStFailed;
}

// Clearing the pointer lets a later start build a new list and makes a second terminate return 0.
LtStatus RlGenericReferenceTerminate()
{
    LtStatus status = g_references ? LiFreeListDestroy(g_references) : 0;
    g_references = nullptr;
    return status;
}

RlGenericReference *LiGenericReferenceCreate(void *data)
{
    return NewNode(data, g_references);
}

// Exchanging the two next pointers joins whole rings without a walk. With A, B known by B and C, D
// known by D, B now leads to C and D to A, giving A, B, C, D known by D. The caller must keep the
// returned pointer, as the last node has changed.
RlGenericReference *LiGenericReferenceAppend(RlGenericReference *list, RlGenericReference *other)
{
    if (!other)
        return list;
    if (!list)
        return other;
    RlGenericReference *firstOfList = list->next;
    list->next = other->next;
    other->next = firstOfList;
    return other;
}

// This takes the first node: from A, B, C known by C it removes A, and C then leads to B. The list
// keeps its last node, so its pointer stays the same until the only node goes and null is
// returned.
RlGenericReference *LiGenericReferenceRemove(RlGenericReference *list, RlGenericReference **removed)
{
    if (!list) {
        if (removed)
            *removed = nullptr;
        return nullptr;
    }
    RlGenericReference *first = list->next;
    RlGenericReference *rest = nullptr;
    if (first != list) {
        list->next = first->next;
        rest = list;
    }
    // The detached node becomes a ring of one again, which appending or destroying it relies on.
    first->next = first;
    if (removed)
        *removed = first;
    return rest;
}

RlGenericReference *LiGenericReferenceDestroy(RlGenericReference *list, LtReleaseFunc release)
{
    return Destroy(list, release, g_references);
}

RlGenericReference *LiGenericListCreate(LtNat32 count, void **data)
{
    return ListCreate(count, data, g_references);
}

RlGenericReference *LiGenericReferenceCopy(RlGenericReference *list, LtCopyFunc copy)
{
    return Copy(list, copy, g_references);
}

RlFreeList *LiGenericReferenceGetFreeList(void)
{
    return g_references;
}

LtStatus LiGenericReferenceDebug(void)
{
    return 0;
}

RlFreeList *LiGenericReferenceGeneratorCreate(void)
{
    RlFreeList *g = LiFreeListChildCreate(g_references);
    if (g)
        LiFreeListThreadSafetySet(g, 0);
    return g;
}

RlFreeList *LiGenericReferenceGeneratorDebugCreate(const char *, int)
{
    return LiGenericReferenceGeneratorCreate();
}

LtStatus LiGenericReferenceGeneratorDestroy(RlFreeList *generator)
{
    if (!generator || !g_references)
        return 0;
    // The generator's records join the general list as they are, without a
    // collection first. The kit's collection setting is shared by every
    // thread, so it is left alone rather than switched off around the merge.
    LtStatus status = RlFreeListMerge(g_references, generator, false);
    // The destroy runs after the merge, whatever the merge reported, and the two statuses are
    // combined bit by bit.
    status |= LiFreeListDestroy(generator);
    return status;
}

RlGenericReference *LiGenericReferenceGeneratorAllocate(void *data, RlFreeList *generator)
{
    return NewNode(data, generator);
}

// The nodes go back to the given generator, so the ring must hold nodes that came from it.
LtStatus LiGenericReferenceGeneratorDeallocate(RlGenericReference *list, LtReleaseFunc release,
                                               RlFreeList *generator)
{
    Destroy(list, release, generator);
    return 0;
}

RlGenericReference *LiGenericGeneratorListCreate(LtNat32 count, void **data, RlFreeList *generator)
{
    return ListCreate(count, data, generator);
}

RlGenericReference *LiGenericReferenceGeneratorCopy(RlGenericReference *list, LtCopyFunc copy,
                                                    RlFreeList *generator)
{
    return Copy(list, copy, generator);
}
