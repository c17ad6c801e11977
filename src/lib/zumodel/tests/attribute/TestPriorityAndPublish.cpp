// Semantic priorities (weights along a path, bad priorities from
// documents) and publish attributes (the stored flags, the refusal to
// write a published document that may not be saved again).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "TkAttributeDocument.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "attribute/LcOaExSemanticPriority.h"
#include "attribute/LcOaGraphPriorityData.h"
#include "attribute/LcOaTransform.h"
#include "instance/LcOaGraphAccumData.h"
#include "node/LcOcShape.h"
#include "object/LcOaExplicitDict.h"
#include "partition/LcOaPartition.h"
#include "stream/LcUStream.h"
#include "string/LcUWideLiteral.h"

namespace
{

constexpr LcUWideLiteral kTitle(u"Plant \u00e9 model");
constexpr LcUWideLiteral kAuthor(u"Design office");
constexpr LcUWideLiteral kSecret(u"secret");

// An implicit priority computed by the program.
class TkComputedPriority : public LcOaSemanticPriority
{
public:
    // A power of two, so the inverse is exact; the stored copy must hold this computed result.
    double Execute() const override { return 8.0; }
};

class PriorityAndPublishTest : public ::testing::Test
{
protected:
    // Runs before each test, and TearDown ends the classes in reverse order, so changes to one
    // list have to be mirrored in the other.
    void SetUp() override
    {
        LcOaArchive::Initialise();
        LcOcShape::Initialise();
        LcOaTransform::Initialise();
        LcOaPartition::Initialise();
        LcOaSemanticPriority::Initialise();
        LcOaPublishAttribute::Initialise();
    }
    void TearDown() override
    {
        LcOaPublishAttribute::Terminate();
        LcOaSemanticPriority::Terminate();
        LcOaPartition::Terminate();
        LcOaTransform::Terminate();
        LcOcShape::Terminate();
        LcOaArchive::Terminate();
    }
};

TEST_F(PriorityAndPublishTest, PrioritiesMultiplyTheirInversesAlongAPath)
{
    LcOaExSemanticPriority *four = new LcOaExSemanticPriority(4.0);
    four->Ref();
    // The value 32 is the bit by which priorities report a change; it shows up again in the
    // record's modified flags below.
    EXPECT_EQ(four->GetLocalModified(), 32u);
    LcOaGraphAttribData *data = four->MakeInstanceData();
    EXPECT_EQ(static_cast<LcOaGraphPriorityData *>(data)->m_inverse, 0.25);
    LcOaGraphAccumData root;
    // Starting from 3 and not from 1 shows that applying a priority multiplies the weight already
    // there instead of replacing it.
    root.m_weight = 3.0;
    four->ApplyInstanceData(data, &root);
    LcOaGraphAccumData below(&root, nullptr, 0, 0, 0);
    four->ApplyInstanceData(data, &below);
    // Each step multiplies by the inverse 0.25: 3 becomes 0.75 at the root, the child record
    // starts from that and becomes 0.1875, which is 3/16. All these values are exact in binary, so
    // plain equality is enough.
    EXPECT_EQ(below.m_weight, 3.0 / 16);
    EXPECT_EQ(below.m_semantic_priority_data, data);
    // Only a priority was applied along this path, so only its bit, 32, may appear in the modified
    // flags.
    below.MarkAllModified();
    EXPECT_EQ(below.m_modified_flags, 32);
    EXPECT_EQ(below.m_mask, 239);
    delete data;
    four->Unref();
}

TEST_F(PriorityAndPublishTest, ComputedPrioritiesBecomeStoredOnes)
{
    TkComputedPriority *computed = new TkComputedPriority;
    computed->Ref();
    LcOaExplicitDict dict;
    LcOaSceneBase *copy = computed->MakeExplicit(&dict);
    ASSERT_EQ(copy->GetType(), LcOaExSemanticPriority::GetClassType());
    EXPECT_EQ(static_cast<LcOaExSemanticPriority *>(copy)->GetPriority(), 8.0);
    // Asking again with the same dictionary gives the first copy, which keeps shared attributes
    // shared. An attribute that is already explicit converts to itself.
    EXPECT_EQ(computed->MakeExplicit(&dict), copy);
    EXPECT_EQ(copy->MakeExplicit(&dict), copy);
    computed->Unref();
}

TEST_F(PriorityAndPublishTest, BadPrioritiesFromDocumentsAreClampedSoWeightsStayOrdered)
{
    struct Case
    {
        double m_stored;
        double m_read;
    };
    const double smallest = LcOaExSemanticPriority::kSmallestPriority;
    // Zero would give an infinite inverse and a negative value a negative weight. Negative zero
    // compares equal to zero and must take the same path, and NaN fails every ordered comparison,
    // so a plain test for "below the smallest" would let it through.
    const Case cases[] = {{2.5, 2.5},
                          {0.0, smallest},
                          {-0.0, smallest},
                          {-3.0, smallest},
                          {std::numeric_limits<double>::quiet_NaN(), smallest},
                          {-std::numeric_limits<double>::infinity(), smallest}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_stored);
        for (int version : {5, 21, (int)LcOaBase::eCURRENT_VERSION}) {
            SCOPED_TRACE(version);
            LcOaExSemanticPriority *priority = new LcOaExSemanticPriority(c.m_stored);
            LcOaExGroup *root = TkHolder({priority});
            std::vector<unsigned char> bytes = TkWriteDocument(root, version);
            root->Unref();
            ASSERT_FALSE(bytes.empty());
            LcOaExGroup *read = TkReadDocument(bytes);
            ASSERT_NE(read, nullptr);
            auto *back = static_cast<LcOaExSemanticPriority *>(read->GetAttribute(0));
            EXPECT_EQ(back->GetPriority(), c.m_read);
            LcOaGraphAttribData *data = back->MakeInstanceData();
            LcOaGraphAccumData accum;
            back->ApplyInstanceData(data, &accum);
            // A finite weight: comparisons between instances stay a total order.
            EXPECT_TRUE(std::isfinite(accum.m_weight));
            EXPECT_GT(accum.m_weight, 0.0);
            delete data;
            // Only an unchanged priority can give the same bytes again, because a replaced one is
            // written with its new value. For NaN this comparison is false, so that row skips the
            // check as it should.
            if (c.m_stored == c.m_read) {
                EXPECT_EQ(TkWriteDocument(read, version), bytes);
            }
            read->Unref();
        }
    }
}

// Writes the attribute alone and reads it back; null when the write failed
// (*error then has the stream's error).
LcOaExPublishAttribute *RoundTrip(LcOaExPublishAttribute *publish, int version, int *error = nullptr)
{
    // The caller must hold its own reference to publish, since releasing the holder would
    // otherwise destroy the attribute that the caller still uses.
    LcOaExGroup *root = TkHolder({publish});
    std::vector<unsigned char> bytes = TkWriteDocument(root, version, error);
    root->Unref();
    // An empty result is how TkWriteDocument reports a failed write.
    if (bytes.empty())
        return nullptr;
    LcOaExGroup *read = TkReadDocument(bytes);
    EXPECT_NE(read, nullptr);
    // The check above records a failure but does not return. The ASSERT form cannot be used here,
    // because it returns without a value and this function has one.
    if (!read)
        return nullptr;
    auto *back = static_cast<LcOaExPublishAttribute *>(read->GetAttribute(0));
    // Take the reference before the document is released, or the attribute would go with it. The
    // caller has to release it.
    back->Ref();
    read->Unref();
    return back;
}

TEST_F(PriorityAndPublishTest, PublishedDocumentsKeepTheirDataAndProtections)
{
    for (int version : {13, 21, (int)LcOaBase::eCURRENT_VERSION}) {
        SCOPED_TRACE(version);
        LcOaExPublishAttribute *publish = new LcOaExPublishAttribute;
        publish->SetTitle(LcUWideString(kTitle));
        publish->SetAuthor(LcUWideString(kAuthor));
        publish->SetPublishDate(1700000000);
        publish->SetExpiryDate(0);
        publish->SetPassword(LcUWideString(kSecret));
        publish->Ref();
        LcOaExPublishAttribute *back = RoundTrip(publish, version);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(LcUWideString::Equal(back->GetTitle(), kTitle));
        EXPECT_TRUE(LcUWideString::Equal(back->GetAuthor(), kAuthor));
        EXPECT_EQ(back->GetPublishDate(), 1700000000);
        // Flags 1 and 16 stay, 4 is gone; the password is never stored.
        EXPECT_EQ(back->GetFlags(), 17u);
        EXPECT_TRUE(LcUWideString::IsEmpty(back->GetPassword()));
        // The attribute keeps its own flags when written.
        EXPECT_EQ(publish->GetFlags(), 21u);
        // Read back without leave to save again: writing it fails.
        int error = 0;
        // The flags that came back do not include leave to save again, so this write has to fail
        // with an error in the stream and give no bytes.
        EXPECT_EQ(RoundTrip(back, version, &error), nullptr);
        EXPECT_EQ(error, LcUStream::ePARSE_ERROR);
        back->Unref();
        publish->Unref();
    }
}

TEST_F(PriorityAndPublishTest, ResavedDocumentsAreMarkedEdited)
{
    struct Case
    {
        int m_clear_not_written;
        unsigned m_first, m_second;
    };
    // A new attribute counts as not yet written. Its first write only drops that mark and leaves
    // 64, and the next write finds the mark missing and adds 32, giving 96. If the mark is removed
    // beforehand, the first write already counts as a resave and gives 96. Further writes change
    // nothing, as 32 is then already set.
    const Case cases[] = {{0, 64u, 96u}, {1, 96u, 96u}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_clear_not_written);
        LcOaExPublishAttribute *publish = new LcOaExPublishAttribute;
        publish->Ref();
        publish->AddFlag(LcOaPublishAttribute::eCAN_RESAVE);
        if (c.m_clear_not_written)
            publish->RemoveFlag(LcOaPublishAttribute::eNOT_WRITTEN);
        LcOaExPublishAttribute *first = RoundTrip(publish, LcOaBase::eCURRENT_VERSION);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetFlags(), c.m_first);
        // The input here is the attribute that was read, not the original, so this stands for
        // opening a document and saving it again.
        LcOaExPublishAttribute *second = RoundTrip(first, LcOaBase::eCURRENT_VERSION);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->GetFlags(), c.m_second);
        second->Unref();
        first->Unref();
        publish->Unref();
    }
}

TEST_F(PriorityAndPublishTest, ExplicitPublishCopiesCarryThePassword)
{
    LcOaPublishAttribute *publish = new LcOaPublishAttribute;
    publish->Ref();
    // Conversion happens in memory, where the password is kept, unlike in a written document, from
    // which it is left out.
    publish->SetPassword(LcUWideString(kSecret));
    publish->SetKeywords(LcUWideString(kTitle));
    LcOaExplicitDict dict;
    LcOaSceneBase *copy = publish->MakeExplicit(&dict);
    ASSERT_EQ(copy->GetType(), LcOaExPublishAttribute::GetClassType());
    auto *ex = static_cast<LcOaExPublishAttribute *>(copy);
    EXPECT_TRUE(LcUWideString::Equal(ex->GetPassword(), kSecret));
    EXPECT_TRUE(LcUWideString::Equal(ex->GetKeywords(), kTitle));
    // Conversion copies the flags as they are; dropping the not-written mark is a matter of
    // writing alone.
    EXPECT_EQ(ex->GetFlags(), publish->GetFlags());
    publish->Unref();
}

} // namespace
