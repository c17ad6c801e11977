// Element records: capture and apply, every format version of the record
// form (in place, archive objects shared between lists, the packed zlib
// form of old documents, inflated here by zlib itself), unknown classes,
// and truncated or damaged input.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "KernelTestState.h"
#include "RecordStreams.h"
#include "TestElements.h"
#include "element/LcOpBlockChain.h"
#include "path/LcOaTempPath.h"
#include "state/LcOpAutoLock.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"

namespace
{

// A root partition for the records' paths, held for one test.
struct Root
{
    Root() : partition(new LcOaPartition) { partition->Ref(); }
    ~Root() { partition->Unref(); }
    LcOaPartition *partition;
};

LcOpElementRecord *NewRecord(const std::vector<unsigned char> &bytes)
{
    LcOpElementList list;
    TestSerialElement::Require(list)->m_bytes = bytes;
    LcOpElementRecord *record = new LcOpElementRecord();
    record->Capture(nullptr, list, TestSerialElement::GetClassIndex());
    return record;
}

std::vector<unsigned char> Pattern(size_t n)
{
    std::vector<unsigned char> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = (unsigned char)(i * 7 + i / 253);
    return bytes;
}

// The shadow element a record applies into a fresh list.
std::vector<unsigned char> Applied(LcOpElementRecord *record)
{
    LcOpElementList list;
    if (!record || !record->Apply(nullptr, &list) || !TestSerialElement::Get(list))
        return {0xEE};
    return TestSerialElement::Get(list)->m_bytes;
}

TEST(ElementRecord, CaptureAndApplyIncludingAnAbsentElement)
{
    LcOpElementList list;
    TestSerialElement::Require(list)->m_bytes = {1, 2, 3};
    LcOpElementRecord *present = NewRecord({1, 2, 3});
    present->Ref();
    EXPECT_EQ(Applied(present), (std::vector<unsigned char>{1, 2, 3}));

    LcOpElementRecord *absent = new LcOpElementRecord();
    absent->Ref();
    absent->Capture(nullptr, LcOpElementList(), TestSerialElement::GetClassIndex());
    EXPECT_EQ(absent->GetElementIndex(), TestSerialElement::GetClassIndex());
    EXPECT_EQ(absent->GetElementCopy(), nullptr);
    EXPECT_EQ(absent->Apply(nullptr, &list), 1);
    EXPECT_EQ(TestSerialElement::Get(list), nullptr) << "an absent element's record deletes";

    // Through the state: the record's element comes for change under a
    // write lock on the class.
    KernelTestState state;
    {
        LcOpAutoLock lock(TestSerialElement::GetClass(), &state, 0);
        EXPECT_EQ(present->Apply(&state, lock), 1);
    }
    ASSERT_NE(TestSerialElement::Get(&state), nullptr);
    EXPECT_EQ(TestSerialElement::Get(&state)->m_bytes.size(), 3u);
    present->Unref();
    absent->Unref();
}

TEST(ElementRecord, EveryFormatVersionReadsBack)
{
    Root root;
    LcOpElementRecord *shared = NewRecord(Pattern(9000));
    LcOpElementRecord *small = NewRecord({9, 8, 7});
    LcOpElementRecord *none = new LcOpElementRecord();
    LcOpElementRecordList first, second;
    first.PushBack(shared);
    first.PushBack(none);
    second.PushBack(small);
    second.PushBack(shared);
    for (int version : {3, 5, 6, 20, 31, 32, 33, 36, 64, 65, (int)LcOaBase::eCURRENT_VERSION}) {
        std::vector<unsigned char> bytes = WriteRecordLists({&first, &second}, version, root.partition);
        ASSERT_FALSE(bytes.empty()) << version;
        std::vector<LcOpElementRecordList> back(2);
        int ok = 0;
        std::vector<int> answers = ReadRecordLists(bytes, root.partition, &back, &ok);
        EXPECT_TRUE(ok) << version;
        EXPECT_EQ(answers, (std::vector<int>{1, 1})) << version;
        ASSERT_EQ(back[0].Size(), 2) << version;
        ASSERT_EQ(back[1].Size(), 2) << version;
        EXPECT_EQ(Applied(back[0][0]), Pattern(9000)) << version;
        EXPECT_EQ(back[0][1]->GetElementIndex(), -1) << "a record without copy reads back empty";
        LcOpElementList target;
        EXPECT_EQ(back[0][1]->Apply((const LcOaPartition *)nullptr, &target), 0);
        EXPECT_EQ(Applied(back[1][0]), (std::vector<unsigned char>{9, 8, 7})) << version;
        if (version >= LcOpElementRecord::kObjectVersion) {
            EXPECT_EQ(back[0][0], back[1][1]) << "one shared record at " << version;
            EXPECT_EQ(back[0][0]->GetRefCount(), 2) << version;
        } else {
            EXPECT_NE(back[0][0], back[1][1]) << version;
        }
    }
}

// zlib's own inflate over a whole buffer.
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

TEST(ElementRecord, PackedBlocksAreOneZlibStreamOfTheCopy)
{
    Root root;
    LcOpElementRecord *record = NewRecord(Pattern(20000));
    record->Ref();
    LcUStreamBlockBuffer buffer;
    LcUWriteStream writer(&buffer);
    writer.SetFormatVersion(LcOpElementRecord::kPackedVersion);
    ASSERT_TRUE(writer.Begin(0, 0));
    {
        LcOpElementWriteContext context(&writer, LcOpElementRWContext::eACTION_TKF, nullptr, root.partition,
                                        nullptr);
        record->WriteContentsImplicit(&writer);
    }
    ASSERT_TRUE(writer.End());

    LcUReadStream reader(&buffer);
    ASSERT_TRUE(reader.Begin(0, 0));
    reader.SetCurrentReadVersion(LcOpElementRecord::kPackedVersion);
    LcUStringBuffer name;
    reader.ReadString(&name);
    EXPECT_STREQ(name.GetString(), "TestSerialElement");
    LcOaTempPath path;
    EXPECT_EQ(path.ReadContentsImplicit(root.partition, &reader, 0), LcOaBasePath::ImplicitExact);
    ASSERT_EQ(path.Size(), 1);
    EXPECT_EQ(path.GetTail(), root.partition);
    // The blocks, joined, inflate with zlib to the copy's own stream.
    std::vector<unsigned char> packed;
    for (;;) {
        int length = reader.ReadInt32();
        if (length <= 0 || reader.IsError())
            break;
        EXPECT_LE(length, 4064);
        std::vector<unsigned char> block((size_t)length);
        reader.ReadNat8Array(block.data(), length);
        packed.insert(packed.end(), block.begin(), block.end());
    }
    std::vector<unsigned char> inner = Inflate(packed);
    ASSERT_FALSE(inner.empty());
    LcUStreamBuffer innerBuffer;
    innerBuffer.SetBuffer(inner.data(), (int)inner.size(), LcUStreamBuffer::eHINT_COPY);
    LcUReadStream innerReader(&innerBuffer);
    ASSERT_TRUE(innerReader.Begin(0, 0));
    LcOpBlockChain chain;
    EXPECT_EQ(chain.Read(&innerReader), 1);
    EXPECT_EQ(chain.GetSize(), record->GetElementCopy()->EstimateWriteSize(nullptr, nullptr));
    record->Unref();
}

TEST(ElementRecord, AnUnknownClassStopsTheList)
{
    Root root;
    LcOpElementRecordList list;
    list.PushBack(NewRecord({1}));
    list.PushBack(NewRecord({2}));
    list.PushBack(NewRecord({3}));
    for (int version : {3, 32, (int)LcOaBase::eCURRENT_VERSION}) {
        std::vector<unsigned char> bytes = WriteRecordLists({&list}, version, root.partition);
        // The same bytes with the second record's class renamed to one
        // nobody registered.
        int seen = 0;
        for (size_t i = 0; i + 17 <= bytes.size(); ++i)
            if (std::equal(bytes.begin() + (long)i, bytes.begin() + (long)i + 17, "TestSerialElement") &&
                ++seen == 2)
                bytes[i] = 'X';
        ASSERT_EQ(seen, 3) << version;
        std::vector<LcOpElementRecordList> back(1);
        int ok = 1;
        std::vector<int> answers = ReadRecordLists(bytes, root.partition, &back, &ok);
        EXPECT_EQ(answers, (std::vector<int>{0})) << version;
        EXPECT_FALSE(ok) << version;
        EXPECT_EQ(back[0].Size(), 1) << "the error stops the reading after that record";
    }
}

TEST(ElementRecord, TruncatedAndDamagedInputIsRefusedCleanly)
{
    Root root;
    LcOpElementRecordList list;
    list.PushBack(NewRecord(Pattern(6000)));
    list.PushBack(NewRecord({4, 5}));
    for (int version : {3, 32, (int)LcOaBase::eCURRENT_VERSION}) {
        const std::vector<unsigned char> good = WriteRecordLists({&list}, version, root.partition);
        ASSERT_FALSE(good.empty());
        for (size_t cut = 0; cut < good.size(); cut += 1 + cut / 16) {
            std::vector<unsigned char> bytes(good.begin(), good.begin() + (long)cut);
            std::vector<LcOpElementRecordList> back(1);
            int ok = 1;
            ReadRecordLists(bytes, root.partition, &back, &ok);
            EXPECT_FALSE(ok) << "cut at " << cut << " of version " << version;
        }
        // One damaged byte. The archive's header line refuses the stream
        // at once: 16 in the stream's own words, 14 in the format word.
        // Packed copies (up to version 32) are checked by zlib, so any
        // damage to the body fails the read. A copy written in place has no
        // check of its own: the read either fails, or gives both records,
        // each applying to its bytes with at most the one damaged byte
        // changed, except that damage to the copy's own stream header makes
        // that copy refuse to apply.
        const std::string text(good.begin(), good.end());
        const size_t line = text.find('\n') + 1;
        // The format word follows the stream's five own words.
        size_t format = 0;
        for (int word = 0; word < 5; ++word)
            format = text.find(' ', format) + 1;
        const size_t inner = text.find("#LcUStream", line);
        const size_t innerEnd = inner == std::string::npos ? inner : text.find('\n', inner) + 1;
        const std::vector<std::vector<unsigned char>> want = {Pattern(6000), {4, 5}};
        int changed = 0;
        for (size_t at = 0; at < good.size(); at += 1 + at / 8) {
            SCOPED_TRACE(testing::Message() << "byte " << at << " of version " << version);
            std::vector<unsigned char> bytes = good;
            bytes[at] ^= 0x5A;
            LcUStreamBuffer buffer;
            buffer.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
            LcOaArchive archive(&buffer);
            LcOpElementReadContext context(archive.GetReadStream(), LcOpElementRWContext::eACTION_TKF,
                                           nullptr, root.partition, nullptr);
            std::vector<LcOpElementRecordList> back(1);
            const int begun = archive.BeginRead(0);
            const int answer = begun ? back[0].ReadContentsImplicit(archive.GetReadStream()) : 0;
            const int error = archive.GetReadStream()->GetError();
            const int ended = begun && archive.EndRead(1);
            if (at < line) {
                EXPECT_EQ(begun, 0);
                EXPECT_EQ(error,
                          at < format ? (int)LcUStream::ePARSE_ERROR : (int)LcUStream::eUNKNOWN_CONFIG);
                continue;
            }
            const bool read = answer == 1 && ended && error == 0;
            if (version <= LcOpElementRecord::kPackedVersion) {
                EXPECT_FALSE(read);
                continue;
            }
            if (!read)
                continue;
            ASSERT_EQ(back[0].Size(), 2);
            for (int i = 0; i < 2; ++i) {
                const std::vector<unsigned char> applied = Applied(back[0][i]);
                if (applied == std::vector<unsigned char>{0xEE}) {
                    EXPECT_TRUE(at >= inner && at < innerEnd) << "record " << i << " refused to apply";
                    continue;
                }
                ASSERT_EQ(applied.size(), want[(size_t)i].size()) << "record " << i;
                int differ = 0;
                for (size_t k = 0; k < applied.size(); ++k)
                    differ += applied[k] != want[(size_t)i][k];
                EXPECT_LE(differ, 1) << "record " << i;
                changed += differ;
            }
        }
        // Damage to a copy written in place shows in its bytes.
        if (version > LcOpElementRecord::kPackedVersion) {
            EXPECT_GT(changed, 10);
        }
    }
}

} // namespace
