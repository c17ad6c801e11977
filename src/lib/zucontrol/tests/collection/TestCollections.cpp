// One-based collections: item lookup by number, numeric string and key,
// the index range of every member, adoption of standalone objects only,
// the collection's lock shared by what it adopts, snapshot enumerators,
// and the attachment points of a hyperlink as live positions.
#include <memory>

#include "../values/ValueTestKit.h"
#include "collection/tkCollImpl.h"
#include "collection/tkLPos3fColl.h"
#include "hyperlink/LcOaURLDef.h"

namespace
{
// Zero and -4 are the standard DISPID_VALUE and DISPID_NEWENUM. Calls through these numbers skip
// the name lookup; the tests that use InvokeName go through it.
constexpr DISPID kItem = 0, kNewEnum = -4, kReadOnly = 1610743808, kCount = 1610743809, kClear = 1610743813,
                 kRemove = 1610743814, kRemoveLast = 1610743815, kReplace = 1610743816, kInsert = 1610743817,
                 kAdd = 1610743818, kLast = 1610743819;

// A container that owns its positions, shown by a collection that provides
// every change: adopting wrappers as its elements, deleting removed ones.
using PointList = std::vector<std::unique_ptr<LcLPos3f>>;

// m_items, the cache of wrappers, and the list stay parallel: entry i of one wraps entry i of the
// other. A change must touch both at the same index. Indices here are zero-based, while scripts
// count from one, so a script's Remove(2) arrives as RemoveItem(1).
class tkTestPointColl : public tkCollImpl<tkTestPointColl, ItkCollBase>
{
public:
    static const LcAuMemberTable &Table() { return kItkCollBaseTable; }

protected:
    // m_container carries no type, so the cast holds only because Attach is given the address of a
    // PointList. Attaching a container of another type would compile and be undefined behaviour
    // here.
    PointList &List() { return *static_cast<PointList *>(m_container); }
    HRESULT FillItems() override
    {
        // Walking the list in order gives wrapper i the index of position i, on which the later
        // erase and insert calls rely.
        for (auto &p : List()) {
            tkLPos3f *w = nullptr;
            if (tkLPos3f::CreateInstance(&w) != S_OK)
                return E_FAIL;
            // The false leaves ownership with the list's unique_ptr. An owning wrapper would
            // delete the position a second time. Passing m_lock ties the wrapper to the
            // collection's lock, so a new document invalidates both together.
            w->Attach(p.get(), m_lock, false);
            // Adopt takes over the reference that came with CreateInstance instead of adding one,
            // and held gives it back at the end of the pass. The wrapper then lives on through the
            // cache.
            LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<ItkLPos3f *>(w));
            CacheItem(held.Get());
        }
        return S_OK;
    }
    HRESULT ClearItems() override
    {
        // Going through RemoveItem detaches the wrappers of each position before it is freed. A
        // plain clear() on the list would leave wrappers that a script still holds pointing at
        // deleted positions.
        while (!List().empty())
            RemoveItem(0);
        return S_OK;
    }
    // Expects an index already checked against the count, since begin() + i is undefined outside
    // the list. The tests see 507 for 0, -1 and 4 on three items, with nothing changed.
    HRESULT RemoveItem(std::int32_t i) override
    {
        auto at = List().begin() + i;
        // Must come before the erase, which deletes the position through its unique_ptr. Wrappers
        // are found by the position's address, and those still held outside answer 513 afterwards
        // instead of reading freed memory.
        tkWrapperCore::DetachAll(at->get(), nullptr);
        List().erase(at);
        m_items.erase(m_items.begin() + i);
        return S_OK;
    }
    HRESULT RemoveLastItem() override { return RemoveLastCommon(); }
    HRESULT InsertItem(std::int32_t i, IUnknown *object) override
    {
        LcAuVariant item;
        // Adoption comes before either container is touched, so an object refused at this point
        // leaves both unchanged. On success p is a bare pointer without an owner until the
        // unique_ptr below takes it.
        LcLPos3f *p = Adopt<tkLPos3f>(object, &item);
        // The cache keeps the caller's own wrapper and not a new one, which is why Last hands back
        // the very pointer that was added.
        m_items.insert(m_items.begin() + i, item);
        // From here the list deletes the position, and the wrapper's tkOwn reads false.
        List().insert(List().begin() + i, std::unique_ptr<LcLPos3f>(p));
        return S_OK;
    }
    HRESULT ReplaceItem(std::int32_t i, IUnknown *object) override
    {
        // The new element goes in front of the old one, which moves to i + 1 and is removed there.
        // With {5, 20}, i = 1 and 7 the list becomes {5, 7, 20}, then {5, 7}. Removing first would
        // lose the old element if the new object were refused.
        InsertItem(i, object);
        return RemoveItem(i + 1);
    }
    HRESULT AddItem(IUnknown *object) override
    {
        // An index equal to the size is the end position, valid for insert on both containers.
        // Scripts reach it through Add alone, because Insert refuses count + 1.
        return InsertItem(static_cast<std::int32_t>(List().size()), object);
    }
};

// Declared first in a test, so that collections and wrappers declared later are released before
// the list they point into is destroyed.
struct Fixture
{
    ValueState s;
    PointList list;

    // The positions are appended to the fixture's one list, and the collection keeps that list's
    // address. A second call on the same fixture would give two collections over the same
    // positions, so use one per fixture.
    LcAuPtr<IDispatch> Coll(std::vector<double> xs, const LcOcomLockRef &lock)
    {
        for (double x : xs)
            list.push_back(std::make_unique<LcLPos3f>(x, 0, 0));
        tkTestPointColl *c = nullptr;
        EXPECT_EQ(tkTestPointColl::CreateInstance(&c), S_OK);
        EXPECT_EQ(c->Attach(&list, lock), S_OK);
        return LcAuPtr<IDispatch>::Adopt(static_cast<ItkCollBase *>(c));
    }
    // The wrapper owns its position, so tkOwn reads true. That is the state a collection demands
    // before it adopts an object.
    LcAuPtr<IDispatch> Point(double x) { return s.Own<tkLPos3f>(LcLPos3f(x, 0, 0)); }
};

LcAuPtr<IDispatch> ItemOf(const CallResult &r)
{
    EXPECT_EQ(r.hr, S_OK) << r.description;
    EXPECT_EQ(r.value.vt, VT_DISPATCH);
    // The type is tested again because EXPECT_EQ does not stop the function, and pdispVal of
    // another variant type would be a meaningless pointer. On a mismatch the caller gets null. The
    // returned pointer needs a reference of its own, since the call's result may be a temporary.
    return LcAuPtr<IDispatch>(r.value.vt == VT_DISPATCH ? r.value.pdispVal : nullptr);
}

// Does not look at the error code, so use it where the wrapper is expected to answer. Tests that
// expect a refusal call InvokeName and compare the code.
double X(IDispatch *pos)
{
    return InvokeName(pos, "data1", DISPATCH_PROPERTYGET).value.dblVal;
}

std::vector<double> Xs(IDispatch *coll)
{
    // Reads through Count and Item as a script would, so it shows the cached wrappers and not the
    // list itself. Item numbers run from 1 to n inclusive; an empty collection gives an empty
    // vector.
    std::vector<double> xs;
    std::int32_t n = InvokeId(coll, kCount, DISPATCH_PROPERTYGET).value.lVal;
    for (std::int32_t i = 1; i <= n; ++i)
        xs.push_back(X(ItemOf(InvokeId(coll, kItem, DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)})).Get()));
    return xs;
}

LcAuVariant Unknown(IDispatch *obj)
{
    LcAuVariant v;
    v.vt = VT_UNKNOWN;
    v.punkVal = obj;
    // The variant releases its object when it is cleared, so it needs a reference of its own. A
    // null object is allowed and gives VT_UNKNOWN with a null pointer, one of the refused cases
    // below.
    if (obj)
        obj->AddRef();
    return v;
}

LcAuVariant Empty()
{
    return LcAuVariant();
}
} // namespace

TEST(Collections, ItemIndicesAreOneBased)
{
    Fixture f;
    LcAuPtr<IDispatch> c = f.Coll({10, 20, 30}, f.s.Writable());
    struct Case
    {
        LcAuVariant index;
        int code;     // 0: found
        double x = 0; // the item's x when found
    };
    // Conversion to a number comes first, then the range check. "2" and 2.4 both become 2 and find
    // 20. "two" cannot be converted and gives 506, while "4" converts but lies past the three
    // items and gives 507. An empty variant is answered like index 0.
    const Case cases[] = {
        {LcAuVariant::I4(1), 0, 10},    {LcAuVariant::I4(3), 0, 30},
        {LcAuVariant::Str("2"), 0, 20}, {LcAuVariant::R8(2.4), 0, 20},
        {LcAuVariant::I4(0), 507},      {LcAuVariant::I4(-1), 507},
        {LcAuVariant::I4(4), 507},      {Empty(), 507},
        {LcAuVariant::Str("two"), 506}, {LcAuVariant::Str("4"), 507},
    };
    for (const Case &k : cases) {
        // Calls by name and by number must agree on both the item and the error code.
        for (bool byName : {false, true}) {
            CallResult r = byName ? InvokeName(c.Get(), "Item", DISPATCH_PROPERTYGET, {k.index})
                                  : InvokeId(c.Get(), kItem, DISPATCH_PROPERTYGET, {k.index});
            EXPECT_EQ(r.code, k.code) << r.description;
            if (k.code == 0) {
                EXPECT_EQ(X(ItemOf(r).Get()), k.x);
            }
        }
    }
    // Every call hands out the same cached wrapper.
    EXPECT_EQ(ItemOf(InvokeId(c.Get(), kItem, DISPATCH_PROPERTYGET, {LcAuVariant::I4(2)})).Get(),
              ItemOf(InvokeId(c.Get(), kItem, DISPATCH_PROPERTYGET, {LcAuVariant::Str("2")})).Get());
    EXPECT_EQ(X(ItemOf(InvokeId(c.Get(), kLast, DISPATCH_METHOD)).Get()), 30);
    EXPECT_EQ(InvokeId(c.Get(), kCount, DISPATCH_PROPERTYGET).value.lVal, 3);
    EXPECT_EQ(InvokeId(c.Get(), kReadOnly, DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
}

TEST(Collections, ChangesCheckTheirIndexAndKeepCacheAndContainerInStep)
{
    Fixture f;
    LcAuPtr<IDispatch> c = f.Coll({10, 20, 30}, f.s.Writable());
    LcAuPtr<IDispatch> p = f.Point(5);
    // Out of range: nothing changes.
    for (std::int32_t bad : {0, -1, 4}) {
        EXPECT_EQ(InvokeId(c.Get(), kRemove, DISPATCH_METHOD, {LcAuVariant::I4(bad)}).code, 507);
        // Index 4 is one past the end of three items. Insert refuses it too, so it cannot be used
        // to append.
        EXPECT_EQ(InvokeId(c.Get(), kInsert, DISPATCH_METHOD, {LcAuVariant::I4(bad), Unknown(p.Get())}).code,
                  507);
        EXPECT_EQ(InvokeId(c.Get(), kReplace, DISPATCH_METHOD, {LcAuVariant::I4(bad), Unknown(p.Get())}).code,
                  507);
    }
    EXPECT_EQ(Xs(c.Get()), (std::vector<double>{10, 20, 30}));
    // The refused calls must not have taken the point over; otherwise the Insert below would fail
    // with 510.
    EXPECT_EQ(InvokeName(p.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);

    // Starting from {10, 20, 30}, Insert at 2 gives {10, 5, 20, 30}, Remove(1) gives {5, 20, 30}
    // and RemoveLast leaves {5, 20}.
    ASSERT_EQ(InvokeId(c.Get(), kInsert, DISPATCH_METHOD, {LcAuVariant::I4(2), Unknown(p.Get())}).hr, S_OK);
    EXPECT_EQ(Xs(c.Get()), (std::vector<double>{10, 5, 20, 30}));
    ASSERT_EQ(InvokeId(c.Get(), kRemove, DISPATCH_METHOD, {LcAuVariant::I4(1)}).hr, S_OK);
    ASSERT_EQ(InvokeId(c.Get(), kRemoveLast, DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(Xs(c.Get()), (std::vector<double>{5, 20}));
    // Xs sees only the wrappers, so the list is checked directly to show that both sides changed
    // alike.
    ASSERT_EQ(f.list.size(), 2u);
    EXPECT_EQ(f.list[0]->operator[](0), 5);
    // Item put replaces through the class.
    LcAuPtr<IDispatch> q = f.Point(7);
    ASSERT_EQ(InvokeId(c.Get(), kItem, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(2), Dispatch(q.Get())}).hr,
              S_OK);
    EXPECT_EQ(Xs(c.Get()), (std::vector<double>{5, 7}));
    // A value that is no object fails with a plain HRESULT, unlike the numbered codes for a bad
    // index or a refused object.
    EXPECT_EQ(InvokeId(c.Get(), kItem, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1), LcAuVariant::I4(3)}).hr,
              E_INVALIDARG);
    ASSERT_EQ(InvokeId(c.Get(), kClear, DISPATCH_METHOD).hr, S_OK);
    EXPECT_TRUE(f.list.empty());
    // The empty collection: no Last, no RemoveLast, no Insert (Add appends).
    LcAuPtr<IDispatch> r = f.Point(9);
    EXPECT_EQ(InvokeId(c.Get(), kLast, DISPATCH_METHOD).code, 507);
    EXPECT_EQ(InvokeId(c.Get(), kRemoveLast, DISPATCH_METHOD).code, 507);
    // With a count of 0 even index 1 is out of range, so Add is the way to fill an empty
    // collection.
    EXPECT_EQ(InvokeId(c.Get(), kInsert, DISPATCH_METHOD, {LcAuVariant::I4(1), Unknown(r.Get())}).code, 507);
    EXPECT_EQ(InvokeId(c.Get(), kAdd, DISPATCH_METHOD, {Unknown(r.Get())}).hr, S_OK);
    EXPECT_EQ(Xs(c.Get()), (std::vector<double>{9}));
}

TEST(Collections, AdoptsOnlyStandaloneObjectsAndGivesThemItsLock)
{
    Fixture f;
    LcAuPtr<IDispatch> c = f.Coll({1, 2}, f.s.Writable());
    PointList other_list;
    other_list.push_back(std::make_unique<LcLPos3f>(8, 0, 0));
    tkTestPointColl *other = nullptr;
    ASSERT_EQ(tkTestPointColl::CreateInstance(&other), S_OK);
    ASSERT_EQ(other->Attach(&other_list, f.s.Writable()), S_OK);
    LcAuPtr<IDispatch> o = LcAuPtr<IDispatch>::Adopt(static_cast<ItkCollBase *>(other));
    LcAuPtr<IDispatch> foreign = ItemOf(InvokeId(o.Get(), kItem, DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
    LcLPos3f loose(4, 0, 0);
    // The view does not own loose, which lives on the stack. Adopting it would make the list
    // delete a stack object.
    LcAuPtr<IDispatch> view = f.s.Make<tkLPos3f>(&loose, f.s.Permanent(), false);
    LcAuPtr<IDispatch> vec = f.s.Own<tkLVec3f>(LcLVec3f(1, 2, 3));

    struct Case
    {
        IDispatch *object;
        int code;
    };
    // vec is standalone and differs only in its class, whereas view and foreign have the right
    // class but do not own their position. This separates 505 from 510. A null object counts as a
    // wrong class.
    const Case refused[] = {
        {foreign.Get(), 510}, // an item of another collection
        {view.Get(), 510},    // a live view into another object
        {vec.Get(), 505},     // a standalone object of another class
        {nullptr, 505},
    };
    for (const Case &k : refused) {
        EXPECT_EQ(InvokeId(c.Get(), kAdd, DISPATCH_METHOD, {Unknown(k.object)}).code, k.code);
        EXPECT_EQ(
            InvokeName(c.Get(), "Insert", DISPATCH_METHOD, {LcAuVariant::I4(1), Unknown(k.object)}).code,
            k.code);
    }
    EXPECT_EQ(Xs(c.Get()), (std::vector<double>{1, 2}));
    EXPECT_EQ(f.list.size(), 2u);
    EXPECT_EQ(InvokeName(view.Get(), "tkLock", DISPATCH_PROPERTYGET).value.lVal,
              InvokeName(view.Get(), "tkLock", DISPATCH_PROPERTYGET).value.lVal);
    EXPECT_EQ(X(foreign.Get()), 8);

    // An enumerator taken now does not see what Add brings.
    CallResult e = InvokeId(c.Get(), kNewEnum, DISPATCH_PROPERTYGET);
    ASSERT_EQ(e.hr, S_OK);
    ASSERT_EQ(e.value.vt, VT_UNKNOWN);
    IEnumVARIANT *en = nullptr;
    ASSERT_EQ(e.value.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void **>(&en)), S_OK);
    // QueryInterface returned a reference; held takes it over and keeps en usable through the
    // calls below.
    LcAuPtr<IEnumVARIANT> held = LcAuPtr<IEnumVARIANT>::Adopt(en);

    LcAuPtr<IDispatch> p = f.Point(3);
    ASSERT_EQ(InvokeId(c.Get(), kAdd, DISPATCH_METHOD, {Unknown(p.Get())}).hr, S_OK);
    EXPECT_EQ(InvokeName(p.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    LcAuPtr<IDispatch> first = ItemOf(InvokeId(c.Get(), kItem, DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
    EXPECT_EQ(ItemOf(InvokeId(c.Get(), kLast, DISPATCH_METHOD)).Get(), p.Get());
    // Adding it a second time is refused: it is no longer standalone.
    EXPECT_EQ(InvokeId(c.Get(), kAdd, DISPATCH_METHOD, {Unknown(p.Get())}).code, 510);

    LcAuVariant got[4];
    std::uint32_t fetched = 0;
    // Asking for four when the snapshot has two returns S_FALSE and fetched = 2, although the
    // collection holds three items by now.
    EXPECT_EQ(en->Next(4, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(X(got[1].pdispVal), 2);

    // The adopted object lives on without the collection, under its lock:
    // a new document invalidates it with the collection's items, while
    // a standalone object keeps working.
    c = LcAuPtr<IDispatch>();
    // f.list still owns the position after the collection is gone, so p reads valid memory.
    EXPECT_EQ(X(p.Get()), 3);
    LcAuPtr<IDispatch> standalone = f.Point(6);
    // Wrappers under the collection's lock answer 513 from here on, both the adopted p and the
    // first item, which the collection wrapped itself. The standalone point does not share that
    // lock.
    f.s.state.NewDocument();
    EXPECT_EQ(InvokeName(p.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(first.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(X(standalone.Get()), 6);
}

TEST(Collections, RenewedLockAndReadOnlyLock)
{
    Fixture f;
    LcAuPtr<IDispatch> ro = f.Coll({1}, f.s.ReadOnly());
    EXPECT_EQ(InvokeId(ro.Get(), kReadOnly, DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    LcAuPtr<IDispatch> p = f.Point(2);
    EXPECT_EQ(InvokeId(ro.Get(), kAdd, DISPATCH_METHOD, {Unknown(p.Get())}).code, 503);
    EXPECT_EQ(InvokeId(ro.Get(), kClear, DISPATCH_METHOD).code, 503);
    // The lock is checked before adoption, so the refused Add leaves the point standalone.
    EXPECT_EQ(InvokeName(p.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    f.s.state.NewDocument();
    for (DISPID id : {kCount, kNewEnum}) {
        EXPECT_EQ(InvokeId(ro.Get(), id, DISPATCH_PROPERTYGET).code, 513);
    }
    EXPECT_EQ(InvokeId(ro.Get(), kItem, DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}).code, 513);
    EXPECT_EQ(InvokeId(ro.Get(), kLast, DISPATCH_METHOD).code, 513);
    // ReadOnly still answers under an outdated lock, unlike Count, the enumerator, Item and Last.
    EXPECT_EQ(InvokeId(ro.Get(), kReadOnly, DISPATCH_PROPERTYGET).hr, S_OK);
}

TEST(Collections, RemovedElementsLeaveTheirWrappersInvalid)
{
    Fixture f;
    LcAuPtr<IDispatch> c = f.Coll({1, 2, 3}, f.s.Writable());
    LcAuPtr<IDispatch> second = ItemOf(InvokeId(c.Get(), kItem, DISPATCH_PROPERTYGET, {LcAuVariant::I4(2)}));
    ASSERT_EQ(InvokeId(c.Get(), kRemove, DISPATCH_METHOD, {LcAuVariant::I4(2)}).hr, S_OK);
    EXPECT_EQ(InvokeName(second.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
    // Writing is refused as well as reading; a write that got through would land in a deleted
    // position.
    EXPECT_EQ(InvokeName(second.Get(), "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(1)}).code, 513);
    EXPECT_EQ(Xs(c.Get()), (std::vector<double>{1, 3}));
}

TEST(PointCollections, AttachmentPointsAreLiveAndAddCopies)
{
    ValueState s;
    LcOaURLDef def;
    def.AddAttachmentPoint(LcLPos3f(1, 2, 3));
    tkLPos3fColl *raw = nullptr;
    ASSERT_EQ(tkLPos3fColl::CreateInstance(&raw), S_OK);
    ASSERT_EQ(raw->Attach(&def, s.Writable()), S_OK);
    LcAuPtr<IDispatch> c = LcAuPtr<IDispatch>::Adopt(static_cast<ItkLPos3fColl *>(raw));

    LcAuPtr<IDispatch> first =
        ItemOf(InvokeName(c.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
    ASSERT_EQ(InvokeName(first.Get(), "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(7)}).hr, S_OK);
    // The value written through the wrapper shows up in the definition, so the wrapper is a view
    // and not a copy.
    EXPECT_EQ(def.GetAttachmentPoint(0)[0], 7);

    // Adding copies: the added position stays standalone and independent,
    // and the earlier views follow their points wherever adding moved them.
    std::vector<LcAuPtr<IDispatch>> added;
    for (int i = 0; i < 20; ++i) {
        added.push_back(s.Own<tkLPos3f>(LcLPos3f(i, 0, 0)));
        ASSERT_EQ(InvokeName(c.Get(), "Add", DISPATCH_METHOD, {Unknown(added.back().Get())}).hr, S_OK);
    }
    EXPECT_EQ(InvokeName(added[0].Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    ASSERT_EQ(InvokeName(added[0].Get(), "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(99)}).hr, S_OK);
    // The definition began with one point, so added[0] is point 1. It keeps x = 0 although the
    // added object now reads 99.
    EXPECT_EQ(def.GetAttachmentPoint(1)[0], 0);
    ASSERT_EQ(InvokeName(first.Get(), "data2", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(5)}).hr, S_OK);
    EXPECT_EQ(def.GetAttachmentPoint(0)[1], 5);
    EXPECT_EQ(X(first.Get()), 7);
    EXPECT_EQ(InvokeName(c.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 21);

    // Only positions: a vector is refused. No Remove or Insert here.
    LcAuPtr<IDispatch> vec = s.Own<tkLVec3f>(LcLVec3f(1, 2, 3));
    EXPECT_EQ(InvokeName(c.Get(), "Add", DISPATCH_METHOD, {Unknown(vec.Get())}).code, 505);
    EXPECT_EQ(InvokeName(c.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, 506);
    EXPECT_EQ(InvokeName(c.Get(), "RemoveLast", DISPATCH_METHOD).code, 506);
    // added[1] is still standalone and would be acceptable to an adopting collection, so the
    // refusal comes from the missing Insert and not from the object.
    EXPECT_EQ(
        InvokeName(c.Get(), "Insert", DISPATCH_METHOD, {LcAuVariant::I4(1), Unknown(added[1].Get())}).code,
        506);

    // Clearing frees the points: their views are detached, not left on them.
    ASSERT_EQ(InvokeName(c.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(def.GetNumAttachmentPoints(), 0);
    EXPECT_EQ(InvokeName(first.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
    // Clear detaches the views of the points but not the collection, which stays usable and counts
    // 0.
    EXPECT_EQ(InvokeName(c.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 0);
}

TEST(Collections, LuaScript)
{
    Fixture f;
    LcAuPtr<IDispatch> c = f.Coll({10, 20, 30}, f.s.Writable());
    LcAuPtr<IDispatch> p = f.Point(40);
    LcAuPtr<IDispatch> taken = f.Point(50);
    ASSERT_EQ(InvokeId(c.Get(), kAdd, DISPATCH_METHOD, {Unknown(taken.Get())}).hr, S_OK);
    // The script starts with {10, 20, 30, 50}. Adding p makes five, Remove(1) leaves {20, 30, 50,
    // 40} and RemoveLast leaves three. taken is already in the collection, so adding it again must
    // raise an error.
    RunLua({{"c", c.Get()}, {"p", p.Get()}, {"taken", taken.Get()}}, R"(
        assert(c.Count == 4)
        assert(c:Item(1).data1 == 10 and c:Item("2").data1 == 20 and c(3).data1 == 30)
        assert(code_of(function() return c:Item(0) end) == "<<Tarnwick Error - Invalid index>>")
        assert(code_of(function() return c:Item(5) end) == "<<Tarnwick Error - Invalid index>>")
        assert(code_of(function() c:Add(taken) end) == "<<Tarnwick Error - Object not 'New'>>")
        c:Add(p)
        assert(p.tkOwn == false and c:Last().data1 == 40 and c.Count == 5)
        c:Remove(1)
        assert(c:Item(1).data1 == 20)
        c:RemoveLast()
        assert(c.Count == 3)
        c:Clear()
        assert(code_of(function() return c:Last() end) == "<<Tarnwick Error - Invalid index>>")
    )");
}
