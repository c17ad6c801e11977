// Previews rendered through the material class's icon scene: the flat
// square for a colour of shader-index number 25 and the sphere for any
// other, the reference each render binds in place of the last, shader
// previews through the composite material, a failing render that keeps
// the old image, and the thumbnail renderer when the scene is not asked
// for.
#include "ShadingModules.h"
#include "FakeEntityCreators.h"
#include "LightStudioIndex.h"
#include "TestImage.h"
#include "dr_drivr.h"
#include "FakeSessionViews.h"
#include "ShaderCount.h"
#include "ShaderNames.h"
#include "LcTagIntShader.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_icon.h"
#include "sn_mat.h"
#include "sn_ref.h"
#include "sn_shdes.h"
#include "sn_thumb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Sends action 0x8001 to a material entity or its colour slot; the fake render queue records the
// name of the rendered view and variable 0x8040 hands back the image. The tests then compare the
// scene, the composite and the thumbnail state, read from the module's own records. SetUp starts
// the session, the material classes and the index before it turns the icon scene on. TearDown
// destroys the entities before the session, and the shader and description counts taken in SetUp
// must then come back.
class MaterialIconScene : public StoredClassTest
{
protected:
    std::vector<LtEntryFunc> Modules() const override { return ShadingModules(); }
    void SetUp() override
    {
        FakeRenderQueueReset();
        FakeShaderIndexAddDefaults();
        AddLightStudioToIndex();
        FakeShaderIndex()[25] = {0x50001, "wrapped image"};
        FakeShaderIndex()[26] = {0x50001, "wrapped checker"};
        // Counted before the session starts, because TearDown compares it after the session has
        // ended. The description count below is taken after the tag registration instead, so what
        // the registration makes is part of that baseline.
        m_shaders = KitShadersLive();
        StoredClassTest::SetUp();
        ASSERT_EQ(RlMaterialClassesStart(), 0u);
        FakeShaderIndexInstall();
        ASSERT_EQ(RlShaderDescTagsRegister(), 0u);
        m_descriptions = RlShaderDescLiveCount();
        UseIconScene(true);
    }
    void TearDown() override
    {
        // Newest first, so an entity goes before those made earlier. This has to precede the base
        // TearDown, which ends the session the entities live in.
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            LiEntityDestroy(*it);
        StoredClassTest::TearDown();
        EXPECT_EQ(RlShaderDescLiveCount(), m_descriptions) << "descriptions left";
        EXPECT_EQ(KitShadersLive(), m_shaders) << "shaders left";
        FakeRenderQueueReset();
        FakeSessionViewsReset();
        FakeShaderIndexClear();
    }
    // Both values carry bit 0 and differ in the two top bits, 0x40000001 for on and 0x80000001 for
    // off. The function returns void because ASSERT_EQ leaves the enclosing function with a plain
    // return.
    static void UseIconScene(bool on)
    {
        LtData d{};
        d.type = LtTypeBitfield;
        d.value.n32 = on ? 0x40000001 : 0x80000001;
        ASSERT_EQ(LiControlSet(0x170008, &d), 0u);
    }
    // A material entity whose colour is the prototype given.
    LtEntity Material(const char *name, const char *colour)
    {
        LtMaterial material = LiMaterialCreate();
        EXPECT_EQ(LiMaterialSetShaderByPrototype(material, 0x50001, colour), 0u) << colour;
        LtEntity e = RlMaterialEntityCreate(name, material);
        // Gives up the creator's hold; the entity goes on using the material through a reference
        // of its own.
        LiMaterialDestroy(material);
        EXPECT_NE(e, nullptr);
        if (e)
            m_made.push_back(e);
        return e;
    }
    // The image belongs to the entity: callers compare or read it and do not destroy it.
    static LtImage Preview(LtEntity e)
    {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(e, 0x8040, &d), 0u);
        return static_cast<LtImage>(d.value.ptr);
    }
    // Lists the children first because the listing makes the slot entities; slot[0] could be empty
    // without it. The list itself is not needed and is freed at once.
    static LtEntity ColourSlot(LtEntity material)
    {
        LtEntityRef list = nullptr;
        RlEntityGetChildren(material, nullptr, 0, &list);
        RlEntityRefListFree(list);
        void *data = nullptr;
        RlEntityGetData(material, &data);
        return data ? static_cast<RlMaterialEntityData *>(data)->slot[0] : nullptr;
    }
    // The targets of the references bound into an entity.
    static std::vector<LtEntity> ReferencedFrom(LtEntity e)
    {
        // Resolving a child that is no link answers the child itself, so only a result different
        // from the child counts as a reference's target.
        std::vector<LtEntity> targets;
        for (LtEntity child : Children(e))
            if (LtEntity target = RlEntityResolveLink(child, child, 1, nullptr); target != child)
                targets.push_back(target);
        return targets;
    }
    // Null until a preview has been rendered through the scene, and still null after one rendered
    // with the option off.
    static RlMaterialIconScene *Scene() { return RlMaterialClasses()->iconScene; }

    std::vector<LtEntity> m_made;
    int m_shaders = 0;
    LtNat32 m_descriptions = 0;
};

TEST_F(MaterialIconScene, TheColourShaderNumberChoosesTheFlatOrTheSpherePreview)
{
    // The first two rows share class 0x50001 and differ in prototype and index number, so the
    // number decides: 25 gives the wi-view, 26 and 20 the plain view.
    const struct
    {
        const char *colour;
        LtNat32 index;
        const char *view;
    } cases[] = {
        {"wrapped image", 25, "$Material icon wi-view"},
        {"wrapped checker", 26, "$Material icon view"},
        {"plain", 20, "$Material icon view"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colour);
        LtEntity m = Material(c.colour, c.colour);
        LtData index{};
        ASSERT_EQ(RlEntityGetVariable(ColourSlot(m), 0x408002, &index), 0u);
        // The index number is the low 16 bits of the value; the upper bits are masked off before
        // the comparison.
        ASSERT_EQ(index.value.n32 & 0xFFFF, c.index);
        ASSERT_EQ(LiEntityAction(m, 0x8001, nullptr), 0u);
        ASSERT_FALSE(FakeRenderQueue().rendered.empty());
        EXPECT_EQ(FakeRenderQueue().rendered.back(), c.view);
        LtImage image = Preview(m);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 48u);
        EXPECT_EQ(image->height, 48u);
        ASSERT_NE(RlThumbnailsState(), nullptr);
        EXPECT_EQ(RlThumbnailsState()->material, nullptr) << "the session's thumbnail renderer is not asked";
        EXPECT_EQ(RlThumbnailsState()->plane, nullptr);
    }
    // The flat preview shows the colour slot alone, in the colour slot of
    // the plane's material; the sphere shows the whole material.
    ASSERT_NE(Scene(), nullptr);
    // The plane was used by the first case alone, so it still refers to m_made[0] after two sphere
    // renders. The sphere was used twice and must hold m_made[2] with no trace of m_made[1].
    const std::vector<LtEntity> flat = ReferencedFrom(Scene()->planeMaterial);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0], ColourSlot(m_made[0]));
    EXPECT_EQ(ReferencedFrom(Scene()->sphere), std::vector<LtEntity>{m_made[2]});
}

TEST_F(MaterialIconScene, PreviewsInTurnLeaveTheSphereBoundToTheLastMaterialOnly)
{
    LtEntity first = Material("first", "plain"), second = Material("second", "plain");
    // Their slot entities, made on the first listing.
    ColourSlot(first);
    ColourSlot(second);
    ASSERT_EQ(LiEntityAction(first, 0x8001, nullptr), 0u);
    ASSERT_NE(Scene(), nullptr);
    RlMaterialIconScene *built = Scene();
    // Taken after the first render, so the scene and one reference are already counted. The second
    // render adds a reference and drops the old one, a net change of zero; the slot entities were
    // made beforehand to keep them out of this sum.
    const LtNat32 live = RlEntityLiveCount();
    ASSERT_EQ(LiEntityAction(second, 0x8001, nullptr), 0u);
    EXPECT_EQ(Scene(), built) << "the scene is built once";
    EXPECT_EQ(RlEntityLiveCount(), live) << "the new reference takes the old one's place";
    EXPECT_EQ(ReferencedFrom(Scene()->sphere), std::vector<LtEntity>{second});
    // Rendering the first again moves the sphere back to it.
    ASSERT_EQ(LiEntityAction(first, 0x8001, nullptr), 0u);
    EXPECT_EQ(ReferencedFrom(Scene()->sphere), std::vector<LtEntity>{first});
    EXPECT_EQ(RlEntityLiveCount(), live);
}

TEST_F(MaterialIconScene, AFailingRenderKeepsTheOldImageAndAnswersItsStatus)
{
    LtEntity m = Material("m", "plain");
    ASSERT_EQ(LiEntityAction(m, 0x8001, nullptr), 0u);
    LtImage before = Preview(m);
    ASSERT_NE(before, nullptr);
    // Makes the queue refuse the next push, and the action must pass this same status on to its
    // caller.
    FakeRenderQueue().pushStatus = 0x20000022;
    EXPECT_EQ(LiEntityAction(m, 0x8001, nullptr), 0x20000022u);
    // The same pointer proves no new image took its place, and reading the width afterwards needs
    // the old one to be still alive.
    EXPECT_EQ(Preview(m), before);
    EXPECT_EQ(before->width, 48u);
}

TEST_F(MaterialIconScene, AShaderPreviewRendersThroughTheCompositeMaterial)
{
    LtEntity m = Material("m", "plain");
    LtEntity colour = ColourSlot(m);
    ASSERT_NE(colour, nullptr);
    ASSERT_EQ(LiEntityAction(colour, 0x8001, nullptr), 0u);
    LtImage image = Preview(colour);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 48u);
    EXPECT_EQ(FakeRenderQueue().rendered.back(), "$Material icon view");
    ASSERT_NE(RlMaterialClasses()->composite, nullptr);
    // The class record holds a pointer to the composite entity, so it is read through twice; both
    // levels are checked for null first.
    LtEntity composite = *RlMaterialClasses()->composite;
    ASSERT_NE(composite, nullptr);
    // The sphere refers to the composite and not to m, although the colour slot belongs to m.
    EXPECT_EQ(ReferencedFrom(Scene()->sphere), std::vector<LtEntity>{composite});
    EXPECT_TRUE(ReferencedFrom(composite).empty()) << "the component reference is gone";
    // A second shader preview makes no second composite or scene.
    RlMaterialIconScene *built = Scene();
    ASSERT_EQ(LiEntityAction(colour, 0x8001, nullptr), 0u);
    EXPECT_EQ(*RlMaterialClasses()->composite, composite);
    EXPECT_EQ(Scene(), built);
    EXPECT_EQ(ReferencedFrom(Scene()->sphere), std::vector<LtEntity>{composite});
}

TEST_F(MaterialIconScene, WithoutTheOptionTheThumbnailRendererRenders)
{
    UseIconScene(false);
    LtEntity m = Material("m", "plain");
    ASSERT_EQ(LiEntityAction(m, 0x8001, nullptr), 0u);
    // The whole list is compared, so a second render or one through the icon scene would fail here
    // too.
    EXPECT_EQ(FakeRenderQueue().rendered, std::vector<std::string>{"$General material"});
    EXPECT_EQ(Scene(), nullptr) << "no scene is built";
    ASSERT_NE(Preview(m), nullptr);
    EXPECT_EQ(Preview(m)->width, 48u);
}

} // namespace
