// The tag manager and element model: lookups mask codes to 24 bits,
// caller-defined tags and their declarations, learned tags capped per
// archive and safe beside other threads, kept content written back, and
// the root cursor.
#include "../../lisystem/tests/KitTestFixture.h"
#include "LcElementFrame.h"
#include "LcRootElement.h"
#include "LcTagArgUnknown.h"
#include "LcTagAttributes.h"
#include "LcTagIntRoot.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcWriter.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Each test starts the system afresh and drops the tag manager at its end, so several tests can
// register code 0x170018 without meeting each other's tag.
class TagManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the memory module is installed between initialise and start, and the
        // manager is asked for once the system runs. A failed assertion here skips the test body,
        // but TearDown still runs.
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_NE(RlArchiveTagManagerGet(), nullptr);
    }
    void TearDown() override
    {
        // These switches are static, so they do not go with the manager. Without the reset, a test
        // that turns kept content off would change what later tests write.
        LcTagManager::SetWriteKept(true);
        LcTagManager::SetKeepUnknown(true);
        RlArchiveTagManagerDestroy();
        // The manager is destroyed first, while the system is still up. If SetUp stopped before
        // there was a registry, there is nothing to terminate.
        if (g_rlRegistry)
            LiSystemTerminate();
    }
};

// Records what the generic element writer asks of a format writer.
class RecordingWriter : public LcWriter
{
public:
    RecordingWriter() : LcWriter(nullptr, RlArchiveTagManagerGet()) {}
    LtStatus WriteHeader() override { return 0; }
    LtStatus BeginElement(LtNat32 codeWord, LcTagAttributes *attributes) override
    {
        // Codes are recorded in decimal: 0x170018 shows as 1507352. The group comes from the
        // header that is set before the element begins, so a group of 3 gives "begin 1507352 group
        // 3".
        std::string line = "begin " + std::to_string(codeWord) + " group " + std::to_string(m_header.group);
        // Attributes are listed by rising number, not in the order they were set. An attribute 9
        // set before attribute 1 still shows as "a1=7 a9=42". The 32-bit member is read whatever
        // the type, so this suits word values.
        if (attributes)
            for (LtNat32 n = 0; n < 256; ++n)
                if (LcTagAttrValue *a = attributes->Get(n))
                    line += " a" + std::to_string(n) + "=" + std::to_string(a->Value().value.n32);
        events.push_back(line);
        // The base class still does its own part after the event is noted, which lets a test ask
        // the writer for its open code afterwards.
        return LcWriter::BeginElement(codeWord, attributes);
    }
    LtStatus EndElement(int32_t code) override
    {
        events.push_back("end " + std::to_string(code));
        return LcWriter::EndElement(code);
    }
    // Objects are told apart by address. The first sight answers 0x20000000, which makes the
    // element writer go on and write the value; a later sight answers 0, which means that a
    // reference took its place.
    LtStatus Reference(LtNat32, void *object) override
    {
        for (void *seen : written)
            if (seen == object) {
                events.push_back("reference");
                return 0;
            }
        written.push_back(object);
        return 0x20000000;
    }
    // Calls in the order they arrived; tests compare the whole list, so an extra or missing end
    // shows up too.
    std::vector<std::string> events;
    // Addresses for comparison, not owned. They last as long as the writer, so a fresh writer
    // forgets what an earlier one has seen.
    std::vector<void *> written;
};

// A caller-defined tag whose value is a word: attribute 1 holds it.
LtStatus WriteWord(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    LtData word{};
    word.type = LtTypeBitfield;
    // The pointer itself is the number: callers cast 7 to a pointer and get a1=7. Nothing is
    // dereferenced, and the low 32 bits are kept.
    word.value.n32 = static_cast<LtNat32>(reinterpret_cast<uintptr_t>(value));
    LtStatus status = attributes->Set(1, word, false);
    // The element begins under 0x170018 whichever tag the callback is registered for, so the tags
    // 0x170030 and 0x170031 below also show as 1507352. The callback leaves the element open,
    // since WriteElement ends it.
    return status | writer->BeginElement(0x170018, attributes);
}

// Values of the kept-content tag: a word and the kept record it carries.
struct KeptValue
{
    // Handed to WriteWord as a pointer, so it ends up in attribute 1.
    LtNat32 word;
    // Borrowed: no callback here frees it, and the test that creates the record releases it.
    LcUnknownElement *kept;
};

// Unpacks the word and leaves the kept record alone. The element writer gets at that record
// through ExchangeKept.
LtStatus WriteKeptValue(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    return WriteWord(writer, reinterpret_cast<void *>(uintptr_t(static_cast<KeptValue *>(value)->word)),
                     attributes);
}

// One callback serves both directions: a nonzero store puts the kept record into the value, and
// zero hands it out. Writing relies on the second. Ownership stays as it was in both cases.
LtStatus ExchangeKept(RlArchiveValue *record, int store, LcUnknownElement **kept)
{
    auto *value = static_cast<KeptValue *>(record->value);
    if (store)
        value->kept = *kept;
    else
        *kept = value->kept;
    return 0;
}

// The values in these tests are small numbers cast to pointers or objects on the stack, so there
// is nothing to free.
void NoFree(RlArchiveValue *) {}

TEST_F(TagManager, LookupsMaskTheCodeAndFindNames)
{
    LcTagManager *manager = RlArchiveTagManagerGet();
    EXPECT_EQ(RlArchiveTagManagerGet(), manager);
    // The root tag is there without any registration.
    LcTagIntBase *root = RlArchiveTagFind(0xFFFFFC);
    ASSERT_NE(root, nullptr);
    // Bits above the low 24 are dropped: 0x1FFFFFC and 0x7FFFFFC both reduce to 0xFFFFFC. A code
    // word with flag bits set can therefore be looked up as it stands.
    EXPECT_EQ(RlArchiveTagFind(0x1FFFFFC), root);
    EXPECT_EQ(RlArchiveTagFind(0x7FFFFFC), root);
    EXPECT_EQ(manager->FindTagByName("RLARoot"), 0xFFFFFC);
    EXPECT_EQ(manager->FindTagByName("NoSuchTag"), -1);
    EXPECT_EQ(manager->FindTagByName(nullptr), -1);
    // Not registered in this test, so the lookup answers null.
    EXPECT_EQ(RlArchiveTagFind(0x170018), nullptr);
    EXPECT_EQ(root->IsUserTag(), 0);
    EXPECT_EQ(root->HasContent(), 0);
}

TEST_F(TagManager, CallerDefinedTagsAndTheirDeclarations)
{
    // The code is given with a bit above the low 24. The tag keeps 0x170018, while the version is
    // stored unchanged.
    LcTagIntBase *tag = RlArchiveUserTagRegisterEx(0x1170018, "RenderStyleEntity", 0x07040000, nullptr,
                                                   nullptr, WriteWord, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->Code(), 0x170018u);
    EXPECT_EQ(tag->Version(), 0x07040000u);
    EXPECT_EQ(tag->IsUserTag(), 1);
    EXPECT_EQ(RlArchiveTagFind(0x170018), tag);
    // A taken code keeps the class that has it.
    EXPECT_EQ(RlArchiveUserTagRegister(0x170018, "Other", nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr),
              nullptr);
    // A built-in code is refused in the same way as one taken by a caller.
    EXPECT_EQ(RlArchiveUserTagRegister(0xFFFFFC, "Root2", nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr),
              nullptr);
    EXPECT_EQ(RlArchiveTagFind(0x170018), tag);
    // The refused registration leaves no trace under its name either.
    EXPECT_EQ(RlArchiveTagManagerGet()->FindTagByName("Other"), -1);

    EXPECT_EQ(RlArchiveUserTagAddArg(tag, 1, "style_flags", 39), 0u);
    // Number 1 is already declared, so the second declaration answers 2 and the first one stands,
    // with type 39 and its own name.
    EXPECT_EQ(RlArchiveUserTagAddArg(tag, 1, "again", 2), 2u);
    // The argument number is cut to its low byte: 0x102 becomes 2, which is where Arg(2) finds it
    // below.
    EXPECT_EQ(RlArchiveUserTagAddArg(tag, 0x102, "low byte", 10), 0u);
    // Declarations can be added to caller-defined tags; the built-in root gets the same refusal as
    // a null tag.
    EXPECT_EQ(RlArchiveUserTagAddArg(RlArchiveTagFind(0xFFFFFC), 1, "x", 2), 0x20000012u);
    EXPECT_EQ(RlArchiveUserTagAddArg(nullptr, 1, "x", 2), 0x20000012u);
    ASSERT_NE(tag->Arg(2), nullptr);
    EXPECT_STREQ(tag->Arg(2)->Name(), "low byte");
    EXPECT_EQ(tag->Arg(1)->Type(), 39u);
    EXPECT_EQ(tag->Arg(1)->Learned(), 0u);
    // Content is declared as argument 0, and this tag has just 1 and 2.
    EXPECT_EQ(tag->HasContent(), 0);
    EXPECT_EQ(tag->HasLearnedArgs(), 0);

    LcTagIntBase *copy = RlArchiveUserTagRegister(0x170019, "Copy", nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr);
    ASSERT_NE(copy, nullptr);
    // Argument 0 needs no name. Declaring it is what turns HasContent on, and its type 10 becomes
    // the content type.
    EXPECT_EQ(RlArchiveUserTagAddArg(copy, 0, nullptr, 10), 0u);
    EXPECT_EQ(RlArchiveUserTagCopyArgs(tag, copy), 0u);
    // Copying adds to what the target has: its own argument 0 plus the copied 1 and 2 make three.
    EXPECT_EQ(copy->Count(), 3u);
    EXPECT_STREQ(copy->Arg(1)->Name(), "style_flags");
    EXPECT_EQ(copy->HasContent(), 1);
    EXPECT_EQ(copy->ContentType(), 10u);
    // All numbers of the source are now taken in the target, so a repeated copy answers 2.
    EXPECT_EQ(RlArchiveUserTagCopyArgs(tag, copy), 2u);
    EXPECT_EQ(RlArchiveUserTagCopyArgs(tag, RlArchiveTagFind(0xFFFFFC)), 0x20000012u);
    EXPECT_EQ(RlArchiveUserTagCopyArgs(nullptr, copy), 0x20000012u);

    // A caller-defined tag without callbacks: reading accepts, writing fails.
    EXPECT_EQ(copy->ReadBegin(nullptr), 0u);
    EXPECT_EQ(copy->ReadEnd(nullptr, 0), 0u);
    EXPECT_EQ(copy->Write(nullptr, nullptr, nullptr), 2u);
    EXPECT_EQ(copy->PreservedExchange(nullptr, 0, nullptr), 256u);
    EXPECT_EQ(copy->CallerOperation(0, 0, 0), 0x20000000u);
}

TEST_F(TagManager, RawFlagMarksEveryDeclarationLearned)
{
    LcTagIntBase *tag = RlArchiveUserTagRegister(0x170020, "Raw", nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr);
    ASSERT_NE(tag, nullptr);
    ASSERT_EQ(RlArchiveUserTagAddArg(tag, 1, "a", 2), 0u);
    ASSERT_EQ(RlArchiveUserTagAddArg(tag, 2, "b", 2), 0u);
    // The flag is set after both declarations exist and must reach them as well. Clearing it takes
    // the mark off again.
    tag->SetRaw(1);
    EXPECT_EQ(tag->Raw(), 1u);
    EXPECT_EQ(tag->Arg(1)->Learned(), 1u);
    EXPECT_EQ(tag->Arg(2)->Learned(), 1u);
    EXPECT_EQ(tag->HasLearnedArgs(), 1);
    tag->SetRaw(0);
    EXPECT_EQ(tag->HasLearnedArgs(), 0);
}

TEST_F(TagManager, TypeToTagCode)
{
    // Codes are signed so that -1 can stand for a type without a tag code, as for 0, 11, 47, 52
    // and 999. The table pins single values because the codes do not follow the order of the
    // types.
    const struct
    {
        LtNat32 type;
        int32_t code;
    } cases[] = {{1, 1},   {2, 2},  {3, 4},   {4, 5},   {5, 12},   {6, 14},   {10, 17},
                 {39, 13}, {45, 3}, {48, 16}, {49, 7},  {23, 116}, {32, 121}, {38, 113},
                 {47, -1}, {0, -1}, {11, -1}, {52, -1}, {999, -1}, {44, 15}};
    for (const auto &c : cases)
        EXPECT_EQ(RlArchiveTypeToTagCode(c.type), c.code) << c.type;
}

TEST_F(TagManager, LearnedTagsAreRawAndCappedPerArchive)
{
    LcTagManager *manager = RlArchiveTagManagerGet();
    // The budget is passed by reference and counts down with each new tag or argument: 3 at the
    // start, 2 after the first tag, 1 after "colour", 0 after the tag without a name.
    LtNat32 budget = 3;
    LcTagIntBase *learned = manager->LearnTag(0x500001, "Foreign", 0x07050000, budget);
    ASSERT_NE(learned, nullptr);
    EXPECT_EQ(budget, 2u);
    EXPECT_EQ(learned->Raw(), 1u);
    EXPECT_EQ(learned->Version(), 0x07050000u);
    // A learned tag refuses a null frame, whereas a caller-defined tag without callbacks accepts
    // one.
    EXPECT_EQ(learned->ReadBegin(nullptr), 0x20000012u);
    EXPECT_EQ(learned->ReadEnd(nullptr, 0), 0x20000012u);
    // A known code costs nothing.
    EXPECT_EQ(manager->LearnTag(0x1500001, "Again", 0, budget), learned);
    // A built-in code counts as known as well, and the tag that has it is returned.
    EXPECT_EQ(manager->LearnTag(0xFFFFFC, "RLARoot", 0, budget), RlArchiveTagFind(0xFFFFFC));
    EXPECT_EQ(budget, 2u);

    EXPECT_EQ(manager->LearnArg(learned, 4, "colour", 7, budget), 0u);
    // Learning the same argument again succeeds without cost, so the two calls together take the
    // budget from 2 to 1.
    EXPECT_EQ(manager->LearnArg(learned, 4, "colour", 7, budget), 0u);
    EXPECT_EQ(budget, 1u);
    ASSERT_NE(learned->Arg(4), nullptr);
    EXPECT_EQ(learned->Arg(4)->Learned(), 1u);
    EXPECT_EQ(learned->HasLearnedArgs(), 1);
    EXPECT_NE(manager->LearnTag(0x500002, nullptr, 0, budget), nullptr);
    EXPECT_EQ(budget, 0u);
    // The budget spent: nothing more enters the manager.
    EXPECT_EQ(manager->LearnTag(0x500003, "More", 0, budget), nullptr);
    EXPECT_EQ(RlArchiveTagFind(0x500003), nullptr);
    // The argument is refused with status 2, and the tag that was learned earlier stays as it was.
    EXPECT_EQ(manager->LearnArg(learned, 5, "more", 2, budget), 2u);
    EXPECT_EQ(learned->Arg(5), nullptr);
}

TEST_F(TagManager, ArchivesLearnOnSeveralThreadsAtOnce)
{
    LcTagManager *manager = RlArchiveTagManagerGet();
    // The manager already holds built-in tags, so the final check counts from here and not from
    // zero.
    const LtNat32 before = manager->Count();
    constexpr int kThreads = 4;
    constexpr LtNat32 kTags = 200;
    std::vector<std::thread> threads;
    // Each thread adds to its own slot, so the counters need no lock. They are read after the
    // joins.
    std::vector<int> found(kThreads, 0);
    // The thread number is captured by value because the loop goes on changing it while the
    // threads run.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([manager, t, &found] {
            // Each thread has a budget of its own, as a separate archive would. It can spend up to
            // 400, on 200 tags and 200 arguments, so the limit must cover that for all rounds to
            // succeed.
            LtNat32 budget = LcTagManager::kLearnedPerArchive;
            // An odd i gives all threads the same code, so i = 3 is 0x600003 for each. An even i
            // is shifted by the thread: thread 2 with i = 4 takes 0x600000 + 2004. Shifted codes
            // stay even, so the two halves cannot collide.
            for (LtNat32 i = 0; i < kTags; ++i) {
                // Half the codes are shared between threads: learned once.
                LtNat32 code = 0x600000 + (i % 2 ? i : t * 1000 + i);
                LcTagIntBase *tag = manager->LearnTag(code, "T", 0, budget);
                if (tag && manager->LearnArg(tag, i % 7, "a", 2, budget) == 0 &&
                    RlArchiveTagFind(code) == tag)
                    ++found[t];
            }
        });
    for (auto &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(found[t], int(kTags)) << t;
    // Shared codes count once, 200 / 2 = 100, and the threads' own codes add 4 * 200 / 2 = 400, so
    // the manager grows by 500. A larger number would mean that a shared code was entered twice.
    EXPECT_EQ(manager->Count(), before + kTags / 2 + kThreads * kTags / 2);
}

TEST_F(TagManager, WriteElementBeginsAndEndsWhatTheTagBegins)
{
    LcTagIntBase *tag = RlArchiveUserTagRegister(0x170018, "RenderStyleEntity", nullptr, nullptr, WriteWord,
                                                 NoFree, nullptr, nullptr, nullptr);
    ASSERT_NE(tag, nullptr);
    ASSERT_EQ(RlArchiveUserTagAddArg(tag, 1, "style_flags", 39), 0u);
    RecordingWriter writer;
    // Plays the part of a caller that has the root open, so the last check can see that code
    // restored.
    writer.SetOpenCode(0xFFFFFC);
    EXPECT_EQ(tag->WriteElement(0x170018, &writer, reinterpret_cast<void *>(uintptr_t(7)), 3, 0), 0u);
    EXPECT_EQ(tag->WriteElement(0x170018, nullptr, reinterpret_cast<void *>(uintptr_t(7)), 3, 0),
              0x20000012u);
    // The callback only begins the element, so the end event comes from WriteElement. The refused
    // call with a null writer adds no event.
    const std::vector<std::string> expected = {"begin 1507352 group 3 a1=7", "end 1507352"};
    EXPECT_EQ(writer.events, expected);
    // The element the caller had open is open again.
    EXPECT_EQ(writer.OpenCode(), 0xFFFFFC);
}

TEST_F(TagManager, SharedValueIsWrittenOnceThenReferred)
{
    LcTagIntBase *tag = RlArchiveUserTagRegister(0x170018, "RenderStyleEntity", nullptr, nullptr, WriteWord,
                                                 NoFree, nullptr, nullptr, nullptr);
    ASSERT_NE(tag, nullptr);
    RecordingWriter writer;
    void *value = reinterpret_cast<void *>(uintptr_t(9));
    // 0x1170018 is the tag's code with the shared bit set, which makes WriteElement ask the
    // writer's Reference before it writes.
    EXPECT_EQ(tag->WriteElement(0x1170018, &writer, value, 0, 0), 0u);
    EXPECT_EQ(tag->WriteElement(0x1170018, &writer, value, 0, 0), 0u);
    // Without the shared bit the writer is not asked.
    EXPECT_EQ(tag->WriteElement(0x170018, &writer, value, 0, 0), 0u);
    // The first call writes the element, the second leaves a reference alone, and the third,
    // without the bit, writes the element in full although the writer knows the object.
    const std::vector<std::string> expected = {"begin 1507352 group 0 a1=9", "end 1507352", "reference",
                                               "begin 1507352 group 0 a1=9", "end 1507352"};
    EXPECT_EQ(writer.events, expected);
}

TEST_F(TagManager, NoValueWritesANullElementCarryingTheCode)
{
    LcTagIntBase *tag = RlArchiveUserTagRegister(0x17000A, "Entity", nullptr, nullptr, WriteWord, NoFree,
                                                 nullptr, nullptr, nullptr);
    ASSERT_NE(tag, nullptr);
    RecordingWriter writer;
    // The tag's own callback is not called for a null value: no element 1507352 appears in the
    // events.
    EXPECT_EQ(tag->WriteElement(0x17000A, &writer, nullptr, 0, 0), 0u);
    // 0xFFFFFB with attribute 1 = 0x17000A.
    const std::vector<std::string> expected = {"begin 16777211 group 0 a1=1507338", "end 16777211"};
    EXPECT_EQ(writer.events, expected);
}

TEST_F(TagManager, KeptContentIsWrittenBackOnlyWhenAsked)
{
    // The exchange callback is what lets WriteElement find the kept record in the value. The tag's
    // write callback does not mention it.
    LcTagIntBase *tag = RlArchiveUserTagRegister(0x170030, "Kept", nullptr, nullptr, WriteKeptValue, NoFree,
                                                 nullptr, ExchangeKept, nullptr);
    LcTagIntBase *child = RlArchiveUserTagRegister(0x170031, "Child", nullptr, nullptr, WriteWord, NoFree,
                                                   nullptr, nullptr, nullptr);
    ASSERT_TRUE(tag && child);
    LcUnknownElement *kept = RlArchiveUnknownElementCreate();
    ASSERT_NE(kept, nullptr);
    kept->attributes = new LcTagAttributes;
    LtData learned{};
    learned.type = LtTypeNat32;
    learned.value.n32 = 42;
    ASSERT_EQ(kept->attributes->Set(9, learned, true), 0u);
    RlArchiveValue first, second;
    first.code = 0x170031;
    first.value = reinterpret_cast<void *>(uintptr_t(1));
    second.code = 0x170031;
    second.value = reinterpret_cast<void *>(uintptr_t(2));
    // Just the second child gets a group, so the events show which child came first.
    second.group = 5;
    ASSERT_EQ(kept->Push(first), 0u);
    ASSERT_EQ(kept->Push(second), 0u);
    KeptValue value{7, kept};

    RecordingWriter writer;
    // Earlier messages are dropped so that the count below belongs to this one write.
    Recorded().clear();
    EXPECT_EQ(tag->WriteElement(0x170030, &writer, &value, 0, 0), 0u);
    // Kept attributes before the tag's own, kept children last first; the
    // element ends after them.
    const std::vector<std::string> expected = {"begin 1507352 group 0 a1=7 a9=42",
                                               "begin 1507352 group 5 a1=2",
                                               "end 1507352",
                                               "begin 1507352 group 0 a1=1",
                                               "end 1507352",
                                               "end 1507352"};
    EXPECT_EQ(writer.events, expected);
    ASSERT_EQ(Recorded().size(), 1u);
    EXPECT_EQ(Recorded()[0].message, 1362u);
    EXPECT_EQ(Recorded()[0].module, 150u);

    // The value still carries its kept record. The switch alone takes away attribute 9 and both
    // children.
    LcTagManager::SetWriteKept(false);
    RecordingWriter plain;
    EXPECT_EQ(tag->WriteElement(0x170030, &plain, &value, 0, 0), 0u);
    const std::vector<std::string> bare = {"begin 1507352 group 0 a1=7", "end 1507352"};
    EXPECT_EQ(plain.events, bare);
    // A null answer means the last reference is gone, and the record with it.
    EXPECT_EQ(RlArchiveUnknownElementRelease(kept), nullptr);
}

TEST_F(TagManager, UnknownElementIsCountedAndFreesItsChildren)
{
    LcTagManager *manager = RlArchiveTagManagerGet();
    LtNat32 budget = 4;
    LcTagIntBase *raw = manager->LearnTag(0x500010, "Foreign", 0, budget);
    ASSERT_NE(raw, nullptr);
    LcUnknownElement *inner = RlArchiveUnknownElementCreate();
    LcUnknownElement *outer = RlArchiveUnknownElementCreate();
    ASSERT_TRUE(inner && outer);
    // A new element has no code yet; -1 marks that until one is set.
    EXPECT_EQ(outer->code, -1);
    inner->code = 0x500010;
    outer->code = 0x500010;
    RlArchiveValue record;
    record.code = 0x500010;
    record.value = inner;
    for (int i = 0; i < 9; ++i) {
        RlArchiveValue shared = record;
        // For a raw tag, sharing takes another reference to the same element, so the nine records
        // pushed all point to inner.
        shared.value = raw->ValueShare(&record);
        ASSERT_EQ(outer->Push(shared), 0u);
    }
    // One reference from creation and nine from the shares.
    EXPECT_EQ(inner->references, 10u);
    // The writer of a raw tag writes the record's element and its children.
    RecordingWriter writer;
    // Wraps the outer element in a record so that ValueFree can drop it through its tag.
    RlArchiveValue own;
    own.code = 0x500010;
    own.value = outer;
    EXPECT_EQ(raw->WriteElement(0x500010, &writer, outer, 0, 0), 0u);
    // The outer element and its nine children each give a begin and an end: 10 * 2 = 20. The code
    // has no shared bit, so the repeated child is written out each time.
    EXPECT_EQ(writer.events.size(), 20u);
    EXPECT_EQ(writer.events.front(), "begin 5242896 group 0");
    EXPECT_EQ(raw->Write(&writer, nullptr, nullptr), 0x40000012u);
    // This gives up the creation reference. The outer element still holds nine, so the answer is
    // the element and not null. Freeing the outer element then releases those nine.
    EXPECT_EQ(RlArchiveUnknownElementRelease(inner), inner);
    raw->ValueFree(&own);
    EXPECT_EQ(own.value, nullptr);
    // The leak check of the sanitizer build sees the rest freed.
}

TEST_F(TagManager, RootCursorHandsOutEachValueOnce)
{
    LcTagIntBase *root = RlArchiveTagFind(0xFFFFFC);
    ASSERT_NE(root, nullptr);
    LcElementFrame frame;
    frame.tag = root;
    frame.values = new LcValueRing;
    for (int i = 1; i <= 3; ++i) {
        RlArchiveValue v;
        v.code = 0x170018;
        v.value = LiAllocate(8);
        // The group serves as a serial number, so the checks can tell the order in which values
        // come out.
        v.group = static_cast<uint8_t>(i);
        ASSERT_NE(frame.values->Append(v), nullptr);
    }
    // ReadEnd moves the ring out of the frame into a new cursor, which becomes the frame's result.
    // The frame's pointer is cleared, so the ring has one owner.
    ASSERT_EQ(root->ReadEnd(&frame, 0), 0u);
    EXPECT_EQ(frame.values, nullptr);
    EXPECT_EQ(frame.resultCode, 0xFFFFFC);
    auto *cursor = static_cast<LcRootElement *>(frame.resultValue);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->Count(), 3u);
    ASSERT_NE(cursor->Current(), nullptr);
    EXPECT_EQ(cursor->Current()->group, 1);
    // Next hands over the value and moves on, while Current looks without moving. What Next
    // returned is the caller's to free, as done here.
    RlArchiveValue taken = cursor->Next();
    EXPECT_EQ(taken.group, 1);
    LiDeallocate(taken.value);
    taken = cursor->Next();
    EXPECT_EQ(taken.group, 2);
    LiDeallocate(taken.value);
    EXPECT_EQ(cursor->Current()->group, 3);
    EXPECT_FALSE(cursor->Done());
    // The third stays in the ring and goes with the cursor.
    RlArchiveValue record;
    record.code = 0xFFFFFC;
    record.value = cursor;
    // Frees the cursor and clears the pointer in the record, so the record no longer refers to it.
    root->ValueFree(&record);
    EXPECT_EQ(record.value, nullptr);

    // A cursor taken to its end answers none.
    auto *ring = new LcValueRing;
    RlArchiveValue only;
    only.code = 2;
    ASSERT_NE(ring->Append(only), nullptr);
    // The cursor takes over the ring, so deleting the cursor is enough and the ring is not freed
    // separately.
    cursor = new LcRootElement(ring);
    EXPECT_EQ(cursor->Next().code, 2);
    EXPECT_TRUE(cursor->Done());
    // Past the end Next answers a record with code -1, and Current answers null.
    EXPECT_EQ(cursor->Next().code, -1);
    EXPECT_EQ(cursor->Current(), nullptr);
    // Count tells how many values the ring was given, not how many are left: it is still 1 with
    // the cursor at its end.
    EXPECT_EQ(cursor->Count(), 1u);
    delete cursor;
    EXPECT_EQ(root->ReadEnd(nullptr, 0), 0x20000012u);
    EXPECT_EQ(root->Write(nullptr, nullptr, nullptr), 0x20000012u);

    // A null ring behaves as an empty one.
    LcRootElement empty(nullptr);
    EXPECT_EQ(empty.Count(), 0u);
    EXPECT_TRUE(empty.Done());
    EXPECT_EQ(empty.Next().code, -1);
}

TEST_F(TagManager, AttributeSetsOwnWhatTheyAreGiven)
{
    LcTagAttributes attributes;
    // Allocated by the library's own copy function, so the set can take it over and free it.
    char *text = LcElement::CopyText("abc");
    LtData owned{};
    owned.type = LtTypeString;
    owned.value.str = text;
    EXPECT_EQ(attributes.Set(1, owned, true), 0u);
    // A number that is taken answers 2. The text stays with the first attribute and must not be
    // freed by the refusal, because it is read again at the end.
    EXPECT_EQ(attributes.Set(1, owned, true), 2u);
    // Static storage must not be freed, hence the false for ownership. The array on the stack
    // below is lent in the same way.
    static const char kept[] = "kept";
    LtData borrowed{};
    borrowed.type = LtTypeString;
    borrowed.value.str = kept;
    EXPECT_EQ(attributes.Set(2, borrowed, false), 0u);
    uint32_t words[3] = {1, 2, 3};
    LtData array{};
    array.type = 24;
    array.value.arr = {3, words};
    EXPECT_EQ(attributes.Set(3, array, false), 0u);

    LcTagAttributes copy;
    // The copy is deep: lent data becomes owned, at addresses of its own, so the copy can outlive
    // the text and the words it was made from.
    EXPECT_EQ(copy.CopyFrom(attributes), 0u);
    ASSERT_EQ(copy.Count(), 3u);
    EXPECT_STREQ(copy.Get(1)->Value().value.str, "abc");
    EXPECT_NE(copy.Get(2)->Value().value.str, kept);
    EXPECT_TRUE(copy.Get(2)->Owned());
    EXPECT_EQ(std::memcmp(copy.Get(3)->Value().value.arr.elements, words, sizeof words), 0);
    EXPECT_NE(copy.Get(3)->Value().value.arr.elements, static_cast<void *>(words));

    // Extract unlinks the attribute and hands it to the caller, and Take then moves the data out
    // of it. Deleting the empty attribute leaves the text alive, and FreeData ends it.
    LcTagAttrValue *taken = attributes.Extract(1);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(attributes.Get(1), nullptr);
    EXPECT_EQ(attributes.Count(), 2u);
    LtData mine = taken->Take();
    delete taken;
    EXPECT_STREQ(mine.value.str, "abc");
    LcTagAttrValue::FreeData(mine);
}

} // namespace
