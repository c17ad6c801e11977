// The attribute base: the stored flags word at the versions where its
// meaning changes, and which attributes the partition's property chunk
// carries instead of their node.
#include <gtest/gtest.h>

#include <vector>

#include "TkAttributeDocument.h"
#include "attribute/LcOaExNameAttribute.h"
#include "attribute/LcOaExTextAttribute.h"
#include "attribute/LcOaExTrans.h"
#include "geomnode/LcOaExGeometry.h"
#include "geomnode/LcOaExGeometryAttribute.h"
#include "node/LcOcShape.h"
#include "partition/LcOaPartition.h"
#include "property/LcOaPropertyVector.h"
#include "scene/LcOaGroup.h"
#include "stream/LcUStream.h"

namespace
{

// Checks attribute storage from two sides. The first two tests build a small group, write it to
// bytes at a chosen version, release it and read the bytes back, so what they check comes from the
// stream alone. The other two work on attributes in memory: one asks the stream context who writes
// an attribute, the other asks an attribute for its properties. All four run on class
// registrations that the fixture sets up before each test and takes down after it.
const unsigned short *U(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// A name attribute that claims, wrongly, to be dynamic, as a bad document
// would.
class TkMarkedName : public LcOaExNameAttribute
{
public:
    int IsDynamicRenderAttribute() const override { return 1; }
};

class AttributeBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOaArchive::Initialise();
        LcOcShape::Initialise();
        LcOaTransform::Initialise();
        LcOaPartition::Initialise();
        LcOaExGeometry::Initialise();
        LcOaNameAttribute::Initialise();
    }
    // Undoes SetUp in exact reverse order, so the archive, initialised first, is terminated last.
    void TearDown() override
    {
        LcOaNameAttribute::Terminate();
        LcOaExGeometry::Terminate();
        LcOaPartition::Terminate();
        LcOaTransform::Terminate();
        LcOcShape::Terminate();
        LcOaArchive::Terminate();
    }
};

TEST_F(AttributeBaseTest, TheDynamicMarkCountsFromVersion41)
{
    struct Case
    {
        int m_version;
        int m_dynamic;
        int m_read_dynamic;
    };
    // Each row is version, mark set before writing, mark expected after reading. {40, 1, 0} loses
    // the mark on the way through the stream, while {41, 1, 1} keeps it.
    const Case cases[] = {{40, 0, 0}, {40, 1, 0}, {41, 0, 0}, {41, 1, 1}, {72, 1, 1}};
    for (const Case &c : cases) {
        // Packs the row into one number for failure messages: version 40 with mark 1 shows as 401.
        SCOPED_TRACE(c.m_version * 10 + c.m_dynamic);
        LcOaExTrans *move = new LcOaExTrans;
        move->SetDynamic(c.m_dynamic);
        LcOaExNameAttribute *name = new LcOaExNameAttribute(U(u"n"));
        name->SetStableId(1);
        LcOaExGroup *root = TkHolder({move, name});
        std::vector<unsigned char> bytes = TkWriteDocument(root, c.m_version);
        root->Unref();
        LcOaExGroup *read = TkReadDocument(bytes);
        ASSERT_NE(read, nullptr);
        // The index follows the order given to TkHolder: the transform is 0 and the name is 1.
        auto *back = static_cast<LcOaExTrans *>(read->GetAttribute(0));
        EXPECT_EQ(back->IsDynamic(), c.m_read_dynamic);
        // Only a transform read back as dynamic records the group as its owner, so the owner count
        // equals the mark.
        EXPECT_EQ(back->GetNumOwners(), c.m_read_dynamic);
        // Documents up to version 40 mark every attribute, passive ones too.
        EXPECT_EQ(static_cast<LcOaExNameAttribute *>(read->GetAttribute(1))->IsStableId(), 1);
        read->Unref();
    }
}

TEST_F(AttributeBaseTest, APassiveAttributeMarkedDynamicIsRefused)
{
    for (int version : {40, 72}) {
        SCOPED_TRACE(version);
        LcOaExGroup *root = TkHolder({new TkMarkedName});
        // The marked attribute writes under the name attribute's class.
        std::vector<unsigned char> bytes = TkWriteDocument(root, version);
        root->Unref();
        ASSERT_FALSE(bytes.empty());
        int error = 0;
        LcOaExGroup *read = TkReadDocument(bytes, &error);
        // At version 40 the mark tells nothing about the attribute, so the document must still
        // load. At 72 the same mark must give a null result and a parse error.
        if (version < 41) {
            ASSERT_NE(read, nullptr);
            read->Unref();
            continue;
        }
        EXPECT_EQ(read, nullptr);
        EXPECT_EQ(error, LcUStream::ePARSE_ERROR);
    }
}

TEST_F(AttributeBaseTest, OnlyUnsharedPassiveAttributesArePagedProperties)
{
    LcOaExNameAttribute *lone = new LcOaExNameAttribute;
    LcOaExNameAttribute *shared = new LcOaExNameAttribute;
    LcOaExTrans *move = new LcOaExTrans;
    LcOaExTrans *dynamic = new LcOaExTrans;
    dynamic->SetDynamic(1);
    LcOaExGeometryAttribute *geometry = new LcOaExGeometryAttribute;
    struct Case
    {
        const char *m_what;
        LcOaAttribute *m_attribute;
        int m_holders;
        int m_property;
    };
    const Case cases[] = {
        {"a name held once", lone, 1, 1},         {"a name held twice", shared, 2, 0},
        {"a transform held once", move, 1, 0},    {"a dynamic transform", dynamic, 1, 0},
        {"a geometry attribute", geometry, 1, 0},
    };
    // One context serves every row, so the paged setting is set again before each check; otherwise
    // the second row would start with the 1 left by the first.
    LcOaBaseStreamContext context;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_what);
        // References stand in for holders. The two name attributes differ only here: one reference
        // gives 1, two give 0.
        for (int i = 0; i < c.m_holders; ++i)
            c.m_attribute->Ref();
        EXPECT_EQ(LcOaBaseStreamContext::IsPropAttribute(c.m_attribute), c.m_property);
        context.SetPagedProps(0);
        EXPECT_EQ(context.ShouldNodeWriteAttribute(c.m_attribute), 1);
        context.SetPagedProps(1);
        // With paging on, the node skips exactly the paged properties: 0 for the lone name, 1 for
        // the shared one.
        EXPECT_EQ(context.ShouldNodeWriteAttribute(c.m_attribute), !c.m_property);
        for (int i = 0; i < c.m_holders; ++i)
            c.m_attribute->Unref();
    }
}

TEST_F(AttributeBaseTest, AttributesWithoutPropertiesLeaveTheListAlone)
{
    LcOaExNameAttribute *name = new LcOaExNameAttribute(U(u"n"));
    name->Ref();
    LcOaPropertyVector list;
    // An entry already in the list shows up both a call that clears it and one that appends to it.
    list.AddInt32(nullptr, 3);
    name->GetProperties(&list, nullptr, LcOaAttribute::ePROPS_DEFAULT);
    ASSERT_EQ(list.Size(), 1);
    EXPECT_EQ(list.GetSafeInt32(0), 3);
    name->Unref();
}

} // namespace
