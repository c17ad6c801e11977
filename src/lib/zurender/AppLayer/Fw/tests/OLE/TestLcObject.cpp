// The entity object of clipboard and drag data: what a written object
// holds, round trips of whole entities and headers, and damaged bytes,
// each refused with its reason and nothing left behind.
#include "FwTestSupport.h"

#include "Utils/LfEntityHelpers.h"

#include "OLE/LcObject.h"
#include "OLE/LcOleEntityKeys.h"
#include "sn_api.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Writes three named entities as LcObject bytes, reads them back, and then damages the bytes at
// known offsets to see which error each damage gives. Written() supplies the good stream, and the
// two word helpers look into it or patch it in this machine's byte order. A successful read
// creates entities of its own, so each one is followed by DestroyEntities(), while a refused read
// must leave its result list empty. The fixture destroys every entity in m_entities at the end, so
// a test that destroys one itself must also take it out of there.
uint32_t U32At(const QByteArray &bytes, int at)
{
    uint32_t v = 0;
    std::memcpy(&v, bytes.constData() + at, 4);
    return v;
}

// memcpy is used because fields such as the data length at 18 do not lie on a multiple of four.
// The non-const data() detaches the array first, so patching a copy leaves the good bytes it was
// copied from unchanged.
void SetU32At(QByteArray *bytes, int at, uint32_t v)
{
    std::memcpy(bytes->data() + at, &v, 4);
}

class LcObjectTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        for (const char *name : {"brick", "glass", "steel"})
            m_entities.push_back(LiEntityCreateDirectory(name, nullptr));
        // Each node goes in front of the last, so starting from the back puts brick at the head.
        // Entity i of a read then corresponds to m_entities[i].
        for (size_t i = m_entities.size(); i-- > 0;)
            m_list = new _LtEntityRef{m_entities[i], m_list};
    }
    void TearDown() override
    {
        while (m_list) {
            _LtEntityRef *next = m_list->next;
            delete m_list;
            m_list = next;
        }
        for (_LtEntity *e : m_entities)
            LiEntityDestroy(e);
        FwTest::TearDown();
    }
    // The check is an EXPECT because the fatal ASSERT forms can only be used in functions that
    // return void.
    QByteArray Written(bool headers = false, uint32_t kind = LcObject::kCurrentKind)
    {
        QByteArray bytes;
        EXPECT_EQ(LcObject::Write(m_list, headers, 0, &bytes, nullptr, kind), LcObject::eOK);
        return bytes;
    }
    std::vector<_LtEntity *> m_entities;
    _LtEntityRef *m_list = nullptr;
};
} // namespace

// Offsets of the written layout: count, class record, data length, kind,
// pid, serial (two words), window key, entity count.
constexpr int kCountAt = 0, kClassAt = 4, kDataLengthAt = 18, kKindAt = 22, kEntityCountAt = 22 + 20;

TEST_F(LcObjectTest, AWrittenStreamHoldsOneLcObjectOfTheLiveEntities)
{
    const QByteArray bytes = Written();
    EXPECT_EQ(U32At(bytes, kCountAt), 1u);
    // The last two of these six bytes hold the name's length, 8, low byte first. The name
    // therefore runs from 10 to 18, where the data length begins.
    EXPECT_EQ(bytes.mid(kClassAt, 6), QByteArray("\xFF\xFF\x01\x00\x08\x00", 6));
    EXPECT_EQ(bytes.mid(kClassAt + 6, 8), QByteArray("LcObject"));
    // The data length counts from the kind field to the end of the object. With one object in the
    // stream that is everything after the first 22 bytes.
    EXPECT_EQ(U32At(bytes, kDataLengthAt), static_cast<uint32_t>(bytes.size() - kKindAt));
    EXPECT_EQ(U32At(bytes, kKindAt), LcObject::kCurrentKind);
    EXPECT_EQ(U32At(bytes, kEntityCountAt), 3u);

    LcObject::Read read;
    ASSERT_EQ(LcObject::ReadFirst(bytes, &read), LcObject::eOK);
    EXPECT_TRUE(read.SameProcess());
    ASSERT_EQ(read.entities.size(), 3u);
    ASSERT_EQ(read.keys.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // New entities of the same names; the keys find the originals.
        EXPECT_NE(read.entities[i], m_entities[i]);
        EXPECT_EQ(LfEntityName(read.entities[i]), LfEntityName(m_entities[i]));
        EXPECT_EQ(LcOleEntityKeys::Instance().Find(read.keys[i]), m_entities[i]);
    }
    read.DestroyEntities();
}

TEST_F(LcObjectTest, HeadersAndTheOlderLayoutReadBack)
{
    // All four combinations are tried, headers and full objects in both layouts, and each must
    // still give three entities with their names in list order.
    for (const bool headers : {false, true}) {
        for (const uint32_t kind : {LcObject::kCurrentKind, LcObject::kOlderKind}) {
            LcObject::Read read;
            ASSERT_EQ(LcObject::ReadFirst(Written(headers, kind), &read), LcObject::eOK) << headers << kind;
            EXPECT_EQ(read.older, kind == LcObject::kOlderKind);
            EXPECT_TRUE(read.SameProcess());
            ASSERT_EQ(read.entities.size(), 3u);
            EXPECT_EQ(LfEntityName(read.entities[2]), "steel");
            read.DestroyEntities();
        }
    }
}

TEST_F(LcObjectTest, ADestroyedEntityIsLeftOutAndItsKeyRefused)
{
    const uint32_t key = LcOleEntityKeys::Instance().KeyOf(m_entities[1]);
    ASSERT_GE(key, LcOleEntityKeys::kFirstKey);
    LiEntityDestroy(m_entities[1]);
    EXPECT_EQ(LcOleEntityKeys::Instance().Find(key), nullptr);
    QByteArray bytes;
    int skipped = 0;
    // The list still has a node for the destroyed entity. Write must leave it out, count it in
    // skipped and still succeed with the other two.
    ASSERT_EQ(LcObject::Write(m_list, false, 0, &bytes, &skipped), LcObject::eOK);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(U32At(bytes, kEntityCountAt), 2u);
    // Keeps TearDown from destroying this entity a second time.
    m_entities.erase(m_entities.begin() + 1);
    // An unknown key finds nothing either.
    EXPECT_EQ(LcOleEntityKeys::Instance().Find(0xFFFFFFF0u), nullptr);
    EXPECT_EQ(LcOleEntityKeys::Instance().Find(0), nullptr);
}

TEST_F(LcObjectTest, DamagedBytesAreRefusedWithTheirReason)
{
    const QByteArray good = Written();
    struct Case
    {
        const char *what;
        int at;
        uint32_t value;
        LcObject::Error expected;
    };
    // Each row overwrites one 32-bit word of a good stream. A count that is too small leaves bytes
    // over and gives eTRAILING, one slightly too large runs out of data and gives eTRUNCATED, and
    // a huge one is refused as a count.
    const Case cases[] = {
        {"object count 2^32-1", kCountAt, 0xFFFFFFFFu, LcObject::eBAD_COUNT},
        {"two objects, one present", kCountAt, 2, LcObject::eTRUNCATED},
        {"no object", kCountAt, 0, LcObject::eTRAILING},
        {"another class", kClassAt + 6, 0x4F634C58u, LcObject::eBAD_CLASS},
        {"data longer than the bytes", kDataLengthAt, 0x7FFFFFFFu, LcObject::eTRUNCATED},
        {"unknown kind", kKindAt, 0x170082u, LcObject::eBAD_KIND},
        {"entity count 2^32-1 over three", kEntityCountAt, 0xFFFFFFFFu, LcObject::eBAD_COUNT},
        {"entity count 4 over three", kEntityCountAt, 4, LcObject::eTRUNCATED},
        {"entity count 2 over three", kEntityCountAt, 2, LcObject::eTRAILING},
        {"first entity's length past the end", kEntityCountAt + 4, 0x00FFFFFFu, LcObject::eTRUNCATED},
        {"first entity's length cut by one", kEntityCountAt + 4, 0, LcObject::eBAD_ENTITY},
    };
    for (const Case &c : cases) {
        QByteArray bytes = good;
        uint32_t value = c.value;
        // The value 0 in the last row stands for the real length less one, which is only known
        // once the stream is written.
        if (c.at == kEntityCountAt + 4 && value == 0)
            value = U32At(good, c.at) - 1;
        SetU32At(&bytes, c.at, value);
        std::vector<LcObject::Read> reads;
        EXPECT_EQ(LcObject::ReadObjects(bytes, &reads), c.expected) << c.what;
        // Also holds for the row with two objects, where the first one is whole: a failure further
        // on must not hand out what was read before it.
        EXPECT_TRUE(reads.empty()) << c.what;
    }
}

TEST_F(LcObjectTest, EveryTruncationIsRefused)
{
    const QByteArray good = Written();
    // Runs from no bytes at all to all but the last one. Which of the three errors comes depends
    // on the field the cut falls in, but none of the cuts may read as a complete object.
    for (qsizetype n = 0; n < good.size(); ++n) {
        std::vector<LcObject::Read> reads;
        const LcObject::Error error = LcObject::ReadObjects(good.left(n), &reads);
        EXPECT_TRUE(error == LcObject::eTRUNCATED || error == LcObject::eBAD_COUNT ||
                    error == LcObject::eBAD_ENTITY)
            << n << " " << LcObject::ErrorText(error);
        EXPECT_TRUE(reads.empty());
    }
}
