// Entity child lists: typed lists keep one entity per class, untyped lists
// their side entity, insertion modes and moves keep the chain in order,
// collecting gives chain order with the side entity first, copies keep the
// order, and a list written through the object stream reads back in the
// same order; a container class over the list answers the tree's slots.
#include "../../lirlaio/tests/CallerStore.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "FakeGeometry.h"
#include "liview.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_class.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_store.h"
#include "sn_vars.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Names = std::vector<std::string>;

// A container whose private data is a child list.
LtStatus ShelfFree(LtEntity, void *data, LtNat32 mode)
{
    return RlEntityListDestroy(static_cast<RlEntityList *>(data), mode | 0x80000001u);
}

int ShelfOperation(LtEntity, void *data, LtEntity entity, LtEntity position, LtNat32 word)
{
    return RlEntityListSetEntitySlot(static_cast<RlEntityList *>(data), entity, position, word);
}

int ShelfChildren(LtEntity, void *data, void *filter, LtNat32 flags, LtEntityRef *out)
{
    *out = nullptr;
    return RlEntityListChildrenSlot(static_cast<RlEntityList *>(data), static_cast<_LtEntityMask *>(filter),
                                    flags, out);
}

LtStatus ShelfWrite(LtEntity, void *data, void *stream)
{
    return RlEntityListWrite(static_cast<RlEntityList *>(data), stream);
}

LtStatus ShelfRead(LtEntity, void *stream, void **data)
{
    RlEntityList *list = nullptr;
    LtStatus status = RlEntityListRead(stream, &list);
    *data = list;
    return status;
}

class EntityLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager, LiEntryView,
              LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry, LiEntryTransforms, LiEntryPolygons,
              FakeNeighbourModulesEntry, LiEntrySessionManager})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        shelf = LiEntityClassCreate("shelf");
        LiEntityClassSetCallBack(shelf, RlClassFree, reinterpret_cast<LtFunc>(ShelfFree));
        LiEntityClassSetCallBack(shelf, RlClassChildOperation, reinterpret_cast<LtFunc>(ShelfOperation));
        LiEntityClassSetCallBack(shelf, RlClassChildren, reinterpret_cast<LtFunc>(ShelfChildren));
        LiEntityClassSetCallBack(shelf, RlClassWrite, reinterpret_cast<LtFunc>(ShelfWrite));
        LiEntityClassSetCallBack(shelf, RlClassRead, reinterpret_cast<LtFunc>(ShelfRead));
        apple = LiEntityClassCreate("apple");
        pear = LiEntityClassCreate("pear");
    }
    void TearDown() override
    {
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    LtEntity Shelf(LtNat32 options, _LtEntityMask *filter = nullptr)
    {
        return LiEntityCreate("shelf", shelf, RlEntityListCreate(options, filter));
    }
    static RlEntityList *ListOf(LtEntity e)
    {
        void *data = nullptr;
        RlEntityGetData(e, &data);
        return static_cast<RlEntityList *>(data);
    }
    static Names Chain(const RlEntityList *list)
    {
        Names out;
        for (LtEntity e = RlEntityListFirst(list); e; e = RlEntityListNext(e))
            out.push_back(RlEntityGetName(e));
        return out;
    }
    static Names Collected(RlEntityList *list, _LtEntityMask *filter = nullptr)
    {
        LtEntityRef refs = nullptr;
        const int n = RlEntityListCollect(list, filter, 0, &refs);
        Names out;
        for (LtEntityRef r = refs; r; r = r->next)
            out.push_back(RlEntityGetName(r->entity));
        RlEntityRefListFree(refs);
        EXPECT_EQ(n, static_cast<int>(out.size()));
        return out;
    }
    _LtEntityClass *shelf = nullptr, *apple = nullptr, *pear = nullptr;
};

TEST_F(EntityLists, TypedListsKeepOneEntityPerClass)
{
    LtEntity s = Shelf(kRlListTyped);
    LtEntity first = LiEntityCreate("first apple", apple, nullptr);
    LtEntity second = LiEntityCreate("second apple", apple, nullptr);
    LtEntity p = LiEntityCreate("pear", pear, nullptr);
    ASSERT_EQ(LiEntitySetEntity(s, first, nullptr, 0x20000), 0u);
    ASSERT_EQ(LiEntitySetEntity(s, p, nullptr, 0x20000), 0u);
    RlEntityList *list = ListOf(s);
    EXPECT_EQ(list->classes, RlEntityMaskOfFlags(RlEntityMaskForFlag(LiEntityClassGetType(apple)), 0,
                                                 LiEntityClassGetType(pear)));
    ASSERT_EQ(LiEntitySetEntity(s, second, nullptr, 0x20000), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(first)) << "the first of the class goes";
    EXPECT_EQ(Chain(list), (Names{"second apple", "pear"}));
    EXPECT_EQ(list->count, 2u);
    ASSERT_EQ(LiEntitySetEntity(nullptr, second, nullptr, 0x10000), 0u);
    ASSERT_EQ(LiEntitySetEntity(nullptr, p, nullptr, 0x10000), 0u);
    EXPECT_EQ(list->classes, kRlMaskNone);
    EXPECT_TRUE(RlEntityListIsEmpty(list));
    LiEntityDestroy(second);
    LiEntityDestroy(p);
    LiEntityDestroy(s);
}

// Without a container the list itself takes the destroyed entity out of
// its chain (ASan sees no freed node being read).
TEST_F(EntityLists, AStandaloneTypedListDropsTheDestroyedEntity)
{
    RlEntityList *list = RlEntityListCreate(kRlListTyped, nullptr);
    LtEntity a = LiEntityCreate("a", apple, nullptr), b = LiEntityCreate("b", apple, nullptr);
    LtEntity p = LiEntityCreate("p", pear, nullptr);
    ASSERT_EQ(RlEntityListAdd(list, a, nullptr, 0), 0u);
    ASSERT_EQ(RlEntityListAdd(list, p, nullptr, 8), 0u);
    ASSERT_EQ(RlEntityListAdd(list, b, nullptr, 8), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(a));
    EXPECT_EQ(Chain(list), (Names{"p", "b"}));
    EXPECT_EQ(RlEntityListDestroy(list, 0x80000001u), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(p));
    EXPECT_TRUE(RlEntityIsDestroyed(b));
}

TEST_F(EntityLists, UntypedListsHoldASideEntity)
{
    RlEntityList *list = RlEntityListCreate(0, nullptr);
    LtEntity a = LiEntityCreate("A", apple, nullptr), b = LiEntityCreate("B", apple, nullptr),
             c = LiEntityCreate("C", pear, nullptr), side = LiEntityCreate("S", pear, nullptr),
             stranger = LiEntityCreate("X", pear, nullptr);
    for (LtEntity e : {a, b, c})
        ASSERT_EQ(RlEntityListAdd(list, e, nullptr, 8), 0u);
    list->side = side;
    EXPECT_EQ(RlEntityListAdd(list, side, nullptr, 0), 0u);
    EXPECT_EQ(list->count, 3u) << "adding the side entity changes nothing";
    EXPECT_EQ(RlEntityListAdd(list, a, nullptr, 0), 0x20000012u) << "an entity is chained once";
    EXPECT_EQ(Collected(list), (Names{"S", "A", "B", "C"}));
    EXPECT_EQ(Collected(list, RlEntityMaskForFlag(LiEntityClassGetType(pear))), (Names{"S", "C"}));
    EXPECT_TRUE(RlEntityListContains(list, side));
    EXPECT_TRUE(RlEntityListContains(list, b));
    EXPECT_FALSE(RlEntityListContains(list, stranger));
    EXPECT_EQ(RlEntityListRemove(list, stranger), 0x20000012u);
    EXPECT_EQ(RlEntityListRemove(list, side), 0u);
    EXPECT_EQ(list->side, nullptr);
    EXPECT_EQ(RlEntityListRemove(list, b), 0u);
    EXPECT_EQ(Chain(list), (Names{"A", "C"}));
    EXPECT_EQ(RlEntityListRemove(list, b), 0x20000012u);
    EXPECT_EQ(RlEntityListRemove(nullptr, a), 0x20000012u);
    EXPECT_EQ(RlEntityListAdd(list, nullptr, nullptr, 0), 0x20000012u);
    EXPECT_EQ(RlEntityListCollect(nullptr, nullptr, 0, nullptr), -1);
    _LtEntityMask *filter = nullptr;
    EXPECT_EQ(RlEntityListSetFilter(nullptr, kRlMaskNone), 0x20000012u);
    EXPECT_EQ(RlEntityListGetFilter(nullptr, &filter), 0x20000012u);
    EXPECT_EQ(RlEntityListDestroy(list, 0x80000001u), 0u);
    for (LtEntity e : {b, side, stranger})
        LiEntityDestroy(e);
}

TEST_F(EntityLists, InsertionModesAndMovesKeepTheChainInOrder)
{
    RlEntityList *list = RlEntityListCreate(0, nullptr);
    std::vector<LtEntity> e;
    for (const char *name : {"a", "b", "c", "d"})
        e.push_back(LiEntityCreate(name, apple, nullptr));
    struct
    {
        int entity;
        int position; // -1 none
        LtNat32 mode;
        Names chain;
    } steps[] = {
        {0, -1, 0, {"a"}},
        {1, -1, 0, {"b", "a"}},
        {2, -1, 8, {"b", "a", "c"}},
        {3, 0, 0, {"b", "d", "a", "c"}},
        {1, 2, 0x100000 | 8, {"d", "a", "c", "b"}},
        {2, 1, 0x100000, {"d", "a", "c", "b"}},
        {0, -1, 0x100000, {"a", "d", "c", "b"}},
        {1, 3, 0x100000 | 8, {"a", "d", "b", "c"}},
    };
    for (const auto &s : steps) {
        EXPECT_EQ(RlEntityListAdd(list, e[s.entity], s.position < 0 ? nullptr : e[s.position], s.mode), 0u);
        EXPECT_EQ(Chain(list), s.chain) << "entity " << s.entity << " mode " << std::hex << s.mode;
        EXPECT_EQ(list->count, s.chain.size());
        EXPECT_EQ(RlEntityGetName(list->last->handle), s.chain.back());
    }
    EXPECT_EQ(RlEntityListAdd(list, e[0], e[0], 0x100000), 0x20000012u)
        << "an entity is no position for itself";
    RlEntityList *copy = nullptr;
    ASSERT_EQ(RlEntityListCopy(list, 0, &copy), 0u);
    EXPECT_EQ(Chain(copy), (Names{"a", "d", "b", "c"}));
    RlEntityList *empty = nullptr;
    ASSERT_EQ(RlEntityListCopy(list, 8, &empty), 0u);
    EXPECT_TRUE(RlEntityListIsEmpty(empty));
    EXPECT_EQ(RlEntityListDestroy(empty, 0), 0u);
    EXPECT_EQ(RlEntityListDestroy(copy, 0x80000001u), 0u);
    EXPECT_EQ(RlEntityListDestroy(list, 0x80000001u), 0u);
}

TEST_F(EntityLists, AContainerAnswersTheTreesSlotsThroughItsList)
{
    _LtEntityMask *apples = RlEntityMaskForFlag(LiEntityClassGetType(apple));
    LtEntity s = Shelf(0, apples);
    LtEntity a = LiEntityCreate("a", apple, nullptr), p = LiEntityCreate("p", pear, nullptr);
    EXPECT_EQ(LiEntitySetEntity(s, a, nullptr, 0x20001), 0u) << "asking only";
    EXPECT_TRUE(RlEntityListIsEmpty(ListOf(s)));
    EXPECT_EQ(LiEntitySetEntity(s, a, nullptr, 0x20000), 0u);
    EXPECT_NE(LiEntitySetEntity(s, p, nullptr, 0x20000), 0u) << "the filter takes apples only";
    LtEntityRef refs = nullptr;
    EXPECT_EQ(LiEntityGetChildren(s, nullptr, 0, &refs), 1);
    ASSERT_NE(refs, nullptr);
    EXPECT_EQ(refs->entity, a);
    LiEntityRefDestroy(refs);
    EXPECT_EQ(LiEntityDestroy(s), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(a)) << "the children go with their container";
    LiEntityDestroy(p);
}

// Entity-stream version 22 (kit 0x07020300) stores the options and the
// side entity; version 19 (0x07000300) stores neither, so a typed list
// reads back untyped, in the same order. Version 2 (kit 5.0) stores the
// filter as the word of flags 0 to 31: registered classes are not among
// them, so the stored 0 reads back as All.
TEST_F(EntityLists, ListOrderSurvivesAWriteAndRead)
{
    const struct
    {
        LtNat32 kitVersion;
        LtNat32 options;
        LtNat32 readOptions;
        bool legacyFilter;
    } cases[] = {
        {0x07020300, 0, 0, false},
        {0x07020300, kRlListTyped, kRlListTyped, false},
        {0x07000300, kRlListTyped, 0, false},
        {0x05000300, 0, 0, true},
    };
    for (const auto &c : cases) {
        LtData version{};
        version.type = LtTypeEnum;
        version.value.n32 = c.kitVersion;
        ASSERT_EQ(LiControlSet(0x950002, &version), 0u);
        LtEntity s = Shelf(c.options, RlEntityMaskForFlag(LiEntityClassGetType(apple)));
        const char *names[] = {"first", "second", "third"};
        for (int i = 0; i < 3; ++i) {
            _LtEntityClass *cls = c.options ? (i == 1 ? pear : i == 2 ? shelf : apple) : apple;
            LtEntity e =
                LiEntityCreate(names[i], cls, cls == shelf ? RlEntityListCreate(0, nullptr) : nullptr);
            // Bit 4 lets the container take a class its filter does not name.
            ASSERT_EQ(LiEntitySetEntity(s, e, nullptr, 0x20000 | 0x8 | 0x4), 0u);
        }
        CallerStore store;
        ASSERT_EQ(LiEntityWrite(s, &store, StoreWrite, 0), 0u);
        store.at = 0;
        LtEntity back = LiEntityRead(&store, StoreRead, 0);
        ASSERT_NE(back, nullptr) << std::hex << c.kitVersion;
        RlEntityList *list = ListOf(back);
        EXPECT_EQ(Chain(list), (Names{"first", "second", "third"})) << std::hex << c.kitVersion;
        EXPECT_EQ(list->options, c.readOptions);
        EXPECT_EQ(list->filter, c.legacyFilter ? kRlMaskAll : ListOf(s)->filter);
        if (c.readOptions) {
            EXPECT_EQ(list->classes, ListOf(s)->classes);
        }
        for (LtEntity e = RlEntityListFirst(list); e; e = RlEntityListNext(e))
            EXPECT_EQ(RlEntityGetParent(e), back);
        LiEntityDestroy(back);
        LiEntityDestroy(s);
    }
}

} // namespace
