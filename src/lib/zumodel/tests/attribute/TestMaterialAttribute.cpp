// Material attributes: what the built drawing-layer material holds, the
// appearance made from a list of attributes, the material in force along a
// path, conversion to explicit form and the stored layout.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TkAttributeDocument.h"
#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "attribute/LcOaExMaterial.h"
#include "attribute/LcOaExTrans.h"
#include "instance/LcOaGraphAccumData.h"
#include "instance/LcOaGraphAttribData.h"
#include "node/LcOcShape.h"
#include "object/LcOaExplicitDict.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaGroup.h"
#include "string/LcUWideLiteral.h"

namespace
{

constexpr LcUWideLiteral kShiny(u"shiny \u00e9");

// An implicit material: sets only what it was given.
class TkPaint : public LcOaMaterial
{
public:
    // With both members left at these defaults Execute sets nothing, which is how a test gets an
    // empty description.
    int m_set_diffuse = 0;
    double m_shininess = -1.0; // negative: not set

protected:
    // The description is not returned but given through the base class calls, so a value for which
    // no call is made stays unset and the base class decides what it becomes.
    void Execute() const override
    {
        if (m_set_diffuse)
            DiffuseColor(1.0, 0.0, 0.0);
        if (m_shininess >= 0.0)
            Shininess(m_shininess);
    }
};

class MaterialAttributeTest : public ::testing::Test
{
protected:
    // Runs before each test, and TearDown undoes the steps in reverse. Keep the two lists mirrored
    // when a class is added.
    void SetUp() override
    {
        LcOaArchive::Initialise();
        LcOcShape::Initialise();
        LcOaTransform::Initialise();
        LcOaMaterial::Initialise();
        LcOaPartition::Initialise();
        ZuglAppearance::Initialise();
    }
    void TearDown() override
    {
        ZuglAppearance::Terminate();
        LcOaPartition::Terminate();
        LcOaMaterial::Terminate();
        LcOaTransform::Terminate();
        LcOcShape::Terminate();
        LcOaArchive::Terminate();
    }
};

TEST_F(MaterialAttributeTest, BuiltMaterialsThresholdTransparencyAndClampShininess)
{
    // A transparency of exactly 0.1 is still built as opaque, while 0.11 passes unchanged.
    // Shininess is held between 0.00001 and 1: 2.0 becomes 1, and 0.0 becomes the lower limit. The
    // NAN row matters because each ordered comparison with NaN is false, so a clamp only ends at
    // the lower limit if its tests are written with that in mind.
    struct Case
    {
        double m_transparency, m_shininess;
        float m_built_transparency, m_built_shininess;
    };
    const Case cases[] = {{0.1, 0.5, 0.0f, 0.5f},
                          {0.11, 2.0, 0.11f, 1.0f},
                          {-0.5, 0.0, 0.0f, 0.00001f},
                          {0.9, NAN, 0.9f, 0.00001f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_transparency);
        LcOaExMaterial *ex = new LcOaExMaterial;
        ex->Ref();
        ex->SetTransparency(c.m_transparency);
        ex->SetShininess(c.m_shininess);
        ex->SetEmissiveColor(LcLVec3f(0.25, 0.5, 0.75));
        ZuglMaterial *built = ex->BuildMaterial();
        built->Ref();
        EXPECT_EQ(built->GetTransparency(), c.m_built_transparency);
        EXPECT_FLOAT_EQ(built->GetShininess(), c.m_built_shininess);
        EXPECT_EQ(built->GetEmissive()[2], 0.75f);
        built->Unref();
        ex->Unref();
    }
}

TEST_F(MaterialAttributeTest, AnEmptyDescriptionGivesBlackWithTheDefaults)
{
    TkPaint *paint = new TkPaint;
    paint->Ref();
    // The value 2 is the bit by which materials report a change, the same one the explicit class
    // answers further down.
    EXPECT_EQ(paint->GetLocalModified(), 2u);
    ZuglMaterial *built = paint->BuildMaterial();
    built->Ref();
    // Comparing against a fresh drawing-layer material avoids repeating its default values here,
    // so the test follows them if they change.
    ZuglMaterial *defaults = new ZuglMaterial;
    defaults->Ref();
    for (int i = 0; i < 3; ++i) {
        // Ambient and diffuse become black instead of taking the drawing layer's defaults;
        // specular, emissive and transparency do take them.
        EXPECT_EQ(built->GetAmbient()[i], 0.0f);
        EXPECT_EQ(built->GetDiffuse()[i], 0.0f);
        EXPECT_EQ(built->GetSpecular()[i], defaults->GetSpecular()[i]);
        EXPECT_EQ(built->GetEmissive()[i], defaults->GetEmissive()[i]);
    }
    EXPECT_EQ(built->GetTransparency(), defaults->GetTransparency());
    // Shininess follows neither rule: the unset value ends at the lower limit of the clamp.
    EXPECT_FLOAT_EQ(built->GetShininess(), 0.00001f);
    defaults->Unref();
    built->Unref();
    paint->Unref();
}

TEST_F(MaterialAttributeTest, AppearancesTakeTheLastMaterialOfTheList)
{
    LcOaExMaterial *red = new LcOaExMaterial;
    LcOaExMaterial *blue = new LcOaExMaterial;
    LcOaExTrans *move = new LcOaExTrans;
    red->SetDiffuseColor(LcLVec3f(1, 0, 0));
    blue->SetDiffuseColor(LcLVec3f(0, 0, 1));
    // The attributes go through several calls, so the test holds each of them until the end.
    for (LcOaAttribute *a : std::vector<LcOaAttribute *>{red, blue, move})
        a->Ref();
    // An empty list gives no appearance at all, whereas a list without a material, checked below,
    // gives an appearance whose material is null.
    EXPECT_EQ(LcOaMaterial::MakeAppearance({}), nullptr);
    // Blue stands last, so the blue part of the diffuse colour is 1; had red won, it would be 0.
    // The transform in front shows that attributes of other kinds are passed over.
    ZuglAppearance *both = LcOaMaterial::MakeAppearance({move, red, blue});
    ASSERT_NE(both, nullptr);
    both->Ref();
    ASSERT_NE(both->GetMaterial(), nullptr);
    EXPECT_EQ(both->GetMaterial()->GetDiffuse()[2], 1.0f);
    both->Unref();
    ZuglAppearance *none = LcOaMaterial::MakeAppearance({move});
    ASSERT_NE(none, nullptr);
    none->Ref();
    EXPECT_EQ(none->GetMaterial(), nullptr);
    none->Unref();
    for (LcOaAttribute *a : std::vector<LcOaAttribute *>{red, blue, move})
        a->Unref();
}

TEST_F(MaterialAttributeTest, AMaterialOverrideKeepsTheMaterialInForce)
{
    LcOaExMaterial *red = new LcOaExMaterial;
    LcOaExMaterial *blue = new LcOaExMaterial;
    red->Ref();
    blue->Ref();
    // The data made here belongs to the test, which deletes it after the loop. The records only
    // point to it, so it must outlive them.
    LcOaGraphAttribData *redData = red->MakeInstanceData();
    LcOaGraphAttribData *blueData = blue->MakeInstanceData();
    for (int overrides : {0, 1}) {
        SCOPED_TRACE(overrides);
        // Each round starts from a new record, so neither the flag nor the material of the round
        // before is left over.
        LcOaGraphAccumData root;
        // Node A carries red and, when asked, overrides materials below it.
        red->ApplyInstanceData(redData, &root);
        // The flag is set after red is applied, so red is already in force when the override
        // begins. The child record copies this state; blue then replaces red without the flag and
        // is ignored with it.
        root.m_override_flags |= overrides ? LcOaGraphAccumAttribData::eOVERRIDE_MATERIAL : 0;
        LcOaGraphAccumData below(&root, nullptr, 0, 0, 0);
        blue->ApplyInstanceData(blueData, &below);
        EXPECT_EQ(below.m_material_data, overrides ? redData : blueData);
    }
    delete redData;
    delete blueData;
    red->Unref();
    blue->Unref();
}

TEST_F(MaterialAttributeTest, ASharedImplicitMaterialBecomesOneExplicitMaterial)
{
    TkPaint *paint = new TkPaint;
    paint->m_set_diffuse = 1;
    // Lies above the allowed range on purpose: the explicit copy must hold 1.0, so the limit is
    // applied during conversion and not only when the drawing-layer material is built.
    paint->m_shininess = 2.0;
    paint->SetUserName(kShiny);
    LcOaGroup *a = new LcOaGroup;
    LcOaGroup *b = new LcOaGroup;
    a->AddAttribute(paint);
    b->AddAttribute(paint);
    LcOaExGroup *root = TkHolder({});
    root->AddChild(a);
    root->AddChild(b);
    {
        LcOaExplicitDict dict;
        // The root is explicit already and answers itself; only its children are replaced, which
        // is why they are fetched again from the root below.
        EXPECT_EQ(root->MakeExplicit(&dict), root);
    }
    LcOaNode *ea = root->GetChild(0);
    LcOaNode *eb = root->GetChild(1);
    ASSERT_EQ(ea->GetNumAttributes(), 1);
    LcOaAttribute *converted = ea->GetAttribute(0);
    // Both groups must share one converted material, so the dictionary has to find the first
    // conversion again when it reaches the second group.
    EXPECT_EQ(eb->GetAttribute(0), converted);
    ASSERT_EQ(converted->GetType(), LcOaExMaterial::GetClassType());
    auto *ex = static_cast<LcOaExMaterial *>(converted);
    EXPECT_EQ(ex->GetShininess(), 1.0);
    EXPECT_EQ(ex->GetDiffuseColor()[0], 1.0);
    EXPECT_EQ(ex->GetLocalModified(), 2u);
    // The converted graph is written and read back as it is.
    std::vector<unsigned char> bytes = TkWriteDocument(root, LcOaBase::eCURRENT_VERSION);
    ASSERT_FALSE(bytes.empty());
    LcOaExGroup *read = TkReadDocument(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(TkWriteDocument(read, LcOaBase::eCURRENT_VERSION), bytes);
    read->Unref();
    root->Unref();
}

TEST_F(MaterialAttributeTest, DocumentsRoundTripTheMaterial)
{
    for (int version : {3, 21, 22, 40, 41, (int)LcOaBase::eCURRENT_VERSION}) {
        SCOPED_TRACE(version);
        LcOaExMaterial *ex = new LcOaExMaterial;
        // Values such as 0.1, 0.3 and 0.8 have different nearest float and double values. The
        // exact comparisons below therefore hold only if the layout keeps full double precision.
        ex->SetAmbientColor(LcLVec3f(0.1, 0.2, 0.3));
        ex->SetDiffuseColor(LcLVec3f(0.4, 0.5, 0.6));
        ex->SetSpecularColor(LcLVec3f(0.7, 0.8, 0.9));
        ex->SetEmissiveColor(LcLVec3f(1.0, 0.0, 0.5));
        ex->SetShininess(0.3);
        ex->SetTransparency(0.25);
        ex->SetUserName(kShiny);
        ex->SetDynamic(1);
        LcOaExGroup *root = TkHolder({ex});
        std::vector<unsigned char> bytes = TkWriteDocument(root, version);
        root->Unref();
        ASSERT_FALSE(bytes.empty());
        LcOaExGroup *read = TkReadDocument(bytes);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->GetNumAttributes(), 1);
        ASSERT_EQ(read->GetAttribute(0)->GetType(), LcOaExMaterial::GetClassType());
        auto *back = static_cast<LcOaExMaterial *>(read->GetAttribute(0));
        EXPECT_EQ(back->GetSpecularColor()[1], 0.8);
        EXPECT_EQ(back->GetEmissiveColor()[2], 0.5);
        EXPECT_EQ(back->GetShininess(), 0.3);
        EXPECT_EQ(back->GetTransparency(), 0.25);
        // The dynamic mark is stored from version 41 on; older layouts drop it and the reader
        // leaves it at 0. The byte comparison still holds for them, as the mark is not part of
        // what they write.
        EXPECT_EQ(back->IsDynamic(), version >= 41 ? 1 : 0);
        EXPECT_EQ(TkWriteDocument(read, version), bytes);
        read->Unref();
    }
}

} // namespace
