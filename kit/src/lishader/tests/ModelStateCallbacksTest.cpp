// The built-in classes' own callbacks over a real scene: materials shared
// by primitives, shader trees below a material compared in bit and list
// form, a cyclic shader graph, shader items of the foreground, controls,
// and a scan stopped by the interrupt check.
#include "LightFixture.h"
#include "ModelStateFixture.h"
#include "si_mscb.h"
#include "sh_tone.h"
#include "sh_compr.h"
#include "si_thred.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Answers 1 at each call, so a scan that polls it is told to stop at its first check. The
// interrupted-scan test installs it as the driver's interrupt poll and takes it out again straight
// after the store.
LtStatus InterruptNow(void)
{
    return 1;
}

// The helpers below record what they make in the vectors, and TearDown destroys it from there. A
// test that destroys a recorded state, material or shader itself must also take it out of its
// vector, or it would be destroyed twice.
class ModelStateCallbacksTest : public GeometryShadingTest
{
protected:
    void SetUp() override
    {
        // SetUp and TearDown both name ShadingTest here, not the direct base; keep the two calls
        // paired on the same class.
        ShadingTest::SetUp();
        TestRenderList() = nullptr;
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        // The default of each shader argument: typed as a shader, with an empty value. A
        // "textured" shader therefore starts with neither texture nor partner, which Material
        // relies on for a scale of 0.
        LtData noShader{};
        noShader.type = LtTypeShader;
        // A colour shader reading a texture shader argument, the texture
        // (a colour shader of its own with a scale), and a foreground whose
        // shader arguments its items copy (flag set 4, bit 0x10).
        FakeShaderDefinition textured{.shaderClass = kRlColourClass,
                                      .name = "textured",
                                      .arguments = {{"texture", noShader}, {"partner", noShader}},
                                      .entries = {{4, reset}}};
        ASSERT_EQ(FakeShaderConstruct(textured), 0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                       .name = "checker",
                                       .arguments = {{"scale", RlDataReal(1, LtTypeFloat)}},
                                       .entries = {{4, reset}}}),
                  0u);
        FakeShaderDefinition framed{.shaderClass = 0x50006,
                                    .name = "framed",
                                    .arguments = {{"image", noShader}},
                                    .entries = {{4, reset}}};
        framed.defaultFlags[4] = 0x10;
        ASSERT_EQ(FakeShaderConstruct(framed), 0u);
    }
    // The order matters: first the states, then the global pointers into this fixture's objects,
    // then the materials, and last the shaders the materials refer to.
    void TearDown() override
    {
        for (LtModelState s : states)
            LiModelStateDestroy(s);
        // The render list is a global that points into this fixture's ring, and the foreground a
        // global that may name a shader destroyed below. Both are cleared so that neither outlives
        // its target.
        TestRenderList() = nullptr;
        RlShadingContextGet()->foregroundShader = nullptr;
        for (LtMaterial m : materials)
            LiMaterialDestroy(m);
        for (LtShader s : shaders)
            LiShaderDestroy(s);
        ShadingTest::TearDown();
    }
    // Makes a new instance at each call, so two calls with "checker" give two shaders with
    // arguments of their own. The class and name must be those of a definition already
    // constructed, in SetUp or at the start of the test.
    LtShader Shader(LtNat32 shaderClass, const char *name)
    {
        LtShader s = LiShaderCreate(shaderClass, name);
        EXPECT_NE(s, nullptr) << name;
        shaders.push_back(s);
        return s;
    }
    // A null value leaves the argument without a shader, which is how the foreground test drops
    // its image. The ASSERT returns from this helper alone: on a failure the test is marked
    // failed, but the caller runs on.
    static void SetShaderArg(LtShader shader, const char *name, LtShader value)
    {
        LtData d{};
        d.type = LtTypeShader;
        d.value.ptr = value;
        ASSERT_EQ(LiShaderSetArg(shader, name, &d), 0u) << name;
    }
    // A material of id with a "textured" colour shader whose texture is a
    // checker of the given scale (none for a scale of 0).
    LtMaterial Material(LtNat32 id, double scale)
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        materials.push_back(m);
        LtShader colour = Shader(kRlColourClass, "textured");
        // Material(7, 1) and Material(7, 2) give trees of the same shape that differ in one
        // number, while Material(7, 0) gives a tree with no shader below the colour shader. The
        // tests use the first pair for a changed value and the last for a changed structure.
        if (scale != 0) {
            LtShader checker = Shader(kRlColourClass, "checker");
            LtData s = RlDataReal(scale, LtTypeFloat);
            EXPECT_EQ(LiShaderSetArg(checker, "scale", &s), 0u);
            SetShaderArg(colour, "texture", checker);
        }
        EXPECT_EQ(LiMaterialSetShader(m, colour), 0u);
        // Ids need not be unique across calls: tests give two materials the same id so that a
        // compare sees the same material with other contents.
        EXPECT_EQ(LiMaterialSetId(m, id), 0u);
        return m;
    }
    // The scene's primitives, as the render list holds them.
    void Scene(std::vector<TestPrimitive> *primitives)
    {
        // The ring gets its full size before any address into it is taken, since growing it later
        // would move the entries and break the links. It holds bare primitive pointers, so the
        // caller's vector must stay alive for as long as states are stored from the scene.
        ring.assign(primitives->size(), {});
        // Each entry links to the next and the last back to the first: with three primitives 0 to
        // 1, 1 to 2, 2 to 0.
        for (size_t i = 0; i < primitives->size(); ++i)
            ring[i] = {&ring[(i + 1) % ring.size()], (*primitives)[i].Primitive()};
        // The list is named by its last entry, whose link leads to the first, so a walk that
        // begins after the named entry meets the primitives in the order of the vector. The
        // interrupted-scan test depends on that order. An empty vector gives no list.
        TestRenderList() = ring.empty() ? nullptr : &ring.back();
    }
    // Takes a full snapshot of the live scene as it is at the call; tests change the scene between
    // two calls and compare the results. The state is recorded before the store, so it is
    // destroyed even if the store fails.
    LtModelState Stored()
    {
        LtModelState s = LiModelStateCreate();
        EXPECT_NE(s, nullptr);
        states.push_back(s);
        EXPECT_EQ(LiModelStateStore(s, kRlSelectFull, nullptr), 0u);
        return s;
    }
    // Without a status pointer the call's status is dropped. The answer starts zeroed, so a
    // compare that wrote nothing would give 0, which is neither of the enum answers 0x50000
    // (unchanged) and 0x50001 (changed).
    static LtData Compare(LtModelState a, LtModelState b, LtNat32 classId, LtNat32 objectId, LtNat32 request,
                          LtStatus *status = nullptr)
    {
        LtData selector = RlDataNat32(request, LtTypeEnum), answer{};
        const LtStatus s = LiModelStateCompare(a, b, classId, objectId, &selector, &answer);
        if (status)
            *status = s;
        return answer;
    }
    // Reads a list answer up to and including its end mark 0x50000, so a list without items comes
    // back as {0x50000} and a null pointer as an empty vector. The limit of 14 entries ends the
    // walk if the mark does not come.
    static std::vector<LtNat32> List(const LtData &answer)
    {
        std::vector<LtNat32> out;
        EXPECT_EQ(answer.type, 16u);
        for (auto *n = static_cast<const LtNat32 *>(answer.value.ptr); n && out.size() < 14; ++n) {
            out.push_back(*n);
            if (*n == 0x50000)
                break;
        }
        return out;
    }
    std::vector<LtModelState> states;
    std::vector<LtMaterial> materials;
    std::vector<LtShader> shaders;
    // The storage behind TestRenderList; Scene rebuilds it, and with that ends any use of the
    // former links.
    std::vector<RlGenericReference> ring;
};

TEST_F(ModelStateCallbacksTest, PrimitivesSharingAMaterialShareOneCountedRecord)
{
    // Primitives 1 and 2 name the same material and primitive 3 none, so the class should hold
    // three objects but two shared records: one counted 2 for id 42 and one counted 1 for the
    // default material.
    LtMaterial shared = Material(42, 1);
    std::vector<TestPrimitive> primitives = {{1, nullptr, shared}, {2, nullptr, shared}, {3, nullptr}};
    Scene(&primitives);
    LtModelState state = Stored();
    LtModelStateClass held = LiModelStateGetClass(state, kRlClassMaterials);
    LtModelStateObject first = LiModelStateClassGetObject(held, 1),
                       second = LiModelStateClassGetObject(held, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The primitive without a material of its own is on the default
    // material: its object holds a copy of that, apart from the shared one.
    ASSERT_NE(LiModelStateClassGetObject(held, 3), nullptr);
    EXPECT_EQ(RlModelStateSharedCount(held, 42), 2u);
    EXPECT_EQ(RlModelStateSharedCount(held, LiMaterialGetId(RlMaterialDefault())), 1u);

    // Both answer the one copy, which keeps the material's id.
    LtData one{}, two{};
    ASSERT_EQ(LiModelStateEnquire(state, kRlClassMaterials, 1, nullptr, &one), 0u);
    ASSERT_EQ(LiModelStateEnquire(state, kRlClassMaterials, 2, nullptr, &two), 0u);
    ASSERT_NE(one.value.ptr, nullptr);
    EXPECT_EQ(one.value.ptr, two.value.ptr);
    // The state answers its own copy, not the live material, so later edits of the live one cannot
    // change the snapshot.
    EXPECT_NE(one.value.ptr, shared);
    EXPECT_EQ(LiMaterialGetId(static_cast<LtMaterial>(one.value.ptr)), 42u);

    // Destroying one object leaves the record to the other.
    LtFunc destroy = nullptr;
    // Takes one object apart by hand, in the order needed: out of the class, so that destroying
    // the state does not meet it again; then the class's destroy callback, which gives up its
    // share of the record; then the instance itself.
    ASSERT_EQ(LiModelStateObjectGetCallBack(kRlClassMaterials, kRlModelStateDestroy, &destroy), 0u);
    ASSERT_EQ(LiModelStateClassRemoveObject(held, first), 0u);
    EXPECT_EQ(reinterpret_cast<RlModelStateDestroyFunc>(destroy)(first), 0u);
    LiModelStateObjectDestroyInstance(first);
    // The count falls from 2 to 1, and the second object still answers the same pointer as before:
    // the record was neither freed nor copied.
    EXPECT_EQ(RlModelStateSharedCount(held, 42), 1u);
    EXPECT_EQ(RlModelStateLookup(second), one.value.ptr);
}

TEST_F(ModelStateCallbacksTest, AChangedTextureArgumentOfTheColourShaderAnswersBitFour)
{
    std::vector<TestPrimitive> primitives = {{1, nullptr, Material(7, 1)}};
    Scene(&primitives);
    LtModelState before = Stored();
    LtModelState same = Stored();
    // The primitive is changed in place and the ring already points at it, so Scene need not be
    // called again. The two states stored before keep their copies of the material with scale 1.
    primitives[0].SetMaterial(Material(7, 2));
    LtModelState after = Stored();

    // The request chooses the form of the answer: 0x50087 gives a bit field, where the changed
    // texture sets 0x4, while 0x50000 and 0x50005 give an enum. The value 0x50000 appears both as
    // a request and as the answer for unchanged.
    struct Case
    {
        const char *what;
        LtModelState second;
        LtNat32 request, type, value;
    } const cases[] = {
        {"unchanged, bit form", same, 0x50087, LtTypeBitfield, 0},
        {"unchanged", same, 0x50000, LtTypeEnum, 0x50000},
        {"texture scale changed, bit form", after, 0x50087, LtTypeBitfield, 0x4},
        {"texture scale changed", after, 0x50000, LtTypeEnum, 0x50001},
        {"texture scale changed, request 0x50005", after, 0x50005, LtTypeEnum, 0x50001},
    };
    for (const Case &c : cases) {
        LtStatus status = 0xFFFF;
        const LtData answer = Compare(before, c.second, kRlClassMaterials, 1, c.request, &status);
        EXPECT_EQ(status, 0u) << c.what;
        EXPECT_EQ(answer.type, c.type) << c.what;
        EXPECT_EQ(answer.value.n32, c.value) << c.what;
    }
}

TEST_F(ModelStateCallbacksTest, AStructuralChangeListsEveryItemInTheListForm)
{
    std::vector<TestPrimitive> primitives = {{1, nullptr, Material(7, 1)}};
    Scene(&primitives);
    LtModelState before = Stored();
    LtModelState same = Stored();
    // The colour shader loses its texture: its child ring goes.
    primitives[0].SetMaterial(Material(7, 0));
    LtModelState after = Stored();
    // The tree's list answers once the material compare's own list of
    // changed reflectance items is empty; that list needs the reflectance
    // shaders' term recording.
    LtData own{};
    // The material is compared with itself just to learn whether this list form is available; the
    // status 0x40000012 skips the rest of the test.
    if (LiMaterialCompare(materials[0], materials[0], 0x50088, &own) == 0x40000012)
        GTEST_SKIP() << "the material compare's reflectance lists are not built yet";
    // Equal trees give a list with nothing before its end mark. The lost texture gives the six
    // items 0 to 5 and then the mark.
    EXPECT_EQ(List(Compare(before, same, kRlClassMaterials, 1, 0x50088)), (std::vector<LtNat32>{0x50000}));
    EXPECT_EQ(List(Compare(before, after, kRlClassMaterials, 1, 0x50088)),
              (std::vector<LtNat32>{0, 1, 2, 3, 4, 5, 0x50000}));
}

TEST_F(ModelStateCallbacksTest, ACyclicShaderGraphIsStoredAndComparedOnce)
{
    // A and B name each other: building the tree must end.
    LtMaterial m = Material(9, 0);
    LtShader a = LiMaterialGetShader(m, kRlColourClass);
    // The colour shader made by Material has no texture yet. The next two calls close the ring: a
    // reaches b through "texture", and b reaches a through "partner".
    LtShader b = Shader(kRlColourClass, "textured");
    SetShaderArg(a, "texture", b);
    SetShaderArg(b, "partner", a);
    std::vector<TestPrimitive> primitives = {{1, nullptr, m}};
    Scene(&primitives);
    LtModelState first = Stored(), second = Stored();
    // Both states come from the same unchanged graph, so the compare must end as well as the
    // store, and report no change in either form: 0 as bits, 0x50000 as an enum.
    EXPECT_EQ(Compare(first, second, kRlClassMaterials, 1, 0x50087).value.n32, 0u);
    EXPECT_EQ(Compare(first, second, kRlClassMaterials, 1, 0x50000).value.n32, 0x50000u);
}

TEST_F(ModelStateCallbacksTest, AForegroundThatLostAShaderArgumentComparesChanged)
{
    LtShader foreground = Shader(0x50006, "framed");
    SetShaderArg(foreground, "image", Shader(kRlColourClass, "checker"));
    // The foreground is taken from the shading context and not from the render list, so this test
    // builds no scene. Its object is asked for under id 0.
    RlShadingContextGet()->foregroundShader = foreground;
    LtModelState before = Stored(), same = Stored();
    // Edits the live shader after two snapshots were taken. They still hold the image, because the
    // items copy the shader arguments too; without that copy, before and after could not differ
    // here.
    SetShaderArg(foreground, "image", nullptr);
    LtModelState after = Stored();
    EXPECT_EQ(Compare(before, same, kRlClassForeground, 0, kRlSelectFull).value.n32, 0x50000u);
    EXPECT_EQ(Compare(before, after, kRlClassForeground, 0, kRlSelectFull).value.n32, 0x50001u);
    // The item answers its own copy of the shader.
    LtData value{};
    ASSERT_EQ(LiModelStateEnquire(before, kRlClassForeground, 0, nullptr, &value), 0u);
    ASSERT_NE(value.value.ptr, nullptr);
    EXPECT_NE(value.value.ptr, foreground);
    // No foreground stores an empty item, which differs from one.
    RlShadingContextGet()->foregroundShader = nullptr;
    LtModelState none = Stored(), noneAgain = Stored();
    // Two empty items count as equal, while an empty item against a filled one counts as changed.
    EXPECT_EQ(Compare(none, noneAgain, kRlClassForeground, 0, kRlSelectFull).value.n32, 0x50000u);
    EXPECT_EQ(Compare(none, before, kRlClassForeground, 0, kRlSelectFull).value.n32, 0x50001u);
}

TEST_F(ModelStateCallbacksTest, AControlComparesWithItselfAndChangesAfterAnUpdate)
{
    const LtNat32 control = 0x50006;
    LtData original{};
    ASSERT_EQ(LiControlGet(control, &original), 0u);
    // Makes a state that watches one control: the object is added to the controls class first, so
    // that the store that follows reads the control's value into it.
    auto watched = [&] {
        LtModelState s = LiModelStateCreate();
        states.push_back(s);
        LtModelStateClass controls = LiModelStateGetClass(s, kRlClassControls);
        EXPECT_EQ(LiModelStateClassAddObject(controls, LiModelStateObjectCreateInstance(controls, control)),
                  0u);
        EXPECT_EQ(LiModelStateStore(s, kRlSelectFull, nullptr), 0u);
        return s;
    };
    LtModelState snapshot = watched(), current = watched();
    EXPECT_EQ(Compare(snapshot, snapshot, kRlClassControls, control, 0).value.n32, 0x50000u);
    EXPECT_EQ(Compare(snapshot, current, kRlClassControls, control, 0).value.n32, 0x50000u);
    LtData value{};
    ASSERT_EQ(LiModelStateEnquire(snapshot, kRlClassControls, control, nullptr, &value), 0u);
    EXPECT_EQ(value.type, original.type);
    EXPECT_EQ(value.value.n32, original.value.n32);

    LtData changed = original;
    // Any non-zero value becomes 0 and 0 becomes 1, so the new value differs from the original
    // whatever that was. The type is kept from the original.
    changed.value.n32 = original.value.n32 ? 0 : 1;
    ASSERT_EQ(LiControlSet(control, &changed), 0u);
    // Not refreshed yet: the stored value stands.
    EXPECT_EQ(Compare(snapshot, current, kRlClassControls, control, 0).value.n32, 0x50000u);
    // Refreshes this one object from the live control. The snapshot is left alone and keeps the
    // old value, so the two now differ.
    ASSERT_EQ(LiModelStateUpdate(current, kRlClassControls, control, nullptr), 0u);
    EXPECT_EQ(Compare(snapshot, current, kRlClassControls, control, 0).value.n32, 0x50001u);
    // The control belongs to the module and not to a state, so its first value is put back for the
    // tests that follow.
    ASSERT_EQ(LiControlSet(control, &original), 0u);
}

TEST_F(ModelStateCallbacksTest, AnInterruptedScanFailsTheClassAndNamesIt)
{
    LtMaterial m = Material(5, 1);
    std::vector<TestPrimitive> primitives = {{1, nullptr, m}, {2, nullptr, m}, {3, nullptr, m}};
    Scene(&primitives);
    // Recording starts before the store, so that the message the failing scan posts can be looked
    // up below.
    RecordDiagnostics();
    RlShadingContextGet()->driverInterruptPoll = reinterpret_cast<LtFunc>(InterruptNow);
    LtModelState s = LiModelStateCreate();
    states.push_back(s);
    // A selective store of the materials class alone (selection bit 0x8).
    LtData select = RlDataNat32(0x8, LtTypeNat32);
    // The interrupted store reports 0x40 to its caller, and the class keeps its own failed status,
    // checked below.
    EXPECT_EQ(LiModelStateStore(s, 0x50001, &select), 0x40u);
    // The poll is removed before anything else runs, since it would go on asking for a stop.
    RlShadingContextGet()->driverInterruptPoll = nullptr;
    LtModelStateClass held = LiModelStateGetClass(s, kRlClassMaterials);
    EXPECT_EQ(held->status, kRlModelStateStoreFailed);
    // The object made before the interrupt stays.
    EXPECT_NE(LiModelStateClassGetObject(held, 1), nullptr);
    // Primitives 1 to 3 are scanned in order and the stop comes after the first object is made, so
    // 1 has an object and 2 has none.
    EXPECT_EQ(LiModelStateClassGetObject(held, 2), nullptr);
    // The message must carry a single argument, the name of the class whose scan stopped. The two
    // size checks guard the indexing that follows.
    auto posted = RecordedWith(1167);
    ASSERT_GE(posted.size(), 1u);
    ASSERT_EQ(posted[0].arguments.size(), 1u);
    EXPECT_STREQ(posted[0].arguments[0].value.str, "MATERIALS");
}

TEST_F(ModelStateCallbacksTest, PrimitivesSharingATextureSpaceShareItsCopy)
{
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlTextureSpaceClass,
                                   .name = "grid space",
                                   .arguments = {{"spacing", RlDataReal(1, LtTypeFloat)}},
                                   .entries = {{4, reinterpret_cast<LtFunc>(ResetNothing)}}}),
              0u);
    LtShader space = Shader(kRlTextureSpaceClass, "grid space");
    ASSERT_EQ(LiShaderSetId(space, 30), 0u);
    std::vector<TestPrimitive> primitives = {
        {1, nullptr, nullptr, space}, {2, nullptr, nullptr, space}, {3, nullptr}};
    Scene(&primitives);
    LtModelState before = Stored();
    LtModelStateClass held = LiModelStateGetClass(before, kRlClassTextureSpaces);
    EXPECT_EQ(RlModelStateSharedCount(held, 30), 2u);
    // A primitive without a texture space gets no object at all, unlike the materials class, where
    // the default material stands in.
    EXPECT_EQ(LiModelStateClassGetObject(held, 3), nullptr);
    LtData value{};
    ASSERT_EQ(LiModelStateEnquire(before, kRlClassTextureSpaces, 2, nullptr, &value), 0u);
    ASSERT_NE(value.value.ptr, nullptr);
    EXPECT_NE(value.value.ptr, space);

    LtData wider = RlDataReal(2, LtTypeFloat);
    // Widens the live shader from 1 to 2 after the first snapshot, whose copy stays at 1.
    // Comparing the snapshot with itself gives unchanged, and with the later one changed.
    ASSERT_EQ(LiShaderSetArg(space, "spacing", &wider), 0u);
    LtModelState after = Stored();
    EXPECT_EQ(Compare(before, before, kRlClassTextureSpaces, 1, 0).value.n32, 0x50000u);
    EXPECT_EQ(Compare(before, after, kRlClassTextureSpaces, 1, 0).value.n32, 0x50001u);
}

TEST_F(ModelStateCallbacksTest, TheMemoryEstimateCountsEachMaterialObjectsCopyOfItsMaterial)
{
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlTextureSpaceClass,
                                   .name = "grid space",
                                   .entries = {{4, reinterpret_cast<LtFunc>(ResetNothing)}}}),
              0u);
    LtMaterial shared = Material(42, 0), alone = Material(43, 0);
    std::vector<TestPrimitive> primitives = {{1, nullptr, shared}, {2, nullptr, shared}, {3, nullptr, alone}};
    Scene(&primitives);
    // The estimate before the additions is the base for the checks below, which look at
    // differences and so do not depend on what the rest of a state costs.
    const LtNat32 plain = LiModelStateMemory(Stored());

    // The shared material gains a texture space, two override shaders and
    // plug-in lights on two reflectance classes; the other material keeps
    // its shaders.
    ASSERT_EQ(LiMaterialSetTextureSpace(shared, Shader(kRlTextureSpaceClass, "grid space")), 0u);
    // (The all slot first: setting it clears the other four.)
    ASSERT_EQ(RlMaterialOverrideSet(shared, kRlAllClass, Shader(kRlColourClass, "checker")), 0u);
    ASSERT_EQ(RlMaterialOverrideSet(shared, kRlColourClass, Shader(kRlColourClass, "checker")), 0u);
    // The lights outlive the states, whose copies let them go at tear-down.
    static RlPluginLight lamp{}, torch{};
    ASSERT_EQ(LiMaterialPluginLightAttach(shared, &lamp, 3), 0u);
    ASSERT_EQ(LiMaterialPluginLightAttach(shared, &torch, 12), 0u);
    LtModelState dressed = Stored();
    // The class table's copy carries all of it.
    auto *copy = static_cast<LtMaterial>(
        RlModelStateLookup(LiModelStateClassGetObject(LiModelStateGetClass(dressed, kRlClassMaterials), 1)));
    // The copy is checked for each part first, so that the byte count below cannot be judged
    // against a copy that lacks one.
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->overrides.slots[kRlOverrideAll], nullptr);
    ASSERT_NE(copy->overrides.slots[kRlOverrideColour], nullptr);
    ASSERT_NE(copy->slots[kRlSlotTextureSpace], nullptr);
    // Each of the two objects on the shared material counts its copy: 32
    // for the texture space and each of the two override slots, 12 for
    // each light reference (two in the list of all, one in each class's).
    EXPECT_EQ(LiModelStateMemory(dressed), plain + 2 * (3 * 32 + 4 * 12));

    ASSERT_EQ(LiMaterialPluginLightDetach(shared, &torch, 12), 0u);
    ASSERT_EQ(LiMaterialSetTextureSpace(shared, nullptr), 0u);
    // Left on each copy are two override slots and the two references of the remaining light: 2 *
    // 32 + 2 * 12 = 88 bytes. Two objects make 176 above the base, down from 2 * 144 = 288.
    EXPECT_EQ(LiModelStateMemory(Stored()), plain + 2 * (2 * 32 + 2 * 12));
}

TEST_F(ModelStateCallbacksTest, ToneShadersAreObjectsOfTheirIdsAndCompareByTheirArguments)
{
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlToneClass,
                                   .name = "grade",
                                   .arguments = {{"gamma", RlDataReal(1, LtTypeFloat)}},
                                   .entries = {{4, reinterpret_cast<LtFunc>(ResetNothing)}}}),
              0u);
    // Two shaders of one definition, told apart by their ids 21 and 22, which are also the ids of
    // their objects. A change to one must leave the other's object unchanged.
    LtShader warm = Shader(kRlToneClass, "grade"), cool = Shader(kRlToneClass, "grade");
    ASSERT_EQ(LiShaderSetId(warm, 21), 0u);
    ASSERT_EQ(LiShaderSetId(cool, 22), 0u);
    RlGenericReference *list =
        LiGenericReferenceAppend(LiGenericReferenceCreate(warm), LiGenericReferenceCreate(cool));
    ASSERT_EQ(LiToneListSet(list), 0u);
    LtModelState before = Stored();
    LtData gamma = RlDataReal(2.2, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(cool, "gamma", &gamma), 0u);
    LtModelState after = Stored();
    // The list is taken out of use before its references are destroyed. The compares below need
    // neither, as they read the stored states.
    LiToneListSet(nullptr);
    LiGenericReferenceDestroy(list, nullptr);

    LtModelStateClass held = LiModelStateGetClass(before, kRlClassToneShaders);
    EXPECT_NE(LiModelStateClassGetObject(held, 21), nullptr);
    EXPECT_NE(LiModelStateClassGetObject(held, 22), nullptr);
    EXPECT_EQ(Compare(before, after, kRlClassToneShaders, 21, 0).value.n32, 0x50000u);
    EXPECT_EQ(Compare(before, after, kRlClassToneShaders, 22, 0).value.n32, 0x50001u);
}

// Lights of the light list, each an object keyed by its shader's id.
class ModelStateLightsTest : public LightShadingTest
{
protected:
    void SetUp() override
    {
        LightShadingTest::SetUp();
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50008,
                                       .name = "lamp",
                                       .arguments = {{"intensity", RlDataReal(1, LtTypeFloat)}},
                                       .entries = {{4, reinterpret_cast<LtFunc>(ResetNothing)}}}),
                  0u);
    }
    // States go first, then the lights they were stored from, then the base fixture that both were
    // made under.
    void TearDown() override
    {
        for (LtModelState s : states)
            LiModelStateDestroy(s);
        ReleaseLights();
        LightShadingTest::TearDown();
    }
    LtModelState Stored()
    {
        LtModelState s = LiModelStateCreate();
        EXPECT_NE(s, nullptr);
        states.push_back(s);
        EXPECT_EQ(LiModelStateStore(s, kRlSelectFull, nullptr), 0u);
        return s;
    }
    // Compares in the lights class with no selector, and expects the call itself to succeed, so
    // the returned value is the verdict for the light of that id.
    static LtNat32 Compare(LtModelState a, LtModelState b, LtNat32 objectId)
    {
        LtData answer{};
        EXPECT_EQ(LiModelStateCompare(a, b, kRlClassLights, objectId, nullptr, &answer), 0u);
        return answer.value.n32;
    }
    std::vector<LtModelState> states;
};

TEST_F(ModelStateLightsTest, EachLightIsAnObjectOfItsIdAndAChangedLightComparesChanged)
{
    LtShader first = Light("lamp", 2), second = Light("lamp", 2);
    ASSERT_EQ(LiShaderSetId(first, 11), 0u);
    ASSERT_EQ(LiShaderSetId(second, 12), 0u);
    LtModelState before = Stored();
    LtData brighter = RlDataReal(2, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(second, "intensity", &brighter), 0u);
    LtModelState after = Stored();

    LtModelStateClass held = LiModelStateGetClass(before, kRlClassLights);
    ASSERT_NE(LiModelStateClassGetObject(held, 11), nullptr);
    ASSERT_NE(LiModelStateClassGetObject(held, 12), nullptr);
    EXPECT_EQ(Compare(before, after, 11), 0x50000u);
    EXPECT_EQ(Compare(before, after, 12), 0x50001u);
    // The item holds a copy of the light, with its id.
    LtData value{};
    ASSERT_EQ(LiModelStateEnquire(before, kRlClassLights, 12, nullptr, &value), 0u);
    ASSERT_NE(value.value.ptr, nullptr);
    EXPECT_NE(value.value.ptr, second);
    EXPECT_EQ(LiShaderGetId(static_cast<LtShader>(value.value.ptr)), 12u);
}

TEST_F(ModelStateLightsTest, TheMemoryEstimateOfALightGroupObjectIsThatOfItsNestedState)
{
    LtShader first = Light("lamp", 2), second = Light("lamp", 2);
    ASSERT_EQ(LiShaderSetId(first, 11), 0u);
    ASSERT_EQ(LiShaderSetId(second, 12), 0u);
    LtLightGroup both = Group({first, second}), one = Group({first});
    ASSERT_EQ(LiLightGroupSetId(both, 5), 0u);
    ASSERT_EQ(LiLightGroupSetId(one, 6), 0u);
    LtModelState empty = LiModelStateCreate();
    ASSERT_NE(empty, nullptr);
    states.push_back(empty);
    // The estimate of a state that was never stored into: the fixed part of each group's nested
    // state in the sums below.
    const LtNat32 freshState = LiModelStateMemory(empty);

    // Taken with the lights present but no group list, so the cost of the lights class itself
    // cancels out in the differences.
    const LtNat32 none = LiModelStateMemory(Stored());
    LtLightGroupReference *list = LiLightGroupReferenceCreate(both);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(LiLightGroupListSet(list), 0u);
    const LtNat32 withBoth = LiModelStateMemory(Stored());
    list = LiLightGroupReferenceAppend(list, LiLightGroupReferenceCreate(one));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(LiLightGroupListSet(list), 0u);
    const LtNat32 withTwo = LiModelStateMemory(Stored());
    LiLightGroupListSet(nullptr);
    LiLightGroupReferenceDestroy(list, 0);

    // A group object: its record and object size (4 + 128), then its nested
    // state: a fresh state's estimate and one light object (4 + 32) for
    // each light of the group.
    EXPECT_EQ(withBoth - none, 4u + 128 + freshState + 2 * 36);
    // The group of one light adds 132 + 36 = 168 bytes to a fresh state's estimate; the group of
    // two above adds 132 + 72 = 204.
    EXPECT_EQ(withTwo - withBoth, 4u + 128 + freshState + 36);
}

TEST_F(ModelStateLightsTest, ALightGroupComparesItsArgumentsOrItsLights)
{
    LtShader first = Light("lamp", 2), second = Light("lamp", 2);
    ASSERT_EQ(LiShaderSetId(first, 11), 0u);
    ASSERT_EQ(LiShaderSetId(second, 12), 0u);
    // The two groups differ in their lights but get the same id 5, so that a compare by id sets
    // one against the other.
    LtLightGroup both = Group({first, second}), one = Group({first});
    ASSERT_EQ(LiLightGroupSetId(both, 5), 0u);
    ASSERT_EQ(LiLightGroupSetId(one, 5), 0u);
    // Each scene's group list holds one group of id 5.
    LtLightGroupReference *bothList = LiLightGroupReferenceCreate(both);
    LtLightGroupReference *oneList = LiLightGroupReferenceCreate(one);
    ASSERT_EQ(LiLightGroupListSet(bothList), 0u);
    LtModelState before = Stored(), same = Stored();
    LtData dimmer = RlDataReal(0.5, LtTypeFloat);
    ASSERT_EQ(LiLightGroupSetArg(both, 0, &dimmer), 0u);
    LtModelState dimmed = Stored();
    ASSERT_EQ(LiLightGroupSetArg(both, 0, &dimmer), 0u);
    ASSERT_EQ(LiLightGroupListSet(oneList), 0u);
    // This group never had its argument set, so its arguments still match those in the first
    // snapshot and the missing light is the one difference.
    LtModelState fewer = Stored();
    LiLightGroupListSet(nullptr);
    LiLightGroupReferenceDestroy(bothList, 0);
    LiLightGroupReferenceDestroy(oneList, 0);

    // The request chooses what is compared in the group: 0x50000 its arguments, 0x50004 its
    // lights. The cases pair each change with both requests, to show that a change of one kind
    // does not show up under the other.
    auto compare = [](LtModelState a, LtModelState b, LtNat32 request) {
        LtData selector = RlDataNat32(request, LtTypeEnum), answer{};
        EXPECT_EQ(LiModelStateCompare(a, b, kRlClassLightGroups, 5, &selector, &answer), 0u);
        return answer.value.n32;
    };
    struct Case
    {
        const char *what;
        LtModelState second;
        LtNat32 request, answer;
    } const cases[] = {
        {"unchanged", same, 0x50000, 0x50000},
        {"unchanged lights", same, 0x50004, 0x50000},
        {"intensity changed", dimmed, 0x50000, 0x50001},
        {"intensity changed, lights compared", dimmed, 0x50004, 0x50000},
        {"a light fewer, arguments compared", fewer, 0x50000, 0x50000},
        {"a light fewer, lights compared", fewer, 0x50004, 0x50001},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compare(before, c.second, c.request), c.answer) << c.what;
}

} // namespace
