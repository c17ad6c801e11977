// The byte layout of the undo lists on this build: blocks whose first word
// (the link of the 32-bit layout) is kept out of the byte image, records
// closed by 8-byte trailers at fixed offsets, trailers of compressed steps
// that may end a block, the count by which the undo buffer is measured, and
// trimming, dropping and restoring at those offsets.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernel/LcOpKernel.h"
#include "scene/LcOaGroup.h"
#include "undo/LcOpUndoBlockList.h"
#include "undo/LcOpUndoBlockSink.h"
#include "undo/LcOpUndoReadToken.h"
#include "undo/LcOpUndoWriteToken.h"
#include "appearance/ZuglMaterial.h"

namespace
{

struct Trailer
{
    unsigned data, size, offset;
};

Trailer TrailerAt(const LcOpUndoBlock *block, int at)
{
    unsigned short data, size;
    unsigned offset;
    std::memcpy(&data, block->At(at), 2);
    std::memcpy(&size, block->At(at + 2), 2);
    std::memcpy(&offset, block->At(at + 4), 4);
    return Trailer{data, size, offset};
}

// One record of exactly n content bytes (values from seed), written
// straight through the sink as a stream would, closed with the tag.
int PushContent(LcOpUndoBlockList *list, int n, unsigned char seed, unsigned tag = 0)
{
    LcOpUndoBlockSink sink(list, 0);
    if (!sink.WriteBegin(nullptr))
        return 0;
    for (int done = 0; done < n;) {
        unsigned char *room = nullptr;
        int size = 0;
        if (!sink.WriteLock(&room, &size) || size <= 0)
            return 0;
        int step = n - done < size ? n - done : size;
        for (int i = 0; i < step; ++i)
            room[i] = (unsigned char)(seed + done + i);
        sink.WriteProcess(step);
        done += step;
    }
    return sink.EndRecord(tag);
}

std::vector<unsigned char> LastContent(const LcOpUndoBlockList &list)
{
    std::vector<unsigned char> data;
    list.CopyLastRecordData(&data);
    return data;
}

TEST(UndoStorage, TheFirstWriteOpensOneBlock)
{
    LcOpUndoBlockList list;
    LcOpUndoBlockSink sink(&list, 0);
    ASSERT_EQ(sink.WriteBegin(nullptr), 1);
    unsigned char *room = nullptr;
    int size = 0;
    ASSERT_EQ(sink.WriteLock(&room, &size), 1);
    const LcOpUndoBlock *block = list.GetHead().m_block;
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->m_older, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block->At(0)) % 8, 0u);
    EXPECT_EQ(list.GetTail().m_offset, 4) << "the oldest position";
    EXPECT_EQ(block->ReadWord(4), 0u);
    EXPECT_EQ(room, block->At(8));
    EXPECT_EQ(size, 4056);
    sink.WriteProcess(0);
}

TEST(UndoStorage, RecordsAndTrailersAtTheirOffsets)
{
    // One record of 40 bytes: bytes 8 to 47, trailer 48 to 55.
    LcOpUndoBlockList one;
    ASSERT_EQ(PushContent(&one, 40, 1), 1);
    const LcOpUndoBlock *b = one.GetHead().m_block;
    EXPECT_EQ(one.GetHead().m_offset, 56);
    EXPECT_EQ(b->At(8)[0], 1);
    EXPECT_EQ(b->At(47)[0], 40);
    Trailer t = TrailerAt(b, 48);
    EXPECT_EQ(t.data, 0u);
    EXPECT_EQ(t.size, 8u);
    EXPECT_EQ(t.offset, 52u);
    EXPECT_EQ(one.GetSize(), 48u);

    // Content that ends at byte 4064: the fill word, then the trailer at
    // bytes 8 to 15 of a new block.
    LcOpUndoBlockList full;
    ASSERT_EQ(PushContent(&full, 40, 1), 1);
    ASSERT_EQ(PushContent(&full, 4064 - 56, 2, 0), 1);
    const LcOpUndoBlock *first = full.GetHead().m_block->m_older;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ReadWord(4064), 0u);
    EXPECT_EQ(full.GetHead().m_offset, 16);
    t = TrailerAt(full.GetHead().m_block, 8);
    EXPECT_EQ(t.size, 16u);
    EXPECT_EQ(t.offset, 4068u - 56 + 12);
    EXPECT_EQ(LastContent(full).size(), 4064u - 56) << "found by walking back into the older block";
    full.Pop();
    EXPECT_EQ(full.GetNumBlocks(), 1);
    EXPECT_EQ(full.GetHead().m_offset, 56) << "the end is back at the record's first byte";
}

TEST(UndoStorage, ACompressedTrailerMayEndTheBlock)
{
    LcOpUndoBlockList list;
    ASSERT_EQ(PushContent(&list, 40, 1), 1);
    // A compressed step whose content ends at byte 4059: one zero byte,
    // then the trailer in bytes 4060 to 4067.
    ASSERT_EQ(PushContent(&list, 4059 - 56, 3, 7), 1);
    const LcOpUndoBlock *b = list.GetHead().m_block;
    EXPECT_EQ(list.GetNumBlocks(), 1);
    EXPECT_EQ(list.GetHead().m_offset, 4068);
    EXPECT_EQ(b->At(4059)[0], 0);
    Trailer t = TrailerAt(b, 4060);
    EXPECT_EQ(t.data, 7u);
    EXPECT_EQ(t.size, 9u);
    EXPECT_EQ(t.offset, 4068u - 56);
    EXPECT_EQ(LastContent(list).size(), 4059u - 56);
    EXPECT_EQ(list.GetNumRecords(), 2);
    EXPECT_EQ(list.GetSize(), 4068u - 8);

    // The next record begins in a new block, counted from its byte 4; the
    // word before it stays the trailer's length.
    ASSERT_EQ(PushContent(&list, 16, 4), 1);
    ASSERT_EQ(list.GetNumBlocks(), 2);
    EXPECT_EQ(b->ReadWord(4064), 4068u - 56);
    t = TrailerAt(list.GetHead().m_block, 24);
    EXPECT_EQ(t.offset, 28u);
    EXPECT_EQ(list.GetNumRecords(), 3);
    // The count leaves out the last word of the older block's trailer.
    EXPECT_EQ(list.GetSize(), 4064u - 8 + 24);
    list.Pop();
    EXPECT_EQ(list.GetNumBlocks(), 1);
    EXPECT_EQ(list.GetHead().m_block, b);
    EXPECT_EQ(list.GetHead().m_offset, 4068);
    EXPECT_EQ(LastContent(list).size(), 4059u - 56);

    // Trimming walks over the block boundary the same way.
    ASSERT_EQ(PushContent(&list, 16, 4), 1);
    unsigned all = list.GetSize();
    EXPECT_EQ(list.LimitSize(all), all);
    EXPECT_EQ(list.GetNumRecords(), 3);
    EXPECT_EQ(list.LimitSize(all - 48), 24u + 4056 - 48);
    EXPECT_EQ(list.GetNumRecords(), 2);
    EXPECT_EQ(list.GetSize(), 24u + 4056 - 48);
    EXPECT_EQ(list.LimitSize(100), 24u);
    EXPECT_EQ(list.GetNumRecords(), 1);
    EXPECT_EQ(list.GetNumBlocks(), 1);
    EXPECT_EQ(list.GetSize(), 24u);
    list.Pop();
    EXPECT_TRUE(list.IsEmpty());
}

TEST(UndoStorage, CountsAndTrimsOfThreeRecords)
{
    const struct
    {
        unsigned limit;
        unsigned kept;
        int records;
    } cases[] = {
        {144, 144, 3}, {1000, 144, 3}, {143, 104, 2}, {104, 104, 2}, {100, 56, 1}, {56, 56, 1}, {50, 0, 0},
    };
    for (const auto &c : cases) {
        LcOpUndoBlockList list;
        for (int n : {32, 40, 48})
            ASSERT_EQ(PushContent(&list, n, (unsigned char)n), 1);
        EXPECT_EQ(list.GetSize(), 144u);
        EXPECT_EQ(list.LimitSize(c.limit), c.kept) << c.limit;
        EXPECT_EQ(list.GetSize(), c.kept) << c.limit;
        EXPECT_EQ(list.GetNumRecords(), c.records) << c.limit;
        if (c.records == 1) {
            EXPECT_EQ(list.GetTail().m_offset, 96) << "the oldest position is the kept record's first byte";
            EXPECT_EQ(LastContent(list).size(), 48u);
        }
        EXPECT_EQ(list.IsEmpty(), c.records == 0) << c.limit;
        for (int i = 0; i < c.records; ++i)
            list.Pop();
        EXPECT_TRUE(list.IsEmpty()) << "popped down to its oldest position, the list frees its block";
    }
}

TEST(UndoStorage, ReadingHandsOutTheWrittenAreasAndStopsAtTheEnd)
{
    LcOpUndoBlockList list;
    ASSERT_EQ(PushContent(&list, 5000, 9), 1);
    LcOpUndoBlockSink sink(&list, list.GetTail(), list.GetHead());
    ASSERT_EQ(sink.ReadBegin(nullptr), 1);
    std::vector<unsigned char> read;
    const unsigned char *block = nullptr;
    int size = 0;
    while (sink.ReadLock(&block, &size) == 1 && size > 0) {
        read.insert(read.end(), block, block + size);
        sink.ReadProcess(size);
    }
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(read.size(), list.GetSize());
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(read[(size_t)i], (unsigned char)(9 + i)) << i;
}

TEST(UndoStorage, ObjectTablesListEachObjectOnce)
{
    LcOpKernel::Initialise();
    {
        LcOpKernel kernel;
        LcOaGroup *group = new LcOaGroup;
        group->Ref();
        ZuglMaterial *material = new ZuglMaterial;
        material->Ref();
        for (int damaged = 0; damaged < 2; ++damaged) {
            LcOpUndoBlockList list;
            LcOpUndoWriteToken *token = list.BeginWrite(&kernel, LcOpElementRWContext::eACTION_DO);
            EXPECT_EQ(token->WriteBase(group), 0u);
            EXPECT_EQ(token->WriteBase(group), 0u);
            EXPECT_EQ(group->GetCount(), 2) << "the table holds one reference";
            EXPECT_EQ(token->WriteOgl(material), 1u);
            EXPECT_EQ(material->GetRefCount(), 2u);
            ASSERT_EQ(list.EndWrite(token), 1);
            EXPECT_EQ(group->GetCount(), 1) << "released once written";
            EXPECT_EQ(material->GetRefCount(), 1u);
            if (damaged) {
                // The table claims a third object that is not there.
                LcOpUndoBlock *first = list.GetTail().m_block;
                ASSERT_EQ(first->ReadWord(8), 2u);
                first->WriteWord(8, 3);
            }
            LcOpUndoReadToken *read = list.BeginRead(&kernel, LcOpElementRWContext::eACTION_UNDO);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->GetNumObjects(), damaged ? 0 : 2);
            EXPECT_EQ(read->ReadBase(0) != nullptr, !damaged);
            EXPECT_EQ(read->ReadOgl(1) != nullptr, !damaged);
            EXPECT_EQ(read->ReadBase(2), nullptr);
            EXPECT_EQ(read->ReadOgl(2), nullptr);
            EXPECT_FALSE(list.CanRead(read)) << "the table was the only record";
            list.EndRead(read);
            EXPECT_TRUE(list.IsEmpty() || list.GetSize() == 0);
        }
        group->Unref();
        material->Unref();
    }
    LcOpKernel::Terminate();
}

} // namespace
