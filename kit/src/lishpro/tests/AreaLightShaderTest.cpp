// The "area" light shader over the real shader database, shading module
// and area light utilities: its prototype; its prepare's shadow-type rule
// and record fields; its render data, built at prerender and gone at
// postrender or with the instance; the on-axis irradiance of a unit square
// against the published point-to-rectangle view factor; and the failures
// that leave it dark with their diagnostics.
#include "../fuzz/FuzzAreaLightShaders.h"
#include "../pr_area.h"
#include "../pr_arealt.h"
#include "../pr_gonlt.h"
#include "../pr_linelt.h"
#include "../pr_skylt.h"
#include "AreaMesh.h"
#include "KitPointLight.h"
#include "LightFixture.h"
#include "LightRenderThread.h"
#include "LightPrototypeCheck.h"
#include "WorkerLights.h"
#include "TkTestFuzzSeeds.h"
#include "ligeops.h"
#include "sh_light.h"
#include "liitface.h"

#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

LI_EXPORT LtStatus RlPrimitivePropertiesInitialise(void);

namespace
{

using SamplesFunc = LtStatus (*)(_LtLightContext *, _LtLightSample **);
using PowerFunc = LtStatus (*)(LtGenericLight, double *, LtNat32 *);
using ShadowFunc = LtStatus (*)(LtGenericLight);
using PrimitiveFunc = LtStatus (*)(LtGenericLight, void **);

class AreaLightShaderTest : public PrototypeCheckedLightTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = PrototypeCheckedLightTest::Runs();
        runs.push_back({"area", rls_area_light});
        runs.push_back({"area goniometric", rls_area_goniometric_light});
        runs.push_back({"goniometric", rls_goniometric_light});
        runs.push_back({"sky", rls_sky_light});
        runs.push_back({"area sky", rls_area_sky_light});
        runs.push_back({"line goniometric", rls_line_goniometric_light});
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
        // The primitives go while the geometry module that made them runs.
        for (LtPrimitive p : made)
            LiPrimitiveDestroy(p);
        PrototypeCheckedLightTest::TearDown();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    LtPrimitive Mesh(const std::vector<AreaPoint> &at, const std::vector<std::vector<int>> &faces)
    {
        LtPrimitive p = AreaMesh(at, faces);
        if (p)
            made.push_back(p);
        return p;
    }
    // The square [-s/2, s/2]^2 at height 0, facing +z.
    LtPrimitive Square(double s = 1)
    {
        const double h = s / 2;
        return Mesh({{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}}, {{0, 1, 2, 3}});
    }
    // An area light on the primitive with exitance `exitance` (units 0),
    // the lod range closed so that no point is refined.
    LtShader Emitter(LtPrimitive p, double exitance = 1)
    {
        LtShader s = Light("area");
        if (!s)
            return nullptr;
        EXPECT_EQ(Set(s, "primitive", RlDataPointer(p)), 0u);
        EXPECT_EQ(SetReal(s, "intensity", exitance), 0u);
        EXPECT_EQ(SetReal(s, "min lod", 1), 0u);
        EXPECT_EQ(SetReal(s, "max lod", 1), 0u);
        EXPECT_EQ(LiShaderReset(s), 0u);
        return s;
    }
    LtStatus Render(LtShader s)
    {
        EXPECT_EQ(LiShaderReset(s), 0u);
        rendered.push_back(s);
        return LiShaderPrerender(s);
    }
    template <typename F>
    static F Method(LtShader s, LtNat32 slot)
    {
        return reinterpret_cast<F>(Record(s)->methods[slot]);
    }
    struct Shading
    {
        LtStatus status = 0;
        bool lit = false;
        double irradiance = 0; // the first channel's sum of colour x cosine
    };
    // The light at a point with a normal through the light's own sample
    // and refine methods.
    static Shading Shade(LtShader s, const AreaPoint &at, const AreaPoint &normal)
    {
        // The kit initialises each light before it samples it (its
        // fall-off function among the rest).
        LiLightGenericLightInitialise(Record(s));
        _LtLightContext request{};
        request.light = Record(s);
        std::memcpy(request.point, at.data(), sizeof request.point);
        std::memcpy(request.direction, normal.data(), sizeof request.direction);
        request.words[0] = 7;
        _LtLightSample *list = reinterpret_cast<_LtLightSample *>(&request);
        Shading out;
        out.status =
            Method<RlLightPrepareFunc>(s, 0)(&request, reinterpret_cast<RlLightSampleState **>(&list));
        if (out.status == 0 && !request.words[0])
            out.status = Method<SamplesFunc>(s, 2)(&request, &list);
        if (out.status != 0 && list)
            ADD_FAILURE() << "a failed sampling keeps a list";
        size_t count = 0;
        for (_LtLightSample *p = list; p && count < 100000; ++count) {
            out.lit = true;
            out.irradiance += p->colour[0] * p->diffuse;
            p = p->visible;
            if (p == list)
                break;
        }
        return out;
    }
    static LtStatus Power(LtShader s, double *colour, LtNat32 *mark)
    {
        return Method<PowerFunc>(s, 3)(Record(s), colour, mark);
    }

    static LtData ShaderValue(LtShader s)
    {
        LtData d{};
        d.type = LtTypeShader;
        d.value.ptr = s;
        return d;
    }
    // An "area goniometric" light over the area light, with the
    // goniometric light when there is one, prepared.
    LtShader Borrower(LtShader area, LtShader gonio)
    {
        LtShader s = Light("area goniometric");
        if (!s)
            return nullptr;
        EXPECT_EQ(Set(s, "area shader", ShaderValue(area)), 0u);
        if (gonio) {
            EXPECT_EQ(Set(s, "goniometric shader", ShaderValue(gonio)), 0u);
        }
        EXPECT_EQ(LiShaderReset(s), 0u);
        return s;
    }
    // A goniometric light of 1000 cd in every direction, 4 below the origin
    // looking up.
    LtShader Isotropic()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tk-arealt-XXXXXX";
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern + "/";
        const std::string file = folder + "iso.ies";
        std::ofstream(file) << "IESNA:LM-63-1995\nTILT=NONE\n1 1000 1 5 1 1 2 0.1 0.1 0.1\n1 1 40\n"
                               "0 45 90 135 180\n0\n1000 1000 1000 1000 1000\n";
        LtShader s = Light("goniometric");
        if (!s)
            return nullptr;
        LtData name{};
        name.type = LtTypeString;
        name.value.str = const_cast<char *>(file.c_str());
        EXPECT_EQ(Set(s, "file name", name), 0u);
        EXPECT_EQ(LiShaderReset(s), 0u);
        return s;
    }

    std::vector<LtShader> rendered;
    std::vector<LtPrimitive> made;
    std::string folder;
};

TEST_F(AreaLightShaderTest, PrototypeHoldsItsArgumentsHistoriesAndUniformInOrder)
{
    const std::vector<LightArgumentRow> kArguments = {
        {"intensity", LtTypeFloat, 0x06000300, 10017},
        {"intensity units", LtTypeEnum, 0x05060300, 24},
        {"colour", LtTypeColour, 0x05060300, 25},
        {"colour temperature", LtTypeFloat, 0x05060300, 26},
        {"primitive", LtTypeGenericPtr, 0x05060300, 27},
        {"shadow resolution", LtTypeInt32, 0x05060300, 28},
        {"shadow quality", LtTypeInt32, 0x06000300, 29},
        {"shadow softness", LtTypeFloat, 0x05060300, 30},
        {"shadows", LtTypeBoolean, 0x06000300, 10024},
        {"shadow type", LtTypeEnum, 0x05060300, 32},
        {"shadow transparency", LtTypeBitfield, 0x05060300, 33},
        {"shadow acceleration", LtTypeBitfield, 0x05060300, 34},
        {"shadow tolerance", LtTypeFloat, 0x06000300, 35},
        {"noise factor", LtTypeFloat, 0x05060300, 36},
        {"min lod", LtTypeFloat, 0x05060300, 37},
        {"max lod", LtTypeFloat, 0x05060300, 38},
        {"scattering", LtTypeBoolean, 0x05060300, 39},
        {"forwards", LtTypeBoolean, 0x05060300, 40},
        {"fall off", LtTypeEnum, 0x05060300, 41},
        {"error bound", LtTypeFloat, 0x05060300, 42},
        {"colour filtering", LtTypeBoolean, 0x06000300, 43},
        {"shadow tolerance", LtTypeFloat, 0x05060300, 47},
        {"intensity", LtTypeFloat, 0x05060300, 44},
        {"shadows", LtTypeBoolean, 0x05060300, 45},
        {"shadow quality", LtTypeInt32, 0x05060300, 46},
    };
    LtShaderPrototype p = Prototype("area", kRlStLightClass);
    ASSERT_NE(p, nullptr);
    const std::vector<RlParameter *> arguments = ExpectLightArguments(p, kArguments);
    ASSERT_EQ(arguments.size(), size_t{kRlAreaLightArgumentCount});
    // The light's own arguments carry flags 1; the dictionary's keep theirs.
    for (size_t i = 0; i < arguments.size(); ++i)
        if (i != 0 && i != 8) {
            EXPECT_EQ(Enquire(arguments[i], 0).value.n32 & 0xFF, 0x1u) << i;
        }
    ExpectLightHistories(p, arguments, {{0, 22}, {6, 24}, {8, 23}, {12, 21}});
    const std::vector<RlParameter *> uniforms = Definitions(PrototypeUniforms(p));
    ASSERT_EQ(uniforms.size(), 1u);
    EXPECT_EQ(Enquire(uniforms[0], 1).value.n32, LtTypeInt32);
    EXPECT_EQ(Enquire(uniforms[0], 0).value.n32 & 0xFFFF, 0x100u);
    // Defaults a new instance starts with.
    LtShader s = Light("area");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Arg(s, "shadow quality").value.i32, 9);
    EXPECT_EQ(Arg(s, "fall off").value.n32, 5u);
    EXPECT_DOUBLE_EQ(Arg(s, "error bound").value.d, 0.2);
    EXPECT_DOUBLE_EQ(Arg(s, "max lod").value.d, 1.0);
    EXPECT_EQ(Uniform(s, kRlAreaLightResolution).value.i32, 256);
    EXPECT_EQ(Record(s)->type, 4u);
    EXPECT_EQ(Record(s)->secondType, 512u);
}

TEST_F(AreaLightShaderTest, UnitsOutsideTheSixLegalValuesAreRefused)
{
    LtShader s = Light("area");
    ASSERT_NE(s, nullptr);
    for (LtNat32 units : {0u, 3u, 4u, 5u, 6u, 8u})
        EXPECT_EQ(SetWord(s, "intensity units", LtTypeEnum, units), 0u) << units;
    for (LtNat32 units : {1u, 2u, 7u, 9u})
        EXPECT_NE(SetWord(s, "intensity units", LtTypeEnum, units), 0u) << units;
    EXPECT_EQ(Arg(s, "intensity units").value.n32, 8u);
}

TEST_F(AreaLightShaderTest, OnAxisIrradianceIsTheExitanceTimesThePublishedViewFactor)
{
    // F of a point on the axis of a unit square at height h: four corner
    // rectangles of 1/2 x 1/2, each (1/2 pi)(A/sqrt(1+A^2) atan(B/sqrt(1+A^2))
    // + B/sqrt(1+B^2) atan(A/sqrt(1+B^2))), A = B = 1/(2h).
    const struct
    {
        double h, factor;
    } cases[] = {{0.5, 0.5541264239795719}, {1, 0.23945647046077354}, {4, 0.019488765051805024}};
    LtShader s = Emitter(Square(), 2.5);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Render(s), 0u);
    ASSERT_NE(RlAreaLightRenderData(Record(s)), nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.h);
        const Shading at = Shade(s, {0, 0, c.h}, {0, 0, -1});
        ASSERT_EQ(at.status, 0u);
        EXPECT_NEAR(at.irradiance, 2.5 * c.factor, 0.01 * 2.5 * c.factor);
    }
    // Power: the exitance over the unit area, per channel.
    double power[3] = {0, 0, 0};
    LtNat32 mark = 7;
    EXPECT_EQ(Power(s, power, &mark), 0u);
    EXPECT_EQ(mark, 0u);
    for (double p : power)
        EXPECT_NEAR(p, 2.5, 1e-12);
    // Behind the emitter's plane the point sees nothing.
    const Shading behind = Shade(s, {0, 0, -1}, {0, 0, 1});
    EXPECT_EQ(behind.status, 0u);
    EXPECT_FALSE(behind.lit);
}

TEST_F(AreaLightShaderTest, TheKitsOwnPointIlluminationGetsTheRefinedLight)
{
    // The kit's sampling hands the light its record's state block: the
    // light reads the point and normal from it and refines as a caller
    // with its own context does.
    LtShader s = Emitter(Square(), 2.5);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Render(s), 0u);
    const struct
    {
        double h, factor;
    } cases[] = {{0.5, 0.5541264239795719}, {4, 0.019488765051805024}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.h);
        const Shading expected = Shade(s, {0, 0, c.h}, {0, 0, -1});
        ASSERT_EQ(expected.status, 0u);
        const double P[3] = {0, 0, c.h}, N[3] = {0, 0, -1};
        const KitPointLight kit = KitLightAt(s, P, N);
        ASSERT_EQ(kit.status, 0u);
        EXPECT_NEAR(kit.irradiance[0], expected.irradiance, 1e-12);
        EXPECT_NEAR(kit.irradiance[0], 2.5 * c.factor, 0.01 * 2.5 * c.factor);
    }
    const double behind[3] = {0, 0, -1}, up[3] = {0, 0, 1};
    EXPECT_EQ(KitLightAt(s, behind, up).samples, 0u);
}

TEST_F(AreaLightShaderTest, TheUtilitiesFindTheRenderDataOfARealRecordAndNeverReadItsInstanceData)
{
    // The record's data word is the shader's instance data: the power and
    // primitive utilities find the render data filed under it, and a
    // record of another light (or outside a render) has none.
    LtPrimitive square = Square();
    LtShader s = Emitter(square, 2.5);
    ASSERT_NE(s, nullptr);
    LtShader other = Light("point");
    ASSERT_NE(other, nullptr);
    double power[3] = {7, 7, 7};
    EXPECT_EQ(LiLightAreaEvaluatePower(Record(s), power), 0u);
    EXPECT_EQ(power[0], 0.0);
    EXPECT_EQ(LiLightAreaGonioGetPrimitive(Record(s)), nullptr);
    ASSERT_EQ(Render(s), 0u);
    EXPECT_EQ(LiLightAreaEvaluatePower(Record(s), power), 0u);
    for (double p : power)
        EXPECT_NEAR(p, 2.5, 1e-12);
    EXPECT_EQ(LiLightAreaGonioGetPrimitive(Record(s)), RlAreaLightRenderData(Record(s))->primitive);
    EXPECT_NE(LiLightAreaGonioGetPrimitive(Record(s)), nullptr);
    EXPECT_EQ(LiLightAreaSkyGetPrimitive(Record(s)), LiLightAreaGonioGetPrimitive(Record(s)));
    EXPECT_EQ(LiLightAreaEvaluatePower(Record(other), power), 0u);
    EXPECT_EQ(power[0], 0.0);
    EXPECT_EQ(LiLightAreaGonioGetPrimitive(Record(other)), nullptr);
    // A record that carries live render data in its data word still works.
    _LtGenericLight carrier{};
    carrier.instanceData = RlAreaLightRenderData(Record(s));
    EXPECT_EQ(LiLightAreaEvaluatePower(&carrier, power), 0u);
    EXPECT_NEAR(power[1], 2.5, 1e-12);
    ASSERT_EQ(LiShaderPostrender(s), 0u);
    rendered.clear();
    // Once the render data is gone, the same word is no longer read.
    EXPECT_EQ(LiLightAreaEvaluatePower(&carrier, power), 0u);
    EXPECT_EQ(power[1], 0.0);
}

TEST_F(AreaLightShaderTest, ABorrowersShadowMapLeavesTheAreaLightItsOwnMap)
{
    LtShader area = Emitter(Square());
    ASSERT_NE(area, nullptr);
    LtShader borrower = Borrower(area, nullptr);
    ASSERT_NE(borrower, nullptr);
    LtGenericLight l = Record(borrower), a = Record(area);
    EXPECT_EQ(LiLightAreaGonioCreateShadow(nullptr, area), 0x40000012u);
    EXPECT_EQ(LiLightAreaGonioCreateShadow(l, nullptr), 0x40000012u);
    EXPECT_EQ(LiLightAreaSkyDestroyShadow(l, nullptr), 0x40000012u);
    // Whatever the kit makes of the area light's shadow (no scene here),
    // the area light ends with its own map and the borrower with none or
    // a fresh one of its own.
    int own = 0;
    a->shadowMap = &own;
    const LtStatus status = LiLightAreaGonioCreateShadow(l, area);
    EXPECT_EQ(a->shadowMap, &own);
    if (status != 0)
        EXPECT_EQ(l->shadowMap, nullptr);
    else
        EXPECT_NE(l->shadowMap, &own);
    a->shadowMap = nullptr;
    EXPECT_EQ(LiLightAreaSkyDestroyShadow(l, area), 0u);
    EXPECT_EQ(l->shadowMap, nullptr);
    EXPECT_EQ(LiLightAreaGonioDestroyShadow(l, area), 0u);
}

TEST_F(AreaLightShaderTest, RenderDataLivesFromPrerenderToPostrenderOnly)
{
    LtPrimitive square = Square();
    LtShader s = Emitter(square);
    ASSERT_NE(s, nullptr);
    double power[3] = {1, 1, 1};
    LtNat32 mark = 7;
    EXPECT_EQ(Power(s, power, &mark), 0u);
    EXPECT_EQ(power[0], 0.0);
    EXPECT_EQ(Shade(s, {0, 0, 1}, {0, 0, -1}).status, 0x20000012u);
    ASSERT_EQ(Render(s), 0u);
    RlAreaRenderData *data = RlAreaLightRenderData(Record(s));
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->typeData, nullptr);
    EXPECT_EQ(data->typeData->kind, 0);
    // A second prerender without a postrender replaces the render data.
    ASSERT_EQ(LiShaderPrerender(s), 0u);
    EXPECT_NE(RlAreaLightRenderData(Record(s)), nullptr);
    void *primitive = nullptr;
    EXPECT_EQ(Method<PrimitiveFunc>(s, 18)(Record(s), &primitive), 0u);
    EXPECT_EQ(primitive, square);
    ASSERT_EQ(LiShaderPostrender(s), 0u);
    EXPECT_EQ(RlAreaLightRenderData(Record(s)), nullptr);
    EXPECT_EQ(Shade(s, {0, 0, 1}, {0, 0, -1}).status, 0x20000012u);
    EXPECT_EQ(Power(s, power, &mark), 0u);
    EXPECT_EQ(power[1], 0.0);
    // A postrender with nothing to take down does nothing.
    EXPECT_EQ(LiShaderPostrender(s), 0u);
    // Power without a record is black with status 16.
    power[0] = 1;
    EXPECT_EQ(Method<PowerFunc>(s, 3)(nullptr, power, &mark), 16u);
    EXPECT_EQ(power[0], 0.0);
}

// Render workers ready and put away the light each on its own thread: the
// render data the first built serves every thread until the last has put
// the light away, whichever ends first.
TEST_F(AreaLightShaderTest, RenderDataLastsUntilTheLastRenderThreadPutsTheLightAway)
{
    LtShader s = Emitter(Square(), 2.5);
    ASSERT_NE(s, nullptr);
    for (const bool firstEndsFirst : {true, false}) {
        SCOPED_TRACE(firstEndsFirst ? "the first thread ends first" : "the second thread ends first");
        LightRenderThread first(s);
        EXPECT_EQ(first.prerendered(), 0u);
        RlAreaRenderData *data = RlAreaLightRenderData(Record(s));
        ASSERT_NE(data, nullptr);
        LightRenderThread second(s);
        EXPECT_EQ(RlAreaLightRenderData(Record(s)), data) << "the second thread shares the first's";
        (firstEndsFirst ? first : second).End();
        EXPECT_EQ(RlAreaLightRenderData(Record(s)), data) << "a thread still renders";
        const Shading lit = Shade(s, {0, 0, 1}, {0, 0, -1});
        EXPECT_EQ(lit.status, 0u);
        EXPECT_NEAR(lit.irradiance, 2.5 * 0.23945647046077354, 0.01 * 2.5 * 0.23945647046077354);
        (firstEndsFirst ? second : first).End();
        EXPECT_EQ(RlAreaLightRenderData(Record(s)), nullptr) << "every thread has put the light away";
        EXPECT_EQ(Shade(s, {0, 0, 1}, {0, 0, -1}).status, 0x20000012u);
    }
}

TEST_F(AreaLightShaderTest, AnInstanceDestroyedDuringARenderTakesItsRenderDataWithIt)
{
    LtShader s = Emitter(Square());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderPrerender(s), 0u);
    const LtGenericLight record = Record(s);
    ASSERT_NE(RlAreaLightRenderData(record), nullptr);
    void *data = record->instanceData;
    RlStLightDetach(s);
    attached.clear();
    ASSERT_EQ(LiShaderDestroy(s), 0u);
    _LtGenericLight view{};
    view.instanceData = data;
    EXPECT_EQ(RlAreaLightRenderData(&view), nullptr);
}

TEST_F(AreaLightShaderTest, WithoutAPrimitiveThePrerenderReportsAndTheLightStaysDark)
{
    LtShader s = Light("area");
    ASSERT_NE(s, nullptr);
    RecordDiagnostics();
    ASSERT_EQ(Render(s), 0u);
    const auto missing = RecordedWith(911);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].status, 0x20000012u);
    EXPECT_EQ(missing[0].module, 76u);
    ASSERT_EQ(missing[0].arguments.size(), 1u);
    EXPECT_EQ(missing[0].arguments[0].value.ptr, Record(s));
    EXPECT_EQ(RlAreaLightRenderData(Record(s)), nullptr);
    const Shading at = Shade(s, {0, 0, 1}, {0, 0, -1});
    EXPECT_EQ(at.status, 0x20000012u);
    EXPECT_FALSE(at.lit);
    int marker = 0;
    void *primitive = &marker;
    EXPECT_EQ(Method<PrimitiveFunc>(s, 18)(Record(s), &primitive), 0u);
    EXPECT_EQ(primitive, nullptr);
}

TEST_F(AreaLightShaderTest, AFailedBuildNamesItsOwnStatusAndLeavesNoRenderData)
{
    // Three points on one line: an emitter without area, refused by the
    // render data's build, not by a lack of memory.
    LtShader s = Emitter(Mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}}));
    ASSERT_NE(s, nullptr);
    RecordDiagnostics();
    ASSERT_EQ(Render(s), 0u);
    const auto failures = RecordedWith(910);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].status, kRlProBadFile);
    EXPECT_EQ(failures[0].module, 76u);
    EXPECT_EQ(RlAreaLightRenderData(Record(s)), nullptr);
    EXPECT_EQ(Shade(s, {0, 0, 1}, {0, 0, -1}).status, 0x20000012u);
}

TEST_F(AreaLightShaderTest, ARangeOfLodGivenBackwardsIsAcceptedAndOrdered)
{
    LtShader s = Emitter(Square());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetReal(s, "min lod", 0.8), 0u);
    ASSERT_EQ(SetReal(s, "max lod", 0.3), 0u);
    ASSERT_EQ(Render(s), 0u);
    const RlAreaRenderData *data = RlAreaLightRenderData(Record(s));
    ASSERT_NE(data, nullptr);
    EXPECT_DOUBLE_EQ(data->minLod, 0.3);
    EXPECT_DOUBLE_EQ(data->maxLod, 0.8);
}

TEST_F(AreaLightShaderTest, ShadowResolutionRulesTheShadowTypeAndTheMap)
{
    LtShader s = Emitter(Square());
    ASSERT_NE(s, nullptr);
    LtGenericLight l = Record(s);
    // 0: type 2 in the argument and the record, and no map is made.
    ASSERT_EQ(SetWord(s, "shadow resolution", LtTypeInt32, 0), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Arg(s, "shadow type").value.n32, 2u);
    EXPECT_EQ(l->shadowType, 2u);
    EXPECT_EQ(Method<ShadowFunc>(s, 4)(l), 0u);
    EXPECT_EQ(l->shadowMap, nullptr);
    // Raised to 512: the type comes back to 1 and 512 is remembered.
    ASSERT_EQ(SetWord(s, "shadow resolution", LtTypeInt32, 512), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Arg(s, "shadow type").value.n32, 1u);
    EXPECT_EQ(l->shadowType, 1u);
    EXPECT_EQ(Uniform(s, kRlAreaLightResolution).value.i32, 512);
    // Without a scene to render the map from, the failure comes back and
    // no map is kept.
    EXPECT_NE(Method<ShadowFunc>(s, 4)(l), 0u);
    EXPECT_EQ(l->shadowMap, nullptr);
    // Lowered to 256: the type stays.
    ASSERT_EQ(SetWord(s, "shadow resolution", LtTypeInt32, 256), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(l->shadowType, 1u);
    EXPECT_EQ(Uniform(s, kRlAreaLightResolution).value.i32, 256);
    EXPECT_EQ(Method<ShadowFunc>(s, 6)(l), 0u);
    EXPECT_EQ(l->shadowMap, nullptr);
    EXPECT_EQ(Method<ShadowFunc>(s, 6)(l), 0u);
}

TEST_F(AreaLightShaderTest, PrepareCopiesTheShadowAndEmissionSettingsIntoTheRecord)
{
    LtShader s = Emitter(Square());
    ASSERT_NE(s, nullptr);
    LtGenericLight l = Record(s);
    ASSERT_EQ(SetWord(s, "shadows", LtTypeBoolean, 1), 0u);
    ASSERT_EQ(SetWord(s, "shadow type", LtTypeEnum, 2), 0u);
    ASSERT_EQ(SetWord(s, "shadow transparency", LtTypeBitfield, 5), 0u);
    ASSERT_EQ(SetWord(s, "shadow acceleration", LtTypeBitfield, 17), 0u);
    ASSERT_EQ(SetWord(s, "fall off", LtTypeEnum, 3), 0u);
    ASSERT_EQ(SetWord(s, "scattering", LtTypeBoolean, 1), 0u);
    ASSERT_EQ(SetWord(s, "forwards", LtTypeBoolean, 1), 0u);
    l->flags |= 0x10;
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(l->castsShadows, 1u);
    EXPECT_EQ(l->shadowType, 2u);
    EXPECT_EQ(l->shadowFlagsSource, 5u);
    EXPECT_EQ(l->lightFlags, 17u);
    EXPECT_EQ(l->fallOffType, 3u);
    EXPECT_EQ(l->flags, 0x15u);
    ASSERT_EQ(SetWord(s, "scattering", LtTypeBoolean, 0), 0u);
    ASSERT_EQ(SetWord(s, "forwards", LtTypeBoolean, 0), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(l->flags, 0x10u);
}

TEST_F(AreaLightShaderTest, AreaGoniometricPrototypeNamesTwoLightsAndStartsWithNeither)
{
    LtShaderPrototype p = Prototype("area goniometric", kRlStLightClass);
    ASSERT_NE(p, nullptr);
    const std::vector<RlParameter *> arguments =
        ExpectLightArguments(p, {{"area shader", LtTypeShader, 0x06000300, 23},
                                 {"goniometric shader", LtTypeShader, 0x06000300, 24},
                                 {"goniometric shader", LtTypeShader, 0x05060300, 26},
                                 {"area shader", LtTypeShader, 0x05060300, 25}});
    ExpectLightHistories(p, arguments, {{0, 3}, {1, 2}});
    const std::vector<RlParameter *> uniforms = Definitions(PrototypeUniforms(p));
    ASSERT_EQ(uniforms.size(), 1u);
    EXPECT_EQ(Enquire(uniforms[0], 1).value.n32, LtTypeGenericPtr);
    LtShader s = Light("area goniometric");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Arg(s, "area shader").value.ptr, nullptr);
    EXPECT_EQ(Arg(s, "goniometric shader").value.ptr, nullptr);
    EXPECT_NE(Uniform(s, 0).value.ptr, nullptr);
    // A light that is not an "area" light is none: its data is never
    // read as an area light's arguments.
    LtShader point = Light("point");
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(Set(s, "area shader", ShaderValue(point)), 0u);
    RecordDiagnostics();
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(RecordedWith(1061).size(), 1u);
    ASSERT_EQ(LiShaderPrerender(s), 0u);
    EXPECT_EQ(RlAreaGoniometricLightRenderData(Record(s)), nullptr);
}

TEST_F(AreaLightShaderTest, AreaGoniometricPrepareWarnsOfEachMissingLight)
{
    LtShader area = Emitter(Square());
    LtShader s = Light("area goniometric");
    ASSERT_NE(s, nullptr);
    const struct
    {
        bool area;
        size_t gonio, missing, unprepared;
    } cases[] = {{false, 1, 1, 1}, {true, 1, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.area);
        // The instance starts with neither light named.
        if (c.area) {
            ASSERT_EQ(Set(s, "area shader", ShaderValue(area)), 0u);
        }
        RecordDiagnostics();
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(RecordedWith(1060).size(), c.gonio);
        EXPECT_EQ(RecordedWith(1061).size(), c.missing);
        EXPECT_EQ(RecordedWith(1062).size(), c.unprepared);
        for (const auto &d : Recorded()) {
            EXPECT_EQ(d.status, 0x20000000u);
            EXPECT_EQ(d.module, 76u);
        }
    }
}

TEST_F(AreaLightShaderTest, WithoutAGoniometricLightTheSurfaceEmitsAsTheAreaLightItself)
{
    LtShader area = Emitter(Square(), 2.5);
    ASSERT_NE(area, nullptr);
    LtShader s = Borrower(area, nullptr);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Render(area), 0u);
    const double alone = Shade(area, {0.2, 0.1, 1}, {0, 0, -1}).irradiance;
    ASSERT_GT(alone, 0.0);
    ASSERT_EQ(Render(s), 0u);
    const RlAreaRenderData *own = RlAreaGoniometricLightRenderData(Record(s));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, RlAreaLightRenderData(Record(area)));
    ASSERT_NE(own->typeData, nullptr);
    EXPECT_EQ(own->typeData->kind, 1);
    // The area light keeps its plain emission, and the two together give
    // twice one.
    const double area2 = Shade(area, {0.2, 0.1, 1}, {0, 0, -1}).irradiance;
    const double borrowed = Shade(s, {0.2, 0.1, 1}, {0, 0, -1}).irradiance;
    EXPECT_NEAR(area2, alone, 1e-12);
    EXPECT_NEAR(area2 + borrowed, 2 * alone, 1e-9);
    double a[3], b[3];
    LtNat32 mark = 7;
    ASSERT_EQ(Power(area, a, &mark), 0u);
    ASSERT_EQ(Power(s, b, &mark), 0u);
    EXPECT_EQ(mark, 0u);
    EXPECT_NEAR(b[0], a[0], 1e-12);
    void *primitive = nullptr;
    EXPECT_EQ(Method<PrimitiveFunc>(s, 18)(Record(s), &primitive), 0u);
    EXPECT_EQ(primitive, own->primitive);
    // The area light postrendered first takes nothing the borrower reads.
    ASSERT_EQ(LiShaderPostrender(area), 0u);
    EXPECT_NEAR(Shade(s, {0.2, 0.1, 1}, {0, 0, -1}).irradiance, borrowed, 1e-12);
    ASSERT_EQ(LiShaderPostrender(s), 0u);
    EXPECT_EQ(RlAreaGoniometricLightRenderData(Record(s)), nullptr);
    EXPECT_EQ(Shade(s, {0.2, 0.1, 1}, {0, 0, -1}).status, 0x40000012u);
}

TEST_F(AreaLightShaderTest, AGoniometricDistributionLeavesTheAreaLightsOwnEmissionAlone)
{
    LtShader area = Emitter(Square(), 2.5);
    LtShader gonio = Isotropic();
    ASSERT_NE(gonio, nullptr);
    LtShader s = Borrower(area, gonio);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Render(area), 0u);
    const double alone = Shade(area, {0, 0, 1}, {0, 0, -1}).irradiance;
    // The borrower prerendered before the goniometric light, and the
    // goniometric light postrendered before it: its object is its own.
    ASSERT_EQ(Render(s), 0u);
    ASSERT_EQ(Render(gonio), 0u);
    ASSERT_EQ(LiShaderPostrender(gonio), 0u);
    const RlAreaRenderData *own = RlAreaGoniometricLightRenderData(Record(s));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->typeData, nullptr);
    EXPECT_EQ(own->typeData->kind, 1);
    EXPECT_NE(own->typeData->data, nullptr);
    const Shading lit = Shade(s, {0, 0, 1}, {0, 0, -1});
    EXPECT_EQ(lit.status, 0u);
    EXPECT_GT(lit.irradiance, 0.0);
    EXPECT_NEAR(Shade(area, {0, 0, 1}, {0, 0, -1}).irradiance, alone, 1e-12);
}

TEST_F(AreaLightShaderTest, AreaGoniometricWithoutItsAreaLightStaysDark)
{
    LtShader area = Light("area");
    ASSERT_NE(area, nullptr);
    const struct
    {
        const char *what;
        bool name;
    } cases[] = {{"unset", false}, {"an area light without a primitive", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LtShader s = c.name ? Borrower(area, nullptr) : Light("area goniometric");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(Render(area), 0u);
        ASSERT_EQ(Render(s), 0u);
        EXPECT_EQ(RlAreaGoniometricLightRenderData(Record(s)), nullptr);
        EXPECT_EQ(Shade(s, {0, 0, 1}, {0, 0, -1}).status, 0x40000012u);
        double power[3] = {1, 1, 1};
        LtNat32 mark = 7;
        EXPECT_EQ(Power(s, power, &mark), 0u);
        EXPECT_EQ(power[0], 0.0);
        if (!c.name) {
            EXPECT_EQ(Method<ShadowFunc>(s, 4)(Record(s)), 0x40000012u);
            EXPECT_EQ(Method<ShadowFunc>(s, 6)(Record(s)), 0x40000012u);
        } else {
            EXPECT_EQ(Method<ShadowFunc>(s, 6)(Record(s)), 0u);
        }
    }
}

// The fuzz target's seeds, and hostile inputs written here, replayed
// through its body: every colour finite, and nothing left filed.
TEST_F(AreaLightShaderTest, FuzzSeedsAndHostileInputsGiveFiniteLight)
{
    const std::string corpus =
        std::string(ZURTKIT_SOURCE_DIR) + "/src/lishpro/fuzz/corpus/FuzzAreaLightShaders/";
    std::vector<std::vector<unsigned char>> inputs;
    if (DIR *d = opendir(corpus.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                inputs.push_back(TkTestFileBytes(corpus + e->d_name));
        closedir(d);
    }
    EXPECT_GE(inputs.size(), 6u);
    // Every operation after every other, with each kind of value.
    for (unsigned a = 0; a < 6; ++a)
        for (unsigned b = 0; b < 6; ++b)
            inputs.push_back({0,
                              1,
                              static_cast<unsigned char>(a),
                              static_cast<unsigned char>(b),
                              0,
                              3,
                              0,
                              1,
                              7,
                              1,
                              0,
                              6,
                              5,
                              static_cast<unsigned char>(b),
                              1,
                              2,
                              0,
                              0,
                              0,
                              6,
                              4,
                              static_cast<unsigned char>(a),
                              1,
                              9,
                              6,
                              8,
                              0,
                              1});
    for (const auto &input : inputs)
        EXPECT_EQ(FuzzAreaLightShaders(input.data(), input.size()), 0);
}

TEST_F(AreaLightShaderTest, AreaSkyShinesTheSkyThroughTheSurfaceAndLeavesTheAreaLightAlone)
{
    // A unit portal in the ceiling at z = 0, facing down into the room.
    LtShader area =
        Emitter(Mesh({{-0.5, -0.5, 0}, {-0.5, 0.5, 0}, {0.5, 0.5, 0}, {0.5, -0.5, 0}}, {{0, 1, 2, 3}}), 2.5);
    ASSERT_NE(area, nullptr);
    LtShader sky = Light("sky");
    ASSERT_NE(sky, nullptr);
    ASSERT_EQ(SetReal(sky, "sun altitude", 30), 0u);
    LtShader s = Light("area sky");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Set(s, "area shader", ShaderValue(area)), 0u);
    // Without a sky: the warning, and the power says so.
    RecordDiagnostics();
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(RecordedWith(1070).size(), 1u);
    EXPECT_TRUE(RecordedWith(1071).empty());
    double power[3] = {1, 1, 1};
    LtNat32 mark = 7;
    EXPECT_EQ(Power(s, power, &mark), 0x40000002u);
    EXPECT_EQ(mark, 1u);
    EXPECT_EQ(power[0], 0.0);
    ASSERT_EQ(Set(s, "sky shader", ShaderValue(sky)), 0u);
    ASSERT_EQ(Render(area), 0u);
    const double alone = Shade(area, {0, 0, -1}, {0, 0, 1}).irradiance;
    ASSERT_GT(alone, 0.0);
    // The sky light is never prerendered here: the area sky builds its own.
    ASSERT_EQ(Render(s), 0u);
    const RlAreaRenderData *own = RlAreaGoniometricLightRenderData(Record(s));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->typeData, nullptr);
    EXPECT_EQ(own->typeData->kind, 2);
    // A point below the portal looks up through it at the sky.
    const Shading through = Shade(s, {0, 0, -1}, {0, 0, 1});
    EXPECT_EQ(through.status, 0u);
    EXPECT_GT(through.irradiance, 0.0);
    EXPECT_NE(own->typeData->data, nullptr);
    EXPECT_NEAR(Shade(area, {0, 0, -1}, {0, 0, 1}).irradiance, alone, 1e-12);
    EXPECT_EQ(Power(s, power, &mark), 0u);
    EXPECT_GT(power[1], 0.0);
    // Either postrender order leaves the other's data whole.
    ASSERT_EQ(LiShaderPostrender(area), 0u);
    EXPECT_NEAR(Shade(s, {0, 0, -1}, {0, 0, 1}).irradiance, through.irradiance, 1e-12);
    ASSERT_EQ(LiShaderPostrender(s), 0u);
    EXPECT_EQ(Shade(s, {0, 0, -1}, {0, 0, 1}).status, 0x40000012u);
}

} // namespace

TEST_F(AreaLightShaderTest, AFilteringLightTakesItsColourFromTheEmittersMaterial)
{
    // The unit square under a material whose "plain" colour is
    // (0.2, 0.5, 1): with colour filtering each channel of the on-axis
    // irradiance is the white light's times the material's colour; without
    // it the light stays white.
    // The shading module declares the material property only over a
    // primitive model that runs before it; here the model comes later.
    ASSERT_EQ(RlPrimitivePropertiesInitialise(), 0u);
    LtPrimitive square =
        AreaMesh({{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}}, {{0, 1, 2, 3}});
    ASSERT_NE(square, nullptr);
    LtMaterial material = LiMaterialCreate();
    ASSERT_NE(material, nullptr);
    LtShader plain = LiShaderCreate(0x50001, "plain");
    ASSERT_NE(plain, nullptr);
    LtData colour{};
    colour.type = LtTypeColour;
    colour.value.v[0] = 0.2, colour.value.v[1] = 0.5, colour.value.v[2] = 1;
    ASSERT_EQ(LiShaderSetArg(plain, "colour", &colour), 0u);
    ASSERT_EQ(LiMaterialSetShader(material, plain), 0u);
    // The material holds its own reference.
    EXPECT_EQ(LiShaderDestroy(plain), 0u);
    ASSERT_EQ(LiPrimitiveSetMaterial(square, material), 0u);
    const double factor = 0.23945647046077354; // at height 1
    for (LtNat32 filtering : {0u, 1u}) {
        SCOPED_TRACE(filtering);
        LtShader s = Emitter(square, 2);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(SetWord(s, "colour filtering", LtTypeBoolean, filtering), 0u);
        ASSERT_EQ(Render(s), 0u);
        LiLightGenericLightInitialise(Record(s));
        _LtLightContext request{};
        request.light = Record(s);
        request.point[2] = 1;
        request.direction[2] = -1;
        _LtLightSample *list = nullptr;
        ASSERT_EQ(Method<RlLightPrepareFunc>(s, 0)(&request, reinterpret_cast<RlLightSampleState **>(&list)),
                  0u);
        if (!request.words[0]) {
            ASSERT_EQ(Method<SamplesFunc>(s, 2)(&request, &list), 0u);
        }
        double E[3] = {0, 0, 0};
        size_t count = 0;
        for (_LtLightSample *p = list; p && count < 100000; ++count) {
            for (int i = 0; i < 3; ++i)
                E[i] += p->colour[i] * p->diffuse;
            p = p->visible;
            if (p == list)
                break;
        }
        const double white = 2 * factor;
        for (int i = 0; i < 3; ++i) {
            const double expected = white * (filtering ? colour.value.v[i] : 1.0);
            EXPECT_NEAR(E[i], expected, 0.01 * expected) << i;
        }
        ASSERT_EQ(LiShaderPostrender(s), 0u);
        rendered.pop_back();
    }
    EXPECT_EQ(LiPrimitiveDestroy(square), 0u);
    EXPECT_EQ(LiMaterialDestroy(material), 0u);
}

TEST_F(AreaLightShaderTest, SixteenWorkersLightThePointsOneThreadLights)
{
    // One area light's patch tree serves every render worker: points near
    // the emitter and beside it refine the tree while sixteen workers meet
    // in it, and each gets the one-thread light bit for bit.
    LtShader s = Light("area");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Set(s, "primitive", RlDataPointer(Square(2))), 0u);
    ASSERT_EQ(SetReal(s, "intensity", 3), 0u);
    ASSERT_EQ(SetReal(s, "min lod", 0), 0u);
    ASSERT_EQ(SetReal(s, "max lod", 3), 0u);
    ASSERT_EQ(SetReal(s, "error bound", 0.001), 0u);
    ASSERT_EQ(Render(s), 0u);
    LiLightGenericLightInitialise(Record(s));
    const auto alone =
        ExpectSixteenWorkersLightAsOne(Record(s), 48, [](int i, double at[3], double normal[3]) {
            at[0] = -1.5 + 0.0625 * i, at[1] = 0.25 * (i % 5) - 0.5, at[2] = 0.1 + 0.05 * (i % 7);
            normal[0] = 0.2 * ((i % 3) - 1), normal[1] = 0, normal[2] = -1;
        });
    int lit = 0;
    for (const WorkerLight &l : alone) {
        EXPECT_GE(l[3], 0);
        lit += l[3] > 0;
    }
    EXPECT_GT(lit, 24);
}
