// Collapsing composite groups: pieces that share transform and material
// become one multi-geometry node drawn as one geometry, single pieces take
// the group's place and names, and every composite that cannot be collapsed
// without changing the picture stays as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "attribute/LcOaExMaterial.h"
#include "attribute/LcOaExPropertyAttribute.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "collapse/LcOaCompositeCollapse.h"
#include "geomnode/LcOaMultiGeometry.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "partition/PartitionTestSupport.h"
#include "property/LcOaProperty.h"
#include "string/LcUWideString.h"
#include "value/LcOaData.h"

namespace
{

using parttest::Box;
using parttest::BoxGeometry;
using parttest::Translation;

// Reinterprets the pointer without copying, so the result points into the literal itself, which
// lives as long as the program.
const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// Each test builds composites from the helpers below, runs Collapse on the partition and then
// compares nodes and attributes by pointer, so it can tell a moved object from a new one.
class CompositeCollapseTest : public parttest::PartitionTest
{
protected:
    void SetUp() override
    {
        PartitionTest::SetUp();
        LcOaMaterial::Initialise();
        LcOaPropertyAttribute::Initialise();
    }
    void TearDown() override
    {
        // The base goes down first here although it also came up first; the two attribute types
        // then follow in the reverse of their set-up order.
        PartitionTest::TearDown();
        LcOaPropertyAttribute::Terminate();
        LcOaMaterial::Terminate();
    }

    // A box piece at x, with a group of its own above it when wrapped.
    LcOaNode *Piece(double x, LcOaAttribute *material = nullptr, bool wrapped = true)
    {
        // A unit cube from x to x + 1, with z from -10 to -9. Pieces at 0 and 2 therefore leave a
        // gap between them and together span x from 0 to 3.
        BoxGeometry *box = new BoxGeometry(Box(x, 0, -10, x + 1, 1, -9));
        if (material)
            box->AddAttribute(material);
        if (!wrapped)
            return box;
        // The material sits on the box below this group, so an attribute that a test later adds to
        // the returned node lies on the group, one level above the geometry.
        LcOaExGroup *group = new LcOaExGroup;
        group->AddChild(box);
        return group;
    }

    LcOaExGroup *Composite(const std::vector<LcOaNode *> &children, LcOaAttribute *transform = nullptr)
    {
        LcOaExGroup *group = new LcOaExGroup;
        group->SetComposite(1);
        // Every composite gets this user name, so finding it on a made node shows that the name
        // was carried over from the composite.
        group->SetUserNameEx(W(u"Valve 7"));
        if (transform)
            group->AddAttribute(transform);
        for (LcOaNode *child : children)
            group->AddChild(child);
        return group;
    }

    // Each call makes a new attribute, so two sets with the same text are equal in content but
    // differ as objects. The property test relies on both.
    LcOaExPropertyAttribute *Property(const char16_t *value)
    {
        LcOaExPropertyAttribute *set = new LcOaExPropertyAttribute(W(u"Item"));
        set->SetClassNameEx(m_names.Find(W(u"Item"), "LcItem"));
        LcOaData data;
        data.SetWideString(W(value));
        set->PushBack(LcOaProperty(m_names.Find(W(u"Tag"), "LcTag"), data));
        return set;
    }

    // The result counts composites changed, not pieces or places. The name given here ends up as
    // the class name of the children made inside a composite that stays in place.
    int Collapse() { return LcOaCompositeCollapse::CollapseCompositeObjects(m_partition, "collapsed_part"); }

    // As a member of the fixture it is destroyed only after TearDown has run, so it outlasts the
    // test body that takes names from it.
    LcOaNameDict m_names;
};

TEST_F(CompositeCollapseTest, PiecesSharingTheirStateBecomeOneMultiGeometry)
{
    LcOaExMaterial *red = new LcOaExMaterial;
    LcOaExTransform *move = Translation(0, 0, -1);
    LcOaExGroup *composite = Composite({Piece(0, red), Piece(2, red)}, move);
    m_partition->AddChild(composite);
    m_partition->AddChild(composite); // held twice: both places change

    // One composite at two places counts once.
    EXPECT_EQ(Collapse(), 1);
    ASSERT_EQ(m_partition->GetNumChildren(), 2);
    LcOaNode *made = m_partition->GetChild(0);
    EXPECT_EQ(m_partition->GetChild(1), made);
    ASSERT_TRUE(made->IsOfType(LcOaMultiGeometry::GetClassType()));
    LcOaMultiGeometry *multi = static_cast<LcOaMultiGeometry *>(made);
    EXPECT_EQ(multi->GetNumGeom(), 2);
    EXPECT_EQ(made->GetCount(), 2) << "held by its two places only";
    // Slot attributes in slot order: transform, then material.
    ASSERT_EQ(made->GetNumAttributes(), 2);
    EXPECT_EQ(made->GetAttribute(0), move);
    EXPECT_EQ(made->GetAttribute(1), red);
    EXPECT_TRUE(LcUWideString::Equal(made->GetUserNameEx(), W(u"Valve 7")));
    EXPECT_STREQ(made->GetClassNameA(), "LcOaExGroup") << "the composite's class, for want of a name";

    // The partition draws the collapsed object as one geometry per place.
    ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);
    EXPECT_EQ(parttest::Fragments(m_partition).size(), 2u);
    LcLBox3f box = m_partition->GetBoundingBox();
    EXPECT_NEAR(box.GetMin()[0], 0.0, 1e-9);
    EXPECT_NEAR(box.GetMax()[0], 3.0, 1e-9);
    // The pieces start at z = -10 and the transform adds -1, giving -11; a lost transform would
    // leave -10 and one applied twice would give -12.
    EXPECT_NEAR(box.GetMin()[2], -11.0, 1e-9) << "the composite's transform still moves it";
}

TEST_F(CompositeCollapseTest, OnePieceTakesTheGroupsPlaceAndNames)
{
    LcOaExMaterial *blue = new LcOaExMaterial;
    LcOaExTransform *move = Translation(1, 0, 0);
    // The piece has no material of its own, so both attributes looked for on the made node can
    // only come from the composite.
    LcOaExGroup *composite = Composite({Piece(0)}, move);
    composite->AddAttribute(blue);
    composite->SetClassNameEx(m_names.Find(W(u"Fitting"), "LcFitting"));
    // With this group in between, the replacement has to happen in the child list of the
    // composite's direct parent, not in the partition's own.
    LcOaExGroup *holder = new LcOaExGroup;
    holder->AddChild(composite);
    m_partition->AddChild(holder);

    EXPECT_EQ(Collapse(), 1);
    LcOaNode *made = holder->GetChild(0);
    ASSERT_TRUE(made->IsGeometry());
    EXPECT_EQ(made->FindAttributeIndex(move), 0);
    EXPECT_EQ(made->FindAttributeIndex(blue), 1);
    EXPECT_TRUE(LcUWideString::Equal(made->GetUserNameEx(), W(u"Valve 7")));
    // The composite has a class name of its own here, so that is used instead of its type's name.
    EXPECT_STREQ(made->GetClassNameA(), "LcFitting");
}

TEST_F(CompositeCollapseTest, DistinctMaterialsRestructureOnlyWhenPiecesShare)
{
    LcOaExMaterial *a = new LcOaExMaterial, *b = new LcOaExMaterial;
    a->Ref();
    b->Ref();
    // One piece per material: nothing to gain.
    LcOaExGroup *alone = Composite({Piece(0, a), Piece(2, b)}, Translation(0, 1, 0));
    m_partition->AddChild(alone);
    // Two pieces per material: two multi-geometry children in place, the
    // transform moved into them.
    LcOaExTransform *move = Translation(0, 2, 0);
    // The materials alternate, so pieces must be gathered across their neighbours: those at 0 and
    // 4 go with a, those at 2 and 6 with b.
    LcOaExGroup *paired = Composite({Piece(0, a), Piece(2, b), Piece(4, a), Piece(6, b)}, move);
    m_partition->AddChild(paired);

    EXPECT_EQ(Collapse(), 1);
    EXPECT_EQ(m_partition->GetChild(0), alone);
    EXPECT_EQ(alone->GetNumChildren(), 2);
    EXPECT_TRUE(alone->GetChild(0)->IsGroup());

    ASSERT_EQ(m_partition->GetChild(1), paired);
    ASSERT_EQ(paired->GetNumChildren(), 2);
    // The transform must leave the composite once both children carry it, or it would apply twice.
    EXPECT_EQ(paired->FindAttribute(LcOaTransform::GetClassType()), nullptr);
    const LcOaAttribute *materials[] = {a, b};
    // The children come in the order in which their materials first appear among the pieces: a,
    // then b.
    for (int i = 0; i < 2; ++i) {
        LcOaNode *child = paired->GetChild(i);
        ASSERT_TRUE(child->IsOfType(LcOaMultiGeometry::GetClassType()));
        EXPECT_EQ(static_cast<LcOaMultiGeometry *>(child)->GetNumGeom(), 2);
        EXPECT_STREQ(child->GetClassNameA(), "collapsed_part");
        EXPECT_EQ(child->GetAttribute(0), move);
        EXPECT_EQ(child->GetAttribute(1), materials[i]);
    }
    ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);
    LcLBox3f box = m_partition->GetBoundingBox();
    // The boxes reach y = 1 and the transform adds 2, giving 3. The other composite, moved by 1,
    // only reaches 2 and does not affect the maximum.
    EXPECT_NEAR(box.GetMax()[1], 3.0, 1e-9) << "the pieces keep the composite's placement";
    a->Unref();
    b->Unref();
}

TEST_F(CompositeCollapseTest, GroupPropertiesFollowTheirPiecesUnlessTheCompositeHasThem)
{
    LcOaExMaterial *a = new LcOaExMaterial;
    a->Ref(); // used again after the first model is dropped
    LcOaExPropertyAttribute *tag = Property(u"P-101");
    LcOaExPropertyAttribute *same = Property(u"P-101");
    LcOaExPropertyAttribute *other = Property(u"P-202");

    // The tag lies on the group above the first piece only.
    LcOaNode *tagged = Piece(0, a);
    tagged->AddAttribute(tag);
    LcOaNode *plain = Piece(2, a);
    LcOaExGroup *first = Composite({tagged, plain}, Translation(0, 0, 1));
    m_partition->AddChild(first);
    EXPECT_EQ(Collapse(), 1);
    LcOaNode *made = m_partition->GetChild(0);
    ASSERT_TRUE(made->IsOfType(LcOaMultiGeometry::GetClassType()));
    // Transform, material and the tag carried over from the first piece's group.
    ASSERT_EQ(made->GetNumAttributes(), 3);
    EXPECT_EQ(made->GetAttribute(2), tag) << "after the slot attributes";

    // An equal property on the composite keeps the group's copy off; a
    // different one is carried along.
    m_partition->RemoveAllChildren();
    LcOaNode *second = Piece(0, a);
    second->AddAttribute(same);
    LcOaNode *third = Piece(2, a);
    third->AddAttribute(other);
    LcOaExGroup *composite = Composite({second, third});
    composite->AddAttribute(Property(u"P-101"));
    m_partition->AddChild(composite);
    EXPECT_EQ(Collapse(), 1);
    made = m_partition->GetChild(0);
    int copies = 0, others = 0;
    for (int i = 0; i < made->GetNumAttributes(); ++i) {
        const LcOaAttribute *attribute = made->GetAttribute(i);
        // Compared by pointer, because the composite's own set has the same content as this one
        // and a comparison by value could not tell them apart.
        copies += attribute == same;
        others += attribute == other;
    }
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(others, 1);
    EXPECT_NE(made->FindAttribute(LcOaPropertyAttribute::GetClassType()), nullptr)
        << "the composite's own property comes over with it";
    a->Unref();
}

TEST_F(CompositeCollapseTest, CompositesThatCannotCollapseStayAsTheyWere)
{
    LcOaExMaterial *a = new LcOaExMaterial;
    a->Ref();
    // A transform inside the composite below its own.
    LcOaNode *moved = Piece(0, a);
    moved->AddAttribute(Translation(1, 0, 0));
    // Both pieces share a material, so the inner transform is the only thing that sets this
    // composite apart from one that collapses.
    LcOaExGroup *nested = Composite({moved, Piece(2, a)}, Translation(0, 1, 0));
    // A piece whose group is also held elsewhere.
    LcOaNode *shared = Piece(4, a);
    LcOaExGroup *sharing = Composite({shared, Piece(6, a)});
    LcOaExGroup *elsewhere = new LcOaExGroup;
    // The piece's group now has two parents, and changing it for one would also change what the
    // other shows.
    elsewhere->AddChild(shared);
    for (LcOaNode *node : {(LcOaNode *)nested, (LcOaNode *)sharing, (LcOaNode *)elsewhere})
        m_partition->AddChild(node);

    EXPECT_EQ(Collapse(), 0);
    EXPECT_EQ(m_partition->GetChild(0), nested);
    EXPECT_EQ(nested->GetNumChildren(), 2);
    EXPECT_EQ(m_partition->GetChild(1), sharing);
    EXPECT_EQ(sharing->GetChild(0), shared);
    a->Unref();
}

TEST_F(CompositeCollapseTest, AnExtraReferenceKeepsTheCompositeInPlace)
{
    LcOaExMaterial *a = new LcOaExMaterial;
    LcOaExGroup *composite = Composite({Piece(0, a), Piece(2, a)}, Translation(0, 0, 1));
    m_partition->AddChild(composite);
    // In the first test the composite also has two references, but both are places in the
    // partition. This one is not, so the composite cannot simply be replaced, and the
    // multi-geometry becomes its only child instead.
    composite->Ref(); // someone else holds it
    EXPECT_EQ(Collapse(), 1);
    EXPECT_EQ(m_partition->GetChild(0), composite);
    ASSERT_EQ(composite->GetNumChildren(), 1);
    EXPECT_TRUE(composite->GetChild(0)->IsOfType(LcOaMultiGeometry::GetClassType()));
    EXPECT_EQ(composite->FindAttribute(LcOaTransform::GetClassType()), nullptr);
    composite->Unref();
}

TEST_F(CompositeCollapseTest, AnUpdatedPartitionIsLeftAlone)
{
    LcOaExMaterial *a = new LcOaExMaterial;
    LcOaExGroup *composite = Composite({Piece(0, a), Piece(2, a)});
    m_partition->AddChild(composite);
    // Without this update the composite would collapse like the others, so collapsing has to come
    // before the partition's first update.
    ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);
    EXPECT_EQ(Collapse(), 0);
    EXPECT_EQ(m_partition->GetChild(0), composite);
    // A null partition is accepted and counts as nothing changed.
    EXPECT_EQ(LcOaCompositeCollapse::CollapseCompositeObjects(nullptr, "x"), 0);
}

} // namespace
