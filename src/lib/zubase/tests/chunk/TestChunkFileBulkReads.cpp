// Long arrays in chunk files: arrays of every width that span many of the
// container's 64 KB blocks, starting anywhere in a block, read back exactly
// (into the caller's array or taken in place), in every stream form, through
// memory and stdio backings, with filters and encipherment, and cut off
// anywhere by a short file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "ChunkTestUtil.h"
#include "chunk/LcUChunkFileHandle.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

class ChunkFileBulkReads : public ::testing::Test
{
protected:
    void SetUp() override { LcUChunkStream::Initialise(); }
    void TearDown() override { LcUChunkStream::Terminate(); }
};

// The arrays one chunk holds: a few bytes that shift where the arrays start
// in a block, then one array of every width, each followed by a sentinel so
// that a reader left at the wrong place is seen.
struct BulkData
{
    std::vector<unsigned char> lead;
    std::vector<unsigned char> nat8;
    std::vector<short> int16;
    std::vector<int> int32;
    std::vector<std::uint64_t> nat64;
    std::vector<double> doubles;
    std::vector<float> singles;
};

constexpr int kSentinel = 0x5e17e1;

BulkData MakeBulk(size_t lead, size_t count)
{
    BulkData d;
    for (size_t i = 0; i < lead; ++i)
        d.lead.push_back((unsigned char)(0xa0 + i));
    for (size_t i = 0; i < count; ++i) {
        d.nat8.push_back((unsigned char)(i * 131 + 7));
        d.int16.push_back((short)(i * 2654435761u >> 7));
        d.int32.push_back((int)(i * 2654435761u) | 1);
        d.nat64.push_back(0x9e3779b97f4a7c15ull * (i + 1));
        d.doubles.push_back((double)i * 0.37 - 1e6);
        d.singles.push_back((float)i * 1.5f + 0.25f);
    }
    return d;
}

class BulkWriteChunk : public LcUWriteChunk
{
public:
    BulkWriteChunk(LcUWriteChunkStream *container, const char *name, const BulkData *data,
                   TestXorFilter *filter, const char *key)
        : LcUWriteChunk(container, name), m_data(data)
    {
        if (filter)
            ConfigStream()->AddActiveFilter(filter);
        if (key)
            SetEncryptKey(key);
    }
    int WriteContents(LcUWriteStream *s) override
    {
        const BulkData &d = *m_data;
        s->WriteNat8Array(d.lead.data(), (long)d.lead.size());
        s->WriteNat8Array(d.nat8.data(), (long)d.nat8.size());
        s->WriteInt32(kSentinel);
        s->WriteInt16Array(d.int16.data(), (long)d.int16.size());
        s->WriteInt32(kSentinel);
        s->WriteInt32Array(d.int32.data(), (long)d.int32.size());
        s->WriteInt32(kSentinel);
        s->WriteNat64Array(d.nat64.data(), (long)d.nat64.size());
        s->WriteInt32(kSentinel);
        s->WriteDoubleArray(d.doubles.data(), (long)d.doubles.size());
        s->WriteInt32(kSentinel);
        s->WriteSingleArray(d.singles.data(), (long)d.singles.size());
        s->WriteInt32(kSentinel);
        return !s->IsError();
    }

private:
    const BulkData *m_data;
};

void AppendBytes(const unsigned char *bytes, long size, void *to)
{
    static_cast<std::vector<unsigned char> *>(to)->insert(
        static_cast<std::vector<unsigned char> *>(to)->end(), bytes, bytes + size);
}

// Reads what BulkWriteChunk wrote, expecting data; the byte array either into
// an array or in place.
class BulkReadChunk : public LcUReadChunk
{
public:
    BulkReadChunk(LcUReadChunkStream *container, const char *name, const BulkData *data, int inPlace)
        : LcUReadChunk(container, name), m_data(data), m_in_place(inPlace)
    {}
    int ReadContents(LcUReadStream *s) override
    {
        const BulkData &d = *m_data;
        std::vector<unsigned char> lead(d.lead.size());
        s->ReadNat8Array(lead.data(), (long)lead.size());
        EXPECT_EQ(lead, d.lead);
        std::vector<unsigned char> nat8;
        if (m_in_place) {
            s->ReadNat8ArrayInPlace((long)d.nat8.size(), AppendBytes, &nat8);
        } else {
            nat8.resize(d.nat8.size());
            s->ReadNat8Array(nat8.data(), (long)nat8.size());
        }
        EXPECT_TRUE(nat8 == d.nat8);
        EXPECT_EQ(s->ReadInt32(), kSentinel);
        std::vector<short> int16(d.int16.size());
        s->ReadInt16Array(int16.data(), (long)int16.size());
        EXPECT_TRUE(int16 == d.int16);
        EXPECT_EQ(s->ReadInt32(), kSentinel);
        std::vector<int> int32(d.int32.size());
        s->ReadInt32Array(int32.data(), (long)int32.size());
        EXPECT_TRUE(int32 == d.int32);
        EXPECT_EQ(s->ReadInt32(), kSentinel);
        std::vector<std::uint64_t> nat64(d.nat64.size());
        s->ReadNat64Array(nat64.data(), (long)nat64.size());
        EXPECT_TRUE(nat64 == d.nat64);
        EXPECT_EQ(s->ReadInt32(), kSentinel);
        std::vector<double> doubles(d.doubles.size());
        s->ReadDoubleArray(doubles.data(), (long)doubles.size());
        if (s->IsAscii()) {
            size_t near = 0;
            while (near < doubles.size() &&
                   std::fabs(doubles[near] - d.doubles[near]) <= 1e-9 * std::fabs(d.doubles[near]))
                ++near;
            EXPECT_EQ(near, doubles.size());
        } else {
            EXPECT_TRUE(doubles == d.doubles);
        }
        EXPECT_EQ(s->ReadInt32(), kSentinel);
        std::vector<float> singles(d.singles.size());
        s->ReadSingleArray(singles.data(), (long)singles.size());
        EXPECT_TRUE(singles == d.singles);
        EXPECT_EQ(s->ReadInt32(), kSentinel);
        m_read = !s->IsError();
        return m_read;
    }
    int m_read = 0;

private:
    const BulkData *m_data;
    int m_in_place;
};

struct BulkDoc
{
    int ascii = 0;
    int debug = 0;
    int filtered = 0;
    const char *key = nullptr;
};

class BulkReader : public LcUReadChunkStream
{
public:
    BulkReader(LcUChunkFile *file, const BulkData *data, const BulkDoc &doc, int inPlace)
        : LcUReadChunkStream(file), m_data(data), m_doc(doc), m_in_place(inPlace)
    {
        ConfigStream()->AddAvailableFilter(&m_filter);
    }
    LcUReadChunk *CreateChunk(const char *name) override
    {
        BulkReadChunk *chunk = new BulkReadChunk(this, name, m_data, m_in_place);
        if (m_doc.key) {
            chunk->SetEncryptKey(m_doc.key);
            // An enciphered chunk shares the directory's configuration, so
            // its other filter is the reader's to set up.
            if (m_doc.filtered)
                chunk->ConfigStream()->AddActiveFilter(&m_filter);
        }
        return chunk;
    }
    BulkReadChunk *Chunk(int i) { return static_cast<BulkReadChunk *>(GetChunk(i)); }

private:
    const BulkData *m_data;
    BulkDoc m_doc;
    int m_in_place;
    TestXorFilter m_filter;
};

int WriteBulk(LcUChunkFile *file, const BulkData &data, const BulkDoc &doc)
{
    TestXorFilter filter;
    LcUWriteChunkStream writer(file);
    writer.SetVersion(LcUChunkStream::eVERSION_2);
    writer.ConfigStream()->SetAscii(doc.ascii);
    writer.ConfigStream()->SetDebug(doc.debug);
    writer.ConfigStream()->SetDouble(1);
    new BulkWriteChunk(&writer, "bulk", &data, doc.filtered ? &filter : nullptr, doc.key);
    int ok = writer.Write(nullptr);
    EXPECT_EQ(writer.GetError(), 0);
    return ok;
}

std::string WriteBulkBytes(const BulkData &data, const BulkDoc &doc)
{
    LcUChunkFileBuffer buffer;
    if (!WriteBulk(&buffer, data, doc))
        return std::string();
    return BufferBytes(buffer, buffer.GetFilePtr());
}

// Reads the document's one chunk; the container's error, 0 on success.
int ReadBulk(LcUChunkFile *file, const BulkData &data, const BulkDoc &doc, int inPlace, int *read = nullptr)
{
    BulkReader reader(file, &data, doc, inPlace);
    if (!reader.ReadContents())
        return reader.GetError() ? reader.GetError() : -1;
    int ok = reader.ReadChunk(0, nullptr);
    if (read)
        *read = reader.Chunk(0)->m_read;
    return ok ? 0 : reader.GetError();
}

} // namespace

// Arrays from a few bytes to several blocks long, starting at several places
// in a block, in binary and text, with debug tokens, through a filter and
// enciphered: every value and every sentinel reads back.
TEST_F(ChunkFileBulkReads, ArraysAcrossBlocksReadBackExactly)
{
    const BulkDoc kDocs[] = {
        {0, 0, 0, nullptr}, {0, 1, 0, nullptr}, {1, 0, 0, nullptr},
        {0, 0, 1, nullptr}, {0, 0, 0, "key"},   {0, 0, 1, "key"},
    };
    const size_t kCounts[] = {1, 20000, 65537, 2 * 65536 + 5};
    const size_t kLeads[] = {0, 3};
    for (const BulkDoc &doc : kDocs) {
        for (size_t count : kCounts) {
            for (size_t lead : kLeads) {
                // A text value takes several bytes, so 20000 of them span
                // blocks; binary arrays need more. Enciphered chunks never
                // read straight from the file: shorter arrays show that.
                if (((count > 20000) == (doc.ascii != 0) && count != 1) || (doc.key && count > 65537))
                    continue;
                SCOPED_TRACE(testing::Message()
                             << "ascii " << doc.ascii << " debug " << doc.debug << " filtered "
                             << doc.filtered << " key " << (doc.key ? 1 : 0) << " count " << count << " lead "
                             << lead);
                BulkData data = MakeBulk(lead, count);
                std::string bytes = WriteBulkBytes(data, doc);
                ASSERT_FALSE(bytes.empty());
                for (int inPlace : {0, 1}) {
                    LcUChunkFileBuffer file;
                    ASSERT_TRUE(file.Assign((const std::uint8_t *)bytes.data(), (std::uint32_t)bytes.size()));
                    int read = 0;
                    EXPECT_EQ(ReadBulk(&file, data, doc, inPlace, &read), 0) << "in place " << inPlace;
                    EXPECT_TRUE(read);
                }
            }
        }
    }
}

// The same through a real file read with stdio.
TEST_F(ChunkFileBulkReads, StdioBackingReadsLongArrays)
{
    char dir[] = "/tmp/tkbulkXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/bulk.tkc";
    BulkData data = MakeBulk(5, 5 * 65536 + 3);
    const BulkDoc doc;
    FILE *f = fopen(path.c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    {
        LcUChunkFileHandle file(f);
        EXPECT_EQ(WriteBulk(&file, data, doc), 1);
    }
    for (int inPlace : {0, 1}) {
        rewind(f);
        LcUChunkFileHandle file(f);
        int read = 0;
        EXPECT_EQ(ReadBulk(&file, data, doc, inPlace, &read), 0) << inPlace;
        EXPECT_TRUE(read);
    }
    fclose(f);
    unlink(path.c_str());
    rmdir(dir);
}

// A file cut anywhere inside a long Int32 array: the chunk fails with the
// stream's end of data, every value wholly inside the file is kept and every
// other one is zero, whether the cut falls in the first block, in a block
// read straight into the array or inside a value.
TEST_F(ChunkFileBulkReads, FileCutInsideAnArrayKeepsWholeValuesOnly)
{
    const long kCount = 4 * 65536 / 4 + 100;
    std::vector<int> values((size_t)kCount);
    for (long i = 0; i < kCount; ++i)
        values[(size_t)i] = (int)(i + 1);

    class Int32Chunk : public LcUWriteChunk
    {
    public:
        Int32Chunk(LcUWriteChunkStream *c, const std::vector<int> *v) : LcUWriteChunk(c, "ints"), m_v(v) {}
        int WriteContents(LcUWriteStream *s) override
        {
            s->WriteInt32Array(m_v->data(), (long)m_v->size());
            return !s->IsError();
        }
        const std::vector<int> *m_v;
    };
    class Int32Read : public LcUReadChunk
    {
    public:
        Int32Read(LcUReadChunkStream *c, const char *name, long count)
            : LcUReadChunk(c, name), m_got((size_t)count, -1)
        {}
        int ReadContents(LcUReadStream *s) override
        {
            s->ReadInt32Array(m_got.data(), (long)m_got.size());
            m_error = s->GetError();
            return !s->IsError();
        }
        std::vector<int> m_got;
        int m_error = 0;
    };
    class Int32Reader : public LcUReadChunkStream
    {
    public:
        Int32Reader(LcUChunkFile *f, long count) : LcUReadChunkStream(f), m_count(count) {}
        LcUReadChunk *CreateChunk(const char *name) override { return new Int32Read(this, name, m_count); }
        long m_count;
    };

    LcUChunkFileBuffer out;
    {
        LcUWriteChunkStream writer(&out);
        writer.SetVersion(LcUChunkStream::eVERSION_2);
        new Int32Chunk(&writer, &values);
        ASSERT_EQ(writer.Write(nullptr), 1);
    }
    std::string bytes = BufferBytes(out, out.GetFilePtr());
    // The array is the chunk's whole contents: find its first values.
    const char first[] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    size_t start = bytes.find(std::string(first, sizeof first));
    ASSERT_NE(start, std::string::npos);
    const size_t kCuts[] = {8,         65536 - 1,     65536,         65536 + 2, 2 * 65536 + 1,
                            3 * 65536, 3 * 65536 + 3, 4 * 65536 + 10};
    for (size_t cut : kCuts) {
        SCOPED_TRACE(testing::Message() << "cut " << cut);
        size_t end = start + cut;
        ASSERT_LT(end, bytes.size());
        // The directory and the table come before the contents; only the
        // file's end moves.
        LcUChunkFileBuffer file;
        ASSERT_TRUE(file.Assign((const std::uint8_t *)bytes.data(), (std::uint32_t)end));
        Int32Reader reader(&file, kCount);
        ASSERT_EQ(reader.ReadContents(), 1);
        EXPECT_EQ(reader.ReadChunk(0, nullptr), 0);
        EXPECT_EQ(reader.GetError(), LcUChunkStream::eCHUNK_ERROR);
        Int32Read *chunk = static_cast<Int32Read *>(reader.GetChunk(0));
        EXPECT_EQ(chunk->m_error, LcUStream::eEND_OF_DATA);
        long whole = (long)(cut / 4);
        for (long i = 0; i < kCount; ++i) {
            int expected = i < whole ? values[(size_t)i] : 0;
            if (chunk->m_got[(size_t)i] != expected) {
                ADD_FAILURE() << "value " << i << " is " << chunk->m_got[(size_t)i] << ", expected "
                              << expected;
                break;
            }
        }
    }
}
