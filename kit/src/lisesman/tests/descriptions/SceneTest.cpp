// Scenes with their six roles and the flags that switch roles off, scenery
// kinds with their markers, the scenery's ring of visible primitives and
// its update stamp, both stored forms, the session scene and the kit's
// default scene, over the kit's driver module and images, JPEG driver and
// shading services: a scene's environment is a cube map of six real face
// images, which the shading services build into an environment object.
#include "ShadingSessionTest.h"

#include "FakeEntityCreators.h"
#include "LightStudioIndex.h"
#include "FakePrimitiveShading.h"
#include "TestMeshes.h"
#include "FakeSessionViews.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "dr_drivr.h"
#include "lidriver.h"
#include "lidrvjpg.h"
#include "liitface.h"
#include "lishslte.h"
#include "livm.h"
#include "si_entry.h"
#include "sn_envmp.h"
#include "sn_api.h"
#include "sn_class.h"
#include "sn_notfy.h"
#include "sn_scene.h"
#include "sn_sess.h"
#include "sn_updat.h"
#include "sn_utils.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Type numbers of the six role classes, as `Role`, `Make` and `LiEntityIsType` take them. The
// scene's own number, 8, is written out where it is needed.
constexpr LtNat32 kStudio = 6, kScenery = 9, kBackground = 19, kForeground = 18, kEnvironment = 14,
                  kRadiosity = 16;

// Shared ground for the scene tests: it fills the shader index before a test, owns the face images
// handed to environments, and wraps variable access so that a failed read or write shows up at the
// call.
class Scenes : public ShadingSessionTest
{
protected:
    // The base set-up runs first, and the index is installed only once its entries are in place,
    // so a test starts with the studio, environment and two plain shaders already listed.
    void SetUp() override
    {
        ShadingSessionTest::SetUp();
        // Descriptions name their shader by its index number: the roles'
        // backgrounds, foregrounds and studios are listed in the index.
        FakeShaderIndex()[77] = {0x50006, "haze"};
        FakeShaderIndex()[78] = {0x50007, "sky"};
        AddLightStudioToIndex();
        FakeShaderIndexAddEnvironments();
        FakeShaderIndexInstall();
    }
    void TearDown() override
    {
        FakeCreatorReset();
        // The environments get bare pointers to these images and the fixture keeps the ownership,
        // so the tests destroy their entities before the images go here. Clearing the list keeps a
        // dead pointer from staying behind.
        for (LtImage image : m_faces)
            LiImageDestroy(image);
        m_faces.clear();
        ShadingSessionTest::TearDown();
        FakeSessionViewsReset();
        FakeShaderIndexClear();
    }
    // A 4 x 4 face image of one grey.
    LtImage Face(unsigned char grey)
    {
        LtImage image = LiImageCreate();
        EXPECT_NE(image, nullptr);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // by the EXPECT and the null is returned by hand.
        if (!image)
            return nullptr;
        // Listed before its pixels are allocated, so that `TearDown` also destroys an image whose
        // allocation failed.
        m_faces.push_back(image);
        image->width = image->height = 4;
        EXPECT_EQ(LiImageAllocateData(image), 0u);
        // The fill covers stride times height rather than width times height, since a row can take
        // more bytes than its 4 pixels. The size is computed as `size_t`.
        if (image->data)
            std::memset(image->data, grey, size_t{image->stride} * image->height);
        return image;
    }
    // Images made by `Face`, destroyed in `TearDown`.
    std::vector<LtImage> m_faces;
    // The scene class's set-entity slot, called as the tree calls it.
    static int Operation(LtEntity scene, LtEntity entity, LtNat32 mode)
    {
        // The callback is stored under a general function type, so the cast has to name the exact
        // signature the slot has. Calling it directly gives its answer without changing the tree.
        auto slot = reinterpret_cast<int (*)(LtEntity, void *, LtEntity, LtEntity, LtNat32)>(
            RlEntityClassCallback(RlEntityClassFind(8), RlClassChildOperation));
        // The slot expects the scene's own data next to the entity, so it is fetched here first.
        void *data = nullptr;
        RlEntityGetData(scene, &data);
        return slot(scene, data, entity, nullptr, mode);
    }
    static LtData Get(LtEntity entity, LtNat32 code)
    {
        // Starts zeroed, so after a failed read callers see a null pointer or 0 next to the
        // recorded failure.
        LtData out{};
        EXPECT_EQ(LiEntityGetVariable(entity, code, &out), 0u) << std::hex << code;
        return out;
    }
    // The two top bits of the value say what happens to the rest: 0x40000000 sets the named bits
    // and 0x80000000 clears them. For example 0x80000004 clears flag 0x04. Without either, the
    // tests read the value back as given.
    static LtStatus SetBits(LtEntity entity, LtNat32 code, LtNat32 value)
    {
        const LtData bits = RlDataNat32(value, LtTypeBitfield);
        return LiEntitySetVariable(entity, code, &bits);
    }
    // The kind has to arrive as an enum value. The status is returned unchecked because some
    // callers expect a refusal.
    static LtStatus SetKind(LtEntity scenery, LtNat32 kind)
    {
        const LtData value = RlDataNat32(kind, LtTypeEnum);
        return LiEntitySetVariable(scenery, 0x908002, &value);
    }
    // The kit primitives of a ring, in ring order; the ring is freed.
    static std::vector<LtPrimitive> Ring(const LtData &value)
    {
        std::vector<LtPrimitive> out;
        // A null ring gives an empty list. For a handle R with R -> A -> B -> R the loop yields A,
        // B, R: the handle is itself a member and comes last, and reaching it ends the walk.
        auto *ring = static_cast<LtReference *>(value.value.ptr);
        // The members run from the node after the ring's handle.
        for (LtReference *n = ring ? ring->next : nullptr; n;) {
            out.push_back(static_cast<LtPrimitive>(n->object));
            n = n == ring ? nullptr : n->next;
        }
        // The caller of the variable has to free the ring it gets. The collected pointers are used
        // afterwards only for counting and comparing.
        LiPrimitiveReferenceDestroy(ring, 0);
        return out;
    }
    // The kit primitive behind a primitive entity, for comparison with the members of a ring.
    static LtPrimitive PrimitiveOf(LtEntity e)
    {
        return static_cast<LtPrimitive>(Get(e, 0xA00002).value.ptr);
    }
    // An entity for a role: real backgrounds and foregrounds over a shader
    // of the stand-in database, stand-ins of the other classes.
    LtEntity Role(const char *name, LtNat32 number)
    {
        if (number == kEnvironment) {
            // A cube map is built from all six of its faces.
            LtEntity e = LiEntityCreateEnvironment(name, LiInterfaceCreate(0x8C000A, "fixed cube map"));
            EXPECT_NE(e, nullptr);
            // The shader's size of 0 places no display cube: a unit cube.
            const LtData size = RlDataReal(1);
            EXPECT_EQ(LiEntitySetVariable(e, 0xE0800B, &size), 0u);
            for (LtNat32 face = 1; face <= kRlEnvironmentFaces; ++face) {
                // Each face gets its own grey, from 40 up to 240 for the sixth, which still fits
                // an unsigned char.
                const LtData image = RlDataPointer(Face(static_cast<unsigned char>(40 * face)));
                // The face number is added to the base code, so the six images go to 0xE08001
                // through 0xE08006.
                EXPECT_EQ(LiEntitySetVariable(e, 0xE08000 + face, &image), 0u) << face;
            }
            return e;
        }
        if (number != kBackground && number != kForeground)
            return Make(name, number);
        const bool background = number == kBackground;
        // The shader has to be defined before it can be created by number, and number and name
        // repeat the entry that `SetUp` put in the index.
        TestShaderDefine(background ? 0x50007 : 0x50006, background ? "sky" : "haze", 1, {});
        LtShader shader = LiShaderCreate(background ? 0x50007 : 0x50006, background ? "sky" : "haze");
        LtEntity e =
            background ? LiEntityCreateBackground(name, shader) : LiEntityCreateForeground(name, shader);
        // Gives up only this function's handle; the entity goes on being used with its shader.
        LiShaderDestroy(shader);
        return e;
    }
};

// Covers the takeover of a filled role, the scene's answers to questions about a change, and who
// destroys what at the end.
TEST_F(Scenes, EachRoleHoldsOneEntityAndASecondOneTakesItOver)
{
    LtEntity scene = LiEntityCreateScene("Scene");
    ASSERT_NE(scene, nullptr);
    LtEntity first = Role("First", kBackground), second = Role("Second", kBackground);
    LtEntity studio = LiEntityCreateLightStudio("Studio"), fog = Role("Fog", kForeground);
    for (LtEntity e : {first, studio, fog})
        ASSERT_EQ(LiEntitySetEntity(scene, e, nullptr, 0x20000), 0u);
    ASSERT_EQ(LiEntitySetEntity(scene, second, nullptr, 0x20000), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(first)) << "a second background destroys the first";
    const std::vector<LtEntity> children = Children(scene);
    // Four entities were inserted, but the second background took the place of the first, which
    // leaves three.
    EXPECT_EQ(children.size(), 3u);
    for (LtEntity e : {second, studio, fog})
        EXPECT_NE(std::find(children.begin(), children.end(), e), children.end());

    // Neither of these is put into the scene: the stranger belongs to no role class, and the
    // environment belongs to one whose role is still empty.
    LtEntity stranger = Make("Stranger", LiEntityClassGetType(FakeTestClassRegister())),
             environment = Role("Env", kEnvironment);
    // In the modes, 0x10000 removes and 0x20000 inserts, and the lowest bit turns the act into a
    // question. Within this table 0 is the answer for a role entity in either question, and 1 is
    // the answer in the remaining cases.
    const struct
    {
        const char *what;
        LtEntity entity;
        LtNat32 mode;
        int answer;
    } cases[] = {
        {"ask to remove a role entity", studio, 0x10001, 0},
        {"ask to remove one that fills no role", stranger, 0x10001, 1},
        {"remove one that fills no role", stranger, 0x10000, 1},
        {"ask to insert a role class", environment, 0x20001, 0},
        {"ask to insert another class", stranger, 0x20001, 1},
        {"another mode", studio, 0x100000, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Operation(scene, c.entity, c.mode), c.answer) << c.what;
    // A null parent with the remove mode takes the studio out of whichever parent holds it, here
    // the scene.
    ASSERT_EQ(LiEntitySetEntity(nullptr, studio, nullptr, 0x10000), 0u);
    EXPECT_EQ(Children(scene).size(), 2u) << "taken out of its role";
    // These three have no parent now, so destroying the scene would not reach them.
    for (LtEntity e : {studio, stranger, environment})
        LiEntityDestroy(e);
    EXPECT_EQ(LiEntityDestroy(scene), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(second)) << "the roles go with the scene";
}

// For each flag the same variable is read twice, once with the role switched off and once switched
// on again, so the empty answer can be blamed on the flag and not on a missing role.
TEST_F(Scenes, SceneFlagsSwitchRolesOffForTheRenderingQueries)
{
    LtEntity scene = LiEntityCreateScene("Scene");
    // The radiosity-ref class is built in; a counting stand-in takes its
    // place here, as the other role classes are stand-ins.
    ASSERT_NE(FakeTestClassRegisterAs("stand-in", kRadiosity), nullptr);
    // Index 0 is the background and index 1 the foreground, which lets a comparison serve as the
    // index below.
    LtEntity roles[2] = {}, environment = nullptr;
    for (LtNat32 c : {kBackground, kForeground, kEnvironment, kRadiosity}) {
        LtEntity role = Role("role", c);
        ASSERT_EQ(LiEntitySetEntity(scene, role, nullptr, 0x20000), 0u);
        if (c == kEnvironment)
            environment = role;
        if (c == kBackground || c == kForeground) {
            // Prepared, so that its shader can be told apart from none.
            LtNat32 status = 0;
            RlEntityUpdate(role, 0, &status);
            roles[c == kForeground] = role;
        }
    }
    LtEntity scenery = LiEntityCreateScenery("Stage", reinterpret_cast<void *>(uintptr_t(2)));
    ASSERT_EQ(LiEntitySetEntity(scene, scenery, nullptr, 0x20000), 0u);
    // Each row pairs a flag with the variable it silences and the type the empty answer still
    // carries, so a caller can tell which kind of value is absent.
    const struct
    {
        LtNat32 flag, variable, noneType;
    } cases[] = {{0x01, 0x800005, LtTypeShader},     {0x02, 0x800006, LtTypeShader},
                 {0x04, 0x800004, LtTypeGenericPtr}, {0x08, 0x800007, LtTypeShader},
                 {0x10, 0x800008, LtTypeGenericPtr}, {0x20, 0x800009, LtTypeGenericPtr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flag);
        ASSERT_EQ(SetBits(scene, 0x80C001, c.flag), 0u);
        // Taken after the flag is set and before the variable is read, so the difference counts
        // only what the read itself causes.
        const int asked = FakeClassCalls().calls[8];
        const LtData off = Get(scene, c.variable);
        EXPECT_EQ(off.type, c.noneType);
        EXPECT_EQ(off.value.ptr, nullptr);
        EXPECT_EQ(FakeClassCalls().calls[8], asked) << "the role is not asked";
        // Clears just this flag, so that the next row starts with its own flag alone.
        ASSERT_EQ(SetBits(scene, 0x80C001, 0x80000000u | c.flag), 0u);
        const LtData on = Get(scene, c.variable);
        if (c.variable == 0x800004) {
            EXPECT_EQ(Ring(on).size(), 3u) << "the scenery's ring";
        } else if (c.variable == 0x800005 || c.variable == 0x800006) {
            LtEntity role = roles[c.variable == 0x800006];
            // The role's own answer for its prepared shader. The scene has to pass on that very
            // pointer, and the null check keeps two nulls from counting as a match.
            const LtData prepared = Get(role, c.variable == 0x800005 ? 0x1300001 : 0x1200001);
            ASSERT_NE(prepared.value.ptr, nullptr);
            EXPECT_EQ(on.value.ptr, prepared.value.ptr) << "with the flag clear the role answers";
        } else if (c.variable == 0x800007) {
            EXPECT_NE(on.value.ptr, nullptr);
            EXPECT_EQ(on.value.ptr, Get(environment, 0xE0000E).value.ptr) << "the environment object";
        } else if (c.variable == 0x800008) {
            // One face for each side of the cube, present because `Role` set a display size of 1.
            EXPECT_EQ(Ring(on).size(), 6u) << "the environment's display faces";
        } else {
            EXPECT_EQ(FakeClassCalls().calls[8], asked + 1) << "with the flag clear the role answers";
        }
    }
    // 0x1C0 is 0x40, 0x80 and 0x100 together, all above the six role flags, which end at 0x20.
    ASSERT_EQ(SetBits(scene, 0x80C001, 0x1C0), 0u);
    EXPECT_EQ(Get(scene, 0x80C001).value.n32, 0x1C0u) << "other bits are kept as given";
    // Built without a type argument, so it is not marked as a bit field and is refused for its
    // type, although the number 1 would be a valid flag.
    const LtData word = RlDataNat32(1);
    EXPECT_EQ(LiEntitySetVariable(scene, 0x80C001, &word), 0x20000012u) << "a word is not a bit field";
    LtData out{};
    // A code the scene does not know gives status 2, unlike a switched-off role, which succeeds
    // with a null value.
    EXPECT_EQ(LiEntityGetVariable(scene, 0x800077, &out), 2u);
    LiEntityDestroy(scene);
}

// Follows one scenery through its kinds, since a change of kind decides which marker entities
// exist and which pointers held from before are dead.
TEST_F(Scenes, SceneryKindsMakeTheirMarkersAndFlagsHideThem)
{
    LtEntity scenery = LiEntityCreateScenery("Stage", reinterpret_cast<void *>(uintptr_t(2)));
    ASSERT_NE(scenery, nullptr);
    // Made "Base" first; each goes in front of the ones before.
    EXPECT_EQ(Names(scenery), (std::vector<std::string>{"Top", "Sides", "Base"}));
    EXPECT_EQ(Get(scenery, 0x908002).value.n32, 2u);
    EXPECT_EQ(Get(scenery, 0x90800B).value.n32, 3u) << "the orientation kind of kind 2";
    // In child order: index 0 is "Top", 1 is "Sides" and 2 is "Base".
    const std::vector<LtEntity> markers = Children(scenery);

    // 0x40000000 asks for setting and 0x20000 is the flag that hides "Sides". It shows as bit 0 in
    // the marker's own flags, which the next lines read.
    ASSERT_EQ(SetBits(scenery, 0x90C001, 0x40020000), 0u);
    EXPECT_EQ(Get(markers[1], 0xA0C001).value.n32 & 1, 1u) << "\"Sides\" hidden";
    EXPECT_EQ(Get(markers[0], 0xA0C001).value.n32 & 1, 0u);
    EXPECT_EQ(Get(markers[2], 0xA0C001).value.n32 & 1, 0u);
    // A hidden marker stays a child but drops out of the ring, and the remaining members keep the
    // order of the children.
    EXPECT_EQ(Ring(Get(scenery, 0x900003)),
              (std::vector<LtPrimitive>{PrimitiveOf(markers[0]), PrimitiveOf(markers[2])}))
        << "\"Top\" and \"Base\"";
    EXPECT_EQ(LiPrimitiveGetFlags(PrimitiveOf(markers[0])) & 0x20000000, 0x20000000u);
    ASSERT_EQ(SetBits(scenery, 0x90C001, 0x80020000), 0u);
    EXPECT_EQ(Get(markers[1], 0xA0C001).value.n32 & 1, 0u) << "and shown again";

    // Kind 3 replaces the markers; the same kind again changes nothing.
    ASSERT_EQ(SetKind(scenery, 3), 0u);
    for (LtEntity m : markers)
        EXPECT_TRUE(RlEntityIsDestroyed(m));
    const std::vector<LtEntity> again = Children(scenery);
    EXPECT_EQ(Names(scenery), (std::vector<std::string>{"Top", "Sides", "Base"}));
    ASSERT_EQ(SetKind(scenery, 3), 0u);
    // Compares the entities themselves, not their names: rebuilt markers would have the same names
    // but be different entities.
    EXPECT_EQ(Children(scenery), again);
    ASSERT_EQ(SetKind(scenery, 4), 0u);
    EXPECT_EQ(Names(scenery), std::vector<std::string>{"Sides"});
    // A kind above 4 is refused and leaves kind 0 without children.
    EXPECT_EQ(SetKind(scenery, 5), 0x20000012u);
    EXPECT_EQ(Get(scenery, 0x908002).value.n32, 0u);
    EXPECT_TRUE(Children(scenery).empty());
    // At creation a kind out of range yields no entity at all, whereas `SetKind` leaves an
    // existing scenery at kind 0.
    EXPECT_EQ(LiEntityCreateScenery("Bad", reinterpret_cast<void *>(uintptr_t(7))), nullptr);
    LiEntityDestroy(scenery);
}

// Sceneries with a kind make their own children, so only kind 0 is open to primitives from
// outside, and it refuses other classes.
TEST_F(Scenes, OnlyAKindZeroSceneryTakesPrimitiveChildren)
{
    LtEntity one = LiEntityCreateScenery("One", reinterpret_cast<void *>(uintptr_t(1)));
    LtEntity zero = LiEntityCreateScenery("Zero", nullptr);
    LtEntity p = LiEntityCreatePrimitive("p", 4, nullptr);
    ASSERT_NE(p, nullptr);
    // The refusal leaves `p` without a parent, so the same entity can be offered to `zero` further
    // down.
    EXPECT_NE(LiEntitySetEntity(one, p, nullptr, 0x20000), 0u);
    LtEntity other = Make("not a primitive", LiEntityClassGetType(FakeTestClassRegister()));
    EXPECT_NE(LiEntitySetEntity(zero, other, nullptr, 0x20000), 0u);
    // It was refused, so no parent will destroy it.
    LiEntityDestroy(other);
    ASSERT_EQ(LiEntitySetEntity(zero, p, nullptr, 0x20000), 0u);
    EXPECT_EQ(Children(zero), std::vector<LtEntity>{p});
    LiEntityDestroy(one);
    LiEntityDestroy(zero);
}

TEST_F(Scenes, AnUnchangedRingComesBackEqualAndKeepsTheStamp)
{
    LtEntity scenery = LiEntityCreateScenery("Stage", reinterpret_cast<void *>(uintptr_t(2)));
    const std::vector<LtPrimitive> first = Ring(Get(scenery, 0x900003));
    ASSERT_EQ(first.size(), 3u);
    // Each stamp is read after a ring, so the comparison also shows that asking for the ring does
    // not advance it by itself.
    const LtNat32 stamp = Get(scenery, 0x900004).value.n32;
    EXPECT_EQ(Ring(Get(scenery, 0x900003)), first);
    EXPECT_EQ(Get(scenery, 0x900004).value.n32, stamp) << "nothing changed";
    // A placement change advances the stamp.
    LtData scale{};
    scale.type = 43;
    scale.value.v[0] = scale.value.v[1] = scale.value.v[2] = 2;
    ASSERT_EQ(LiEntitySetVariable(scenery, 0x90800C, &scale), 0u);
    // Scaling moves the stamp but not the membership: the ring holds the same primitives in the
    // same order.
    EXPECT_EQ(Ring(Get(scenery, 0x900003)), first);
    EXPECT_GT(Get(scenery, 0x900004).value.n32, stamp);
    EXPECT_EQ(Get(scenery, 0x90800C).value.v[1], 2.0);
    LiEntityDestroy(scenery);
}

// Stores a scene with flags set on both the scene and its scenery, reads it back in either form
// and compares it with the original, which stays alive for that.
TEST_F(Scenes, BothStoredFormsKeepRolesFlagsAndMarkers)
{
    for (LtNat32 version : {kArchive, kStream}) {
        SCOPED_TRACE(version);
        // The stand-in studio has no archive form of its own.
        const LtNat32 kind = 2;
        LtEntity scene = LiEntityCreateScene("Scene");
        LtEntity scenery = LiEntityCreateScenery("Stage", reinterpret_cast<void *>(uintptr_t(kind)));
        ASSERT_EQ(SetBits(scenery, 0x90C001, 0x40020000), 0u);
        ASSERT_EQ(LiEntitySetEntity(scene, scenery, nullptr, 0x20000), 0u);
        if (version == kStream) {
            ASSERT_EQ(LiEntitySetEntity(scene, LiEntityCreateLightStudio("Studio"), nullptr, 0x20000), 0u);
        }
        // 0x05 is 0x01 and 0x04, which switch off the background and the scenery. The flags affect
        // only the queries, so the scenery is still stored and found again below.
        ASSERT_EQ(SetBits(scene, 0x80C001, 0x05), 0u);
        LtEntity back = Read(Write(scene, version));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(LiEntityIsType(back, 8), 1);
        EXPECT_EQ(Get(back, 0x80C001).value.n32, 0x05u);
        LtEntity readScenery = nullptr, readStudio = nullptr;
        for (LtEntity c : Children(back)) {
            if (LiEntityIsType(c, kScenery))
                readScenery = c;
            if (LiEntityIsType(c, kStudio))
                readStudio = c;
        }
        ASSERT_NE(readScenery, nullptr);
        EXPECT_EQ(readStudio != nullptr, version == kStream);
        EXPECT_EQ(RlEntityGetName(readScenery), std::string("Stage"));
        EXPECT_EQ(Get(readScenery, 0x908002).value.n32, kind);
        // Only the flag comes back; the 0x40000000 that asked for setting it is not part of the
        // stored state.
        EXPECT_EQ(Get(readScenery, 0x90C001).value.n32, 0x20000u);
        // Equal lists also show that the markers come back once and not doubled.
        EXPECT_EQ(Names(readScenery), Names(scenery));
        LiEntityDestroy(back);
        LiEntityDestroy(scene);
    }
}

TEST_F(Scenes, TruncatedStoredScenesFailAndLeaveNothing)
{
    for (LtNat32 version : {kArchive, kStream}) {
        SCOPED_TRACE(version);
        LtEntity scene = LiEntityCreateScene("Scene");
        const uintptr_t kind = 2;
        LiEntitySetEntity(scene, LiEntityCreateScenery("Stage", reinterpret_cast<void *>(kind)), nullptr,
                          0x20000);
        if (version == kStream) {
            LiEntitySetEntity(scene, LiEntityCreateLightStudio("Studio"), nullptr, 0x20000);
        }
        const Bytes bytes = Write(scene, version);
        // The scene goes before the counts are taken, so they describe a state without it and
        // anything extra later comes from a failed read.
        LiEntityDestroy(scene);
        FakeCreatorReset();
        const LtNat32 live = RlEntityLiveCount();
        const int primitives = LivePrimitiveCount();
        // Tries each proper prefix, from no bytes up to one byte short. The full length is left
        // out because it reads successfully.
        for (size_t n = 0; n < bytes.size(); ++n) {
            Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
            EXPECT_EQ(Read(cut), nullptr) << n;
            // Stops at the first leak, since the count would stay wrong for each longer prefix
            // too.
            ASSERT_EQ(RlEntityLiveCount(), live) << n;
        }
        EXPECT_EQ(LivePrimitiveCount(), primitives);
    }
}

// Kit 5 scenes stored their background and foreground as shaders; this
// writer stores a scene as such a kit did.
LtShader g_oldBackground = nullptr, g_oldForeground = nullptr;

// Replaces the scene class's write callback, whose signature has no room for the shaders, so they
// come from the two globals and have to be set before the write. The flags go first, then the
// shaders, then two empty entity references. Statuses are OR-ed together, so one failing write
// makes the result nonzero.
LtStatus OldSceneWrite(LtEntity, void *, void *stream)
{
    auto *s = static_cast<RlObjectStream *>(stream);
    LtNat32 flags = 0;
    LtStatus status = LiDataObjectWrite(2, &flags, s);
    status |=
        LiDataObjectWrite(0x100001E, &g_oldBackground, s) | LiDataObjectWrite(0x100001E, &g_oldForeground, s);
    return status | RlEntityRefWrite(nullptr, stream) | RlEntityRefWrite(nullptr, stream);
}

TEST_F(Scenes, AVersionTwoSceneComesBackWithShaderEntitiesInItsRoles)
{
    TestShaderDefine(0x50007, "sky", 1, {});
    TestShaderDefine(0x50006, "haze", 1, {});
    g_oldBackground = LiShaderCreate(0x50007, "sky");
    g_oldForeground = LiShaderCreate(0x50006, "haze");
    ASSERT_NE(g_oldBackground, nullptr);
    _LtEntityClass *sceneClass = RlEntityClassFind(8);
    // The callback belongs to the class and not to one scene, so the current one is kept and put
    // back right after the write. No ASSERT stands in between, as an early return would leave the
    // old writer installed for later tests.
    const LtFunc write = RlEntityClassCallback(sceneClass, RlClassWrite);
    RlEntityClassSetCallBack(sceneClass, RlClassWrite, reinterpret_cast<LtFunc>(OldSceneWrite));
    LtEntity scene = LiEntityCreateScene("Old");
    const Bytes bytes = Write(scene, 0x05000300);
    RlEntityClassSetCallBack(sceneClass, RlClassWrite, write);
    LiEntityDestroy(scene);
    // The shaders had to live through the write. They go before the read, so the roles that come
    // back cannot lean on these handles.
    LiShaderDestroy(g_oldBackground);
    LiShaderDestroy(g_oldForeground);
    LtEntity back = Read(bytes);
    ASSERT_NE(back, nullptr);
    std::vector<std::string> names = Names(back);
    // Sorted because the check is about which roles exist, not about the order of the children.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Background", "Foreground"}));
    for (LtEntity role : Children(back))
        EXPECT_EQ(LiEntityIsType(role, 4), 1) << "a shader entity";
    LiEntityDestroy(back);
    FakeCreatorReset();
}

// Checks the default scene made at the class's start apart from the scene that a new session gets
// for itself.
TEST_F(Scenes, EverySessionGetsItsSceneWithAScenery)
{
    EXPECT_EQ(RlSceneDefault(), nullptr) << "made by the class's start";
    ASSERT_EQ(RlSceneClassStart(), 0u);
    LtEntity made = RlSceneDefault();
    // A second start has to keep the existing default scene, so the pointer is compared with the
    // one from the first.
    ASSERT_EQ(RlSceneClassStart(), 0u);
    EXPECT_EQ(RlSceneDefault(), made) << "once";
    LtEntity session = LiEntityCreateSession("Work", nullptr);
    ASSERT_NE(session, nullptr);
    LtEntity scene = RlSessionRecordOf(session)->scene;
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(RlEntityGetName(scene), std::string("$Current scene"));
    EXPECT_EQ(LiEntityIsType(scene, 8), 1);
    EXPECT_EQ(Names(scene), std::vector<std::string>{"$Current scenery"});
    EXPECT_EQ(Get(Children(scene)[0], 0x908002).value.n32, 1u);
    ASSERT_NE(RlSceneDefault(), nullptr) << "made at start";
    EXPECT_EQ(RlEntityGetName(RlSceneDefault()), std::string("Default scene"));
    EXPECT_EQ(RlEntityGetName(RlSceneDefaultScenery()), std::string("Default scene lights"));
    LiEntityDestroy(session);
}

// With the session manager's image driver installed, previews of scenes
// and sceneries render through a session view made for each and gone after.
class ScenePreviews : public Scenes
{
protected:
    void SetUp() override
    {
        // The queue is reset outside the base set-up and tear-down on both ends, so no leftover
        // view or status reaches this test or the next.
        FakeRenderQueueReset();
        Scenes::SetUp();
    }
    void TearDown() override
    {
        Scenes::TearDown();
        FakeRenderQueueReset();
    }
};

TEST_F(ScenePreviews, ScenesAndSceneriesRenderA48By48PreviewAndLeaveNothing)
{
    LtEntity scene = LiEntityCreateScene("Scene");
    LtEntity scenery = LiEntityCreateScenery("Stage", reinterpret_cast<void *>(uintptr_t(2)));
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scenery, nullptr);
    const LtNat32 live = RlEntityLiveCount();
    // The scene comes round twice, so its second preview has to replace a picture that is already
    // there.
    for (LtEntity e : {scene, scenery, scene}) {
        SCOPED_TRACE(RlEntityGetName(e));
        const LtImage before = static_cast<LtImage>(Get(e, 0x8040).value.ptr);
        ASSERT_EQ(LiEntityAction(e, 0x8001, nullptr), 0u);
        const LtImage image = static_cast<LtImage>(Get(e, 0x8040).value.ptr);
        ASSERT_NE(image, nullptr);
        EXPECT_NE(image, before);
        EXPECT_EQ(image->width, 48u);
        EXPECT_EQ(image->height, 48u);
        ASSERT_FALSE(FakeRenderQueue().rendered.empty());
        EXPECT_EQ(FakeRenderQueue().rendered.back(), "$Scene icon view");
        // The live count was taken after both entities were made, so it returns to that value only
        // if each render destroys all the entities it created.
        EXPECT_EQ(RlEntityLiveCount(), live) << "the session view and the link are gone";
    }
    // A failing render keeps the image there is.
    const LtImage kept = static_cast<LtImage>(Get(scene, 0x8040).value.ptr);
    // Makes the render queue fail. The action returns that status unchanged, and the earlier image
    // must survive, so it may be replaced only after a successful render.
    FakeRenderQueue().pushStatus = 0x20000022;
    EXPECT_EQ(LiEntityAction(scene, 0x8001, nullptr), 0x20000022u);
    EXPECT_EQ(Get(scene, 0x8040).value.ptr, kept);
    EXPECT_EQ(RlEntityLiveCount(), live);
    LiEntityDestroy(scenery);
    LiEntityDestroy(scene);
}

} // namespace
