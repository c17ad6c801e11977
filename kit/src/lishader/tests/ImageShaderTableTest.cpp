// The image shader table: what a build collects from a scene and the
// image-wide shaders, how it numbers them, the thread copies of its
// shaders and materials, the prerender and postrender passes, the
// texture-space slots, and the interrupt check.
#include "ScenePrimitivesFixture.h"
#include "ShadingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace
{

// What the pass shaders answer and how often they ran.
struct PassScript
{
    // A zero answer adds no bits to the combined status, so a test that scripts nothing sees both
    // passes succeed.
    LtStatus prerender = 0, postrender = 0;
    int prerenders = 0, postrenders = 0;
};
PassScript &Passes()
{
    // The callbacks get a bare pointer and no test object, so the script lives in a function-local
    // static that they and the test body share. SetUp assigns a fresh one, which keeps counts and
    // answers from leaking into the next test.
    static PassScript script;
    return script;
}

LtStatus CountPrerender(void *)
{
    // The run is counted before the scripted answer goes back, so a shader that answers an error
    // still counts as visited.
    ++Passes().prerenders;
    return Passes().prerender;
}

LtStatus CountPostrender(void *)
{
    ++Passes().postrenders;
    return Passes().postrender;
}

int g_polls = 0, g_pollsBeforeStop = 0;
LtStatus Poll(void)
{
    // The count goes up before the comparison: with g_pollsBeforeStop at 2, polls one and two
    // answer 0 and poll three answers 1.
    return ++g_polls > g_pollsBeforeStop ? 1 : 0;
}

class ImageShaderTableTest : public GeometryShadingTest
{
protected:
    void SetUp() override
    {
        // The call names ShadingTest directly, here and in TearDown, so a step added to a SetUp of
        // GeometryShadingTest would not run for these tests.
        ShadingTest::SetUp();
        Passes() = PassScript{};
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        LtData noShader{};
        noShader.type = LtTypeShader;
        // "layered" passes its arguments on, "closed" holds one it does not.
        for (const char *name : {"layered", "closed"}) {
            FakeShaderDefinition d{.shaderClass = kRlColourClass, .name = name, .entries = {{4, reset}}};
            d.arguments = {{"layer", noShader}, {"under", noShader}};
            // Apart from the name, this word is the one difference between the two definitions:
            // 0x10 for "layered", 0 for "closed". The argument tests depend on it, since the table
            // follows the arguments of the first and stops at the second.
            d.defaultFlags[4] = std::string(name) == "layered" ? 0x10 : 0;
            ASSERT_EQ(FakeShaderConstruct(d), 0u);
        }
        // Entries 11 and 13 are the ones the prerender and postrender passes run. Of the shaders
        // defined here only "counted" has them, so the pass counts equal the number of "counted"
        // instances in the table.
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                       .name = "counted",
                                       .entries = {{11, reinterpret_cast<LtFunc>(CountPrerender)},
                                                   {13, reinterpret_cast<LtFunc>(CountPostrender)},
                                                   {4, reset}}}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct(
                      {.shaderClass = kRlTextureSpaceClass, .name = "space", .entries = {{4, reset}}}),
                  0u);
    }
    void TearDown() override
    {
        // Teardown goes from user to used: the table that points at shaders and materials, then
        // the primitives that carry the materials, then the materials, and the kit last.
        RlImageShaderTableClear(&context->imageShaderTable);
        scene.Clear();
        for (LtMaterial m : materials)
            LiMaterialDestroy(m);
        ShadingTest::TearDown();
    }
    // Without a colour shader the material keeps whatever LiMaterialCreate gave it. The checks are
    // EXPECT because gtest's ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    LtMaterial Material(LtShader colour = nullptr)
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        if (colour) {
            EXPECT_EQ(LiMaterialSetShader(m, colour), 0u);
        }
        materials.push_back(m);
        return m;
    }
    // A shader of class "layered" or "closed" holding the two arguments.
    LtShader Holding(const char *name, LtShader layer, LtShader under = nullptr)
    {
        LtShader s = Made(kRlColourClass, name);
        // Both arguments are set even when they are null, so a walk over the arguments also meets
        // shader values that hold no shader.
        for (auto [argument, value] : {std::pair{"layer", layer}, std::pair{"under", under}}) {
            LtData v{};
            v.type = LtTypeShader;
            v.value.ptr = value;
            EXPECT_EQ(LiShaderSetArg(s, argument, &v), 0u);
        }
        return s;
    }
    // A polygon of the scene with the material and texture space.
    LtPrimitive Shaded(LtMaterial material, LtShader space = nullptr)
    {
        return scene.Primitive(LI_PRIM_TYPE_POLYGON, material, space);
    }
    // The scene's primitive list, in this order.
    void Scene(std::vector<LtPrimitive> list) { scene.Scene(std::move(list)); }
    const RlImageShaderTable &Table() const { return context->imageShaderTable; }
    int Occurrences(LtShader s) const
    {
        // Shaders are compared by address, so two instances made from the same definition count
        // separately. An empty table gives an empty range and the answer 0.
        return static_cast<int>(std::count(Table().shaders, Table().shaders + Table().shaderCount, s));
    }

    std::vector<LtMaterial> materials;
    ScenePrimitives scene;
};

} // namespace

TEST_F(ImageShaderTableTest, PrimitivesSharingAMaterialGiveOneEntryAndTheFirstTextureSpace)
{
    LtMaterial shared = Material(Made(kRlColourClass, "counted"));
    LtShader first = Made(kRlTextureSpaceClass, "space"), second = Made(kRlTextureSpaceClass, "space");
    LtMaterial other = Material();
    // Three primitives but two materials: the first two differ only in their texture space.
    Scene({Shaded(shared, first), Shaded(shared, second), Shaded(other)});
    ASSERT_EQ(RlImageShaderTableBuild(&context->imageShaderTable), 0u);
    // This is an ASSERT because the searches below read exactly two entries.
    ASSERT_EQ(Table().materialCount, 2u);
    EXPECT_NE(std::find(Table().materials, Table().materials + 2, shared), Table().materials + 2);
    EXPECT_NE(std::find(Table().materials, Table().materials + 2, other), Table().materials + 2);
    EXPECT_EQ(Occurrences(first), 1);
    // The texture space is taken along with the first primitive that brings a material. When the
    // second primitive arrives its material is already entered, so its own texture space is passed
    // over.
    EXPECT_EQ(Occurrences(second), 0);
    // Every entry knows its index: materials by their image index, shaders
    // by their slot.
    for (LtNat32 i = 0; i < Table().materialCount; ++i)
        EXPECT_EQ(Table().materials[i]->imageIndex, i);
    // The slot must lead back to the same entry, because a thread copy uses it to find the
    // duplicate of a shader.
    for (LtNat32 i = 0; i < Table().shaderCount; ++i)
        EXPECT_EQ(RlShaderGetSlot(Table().shaders[i]), i);
    // The material's own shaders and the image-wide ones are in it.
    EXPECT_EQ(Occurrences(LiMaterialGetShader(shared, kRlColourClass)), 1);
    // No shader was set on this material, so the one it answers here comes from elsewhere, and it
    // has to be in the table all the same.
    EXPECT_EQ(Occurrences(LiMaterialGetShader(other, kRlReflectanceClass)), 1);
    EXPECT_EQ(Occurrences(context->pipelineShader), 1);
    EXPECT_EQ(Occurrences(context->vertexShader), 1);
}

TEST_F(ImageShaderTableTest, ShaderArgumentsAreEnteredOnceAndOnlyWhenPassedOn)
{
    LtShader leaf = Made(kRlColourClass, "counted");
    LtShader hidden = Made(kRlColourClass, "counted");
    // The leaf can be reached through both a and b, and b also holds a nested shader whose own
    // arguments are null. The leaf must still be entered once, and the nulls must not stop the
    // walk.
    LtShader a = Holding("layered", leaf), b = Holding("layered", leaf, Holding("layered", nullptr));
    LtShader closed = Holding("closed", hidden);
    LtMaterial m = Material(a);
    LtMaterial n = Material(b);
    LtMaterial o = Material(closed);
    Scene({Shaded(m), Shaded(n), Shaded(o)});
    ASSERT_EQ(RlImageShaderTableBuild(&context->imageShaderTable), 0u);
    EXPECT_EQ(Occurrences(leaf), 1);
    EXPECT_EQ(Occurrences(a), 1);
    EXPECT_EQ(Occurrences(b), 1);
    EXPECT_EQ(Occurrences(closed), 1);
    // The hidden shader can be reached only through "closed", whose arguments are not passed on,
    // so it stays out although its holder is in the table.
    EXPECT_EQ(Occurrences(hidden), 0);
}

TEST_F(ImageShaderTableTest, AShaderGraphThatLeadsBackToItselfIsCollectedOnce)
{
    // a -> b -> c -> a, and c -> c.
    LtShader a = Holding("layered", nullptr), b = Holding("layered", a), c = Holding("layered", b);
    for (auto [shader, argument, value] : {std::tuple{a, "layer", c}, std::tuple{c, "under", c}}) {
        LtData v{};
        v.type = LtTypeShader;
        v.value.ptr = value;
        ASSERT_EQ(LiShaderSetArg(shader, argument, &v), 0u);
    }
    Scene({Shaded(Material(a))});
    // A walk that did not remember which shaders it had entered would never return from this call.
    ASSERT_EQ(RlImageShaderTableBuild(&context->imageShaderTable), 0u);
    EXPECT_EQ(Occurrences(a), 1);
    EXPECT_EQ(Occurrences(b), 1);
    EXPECT_EQ(Occurrences(c), 1);
}

TEST_F(ImageShaderTableTest, ImageWideShadersAreCollectedOnceWithOrWithoutAScene)
{
    // No scene, no background, foreground or tone list.
    ASSERT_EQ(RlImageShaderTableBuild(&context->imageShaderTable), 0u);
    EXPECT_EQ(Table().materialCount, 0u);
    EXPECT_EQ(Table().materials, nullptr);
    EXPECT_EQ(Occurrences(context->pipelineShader), 1);
    // The count with nothing but the built-in image-wide shaders, kept as the base for the
    // comparison at the end.
    const LtNat32 bare = Table().shaderCount;

    LtShader background = Made(kRlColourClass, "counted"), foreground = Made(kRlColourClass, "counted");
    LtShader toneA = Made(kRlColourClass, "counted"), toneB = Made(kRlColourClass, "counted");
    RlGenericReference tones[2] = {{nullptr, toneA}, {nullptr, toneB}};
    // The two references form a ring with no null end, so the collection has to stop when it is
    // back at its starting reference.
    tones[0].next = &tones[1];
    tones[1].next = &tones[0];
    context->backgroundShader = background;
    context->foregroundShader = foreground;
    context->toneList = &tones[1];
    // A material whose pipeline shader is the current one.
    LtMaterial m = Material();
    // The slot is written directly, so the material now names the context's own pipeline shader.
    // That shader is then reached twice, once from the context and once from the material, and
    // must be entered once.
    m->slots[kRlSlotPipeline] = context->pipelineShader;
    Scene({Shaded(m)});
    ASSERT_EQ(RlImageShaderTableClear(&context->imageShaderTable), 0u);
    LtStatus status = RlImageShaderTableBuild(&context->imageShaderTable);
    // The borrowed pointers are taken back before the status is asserted. A failing ASSERT leaves
    // the function at once, and the context would then keep pointing at the local tone ring while
    // the teardown runs.
    m->slots[kRlSlotPipeline] = nullptr;
    context->backgroundShader = context->foregroundShader = nullptr;
    context->toneList = nullptr;
    ASSERT_EQ(status, 0u);
    for (LtShader s : {background, foreground, toneA, toneB, context->pipelineShader})
        EXPECT_EQ(Occurrences(s), 1);
    // The four image-wide shaders and the material's four surface shaders
    // (the default material's, shared) are new.
    EXPECT_GT(Table().shaderCount, bare + 4);
}

TEST_F(ImageShaderTableTest, GroupsAndInstancesBringTheirNestedListsWhereTheyAreMet)
{
    LtMaterial inner = Material(Made(kRlColourClass, "counted"));
    LtMaterial deeper = Material();
    LtMaterial ignored = Material();
    LtShader innerSpace = Made(kRlTextureSpaceClass, "space"),
             laterSpace = Made(kRlTextureSpaceClass, "space");
    LtMaterial top = Material();
    // A group holding a polygon and an instance that holds another, the
    // group's kind under other flag bits.
    LtPrimitive instance = scene.Holder(LI_PRIM_TYPE_INSTANCE, {Shaded(deeper)});
    LtPrimitive group = scene.Holder(LI_PRIM_TYPE_GROUP, {Shaded(inner, innerSpace), instance}, top);
    // With 0x40 set the whole flag word no longer equals the group kind, so the kind must be read
    // through the mask 0xF.
    ASSERT_EQ(LiPrimitiveSetFlags(group, LiPrimitiveGetFlags(group) | 0x40), 0u);
    ASSERT_EQ(LiPrimitiveGetFlags(group) & 0xF, LtNat32(LI_PRIM_TYPE_GROUP));
    // A polyline that holds a list in the same property, which only groups
    // and instances are read for.
    LtPrimitive polyline = scene.Primitive(LI_PRIM_TYPE_POLYLINE, top);
    scene.Hold(polyline, scene.Ring({Shaded(ignored)}));
    // After the group, its polygon's material met again with another
    // texture space, a group holding nothing and a group holding the list
    // it is in.
    LtPrimitive loop = scene.Primitive(LI_PRIM_TYPE_GROUP);
    // The loop group is a member of the very list it holds. Following it without noticing that the
    // list is already being walked would never end.
    scene.Hold(loop, scene.Scene({group, polyline, Shaded(inner, laterSpace),
                                  scene.Primitive(LI_PRIM_TYPE_GROUP), loop}));
    ASSERT_EQ(RlImageShaderTableBuild(&context->imageShaderTable), 0u);
    // The loop and the empty group name no material of their own: they are
    // on the default material, which is gathered like any other.
    EXPECT_EQ(Table().materialCount, 4u);
    for (LtMaterial m : {top, inner, deeper, RlMaterialDefault()})
        EXPECT_NE(std::find(Table().materials, Table().materials + Table().materialCount, m),
                  Table().materials + Table().materialCount);
    // The nested list was walked before the primitives after the group.
    EXPECT_EQ(Occurrences(innerSpace), 1);
    // The inner material was entered from inside the group together with innerSpace, so the later
    // polygon with the same material adds nothing.
    EXPECT_EQ(Occurrences(laterSpace), 0);
}

TEST_F(ImageShaderTableTest, PrerenderAndPostrenderVisitEveryShaderAndOrTheAnswers)
{
    for (int i = 0; i < 3; ++i)
        Material(Made(kRlColourClass, "counted"));
    Scene({Shaded(materials[0]), Shaded(materials[1]), Shaded(materials[2])});
    // Nothing built: nothing to visit.
    EXPECT_EQ(RlImageShadersPrerender(), 0u);
    EXPECT_EQ(Passes().prerenders, 0);
    ASSERT_EQ(RlImageShaderTableBuild(&context->imageShaderTable), 0u);
    struct
    {
        // All three shaders give the same answer, so ORing them yields that answer again: 0x8 |
        // 0x8 | 0x8 is 0x8.
        LtStatus answer, combined;
    } const cases[] = {{0, 0}, {0x20000006, 0x20000006}, {0x8, 0x8}};
    for (const auto &k : cases) {
        // Only the two answers are given here; the counters take their default of 0, so each row
        // counts afresh.
        Passes() = PassScript{k.answer, k.answer};
        EXPECT_EQ(RlImageShadersPrerender(), k.combined);
        EXPECT_EQ(RlImageShadersPostrender(), k.combined);
        // Three visits are expected in the error rows too: a non-zero answer does not cut the walk
        // short.
        EXPECT_EQ(Passes().prerenders, 3);
        EXPECT_EQ(Passes().postrenders, 3);
    }
}

TEST_F(ImageShaderTableTest, AThreadCopyWorksOnDuplicatesRepointedBySlot)
{
    LtShader leaf = Made(kRlColourClass, "counted");
    LtMaterial m = Material(Holding("layered", leaf));
    LtMaterial n = Material(leaf);
    // The leaf is now reached three ways: as an argument, as a colour shader and as an override.
    // The override lets the test see that those slots are repointed as well.
    ASSERT_EQ(RlMaterialOverrideSet(n, kRlColourClass, leaf), 0u);
    Scene({Shaded(m), Shaded(n)});
    ASSERT_EQ(RlImageShaderTableBuild(&context->imageShaderTable), 0u);
    ASSERT_GE(RlImageTextureSpaceSlotAllocate(&context->imageShaderTable), 0);
    ASSERT_GE(RlImageTextureSpaceSlotAllocate(&context->imageShaderTable), 0);
    // This leaves two slots, the first free and the second in use, so that the copy meets both
    // cases.
    ASSERT_EQ(RlImageTextureSpaceSlotFree(&context->imageShaderTable, 0), 0u);

    // The plain struct copy still shares the arrays of the main table. The thread copy then
    // replaces them in place with arrays of its own, which is why it must start from a filled
    // table.
    RlImageShaderTable copy = context->imageShaderTable;
    ASSERT_EQ(RlImageShaderTableThreadCopy(&copy), 0u);
    const RlImageShaderTable &main = Table();
    ASSERT_EQ(copy.shaderCount, main.shaderCount);
    ASSERT_EQ(copy.materialCount, main.materialCount);
    ASSERT_EQ(copy.textureSpaceSlotCount, 2u);
    EXPECT_NE(copy.shaders, main.shaders);
    EXPECT_NE(copy.materials, main.materials);
    for (LtNat32 i = 0; i < copy.shaderCount; ++i) {
        EXPECT_NE(copy.shaders[i], main.shaders[i]);
        EXPECT_EQ(LiShaderGetShaderPrototype(copy.shaders[i]), LiShaderGetShaderPrototype(main.shaders[i]));
    }
    for (LtNat32 i = 0; i < copy.materialCount; ++i) {
        const _LtMaterial *original = main.materials[i], *duplicate = copy.materials[i];
        EXPECT_NE(duplicate, original);
        for (int slot : {kRlSlotColour, kRlSlotReflectance, kRlSlotDisplacement, kRlSlotTransparency}) {
            ASSERT_NE(original->slots[slot], nullptr);
            // The slot number is the bridge between the tables: an original in slot 5 has its
            // duplicate in copy.shaders[5]. If the duplicate kept the original's pointer, the
            // thread would work on the main shader.
            EXPECT_EQ(duplicate->slots[slot], copy.shaders[RlShaderGetSlot(original->slots[slot])]);
        }
        if (original == n) {
            EXPECT_EQ(duplicate->overrides.slots[kRlOverrideColour], copy.shaders[RlShaderGetSlot(leaf)]);
        }
    }
    // The free slot stays free; the one in use gets its own state.
    EXPECT_EQ(copy.textureSpaceSlots[0], nullptr);
    ASSERT_NE(copy.textureSpaceSlots[1], nullptr);
    EXPECT_NE(copy.textureSpaceSlots[1], main.textureSpaceSlots[1]);
    // The main table is as it was.
    EXPECT_EQ(main.materials[m->imageIndex], m);
    EXPECT_EQ(m->slots[kRlSlotColour], main.shaders[RlShaderGetSlot(m->slots[kRlSlotColour])]);

    // The local copy is freed here by hand, since TearDown clears only the table in the context.
    ASSERT_EQ(RlImageShaderTableThreadFree(&copy), 0u);
    EXPECT_EQ(copy.shaders, nullptr);
    EXPECT_EQ(copy.materials, nullptr);
    EXPECT_EQ(copy.textureSpaceSlots, nullptr);
    ASSERT_EQ(RlImageShaderTableTerminate(&context->imageShaderTable), 0u);
    EXPECT_EQ(Table().textureSpaceSlotCount, 0u);
}

TEST_F(ImageShaderTableTest, RenderThreadsGetTheirCopiesThroughTheKit)
{
    Scene({Shaded(Material(Made(kRlColourClass, "counted")))});
    ASSERT_EQ(RlImageShaderTableBuild(&context->imageShaderTable), 0u);
    const RlImageShaderTable main = Table();
    RlImageShaderTable seen{};
    // The status starts non-zero so that a worker that never reached the copy cannot pass for a
    // success.
    LtStatus copied = 1;
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::thread worker([&] {
        copied = LiContextCopy();
        if (RlShadingContext *mine = RlShadingContextGet(); copied == 0 && mine) {
            seen = mine->imageShaderTable;
            // The duplicates may be looked at only while the worker's context exists, so the
            // comparison is made here and its result carried out in materialFlags of the local
            // struct: 1 means that the first material differs from the main one.
            if (seen.materialCount)
                seen.materialFlags = seen.materials[0] != main.materials[0];
        }
        LiContextDestroy();
    });
    worker.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    ASSERT_EQ(copied, 0u);
    EXPECT_EQ(seen.materialCount, main.materialCount);
    EXPECT_EQ(seen.shaderCount, main.shaderCount);
    // Only the addresses are compared; the worker's arrays are not read after its context has been
    // destroyed.
    EXPECT_NE(seen.shaders, main.shaders);
    EXPECT_EQ(seen.materialFlags, 1u);
}

TEST_F(ImageShaderTableTest, AFreeTextureSpaceSlotIsReusedBeforeTheArrayGrows)
{
    RlImageShaderTable *t = &context->imageShaderTable;
    // Freeing index 0 is accepted while there are no slots at all, whereas index 7 is refused
    // further down, when there are three.
    EXPECT_EQ(RlImageTextureSpaceSlotFree(t, 0), 0u);
    EXPECT_EQ(RlImageTextureSpaceSlotAllocate(t), 0);
    EXPECT_EQ(RlImageTextureSpaceSlotAllocate(t), 1);
    EXPECT_EQ(RlImageTextureSpaceSlotAllocate(t), 2);
    EXPECT_EQ(RlImageTextureSpaceSlotFree(t, 1), 0u);
    EXPECT_EQ(RlImageTextureSpaceSlotGet(t, 1), nullptr);
    // The hole at 1 is filled first, so the count stays at 3 instead of growing to 4.
    EXPECT_EQ(RlImageTextureSpaceSlotAllocate(t), 1);
    EXPECT_EQ(t->textureSpaceSlotCount, 3u);
    // An index equal to the count is the first one out of range and answers null.
    EXPECT_EQ(RlImageTextureSpaceSlotGet(t, 3), nullptr);
    EXPECT_EQ(RlImageTextureSpaceSlotFree(t, 7), 0x20000012u);
    // A new state holds identities and zeros.
    const RlTextureSpaceState *s = RlImageTextureSpaceSlotGet(t, 1);
    ASSERT_NE(s, nullptr);
    // In a four by four matrix stored as 16 numbers the diagonal lies at 0, 5, 10 and 15, which
    // are the multiples of 5.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(s->m0[i], i % 5 == 0 ? 1.0 : 0.0);
        EXPECT_EQ(s->carry[i], s->m0[i]);
    }
    EXPECT_EQ(s->primitive, nullptr);
    // A clear keeps the slots; terminate lets them go.
    ASSERT_EQ(RlImageShaderTableClear(t), 0u);
    EXPECT_EQ(t->textureSpaceSlotCount, 3u);
    ASSERT_EQ(RlImageShaderTableTerminate(t), 0u);
    EXPECT_EQ(t->textureSpaceSlotCount, 0u);
    EXPECT_EQ(t->textureSpaceSlots, nullptr);
}

TEST_F(ImageShaderTableTest, TheInterruptCheckSetsBitSixOfTheKitWord)
{
    // The word starts with another bit set, to show that the check adds its own bit and leaves the
    // rest alone.
    LtStatus word = 0x1;
    context->interruptFlags = &word;
    // With no poll function installed the check has nothing to ask and answers 0.
    EXPECT_EQ(RlShadingInterruptCheck(), 0u);
    context->driverInterruptPoll = reinterpret_cast<LtFunc>(Poll);
    g_polls = 0;
    g_pollsBeforeStop = 2;
    EXPECT_EQ(RlShadingInterruptCheck(), 0u);
    EXPECT_EQ(RlShadingInterruptCheck(), 0u);
    EXPECT_EQ(word, 0x1u);
    // The third poll asks to stop. The check answers only its own bit, 0x40, while the word keeps
    // its earlier bit: 0x1 | 0x40 is 0x41.
    EXPECT_EQ(RlShadingInterruptCheck(), 0x40u);
    EXPECT_EQ(word, 0x41u);
    // Both hooks are removed before the test returns, because the word is a local that the context
    // must not keep pointing at.
    context->driverInterruptPoll = nullptr;
    context->interruptFlags = nullptr;
}
