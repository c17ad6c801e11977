// Undo and redo of the review kernel: steps made from write locks, replayed
// with their notifications marked, the buffer limit with redo steps kept
// first, contexts held open by edits and gestures, the per-class switches,
// compressed steps checked with zlib itself, and what happens to the lists
// when a record cannot be written or a step cannot be read.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KernelFixture.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"
#include "undo/LcOpUndoBlockSink.h"

namespace
{

using Access = LcOpState::Access;
constexpr Access kNotify = LcOpState::eACCESS_NOTIFY;
constexpr Access kWrite = LcOpState::eACCESS_WRITE;

// The bytes a read of a whole list hands out.
std::vector<unsigned char> ListBytes(const LcOpUndoBlockList &list)
{
    std::vector<unsigned char> bytes;
    if (list.IsEmpty())
        return bytes;
    LcOpUndoBlockSink sink(&list, list.GetTail(), list.GetHead());
    const unsigned char *block = nullptr;
    int size = 0;
    while (sink.ReadLock(&block, &size) && size > 0) {
        bytes.insert(bytes.end(), block, block + size);
        sink.ReadProcess(size);
    }
    return bytes;
}

std::string Text(const unsigned short *text)
{
    std::string out;
    for (; text && *text; ++text)
        out += (char)*text;
    return out;
}

// A kernel that keeps a copy of every context list as it is closed.
class SnapshotKernel : public LcOpKernel
{
public:
    using LcOpKernel::LcOpKernel;
    void EndEditEvent() override
    {
        m_contexts.push_back(ListBytes(GetContextList()));
        LcOpKernel::EndEditEvent();
    }
    std::vector<std::vector<unsigned char>> m_contexts;
};

// An element whose record write can be made to fail mid-stream.
class FailingElement : public LcOpElementT<FailingElement>
{
public:
    static constexpr const char *kClassName = "KernelUndoFailingElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x1;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;

    void WriteContents(LcOpElementWriteContext *context, void *) const override
    {
        LcUWriteStream *s = context->GetStream();
        // Enough bytes to reach the blocks before the stream fails.
        for (int i = 0; i < 3000; ++i)
            s->WriteInt32(m_value);
        if (s_fail)
            s->SetError(LcUStream::ePARSE_ERROR);
    }
    void ReadContents(LcOpElementReadContext *context, void *) override
    {
        LcUReadStream *s = context->GetStream();
        for (int i = 0; i < 3000; ++i)
            m_value = s->ReadInt32();
    }

    int m_value = 0;
    static int s_fail;
};
int FailingElement::s_fail = 0;

class KernelUndoTest : public KernelFixture
{
protected:
    // One edit of the counter under an element lock.
    void Count(std::uint64_t value)
    {
        RecordingNotify writer("counter", &m_scratch);
        LcOpLock *lock = m_kernel->Lock(Class(m_counter), kWrite, &writer, 0);
        ASSERT_NE(lock, nullptr);
        static_cast<TestCounterElement *>(m_kernel->EditElement(m_counter, lock))->m_count = value;
        m_kernel->Update(lock, LcOpPluginEnum::ePART_NONE);
        m_kernel->Unlock(lock);
    }
    std::string NextUndo() const
    {
        LcUWideStringBuffer name;
        return m_kernel->GetNextUndo(&name) ? Text(name.GetString()) : "-";
    }
    std::string NextRedo() const
    {
        LcUWideStringBuffer name;
        return m_kernel->GetNextRedo(&name) ? Text(name.GetString()) : "-";
    }
};

TEST_F(KernelUndoTest, UndoAndRedoReplayAndMarkTheirNotifications)
{
    Log log;
    RecordingNotify watcher("watcher", &log);
    LcOpLock *watch = m_kernel->Lock(TestViewElement::kClassPart, kNotify, &watcher);
    std::shared_ptr<void> unwatch(nullptr, [&](void *) { m_kernel->Unlock(watch); });

    // A view setting exists before it is edited (a parts lock records the
    // state of an element that exists).
    m_kernel->SetOverrideUndoNone(1);
    SetView(0.5, "none");
    m_kernel->SetOverrideUndoNone(0);
    EXPECT_TRUE(m_kernel->GetUndoList().IsEmpty());
    m_kernel->BeginEdit("Set view");
    SetView(1.0, "one");
    m_kernel->EndEdit();
    m_kernel->BeginEdit("Change view");
    SetView(2.0, "two");
    m_kernel->EndEdit();
    EXPECT_EQ(NextUndo(), "Change view");
    EXPECT_EQ(NextRedo(), "-");
    EXPECT_EQ(m_kernel->GetUndoBufferUsed(), m_kernel->GetUndoList().GetSize());

    log.clear();
    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(View()->m_value, 1.0);
    EXPECT_EQ(View()->m_text, "one");
    EXPECT_EQ(log, (Log{"watcher Notify 0x40001000 0"}));
    EXPECT_EQ(NextUndo(), "Set view");
    EXPECT_EQ(NextRedo(), "Change view");

    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(View()->m_value, 0.5);
    EXPECT_EQ(NextUndo(), "-");
    EXPECT_EQ(m_kernel->Undo(), 0);

    log.clear();
    ASSERT_EQ(m_kernel->Redo(), 1);
    EXPECT_EQ(View()->m_value, 1.0);
    ASSERT_EQ(m_kernel->Redo(), 1);
    EXPECT_EQ(View()->m_value, 2.0);
    EXPECT_EQ(log, (Log{"watcher Notify 0x40002000 0", "watcher Notify 0x40002000 0"}));
    EXPECT_EQ(NextUndo(), "Change view");
    EXPECT_EQ(NextRedo(), "-");

    // An undo then a new edit: the redo step is gone.
    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(NextRedo(), "Change view");
    SetView(5.0);
    EXPECT_EQ(NextRedo(), "-");
    EXPECT_TRUE(m_kernel->GetRedoList().IsEmpty());
}

TEST_F(KernelUndoTest, ContextsStayOpenWhileEditsLocksAndGesturesLast)
{
    // Three writes of a once-per-context class in one edit: one step that
    // holds the element once, named after the edit.
    SnapshotKernel kernel(m_viewer.get());
    RecordingNotify writer("w", &m_scratch);
    kernel.SetOverrideUndoNone(1);
    LcOpLock *make = kernel.Lock(TestViewElement::kClassPart, kWrite, &writer);
    ASSERT_NE(kernel.EditElement(m_view, make), nullptr);
    kernel.Unlock(make);
    kernel.SetOverrideUndoNone(0);
    kernel.BeginEdit("Three");
    for (double v : {1.0, 2.0, 3.0}) {
        LcOpLock *lock = kernel.Lock(TestViewElement::kClassPart, kWrite, &writer);
        static_cast<TestViewElement *>(kernel.EditElement(m_view, lock))->m_value = v;
        kernel.Update(lock, TestViewElement::kClassPart);
        kernel.Unlock(lock);
        EXPECT_TRUE(kernel.IsUndoContextOpen());
    }
    kernel.EndEdit();
    EXPECT_FALSE(kernel.IsUndoContextOpen());
    EXPECT_EQ(kernel.GetUndoList().GetNumRecords(), 1);
    LcOpUndoBlockList scratch;
    ASSERT_EQ(kernel.GetUndoList().ReadCompressed(&kernel, &scratch), 1);
    EXPECT_EQ(scratch.GetNumRecords(), 2) << "one element record and the object table";

    // A held write lock keeps the context open; GetNextUndo offers nothing
    // while it is.
    LcOpLock *held = kernel.Lock(TestViewElement::kClassPart, kWrite, &writer);
    EXPECT_TRUE(kernel.IsUndoContextOpen());
    LcUWideStringBuffer name;
    EXPECT_EQ(kernel.GetNextUndo(&name), 0);
    EXPECT_EQ(kernel.Undo(), 0);
    kernel.Unlock(held);
    EXPECT_EQ(kernel.GetNextUndo(&name), 1);
    EXPECT_EQ(kernel.GetUndoList().GetNumRecords(), 2);

    // A gesture: every write between its start and end is one step; an
    // unmatched end closes the context too.
    kernel.StartInteractive();
    kernel.StartInteractive();
    for (int i = 0; i < 3; ++i) {
        LcOpLock *lock = kernel.Lock(Class(m_counter), kWrite, &writer, 0);
        kernel.Update(lock, LcOpPluginEnum::ePART_NONE);
        kernel.Unlock(lock);
    }
    kernel.EndInteractive();
    EXPECT_TRUE(kernel.IsUndoContextOpen());
    kernel.EndInteractive();
    EXPECT_FALSE(kernel.IsUndoContextOpen());
    EXPECT_EQ(kernel.GetUndoList().GetNumRecords(), 3);
    LcOpLock *lock = kernel.Lock(Class(m_counter), kWrite, &writer, 0);
    kernel.StartInteractive();
    kernel.Unlock(lock);
    EXPECT_TRUE(kernel.IsUndoContextOpen());
    kernel.EndInteractive();
    kernel.EndInteractive();
    EXPECT_FALSE(kernel.IsUndoContextOpen());
    EXPECT_EQ(kernel.GetUndoList().GetNumRecords(), 4);
}

TEST_F(KernelUndoTest, ACompressedStepInflatesWithZlibToTheContextBytes)
{
    SnapshotKernel kernel(m_viewer.get());
    RecordingNotify writer("w", &m_scratch);
    for (int step = 0; step < 3; ++step) {
        kernel.BeginEdit("Step");
        LcOpLock *lock = kernel.Lock(LcOpPluginEnum::ePART_NODE_OVERRIDES, kWrite, &writer);
        TestShadowElement *e = static_cast<TestShadowElement *>(kernel.EditElement(m_shadow, lock));
        ASSERT_NE(e, nullptr);
        e->m_bytes.assign((size_t)(step * 5000 + 17), (unsigned char)step);
        kernel.Update(lock, LcOpPluginEnum::ePART_NODE_OVERRIDES);
        kernel.Unlock(lock);
        kernel.EndEdit();
        ASSERT_EQ(kernel.m_contexts.size(), (size_t)step + 1);
        const std::vector<unsigned char> &context = kernel.m_contexts.back();
        ASSERT_GT(context.size(), 8u);

        std::vector<unsigned char> compressed;
        ASSERT_EQ(kernel.GetUndoList().CopyLastRecordData(&compressed), 1);
        std::vector<unsigned char> plain(context.size() + 64);
        uLongf plainSize = (uLongf)plain.size();
        ASSERT_EQ(uncompress(plain.data(), &plainSize, compressed.data(), (uLong)compressed.size()), Z_OK);
        // The edit's element records, then the object table that closes the
        // context: an empty table (count 0, padded to 8) and its trailer
        // (tag 0, offset size 8, length 16).
        const unsigned char table[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 16, 0, 0, 0};
        // The stream is the size, the bytes, and zero bytes up to a
        // multiple of 8 where the write stream ends.
        unsigned n;
        std::memcpy(&n, plain.data(), 4);
        ASSERT_EQ(n, context.size() + sizeof table);
        ASSERT_EQ(plainSize, (4 + n + 7) & ~7u);
        for (uLongf i = 4 + n; i < plainSize; ++i)
            EXPECT_EQ(plain[i], 0);
        EXPECT_TRUE(std::equal(context.begin(), context.end(), plain.begin() + 4)) << "step " << step;
        EXPECT_EQ(std::memcmp(plain.data() + 4 + context.size(), table, sizeof table), 0) << "step " << step;
    }
}

TEST_F(KernelUndoTest, TheBufferLimitDropsOldestUndoStepsAndKeepsRedoFirst)
{
    const unsigned limit = 1000;
    m_kernel->SetUndoBufferSize(limit);
    for (int i = 0; i < 200; ++i) {
        m_kernel->BeginEdit(("Count " + std::to_string(i)).c_str());
        Count((std::uint64_t)i * 7919u);
        m_kernel->EndEdit();
        EXPECT_LE(m_kernel->GetUndoBufferUsed(), limit) << i;
    }
    int steps = m_kernel->GetUndoList().GetNumRecords();
    EXPECT_GT(steps, 3);
    EXPECT_LT(steps, 200);
    EXPECT_EQ(NextUndo(), "Count 199");

    // Undo everything that is left: the newest steps, newest first.
    int undone = 0;
    while (m_kernel->Undo())
        ++undone;
    EXPECT_EQ(undone, steps);
    EXPECT_EQ(NextRedo(), "Count " + std::to_string(200 - steps));
    unsigned redoSize = m_kernel->GetRedoList().GetSize();
    EXPECT_LE(redoSize, limit);

    // New edits fill the buffer: the redo list keeps its steps only until
    // a new edit empties it.
    m_kernel->SetUndoBufferSize(redoSize);
    EXPECT_EQ(m_kernel->GetRedoList().GetSize(), redoSize);
    m_kernel->SetUndoBufferSize(redoSize - 1);
    EXPECT_LT(m_kernel->GetRedoList().GetSize(), redoSize) << "the oldest redo steps go first";
    EXPECT_EQ(NextRedo(), "Count " + std::to_string(200 - steps));
}

TEST_F(KernelUndoTest, PerClassSwitchesAndUndoNone)
{
    // The counter class has no option flag: it stays undo-able.
    EXPECT_TRUE(m_kernel->IsUndoAble(m_counter));
    m_kernel->SetUndoAble(m_counter, 0);
    EXPECT_TRUE(m_kernel->IsUndoAble(m_counter));
    EXPECT_TRUE(m_kernel->IsTkdAble(m_counter));
    EXPECT_TRUE(m_kernel->IsTkfAble(m_counter));
    // The view class has every option flag.
    m_kernel->SetUndoAble(m_view, 0);
    EXPECT_FALSE(m_kernel->IsUndoAble(m_view));
    SetView(4.0);
    EXPECT_TRUE(m_kernel->GetUndoList().IsEmpty());
    m_kernel->SetUndoAble(m_view, 1);
    m_kernel->SetTkdAble(m_view, 0);
    m_kernel->SetTkfAble(m_view, 0);
    EXPECT_FALSE(m_kernel->IsTkdAble(m_view));
    EXPECT_FALSE(m_kernel->IsTkfAble(m_view));

    m_kernel->SetOverrideUndoNone(1);
    EXPECT_TRUE(m_kernel->isOverrideUndoNone());
    Count(3);
    EXPECT_TRUE(m_kernel->GetUndoList().IsEmpty());
    m_kernel->SetOverrideUndoNone(0);
    Count(4);
    EXPECT_FALSE(m_kernel->GetUndoList().IsEmpty());
    // A request with the undo part records nothing either.
    RecordingNotify writer("w", &m_scratch);
    LcOpLock *lock = m_kernel->Lock(Class(m_counter), kWrite, &writer, LcOpPluginEnum::ePART_UNDO);
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(m_kernel->IsUndoContextOpen());
    m_kernel->Unlock(lock);

    m_kernel->ClearUndo();
    EXPECT_TRUE(m_kernel->GetUndoList().IsEmpty());
    EXPECT_EQ(m_kernel->GetUndoBufferUsed(), 0u);
}

TEST_F(KernelUndoTest, DeltaChangesAreRecordedEachTimeAndUndoneAsOneStep)
{
    // The list exists with two values before the edit.
    m_kernel->SetOverrideUndoNone(1);
    RecordingNotify writer("w", &m_scratch);
    LcOpLock *make = m_kernel->Lock(Class(m_list), kWrite, &writer, 0);
    static_cast<TestListElement *>(m_kernel->EditElement(m_list, make))->m_values = {1, 2};
    m_kernel->Unlock(make);
    m_kernel->SetOverrideUndoNone(0);
    auto values = [&] {
        return static_cast<const TestListElement *>(m_kernel->GetElement(m_list))->m_values;
    };
    auto commit = [&](int kind, int position, int value) {
        static_cast<const TestListElement *>(m_kernel->GetElement(m_list))->Request(kind, position, value);
        ASSERT_EQ(LcOpDeltaElement::CommitDelta(m_kernel.get(), m_list), 1);
    };

    // Two changes of a once-per-context class in one edit: each pending
    // delta is recorded (and so applied).
    m_kernel->BeginEdit("Insert twice");
    commit(TestListDelta::eINSERT, 0, 7);
    commit(TestListDelta::eINSERT, 3, 9);
    m_kernel->EndEdit();
    EXPECT_EQ(values(), (std::vector<int>{7, 1, 2, 9}));
    EXPECT_EQ(m_kernel->GetUndoList().GetNumRecords(), 1);
    commit(TestListDelta::eREMOVE, 1, 0);
    EXPECT_EQ(values(), (std::vector<int>{7, 2, 9}));

    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(values(), (std::vector<int>{7, 1, 2, 9}));
    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(values(), (std::vector<int>{1, 2}));
    ASSERT_EQ(m_kernel->Redo(), 1);
    EXPECT_EQ(values(), (std::vector<int>{7, 1, 2, 9}));
    ASSERT_EQ(m_kernel->Redo(), 1);
    EXPECT_EQ(values(), (std::vector<int>{7, 2, 9}));
    // A step outside an edit is named after its class, here nameless.
    EXPECT_EQ(NextUndo(), "");
    EXPECT_TRUE(m_kernel->GetRedoList().IsEmpty());
}

// A comment is added in one edit that takes its identifier and stores it on
// a board (the counter element), or is kept by a comment plug-in outside the
// review's undo (a plain list here). Undo must never hand an identifier out
// again: not while the undone comment waits on the redo list, and not after
// an undo of something else while a kept comment holds it. Taking an
// identifier is no undo step of its own.
TEST_F(KernelUndoTest, AnUndoneCommentNeverGivesItsIdentifierBack)
{
    auto board = [&]() {
        const LcOpElement *e = m_kernel->GetElement(m_counter);
        return e ? static_cast<const TestCounterElement *>(e)->m_count : std::uint64_t(0);
    };
    // Taken inside the edit that adds the comment to the board.
    m_kernel->BeginEdit("Comment");
    std::uint64_t first = m_kernel->GetNextCommentId(1);
    Count(first);
    m_kernel->EndEdit();
    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(board(), 0u);
    EXPECT_EQ(NextUndo(), "-");
    EXPECT_EQ(NextRedo(), "Comment");
    // The comment on the redo list keeps its identifier to itself.
    EXPECT_GT(m_kernel->GetNextCommentId(0), first);
    ASSERT_EQ(m_kernel->Redo(), 1);
    EXPECT_EQ(board(), first);
    ASSERT_EQ(m_kernel->Undo(), 1);

    m_kernel->BeginEdit("Comment");
    std::uint64_t second = m_kernel->GetNextCommentId(1);
    Count(second);
    m_kernel->EndEdit();
    EXPECT_NE(second, first);
    EXPECT_EQ(board(), second);

    // Kept outside undo: the take leaves no step behind, so an undo undoes
    // the board's edit and the next comment still gets a new identifier.
    std::vector<std::uint64_t> kept;
    kept.push_back(m_kernel->GetNextCommentId(1));
    EXPECT_EQ(NextUndo(), "Comment");
    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(board(), 0u);
    kept.push_back(m_kernel->GetNextCommentId(1));
    std::vector<std::uint64_t> all = {first, second, kept[0], kept[1]};
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_NE(all[i], all[j]) << i << " " << j;
    // Undoing everything there is leaves the counter beyond them all.
    while (m_kernel->Undo()) {
    }
    EXPECT_GT(m_kernel->GetNextCommentId(0), kept[1]);
}

TEST_F(KernelUndoTest, AFailedRecordWriteIsCutBackAndTheListStaysWalkable)
{
    FailingElement::Initialise();
    {
        LcOpKernel kernel(m_viewer.get());
        int failing = LcOpElement::FindElement(FailingElement::kClassName);
        RecordingNotify writer("w", &m_scratch);
        kernel.BeginEdit("Mixed");
        LcOpLock *first = kernel.Lock(Class(m_counter), kWrite, &writer, 0);
        kernel.Unlock(first);
        LcOpLock *make = kernel.Lock(Class(failing), kWrite, &writer, 0);
        static_cast<FailingElement *>(kernel.EditElement(failing, make))->m_value = 5;
        kernel.Unlock(make);
        // The element's state fails to write: its record is taken back out
        // of the context list, and the records around it stay findable.
        FailingElement::s_fail = 1;
        LcOpLock *fail = kernel.Lock(Class(failing), kWrite, &writer, 0);
        FailingElement::s_fail = 0;
        static_cast<FailingElement *>(kernel.EditElement(failing, fail))->m_value = 6;
        kernel.Unlock(fail);
        LcOpLock *last = kernel.Lock(Class(m_counter), kWrite, &writer, 0);
        static_cast<TestCounterElement *>(kernel.EditElement(m_counter, last))->m_count = 9;
        kernel.Unlock(last);
        EXPECT_EQ(kernel.GetContextList().GetNumRecords(), 3);
        kernel.EndEdit();

        ASSERT_EQ(kernel.Undo(), 1);
        EXPECT_EQ(kernel.GetElement(m_counter), nullptr);
        EXPECT_EQ(kernel.GetElement(failing), nullptr);
    }
    FailingElement::Terminate();
}

TEST_F(KernelUndoTest, ADamagedStepEmptiesBothListsAndChangesNothing)
{
    for (int i = 1; i <= 3; ++i) {
        m_kernel->BeginEdit("Count");
        Count((std::uint64_t)i);
        m_kernel->EndEdit();
    }
    ASSERT_EQ(m_kernel->Undo(), 1);
    ASSERT_FALSE(m_kernel->GetRedoList().IsEmpty());
    // Damage the newest undo step's deflate stream.
    LcOpUndoPos head = m_kernel->GetUndoList().GetHead();
    unsigned char *byte = head.m_block->At(head.m_offset - 20);
    *byte ^= 0x5A;
    EXPECT_EQ(m_kernel->Undo(), 0);
    EXPECT_TRUE(m_kernel->GetUndoList().IsEmpty());
    EXPECT_TRUE(m_kernel->GetRedoList().IsEmpty());
    EXPECT_EQ(static_cast<const TestCounterElement *>(m_kernel->GetElement(m_counter))->m_count, 2u);
    EXPECT_EQ(m_kernel->Redo(), 0);
}

} // namespace

namespace
{

TEST_F(KernelUndoTest, AnUnnamedStepTakesTheFirstNameUsersCanRead)
{
    const std::u16string viewName = u"Change the test view", countName = u"Count the test items";
    auto wide = [](const std::u16string &text) {
        return reinterpret_cast<const unsigned short *>(text.c_str());
    };
    const std::u16string counterInternal(TestCounterElement::kClassName,
                                         TestCounterElement::kClassName +
                                             std::strlen(TestCounterElement::kClassName));
    // The counter is changed first, then the view, in one unnamed edit.
    const struct
    {
        const char *what;
        const unsigned short *counterName; // the counter class's user name
        const unsigned short *counterText; // the tables' text under its internal name
        const unsigned short *viewName;
        const char *step;
    } cases[] = {
        {"a nameless class first", nullptr, nullptr, wide(viewName), "Change the test view"},
        {"a class named by its internal name, with a text", wide(counterInternal), wide(countName),
         wide(viewName), "Count the test items"},
        {"a class named by its internal name, without a text", wide(counterInternal), nullptr, wide(viewName),
         "Change the test view"},
        {"nothing named", wide(counterInternal), nullptr, nullptr, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LcOpElement::SetElementUserName(m_counter, c.counterName);
        LcOpElement::SetElementUserName(m_view, c.viewName);
        if (c.counterText)
            LcUResource::AddString(TestCounterElement::kClassName, c.counterText);
        m_kernel->BeginEdit(nullptr);
        Count(7);
        SetView(3.0);
        m_kernel->EndEdit();
        LcUResource::RemoveString(TestCounterElement::kClassName);
        EXPECT_EQ(NextUndo(), c.step);
        // The redo step keeps the name.
        ASSERT_EQ(m_kernel->Undo(), 1);
        EXPECT_EQ(NextRedo(), c.step);
        ASSERT_EQ(m_kernel->Redo(), 1);
        EXPECT_EQ(NextUndo(), c.step);
    }
    LcOpElement::SetElementUserName(m_counter, nullptr);
    LcOpElement::SetElementUserName(m_view, nullptr);
}

} // namespace
