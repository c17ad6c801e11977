/*
 * Checks the pointer vectors in turn: plain and const views that hold addresses without owning
 * them, owning vectors that copy and delete their elements, a variant that copies through Clone,
 * and one that holds references. Ownership is measured, not assumed: Item and Shape count their
 * living objects in static counters, and Counted sets a flag when its last reference goes. The
 * tests compare those counts after each step, so an extra copy, a leak or a double delete shows as
 * a wrong number. The counters are shared by the whole process, and the fixture therefore sets
 * them to zero before each test.
 */
#include <vector>

#include "ContainerTestEnv.h"
#include "container/LcUConstPtrVector.h"
#include "container/LcUOwnAbstractPtrVector.h"
#include "container/LcUOwnPtrVector.h"
#include "container/LcUPtrVector.h"
#include "container/LcURefPtrVector.h"

namespace
{

// An element that counts how many of its kind are alive.
struct Item
{
    static int s_alive;
    int m_value;

    explicit Item(int value) : m_value(value) { ++s_alive; }
    // Copies have to be counted as well: the destructor takes one off for every object, however it
    // was made.
    Item(const Item &other) : m_value(other.m_value) { ++s_alive; }
    ~Item() { --s_alive; }
    // Equality looks at the number only, so two separate objects can be equal by value while their
    // addresses differ.
    bool operator==(const Item &other) const { return m_value == other.m_value; }
};
int Item::s_alive = 0;

// Polymorphic elements copied through Clone.
struct Shape
{
    static int s_alive;
    Shape() { ++s_alive; }
    // Written out because the implicit copy constructor would not count, and the counter would
    // then fall below zero as clones are destroyed.
    Shape(const Shape &) { ++s_alive; }
    // Virtual because elements are deleted through a Shape pointer.
    virtual ~Shape() { --s_alive; }
    virtual Shape *Clone() const = 0;
    virtual int Kind() const = 0;
    bool operator==(const Shape &other) const { return Kind() == other.Kind(); }
};
int Shape::s_alive = 0;

struct Circle : Shape
{
    Shape *Clone() const override { return new Circle(*this); }
    int Kind() const override { return 1; }
};

struct Square : Shape
{
    Shape *Clone() const override { return new Square(*this); }
    int Kind() const override { return 2; }
};

// A reference-counted element that records its destruction.
struct Counted
{
    // A new object starts with no reference, so the first Ref brings it to 1 and the matching
    // Unref destroys it.
    int m_refs = 0;
    bool *m_destroyed;

    explicit Counted(bool *destroyed) : m_destroyed(destroyed) {}
    void Ref() { ++m_refs; }
    void Unref()
    {
        // The flag is set before the delete, since m_destroyed is itself a member and is gone
        // afterwards. The flag lives in the test and must outlive the object.
        if (--m_refs == 0) {
            *m_destroyed = true;
            delete this;
        }
    }
};

// Lists the elements' numbers in order, with -1 standing for a null pointer, so tests that use it
// avoid -1 as a real value.
template <class V>
std::vector<int> Values(const V &v)
{
    std::vector<int> values;
    for (int i = 0; i < v.Size(); ++i)
        values.push_back(v[i] ? v[i]->m_value : -1);
    return values;
}

} // namespace

class LcUPtrVectorTest : public LcUContainerTest
{
protected:
    void SetUp() override
    {
        LcUContainerTest::SetUp();
        Item::s_alive = 0;
        Shape::s_alive = 0;
    }
};

TEST_F(LcUPtrVectorTest, TypedViewsShareTheUntypedVector)
{
    Item a(1), b(2), c(3);
    LcUPtrVector<Item> v;
    v.PushBack(&a);
    v.PushBack(&c);
    // Inserting before index 1 puts b between a and c; the result points at the slot that now
    // holds it.
    Item **at = v.Insert(v.Begin() + 1, &b);
    EXPECT_EQ(&b, *at);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Values(v));
    EXPECT_EQ(2, v.Find(&c));
    EXPECT_EQ(3, v.AsVoidPtrVector().Size());
    EXPECT_EQ(static_cast<void *>(&a), v.AsVoidPtrVector()[0]);
    v.Erase(v.Begin());
    EXPECT_EQ(&b, v.Front());

    LcUConstPtrVector<Item> cv;
    const Item *ca = &a;
    cv.PushBack(ca);
    cv.PushBack(&b);
    EXPECT_EQ(1, cv.Find(&b));
    EXPECT_EQ(ca, cv[0]);
    LcUConstPtrVector<Item> copy(cv);
    EXPECT_TRUE(copy == cv);
    copy.Erase(copy.Begin(), copy.End());
    EXPECT_TRUE(copy.Empty());
}

TEST_F(LcUPtrVectorTest, OwningVectorCopiesAndDeletes)
{
    {
        LcUOwnPtrVector<Item> v;
        Item local(5);
        EXPECT_EQ(1, v.PushBackCopy(local));
        EXPECT_EQ(1, v.PushBackOwn(new Item(7)));
        EXPECT_NE(&local, v[0]);
        // The temporary is destroyed at the end of this statement, so only the vector's copy of it
        // stays in the count below.
        v.InsertCopy(v.Begin() + 1, Item(6));
        EXPECT_EQ((std::vector<int>{5, 6, 7}), Values(v));
        EXPECT_EQ(4, Item::s_alive); // three owned and the local one

        LcUOwnPtrVector<Item> copy(v); // deep
        EXPECT_EQ(7, Item::s_alive);
        EXPECT_NE(v[0], copy[0]);
        EXPECT_EQ(1, copy.EqualByValue(v));

        copy.Erase(copy.Begin()); // deletes
        EXPECT_EQ(6, Item::s_alive);
        copy.PopBack(); // deletes
        EXPECT_EQ(5, Item::s_alive);
        // Only 6 is left in the copy, against 5, 6, 7 in v.
        EXPECT_EQ(0, copy.EqualByValue(v));

        copy = v; // deletes the old, copies the new
        // From 5 alive, the copy's one remaining element goes and three new ones come: 5 - 1 + 3 =
        // 7.
        EXPECT_EQ(7, Item::s_alive);
        LcUOwnPtrVector<Item> &self = copy;
        // Deleting the old elements first would destroy the very objects to be copied, so
        // self-assignment has to leave the vector alone.
        copy = self; // itself: nothing
        EXPECT_EQ(7, Item::s_alive);
        copy.Clear();
        EXPECT_EQ(4, Item::s_alive);
    }
    EXPECT_EQ(0, Item::s_alive);
}

TEST_F(LcUPtrVectorTest, OwningVectorHandsObjectsBack)
{
    LcUOwnPtrVector<Item> v;
    for (int i = 0; i < 4; ++i)
        v.PushBackOwn(new Item(i));
    // Both calls take an element out without deleting it: first 3 from the end, then 1 from the
    // middle. The count of 4 below shows that all the objects still live, and the caller now has
    // to delete these two.
    Item *last = v.PopBackOwn();
    Item *second = v.Remove(1);
    EXPECT_EQ(3, last->m_value);
    EXPECT_EQ(1, second->m_value);
    EXPECT_EQ((std::vector<int>{0, 2}), Values(v));
    EXPECT_EQ(4, Item::s_alive);
    // The addresses are noted before the vector lets go of its elements; afterwards nothing else
    // would lead to them and they could not be deleted.
    Item *first = v[0];
    Item *third = v[1];
    v.ClearAndTakeOwn();
    EXPECT_TRUE(v.Empty());
    EXPECT_EQ(4, Item::s_alive);
    delete last;
    delete second;
    delete first;
    delete third;
}

TEST_F(LcUPtrVectorTest, OwningVectorFindsByPointerOrValue)
{
    LcUOwnPtrVector<Item> v;
    v.PushBackOwn(new Item(1));
    v.PushBackOwn(new Item(2));
    v.PushBackOwn(new Item(2));
    // Equal in value to elements 1 and 2 but stored in no slot, so a search by address misses it
    // while a search by value gives the first match, 1.
    Item probe(2);
    EXPECT_EQ(-1, v.Find(&probe));
    EXPECT_EQ(nullptr, v.FindPtr(&probe));
    EXPECT_EQ(1, v.FindByValue(probe));
    EXPECT_EQ(v[1], v.FindPtrByValue(probe));
    EXPECT_EQ(2, v.Find(v[2]));
    EXPECT_EQ(v[2], v.FindPtr(v[2]));
    EXPECT_EQ(-1, v.FindByValue(Item(9)));
    EXPECT_EQ(nullptr, v.FindPtrByValue(Item(9)));
}

TEST_F(LcUPtrVectorTest, OwningVectorFromPlainPointers)
{
    Item a(1), b(2);
    LcUPtrVector<Item> plain;
    plain.PushBack(&a);
    plain.PushBack(nullptr);
    plain.PushBack(&b);
    {
        LcUOwnPtrVector<Item> fromVector(plain);
        LcUOwnPtrVector<Item> fromRange(plain.Begin(), plain.Begin() + 1);
        EXPECT_EQ((std::vector<int>{1, -1, 2}), Values(fromVector));
        EXPECT_EQ((std::vector<int>{1}), Values(fromRange));
        EXPECT_NE(&a, fromVector[0]);
        // The two locals, two copies from the whole vector and one from the range. The null entry
        // stays null and adds no object.
        EXPECT_EQ(5, Item::s_alive);
    }
    EXPECT_EQ(2, Item::s_alive);
}

TEST_F(LcUPtrVectorTest, AbstractVectorClonesThroughTheElement)
{
    {
        LcUOwnAbstractPtrVector<Shape> v;
        v.PushBackOwn(new Circle);
        v.PushBackCopy(Square());
        LcUOwnAbstractPtrVector<Shape> copy(v);
        // Two elements in each vector; the Square passed to PushBackCopy was a temporary and is
        // already gone.
        EXPECT_EQ(4, Shape::s_alive);
        EXPECT_EQ(1, copy[0]->Kind());
        EXPECT_EQ(2, copy[1]->Kind());
        EXPECT_EQ(1, copy.EqualByValue(v));
        EXPECT_EQ(1, v.FindByValue(Square()));
    }
    EXPECT_EQ(0, Shape::s_alive);
}

TEST_F(LcUPtrVectorTest, RefVectorHoldsOneReferencePerElement)
{
    bool aGone = false, bGone = false;
    Counted *a = new Counted(&aGone);
    Counted *b = new Counted(&bGone);
    {
        LcURefPtrVector<Counted> v;
        v.PushBack(a);
        v.PushBack(a);
        v.Insert(1, b);
        v.PushBack(nullptr);
        // The slots are now a, b, a, null: an object stored twice is referenced twice, and the
        // null slot is allowed.
        EXPECT_EQ(2, a->m_refs);
        EXPECT_EQ(1, b->m_refs);
        {
            LcURefPtrVector<Counted> copy(v);
            EXPECT_EQ(4, a->m_refs);
            LcURefPtrVector<Counted> assigned;
            assigned.PushBack(b);
            assigned = v;
            // Three vectors hold a twice each. The assigned one gave up its earlier reference to b
            // and took a new one, so b stands at 3, not 4.
            EXPECT_EQ(6, a->m_refs);
            EXPECT_EQ(3, b->m_refs);
        }
        EXPECT_EQ(2, a->m_refs);
        EXPECT_EQ(1, b->m_refs);

        v.Replace(1, a); // b drops its last reference
        EXPECT_TRUE(bGone);
        EXPECT_EQ(3, a->m_refs);
        v.Replace(0, a); // the same object: never reaches zero
        EXPECT_EQ(3, a->m_refs);
        // The slots are a, a, a, null here. One a goes now and the other two with the next call,
        // which leaves the null and destroys a.
        v.Erase(0);
        EXPECT_EQ(2, a->m_refs);
        v.Erase(0, 2);
        EXPECT_EQ(1, v.Size());
        EXPECT_EQ(nullptr, v[0]);
        EXPECT_TRUE(aGone);
    }
}

TEST_F(LcUPtrVectorTest, RefVectorReleasesOnClearAndDestruction)
{
    bool gone = false;
    Counted *a = new Counted(&gone);
    LcURefPtrVector<Counted> *v = new LcURefPtrVector<Counted>;
    v->PushBack(a);
    // With this reference the count is 2, so Clear and later the vector's destruction each bring
    // it down to 1 and never to zero; the final Unref destroys the object.
    a->Ref(); // one of our own
    v->Clear();
    EXPECT_FALSE(gone);
    v->PushBack(a);
    delete v;
    EXPECT_FALSE(gone);
    a->Unref();
    EXPECT_TRUE(gone);
}
