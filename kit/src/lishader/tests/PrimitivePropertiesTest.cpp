// A primitive's material and texture space as the two properties of the
// shading module on primitives of the real model: the declarations, the
// defaults a new primitive reports, reference counts that balance through
// setting, copying, reading and releasing, and the callbacks the model
// (and the archives) call.
#include "ScenePrimitivesFixture.h"
#include "ShadingFixture.h"
#include "LcArchiveValue.h"
#include "ge_vars.h"

#include <string>
#include <vector>

namespace
{

// Both ids sit just above 0xFF: 271 is 0x10F and 272 is 0x110, so their low bytes 15 and 16 are
// the slots Declaration looks up.
constexpr LtNat32 kMaterialId = 271, kSpaceId = 272;

// The fixture keeps one creation reference on each material made through Material(), so the tests
// count from 1, and `scene` holds the primitives whose references come on top.
class PrimitivePropertiesTest : public GeometryShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        // Made(kRlTextureSpaceClass, "space") in the tests needs this prototype; its single entry
        // does nothing.
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlTextureSpaceClass,
                                       .name = "space",
                                       .entries = {{4, reinterpret_cast<LtFunc>(ResetNothing)}}}),
                  0u);
    }
    void TearDown() override
    {
        // The primitives go first and give back the references they took, so that the loop below
        // drops creation references of materials no primitive names.
        scene.Clear();
        // A test stores its shader here without taking a reference, so the pointer is cleared
        // before the base class takes its shaders down.
        context->defaultTextureSpaceShader = nullptr;
        for (LtMaterial m : materials)
            LiMaterialDestroy(m);
        ShadingTest::TearDown();
    }
    LtMaterial Material()
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        // Listed for TearDown, which drops the creation reference. A test that drops that
        // reference itself must call LiMaterialCreate directly instead.
        materials.push_back(m);
        return m;
    }
    LtPrimitive Polygon() { return scene.Primitive(LI_PRIM_TYPE_POLYGON); }
    static LtNat32 References(LtShader s)
    {
        // The count is read by raising it and subtracting the raise: a shader held once answers 2
        // here, giving 1, and the decrement below restores it.
        const LtNat32 count = LiShaderIncrementReferenceCount(s) - 1;
        LiShaderDecrementReferenceCount(s);
        return count;
    }
    // The table is indexed by the low byte of the id, so 0x10F finds entry 15 and 0x110 entry 16;
    // the full id would miss it.
    static const RlPropertyDecl *Declaration(LtNat32 id) { return RlPropertyDeclaration(0, id & 0xFF); }

    std::vector<LtMaterial> materials;
    ScenePrimitives scene;
};

// The tag-archive read callback, as the primitive model calls it with the
// value read in the property's place: by default the element this module
// writes for the property.
LtStatus ArchiveRead(LtNat32 id, LtPrimitive p, void *object, int32_t code = 0)
{
    RlArchiveValue value;
    // A code of 0 selects the element that belongs to the property. A nonzero code overrides it,
    // which is how the damaged-archive cases pair an object with the wrong element.
    value.code = code ? code : int32_t(id == kMaterialId ? 0x1000041 : 0x1000040);
    value.value = object;
    // The declaration stores its callbacks as untyped LtFunc, so the pointer must be cast back to
    // the real signature before the call.
    auto read = reinterpret_cast<LtStatus (*)(LtPrimitive, RlArchiveValue *)>(
        RlPropertyDeclaration(0, id & 0xFF)->archiveRead);
    return read(p, &value);
}

// The arguments of one hook call, in the order RecordArchiveWrite receives them; the aggregate
// initialiser there depends on that order.
struct ArchiveCall
{
    LtNat32 element;
    void *writer;
    LtNat32 group, key;
    void *value;
};
// The hook is a plain function without a pointer to the test, so its records go into a static.
// They outlive a test, hence the clear before recording.
std::vector<ArchiveCall> &ArchiveCalls()
{
    static std::vector<ArchiveCall> calls;
    return calls;
}
LtStatus RecordArchiveWrite(LtNat32 element, void *writer, LtNat32 group, LtNat32 key, void *value)
{
    ArchiveCalls().push_back({element, writer, group, key, value});
    // The write callbacks hand this status on: the test expects 0 from them while the hook is
    // installed.
    return 0;
}

} // namespace

TEST_F(PrimitivePropertiesTest, BothPropertiesAreDeclaredAsOneGenericPointerWithTheirCallbacks)
{
    // The model keeps a declaration's name without its number.
    for (auto [id, name] : {std::pair{kMaterialId, "lishader:material"}, {kSpaceId, "lishader:texspace"}}) {
        // Starting from null and zero shows whether the enquiry really filled its outputs.
        const char *declared = nullptr;
        LtNat32 type = 0, count = 0;
        ASSERT_EQ(LiPropertyEnquire(id, &declared, &type, &count, nullptr), 0u) << name;
        EXPECT_STREQ(declared, name);
        EXPECT_EQ(type, LtNat32(LtTypeGenericPtr));
        EXPECT_EQ(count, 1u);
        const RlPropertyDecl *d = Declaration(id);
        ASSERT_NE(d, nullptr);
        for (LtFunc f : {d->init, d->get, d->destroy, d->copy, d->streamRead, d->streamWrite, d->archiveRead,
                         d->archiveWrite})
            EXPECT_NE(f, nullptr) << name;
    }
}

TEST_F(PrimitivePropertiesTest, ANewPrimitiveReportsTheDefaults)
{
    LtPrimitive p = Polygon();
    ASSERT_NE(p, nullptr);
    // Nothing was set on the primitive, yet the getter answers the shared default material rather
    // than null.
    EXPECT_EQ(LiPrimitiveGetMaterial(p), RlMaterialDefault());
    EXPECT_EQ(LiMaterialGetShader(LiPrimitiveGetMaterial(p), kRlColourClass) != nullptr, true);
    EXPECT_EQ(LiPrimitiveGetTextureSpace(p), nullptr);
    LtShader space = Made(kRlTextureSpaceClass, "space");
    // The primitive was created before this default was set and still reports it, so the fallback
    // is looked up on reading and is not stored at creation.
    context->defaultTextureSpaceShader = space;
    EXPECT_EQ(LiPrimitiveGetTextureSpace(p), space);
    // The default callback answers a word that names nothing: the model's
    // own readers see a primitive without a material of its own.
    LtData value{};
    ASSERT_EQ(LiPrimitiveGetProperty(p, kMaterialId, &value), 0u);
    EXPECT_EQ(value.type, LtNat32(LtTypeGenericPtr));
    // Asserted rather than expected, because the next line reads through the pointer.
    ASSERT_NE(value.value.ptr, nullptr);
    EXPECT_EQ(*static_cast<LtNat32 *>(value.value.ptr), 0u);
    EXPECT_EQ(LiPrimitiveGetMaterial(nullptr), nullptr);
    EXPECT_EQ(LiPrimitiveGetTextureSpace(nullptr), nullptr);
}

TEST_F(PrimitivePropertiesTest, ReferenceCountsFollowEverySetAndTheRelease)
{
    LtMaterial m = Material(), n = Material();
    LtPrimitive p = Polygon();
    // Counts include the creation reference. Setting m takes it from 1 to 2, setting it again
    // changes nothing, and setting n returns m to 1 while n rises to 2. The steps build on one
    // another, so their order matters.
    struct Step
    {
        const char *what;
        LtMaterial set;
        LtNat32 mCount, nCount;
    } const steps[] = {
        {"m set", m, 2, 1},
        {"m set again", m, 2, 1},
        {"n replaces m", n, 1, 2},
        {"m back", m, 2, 1},
    };
    for (const Step &s : steps) {
        ASSERT_EQ(LiPrimitiveSetMaterial(p, s.set), 0u) << s.what;
        EXPECT_EQ(LiPrimitiveGetMaterial(p), s.set) << s.what;
        EXPECT_EQ(m->references, s.mCount) << s.what;
        EXPECT_EQ(n->references, s.nCount) << s.what;
    }
    ASSERT_EQ(LiPrimitiveDestroy(p), 0u);
    // The list still names the primitive destroyed above; replacing it with an empty one keeps
    // TearDown from destroying that primitive a second time.
    scene = ScenePrimitives{};
    // The primitive held m at the end, so its destruction takes m from 2 to 1, while n had already
    // been released by the last step.
    EXPECT_EQ(m->references, 1u);
    EXPECT_EQ(n->references, 1u);
}

TEST_F(PrimitivePropertiesTest, SettingAgainTheMaterialOnlyThePrimitiveHoldsKeepsIt)
{
    // Not made through Material(), since this test drops the creation reference itself and
    // TearDown would drop it again.
    LtMaterial m = LiMaterialCreate();
    ASSERT_NE(m, nullptr);
    LtPrimitive p = Polygon();
    ASSERT_EQ(LiPrimitiveSetMaterial(p, m), 0u);
    // The creation reference goes: the primitive holds the only one.
    ASSERT_EQ(LiMaterialDestroy(m), 0u);
    ASSERT_EQ(m->references, 1u);
    // With the count at 1, a setter that released the old material before taking the new one would
    // reach 0 and destroy the very object it is about to store.
    ASSERT_EQ(LiPrimitiveSetMaterial(p, m), 0u);
    EXPECT_EQ(m->references, 1u);
    EXPECT_EQ(LiPrimitiveGetMaterial(p), m);
    // Reads through the material, to show that it is still whole and not merely that the pointer
    // is unchanged.
    EXPECT_NE(LiMaterialGetShader(m, kRlColourClass), nullptr);
    // Releasing the primitive destroys it (ASan sees a leak otherwise).
}

TEST_F(PrimitivePropertiesTest, ThePrimitiveOnTheDefaultDropsNoReferenceOfIt)
{
    LtMaterial fallback = RlMaterialDefault();
    ASSERT_NE(fallback, nullptr);
    // The default material is shared beyond this test, so its count is compared with this starting
    // value instead of a fixed number.
    const LtNat32 before = fallback->references;
    LtShader colour = LiMaterialGetShader(fallback, kRlColourClass);
    const LtNat32 colourBefore = References(colour);
    LtPrimitive p = Polygon();
    // Set explicitly, and read back from an archive with an empty value.
    ASSERT_EQ(LiPrimitiveSetMaterial(p, fallback), 0u);
    ASSERT_EQ(ArchiveRead(kMaterialId, p, nullptr), 0u);
    EXPECT_EQ(LiPrimitiveGetMaterial(p), fallback);
    ASSERT_EQ(LiPrimitiveDestroy(p), 0u);
    scene = ScenePrimitives{};
    // The explicit set, the empty archive value and the destruction must cancel out. One release
    // too many would eat into the reference that keeps the default alive for everybody else.
    EXPECT_EQ(fallback->references, before);
    EXPECT_EQ(References(colour), colourBefore);
    EXPECT_EQ(RlMaterialDefault(), fallback);
}

TEST_F(PrimitivePropertiesTest, AnArchiveValueSetsTheMaterialOrTheDefault)
{
    LtMaterial m = Material();
    LtShader space = Made(kRlTextureSpaceClass, "space");
    LtPrimitive p = Polygon();
    ASSERT_EQ(ArchiveRead(kMaterialId, p, m), 0u);
    ASSERT_EQ(ArchiveRead(kSpaceId, p, space), 0u);
    EXPECT_EQ(LiPrimitiveGetMaterial(p), m);
    EXPECT_EQ(LiPrimitiveGetTextureSpace(p), space);
    // One reference from creation and one taken by the archive read, just as a direct set would
    // take.
    EXPECT_EQ(m->references, 2u);
    EXPECT_EQ(References(space), 2u);
    // A null object with the right element is valid input: it releases what the primitive held and
    // returns it to the default.
    ASSERT_EQ(ArchiveRead(kMaterialId, p, nullptr), 0u);
    ASSERT_EQ(ArchiveRead(kSpaceId, p, nullptr), 0u);
    EXPECT_EQ(LiPrimitiveGetMaterial(p), RlMaterialDefault());
    EXPECT_EQ(LiPrimitiveGetTextureSpace(p), nullptr);
    EXPECT_EQ(m->references, 1u);
    EXPECT_EQ(References(space), 1u);
    // Another element in the property's place (a damaged archive) is not an
    // object of ours: refused, the primitive keeps what it had.
    ASSERT_EQ(ArchiveRead(kMaterialId, p, m), 0u);
    int number = 7;
    // The element code alone must lead to the refusal: the value points at an int, and reading it
    // as a material would go astray.
    EXPECT_EQ(ArchiveRead(kMaterialId, p, &number, 0x2), 0x20000012u);
    // A genuine object under the other property's element is refused too, in both directions.
    EXPECT_EQ(ArchiveRead(kMaterialId, p, space, 0x1000040), 0x20000012u);
    EXPECT_EQ(ArchiveRead(kSpaceId, p, m, 0x1000041), 0x20000012u);
    EXPECT_EQ(LiPrimitiveGetMaterial(p), m);
    EXPECT_EQ(LiPrimitiveGetTextureSpace(p), nullptr);
    // Still the creation reference and the primitive's: the refused reads neither released m nor
    // took it again.
    EXPECT_EQ(m->references, 2u);
}

TEST_F(PrimitivePropertiesTest, ACopyNamesTheSameObjectsWithReferencesOfItsOwn)
{
    LtMaterial m = Material();
    LtShader space = Made(kRlTextureSpaceClass, "space");
    LtPrimitive source = scene.Primitive(LI_PRIM_TYPE_POLYGON, m, space);
    LtPrimitive target = Polygon(), onDefault = Polygon();
    for (LtNat32 id : {kMaterialId, kSpaceId}) {
        // The callback takes the source first and the target second.
        auto copy = reinterpret_cast<LtStatus (*)(LtPrimitive, LtPrimitive)>(Declaration(id)->copy);
        ASSERT_EQ(copy(source, target), 0u);
        // A source on the default puts the target back on it.
        ASSERT_EQ(copy(target, onDefault), 0u);
        // onDefault has just received m, which raised it to 4 (creation, source, target,
        // onDefault). Copying from a fresh primitive must release that one again, leaving the 3
        // checked below.
        ASSERT_EQ(copy(Polygon(), onDefault), 0u);
    }
    EXPECT_EQ(LiPrimitiveGetMaterial(target), m);
    EXPECT_EQ(LiPrimitiveGetTextureSpace(target), space);
    EXPECT_EQ(LiPrimitiveGetMaterial(onDefault), RlMaterialDefault());
    EXPECT_EQ(LiPrimitiveGetTextureSpace(onDefault), nullptr);
    EXPECT_EQ(m->references, 3u);
    EXPECT_EQ(References(space), 3u);
    // The target keeps its own when the source goes.
    ASSERT_EQ(LiPrimitiveSetMaterial(source, Material()), 0u);
    ASSERT_EQ(LiPrimitiveSetTextureSpace(source, nullptr), 0u);
    // Down from 3 to 2, the creation reference and the target's, since the source has moved to
    // another material.
    EXPECT_EQ(m->references, 2u);
    EXPECT_EQ(References(space), 2u);
    EXPECT_EQ(LiPrimitiveGetMaterial(target), m);
}

TEST_F(PrimitivePropertiesTest, ArchiveWritesHandTheHookTheElementAndTheObject)
{
    LtShader space = Made(kRlTextureSpaceClass, "space");
    LtMaterial m = Material();
    LtPrimitive held = scene.Primitive(LI_PRIM_TYPE_POLYGON, m, space), bare = Polygon();
    ArchiveCalls().clear();
    context->tagArchiveWriteHook = reinterpret_cast<LtFunc>(RecordArchiveWrite);
    // Its address is a mere token: the callback must pass the pointer on to the hook unchanged.
    int writer = 0;
    auto write = [&](LtNat32 id, LtPrimitive p) {
        return reinterpret_cast<LtStatus (*)(LtPrimitive, void *)>(Declaration(id)->archiveWrite)(p, &writer);
    };
    for (LtPrimitive p : {held, bare})
        for (LtNat32 id : {kMaterialId, kSpaceId})
            EXPECT_EQ(write(id, p), 0u);
    context->tagArchiveWriteHook = nullptr;
    // With no hook installed the callback has nowhere to write and answers an error status, even
    // though the primitive has a material.
    EXPECT_EQ(write(kMaterialId, held), 0x20000012u);
    const struct
    {
        // In the order of the loops above: held's material and space, then bare's. A primitive
        // without a material writes the default one, whereas a missing texture space is written as
        // null.
        LtNat32 element;
        void *value;
    } expected[] = {
        {0x1000041, m}, {0x1000040, space}, {0x1000041, RlMaterialDefault()}, {0x1000040, nullptr}};
    ASSERT_EQ(ArchiveCalls().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ArchiveCalls()[i].element, expected[i].element) << i;
        EXPECT_EQ(ArchiveCalls()[i].value, expected[i].value) << i;
        EXPECT_EQ(ArchiveCalls()[i].writer, &writer) << i;
        EXPECT_EQ(ArchiveCalls()[i].group + ArchiveCalls()[i].key, 0u) << i;
    }
}

TEST_F(PrimitivePropertiesTest, MissingPrimitiveOrMaterialIsRefusedWithItsMessage)
{
    LtPrimitive p = Polygon();
    LtMaterial m = Material();
    struct Case
    {
        // With both arguments missing the message is 908, so the primitive is checked before the
        // material.
        const char *what;
        LtPrimitive primitive;
        LtMaterial material;
        LtNat32 message;
    } const cases[] = {
        {"no primitive", nullptr, m, 908},
        {"no material", p, nullptr, 909},
        {"neither", nullptr, nullptr, 908},
    };
    for (const Case &c : cases) {
        // Recording restarts for each case. The first and last cases both post 908, and one shared
        // record would hold two of them by the end.
        RecordDiagnostics();
        EXPECT_EQ(LiPrimitiveSetMaterial(c.primitive, c.material), 0x20000012u) << c.what;
        auto posted = RecordedWith(c.message);
        ASSERT_EQ(posted.size(), 1u) << c.what;
        EXPECT_EQ(posted[0].module, 5u);
        EXPECT_EQ(posted[0].status, 0x20000012u);
    }
    EXPECT_EQ(LiPrimitiveGetMaterial(p), RlMaterialDefault());
    // The refused calls took no reference on the material they were given.
    EXPECT_EQ(m->references, 1u);
    // A texture space without a primitive is nothing to do.
    EXPECT_EQ(LiPrimitiveSetTextureSpace(nullptr, Made(kRlTextureSpaceClass, "space")), 0u);
}
