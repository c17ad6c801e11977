// Path-dictionary elements: adding through the state creates the element or
// commits an add or replace delta; applying a delta turns it into its own
// undo, handing back the very value it replaced; appending moves values;
// the value is written in the dictionary's own form from version 34 and
// through a path map before, and damaged deltas read as nothing.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../shadow/ShadowTestModel.h"
#include "dictelem/LcOpPathDictElement.h"
#include "dictelem/LcOpPathDictElementDelta.h"
#include "element/LcOpElementT.h"
#include "pathset/LcOaObjectProtocol.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

using shadowtest::Model;

// Values are counted numbers, so a test sees every value freed.
struct Number
{
    explicit Number(int v) : m_value(v) { ++s_live; }
    ~Number() { --s_live; }
    int m_value;
    // Goes up in the constructor and down in the destructor, so the difference between two
    // readings is the number of values still held somewhere.
    static int s_live;
};
int Number::s_live = 0;

// Dictionaries and deltas hold their values as untyped pointers and come back here to free, save
// or load one. A value handed to anything built on this protocol must therefore be a Number made
// with new, since FreeObject casts and deletes it unseen.
class NumberProtocol : public LcOaObjectProtocol
{
public:
    void FreeObject(void *value) const override { delete static_cast<Number *>(value); }
    void SaveObject(LcUWriteStream *stream, const void *value) const override
    {
        stream->WriteInt32(static_cast<const Number *>(value)->m_value);
    }
    void *LoadObject(LcUReadStream *stream) const override
    {
        // The number is read first and the error asked for afterwards. A stream that ends too
        // early gives a null value and no allocation, instead of a Number holding whatever the
        // failed read returned.
        int v = stream->ReadInt32();
        return stream->IsError() ? nullptr : new Number(v);
    }
};
// Elements and deltas are given the address of this one object. It stands at namespace scope so
// that it outlives those the tests build.
const NumberProtocol kNumbers;

class NumberDictElement : public LcOpElementT<NumberDictElement, LcOpPathDictElement>
{
public:
    static constexpr const char *kClassName = "TestNumberDictElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x9111;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;

    NumberDictElement() : LcOpElementT(&kNumbers) {}

    static int Add(LcOpState *state, const LcOaPathLink *link, int v)
    {
        // The new value is handed over outright and is not freed here, whatever the answer.
        // DeltaAddEntry has to store it, keep it in a waiting delta or free it, and the count in
        // TearDown shows whether it did.
        return DeltaAddEntry(state, GetClassIndex(), link, new Number(v));
    }
    static int Add(LcOpState *state, const LcOaNode *node, int v)
    {
        return DeltaAddEntry(state, GetClassIndex(), node, new Number(v));
    }
    static int Remove(LcOpState *state, const LcOaPathLink *link)
    {
        return DeltaRemoveEntry(state, GetClassIndex(), link);
    }
    int ValueOf(const LcOaPathLink *link) const
    {
        void *v = nullptr;
        // A missing key and a key with a null value both give -1, so the tests store only positive
        // numbers.
        return Find(link, &v) && v ? static_cast<Number *>(v)->m_value : -1;
    }
};

class PathDictElementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The base class is initialised before the class derived from it, and TearDown ends them
        // in the opposite order.
        LcOpPathDictElement::Initialise();
        NumberDictElement::Initialise();
        m_live = Number::s_live;
    }
    void TearDown() override
    {
        // The model outlives TearDown, so an element left in its state would still hold its values
        // when they are counted. It is deleted before the count, and before Terminate because its
        // class index is needed here.
        m.m_state.Elements().DeleteElement(NumberDictElement::GetClassIndex());
        EXPECT_EQ(Number::s_live, m_live) << "every value freed";
        NumberDictElement::Terminate();
        LcOpPathDictElement::Terminate();
    }

    Model m;
    int m_live = 0;
};

TEST_F(PathDictElementTest, AddReplaceRemoveAndUndoKeepTheSameValueObjects)
{
    const LcOaPathLink *a = m.m_a->GetFirstInstance();
    ASSERT_EQ(NumberDictElement::Add(&m.m_state, a, 1), 1) << "the first add creates the element";
    const NumberDictElement *element = NumberDictElement::Get(&m.m_state);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->ValueOf(a), 1);
    void *first = nullptr;
    element->Find(a, &first);

    // While the class is refused the change waits as the do delta; a later
    // commit applies it.
    m.m_state.m_refuse_element_locks = true;
    // The answer is 0 although the change is not lost: the element exists already, so the delta
    // can wait on it, and the new value 2 stays with that delta.
    EXPECT_EQ(NumberDictElement::Add(&m.m_state, a, 2), 0);
    const auto *pending = static_cast<const LcOpPathDictElementDelta *>(element->GetDoDelta());
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->GetKind(), LcOpPathDictElementDelta::eREPLACE_PATH) << "a present key is replaced";
    EXPECT_EQ(element->ValueOf(a), 1);
    m.m_state.m_refuse_element_locks = false;
    // No new value is passed. The commit takes the waiting delta, and the dictionary goes from 1
    // to 2.
    EXPECT_EQ(LcOpDeltaElement::CommitDelta(&m.m_state, NumberDictElement::GetClassIndex()), 1);
    EXPECT_EQ(element->ValueOf(a), 2);

    // Applying a replace keeps the replaced object; applying the result
    // again puts that very object back.
    NumberDictElement *editable = NumberDictElement::Get(m.m_state.Elements());
    // The pointer fetched earlier belonged to the value 1, which the commit has replaced, so it is
    // fetched again. From here on it names the object holding 2.
    element->Find(a, &first);
    LcOpPathDictElementDelta replace(&kNumbers);
    replace.SetKind(LcOpPathDictElementDelta::eREPLACE_PATH);
    replace.SetKey(a);
    replace.SetValue(new Number(3));
    // The delta and the dictionary trade values: before the call they hold 3 and 2, after it 2 and
    // 3. The same delta object is returned as the undo, so no second one is allocated.
    EXPECT_EQ(editable->ApplyDelta(&replace), &replace);
    EXPECT_EQ(element->ValueOf(a), 3);
    // The pointers are compared, not the numbers, because a copy that also held 2 would pass a
    // comparison of values.
    EXPECT_EQ(replace.GetValue(), first);
    editable->ApplyDelta(&replace);
    void *back = nullptr;
    element->Find(a, &back);
    EXPECT_EQ(back, first);

    // Remove, then the returned delta adds the same value again.
    LcOpPathDictElementDelta remove(&kNumbers);
    remove.SetKind(LcOpPathDictElementDelta::eREMOVE_PATH);
    remove.SetKey(a);
    // The remove delta starts without a value. Applying it moves the object out of the dictionary
    // into the delta, which then owns it, and turns the kind into an add.
    editable->ApplyDelta(&remove);
    EXPECT_EQ(element->ValueOf(a), -1);
    EXPECT_EQ(remove.GetKind(), LcOpPathDictElementDelta::eADD_PATH);
    EXPECT_EQ(remove.GetValue(), first);
    // The value moves back to the dictionary and the kind becomes a remove again, so one delta can
    // go on serving as undo and redo in turn.
    editable->ApplyDelta(&remove);
    element->Find(a, &back);
    EXPECT_EQ(back, first);
    EXPECT_EQ(remove.GetKind(), LcOpPathDictElementDelta::eREMOVE_PATH);

    // A delta whose key was not found again applies as nothing.
    LcOpPathDictElementDelta lost(&kNumbers);
    lost.SetKind(LcOpPathDictElementDelta::eADD_PATH);
    lost.SetValue(new Number(9));
    // No key was set, so the dictionary keeps its single entry. The value 9 is not entered and
    // still has to be freed along with the delta.
    editable->ApplyDelta(&lost);
    EXPECT_EQ(editable->GetDict().Size(), 1);

    EXPECT_EQ(NumberDictElement::Remove(&m.m_state, a), 1);
    EXPECT_EQ(element->ValueOf(a), -1);
    // The key is a node here, not a path link, which selects the other overload of Add.
    EXPECT_EQ(NumberDictElement::Add(&m.m_state, m.m_c, 5), 1) << "node keys";
    void *node = nullptr;
    EXPECT_TRUE(element->Find(m.m_c, &node));
}

TEST_F(PathDictElementTest, RemovingWithoutAnElementAndAppending)
{
    // Removing must not create an element as a side effect, which the null Get on the next line
    // confirms.
    EXPECT_EQ(NumberDictElement::Remove(&m.m_state, m.m_a->GetFirstInstance()), 0);
    EXPECT_EQ(NumberDictElement::Get(&m.m_state), nullptr);
    EXPECT_EQ(NumberDictElement::Add(nullptr, m.m_a->GetFirstInstance(), 3), 0) << "freed, not leaked";
    m.m_state.m_refuse_element_locks = true;
    // In contrast to a refused change of an existing element, there is nothing here for a delta to
    // wait on. The value 3 has to be freed at once.
    EXPECT_EQ(NumberDictElement::Add(&m.m_state, m.m_a->GetFirstInstance(), 3), 0);
    EXPECT_EQ(NumberDictElement::Get(&m.m_state), nullptr) << "no element could be made";
    m.m_state.m_refuse_element_locks = false;

    // These elements belong to no state, so EditDict changes them directly, without deltas or
    // locks. They are destroyed when the test body ends, before TearDown counts the values.
    NumberDictElement target, source;
    target.EditDict().Enter(m.m_a->GetFirstInstance(), new Number(1));
    source.EditDict().Enter(m.m_a->GetFirstInstance(), new Number(10));
    source.EditDict().Enter(m.m_b->GetFirstInstance(), new Number(20));
    source.EditDict().Enter(m.m_c, new Number(30));
    // The target starts with 1 under the first path, the source with 10, 20 and 30. Afterwards the
    // target holds 10, 20 and 30, the old 1 is freed, and the source is empty so that no value has
    // two owners.
    target.AppendContents(&source, nullptr);
    EXPECT_TRUE(source.GetDict().IsEmpty());
    EXPECT_EQ(target.ValueOf(m.m_a->GetFirstInstance()), 10) << "an equal key takes the other's value";
    EXPECT_EQ(target.ValueOf(m.m_b->GetFirstInstance()), 20);
    EXPECT_EQ(target.GetDict().GetNumNodes(), 1);
    // Two paths and one node make three entries; node keys count as much as path keys.
    EXPECT_EQ(target.EstimateWriteSize(nullptr, nullptr), 3 * LcOpPathDictElement::kEstimatedEntrySize);
}

TEST_F(PathDictElementTest, CopiesHoldEqualValuesOfTheirOwn)
{
    NumberDictElement original;
    original.EditDict().Enter(m.m_a->GetFirstInstance(), new Number(4));
    original.EditDict().Enter(m.m_c, new Number(6));
    NumberDictElement copy;
    copy.CopyFrom(&original);
    EXPECT_EQ(copy.ValueOf(m.m_a->GetFirstInstance()), 4);
    void *node = nullptr;
    ASSERT_TRUE(copy.Find(m.m_c, &node));
    EXPECT_EQ(static_cast<Number *>(node)->m_value, 6);
    void *mine = nullptr;
    original.Find(m.m_c, &mine);
    // Each element frees its own values, so a shared pointer would be freed twice.
    EXPECT_NE(node, mine);
}

TEST_F(PathDictElementTest, ValuesReadBackInBothLayouts)
{
    // Version 33 stores the items through a path map; from 34 the stream's
    // path link map numbers them, in sibling order from version 37.
    for (int version : {33, 37, (int)LcOaBase::eCURRENT_VERSION}) {
        // This node is reached by more than one path. Storing a value for its second instance
        // shows that the stored key tells instances of one node apart; the first instance must
        // come back without a value.
        const LcOaPathLink *second = shadowtest::Model::Instances(m.m_c)[1];
        NumberDictElement written;
        written.EditDict().Enter(m.m_a->GetFirstInstance(), new Number(7));
        written.EditDict().Enter(second, new Number(8));
        std::vector<unsigned char> bytes =
            shadowtest::WriteDocument(version, m.m_partition, [&](LcOpElementWriteContext *context) {
                written.WriteContents(context, nullptr);
            });
        ASSERT_FALSE(bytes.empty()) << version;
        // Reading resolves the paths against the same partition they were written from, so the
        // links used as keys when writing also find the values here.
        NumberDictElement read;
        ASSERT_TRUE(shadowtest::ReadDocument(bytes, m.m_partition, [&](LcOpElementReadContext *context) {
            read.ReadContents(context, nullptr);
        })) << version;
        EXPECT_EQ(read.ValueOf(m.m_a->GetFirstInstance()), 7) << version;
        EXPECT_EQ(read.ValueOf(second), 8) << version;
        EXPECT_EQ(read.GetDict().Size(), 2) << version;
        EXPECT_EQ(read.ValueOf(shadowtest::Model::Instances(m.m_c)[0]), -1) << version;
    }
    // The old layout from an undo record or a document only.
    NumberDictElement copying;
    copying.EditDict().Enter(m.m_a->GetFirstInstance(), new Number(1));
    LcUStreamBlockBuffer buffer;
    LcOaArchive archive(&buffer);
    ASSERT_TRUE(archive.SetWriteVersion(33));
    ASSERT_TRUE(archive.BeginWrite(0));
    {
        LcOpElementWriteContext context(&archive, LcOpElementRWContext::eACTION_COPY, nullptr, m.m_partition,
                                        nullptr);
        // Version 33 needs the path map, which a context for copying does not allow. The failure
        // is reported as an error on the archive, not by a return value.
        copying.WriteValue(&context, nullptr);
    }
    EXPECT_EQ(archive.GetError(), LcUStream::ePARSE_ERROR);
}

TEST_F(PathDictElementTest, DeltasRoundTripAndDamagedOnesReadAsNothing)
{
    const struct
    {
        LcOpPathDictElementDelta::Kind kind;
        bool node;
        bool value;
    } cases[] = {{LcOpPathDictElementDelta::eADD_PATH, false, true},
                 {LcOpPathDictElementDelta::eADD_NODE, true, true},
                 {LcOpPathDictElementDelta::eREMOVE_PATH, false, false},
                 {LcOpPathDictElementDelta::eREMOVE_NODE, true, false},
                 {LcOpPathDictElementDelta::eREPLACE_PATH, false, true},
                 {LcOpPathDictElementDelta::eREPLACE_NODE, true, true}};
    for (const auto &c : cases) {
        LcOpPathDictElementDelta delta(&kNumbers);
        delta.SetKind(c.kind);
        // The key is passed untyped, so the kind has to say whether it is a node or a path link.
        // The cast gives both branches of the conditional a common type.
        delta.SetKey(c.node ? static_cast<const void *>(m.m_c) : m.m_b->GetFirstInstance());
        if (c.value)
            delta.SetValue(new Number(42));
        std::vector<unsigned char> bytes = shadowtest::WriteDocument(
            (int)LcOaBase::eCURRENT_VERSION, m.m_partition,
            [&](LcOpElementWriteContext *context) { delta.WriteContents(context); });
        ASSERT_FALSE(bytes.empty()) << c.kind;
        LcOpPathDictElementDelta back(&kNumbers);
        ASSERT_TRUE(shadowtest::ReadDocument(bytes, m.m_partition, [&](LcOpElementReadContext *context) {
            back.ReadContents(context);
        })) << c.kind;
        EXPECT_EQ(back.GetKind(), c.kind);
        EXPECT_EQ(back.GetKey(), delta.GetKey()) << c.kind;
        EXPECT_EQ(back.GetValue() != nullptr, c.value) << c.kind;
        if (c.value) {
            EXPECT_EQ(static_cast<Number *>(back.GetValue())->m_value, 42);
        }

        // Every cut of the bytes reads without crashing or leaking.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            // The cuts run from no bytes up to one byte short of the whole. The result of the
            // reading is ignored, as a cut may fail or leave a usable delta; what was allocated on
            // the way must be freed with the delta.
            std::vector<unsigned char> part(bytes.begin(), bytes.begin() + (long)cut);
            LcOpPathDictElementDelta damaged(&kNumbers);
            shadowtest::ReadDocument(part, m.m_partition,
                                     [&](LcOpElementReadContext *context) { damaged.ReadContents(context); });
        }
    }
    // A kind beyond 6 reads as an empty delta with nothing more read.
    std::vector<unsigned char> bytes = shadowtest::WriteDocument(
        (int)LcOaBase::eCURRENT_VERSION, m.m_partition,
        [&](LcOpElementWriteContext *context) { context->GetStream()->WriteEnum(9); });
    // The kind is the first thing in a stored delta, so a lone 9 is enough to reach the range
    // check.
    LcOpPathDictElementDelta odd(&kNumbers);
    shadowtest::ReadDocument(bytes, m.m_partition,
                             [&](LcOpElementReadContext *context) { odd.ReadContents(context); });
    EXPECT_EQ(odd.GetKind(), LcOpPathDictElementDelta::eNOTHING);
}

} // namespace
