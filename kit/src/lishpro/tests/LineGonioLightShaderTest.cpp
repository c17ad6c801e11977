// The "line goniometric" light shader over the real shader database,
// shading module and line light utilities: its prototype; without a named
// goniometric light the kit's shadow settings and 2 pi per channel; a unit
// segment's light against the closed form of the integral of the cosine
// along it (nothing falls off without a named light); a named goniometric light
// read whatever order the two are prerendered in; and a primitive that is
// no line reported and left dark.
#include "KitPointLight.h"
#include "../pr_gonlt.h"
#include "../pr_line.h"
#include "../pr_linelt.h"
#include "AreaMesh.h"
#include "LightFixture.h"
#include "LightPrototypeCheck.h"
#include "WorkerLights.h"
#include "ligeops.h"
#include "liitface.h"
#include "sh_light.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

using SamplesFunc = LtStatus (*)(_LtLightContext *, _LtLightSample **);
using PowerFunc = LtStatus (*)(LtGenericLight, double *, LtNat32 *);

class LineGonioLightShaderTest : public PrototypeCheckedLightTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = PrototypeCheckedLightTest::Runs();
        runs.push_back({"line goniometric", rls_line_goniometric_light});
        runs.push_back({"goniometric", rls_goniometric_light});
        return runs;
    }
    void InstallMore() override
    {
        PrototypeCheckedLightTest::InstallMore();
        for (LtEntryFunc entry :
             {LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators, LiEntryProShaders})
            ASSERT_EQ(LiInstallModule(entry), 0u);
    }
    void TearDown() override
    {
        for (LtShader s : rendered)
            LiShaderPostrender(s);
        for (LtPrimitive p : made)
            LiPrimitiveDestroy(p);
        PrototypeCheckedLightTest::TearDown();
    }
    // An open polyline through the points.
    LtPrimitive Line(const std::vector<AreaPoint> &at)
    {
        static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_POLY_VREFS,
                                       LI_PROP_POLY_NEXT,  LI_PROP_VERT_WORLD, LI_PROP_VERT_NEXT};
        LtPrimitive p = LiPrimitiveCreate(LiContentsMatch(6, kIds), LI_PRIM_TYPE_POLYLINE | 0x800);
        EXPECT_NE(p, nullptr);
        made.push_back(p);
        RlGenericReference *ring = nullptr;
        for (const AreaPoint &point : at) {
            void *vertex = LiVertexCreate(p);
            std::memcpy(RlModelDoubles(p, vertex, LI_PROP_VERT_WORLD), point.data(), sizeof point);
            EXPECT_EQ(RlVertexRingInsert(p, vertex), 0u);
            ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(vertex));
        }
        void *polygon = LiPolygonCreate(p);
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        EXPECT_EQ(RlPolygonRingInsert(p, polygon, nullptr), 0u);
        return p;
    }
    LtShader Luminaire(LtPrimitive p)
    {
        LtShader s = Light("line goniometric");
        if (!s)
            return nullptr;
        EXPECT_EQ(Set(s, "primitive", RlDataPointer(p)), 0u);
        EXPECT_EQ(SetReal(s, "min lod", 1), 0u);
        EXPECT_EQ(SetReal(s, "max lod", 1), 0u);
        EXPECT_EQ(SetReal(s, "error bound", 0.001), 0u);
        EXPECT_EQ(LiShaderReset(s), 0u);
        return s;
    }
    LtStatus Render(LtShader s)
    {
        EXPECT_EQ(LiShaderReset(s), 0u);
        rendered.push_back(s);
        return LiShaderPrerender(s);
    }
    struct Shading
    {
        LtStatus status = 0;
        double irradiance = 0;
    };
    static Shading Shade(LtShader s, const AreaPoint &at, const AreaPoint &normal)
    {
        LtGenericLight l = Record(s);
        LiLightGenericLightInitialise(l);
        _LtLightContext request{};
        request.light = l;
        std::memcpy(request.point, at.data(), sizeof request.point);
        std::memcpy(request.direction, normal.data(), sizeof request.direction);
        _LtLightSample *list = nullptr;
        Shading out;
        out.status = reinterpret_cast<RlLightPrepareFunc>(l->methods[0])(
            &request, reinterpret_cast<RlLightSampleState **>(&list));
        if (out.status == 0 && !request.words[0])
            out.status = reinterpret_cast<SamplesFunc>(l->methods[2])(&request, &list);
        size_t count = 0;
        for (_LtLightSample *p = list; p && count < 1000000; ++count) {
            out.irradiance += p->colour[0] * p->diffuse;
            p = p->visible;
            if (p == list)
                break;
        }
        return out;
    }
    static LtData ShaderValue(LtShader s)
    {
        LtData d{};
        d.type = LtTypeShader;
        d.value.ptr = s;
        return d;
    }
    std::vector<LtShader> rendered;
    std::vector<LtPrimitive> made;
};

TEST_F(LineGonioLightShaderTest, PrototypeHoldsItsArgumentsHistoryAndLock)
{
    const std::vector<LightArgumentRow> kArguments = {{"goniometric shader", LtTypeShader, 0x06000300, 23},
                                                      {"primitive", LtTypeGenericPtr, 0x05060300, 24},
                                                      {"min lod", LtTypeFloat, 0x05060300, 25},
                                                      {"max lod", LtTypeFloat, 0x05060300, 26},
                                                      {"noise factor", LtTypeFloat, 0x05060300, 27},
                                                      {"error bound", LtTypeFloat, 0x05060300, 28},
                                                      {"goniometric shader", LtTypeShader, 0x05060300, 29}};
    LtShaderPrototype p = Prototype("line goniometric", kRlStLightClass);
    ASSERT_NE(p, nullptr);
    const std::vector<RlParameter *> arguments = ExpectLightArguments(p, kArguments);
    ASSERT_EQ(arguments.size(), size_t{kRlLineLightArgumentCount});
    ExpectLightHistories(p, arguments, {{0, 6}});
    LtShader s = Light("line goniometric");
    ASSERT_NE(s, nullptr);
    EXPECT_NE(Uniform(s, 0).value.ptr, nullptr);
    EXPECT_DOUBLE_EQ(Arg(s, "error bound").value.d, 1.0);
    EXPECT_EQ(Record(s)->type, 4u);
    EXPECT_EQ(Record(s)->secondType, 1024u);
}

TEST_F(LineGonioLightShaderTest, WithoutAGoniometricLightTheSegmentGivesItsIntegral)
{
    RecordDiagnostics();
    LtShader s = Luminaire(Line({{-0.5, 0, 0}, {0.5, 0, 0}}));
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(RecordedWith(1132).empty());
    EXPECT_TRUE(RecordedWith(1133).empty());
    LtGenericLight l = Record(s);
    EXPECT_EQ(l->shadowType, 2u);
    EXPECT_EQ(l->fallOffType, 1u);
    EXPECT_EQ(l->lightFlags, 0u);
    double power[3] = {0, 0, 0};
    LtNat32 word = 7;
    EXPECT_EQ(reinterpret_cast<PowerFunc>(l->methods[3])(l, power, &word), 0u);
    EXPECT_EQ(word, 0u);
    for (double p : power)
        EXPECT_DOUBLE_EQ(p, 6.283185307179586);
    EXPECT_EQ(Shade(s, {0, 0, -1}, {0, 0, 1}).status, 0x40000012u);
    ASSERT_EQ(Render(s), 0u);
    ASSERT_NE(RlLineLightRenderData(Record(s)), nullptr);
    // Without a named light nothing falls off (fall off 1): the integral of
    // cos = h / sqrt(x^2 + h^2) from -1/2 to 1/2 is 2 h asinh(1 / 2h),
    // white per unit length.
    for (double h : {0.5, 1.0, 3.0}) {
        SCOPED_TRACE(h);
        const double expected = 2 * h * std::asinh(0.5 / h);
        const Shading at = Shade(s, {0, 0, -h}, {0, 0, 1});
        ASSERT_EQ(at.status, 0u);
        EXPECT_NEAR(at.irradiance, expected, 0.002 * expected);
        // The kit's own point illumination, over the record's state block.
        const double P[3] = {0, 0, -h}, N[3] = {0, 0, 1};
        const KitPointLight kit = KitLightAt(s, P, N);
        ASSERT_EQ(kit.status, 0u);
        EXPECT_NEAR(kit.irradiance[0], at.irradiance, 1e-12);
    }
    ASSERT_EQ(LiShaderPostrender(s), 0u);
    EXPECT_EQ(RlLineLightRenderData(Record(s)), nullptr);
}

TEST_F(LineGonioLightShaderTest, TheNamedLightIsReadWhicheverIsPrerenderedFirst)
{
    LtShader gonio = Light("goniometric");
    ASSERT_NE(gonio, nullptr);
    ASSERT_EQ(SetWord(gonio, "shadow type", LtTypeEnum, 2), 0u);
    ASSERT_EQ(SetWord(gonio, "fall off", LtTypeEnum, 3), 0u);
    LtShader s = Luminaire(Line({{-0.5, 0, 0}, {0.5, 0, 0}}));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Set(s, "goniometric shader", ShaderValue(gonio)), 0u);
    RecordDiagnostics();
    ASSERT_EQ(LiShaderReset(gonio), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_TRUE(RecordedWith(1132).empty());
    EXPECT_EQ(Record(s)->fallOffType, 3u);
    // The line light first: the goniometric light has no object of its own
    // yet, and the line light reads one of its own.
    ASSERT_EQ(Render(s), 0u);
    const RlLineRenderData *data = RlLineLightRenderData(Record(s));
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->record, nullptr);
    ASSERT_EQ(Render(gonio), 0u);
    ASSERT_EQ(LiShaderPostrender(gonio), 0u);
    EXPECT_EQ(Shade(s, {0, 0, -1}, {0, 0, 1}).status, 0u);
}

TEST_F(LineGonioLightShaderTest, APrimitiveThatIsNoLineIsReportedAndLeftDark)
{
    LtPrimitive square =
        AreaMesh({{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}}, {{0, 1, 2, 3}});
    ASSERT_NE(square, nullptr);
    made.push_back(square);
    RecordDiagnostics();
    LtShader s = Luminaire(square);
    ASSERT_NE(s, nullptr);
    const auto bad = RecordedWith(1134);
    ASSERT_FALSE(bad.empty());
    EXPECT_EQ(bad[0].status, 0x20000000u);
    EXPECT_EQ(bad[0].module, 76u);
    EXPECT_FALSE(RecordedWith(1133).empty());
    ASSERT_EQ(Render(s), 0u);
    EXPECT_EQ(RlLineLightRenderData(Record(s)), nullptr);
    EXPECT_EQ(Shade(s, {0, 0, -1}, {0, 0, 1}).status, 0x40000012u);
}

} // namespace

TEST_F(LineGonioLightShaderTest, TheShadowMapReadsTheNamedShadersSettingsAndAnswersEachFailure)
{
    // Without a scene to render from, the omnidirectional map under the
    // area map fails (2) and no map is handed out; a shader without the
    // shadow settings (the line light itself has none) fails at the first
    // read, with the shader database's status; so do no primitive and no
    // place for the map.
    LtShader gonio = Light("goniometric");
    ASSERT_NE(gonio, nullptr);
    LtPrimitive line = Line({{-0.5, 0, 1}, {0.5, 0, 1}});
    RlShadowMap *map = reinterpret_cast<RlShadowMap *>(this);
    EXPECT_EQ(LiLightLineGonioShadowMapCreate(nullptr, gonio, line, &map), 2u);
    EXPECT_EQ(map, nullptr);
    EXPECT_EQ(LiLightLineGonioShadowMapCreate(nullptr, gonio, line, nullptr), 0x40000012u);
    LtShader own = Luminaire(line);
    ASSERT_NE(own, nullptr);
    map = reinterpret_cast<RlShadowMap *>(this);
    LtData missing{};
    const LtStatus unread = LiShaderGetArg(own, "shadow resolution", &missing);
    ASSERT_NE(unread, 0u);
    EXPECT_EQ(LiLightLineGonioShadowMapCreate(nullptr, own, line, &map), unread);
    EXPECT_EQ(map, nullptr);
    map = reinterpret_cast<RlShadowMap *>(this);
    EXPECT_EQ(LiLightLineGonioShadowMapCreate(nullptr, gonio, nullptr, &map), 0x20000012u);
    EXPECT_EQ(map, nullptr);
}

TEST_F(LineGonioLightShaderTest, SixteenWorkersLightThePointsOneThreadLights)
{
    // One line light's segment tree serves every render worker: points
    // along and beside a bent line refine it while sixteen workers meet in
    // it, and each gets the one-thread light bit for bit.
    LtShader s = Luminaire(Line({{-1, 0, 0}, {0, 0, 0}, {1, 1, 0}}));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetReal(s, "min lod", 0), 0u);
    ASSERT_EQ(SetReal(s, "max lod", 3), 0u);
    ASSERT_EQ(Render(s), 0u);
    LiLightGenericLightInitialise(Record(s));
    const auto alone =
        ExpectSixteenWorkersLightAsOne(Record(s), 48, [](int i, double at[3], double normal[3]) {
            at[0] = -1.5 + 0.0625 * i, at[1] = 0.1 * (i % 4) - 0.2, at[2] = -0.05 - 0.04 * (i % 6);
            normal[0] = 0.1 * ((i % 3) - 1), normal[1] = 0, normal[2] = 1;
        });
    int lit = 0;
    for (const WorkerLight &l : alone) {
        EXPECT_GE(l[3], 0);
        lit += l[3] > 0;
    }
    EXPECT_GT(lit, 24);
}
