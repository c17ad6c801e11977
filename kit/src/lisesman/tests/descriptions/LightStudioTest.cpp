// Light studios and lights: the studio's settings and flag rules, the
// studio transform baked into the lights and taken out again (against a
// table numpy produced), the geometry of a light, the render light lists
// with their scaling, grouping and shadow queue, the studio's settings
// instance, and both stored forms with truncated and damaged inputs; over
// the kit's shader descriptions and session views, the session's render
// context as a view update fills it, the real shading module (its shader
// reference rings, light groups and shadow calls), the driver and JPEG
// modules, with the tests' light prototypes.
#include "../../../licrypto/tests/CryptoTestSupport.h"
#include "../../../lirlaio/tests/CallerStore.h"
#include "FakeEntityCreators.h"
#include "FakeGeometry.h"
#include "liview.h"
#include "TestMeshes.h"
#include "LightStudioIndex.h"
#include "sn_shdes.h"
#include "dr_drivr.h"
#include "lidriver.h"
#include "lidrvjpg.h"
#include "livm.h"
#include "si_entry.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "ViewCount.h"
#include "LcArchiveOptions.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_api.h"
#include "sn_entty.h"
#include "sn_geom.h"
#include "sn_light.h"
#include "sn_lprim.h"
#include "sn_listu.h"
#include "sn_orien.h"
#include "sn_plist.h"
#include "sn_rcntx.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_updat.h"
#include "sn_vars.h"
#include "sn_view.h"
#include "lixform.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <limits>
#include <map>
#include <utility>
#include <string>
#include <vector>

namespace
{

constexpr double kPi = std::numbers::pi;
constexpr LtNat32 kSpot = 122, kPoint = 107, kDistant = 93, kAmbient = 1000, kEye = 1001;

LtData Triple(LtNat32 type, double x, double y, double z)
{
    LtData d{};
    d.type = type;
    d.value.v[0] = x;
    d.value.v[1] = y;
    d.value.v[2] = z;
    return d;
}

// The name of a shader's prototype, "" for none.
std::string ShaderName(LtShader shader)
{
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    return shader && LiShaderEnquire(shader, &shaderClass, &name, &count, &names) == 0 && name ? name : "";
}

void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = 0x5EED0000u + i * 0x9E3779B9u;
}

// A session view of no session and no driver whose bounds (minimum x, y, z,
// then maximum) are those given, as its bounds update leaves them.
LtEntity SessionView(const char *name, const double bounds[6])
{
    LtEntity view = RlSessionViewCreate(name, nullptr, nullptr, nullptr, nullptr);
    if (RlSessionViewRecord *r = view ? RlSessionViewRecordOf(view) : nullptr)
        std::memcpy(r->bounds, bounds, sizeof r->bounds);
    return view;
}

// The shadow batches the session manager hands the shading services (the
// lights of each call and the queue as the call found it), and the light
// groups it made and has not destroyed: the program links with --wrap over
// these calls, which go on to the real ones.
struct ShadowBatch
{
    std::vector<LtShader> shaders;
    std::vector<RlShadowQueueEntry> queue;
    double fraction = 0;
};

std::vector<ShadowBatch> &ShadowBatches()
{
    static std::vector<ShadowBatch> batches;
    return batches;
}

int &LightGroupsLive()
{
    static int live = 0;
    return live;
}

} // namespace

extern "C" {
LtStatus __real_LiLightListCreateShadows(LtShaderReference *list);
LtStatus __wrap_LiLightListCreateShadows(LtShaderReference *list);
LtLightGroup __real_LiLightGroupCreate(void);
LtLightGroup __wrap_LiLightGroupCreate(void);
LtStatus __real_LiLightGroupDestroy(LtLightGroup group);
LtStatus __wrap_LiLightGroupDestroy(LtLightGroup group);
}

LtLightGroup __wrap_LiLightGroupCreate(void)
{
    LtLightGroup group = __real_LiLightGroupCreate();
    if (group)
        ++LightGroupsLive();
    return group;
}

LtStatus __wrap_LiLightGroupDestroy(LtLightGroup group)
{
    const LtStatus status = __real_LiLightGroupDestroy(group);
    if (group && status == 0)
        --LightGroupsLive();
    return status;
}

LtStatus __wrap_LiLightListCreateShadows(LtShaderReference *list)
{
    ShadowBatch batch;
    for (LtShaderReference *n = list ? list->next : nullptr; n;) {
        batch.shaders.push_back(n->shader);
        n = n == list ? nullptr : n->next;
    }
    batch.queue.assign(RlShadowQueueEntries(), RlShadowQueueEntries() + RlShadowQueueCount());
    RlShadowQueueCurrent(&batch.fraction);
    ShadowBatches().push_back(batch);
    return __real_LiLightListCreateShadows(list);
}

namespace
{

class LightStudio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::vector<TestShaderParameter> spot = {
            {"location", LtTypePoint, Triple(LtTypePoint, 0, 0, 0)},
            {"to", LtTypePoint, Triple(LtTypePoint, 0, 0, -1)},
            {"axis", LtTypeVector, Triple(LtTypeVector, 0, 0, 1)},
            {"cone angle", LtTypeFloat, RlDataReal(30, LtTypeFloat)},
            {"intensity", LtTypeFloat, RlDataReal(1, LtTypeFloat)},
            {"shadows", LtTypeBoolean, RlDataNat32(0, LtTypeBoolean)},
            {"shadow type", LtTypeEnum, RlDataNat32(1, LtTypeEnum)},
            {"shadow resolution", LtTypeInt32, RlDataNat32(128, LtTypeInt32)},
            {"colour", LtTypeColour, Triple(LtTypeColour, 1, 1, 1)}};
        FakeShaderIndex() = {{kSpot, {0x50008, "spot"}},
                             {kPoint, {0x50008, "point"}},
                             {kDistant, {0x50008, "distant"}},
                             {kAmbient, {0x50008, "ambient"}},
                             {kEye, {0x50008, "eye"}}};
        const std::map<LtNat32, std::vector<std::pair<LtNat32, const char *>>> arguments = {
            {kSpot, {{125, "location"}, {126, "to"}, {127, "axis"}, {128, "cone angle"}, {129, "intensity"}}},
            {kPoint, {{110, "location"}, {111, "intensity"}}},
            {kDistant, {{96, "from"}, {97, "to"}}},
            {kAmbient, {{1002, "colour"}}}};
        for (const auto &[index, list] : arguments)
            for (const auto &[number, name] : list)
                FakeShaderIndexArguments()[index].push_back({number, name, 0});
        AddLightStudioToIndex();
        m_shaders = TestShadersLive();
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryShaderDatabase, TestShaderModuleEntry, LiEntryCrypto, LiEntryRLAIO,
              LiEntryObject, LiEntryIOManager, LiEntryDriver, LiEntryDriverJPG, LiEntryView, LiEntryGeometry,
              LiEntryTransforms, LiEntryPolygons, FakeNeighbourModulesEntry, LiEntryVirtualMachine,
              LiEntryShader, LiEntrySessionManager})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        // Defined as the kit starts: the session manager's start makes shaders.
        TestShadersAtStart() = [=] {
            TestShaderDefine(0x50008, "spot", 1, spot);
            TestShaderDefine(0x50008, "point", 1,
                             {{"location", LtTypePoint, Triple(LtTypePoint, 0, 0, 0)},
                              {"intensity", LtTypeFloat, RlDataReal(1, LtTypeFloat)},
                              {"shadows", LtTypeBoolean, RlDataNat32(1, LtTypeBoolean)},
                              {"shadow resolution", LtTypeInt32, RlDataNat32(128, LtTypeInt32)}});
            TestShaderDefine(0x50008, "distant", 1,
                             {{"from", LtTypePoint, Triple(LtTypePoint, 0, 0, 1)},
                              {"to", LtTypePoint, Triple(LtTypePoint, 0, 0, 0)},
                              {"intensity", LtTypeFloat, RlDataReal(1, LtTypeFloat)}});
            TestShaderDefine(0x50008, "ambient", 1,
                             {{"colour", LtTypeColour, Triple(LtTypeColour, 1, 1, 1)}});
            TestShaderDefine(0x50008, "eye", 1, {{"intensity", LtTypeFloat, RlDataReal(1, LtTypeFloat)}});
        };
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(LiCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
        FakeShaderIndexInstall();
        RlArchiveBinaryOptions options;
        options.pageFlags = 2;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
        ASSERT_EQ(RlShaderDescTagsRegister(), 0u);
        m_entities = RlEntityLiveCount();
        m_primitives = LivePrimitiveCount();
        m_groups = LightGroupsLive();
    }
    void TearDown() override
    {
        RlRenderContextEndUpdate(nullptr);
        if (m_updating)
            LiEntityDestroy(m_updating);
        EXPECT_EQ(LivePrimitiveCount(), m_primitives) << "light primitives go with their lights";
        if (g_rlRegistry)
            LiSystemTerminate();
        EXPECT_EQ(TestShadersLive(), m_shaders);
        EXPECT_EQ(RlShaderDescLiveCount(), 0u);
        EXPECT_EQ(FakeTransformsLive(), 0);
        EXPECT_EQ(LightGroupsLive(), m_groups) << "every light group given back";
        FakeShaderIndexClear();
    }
    static void SetVersion(LtNat32 version)
    {
        LtData d = RlDataNat32(version, LtTypeEnum);
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
    }
    // An update of a session view, as the view's update fills the render
    // context while its method renders: the view's state word, the update
    // kind and the method's capability bits; it answers the update number.
    LtNat32 BeginUpdate(LtNat32 state, LtNat32 kind, LtNat32 capabilities)
    {
        if (!m_updating) {
            const double bounds[6] = {0, 0, 0, 1, 1, 1};
            m_updating = SessionView("updating", bounds);
        }
        EXPECT_NE(m_updating, nullptr);
        RlRenderContextBeginUpdate(nullptr, m_updating, state, kind, nullptr, capabilities);
        return RlSessionRenderContext(nullptr)->updateNumber;
    }
    LtEntity Light(const char *name, const char *prototype, LtEntity studio = nullptr)
    {
        LtEntity light = LiEntityCreateLight(name, LiShaderCreate(0x50008, prototype));
        EXPECT_NE(light, nullptr) << name;
        if (studio) {
            EXPECT_EQ(LiEntitySetEntity(studio, light, nullptr, 0x20008), 0u) << name;
        }
        return light;
    }
    static LtShader ShaderOf(LtEntity light)
    {
        void *data = nullptr;
        RlEntityGetData(light, &data);
        return RlShaderDescGetShader(static_cast<RlLightRecord *>(data)->description);
    }
    static RlLightStudioRecord *StudioOf(LtEntity studio)
    {
        void *data = nullptr;
        RlEntityGetData(studio, &data);
        return static_cast<RlLightStudioRecord *>(data);
    }
    static LtData Arg(LtShader shader, const char *name)
    {
        LtData d{};
        EXPECT_EQ(LiShaderGetArg(shader, name, &d), 0u) << name;
        return d;
    }
    static void SetArg(LtShader shader, const char *name, const LtData &value)
    {
        ASSERT_EQ(LiShaderSetArg(shader, name, &value), 0u) << name;
    }
    static void SetFlags(LtEntity e, LtNat32 code, LtNat32 value)
    {
        LtData d = RlDataNat32(value, LtTypeBitfield);
        ASSERT_EQ(LiEntitySetVariable(e, code, &d), 0u);
    }
    static LtNat32 Get(LtEntity e, LtNat32 code)
    {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(e, code, &d), 0u) << std::hex << code;
        return d.value.n32;
    }
    // The intensities of a render list, in its order: the ring is known by
    // its last node.
    static std::vector<double> Intensities(LtShaderReference *list)
    {
        std::vector<double> out;
        for (LtShaderReference *n = list ? list->next : nullptr; n;) {
            LtData d{};
            out.push_back(LiShaderGetArg(n->shader, "intensity", &d) ? -1.0 : d.value.d);
            n = n == list ? nullptr : n->next;
        }
        return out;
    }
    static LtShaderReference *RenderList(LtEntity studio)
    {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(studio, 0x600002, &d), 0u);
        return static_cast<LtShaderReference *>(d.value.ptr);
    }
    int m_shaders = 0;
    LtNat32 m_entities = 0;
    LtEntity m_updating = nullptr;
    int m_primitives = 0, m_groups = 0;
};

TEST_F(LightStudio, TheDefaultStudioHoldsTheEyeLight)
{
    // The class's start step, as the session manager's start runs it; a
    // second start keeps the studio it made.
    ASSERT_EQ(RlLightClassStart(), 0u);
    LtEntity studio = RlLightDefaultStudio();
    ASSERT_EQ(RlLightClassStart(), 0u);
    EXPECT_EQ(RlLightDefaultStudio(), studio);
    ASSERT_NE(studio, nullptr);
    EXPECT_STREQ(RlEntityGetName(studio), "Default light studio");
    EXPECT_EQ(LiEntityIsType(studio, 6), 1);
    LtEntityRef children = nullptr;
    ASSERT_EQ(LiEntityGetChildren(studio, nullptr, 0, &children), 1);
    EXPECT_STREQ(RlEntityGetName(children->entity), "Eye");
    EXPECT_EQ(LiEntityIsType(children->entity, 7), 1);
    LiEntityRefDestroy(children);
}

TEST_F(LightStudio, SettingsKeepTheirRules)
{
    LtEntity studio = LiEntityCreateLightStudio("studio");
    ASSERT_NE(studio, nullptr);
    const struct
    {
        double set, stored;
    } scales[] = {{0.005, 0.0}, {0.01, 0.01}, {2.0, 2.0}, {std::numeric_limits<double>::quiet_NaN(), 0.0}};
    for (const auto &c : scales) {
        LtData d = RlDataReal(c.set, LtTypeDouble);
        ASSERT_EQ(LiEntitySetVariable(studio, 0x608005, &d), 0u);
        LtData back{};
        ASSERT_EQ(LiEntityGetVariable(studio, 0x608005, &back), 0u);
        EXPECT_EQ(back.value.d, c.stored) << c.set;
    }
    const struct
    {
        LtNat32 set, stored;
    } flags[] = {{0x3, 0x2}, {0xC0, 0x80},       {0x40020, 0x20},
                 {0x1, 0x1}, {0x40000, 0x40000}, {0x10000, 0x10000}};
    for (const auto &c : flags) {
        SetFlags(studio, 0x60C001, c.set);
        EXPECT_EQ(Get(studio, 0x60C001), c.stored) << std::hex << c.set;
    }
    // A value of the wrong type is refused and changes nothing.
    LtData wrong = RlDataNat32(5, LtTypeNat32);
    EXPECT_EQ(LiEntitySetVariable(studio, 0x608005, &wrong), 0x20000012u);
    LtData back{};
    ASSERT_EQ(LiEntityGetVariable(studio, 0x608005, &back), 0u);
    EXPECT_EQ(back.value.d, 0.0);
    EXPECT_EQ(LiEntitySetVariable(studio, 0x608099, &wrong), 2u);

    // Bounds: none set is type 14 with a null value; bounds set are kept;
    // a value of any other type clears them.
    ASSERT_EQ(LiEntityGetVariable(studio, 0x608014, &back), 0u);
    EXPECT_EQ(back.type, 14u);
    EXPECT_EQ(back.value.ptr, nullptr);
    LtData bounds{};
    bounds.type = 44;
    for (int i = 0; i < 6; ++i)
        bounds.value.v[i] = i - 2.5;
    ASSERT_EQ(LiEntitySetVariable(studio, 0x608014, &bounds), 0u);
    ASSERT_EQ(LiEntityGetVariable(studio, 0x608014, &back), 0u);
    EXPECT_EQ(back.type, 44u);
    EXPECT_EQ(back.value.v[5], 2.5);
    LtData none = RlDataNat32(0, LtTypeNat32);
    ASSERT_EQ(LiEntitySetVariable(studio, 0x608014, &none), 0u);
    ASSERT_EQ(LiEntityGetVariable(studio, 0x608014, &back), 0u);
    EXPECT_EQ(back.type, 14u);
    LiEntityDestroy(studio);
}

// The expected places come from tests/data/light_studio_transform.py
// (python3-transforms3d and numpy): the studio's orientation, fitted to the
// unit box, with user scale (2, 1, 0.5), rotation (30, 45, 60) degrees and
// offset (1, -2, 3).
TEST_F(LightStudio, BakingMovesEveryLightAndClearingPutsThemBack)
{
    LtEntity studio = LiEntityCreateLightStudio("studio");
    ASSERT_NE(studio, nullptr);
    LtData v = Triple(43, 2, 1, 0.5);
    ASSERT_EQ(LiEntitySetVariable(studio, 0x60800C, &v), 0u);
    v = Triple(43, 30, 45, 60);
    ASSERT_EQ(LiEntitySetVariable(studio, 0x60800D, &v), 0u);
    v = Triple(43, 1, -2, 3);
    ASSERT_EQ(LiEntitySetVariable(studio, 0x60800E, &v), 0u);
    LtEntity moved = Light("moved", "spot", studio);
    LtEntity world = Light("world", "spot", studio);
    for (LtEntity l : {moved, world}) {
        SetArg(ShaderOf(l), "location", Triple(LtTypePoint, 1, 2, 3));
        SetArg(ShaderOf(l), "to", Triple(LtTypePoint, 4, 5, 6));
        SetArg(ShaderOf(l), "axis", Triple(LtTypeVector, 0, 0, 1));
    }
    SetFlags(world, 0x70C001, 0x4);

    const struct
    {
        const char *argument;
        bool vector;
        double expected[3];
    } table[] = {
        {"location", false, {3.0626771662520791, 0.32776169001595123, 7.0626771662520786}},
        {"to", false, {8.2484864240752387, 7.7446738094814549, 12.157496166405506}},
        {"axis", true, {0.61237243569579458, -0.49999999999999994, 0.61237243569579458}},
    };
    const double before[3][3] = {{1, 2, 3}, {4, 5, 6}, {0, 0, 1}};
    auto check = [&](bool baked, const char *when) {
        for (size_t i = 0; i < std::size(table); ++i) {
            const LtData m = Arg(ShaderOf(moved), table[i].argument);
            const LtData w = Arg(ShaderOf(world), table[i].argument);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(m.value.v[k], baked ? table[i].expected[k] : before[i][k], 1e-12)
                    << when << " " << table[i].argument << " " << k;
                EXPECT_EQ(w.value.v[k], before[i][k]) << when << ": a world-space light never moves";
            }
        }
    };
    SetFlags(studio, 0x60C001, 0x40000010);
    EXPECT_EQ(Get(studio, 0x60C001), 0x10u);
    check(true, "baked");
    // The bit did not change: nothing moves again.
    SetFlags(studio, 0x60C001, 0x40000010);
    check(true, "baked twice");
    SetFlags(studio, 0x60C001, 0x80000010);
    EXPECT_EQ(Get(studio, 0x60C001), 0u);
    check(false, "cleared");
    LiEntityDestroy(studio);
}

// The session's current studio works out its placement from the session's
// view, which updates the session tree while the bit is being cleared: the
// studio's instance, not yet told of the change, must not bake it again.
TEST_F(LightStudio, TheBakedBitOfTheSessionsStudioClearsWhileItsPlacementUpdatesTheSession)
{
    LtEntity session = LiEntityCreateSession("session", nullptr);
    ASSERT_NE(session, nullptr);
    LtEntity studio = LiEntityCreateLightStudio("studio");
    ASSERT_NE(studio, nullptr);
    LtEntity spot = Light("spot", "spot", studio);
    SetArg(ShaderOf(spot), "location", Triple(LtTypePoint, 1, 2, 3));
    const LtData current = RlDataPointer(studio);
    ASSERT_EQ(LiEntitySetVariable(nullptr, 0xC08806, &current) & 2, 0u);
    // Set and cleared with no update between them, as a pick marks the
    // studio while it writes.
    SetFlags(studio, 0x60C001, 0x40000010);
    SetFlags(studio, 0x60C001, 0x80000010);
    EXPECT_EQ(Get(studio, 0x60C001), 0u);
    EXPECT_EQ(StudioOf(studio)->baked, nullptr);
    const LtData at = Arg(ShaderOf(spot), "location");
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(at.value.v[k], k + 1.0, 1e-12) << "the light is back where it was, " << k;
    LiEntityDestroy(studio);
    LiEntityDestroy(session);
}

TEST_F(LightStudio, GeometryOfALight)
{
    LtEntity spot = Light("spot", "spot");
    LtEntity ambient = Light("ambient", "ambient");
    // A light whose shader has no position answers the probe with a refusal.
    LtData out{};
    EXPECT_EQ(LiEntityGetVariable(spot, 0x708008 | 0x10000, &out), 0u);
    EXPECT_EQ(LiEntityGetVariable(ambient, 0x708008 | 0x10000, &out), 0x20000012u);
    EXPECT_EQ(LiEntityGetVariable(ambient, 0x708008, &out), 0x20000012u);

    LtData p = Triple(42, 1, 2, 3);
    ASSERT_EQ(LiEntitySetVariable(spot, 0x708008, &p), 0u);
    ASSERT_EQ(LiEntitySetVariable(spot, 0x708009, &p), 0u);
    // Position equals target: the unit direction is taken as it is.
    LtData d = Triple(43, 0, 0, 5);
    ASSERT_EQ(LiEntitySetVariable(spot, 0x70800B, &d), 0u);
    ASSERT_EQ(LiEntityGetVariable(spot, 0x708009, &out), 0u);
    EXPECT_EQ(out.type, 42u);
    EXPECT_DOUBLE_EQ(out.value.v[2], 8.0);
    // Otherwise it keeps the present distance (5).
    d = Triple(43, 3, 0, 4);
    ASSERT_EQ(LiEntitySetVariable(spot, 0x70800B, &d), 0u);
    ASSERT_EQ(LiEntityGetVariable(spot, 0x708009, &out), 0u);
    EXPECT_DOUBLE_EQ(out.value.v[0], 1.0 + 3.0);
    EXPECT_DOUBLE_EQ(out.value.v[2], 3.0 + 4.0);
    ASSERT_EQ(LiEntityGetVariable(spot, 0x70800B, &out), 0u);
    EXPECT_DOUBLE_EQ(out.value.v[0], 0.6);
    EXPECT_DOUBLE_EQ(out.value.v[2], 0.8);
    // A direction too short to point anywhere is refused; a wrong type too.
    d = Triple(43, 0, 0, 1e-6);
    EXPECT_EQ(LiEntitySetVariable(spot, 0x70800A, &d), 0x20000012u);
    EXPECT_EQ(LiEntitySetVariable(spot, 0x70800A, &p), 0x20000012u);
    // Switching off through the flags runs the switch action.
    SetFlags(spot, 0x70C001, 0x1);
    EXPECT_EQ(Get(spot, 0x70C001), 0x1u);
    LtData on = RlDataNat32(1, LtTypeBitfield);
    ASSERT_EQ(LiEntityAction(spot, 0x8010, &on), 0u);
    EXPECT_EQ(Get(spot, 0x70C001), 0u);
    LiEntityDestroy(spot);
    LiEntityDestroy(ambient);
}

TEST_F(LightStudio, ScalableLightsAreScaledAndNormalised)
{
    LtEntity studio = LiEntityCreateLightStudio("studio");
    LtEntity one = Light("one", "spot", studio);
    LtEntity three = Light("three", "spot", studio);
    Light("ambient", "ambient", studio);
    SetArg(ShaderOf(one), "intensity", RlDataReal(1, LtTypeFloat));
    SetArg(ShaderOf(three), "intensity", RlDataReal(3, LtTypeFloat));
    LtData scale = RlDataReal(2, LtTypeDouble);
    ASSERT_EQ(LiEntitySetVariable(studio, 0x608005, &scale), 0u);

    // Normalised: the sum becomes the scale. The light without "intensity"
    // comes after the scalable ones and is never scaled. Each part of the
    // list runs in the reverse of the studio's order.
    SetFlags(studio, 0x60C001, 0x10000);
    LtShaderReference *list = RenderList(studio);
    EXPECT_EQ(Intensities(list), (std::vector<double>{1.5, 0.5, -1.0}));
    LiShaderReferenceDestroy(list, 0);

    // Without normalising every scalable light doubles, nested studios'
    // lights too; a light the studio does not scale stays.
    SetFlags(studio, 0x60C001, 0);
    LtEntity nested = LiEntityCreateLightStudio("nested");
    ASSERT_EQ(LiEntitySetEntity(studio, nested, nullptr, 0x20008), 0u);
    LtEntity inner = Light("inner", "spot", nested);
    SetArg(ShaderOf(inner), "intensity", RlDataReal(5, LtTypeFloat));
    SetFlags(three, 0x70C001, 0x8);
    list = RenderList(studio);
    EXPECT_EQ(Intensities(list), (std::vector<double>{10.0, 2.0, -1.0, 3.0}));
    LiShaderReferenceDestroy(list, 0);
    // The description's own intensity is untouched.
    EXPECT_EQ(Arg(ShaderOf(one), "intensity").value.d, 1.0);
    LiEntityDestroy(studio);
}

TEST_F(LightStudio, ANestedStudioMetAgainIsBuiltOnce)
{
    LtEntity studio = LiEntityCreateLightStudio("studio");
    LtEntity nested = LiEntityCreateLightStudio("nested");
    ASSERT_EQ(LiEntitySetEntity(studio, nested, nullptr, 0x20008), 0u);
    Light("inner", "spot", nested);
    // A link of the outer studio in the nested studio's list closes a loop
    // (as a damaged stored tree could); the tree's own binding is not asked.
    LtEntity back = LiEntityLink(studio, "back");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(RlEntityListAdd(StudioOf(nested)->lights, back, nullptr, 8), 0u);
    LtData out{};
    ASSERT_EQ(RlLightStudioRenderList(studio, StudioOf(studio), &out), 0u);
    auto *list = static_cast<LtShaderReference *>(out.value.ptr);
    EXPECT_EQ(Intensities(list).size(), 1u);
    LiShaderReferenceDestroy(list, 0);
    LtData primitives{};
    ASSERT_EQ(RlLightStudioPrimitiveList(studio, StudioOf(studio), &primitives), 0u);
    LiPrimitiveReferenceDestroy(static_cast<LtReference *>(primitives.value.ptr), 0);
    ASSERT_EQ(RlEntityListRemove(StudioOf(nested)->lights, back), 0u);
    LiEntityDestroy(back);
    LiEntityDestroy(studio);
}

TEST_F(LightStudio, GroupingModeFollowsTheLightAndGroupCounts)
{
    const struct
    {
        int studios, perStudio;
        LtNat32 mode;
        size_t references;
    } cases[] = {{1, 6, 2, 6}, {7, 1, 0, 1}, {1, 7, 1, 1}};
    for (const auto &k : cases) {
        LtEntity top = LiEntityCreateLightStudio("top");
        BeginUpdate(0, 0, 0x20 | 0x40);
        for (int s = 0; s < k.studios; ++s) {
            LtEntity studio = top;
            if (k.studios > 1) {
                studio = LiEntityCreateLightStudio("nested");
                ASSERT_EQ(LiEntitySetEntity(top, studio, nullptr, 0x20008), 0u);
            }
            for (int l = 0; l < k.perStudio; ++l)
                Light("light", "spot", studio);
        }
        LtShaderReference *list = RenderList(top);
        EXPECT_EQ(Intensities(list).size(), size_t(k.studios * k.perStudio));
        LtData groups{};
        ASSERT_EQ(LiEntityGetVariable(top, 0x600006, &groups), 0u);
        EXPECT_EQ(RlLightStudioLastGroupingMode(), k.mode) << k.studios << " x " << k.perStudio;
        size_t n = 0;
        auto *ring = static_cast<LtLightGroupReference *>(groups.value.ptr);
        for (LtLightGroupReference *g = ring; g; g = g->next == ring ? nullptr : g->next)
            ++n;
        EXPECT_EQ(n, k.references) << k.studios << " x " << k.perStudio;
        LiLightGroupReferenceDestroy(ring, 0);
        LiShaderReferenceDestroy(list, 0);
        LiEntityDestroy(top);
        RlRenderContextEndUpdate(nullptr);
    }
    // Groups asked before a build with groups are refused.
    LtEntity fresh = LiEntityCreateLightStudio("fresh");
    BeginUpdate(0, 0, 0x20 | 0x40);
    LtData groups{};
    EXPECT_EQ(LiEntityGetVariable(fresh, 0x600006, &groups), 0x20000012u);
    LiEntityDestroy(fresh);
}

TEST_F(LightStudio, APointLightQueuesSixShadowMapsOfOneSixthEach)
{
    LtEntity studio = LiEntityCreateLightStudio("studio");
    BeginUpdate(0, 0, 0);
    LtEntity point = Light("point", "point", studio);
    ShadowBatches().clear();
    LtShaderReference *list = RenderList(studio);
    ASSERT_EQ(ShadowBatches().size(), 1u);
    const ShadowBatch &batch = ShadowBatches()[0];
    ASSERT_EQ(batch.queue.size(), 1u);
    EXPECT_EQ(batch.shaders, std::vector<LtShader>{batch.queue[0].shader}) << "the light's render shader";
    EXPECT_EQ(batch.queue[0].light, point);
    EXPECT_EQ(batch.queue[0].maps, 6u);
    EXPECT_DOUBLE_EQ(batch.queue[0].weight, 1.0 / 6.0);
    EXPECT_DOUBLE_EQ(batch.fraction, 1.0 / 6.0) << "each map is a sixth of the queue";
    EXPECT_EQ(RlShadowQueueCount(), 0u) << "the queue is emptied";
    LiShaderReferenceDestroy(list, 0);
    // At the same stamp a light whose map is not valid (a test light has
    // none) is queued again.
    list = RenderList(studio);
    EXPECT_EQ(ShadowBatches().size(), 2u);
    LiShaderReferenceDestroy(list, 0);
    LiEntityDestroy(studio);
}

TEST_F(LightStudio, AStudioUsageMissingAModeBitGivesNoLight)
{
    LtEntity studio = LiEntityCreateLightStudio("studio");
    Light("spot", "spot", studio);
    LtEntityRef lights = nullptr;
    EXPECT_EQ(RlLightStudioCollectLights(studio, &lights), 1) << "mode 7 outside an update";
    RlEntityRefListFree(lights);
    SetFlags(studio, 0x60C007, 2);
    BeginUpdate(0, 0, 0);
    EXPECT_EQ(RlLightStudioCollectLights(studio, &lights), 0) << "usage 2, mode 4";
    EXPECT_EQ(lights, nullptr);
    BeginUpdate(0, 8, 0);
    EXPECT_EQ(RlLightStudioCollectLights(studio, &lights), 1) << "usage 2, mode 2";
    RlEntityRefListFree(lights);
    LtEntity other = Light("other", "spot");
    EXPECT_EQ(RlLightStudioCollectLights(other, &lights), 0) << "not a studio";
    LiEntityDestroy(other);
    LiEntityDestroy(studio);
}

// A studio tree as text: the settings of every studio and of each light,
// nested studios indented.
// Looking through a light gives a view entity the light's own camera, and
// placing a light at a view puts the view's camera back into the light.
class LightViews : public LightStudio
{
protected:
    struct Camera
    {
        double eye[3], at[3], up[3];
        LtNat32 projection;
        double fieldOfView;
    };
    static Camera CameraOf(LtEntity view)
    {
        Camera c{};
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(view, 0xB0800D, &d), 0u);
        EXPECT_NE(d.value.ptr, nullptr);
        if (d.value.ptr) {
            EXPECT_EQ(LiViewGetPinhole(static_cast<LtView>(d.value.ptr), c.eye, c.at, c.up, &c.projection,
                                       &c.fieldOfView),
                      0u);
        }
        return c;
    }
    static LtStatus LookThrough(LtEntity light, LtEntity geometry, LtEntity view, LtNat32 render = 0)
    {
        LtData arguments[3] = {};
        arguments[0].value.ptr = geometry;
        arguments[1].value.ptr = view;
        arguments[2].value.n32 = render;
        return LiEntityAction(light, 0x700001, arguments);
    }
    static LtStatus PlaceAt(LtEntity light, LtEntity view, LtNat32 access = 0)
    {
        LtData arguments[2] = {};
        arguments[1].value.ptr = view;
        return LiEntityAction(light, 0x708002 | access, arguments);
    }
    static void ExpectPoint(const double *got, double x, double y, double z, const char *what)
    {
        EXPECT_NEAR(got[0], x, 1e-12) << what;
        EXPECT_NEAR(got[1], y, 1e-12) << what;
        EXPECT_NEAR(got[2], z, 1e-12) << what;
    }
};

TEST_F(LightViews, LookingThroughALightPinsItsCamera)
{
    // The model the geometry view shows has its middle at (2, 2, 2).
    const double bounds[6] = {0, 4, 0, 4, 0, 4};
    LtEntity geometry = SessionView("geometry", bounds);
    LtEntity view = SessionView("view", bounds);
    LtEntity spot = Light("spot", "spot"), point = Light("point", "point"),
             distant = Light("distant", "distant");
    SetArg(ShaderOf(spot), "location", Triple(LtTypePoint, 1, 2, 3));
    SetArg(ShaderOf(spot), "to", Triple(LtTypePoint, 4, 5, 6));
    SetArg(ShaderOf(point), "location", Triple(LtTypePoint, 1, 2, 3));
    SetArg(ShaderOf(distant), "from", Triple(LtTypePoint, 0, 0, 10));
    SetArg(ShaderOf(distant), "to", Triple(LtTypePoint, 0, 0, 0));

    // Without a current session the up vector is z.
    ASSERT_EQ(RlSessionCurrentEntity(), nullptr);
    ASSERT_EQ(LookThrough(point, geometry, view), 0u);
    Camera c = CameraOf(view);
    ExpectPoint(c.eye, 1, 2, 3, "a point light's eye is its position");
    ExpectPoint(c.at, 2, 2, 2, "it looks at the middle of the model");
    ExpectPoint(c.up, 0, 0, 1, "up without a session view");
    EXPECT_EQ(c.projection, 2u);
    EXPECT_EQ(c.fieldOfView, 60.0);
    EXPECT_EQ(Get(view, 0xB0800B) & 0xC, 0xCu) << "no field of view of its own";

    // Nor without a view of the current session.
    LtEntity session = LiEntityCreateSession("session", nullptr);
    ASSERT_EQ(RlSessionCurrentEntity(), session);
    LtData none{};
    none.type = LtTypeGenericPtr;
    ASSERT_EQ(LiEntitySetVariable(session, 0xC0800D, &none), 0u);
    ASSERT_EQ(LookThrough(point, geometry, view), 0u);
    ExpectPoint(CameraOf(view).up, 0, 0, 1, "up without a view of the session");

    // The session's view gives the up vector from here on.
    LtView current = LiViewCreate();
    // Its camera (read once evaluated) has up along x.
    ASSERT_EQ(ViewSetFrame(current, {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}}), 0u);
    ASSERT_EQ(LiViewEvaluate(current) & 2, 0u);
    LtData cv{};
    cv.type = LtTypeGenericPtr;
    cv.value.ptr = current;
    ASSERT_EQ(LiEntitySetVariable(session, 0xC0800D, &cv), 0u);

    ASSERT_EQ(LookThrough(spot, geometry, view), 0u);
    c = CameraOf(view);
    ExpectPoint(c.eye, 1, 2, 3, "a spot's eye is its position");
    ExpectPoint(c.at, 4, 5, 6, "a spot looks at its target");
    ExpectPoint(c.up, 1, 0, 0, "up of the session's view");
    EXPECT_EQ(c.projection, 2u);
    EXPECT_EQ(c.fieldOfView, 30.0);
    EXPECT_EQ(Get(view, 0xB0800B) & 0xC, 0u) << "the spot's cone is the field of view";

    // A cone of 0 leaves the default field of view.
    SetArg(ShaderOf(spot), "cone angle", RlDataReal(0, LtTypeFloat));
    ASSERT_EQ(LookThrough(spot, geometry, view), 0u);
    EXPECT_EQ(CameraOf(view).fieldOfView, 60.0);
    EXPECT_EQ(Get(view, 0xB0800B) & 0xC, 0xCu);

    // A distant light looks at the middle from as far off, along its own
    // direction, in parallel projection.
    ASSERT_EQ(LookThrough(distant, geometry, view), 0u);
    c = CameraOf(view);
    ExpectPoint(c.eye, 2, 2, 12, "distant eye");
    ExpectPoint(c.at, 2, 2, 2, "distant look-at point");
    EXPECT_EQ(c.projection, 1u);

    // A render argument renders the view entity afterwards: this one has
    // no driver to render with, so the render's refusal is the answer,
    // and the camera is set all the same.
    SetArg(ShaderOf(point), "location", Triple(LtTypePoint, 7, 8, 9));
    EXPECT_EQ(LookThrough(point, geometry, view, 0x100), 0x20000012u);
    ExpectPoint(CameraOf(view).eye, 7, 8, 9, "camera before the render");

    // Without a geometry entity the middle is the origin.
    ASSERT_EQ(LookThrough(point, nullptr, view), 0u);
    ExpectPoint(CameraOf(view).at, 0, 0, 0, "no geometry");

    // A light with no camera to give, and no view entity, are refused; a
    // probe does nothing.
    LtEntity ambient = Light("ambient", "ambient");
    EXPECT_EQ(LookThrough(ambient, geometry, view), 0x20000012u);
    EXPECT_EQ(LookThrough(spot, geometry, nullptr), 0x20000012u);
    EXPECT_EQ(LiEntityAction(spot, 0x700001 | 0x10000, nullptr), 0u);
    for (LtEntity e : {spot, point, distant, ambient, geometry, view, session})
        LiEntityDestroy(e);
}

TEST_F(LightViews, ALightInAStudioIsLookedThroughAndPlacedInWorldSpace)
{
    const double bounds[6] = {0, 4, 0, 4, 0, 4};
    LtEntity view = SessionView("view", bounds);
    LtEntity studio = LiEntityCreateLightStudio("studio");
    ASSERT_NE(studio, nullptr);
    LtData v = Triple(43, 10, 0, 0);
    ASSERT_EQ(LiEntitySetVariable(studio, 0x60800E, &v), 0u);
    LtEntity spot = Light("spot", "spot", studio), world = Light("world", "spot", studio);
    SetFlags(world, 0x70C001, 0x4);
    for (LtEntity l : {spot, world}) {
        SetArg(ShaderOf(l), "location", Triple(LtTypePoint, 1, 2, 3));
        SetArg(ShaderOf(l), "to", Triple(LtTypePoint, 4, 5, 6));
    }
    ASSERT_EQ(LookThrough(spot, nullptr, view), 0u);
    Camera c = CameraOf(view);
    ExpectPoint(c.eye, 11, 2, 3, "eye moved by the studio");
    ExpectPoint(c.at, 14, 5, 6, "target moved by the studio");
    ASSERT_EQ(LookThrough(world, nullptr, view), 0u);
    ExpectPoint(CameraOf(view).eye, 1, 2, 3, "a world-space light is where it says");

    // Placing the light where the view's camera is carries the camera
    // back through the studio, so looking through it again gives the same
    // camera.
    LtView camera = LiViewCreate();
    const double eye[3] = {5, 6, 7}, at[3] = {8, 9, 10}, up[3] = {0, 0, 1};
    ASSERT_EQ(LiViewSetPinhole(camera, eye, at, up, 2, 40), 0u);
    LtData cam{};
    cam.type = LtTypeGenericPtr;
    cam.value.ptr = camera;
    ASSERT_EQ(LiEntitySetVariable(view, 0xB0800D, &cam), 0u);
    LiViewDestroy(camera);
    ASSERT_EQ(PlaceAt(spot, view), 0u);
    ExpectPoint(Arg(ShaderOf(spot), "location").value.v, -5, 6, 7, "placed eye");
    ExpectPoint(Arg(ShaderOf(spot), "to").value.v, -2, 9, 10, "placed target");
    const LtData cone = Arg(ShaderOf(spot), "cone angle");
    EXPECT_EQ(cone.type, LtTypeFloat);
    EXPECT_EQ(cone.value.d, 40.0);
    ASSERT_EQ(PlaceAt(world, view), 0u);
    ExpectPoint(Arg(ShaderOf(world), "location").value.v, 5, 6, 7, "world-space eye");
    ASSERT_EQ(LookThrough(spot, nullptr, view), 0u);
    c = CameraOf(view);
    ExpectPoint(c.eye, 5, 6, 7, "round trip eye");
    ExpectPoint(c.at, 8, 9, 10, "round trip look-at point");
    EXPECT_EQ(c.fieldOfView, 40.0);
    LiEntityDestroy(studio);
    LiEntityDestroy(view);
}

// A light's studio transform is the studio's orientation followed by the
// light primitive's own transform. Setting that transform (variable
// 0x708006) gives the primitive a reference of its own and gives back the
// one passed; setting none releases it.
TEST_F(LightViews, ALightPrimitivesTransformFollowsItsStudio)
{
    const double bounds[6] = {0, 4, 0, 4, 0, 4};
    LtEntity view = SessionView("view", bounds);
    LtEntity studio = LiEntityCreateLightStudio("studio");
    ASSERT_NE(studio, nullptr);
    LtData v = Triple(43, 10, 0, 0);
    ASSERT_EQ(LiEntitySetVariable(studio, 0x60800E, &v), 0u);
    LtEntity spot = Light("spot", "spot", studio);
    SetArg(ShaderOf(spot), "location", Triple(LtTypePoint, 1, 2, 3));
    SetArg(ShaderOf(spot), "to", Triple(LtTypePoint, 4, 5, 6));
    // The update makes the light's primitive.
    LiEntityUpdate(spot, 0);
    const int held = FakeTransformsLive();
    LtTransform own = LiTransformCreate();
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(LiTransformScale(own, 2, 2, 2), 0u);
    LtData t{};
    t.type = LtTypeGenericPtr;
    t.value.ptr = own;
    ASSERT_EQ(LiEntitySetVariable(spot, 0x708006, &t), 0u);
    EXPECT_EQ(FakeTransformsLive(), held + 1) << "the primitive's reference only";
    // Moved by the studio first, then scaled: the other order would give
    // (12, 4, 6).
    ASSERT_EQ(LookThrough(spot, nullptr, view), 0u);
    Camera c = CameraOf(view);
    ExpectPoint(c.eye, 22, 4, 6, "eye");
    ExpectPoint(c.at, 28, 10, 12, "target");
    t.value.ptr = nullptr;
    ASSERT_EQ(LiEntitySetVariable(spot, 0x708006, &t), 0u);
    EXPECT_EQ(FakeTransformsLive(), held);
    ASSERT_EQ(LookThrough(spot, nullptr, view), 0u);
    ExpectPoint(CameraOf(view).eye, 11, 2, 3, "the studio alone");
    LiEntityDestroy(studio);
    LiEntityDestroy(view);
}

TEST_F(LightViews, PlacingALightTakesWhatItsShaderHolds)
{
    const double bounds[6] = {0, 0, 0, 1, 1, 1};
    LtEntity view = SessionView("view", bounds);
    LtView camera = LiViewCreate();
    const double eye[3] = {5, 6, 7}, at[3] = {8, 9, 10}, up[3] = {0, 0, 1};
    ASSERT_EQ(LiViewSetPinhole(camera, eye, at, up, 2, 40), 0u);
    LtData cam{};
    cam.type = LtTypeGenericPtr;
    cam.value.ptr = camera;
    ASSERT_EQ(LiEntitySetVariable(view, 0xB0800D, &cam), 0u);
    LiViewDestroy(camera);
    LtEntity point = Light("point", "point"), distant = Light("distant", "distant"),
             ambient = Light("ambient", "ambient");
    ASSERT_EQ(PlaceAt(point, view), 0u);
    ExpectPoint(Arg(ShaderOf(point), "location").value.v, 5, 6, 7, "point");
    ASSERT_EQ(PlaceAt(distant, view), 0u);
    ExpectPoint(Arg(ShaderOf(distant), "from").value.v, 5, 6, 7, "distant from");
    ExpectPoint(Arg(ShaderOf(distant), "to").value.v, 8, 9, 10, "distant to");
    EXPECT_EQ(PlaceAt(ambient, view), 0x20000012u);
    // A probe answers 0 and a light the caller may not write is refused;
    // neither moves it.
    SetArg(ShaderOf(point), "location", Triple(LtTypePoint, 0, 0, 0));
    EXPECT_EQ(PlaceAt(point, view, 0x10000), 0u);
    SetFlags(point, 0x8009, 0x80000092);
    EXPECT_EQ(PlaceAt(point, view), 0x20000402u);
    ExpectPoint(Arg(ShaderOf(point), "location").value.v, 0, 0, 0, "untouched");
    // A view entity without a view has no camera to give.
    LtEntity empty = SessionView("empty", bounds);
    EXPECT_EQ(PlaceAt(distant, empty), 0x20000012u);
    for (LtEntity e : {point, distant, ambient, view, empty})
        LiEntityDestroy(e);
}

// What a journal line shows: its text and the x of the spot's location when
// it was passed on.
struct JournalSeen
{
    std::string line;
    double x;
};
std::vector<JournalSeen> g_journalSeen;
LtShader g_journalShader = nullptr;

LtStatus SeeJournalLine(const char *line)
{
    LtData d{};
    LiShaderGetArg(g_journalShader, "location", &d);
    g_journalSeen.push_back({line, d.value.v[0]});
    return 0;
}

// A light's own actions write their arguments into the statement the call
// opened before they run, a read after it, with the value it read; without
// the journal bit they write nothing.
TEST_F(LightViews, ActionsJournalTheirArgumentsBeforeTheyRun)
{
    const double bounds[6] = {0, 4, 0, 4, 0, 4};
    LtEntity view = SessionView("view", bounds);
    LtEntity spot = Light("spot", "spot");
    SetArg(ShaderOf(spot), "location", Triple(LtTypePoint, 1, 2, 3));
    g_journalShader = ShaderOf(spot);
    // Placing the light at the view moves it to x = 5.
    LtView camera = LiViewCreate();
    const double eye[3] = {5, 6, 7}, at[3] = {8, 9, 10}, up[3] = {0, 0, 1};
    ASSERT_EQ(LiViewSetPinhole(camera, eye, at, up, 2, 40), 0u);
    LtData cam{};
    cam.type = LtTypeGenericPtr;
    cam.value.ptr = camera;
    ASSERT_EQ(LiEntitySetVariable(view, 0xB0800D, &cam), 0u);
    LiViewDestroy(camera);
    FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(LiCallBackSet(0x10001, reinterpret_cast<LtFunc>(SeeJournalLine)), 0u);
    LtData d = RlDataNat32(0, LtTypeBitfield);
    d.type = LtTypeGenericPtr;
    d.value.ptr = file;
    ASSERT_EQ(LiControlSet(0x10005, &d), 0u);
    d = RlDataNat32(1, LtTypeBitfield);
    ASSERT_EQ(LiControlSet(0x10006, &d), 0u);
    char digits[24];
    std::snprintf(digits, sizeof digits, "%016llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(view)));
    const std::string reversed(digits), viewVar = "P" + std::string(reversed.rbegin(), reversed.rend()) + " ";
    int marker = 0;
    // The read's out value says "pointer" until the read fills it in.
    LtData out{};
    out.type = LtTypeGenericPtr;
    out.value.ptr = &marker;
    auto args = [](std::initializer_list<LtData> list) { return std::vector<LtData>(list); };
    const LtData none = RlDataNat32(0, LtTypeGenericPtr), viewArg = [&] {
        LtData a{};
        a.type = LtTypeGenericPtr;
        a.value.ptr = view;
        return a;
    }();
    LtData outArg{};
    outArg.type = LtTypeGenericPtr;
    outArg.value.ptr = &out;
    const struct
    {
        LtNat32 action;
        std::vector<LtData> arguments;
        std::vector<JournalSeen> seen;
    } cases[] = {
        {0x8010 | 0x40000, args({RlDataNat32(0, LtTypeBitfield)}), {{"LiEntityAction 0 \n", 1}}},
        {0x708002 | 0x40000, args({none, viewArg}), {{"LiEntityAction NULL " + viewVar + "\n", 5}}},
        {0x700001 | 0x40000,
         args({none, viewArg, RlDataNat32(0, LtTypeBitfield)}),
         {{"LiEntityAction NULL " + viewVar + "0 \n", 5}}},
        {0x708009 | 0x40000,
         args({RlDataNat32(125, LtTypeNat32), RlDataNat32(0, LtTypeBitfield), none,
               Triple(LtTypePoint, 7, 8, 9)}),
         {{"LiDataSetPoint ADV [ 7 8 9 ] \n", 5}, {"LiEntityAction 125 0 NULL ADV \n", 7}}},
        {0x70000A | 0x40000,
         args({RlDataNat32(125, LtTypeNat32), RlDataNat32(0, LtTypeNat32), RlDataNat32(0, LtTypeBitfield),
               none, outArg}),
         {{"LiEntityAction 125 0 0 NULL ADV \n", 7},
          {"# WARNING - Cannot journal LiControlGet of non-pointer variable. \n", 7}}},
        {0x708009,
         args({RlDataNat32(125, LtTypeNat32), RlDataNat32(0, LtTypeBitfield), none,
               Triple(LtTypePoint, 1, 2, 3)}),
         {{"LiEntityAction \n", 1}}},
    };
    for (const auto &c : cases) {
        g_journalSeen.clear();
        std::vector<LtData> arguments = c.arguments;
        ASSERT_EQ(LiJournalLock(), 1);
        LiJournalFunction("LiEntityAction", nullptr);
        EXPECT_EQ(LiEntityAction(spot, c.action, arguments.data()), 0u) << std::hex << c.action;
        LiJournalEnd();
        LiJournalUnlock();
        ASSERT_EQ(g_journalSeen.size(), c.seen.size()) << std::hex << c.action;
        for (size_t i = 0; i < c.seen.size(); ++i) {
            EXPECT_EQ(g_journalSeen[i].line, c.seen[i].line) << std::hex << c.action;
            EXPECT_EQ(g_journalSeen[i].x, c.seen[i].x) << std::hex << c.action << " line " << i;
        }
    }
    EXPECT_EQ(out.type, LtTypePoint);
    EXPECT_EQ(out.value.v[0], 7.0);
    d = RlDataNat32(0, LtTypeBitfield);
    ASSERT_EQ(LiControlSet(0x10006, &d), 0u);
    ASSERT_EQ(LiCallBackSet(0x10001, nullptr), 0u);
    std::fclose(file);
    LiEntityDestroy(spot);
    LiEntityDestroy(view);
}

std::string Describe(LtEntity e, int depth = 0)
{
    std::string out(depth, ' ');
    out += RlEntityGetName(e);
    void *data = nullptr;
    RlEntityGetData(e, &data);
    char line[512];
    if (LiEntityIsType(e, 6)) {
        auto *r = static_cast<RlLightStudioRecord *>(data);
        std::snprintf(line, sizeof line,
                      " studio flags %x usage %x res %u scale %g kinds %u %u rot %g %g %g baked %d", r->flags,
                      r->usage, r->shadowResolution, r->intensityScale, r->orientation.kind,
                      r->orientation.scale_mode, r->orientation.user_rotation[0],
                      r->orientation.user_rotation[1], r->orientation.user_rotation[2], r->baked != nullptr);
        out += line;
        out += "\n";
        LtEntityRef children = nullptr;
        LiEntityGetChildren(e, nullptr, 0, &children);
        for (LtEntityRef c = children; c; c = c->next)
            out += Describe(c->entity, depth + 1);
        LiEntityRefDestroy(children);
        return out;
    }
    auto *r = static_cast<RlLightRecord *>(data);
    LtShader s = RlShaderDescGetShader(r->description);
    LtData location{}, intensity{};
    LiShaderGetArg(s, "location", &location);
    LiShaderGetArg(s, "intensity", &intensity);
    std::snprintf(line, sizeof line, " light %s flags %x usage %x at %g %g %g intensity %g index %u\n",
                  ShaderName(s).c_str(), r->flags, r->usage, location.value.v[0], location.value.v[1],
                  location.value.v[2], intensity.value.d, RlShaderDescGetIndex(r->description));
    return out + line;
}

class LightStudioStorage : public LightStudio
{
protected:
    LtEntity Tree()
    {
        LtEntity studio = LiEntityCreateLightStudio("studio");
        LtData v = Triple(43, 10, 20, 30);
        EXPECT_EQ(LiEntitySetVariable(studio, 0x60800D, &v), 0u);
        LtData scale = RlDataReal(0.75, LtTypeDouble);
        EXPECT_EQ(LiEntitySetVariable(studio, 0x608005, &scale), 0u);
        LtData res = RlDataNat32(1024, LtTypeNat32);
        EXPECT_EQ(LiEntitySetVariable(studio, 0x608004, &res), 0u);
        SetFlags(studio, 0x60C007, 5);
        SetFlags(studio, 0x60C001, 0x20012);
        LtEntity key = Light("key", "spot", studio);
        SetArg(ShaderOf(key), "location", Triple(LtTypePoint, 1, 2, 3));
        SetArg(ShaderOf(key), "intensity", RlDataReal(0.25, LtTypeFloat));
        SetFlags(key, 0x70C00C, 3);
        LtEntity nested = LiEntityCreateLightStudio("nested");
        EXPECT_EQ(LiEntitySetEntity(studio, nested, nullptr, 0x20008), 0u);
        LtEntity fill = Light("fill", "point", nested);
        SetFlags(fill, 0x70C001, 0x9);
        return studio;
    }
    CallerStore Write(LtEntity e)
    {
        CallerStore store;
        EXPECT_EQ(LiEntityWrite(e, &store, StoreWrite, 0), 0u);
        store.at = 0;
        return store;
    }
    LtEntity Read(CallerStore &store)
    {
        store.at = 0;
        return LiEntityRead(&store, StoreRead, 0);
    }
};

TEST_F(LightStudioStorage, TheObjectStreamFormReadsBackTheSameTree)
{
    SetVersion(0x07000300);
    LtEntity studio = Tree();
    EXPECT_NE(Describe(studio).find("studio flags 20012 usage 5"), std::string::npos) << Describe(studio);
    CallerStore store = Write(studio);
    // The object stream's form holds no usage: it reads back as the default.
    SetFlags(studio, 0x60C007, 7);
    LtEntityRef key = nullptr;
    ASSERT_EQ(LiEntityGetChildren(studio, nullptr, 0, &key), 2);
    SetFlags(key->entity, 0x70C00C, 7);
    LiEntityRefDestroy(key);
    const std::string before = Describe(studio);
    LtEntity back = Read(store);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Describe(back), before);
    // Written again, the same bytes.
    EXPECT_EQ(Write(back).bytes, store.bytes);
    LiEntityDestroy(back);
    LiEntityDestroy(studio);
}

TEST_F(LightStudioStorage, TheArchiveFormReadsBackTheSameTree)
{
    SetVersion(0x07040300);
    LtEntity studio = Tree();
    const std::string before = Describe(studio);
    EXPECT_NE(before.find("studio flags 20012 usage 5"), std::string::npos) << before;
    CallerStore store = Write(studio);
    ASSERT_GT(store.bytes.size(), 5u);
    EXPECT_EQ(std::string(store.bytes.begin(), store.bytes.begin() + 5), "LiRLA");
    LtEntity back = Read(store);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Describe(back), before);
    LiEntityDestroy(back);
    LiEntityDestroy(studio);
}

TEST_F(LightStudioStorage, ATruncatedStudioFailsAndLeavesNothing)
{
    for (LtNat32 version : {0x07000300u, 0x07040300u}) {
        SetVersion(version);
        LtEntity studio = Tree();
        CallerStore whole = Write(studio);
        LiEntityDestroy(studio);
        const LtNat32 live = RlEntityLiveCount();
        const int shaders = TestShadersLive();
        const LtNat32 descriptions = RlShaderDescLiveCount();
        for (size_t cut = 0; cut < whole.bytes.size(); cut += 7) {
            CallerStore part{Bytes(whole.bytes.begin(), whole.bytes.begin() + cut), 0};
            EXPECT_EQ(Read(part), nullptr) << std::hex << version << " cut at " << std::dec << cut;
            EXPECT_EQ(RlEntityLiveCount(), live) << "cut at " << cut;
            EXPECT_EQ(TestShadersLive(), shaders) << "cut at " << cut;
            EXPECT_EQ(RlShaderDescLiveCount(), descriptions) << "cut at " << cut;
        }
    }
}

// Bytes of an uncompressed archive flipped in turn: a tree or a clean
// failure, and no entity, list, description or shader left behind.
constexpr size_t kEveryByte = 4096, kStride = 211;
TEST_F(LightStudioStorage, ADamagedStudioArchiveFailsAndLeavesNothing)
{
    RlArchiveBinaryOptions options;
    options.pageFlags = 0;
    ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
    SetVersion(0x07040300);
    LtEntity studio = Tree();
    CallerStore whole = Write(studio);
    LiEntityDestroy(studio);
    const LtNat32 live = RlEntityLiveCount();
    const int shaders = TestShadersLive();
    const LtNat32 descriptions = RlShaderDescLiveCount();
    int read = 0, tried = 0;
    // The header and the first page's elements byte by byte, then a stride
    // through the rest of the page.
    for (size_t at = 0; at < whole.bytes.size(); at += at < kEveryByte ? 1 : kStride) {
        ++tried;
        CallerStore damaged = whole;
        damaged.bytes[at] ^= 0x5A;
        if (LtEntity e = Read(damaged)) {
            ++read;
            LiEntityDestroy(e);
        }
        EXPECT_EQ(RlEntityLiveCount(), live) << "flipped at " << at;
        EXPECT_EQ(TestShadersLive(), shaders) << "flipped at " << at;
        EXPECT_EQ(RlShaderDescLiveCount(), descriptions) << "flipped at " << at;
    }
    EXPECT_LT(read, tried);
}

// ---- Light primitives ----------------------------------------------------------

class LightPrimitives : public LightStudio
{
protected:
    // The light's primitive, made by its first update.
    static LtPrimitive PrimitiveOf(LtEntity light)
    {
        void *data = nullptr;
        RlEntityGetData(light, &data);
        auto *r = static_cast<RlLightRecord *>(data);
        if (!r->primitive)
            LiEntityUpdate(light, 0);
        return r->primitive;
    }
    // The primitives a ring names, from its first node.
    static std::vector<LtPrimitive> Members(LtReference *ring)
    {
        std::vector<LtPrimitive> out;
        for (LtReference *n = ring ? ring->next : nullptr; n; n = n == ring ? nullptr : n->next)
            out.push_back(static_cast<LtPrimitive>(n->object));
        return out;
    }
    // The largest distance of a shape's vertices from its own origin.
    static double Radius(LtPrimitive shape)
    {
        double r = 0;
        for (void *v : TestVertices(shape)) {
            const auto p = TestPosition(shape, v);
            r = std::max(r, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
        }
        return r;
    }
    static std::array<double, 16> Matrix(LtPrimitive p)
    {
        std::array<double, 16> m{};
        LtTransform t = LiPrimitiveGetTransform(p);
        EXPECT_NE(t, nullptr);
        if (t) {
            EXPECT_EQ(LiTransformGetMatrix(t, m.data()), 0u);
        }
        return m;
    }
};

TEST_F(LightPrimitives, ABulbIsAFortiethOfTheDiagonalOfTheViewUnderUpdate)
{
    LtEntity point = Light("point", "point");
    SetArg(ShaderOf(point), "location", Triple(LtTypePoint, 1, 2, 3));
    LtPrimitive p = PrimitiveOf(point);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(RlLightPrimitiveGetEntity(p), point);
    EXPECT_EQ(RlLightPrimitiveHasGeometry(p), 1);
    const double bounds[6] = {0, 24, 0, 32, 0, 0};
    LtEntity view = SessionView("view", bounds);
    // While a view is updated, lights show their render-time copies.
    void *data = nullptr;
    RlEntityGetData(point, &data);
    auto *record = static_cast<RlLightRecord *>(data);
    ASSERT_EQ(record->renderShader, nullptr);
    record->renderShader = LiShaderCopy(ShaderOf(point));
    struct Case
    {
        LtEntity view;
        double radius;
    };
    for (const Case &c : {Case{view, 1.0}, Case{nullptr, 0.025}}) {
        SCOPED_TRACE(c.radius);
        if (c.view)
            RlRenderContextBeginUpdate(nullptr, c.view, 0, 0, nullptr, 0);
        else
            RlRenderContextEndUpdate(nullptr);
        ASSERT_EQ(RlLightPrimitiveUpdate(p), 0u);
        EXPECT_NE(LiPrimitiveGetFlags(p) & 0xC000, 0u) << "a kind whose geometry is generated";
        EXPECT_EQ(RlLightPrimitiveGetGeometry(p, 0), nullptr) << "made again at the next expansion";
        LtReference *expanded = TestProceduralExpand(p);
        const std::vector<LtPrimitive> shown = Members(expanded);
        ASSERT_EQ(shown.size(), 1u);
        LtPrimitive bulb = RlLightPrimitiveGetGeometry(p, 0);
        ASSERT_NE(bulb, nullptr);
        EXPECT_EQ(RlLightPrimitiveGetGeometry(p, 1), nullptr) << "generated, not set by the caller";
        EXPECT_EQ(Members(TestInstanceMembers(shown[0])), std::vector<LtPrimitive>{bulb});
        EXPECT_NEAR(Radius(bulb), c.radius, 1e-12);
        EXPECT_EQ(TestVertices(bulb).size(), 16u * 8u) << "built at level 3";
        EXPECT_EQ(RlGeometryGetLevel(), 4u) << "the level is restored";
        const auto m = Matrix(bulb);
        EXPECT_EQ((std::array<double, 3>{m[12], m[13], m[14]}), (std::array<double, 3>{1, 2, 3}));
        LiPrimitiveReferenceDestroy(expanded, 1);
    }
    LiShaderDestroy(record->renderShader);
    record->renderShader = nullptr;
    LiEntityDestroy(point);
    LiEntityDestroy(view);
}

// The spot's cone opens along +z from its apex; the whole is turned from
// +z to the light's direction and moved to its location.
TEST_F(LightPrimitives, ASpotIsABulbAndAConeTurnedToItsDirection)
{
    LtEntity spot = Light("spot", "spot");
    LtShader shader = ShaderOf(spot);
    SetArg(shader, "cone angle", RlDataReal(60, LtTypeFloat));
    struct Case
    {
        std::array<double, 3> to, direction;
    };
    const double s = 1 / std::sqrt(3.0);
    const Case cases[] = {
        {{1, 2, 2}, {0, 0, -1}}, {{1, 2, 5}, {0, 0, 1}}, {{3, 2, 3}, {1, 0, 0}}, {{2, 3, 4}, {s, s, s}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.direction[0] + 10 * c.direction[2]);
        SetArg(shader, "location", Triple(LtTypePoint, 1, 2, 3));
        SetArg(shader, "to", Triple(LtTypePoint, c.to[0], c.to[1], c.to[2]));
        LtPrimitive instance = nullptr;
        ASSERT_EQ(RlLightPrimitiveBuild(shader, 122, 1, &instance), 0u);
        ASSERT_NE(instance, nullptr);
        const auto groups = Members(TestInstanceMembers(instance));
        ASSERT_EQ(groups.size(), 1u);
        const auto parts = Members(TestInstanceMembers(groups[0]));
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_NEAR(Radius(parts[0]), 1, 1e-12) << "the bulb";
        LtPrimitive cone = parts[1];
        EXPECT_EQ(LiPrimitiveGetSidedness(cone), 1u);
        double top = 0;
        for (void *v : TestVertices(cone)) {
            const auto p = TestPosition(cone, v);
            top = std::max(top, p[2]);
            if (p[2] > 1e-9) {
                EXPECT_NEAR(std::atan2(std::hypot(p[0], p[1]), p[2]), 30 * kPi / 180, 1e-12);
            }
        }
        EXPECT_NEAR(top, 4 * std::cos(30 * kPi / 180), 1e-12) << "3.464";
        // Row vectors: +z goes to the direction, the origin to the location.
        const auto m = Matrix(instance);
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(m[8 + j], c.direction[j], 1e-12);
            EXPECT_NEAR(m[12 + j], (std::array<double, 3>{1, 2, 3})[j], 1e-12);
        }
        if (c.direction[2] == -1) {
            // Straight down is half a turn about x.
            EXPECT_NEAR(m[0], 1, 1e-12);
            EXPECT_NEAR(m[5], -1, 1e-12);
            EXPECT_NEAR(m[10], -1, 1e-12);
        }
        RlPrimitiveTreeDestroy(instance);
    }
    SetArg(shader, "to", Triple(LtTypePoint, 1, 2, 3));
    LtPrimitive none = nullptr;
    EXPECT_EQ(RlLightPrimitiveBuild(shader, 122, 1, &none), 0x20000012u) << "no direction";
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(RlLightPrimitiveBuild(shader, 415, 1, &none), 0u);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(RlLightPrimitiveBuild(shader, 1000, 1, &none), 0x20000012u);
    LiEntityDestroy(spot);
}

TEST_F(LightPrimitives, NoGeometrySetShowsNothingAndStaysSoThroughUpdates)
{
    LtEntity point = Light("point", "point");
    LtPrimitive p = PrimitiveOf(point);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(RlLightPrimitiveSetGeometry(p, nullptr), 0u);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(RlLightPrimitiveGetGeometry(p, 0), nullptr) << round;
        LtReference *expanded = TestProceduralExpand(p);
        EXPECT_EQ(Members(expanded), std::vector<LtPrimitive>{nullptr}) << "an empty reference";
        LiPrimitiveReferenceDestroy(expanded, 0);
        EXPECT_EQ(RlLightPrimitiveGetGeometry(p, 0), nullptr) << round;
        ASSERT_EQ(RlLightPrimitiveUpdate(p), 0u);
    }
    // A geometry of the caller's is shown and owned; setting none again
    // destroys it (the fixture counts the primitives left).
    const double sphere[4] = {1, 0, 0, 0};
    LtPrimitive own = RlGeometryCreateShape(3, 0, sphere, nullptr);
    ASSERT_EQ(RlLightPrimitiveSetGeometry(p, own), 0u);
    EXPECT_EQ(RlLightPrimitiveGetGeometry(p, 1), own);
    ASSERT_EQ(RlLightPrimitiveUpdate(p), 0u);
    EXPECT_EQ(RlLightPrimitiveGetGeometry(p, 1), own) << "an update keeps what the caller set";
    ASSERT_EQ(RlLightPrimitiveSetGeometry(p, nullptr), 0u);
    EXPECT_EQ(RlLightPrimitiveGetGeometry(p, 0), nullptr);
    LiEntityDestroy(point);
}

// A primitive of another procedural class, or no procedural at all, is not
// taken for a light primitive: its data is never read as a record.
TEST_F(LightPrimitives, AnotherPrimitiveIsRefusedBeforeItsDataIsRead)
{
    LtProceduralClass other = LiProceduralClassCreate();
    ASSERT_NE(other, nullptr);
    std::array<uint64_t, 8> data{};
    LtPrimitive foreign = LiPrimitiveCreateProcedural(other, data.data());
    ASSERT_NE(foreign, nullptr);
    const double sphere[4] = {1, 0, 0, 0};
    LtPrimitive shape = RlGeometryCreateShape(3, 0, sphere, nullptr);
    for (LtPrimitive p : {foreign, shape, static_cast<LtPrimitive>(nullptr)}) {
        const LtNat32 flags = p ? LiPrimitiveGetFlags(p) : 0;
        EXPECT_EQ(RlLightPrimitiveUpdate(p), 0x20000012u);
        EXPECT_EQ(RlLightPrimitiveSetGeometry(p, nullptr), 0x20000012u);
        EXPECT_EQ(RlLightPrimitiveGetEntity(p), nullptr);
        EXPECT_EQ(RlLightPrimitiveHasGeometry(p), 0);
        EXPECT_EQ(RlLightPrimitiveGetGeometry(p, 0), nullptr);
        if (p) {
            EXPECT_EQ(LiPrimitiveGetFlags(p), flags) << "left as it was";
        }
    }
    EXPECT_EQ(data, (std::array<uint64_t, 8>{})) << "the other class's data untouched";
    LiPrimitiveDestroy(foreign);
    LiPrimitiveDestroy(shape);
    LiProceduralClassDestroy(other);
}

// ---- The light studio shader ---------------------------------------------------

// A studio's "light studio" instance, which the studio points at its own
// record as the instance's interface data; preparing it hands the settings
// to the studio.
class LightStudioShader : public LightStudio
{
protected:
    void SetUp() override
    {
        LightStudio::SetUp();
        m_studio = LiEntityCreateLightStudio("studio");
        ASSERT_NE(m_studio, nullptr);
        m_record = StudioOf(m_studio);
        ASSERT_NE(m_record->description, nullptr) << "the studio made its interface";
        m_instance = RlShaderDescGetShader(m_record->description);
        ASSERT_NE(m_instance, nullptr);
        ASSERT_EQ(InterfaceData(m_instance), m_record);
    }
    static void *InterfaceData(LtShader instance)
    {
        LtData data{};
        int found = 0;
        EXPECT_EQ(LiShaderGetPredefinedArg(instance, "interface data", &data, &found), 0u);
        EXPECT_EQ(found, 1);
        return data.value.ptr;
    }
    void TearDown() override
    {
        if (m_studio)
            LiEntityDestroy(m_studio);
        LightStudio::TearDown();
    }
    LtStatus Prepare()
    {
        LtData touch = Arg(m_instance, "intensity");
        // A set clears the instance's prepared mark; the reset prepares it.
        EXPECT_EQ(LiShaderSetArg(m_instance, "intensity", &touch), 0u);
        return LiShaderReset(m_instance);
    }
    LtEntity m_studio = nullptr;
    RlLightStudioRecord *m_record = nullptr;
    LtShader m_instance = nullptr;
};

// A new instance, not the studio's own, whose arguments mirror the studio.
TEST_F(LightStudioShader, TheDefaultsAreHandedToTheStudio)
{
    LtShader fresh = LiShaderCreate(0x8C0001, "light studio");
    ASSERT_NE(fresh, nullptr);
    LtData cls{};
    int found = 0;
    ASSERT_EQ(LiShaderGetPredefinedArg(fresh, "interface class", &cls, &found), 0u);
    EXPECT_EQ(cls.value.n32, 0x8C0007u);
    LtData data = RlDataPointer(m_record);
    ASSERT_EQ(LiShaderSetPredefinedArg(fresh, "interface data", &data, &found), 0u);
    // Other values first, so that each default is seen arriving.
    m_record->intensityScale = 3;
    m_record->shadowResolution = 9;
    m_record->usage = 1;
    m_record->flags = 0x82;
    m_record->orientation.kind = m_record->orientation.scale_mode = 0;
    m_record->orientation.user_scale[0] = 5;
    ASSERT_EQ(LiShaderReset(fresh), 0u);
    LiShaderDestroy(fresh);
    EXPECT_EQ(m_record->intensityScale, 0.0);
    EXPECT_EQ(m_record->shadowResolution, 256u);
    EXPECT_EQ(m_record->usage, 7u);
    EXPECT_EQ(m_record->flags, 0u);
    const RlOrientation &o = m_record->orientation;
    EXPECT_EQ(o.kind, 3u) << "axis kind";
    EXPECT_EQ(o.scale_mode, 3u) << "scale mode";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(o.user_scale[i], 1.0);
        EXPECT_EQ(o.user_rotation[i], 0.0);
        EXPECT_EQ(o.user_offset[i], 0.0);
    }
    EXPECT_EQ(o.flags & 0x0E00u, 0x0E00u) << "the adjustments in use are derived from their values";
    RlOrientation derived = o;
    RlOrientationUpdateFlags(&derived);
    EXPECT_EQ(derived.flags & (kRlOrientUserScale | kRlOrientRotation | kRlOrientUserOffset), 0u)
        << "no user adjustment in use";
}

TEST_F(LightStudioShader, SettingsBecomeTheStudiosFlagsUsageAndPlacement)
{
    struct Setting
    {
        const char *name;
        LtData value;
    };
    struct Case
    {
        const char *what;
        std::vector<Setting> settings;
        LtNat32 flags, usage, resolution;
        double intensity;
    };
    const Case cases[] = {
        {"shadows on, second type, all geometry",
         {{"shadows", RlDataNat32(2, LtTypeEnum)},
          {"shadow type", RlDataNat32(128, LtTypeEnum)},
          {"show light geometry", RlDataNat32(32, LtTypeEnum)}},
         0xA2,
         7,
         256,
         0},
        {"intensity type and usage",
         {{"intensity type", RlDataNat32(1, LtTypeEnum)},
          {"override usage", RlDataNat32(1, LtTypeBoolean)},
          {"usage", RlDataNat32(5, LtTypeBitfield)}},
         0x90000,
         5,
         256,
         0},
        {"resolution, solo and real-time shadows",
         {{"override shadow resolution", RlDataNat32(1, LtTypeBoolean)},
          {"shadow resolution", RlDataNat32(1024, LtTypeNat32)},
          {"active lights only", RlDataNat32(1, LtTypeBoolean)},
          {"real-time shadows", RlDataNat32(1, LtTypeBoolean)},
          {"intensity", RlDataReal(2.5, LtTypeDouble)}},
         0x2000C,
         7,
         1024,
         2.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LtShader fresh = LiShaderCreate(0x8C0001, "light studio");
        ASSERT_NE(fresh, nullptr);
        LtData data = RlDataPointer(m_record);
        int found = 0;
        ASSERT_EQ(LiShaderSetPredefinedArg(fresh, "interface data", &data, &found), 0u);
        for (const Setting &s : c.settings)
            ASSERT_EQ(LiShaderSetArg(fresh, s.name, &s.value), 0u) << s.name;
        ASSERT_EQ(LiShaderReset(fresh), 0u);
        EXPECT_EQ(m_record->flags, c.flags);
        EXPECT_EQ(m_record->usage, c.usage);
        EXPECT_EQ(m_record->shadowResolution, c.resolution);
        EXPECT_EQ(m_record->intensityScale, c.intensity);
        LiShaderDestroy(fresh);
    }
    // The placement: the user adjustments and the two rules.
    SetArg(m_instance, "orientation", RlDataNat32(1, LtTypeEnum));
    SetArg(m_instance, "scale type", RlDataNat32(2, LtTypeEnum));
    SetArg(m_instance, "scale", Triple(43, 2, 1, 0.5));
    SetArg(m_instance, "offset", Triple(43, 1, -2, 3));
    ASSERT_EQ(Prepare(), 0u);
    const RlOrientation &o = m_record->orientation;
    EXPECT_EQ(o.kind, 1u);
    EXPECT_EQ(o.scale_mode, 2u);
    EXPECT_EQ((std::array<double, 3>{o.user_scale[0], o.user_scale[1], o.user_scale[2]}),
              (std::array<double, 3>{2, 1, 0.5}));
    EXPECT_EQ((std::array<double, 3>{o.user_offset[0], o.user_offset[1], o.user_offset[2]}),
              (std::array<double, 3>{1, -2, 3}));
    RlOrientation derived = o;
    RlOrientationUpdateFlags(&derived);
    EXPECT_EQ(derived.flags & (kRlOrientUserScale | kRlOrientRotation | kRlOrientUserOffset),
              kRlOrientUserScale | kRlOrientUserOffset)
        << "no rotation in use";
}

TEST_F(LightStudioShader, ValuesOutsideTheLimitsAreRefusedWhenSet)
{
    const struct
    {
        const char *name;
        LtData value;
    } refused[] = {
        {"shadows", RlDataNat32(3, LtTypeEnum)},
        {"shadow type", RlDataNat32(32, LtTypeEnum)},
        {"show light geometry", RlDataNat32(1, LtTypeEnum)},
        {"usage", RlDataNat32(8, LtTypeBitfield)},
        {"shadow resolution", RlDataNat32(8001, LtTypeNat32)},
        {"intensity", RlDataReal(-1, LtTypeDouble)},
        {"orientation", RlDataNat32(5, LtTypeEnum)},
        {"scale", Triple(43, 1, 0, 1)},
        {"rotation", Triple(43, 0, 190, 0)},
    };
    for (const auto &r : refused) {
        const LtData before = Arg(m_instance, r.name);
        EXPECT_NE(LiShaderSetArg(m_instance, r.name, &r.value) & 2, 0u) << r.name;
        const LtData after = Arg(m_instance, r.name);
        EXPECT_EQ(std::memcmp(&before.value, &after.value, sizeof before.value), 0) << r.name;
    }
}

// Every studio, however it came to be, holds an instance that names its own
// record: settings edited through the instance reach that studio when it
// is updated, and no other studio; the studio's update succeeds, so the
// light groups of its last build can still be had after it.
TEST_F(LightStudioShader, EveryStudiosInstanceHandsItsEditsToThatStudioAtItsUpdate)
{
    auto stored = [&](LtNat32 version) {
        SetVersion(version);
        CallerStore store;
        EXPECT_EQ(LiEntityWrite(m_studio, &store, StoreWrite, 0), 0u);
        store.at = 0;
        return LiEntityRead(&store, StoreRead, 0);
    };
    const struct
    {
        const char *what;
        LtEntity studio;
    } cases[] = {{"made", m_studio},
                 {"copied", LiEntityCopy(m_studio, "copy")},
                 {"read from the object stream", stored(0x07000300)},
                 {"read from the archive", stored(0x07040300)}};
    double intensity = 2.5;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.studio, nullptr);
        RlLightStudioRecord *record = StudioOf(c.studio);
        LtShader instance = RlShaderDescGetShader(record->description);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(InterfaceData(instance), record);
        SetArg(instance, "intensity", RlDataReal(intensity, LtTypeDouble));
        SetArg(instance, "usage", RlDataNat32(5, LtTypeBitfield));
        LtNat32 result = 0;
        RlEntityUpdate(c.studio, 0, &result);
        EXPECT_EQ(result & 1, 0u) << "the update succeeded";
        RlEntityUpdate(c.studio, 0, &result);
        EXPECT_EQ(result, 8u) << "and needs no other";
        EXPECT_EQ(record->intensityScale, intensity);
        EXPECT_EQ(record->usage, 5u);
        if (c.studio != m_studio) {
            EXPECT_EQ(m_record->intensityScale, 2.5) << "the first studio keeps its own";
            LiEntityDestroy(c.studio);
        }
        intensity += 1;
    }
    // Light groups are had after the build that made them.
    Light("spot", "spot", m_studio);
    BeginUpdate(0, 0, 0x20 | 0x40);
    LtShaderReference *list = RenderList(m_studio);
    LtData groups{};
    EXPECT_EQ(LiEntityGetVariable(m_studio, 0x600006, &groups), 0u);
    EXPECT_NE(groups.value.ptr, nullptr);
    LiLightGroupReferenceDestroy(static_cast<LtLightGroupReference *>(groups.value.ptr), 0);
    LiShaderReferenceDestroy(list, 0);
}

// The instance carries the placement's kinds and user adjustments, never a
// bounds box: the box set on the studio stays through the instance's
// settings reaching it.
TEST_F(LightStudioShader, TheStudiosBoundsStayWhenTheInstancesPlacementReachesIt)
{
    LtData bounds{};
    bounds.type = 44;
    for (int i = 0; i < 6; ++i)
        bounds.value.v[i] = i - 2.5;
    ASSERT_EQ(LiEntitySetVariable(m_studio, 0x608014, &bounds), 0u);
    SetArg(m_instance, "scale type", RlDataNat32(2, LtTypeEnum));
    SetArg(m_instance, "rotation", Triple(43, 30, 45, 60));
    LiEntityUpdate(m_studio, 0);
    EXPECT_EQ(m_record->orientation.scale_mode, 2u);
    EXPECT_EQ(m_record->orientation.user_rotation[1], 45.0);
    LtData back{};
    ASSERT_EQ(LiEntityGetVariable(m_studio, 0x608014, &back), 0u);
    ASSERT_EQ(back.type, 44u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back.value.v[i], i - 2.5) << i;
}

// The places come from tests/data/light_studio_transform.py (numpy), as in
// BakingMovesEveryLightAndClearingPutsThemBack.
TEST_F(LightStudioShader, FixedInWorldAppliesThePlacementAndClearingItTakesItOff)
{
    LtEntity spot = Light("spot", "spot", m_studio);
    SetArg(ShaderOf(spot), "location", Triple(LtTypePoint, 1, 2, 3));
    SetArg(m_instance, "scale", Triple(43, 2, 1, 0.5));
    SetArg(m_instance, "rotation", Triple(43, 30, 45, 60));
    SetArg(m_instance, "offset", Triple(43, 1, -2, 3));
    const double placed[3] = {3.0626771662520791, 0.32776169001595123, 7.0626771662520786};
    const double home[3] = {1, 2, 3};
    for (LtNat32 fixed : {1u, 1u, 0u, 1u, 0u}) {
        SCOPED_TRACE(fixed);
        SetArg(m_instance, "fixed in world", RlDataNat32(fixed, LtTypeBoolean));
        ASSERT_EQ(Prepare(), 0u);
        EXPECT_EQ(m_record->flags & 0x10, fixed ? 0x10u : 0u);
        const LtData at = Arg(ShaderOf(spot), "location");
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(at.value.v[k], fixed ? placed[k] : home[k], 1e-12) << k;
    }
}

} // namespace
