// Element classes, elements and element lists: the registry and its reused
// slots, copies through a stream, combining lists, the per-class bitmask,
// the serialised copy's block form, and the delta element's undo records.

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include <cstdio>
#include <string>
#include <vector>

#include "TestElements.h"
#include "element/LcOpElementBitmask.h"
#include "element/LcOpElementList.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUWriteStream.h"

namespace
{

LcOpElement *NoElement()
{
    return nullptr;
}

LcOpElementClass *Register(const char *name)
{
    return LcOpElement::RegisterElement(name, nullptr, 0, &NoElement, LcOpPluginEnum::ePART_NONE,
                                        LcOpPluginEnum::eLOCK_ELEMENT);
}

TEST(ElementRegistry, SlotsAreDenseAndReused)
{
    // Slots that classes of other tests left empty are filled first, so the
    // new classes' slots follow the last one.
    std::vector<LcOpElementClass *> fillers;
    for (int i = 0; i < LcOpElement::GetNumElements(); ++i)
        if (!LcOpElement::GetClass(i))
            fillers.push_back(Register("Filler"));
    int n = LcOpElement::GetNumElements();
    LcOpElementClass *a = Register("A"), *b = Register("B"), *c = Register("C");
    EXPECT_EQ(a->GetIndex(), n);
    EXPECT_EQ(b->GetIndex(), n + 1);
    EXPECT_EQ(c->GetIndex(), n + 2);
    LcOpElement::UnregisterElement(b);
    EXPECT_EQ(LcOpElement::GetClass(n + 1), nullptr);
    EXPECT_EQ(LcOpElement::FindElement("B"), -1);
    LcOpElementClass *d = Register("D");
    EXPECT_EQ(d->GetIndex(), n + 1) << "the emptied slot is given again";
    EXPECT_EQ(LcOpElement::FindElement("D"), n + 1);
    EXPECT_EQ(LcOpElement::FindElement("d"), -1) << "names compare exactly";
    EXPECT_EQ(LcOpElement::GetClass(-1), nullptr);
    EXPECT_EQ(LcOpElement::GetClass(LcOpElement::GetNumElements()), nullptr);
    EXPECT_EQ(LcOpElement::Create(n), nullptr) << "a creator that makes nothing";
    for (LcOpElementClass *k : {a, c, d})
        LcOpElement::UnregisterElement(k);
    for (LcOpElementClass *k : fillers)
        LcOpElement::UnregisterElement(k);
    EXPECT_EQ(LcOpElement::FindElement("TestViewElement"), TestViewElement::GetClassIndex());
}

TEST(ElementRegistry, BitmaskFollowsTheRegistry)
{
    // Classes up to a whole number of 32-bit words, whatever other tests of
    // this program have registered before.
    std::vector<LcOpElementClass *> extra;
    // Names live as long as their classes; freed slots of earlier classes
    // are filled before the count grows.
    std::deque<std::string> names;
    const int target =
        LcOpElement::GetNumElements() <= 32 ? 32 : (LcOpElement::GetNumElements() + 31) / 32 * 32;
    for (int i = 0; LcOpElement::GetNumElements() < target; ++i) {
        names.push_back("X" + std::to_string(i));
        extra.push_back(Register(names.back().c_str()));
    }
    LcOpElementBitmask mask(
        [](int index, void *) { return index == TestViewElement::GetClassIndex() ? 1 : 0; }, nullptr);
    EXPECT_TRUE(mask.Get(TestViewElement::GetClassIndex()));
    EXPECT_FALSE(mask.Get(TestCounterElement::GetClassIndex()));
    EXPECT_EQ(mask.GetNumWords(), target / 32 + 1) << "a multiple of 32 classes: slots / 32 + 1 words";
    mask.Negate();
    EXPECT_FALSE(mask.IsNone());
    EXPECT_EQ(mask.GetWord(target / 32), 0u) << "bits at or above the count stay clear";
    EXPECT_FALSE(mask.Get(TestViewElement::GetClassIndex()));

    LcOpElementBitmask tkd;
    tkd.SetFromFlags(LcOpPluginEnum::eELEMENT_DELTA);
    EXPECT_TRUE(tkd.Get(TestListElement::GetClassIndex()));
    EXPECT_FALSE(tkd.Get(TestViewElement::GetClassIndex()));
    LcOpElementBitmask none;
    EXPECT_TRUE((tkd & none).IsNone());
    EXPECT_TRUE((tkd | none) == tkd);
    for (LcOpElementClass *k : extra)
        LcOpElement::UnregisterElement(k);
    // One more class later: the next access sizes the bits and asks for it.
    LcOpElementClass *late = Register("Late");
    LcOpElementBitmask all([](int, void *) { return 1; }, nullptr);
    EXPECT_TRUE(all.Get(late->GetIndex()));
    LcOpElement::UnregisterElement(late);
}

TEST(ElementList, CopiesAreDeepAndLookupsOutsideAreNone)
{
    LcOpElementList list;
    EXPECT_EQ(list.GetElement(-1), nullptr);
    EXPECT_EQ(list.GetElement(1000), nullptr);
    EXPECT_EQ(list.RequireElement(-1), nullptr);
    TestViewElement *view = TestViewElement::Require(list);
    view->m_value = 4.5;
    view->m_text = "front";
    TestListElement::Require(list)->m_values = {1, 2, 3};

    LcOpElementList copy(list);
    ASSERT_NE(TestViewElement::Get(copy), nullptr);
    EXPECT_NE(TestViewElement::Get(copy), view);
    EXPECT_EQ(TestViewElement::Get(copy)->m_value, 4.5);
    EXPECT_EQ(TestViewElement::Get(copy)->m_text, "front");
    EXPECT_EQ(TestListElement::Get(copy)->m_values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(TestCounterElement::Get(copy), nullptr);

    LcOpElementList other;
    other.CopyElement(list, TestViewElement::GetClassIndex());
    EXPECT_EQ(TestViewElement::Get(other)->m_text, "front");
    other.CopyElement(LcOpElementList(), TestViewElement::GetClassIndex());
    EXPECT_EQ(TestViewElement::Get(other), nullptr) << "copying an absent element deletes";
    other.SwapElement(list, TestListElement::GetClassIndex());
    EXPECT_EQ(TestListElement::Get(list), nullptr);
    EXPECT_EQ(TestListElement::Get(other)->m_values.size(), 3u);
}

TEST(ElementList, OverlayAndSwapOverByOperation)
{
    const struct
    {
        LcOpElementList::OverlayOp op;
        const char *text;
    } cases[] = {
        {LcOpElementList::eOVERLAY_REPLACE, "theirs"},   {LcOpElementList::eOVERLAY_APPEND, "minetheirs"},
        {LcOpElementList::eOVERLAY_KEEP, "mine"},        {LcOpElementList::eOVERLAY_OVERLAY, "theirs"},
        {LcOpElementList::eOVERLAY_MERGE, "minetheirs"}, {(LcOpElementList::OverlayOp)7, "mine"}};
    for (const auto &c : cases) {
        LcOpElementList mine, theirs;
        TestViewElement::Require(mine)->m_text = "mine";
        TestViewElement::Require(theirs)->m_text = "theirs";
        TestCounterElement::Require(theirs)->m_count = 9;
        mine.Overlay(theirs, c.op, nullptr);
        EXPECT_EQ(TestViewElement::Get(mine)->m_text, c.text) << c.op;
        EXPECT_EQ(TestViewElement::Get(theirs)->m_text, "theirs") << "overlay leaves the other list";
        ASSERT_NE(TestCounterElement::Get(mine), nullptr) << "a missing element is created";
        EXPECT_EQ(TestCounterElement::Get(mine)->m_count, 9u) << "as a copy of the other's";

        LcOpElementList moved, source;
        TestViewElement::Require(moved)->m_text = "mine";
        TestViewElement::Require(source)->m_text = "theirs";
        TestCounterElement *counter = TestCounterElement::Require(source);
        moved.SwapOver(source, c.op, nullptr);
        EXPECT_EQ(TestViewElement::Get(moved)->m_text, c.text) << c.op;
        EXPECT_EQ(TestCounterElement::Get(moved), counter) << "moved, not copied";
        EXPECT_EQ(TestCounterElement::Get(source), nullptr);
    }
}

// A write context over an in-memory binary stream, and its reader.
struct Streams
{
    LcUStreamBlockBuffer buffer;
    LcUWriteStream writer{&buffer};
    LcUReadStream reader{&buffer};
};

TEST(DeltaElement, UndoRecordsCarryOnlyTheDeltaNeeded)
{
    TestListElement element;
    element.m_values = {7};
    element.Request(TestListDelta::eINSERT, 0, 5);
    Streams s;
    ASSERT_TRUE(s.writer.Begin(0, 0));
    {
        LcOpElementWriteContext doing(&s.writer, LcOpElementRWContext::eACTION_DO, nullptr, nullptr, nullptr);
        element.WriteContents(&doing, nullptr);
    }
    EXPECT_EQ(element.m_values, (std::vector<int>{5, 7})) << "recording applies the change";
    EXPECT_EQ(element.GetDoDelta(), nullptr);
    ASSERT_NE(element.GetUndoDelta(), nullptr) << "its inverse waits in the undo slot";
    {
        LcOpElementWriteContext undoing(&s.writer, LcOpElementRWContext::eACTION_UNDO, nullptr, nullptr,
                                        nullptr);
        element.WriteContents(&undoing, nullptr);
    }
    EXPECT_EQ(element.m_values, (std::vector<int>{7}));
    ASSERT_NE(element.GetDoDelta(), nullptr) << "the redo";
    {
        // A file-set write carries the whole value only.
        LcOpElementWriteContext saving(&s.writer, LcOpElementRWContext::eACTION_TKF, nullptr, nullptr,
                                       nullptr);
        element.WriteContents(&saving, nullptr);
    }
    ASSERT_TRUE(s.writer.End());
    ASSERT_TRUE(s.reader.Begin(0, 0));
    EXPECT_EQ(s.reader.ReadNat32(), 0u) << "a do delta without an undo delta writes only the flag word";
    EXPECT_EQ(s.reader.ReadNat32(), 0u);
    TestListElement back;
    back.Request(TestListDelta::eREMOVE, 0, 0);
    LcOpElementReadContext reading(&s.reader, LcOpElementRWContext::eACTION_TKF, nullptr, nullptr, nullptr);
    back.ReadContents(&reading, nullptr);
    EXPECT_EQ(back.m_values, (std::vector<int>{7}));
    EXPECT_EQ(back.GetDoDelta(), nullptr) << "reading a whole value clears the deltas";
    EXPECT_FALSE(s.reader.IsError());
}

TEST(DeltaElement, ForwardDeltaAppliesIntoTheNotifyDelta)
{
    TestListElement element;
    EXPECT_EQ(element.ApplyForwardDelta(LcOpElementRWContext::eACTION_DO), 0);
    element.Request(TestListDelta::eINSERT, 0, 3);
    EXPECT_EQ(element.ApplyForwardDelta(LcOpElementRWContext::eACTION_DO), 1);
    EXPECT_EQ(element.m_values, (std::vector<int>{3}));
    ASSERT_NE(element.GetNotifyDelta(), nullptr);
    EXPECT_EQ(static_cast<const TestListDelta *>(element.GetNotifyDelta())->m_kind, TestListDelta::eREMOVE);
    element.RemoveNotifyDelta();
    EXPECT_EQ(element.GetNotifyDelta(), nullptr);
}

TEST(SerializedCopy, SplitsIntoWholeBlocksAndALastOne)
{
    TestShadowElement element;
    LcOpElementSerializedCopy probe(TestShadowElement::GetClass());
    probe.Capture(nullptr, &element);
    unsigned overhead = probe.EstimateWriteSize(nullptr, nullptr);
    ASSERT_GT(overhead, 0u);
    element.m_bytes.assign(10000 - overhead, 0xA5);
    LcOpElementSerializedCopy copy(TestShadowElement::GetClass());
    copy.Capture(nullptr, &element);
    ASSERT_EQ(copy.EstimateWriteSize(nullptr, nullptr), 10000u);

    Streams s;
    ASSERT_TRUE(s.writer.Begin(0, 0));
    {
        LcOpElementWriteContext context(&s.writer, LcOpElementRWContext::eACTION_TKF, nullptr, nullptr,
                                        nullptr);
        copy.WriteContents(&context);
    }
    ASSERT_TRUE(s.writer.End());
    ASSERT_TRUE(s.reader.Begin(0, 0));
    std::vector<int> lengths;
    for (;;) {
        int length = s.reader.ReadInt32();
        lengths.push_back(length);
        if (length <= 0 || s.reader.IsError())
            break;
        std::vector<unsigned char> skip((size_t)length);
        s.reader.ReadNat8Array(skip.data(), length);
    }
    EXPECT_EQ(lengths, (std::vector<int>{4064, 4064, 1872, -1}));

    // Read back and applied, the element is the same.
    Streams t;
    ASSERT_TRUE(t.writer.Begin(0, 0));
    {
        LcOpElementWriteContext context(&t.writer, LcOpElementRWContext::eACTION_TKF, nullptr, nullptr,
                                        nullptr);
        copy.WriteContents(&context);
    }
    ASSERT_TRUE(t.writer.End());
    ASSERT_TRUE(t.reader.Begin(0, 0));
    LcOpElementSerializedCopy back(TestShadowElement::GetClass());
    LcOpElementReadContext reading(&t.reader, LcOpElementRWContext::eACTION_TKF, nullptr, nullptr, nullptr);
    back.ReadContents(&reading);
    EXPECT_FALSE(t.reader.IsError());
    TestShadowElement applied;
    EXPECT_EQ(back.Apply(nullptr, &applied), 1);
    EXPECT_EQ(applied.m_bytes, element.m_bytes);
}

TEST(SerializedCopy, MalformedBlockListsAreRefused)
{
    const struct
    {
        const char *what;
        std::vector<int> lengths;
        bool error;
        int blocks;
    } cases[] = {
        {"a short block followed by another", {4064, 100, 100}, true, 0},
        {"a length above a block", {4065}, true, 0},
        {"a length below -1", {-2}, true, 0},
        {"a zero length ends the list", {4064, 0}, false, 1},
        {"truncated inside a block", {4064}, true, 0},
        {"an empty list", {-1}, false, 0},
    };
    for (const auto &c : cases) {
        Streams s;
        ASSERT_TRUE(s.writer.Begin(0, 0));
        std::vector<unsigned char> bytes(4064, 1);
        for (int length : c.lengths) {
            s.writer.WriteInt32(length);
            if (length > 0 && length <= 4064 && std::string(c.what).find("truncated") == std::string::npos)
                s.writer.WriteNat8Array(bytes.data(), length);
        }
        ASSERT_TRUE(s.writer.End());
        ASSERT_TRUE(s.reader.Begin(0, 0));
        LcOpElementSerializedCopy copy(TestShadowElement::GetClass());
        LcOpElementReadContext context(&s.reader, LcOpElementRWContext::eACTION_TKF, nullptr, nullptr,
                                       nullptr);
        copy.ReadContents(&context);
        EXPECT_EQ(s.reader.IsError() != 0, c.error) << c.what;
        EXPECT_EQ(copy.GetNumBlocks(), c.blocks) << c.what;
    }
}

// An element whose read stops half-way on a negative second number: the
// first number is already read when the error comes.
class HalfReadElement : public LcOpElementT<HalfReadElement>
{
public:
    static constexpr const char *kClassName = "HalfReadElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x10000;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;

    void WriteContents(LcOpElementWriteContext *context, void *) const override
    {
        context->GetStream()->WriteInt32(m_first);
        context->GetStream()->WriteInt32(m_second);
    }
    void ReadContents(LcOpElementReadContext *context, void *) override
    {
        m_first = context->GetStream()->ReadInt32();
        int second = context->GetStream()->ReadInt32();
        if (second < 0)
            context->GetStream()->SetError(LcUStream::ePARSE_ERROR);
        else
            m_second = second;
    }
    LcOpElementCopy *CreateCopy() const override { return new LcOpElementSerializedCopy(GetClass()); }
    int Capture(LcOpElementCopy *copy, const LcOaPartition *partition) const override
    {
        static_cast<LcOpElementSerializedCopy *>(copy)->Capture(partition, this);
        return 1;
    }
    int Apply(const LcOpElementCopy *copy, LcOaPartition *partition) override
    {
        return static_cast<const LcOpElementSerializedCopy *>(copy)->Apply(partition, this);
    }

    int m_first = 0;
    int m_second = 0;
};

TEST(ElementCopy, ACopyThatFailsHalfWayLeavesTheDestinationAsItWas)
{
    HalfReadElement::Initialise();
    HalfReadElement bad, good, target;
    bad.m_first = 11;
    bad.m_second = -1;
    good.m_first = 21;
    good.m_second = 22;
    target.m_first = 1;
    target.m_second = 2;

    target.CopyFrom(&bad);
    EXPECT_EQ(target.m_first, 1);
    EXPECT_EQ(target.m_second, 2);
    target.CopyFrom(&good);
    EXPECT_EQ(target.m_first, 21);
    EXPECT_EQ(target.m_second, 22);

    LcOpElementSerializedCopy copy(HalfReadElement::GetClass());
    copy.Capture(nullptr, &bad);
    EXPECT_EQ(copy.Apply(nullptr, &target), 0);
    EXPECT_EQ(target.m_first, 21) << "a failed apply leaves the element as it was";
    copy.Capture(nullptr, &good);
    good.m_first = 5;
    target.m_first = 0;
    EXPECT_EQ(copy.Apply(nullptr, &target), 1);
    EXPECT_EQ(target.m_first, 21);
    HalfReadElement::Terminate();
}

TEST(ElementCopy, CopyFromGoesThroughAStream)
{
    TestViewElement a, b;
    a.m_value = -2.25;
    a.m_text = "copied";
    b.CopyFrom(&a);
    EXPECT_EQ(b.m_value, -2.25);
    EXPECT_EQ(b.m_text, "copied");
    LcOpElementCopy *copy = TestShadowElement::GetClass()->CreateElementCopy();
    EXPECT_NE(copy, nullptr);
    delete copy;
    LcOpElementCopy *none = TestViewElement::GetClass()->CreateElementCopy();
    EXPECT_EQ(none, nullptr) << "a class without copies";
}

} // namespace
