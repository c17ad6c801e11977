// The attribute reader's fuzz target starts from documents holding one of
// every stored attribute class, alone and on a group that shares them, at
// the versions where their layouts or proxies change. This keeps the seeds
// equal to what the writers write today and checks that they read back.
// When a writer changes, run this test with TK_WRITE_FUZZ_SEEDS=1 to write
// the seeds again.
#include <gtest/gtest.h>

#include "TkTestFuzzSeeds.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TkAttributeDocument.h"
#include "attribute/LcOaBinaryAttribute.h"
#include "attribute/LcOaExMaterial.h"
#include "attribute/LcOaExNameAttribute.h"
#include "attribute/LcOaExNat64Attribute.h"
#include "attribute/LcOaExPropertyAttribute.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "attribute/LcOaExSemanticPriority.h"
#include "attribute/LcOaExTextAttribute.h"
#include "attribute/LcOaExTrans.h"
#include "attribute/LcOaExTransRot.h"
#include "attribute/LcOaExTransform.h"
#include "name/LcOaName.h"
#include "node/LcOcShape.h"
#include "partition/LcOaPartition.h"
#include "property/LcOaProperty.h"
#include "unit/LcOaGlobalProps.h"
#include "value/LcOaData.h"

namespace
{

const unsigned short *U(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

class AttributeFuzzSeedsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOaArchive::Initialise();
        LcOaGlobalProps::Initialise();
        LcOcShape::Initialise();
        LcOaTransform::Initialise();
        LcOaMaterial::Initialise();
        LcOaSemanticPriority::Initialise();
        LcOaNat64Attribute::Initialise();
        LcOaNameAttribute::Initialise();
        LcOaPropertyAttribute::Initialise();
        LcOaPublishAttribute::Initialise();
        LcOaBinaryAttribute::Initialise();
        LcOaPartition::Initialise();
    }
    void TearDown() override
    {
        LcOaPartition::Terminate();
        LcOaBinaryAttribute::Terminate();
        LcOaPublishAttribute::Terminate();
        LcOaPropertyAttribute::Terminate();
        LcOaNameAttribute::Terminate();
        LcOaNat64Attribute::Terminate();
        LcOaSemanticPriority::Terminate();
        LcOaMaterial::Terminate();
        LcOaTransform::Terminate();
        LcOcShape::Terminate();
        LcOaGlobalProps::Terminate();
        LcOaArchive::Terminate();
    }

    // One of each stored class, each with one reference of the caller's,
    // then a group holding them all.
    std::vector<LcOaBase *> MakeObjects()
    {
        std::vector<LcOaAttribute *> attributes;
        LcOaExTransform *general =
            new LcOaExTransform(LcLAffine3f(LcLMatrix3f(1, 0.5, 0, 0, -1, 0, 0, 0, 2), LcLVec3f(1, 2, 3)), 1);
        general->SetDynamic(1);
        attributes.push_back(general);
        attributes.push_back(new LcOaExTrans(LcLVec3f(5, 6, 7)));
        attributes.push_back(new LcOaExTransRot(LcLVec3f(1, 0, 0), LcLRotation3f(0, 0, 1, 0)));
        LcOaExMaterial *paint = new LcOaExMaterial;
        paint->SetDiffuseColor(LcLVec3f(1, 0.5, 0.25));
        paint->SetTransparency(0.5);
        attributes.push_back(paint);
        attributes.push_back(new LcOaExSemanticPriority(4.0));
        LcOaExNameAttribute *label = new LcOaExNameAttribute(U(u"label \u00e9"));
        label->SetStableId(1);
        label->SetClassNameEx(new LcOaName(U(u"Component"), "LcOpDwgComponentAttrib"));
        attributes.push_back(label);
        LcOaExTextAttribute *note = new LcOaExTextAttribute(U(u"note"), U(u"two\nlines"));
        note->SetClassNameEx(new LcOaName(U(u"Note"), "LcNoteAttrib"));
        attributes.push_back(note);
        LcOaExNat64Attribute *handle = new LcOaExNat64Attribute(0xFEDCBA9876543210ull);
        handle->SetClassNameEx(new LcOaName(U(u"Entity Handle"), "LcOpDwgEntityAttrib"));
        attributes.push_back(handle);
        const unsigned char bytes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF};
        LcOaBinaryAttribute *blob = new LcOaBinaryAttribute(bytes, (int)sizeof(bytes));
        blob->SetClassNameEx(new LcOaName(U(u"Blob"), "LcBlob"));
        attributes.push_back(blob);
        LcOaExPropertyAttribute *set = new LcOaExPropertyAttribute(U(u"set"));
        set->SetClassNameEx(new LcOaName(U(u"Pump"), "LcPump"));
        LcOaData value;
        value.SetFloat(2.5);
        set->PushBack(LcOaProperty(new LcOaName(U(u"Flow"), "LcFlow"), value));
        value.SetWideString(U(u"steel"));
        set->PushBack(LcOaProperty(new LcOaName(U(u"Grade"), "LcGrade"), value));
        attributes.push_back(set);
        LcOaExPublishAttribute *publish = new LcOaExPublishAttribute;
        publish->SetTitle(LcUWideString(U(u"Plant")));
        publish->SetPublishDate(1700000000);
        publish->AddFlag(LcOaPublishAttribute::eCAN_RESAVE);
        attributes.push_back(publish);

        std::vector<LcOaBase *> objects;
        for (LcOaAttribute *attribute : attributes) {
            attribute->Ref();
            objects.push_back(attribute);
        }
        LcOaExGroup *holder = new LcOaExGroup;
        for (LcOaAttribute *attribute : attributes)
            holder->AddAttribute(attribute);
        holder->Ref();
        objects.push_back(holder);
        return objects;
    }
};

TEST_F(AttributeFuzzSeedsTest, SeedsAreWhatTheWritersWriteToday)
{
    struct Seed
    {
        const char *m_name;
        int m_version;
        int m_compressed;
        int m_ascii;
    };
    // 3: binary blocks and property sets as text; 12: publishing data as a
    // property set; 21: names in the explicit classes' own parts; 41: the
    // dynamic mark.
    const Seed seeds[] = {
        {"attributes-v72-plain", 72, 0, 0}, {"attributes-v72-ascii", 72, 0, 1},
        {"attributes-v41-zlib", 41, 1, 0},  {"attributes-v21-plain", 21, 0, 0},
        {"attributes-v12-plain", 12, 0, 0}, {"attributes-v3-plain", 3, 0, 0},
    };
    const std::string folder = TkTestFuzzCorpus("FuzzAttributeRead");
    std::vector<LcOaBase *> objects = MakeObjects();
    for (const Seed &seed : seeds) {
        SCOPED_TRACE(seed.m_name);
        LcUStreamBuffer buffer;
        {
            LcOaArchive archive(&buffer);
            archive.SetCompressed(seed.m_compressed);
            archive.SetAscii(seed.m_ascii);
            ASSERT_EQ(archive.SetWriteVersion(seed.m_version), 1);
            ASSERT_EQ(archive.BeginWrite(0), 1);
            for (const LcOaBase *object : objects)
                ASSERT_EQ(LcOaBase::Write(&archive, object), 1);
            ASSERT_EQ(archive.EndWrite(), 1);
        }
        const unsigned char *data = buffer.GetAlignedBuffer();
        std::vector<unsigned char> written(data, data + buffer.GetAlignedUsed());
        std::vector<unsigned char> bytes = TkTestSeedBytes(folder + seed.m_name, written);
        EXPECT_EQ(bytes, written);

        LcUStreamBuffer input;
        input.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
        LcOaArchive archive(&input);
        ASSERT_EQ(archive.BeginRead(0), 1);
        // Held until the read ends: the group refers back to the others.
        std::vector<LcOaBase *> held;
        for (const LcOaBase *object : objects) {
            LcOaBase *read = LcOaBase::Read(archive.GetReadStream());
            ASSERT_NE(read, nullptr);
            read->Ref();
            held.push_back(read);
            int expected = object->GetType();
            // Older documents keep publishing data as a plain property set.
            if (expected == LcOaExPublishAttribute::GetClassType() && seed.m_version < 13)
                expected = LcOaExPropertyAttribute::GetClassType();
            EXPECT_EQ(read->GetType(), expected);
        }
        EXPECT_EQ(archive.EndRead(1), 1);
        // The group holds what was read before it.
        const LcOaNode *group = static_cast<const LcOaNode *>(held.back());
        ASSERT_EQ(group->GetNumAttributes(), (int)held.size() - 1);
        for (int i = 0; i + 1 < (int)held.size(); ++i)
            EXPECT_EQ(group->GetAttribute(i), held[(size_t)i]) << i;
        for (LcOaBase *read : held)
            read->Unref();
    }
    for (LcOaBase *object : objects)
        object->Unref();
}

// A fuzzer's find: a text attribute whose name slot holds a core-shape
// record instead of a name. The reader refuses it and must free the record
// (the leak checker at exit sees one that is dropped).
TEST_F(AttributeFuzzSeedsTest, ObjectOfAnotherRawClassInANameSlotIsFreed)
{
    std::vector<unsigned char> bytes =
        TkTestFileBytes(TkTestFuzzCorpus("FuzzAttributeRead") + "name-slot-holds-core-shape");
    ASSERT_FALSE(bytes.empty());
    LcUStreamBuffer input;
    input.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&input);
    ASSERT_EQ(archive.BeginRead(0), 1);
    std::vector<LcOaBase *> held;
    while (LcOaBase *read = LcOaBase::Read(archive.GetReadStream())) {
        read->Ref();
        held.push_back(read);
    }
    EXPECT_TRUE(archive.GetReadStream()->IsError());
    archive.EndRead(0);
    for (LcOaBase *read : held)
        read->Unref();
}

} // namespace
