// The undo block list: its byte layout over blocks, records longer than a
// block, trailers moved to a new block, trimming and popping; element
// records and their replay; compressed copies read by zlib itself; and the
// whole undo road over 1,000 random edits.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "TestElements.h"
#include "UndoKernel.h"
#include "element/LcOpDeltaElement.h"
#include "state/LcOpAutoLock.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "undo/LcOpUndoBlockSink.h"
#include "undo/LcOpUndoWriteToken.h"

namespace
{

// Appends one record of n bytes (values from seed) straight through the
// list's sink, as the element records do.
int PushBytes(LcOpUndoBlockList *list, int n, unsigned seed, unsigned tag = 0)
{
    LcOpUndoBlockSink sink(list, 0);
    LcUWriteStream writer(&sink);
    if (!writer.Begin(0, 0))
        return 0;
    std::vector<unsigned char> bytes((size_t)n);
    for (int i = 0; i < n; ++i)
        bytes[(size_t)i] = (unsigned char)(seed * 31 + (unsigned)i);
    writer.WriteNat8Array(bytes.data(), n);
    if (!writer.End())
        return 0;
    return sink.EndRecord(tag);
}

// The whole list as a read hands it out.
std::vector<unsigned char> Payload(const LcOpUndoBlockList &list)
{
    std::vector<unsigned char> out;
    if (list.IsEmpty())
        return out;
    LcOpUndoBlockSink sink(&list, list.GetTail(), list.GetHead());
    const unsigned char *block = nullptr;
    int size = 0;
    while (sink.ReadLock(&block, &size) && size > 0) {
        out.insert(out.end(), block, block + size);
        sink.ReadProcess(size);
    }
    return out;
}

TEST(UndoBlockList, SizesAndTheLayoutOfRecords)
{
    LcOpUndoBlockList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetSize(), 0u);
    ASSERT_TRUE(PushBytes(&list, 10, 1));
    EXPECT_EQ(list.GetNumBlocks(), 1);
    EXPECT_EQ(list.GetSize(), Payload(list).size());
    EXPECT_EQ(list.GetHead().m_offset % 4, 0);
    // A record longer than a block: its trailer lies blocks after its start.
    ASSERT_TRUE(PushBytes(&list, 9000, 2));
    EXPECT_EQ(list.GetNumBlocks(), 3);
    EXPECT_EQ(list.GetNumRecords(), 2);
    EXPECT_EQ(list.GetSize(), Payload(list).size());
    list.Pop();
    EXPECT_EQ(list.GetNumRecords(), 1);
    EXPECT_EQ(list.GetNumBlocks(), 1) << "the blocks of the dropped record are freed";
    list.Pop();
    EXPECT_TRUE(list.IsEmpty()) << "popping the only record leaves no block";
}

TEST(UndoBlockList, TrailersNeverEndPastTheLastDataWord)
{
    // Every record size around a block's end: the trailer either fits before
    // offset 4064 or moves to a new block, whose skipped bytes and pad word
    // count in its offset size.
    for (int first = 3980; first <= 4080; ++first) {
        LcOpUndoBlockList list;
        ASSERT_TRUE(PushBytes(&list, first, 3));
        ASSERT_TRUE(PushBytes(&list, 5, 4));
        LcOpUndoPos head = list.GetHead();
        EXPECT_LE(head.m_offset, LcOpUndoBlock::eDATA_END) << first;
        EXPECT_EQ(list.GetNumRecords(), 2) << first;
        std::vector<unsigned char> data;
        ASSERT_TRUE(list.CopyLastRecordData(&data));
        // The record: the stream's bytes (the array rounded up to 8).
        EXPECT_EQ(data.size(), 8u) << first;
        list.Pop();
        ASSERT_TRUE(list.CopyLastRecordData(&data));
        EXPECT_EQ(data.size(), (size_t)((first + 7) & ~7)) << first;
        EXPECT_EQ(data[0], (unsigned char)(3 * 31)) << first;
    }
}

// One record of a step written through a stream kept begun from record to
// record, as the element records are: n bytes from seed, or, with fail set,
// a record that breaks off with a stream error and is taken back.
struct StepRecord
{
    int m_size;
    unsigned m_seed;
    int m_fail;
};

int PushStep(LcOpUndoBlockList *list, const std::vector<StepRecord> &records)
{
    LcOpUndoBlockSink sink(list, 0);
    LcUWriteStream writer(&sink);
    for (const StepRecord &r : records) {
        if (!sink.BeginStreamRecord(&writer))
            return 0;
        std::vector<unsigned char> bytes((size_t)r.m_size);
        for (int i = 0; i < r.m_size; ++i)
            bytes[(size_t)i] = (unsigned char)(r.m_seed * 31 + (unsigned)i);
        writer.WriteNat8Array(bytes.data(), r.m_size);
        if (r.m_fail) {
            writer.SetError(LcUStream::ePARSE_ERROR);
            sink.AbortStreamRecord(&writer);
        } else if (!sink.EndStreamRecord(&writer, r.m_seed & 0xFF)) {
            return 0;
        }
    }
    sink.CloseStream(&writer);
    return 1;
}

// Every record's trailer and data, newest first, popping the list empty.
std::vector<std::vector<unsigned char>> PopAll(LcOpUndoBlockList *list)
{
    std::vector<std::vector<unsigned char>> out;
    while (!list->IsEmpty()) {
        std::vector<unsigned char> data;
        list->CopyLastRecordData(&data);
        LcOpUndoPos head = list->GetHead();
        const unsigned char *trailer = head.m_block->At(head.m_offset - 8);
        data.insert(data.end(), trailer, trailer + 8);
        out.push_back(data);
        list->Pop();
    }
    return out;
}

TEST(UndoBlockList, AStepThroughOneStreamHasTheLayoutOfRecordsWrittenOneByOne)
{
    // Steps whose records end on every offset around a block's end: data
    // that ends at 4064 (the trailer opens a new block), trailers that end
    // at 4064, records longer than a block, and records broken off.
    for (int first = 4000; first <= 4080; ++first) {
        std::vector<StepRecord> step = {{first, 1, 0},      {5, 2, 0},        {9000, 3, 0}, {4048 - 16, 4, 0},
                                        {12, 5, 1},         {4056 - 8, 6, 0}, {1, 7, 0},    {4064 - 16, 8, 0},
                                        {first - 40, 9, 0}, {3, 10, 0}};
        LcOpUndoBlockList oneByOne;
        for (const StepRecord &r : step) {
            if (!r.m_fail) {
                ASSERT_TRUE(PushBytes(&oneByOne, r.m_size, r.m_seed, r.m_seed & 0xFF));
            }
        }
        LcOpUndoBlockList streamed;
        ASSERT_TRUE(PushStep(&streamed, step));
        EXPECT_EQ(Payload(streamed), Payload(oneByOne)) << first;
        EXPECT_EQ(streamed.GetHead().m_offset, oneByOne.GetHead().m_offset) << first;
        EXPECT_EQ(streamed.GetNumBlocks(), oneByOne.GetNumBlocks()) << first;
        EXPECT_EQ(streamed.GetNumRecords(), 9) << first;
        // The record ends noted as the records were ended trim alike.
        unsigned half = oneByOne.GetSize() / 2;
        EXPECT_EQ(streamed.LimitSize(half), oneByOne.LimitSize(half)) << first;
        EXPECT_EQ(streamed.GetTail().m_offset, oneByOne.GetTail().m_offset) << first;
        EXPECT_EQ(PopAll(&streamed), PopAll(&oneByOne)) << first;
    }
}

TEST(UndoBlockList, AStepOverSeveralBlocksKeepsItsBytes)
{
    // Records of a step over five blocks, one broken off: the payload, as
    // records written one by one lay it out, is pinned.
    std::vector<StepRecord> step;
    for (unsigned i = 0; i < 40; ++i)
        step.push_back(StepRecord{100 + (int)(i * 53 % 700), i, i == 17});
    LcOpUndoBlockList list;
    ASSERT_TRUE(PushStep(&list, step));
    std::vector<unsigned char> payload = Payload(list);
    EXPECT_EQ(list.GetNumBlocks(), 5);
    EXPECT_EQ(list.GetNumRecords(), 39);
    EXPECT_EQ(payload.size(), 18184u);
    EXPECT_EQ(list.GetHead().m_offset, 1968);
    EXPECT_EQ(crc32(0, payload.data(), (uInt)payload.size()), 166205161u);
}

TEST(UndoBlockList, LimitSizeKeepsTheNewestRecords)
{
    LcOpUndoBlockList list;
    for (unsigned i = 0; i < 30; ++i)
        ASSERT_TRUE(PushBytes(&list, 700 + (int)i * 37, i));
    unsigned all = list.GetSize();
    EXPECT_EQ(list.LimitSize(all), all) << "everything fits";
    unsigned kept = list.LimitSize(all / 3);
    EXPECT_LE(kept, all / 3);
    EXPECT_GT(kept, all / 3 - 2000);
    EXPECT_EQ(list.GetSize(), kept);
    int records = list.GetNumRecords();
    EXPECT_LT(records, 30);
    std::vector<unsigned char> data;
    ASSERT_TRUE(list.CopyLastRecordData(&data));
    EXPECT_EQ(data[0], (unsigned char)(29 * 31)) << "the newest record stays";
    for (int i = 0; i < records; ++i)
        list.Pop();
    EXPECT_TRUE(list.IsEmpty()) << "a trimmed list pops down to its tail";

    LcOpUndoBlockList two;
    PushBytes(&two, 10, 1);
    PushBytes(&two, 10, 2);
    EXPECT_EQ(two.LimitSize(0), 0u);
    EXPECT_TRUE(two.IsEmpty());
}

// Trimming after every push, as the kernel does once the buffer is full,
// keeps the same newest records as one trim at the end, whose payload is the
// end of the untrimmed list's; the kept records then pop one by one down to
// an empty list. A decompressed copy, written as plain bytes, trims like a
// list of the same records.
TEST(UndoBlockList, TrimmingAsRecordsArriveKeepsTheNewestThatFit)
{
    struct Case
    {
        const char *name;
        int smallest, largest;
        unsigned limit;
    } cases[] = {
        {"small records", 8, 200, 20000},
        {"trailers around a block's end", 3990, 4080, 30000},
        {"records over several blocks", 1, 9000, 40000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(11);
        LcOpUndoBlockList every, once;
        std::vector<int> sizes;
        for (unsigned i = 0; i < 300; ++i) {
            int n = c.smallest + (int)(random() % (unsigned)(c.largest - c.smallest + 1));
            sizes.push_back(n);
            ASSERT_TRUE(PushBytes(&every, n, i));
            ASSERT_TRUE(PushBytes(&once, n, i));
            unsigned kept = every.LimitSize(c.limit);
            ASSERT_LE(kept, c.limit) << i;
            ASSERT_EQ(every.GetSize(), kept) << i;
        }
        std::vector<unsigned char> untrimmed = Payload(once);
        EXPECT_EQ(once.LimitSize(c.limit), every.GetSize());
        std::vector<unsigned char> kept = Payload(every);
        EXPECT_EQ(Payload(once), kept);
        ASSERT_LE(kept.size(), untrimmed.size());
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), untrimmed.end() - (long)kept.size()));
        int records = every.GetNumRecords();
        ASSERT_GT(records, 2);
        EXPECT_EQ(once.GetNumRecords(), records);

        // A decompressed copy of all the records (a context is copied whole,
        // before any trim; here several times the 64 KiB the inflater hands
        // out at once) finds its records' ends from their trailers and trims
        // like a list of the same records.
        LcOpUndoBlockList source, copy;
        size_t from = 0;
        for (size_t i = from; i < sizes.size(); ++i)
            ASSERT_TRUE(PushBytes(&source, sizes[i], (unsigned)i));
        {
            LcOpUndoBlockList stack;
            ASSERT_TRUE(stack.PushCompressed(nullptr, &source, "Edit"));
            ASSERT_TRUE(stack.ReadCompressed(nullptr, &copy));
        }
        ASSERT_EQ(copy.GetNumRecords(), (int)(sizes.size() - from));
        unsigned half = source.GetSize() / 2;
        EXPECT_EQ(copy.LimitSize(half), source.LimitSize(half));
        EXPECT_LE(copy.GetSize(), half);
        EXPECT_EQ(Payload(copy), Payload(source));
        EXPECT_EQ(copy.GetNumRecords(), source.GetNumRecords());
        ASSERT_TRUE(PushBytes(&copy, 100, 7));
        ASSERT_TRUE(PushBytes(&source, 100, 7));
        EXPECT_EQ(copy.LimitSize(half / 2), source.LimitSize(half / 2));
        EXPECT_EQ(Payload(copy), Payload(source));

        // Popped down to one record, the list still trims to nothing when
        // that record does not fit.
        for (int i = 0; i < records - 1; ++i) {
            every.Pop();
            EXPECT_EQ(every.LimitSize(c.limit), every.GetSize());
        }
        EXPECT_EQ(every.GetNumRecords(), 1);
        EXPECT_EQ(every.LimitSize(every.GetSize() - 1), 0u);
        EXPECT_TRUE(every.IsEmpty());
    }
}

// zlib's own inflate.
std::vector<unsigned char> Inflate(const std::vector<unsigned char> &in)
{
    z_stream z{};
    inflateInit(&z);
    std::vector<unsigned char> out;
    unsigned char chunk[16384];
    z.next_in = const_cast<unsigned char *>(in.data());
    z.avail_in = (uInt)in.size();
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    }
    inflateEnd(&z);
    return status == Z_STREAM_END ? out : std::vector<unsigned char>();
}

TEST(UndoBlockList, CompressedCopiesComeBackWithTheSameLayout)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        LcOpUndoBlockList context;
        int records = 1 + (int)(random() % 12);
        for (int i = 0; i < records; ++i)
            ASSERT_TRUE(PushBytes(&context, 1 + (int)(random() % 6000), random()));
        LcOpUndoBlockList stack;
        ASSERT_TRUE(stack.PushCompressed(nullptr, &context, round % 2 ? "Move" : "Hide"));
        EXPECT_STREQ(stack.GetHeadName(), round % 2 ? "Move" : "Hide");

        // The record is one zlib stream: the size, then the payload.
        std::vector<unsigned char> data;
        ASSERT_TRUE(stack.CopyLastRecordData(&data));
        std::vector<unsigned char> plain = Inflate(data);
        std::vector<unsigned char> payload = Payload(context);
        // The stream ends on an 8-byte boundary: at most one word follows.
        ASSERT_GE(plain.size(), payload.size() + 4);
        ASSERT_LE(plain.size(), payload.size() + 8);
        unsigned size = plain[0] | plain[1] << 8 | plain[2] << 16 | (unsigned)plain[3] << 24;
        EXPECT_EQ(size, context.GetSize());
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), plain.begin() + 4));

        LcOpUndoBlockList copy;
        ASSERT_TRUE(stack.ReadCompressed(nullptr, &copy));
        EXPECT_EQ(Payload(copy), payload);
        EXPECT_EQ(copy.GetNumRecords(), records);
        EXPECT_EQ(copy.GetHead().m_offset, context.GetHead().m_offset);
        EXPECT_EQ(copy.GetNumBlocks(), context.GetNumBlocks());
        EXPECT_EQ(stack.GetNumRecords(), 1) << "reading leaves the stack as it was";
        for (int i = 0; i < records; ++i) {
            std::vector<unsigned char> a, b;
            context.CopyLastRecordData(&a);
            copy.CopyLastRecordData(&b);
            ASSERT_EQ(a, b) << round << " " << i;
            context.Pop();
            copy.Pop();
        }
        EXPECT_TRUE(copy.IsEmpty());
    }
}

TEST(UndoBlockList, EveryStepOfAStackIsCompressedAsAloneInAFreshStack)
{
    // One stack takes steps of many sizes (one over several of the
    // deflater's buffers, one of a single record) and the same step twice:
    // each record holds the bytes the step gives pushed into a fresh stack,
    // and every step reads back, newest first.
    const int sizes[][3] = {{4, 3000, 2}, {1, 40, 0}, {12, 6000, 9}, {4, 3000, 2}, {30, 5000, 1}, {2, 8, 1}};
    LcOpUndoBlockList stack;
    std::vector<std::vector<unsigned char>> payloads;
    for (const auto &size : sizes) {
        std::mt19937 random((unsigned)(size[0] * 1000 + size[2]));
        LcOpUndoBlockList context;
        for (int i = 0; i < size[0]; ++i)
            ASSERT_TRUE(PushBytes(&context, 1 + (int)(random() % (unsigned)size[1]), random()));
        ASSERT_TRUE(stack.PushCompressed(nullptr, &context, "Edit"));
        LcOpUndoBlockList alone;
        ASSERT_TRUE(alone.PushCompressed(nullptr, &context, "Edit"));
        std::vector<unsigned char> ours, theirs;
        ASSERT_TRUE(stack.CopyLastRecordData(&ours));
        ASSERT_TRUE(alone.CopyLastRecordData(&theirs));
        EXPECT_EQ(ours, theirs) << payloads.size();
        payloads.push_back(Payload(context));
    }
    ASSERT_GT(payloads[4].size(), (size_t)LcOpUndoBlockList::kZFilterBufferSize);
    EXPECT_EQ(stack.GetNumRecords(), (int)std::size(sizes));
    for (size_t i = payloads.size(); i-- > 0;) {
        LcOpUndoBlockList copy;
        ASSERT_TRUE(stack.ReadCompressed(nullptr, &copy)) << i;
        EXPECT_EQ(Payload(copy), payloads[i]) << i;
        stack.Pop();
    }
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(UndoBlockList, DamagedCompressedRecordsFailWithoutHarm)
{
    LcOpUndoBlockList context;
    for (unsigned i = 0; i < 6; ++i)
        PushBytes(&context, 3000, i);
    LcOpUndoBlockList stack;
    ASSERT_TRUE(stack.PushCompressed(nullptr, &context, "Edit"));
    std::vector<unsigned char> data;
    stack.CopyLastRecordData(&data);
    // Damage each byte of the record's data in turn (in place, through the
    // list's own blocks, found by a read): a failed read leaves the stack.
    LcOpUndoPos head = stack.GetHead();
    LcOpUndoBlock *block = head.m_block;
    for (int at = 8; at < head.m_offset - 8; at += 3) {
        unsigned char saved = *block->At(at);
        *block->At(at) ^= 0xA5;
        LcOpUndoBlockList copy;
        int ok = stack.ReadCompressed(nullptr, &copy);
        if (ok) {
            EXPECT_EQ(copy.GetSize() % 4, 0u);
        }
        *block->At(at) = saved;
        EXPECT_EQ(stack.GetNumRecords(), 1);
    }
    LcOpUndoBlockList copy;
    EXPECT_TRUE(stack.ReadCompressed(nullptr, &copy));
    EXPECT_EQ(Payload(copy), Payload(context));
}

TEST(UndoBlockList, ReadsThatStopWithinABlockGoOnWhereTheyStopped)
{
    // A reader that takes only part of what the sink hands out (the zlib
    // filter does, whenever its output is full) must get the next byte on
    // its next lock, whatever the count it took.
    LcOpUndoBlockList list;
    for (unsigned i = 0; i < 5; ++i)
        ASSERT_TRUE(PushBytes(&list, 3000 + 37 * (int)i, i));
    const std::vector<unsigned char> whole = Payload(list);
    for (int step : {1, 3, 4, 5, 7, 756, 4093}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        LcOpUndoBlockSink sink(&list, list.GetTail(), list.GetHead());
        std::vector<unsigned char> out;
        const unsigned char *block = nullptr;
        int size = 0;
        while (sink.ReadLock(&block, &size) && size > 0) {
            int taken = size < step ? size : step;
            out.insert(out.end(), block, block + taken);
            ASSERT_TRUE(sink.ReadProcess(taken));
        }
        ASSERT_EQ(out.size(), whole.size());
        EXPECT_TRUE(out == whole) << "first difference at "
                                  << std::mismatch(out.begin(), out.end(), whole.begin()).first - out.begin();
    }
}

TEST(UndoBlockList, CompressedStepsLargerThanTheInflaterBufferComeBackWhole)
{
    // Steps whose decompressed size passes 64 KiB, the block the inflater
    // hands out at once, and that compress well (the inflater then stops
    // within the compressed data's first block).
    struct Case
    {
        const char *name;
        int records;
        int size;
    } cases[] = {
        {"20 records of 4,000 bytes", 20, 4000}, {"16 records of 4,096 bytes", 16, 4096},
        {"50 records of 4,000 bytes", 50, 4000}, {"one record of 1 MiB", 1, 1 << 20},
        {"3 records of 70,000 bytes", 3, 70000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOpUndoBlockList context;
        for (int i = 0; i < c.records; ++i)
            ASSERT_TRUE(PushBytes(&context, c.size, (unsigned)i, (unsigned)i));
        LcOpUndoBlockList stack;
        ASSERT_TRUE(stack.PushCompressed(nullptr, &context, "Edit"));
        ASSERT_LT(stack.GetSize(), context.GetSize() / 8) << "the step compresses well";
        LcOpUndoBlockList copy;
        ASSERT_TRUE(stack.ReadCompressed(nullptr, &copy));
        EXPECT_EQ(copy.GetSize(), context.GetSize());
        EXPECT_TRUE(Payload(copy) == Payload(context));
        ASSERT_EQ(copy.GetNumRecords(), c.records);
        for (int i = 0; i < c.records; ++i) {
            std::vector<unsigned char> a, b;
            ASSERT_TRUE(context.CopyLastRecordData(&a));
            ASSERT_TRUE(copy.CopyLastRecordData(&b));
            ASSERT_TRUE(a == b) << i;
            context.Pop();
            copy.Pop();
        }
    }
}

TEST(UndoBlockList, ElementRecordsReplayNewestFirst)
{
    KernelTestState state;
    TestViewElement::Require(state.Elements())->m_text = "before";
    LcOpUndoBlockList context;
    LcOpUndoWriteToken *token = context.BeginWrite(&state, LcOpElementRWContext::eACTION_DO);
    EXPECT_EQ(
        context.PushElement(token, TestViewElement::GetClass(), nullptr, LcOpState::eLOCK_PARTS, nullptr), 0)
        << "an absent element only with an element lock";
    EXPECT_TRUE(context.IsEmpty());
    ASSERT_TRUE(context.PushElement(token, TestViewElement::GetClass(),
                                    TestViewElement::Get(state.Elements()), LcOpState::eLOCK_PARTS, nullptr));
    ASSERT_TRUE(context.PushElement(token, TestCounterElement::GetClass(), nullptr, LcOpState::eLOCK_ELEMENT,
                                    nullptr));
    ASSERT_TRUE(context.EndWrite(token));
    EXPECT_EQ(context.GetNumRecords(), 3);

    TestViewElement::Get(state.Elements())->m_text = "after";
    TestCounterElement::Require(state.Elements())->m_count = 5;
    LcOpUndoReadToken *reader = context.BeginRead(&state, LcOpElementRWContext::eACTION_UNDO);
    ASSERT_NE(reader, nullptr);
    std::vector<const LcOpElementClass *> order;
    while (context.CanRead(reader)) {
        void *target = nullptr;
        LcOpState::LockType type = LcOpState::eLOCK_PARTS;
        const LcOpElementClass *c = context.ReadElementHdr(reader, &target, &type);
        ASSERT_NE(c, nullptr);
        order.push_back(c);
        ASSERT_TRUE(context.ReadElement(reader, &state.Elements(), c, target, type));
    }
    context.EndRead(reader);
    EXPECT_EQ(order, (std::vector<const LcOpElementClass *>{TestCounterElement::GetClass(),
                                                            TestViewElement::GetClass()}));
    EXPECT_EQ(TestCounterElement::Get(state.Elements()), nullptr) << "recorded as absent: deleted";
    EXPECT_EQ(TestViewElement::Get(state.Elements())->m_text, "before");
    EXPECT_EQ(context.GetSize(), 0u);
}

TEST(UndoBlockList, HeadersOutOfRangeAreRefused)
{
    KernelTestState state;
    const unsigned keys[] = {
        (6u << 16) | (unsigned)TestViewElement::GetClassIndex(), // lock type above 5
        (4u << 16) | (unsigned)TestViewElement::GetClassIndex(), // an event
        0xFFFFu,                                                 // no such class
    };
    for (unsigned key : keys) {
        LcOpUndoBlockList list;
        {
            LcOpUndoBlockSink sink(&list, 0);
            LcUWriteStream writer(&sink);
            ASSERT_TRUE(writer.Begin(0, 0));
            writer.WriteNat32(0); // the object table: no objects
            ASSERT_TRUE(writer.End());
            ASSERT_TRUE(sink.EndRecord(0));
        }
        {
            LcOpUndoBlockSink sink(&list, 0);
            LcUWriteStream writer(&sink);
            ASSERT_TRUE(writer.Begin(0, 0));
            writer.WriteNat32(key);
            ASSERT_TRUE(writer.End());
            ASSERT_TRUE(sink.EndRecord(0));
        }
        // The object table is the last record written: swap the order by
        // writing the key first in a fresh list.
        LcOpUndoBlockList ordered;
        for (unsigned word : {key, 0u}) {
            LcOpUndoBlockSink sink(&ordered, 0);
            LcUWriteStream writer(&sink);
            ASSERT_TRUE(writer.Begin(0, 0));
            writer.WriteNat32(word);
            ASSERT_TRUE(writer.End());
            ASSERT_TRUE(sink.EndRecord(0));
        }
        LcOpUndoReadToken *reader = ordered.BeginRead(&state, LcOpElementRWContext::eACTION_UNDO);
        ASSERT_NE(reader, nullptr);
        ASSERT_TRUE(ordered.CanRead(reader));
        void *target = nullptr;
        LcOpState::LockType type;
        EXPECT_EQ(ordered.ReadElementHdr(reader, &target, &type), nullptr) << std::hex << key;
        ordered.EndRead(reader);
    }
}

// A context of three view-element records ("first", "second", "third",
// newest last) whose middle record is damaged in place, read back through
// one token: the newest record reads whole, the damaged one fails with the
// status of the read that met the damage, and reading it again gives the
// same failure, as its read begins afresh each time.
TEST(UndoBlockList, ADamagedRecordAmongOthersFailsWithTheStatusOfItsRead)
{
    // The text's length that reaches one byte past the record's trailer.
    constexpr unsigned kPastTheRecord = 0xFFFFFFFFu;
    struct Case
    {
        const char *name;
        // Where the damage goes: the key, or the text's length word.
        int at_key;
        unsigned word;
        // The header read, the contents read and the stream's status then.
        int header;
        int contents;
        LcUStream::ErrorId status;
    } cases[] = {
        {"intact", 0, 6, 1, 1, LcUStream::eNO_ERROR},
        {"a text longer than the record", 0, 1000, 1, 0, LcUStream::eEND_OF_DATA},
        {"a text one byte past the record", 0, kPastTheRecord, 1, 0, LcUStream::eEND_OF_DATA},
        {"a negative text length", 0, 0xFFFFFFF0u, 1, 0, LcUStream::ePARSE_ERROR},
        {"a key of no class", 1, 0xFFFFu, 0, 0, LcUStream::eNO_ERROR},
        {"a key of an unknown lock type", 1, (7u << 16) | (unsigned)TestViewElement::GetClassIndex(), 0, 0,
         LcUStream::eNO_ERROR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KernelTestState state;
        TestViewElement *view = TestViewElement::Require(state.Elements());
        LcOpUndoBlockList context;
        LcOpUndoWriteToken *token = context.BeginWrite(&state, LcOpElementRWContext::eACTION_DO);
        std::vector<LcOpUndoPos> ends;
        for (const char *text : {"first", "second", "third"}) {
            view->m_text = text;
            view->m_value = (double)ends.size() + 0.5;
            ASSERT_TRUE(context.PushElement(token, TestViewElement::GetClass(), view, LcOpState::eLOCK_PARTS,
                                            nullptr));
            ends.push_back(context.GetHead());
        }
        ASSERT_TRUE(context.EndWrite(token));
        ASSERT_EQ(ends[0].m_block, ends[1].m_block);
        // The middle record starts where the first ends (on 8 bytes).
        unsigned char *record = ends[0].m_block->At(ends[0].m_offset);
        unsigned char *end = ends[1].m_block->At(ends[1].m_offset);
        unsigned char *text = std::search(record, end, std::begin("second"), std::end("second") - 1);
        ASSERT_NE(text, end);
        unsigned char *damaged = c.at_key ? record : text - 4;
        unsigned length = 0;
        std::memcpy(&length, text - 4, 4);
        ASSERT_EQ(length, 6u) << "the text's length word";
        unsigned word = c.word == kPastTheRecord ? (unsigned)(end - text) + 1 : c.word;
        std::memcpy(damaged, &word, 4);

        view->m_text = "now";
        LcOpUndoReadToken *reader = context.BeginRead(&state, LcOpElementRWContext::eACTION_UNDO);
        ASSERT_NE(reader, nullptr);
        void *target = nullptr;
        LcOpState::LockType type = LcOpState::eLOCK_PARTS;
        const LcOpElementClass *newest = context.ReadElementHdr(reader, &target, &type);
        ASSERT_EQ(newest, TestViewElement::GetClass());
        ASSERT_TRUE(context.ReadElement(reader, &state.Elements(), newest, target, type));
        EXPECT_EQ(view->m_text, "third");
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const LcOpElementClass *middle = context.ReadElementHdr(reader, &target, &type);
            EXPECT_EQ(middle != nullptr, c.header);
            if (middle) {
                EXPECT_EQ(context.ReadElement(reader, &state.Elements(), middle, target, type), c.contents);
            }
            EXPECT_EQ(reader->GetReadStream()->GetError(), c.status);
            if (c.contents)
                break;
            EXPECT_EQ(context.GetNumRecords(), 2) << "a record that fails stays";
        }
        if (c.contents) {
            EXPECT_EQ(view->m_text, "second");
            const LcOpElementClass *oldest = context.ReadElementHdr(reader, &target, &type);
            ASSERT_EQ(oldest, TestViewElement::GetClass());
            ASSERT_TRUE(context.ReadElement(reader, &state.Elements(), oldest, target, type));
            EXPECT_EQ(view->m_text, "first");
            EXPECT_EQ(view->m_value, 0.5);
            EXPECT_FALSE(context.CanRead(reader));
        }
        // Contents are read only after their record's header.
        EXPECT_EQ(context.ReadElement(reader, &state.Elements(), TestViewElement::GetClass(), nullptr,
                                      LcOpState::eLOCK_PARTS),
                  0);
        context.EndRead(reader);
    }
}

// One random edit of the test elements through the review state.
void RandomEdit(UndoKernel *kernel, std::mt19937 *random)
{
    switch ((*random)() % 7) {
    case 0: {
        LcOpAutoLock lock(TestViewElement::GetClass(), kernel, 0);
        TestViewElement *e = TestViewElement::Edit(kernel, lock);
        e->m_value = (double)((*random)() % 1000) / 8.0;
        e->m_text = std::string((*random)() % 40, (char)('a' + (*random)() % 26));
        break;
    }
    case 1: {
        LcOpAutoLock lock(TestViewElement::GetClass(), kernel, 0);
        TestViewElement::Delete(kernel, lock);
        break;
    }
    case 2: {
        LcOpAutoLock lock(TestCounterElement::GetClass(), kernel, 0);
        TestCounterElement::Edit(kernel, lock)->m_count += (*random)() % 100;
        break;
    }
    case 3: {
        LcOpAutoLock lock(TestCounterElement::GetClass(), kernel, 0);
        TestCounterElement::Delete(kernel, lock);
        break;
    }
    case 4: {
        LcOpAutoLock lock(TestShadowElement::GetClass(), kernel, 0);
        std::vector<unsigned char> &bytes = TestShadowElement::Edit(kernel, lock)->m_bytes;
        bytes.resize((*random)() % 9000);
        for (unsigned char &b : bytes)
            b = (unsigned char)(*random)();
        break;
    }
    case 5: {
        // Two changes in one step.
        kernel->BeginEdit("Pair");
        for (int i = 0; i < 2; ++i) {
            LcOpAutoLock lock(TestViewElement::GetClass(), kernel, 0);
            TestViewElement::Edit(kernel, lock)->m_text += (char)('A' + i);
        }
        kernel->EndEdit();
        break;
    }
    default: {
        const TestListElement *list = TestListElement::Get(kernel);
        int size = list ? (int)list->m_values.size() : 0;
        if (!list) {
            LcOpAutoLock lock(TestListElement::GetClass(), kernel, 0);
            TestListElement::Edit(kernel, lock);
            break;
        }
        if (size > 0 && (*random)() % 3 == 0)
            list->Request(TestListDelta::eREMOVE, (int)((*random)() % (unsigned)size), 0);
        else
            list->Request(TestListDelta::eINSERT, (int)((*random)() % (unsigned)(size + 1)),
                          (int)(*random)());
        EXPECT_EQ(LcOpDeltaElement::CommitDelta(kernel, TestListElement::GetClassIndex()), 1);
        break;
    }
    }
}

TEST(UndoRoad, AThousandEditsUndoToTheStartAndRedoToTheEnd)
{
    UndoKernel kernel(1u << 30);
    {
        LcOpAutoLock lock(TestShadowElement::GetClass(), &kernel, 0x1000);
        TestShadowElement::Edit(&kernel, lock);
    }
    const std::vector<unsigned char> start = kernel.Dump();
    std::mt19937 random(2024);
    std::vector<std::vector<unsigned char>> history{start};
    for (int i = 0; i < 1000; ++i) {
        RandomEdit(&kernel, &random);
        history.push_back(kernel.Dump());
    }
    ASSERT_EQ(kernel.m_failures, 0);
    const std::vector<unsigned char> end = kernel.Dump();
    ASSERT_NE(start, end);
    int undone = 0;
    while (kernel.Undo()) {
        ++undone;
        ASSERT_TRUE(kernel.Dump() == history[1000 - (size_t)undone]) << "each undo goes back one step";
    }
    EXPECT_EQ(undone, 1000);
    EXPECT_TRUE(kernel.Dump() == start) << "undo all gives the start, byte for byte";
    int redone = 0;
    while (kernel.Redo())
        ++redone;
    EXPECT_EQ(redone, 1000);
    EXPECT_TRUE(kernel.Dump() == end) << "redo all gives the end";
    EXPECT_EQ(kernel.m_failures, 0);
}

TEST(UndoRoad, TheBufferSizeIsKept)
{
    const unsigned buffer = 40000;
    UndoKernel kernel(buffer);
    {
        LcOpAutoLock lock(TestShadowElement::GetClass(), &kernel, 0x1000);
        TestShadowElement::Edit(&kernel, lock);
    }
    std::mt19937 random(99);
    std::vector<std::vector<unsigned char>> history{kernel.Dump()};
    for (int i = 0; i < 300; ++i) {
        RandomEdit(&kernel, &random);
        history.push_back(kernel.Dump());
        EXPECT_LE(kernel.m_undo.GetSize() + kernel.m_redo.GetSize(), buffer) << i;
    }
    int undone = 0;
    while (kernel.Undo())
        ++undone;
    EXPECT_GT(undone, 0);
    EXPECT_LT(undone, 300) << "the oldest steps were trimmed";
    EXPECT_TRUE(kernel.Dump() == history[history.size() - 1 - (size_t)undone])
        << "the undo that remains goes back step by step";
}


TEST(UndoRoad, AStepOfSeveralHundredKilobytesUndoesAndRedoes)
{
    // A shadow element of 300,000 patterned bytes, then another: the second
    // step's context holds the first bytes, far more than 64 KiB inflated
    // from a few kilobytes.
    UndoKernel kernel(1u << 30);
    auto fill = [&kernel](unsigned seed) {
        LcOpAutoLock lock(TestShadowElement::GetClass(), &kernel, 0);
        std::vector<unsigned char> &bytes = TestShadowElement::Edit(&kernel, lock)->m_bytes;
        bytes.resize(300000);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = (unsigned char)(seed + i % 251);
    };
    const std::vector<unsigned char> start = kernel.Dump();
    fill(1);
    const std::vector<unsigned char> first = kernel.Dump();
    fill(2);
    const std::vector<unsigned char> second = kernel.Dump();
    ASSERT_EQ(kernel.m_failures, 0);
    ASSERT_EQ(kernel.m_undo.GetNumRecords(), 2);
    ASSERT_LT(kernel.m_undo.GetSize(), 65536u) << "both steps compress well";

    ASSERT_TRUE(kernel.Undo());
    EXPECT_TRUE(kernel.Dump() == first);
    ASSERT_TRUE(kernel.Undo());
    EXPECT_TRUE(kernel.Dump() == start);
    EXPECT_FALSE(kernel.Undo());
    ASSERT_TRUE(kernel.Redo());
    EXPECT_TRUE(kernel.Dump() == first);
    ASSERT_TRUE(kernel.Redo());
    EXPECT_TRUE(kernel.Dump() == second) << "the history was kept whole";
    EXPECT_EQ(kernel.m_failures, 0);
}

} // namespace
