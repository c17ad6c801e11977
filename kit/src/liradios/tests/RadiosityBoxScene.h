// A scene for solution tests: the unit cube's six walls facing inwards,
// made the kit's current primitive list, lit by point lights, with the
// mesh copies' vertex colours and the power they received read back.
#pragma once

#include "../../lisystem/tests/KitTestFixture.h"
#include "RadiosityLights.h"
#include "ge_model.h"
#include "ligeops.h"
#include "lishaddb.h"
#include "lishader.h"
#include "liview.h"
#include "rp_entity.h"
#include "rp_state.h"
#include "sh_light.h"
#include "si_light.h"
#include "si_slist.h"

#include <array>
#include <cstring>
#include <vector>

LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);

using RadiosityVec = std::array<double, 3>;

class RadiosityBoxScene : public ::testing::Test
{
protected:
    // Modules a suite needs beyond the scene's.
    virtual std::vector<LtEntryFunc> ExtraModules() { return {}; }
    void SetUp() override
    {
        std::vector<LtEntryFunc> modules = {
            LiEntryMemory,       LiEntryShaderDatabase,    LiEntryVirtualMachine,
            LiEntryGeometry,     LiEntryGeometryOperators, LiEntryView,
            LiEntryShader,       LiEntrySuperLiteShaders,  LiEntryRadiosity,
            RadiosityLightsEntry};
        for (LtEntryFunc extra : ExtraModules())
            modules.push_back(extra);
        ASSERT_NO_FATAL_FAILURE(StartKitWith(modules));
        RecordDiagnostics();
        Settings();
    }
    void TearDown() override
    {
        EXPECT_EQ(LiExecute(0x60003), 0u);
        LiPrimitiveListSet(nullptr);
        if (primitives_)
            LiPrimitiveReferenceDestroy(primitives_, 0);
        // Light changes edit the list in force in place: destroy what it
        // now is.
        lights_ = LiLightListGet();
        LiLightListSet(nullptr);
        if (lights_)
            LiShaderReferenceDestroy(lights_, 0);
        for (LtShader l : shaders_)
            LiShaderDestroy(l);
        for (LtPrimitive p : walls_)
            LiPrimitiveDestroy(p);
        if (material_)
            LiMaterialDestroy(material_);
        for (LtMaterial m : materials_)
            LiMaterialDestroy(m);
        EndKit();
    }
    static RlRadiosityState &State() { return *RlRadiosityStateGet(); }
    // What the tests keep the same across resets: no shadows (no ray
    // tracer in this kit) and a coarse mesh without adaptive subdivision.
    static void Settings()
    {
        const LtData off = RlDataNat32(0, LtTypeBoolean);
        ASSERT_EQ(LiControlSet(0x60002, &off), 0u);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_ADAP_MESHING, &off), 0u);
    }

    // A grey material: plain colour rho, matte diffuse factor 1.
    LtMaterial Material(double rho) { return Material(RadiosityVec{rho, rho, rho}); }
    // A material of plain colour rgb, matte diffuse factor 1.
    LtMaterial Material(const RadiosityVec &rgb)
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, "plain"), 0u);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50002, "matte"), 0u);
        LtData colour{};
        colour.type = LtTypeColour;
        for (int i = 0; i < 3; ++i)
            colour.value.v[i] = rgb[i];
        EXPECT_EQ(LiShaderSetArg(LiMaterialGetShader(m, 0x50001), "colour", &colour), 0u);
        LtData one = RlDataReal(1.0, LtTypeFloat);
        EXPECT_EQ(LiShaderSetArg(LiMaterialGetShader(m, 0x50002), "diffuse factor", &one), 0u);
        return m;
    }

    // One quadrilateral o, o + a, o + a + b, o + b facing a x b.
    LtPrimitive Quad(RadiosityVec o, RadiosityVec a, RadiosityVec b)
    {
        return Quad(std::array<RadiosityVec, 4>{
            o, RadiosityVec{o[0] + a[0], o[1] + a[1], o[2] + a[2]},
            RadiosityVec{o[0] + a[0] + b[0], o[1] + a[1] + b[1], o[2] + a[2] + b[2]},
            RadiosityVec{o[0] + b[0], o[1] + b[1], o[2] + b[2]}});
    }
    // One quadrilateral over the four corners in order.
    LtPrimitive Quad(const std::array<RadiosityVec, 4> &at)
    {
        static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_PRIM_MATERIAL,
                                       LI_PROP_POLY_VREFS, LI_PROP_POLY_NEXT,  LI_PROP_VERT_WORLD,
                                       LI_PROP_VERT_NEXT};
        LtContents contents = LiContentsMatch(static_cast<LtNat32>(std::size(kIds)), kIds);
        EXPECT_NE(contents, nullptr);
        LtPrimitive p = LiPrimitiveCreate(contents, LI_PRIM_TYPE_MESH);
        EXPECT_NE(p, nullptr);
        RlGenericReference *ring = nullptr;
        for (const RadiosityVec &point : at) {
            void *v = LiVertexCreate(p);
            std::memcpy(RlModelDoubles(p, v, LI_PROP_VERT_WORLD), point.data(), sizeof point);
            EXPECT_EQ(RlVertexRingInsert(p, v), 0u);
            ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(v));
        }
        void *polygon = LiPolygonCreate(p);
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        EXPECT_EQ(RlPolygonRingInsert(p, polygon, nullptr), 0u);
        if (material_) {
            EXPECT_EQ(LiPrimitiveSetMaterial(p, material_), 0u);
        }
        walls_.push_back(p);
        primitives_ = LiPrimitiveReferenceAppend(primitives_, LiPrimitiveReferenceCreate(p));
        return p;
    }

    // The unit cube's walls facing inwards, made the current list; with
    // rho 0 the walls have no material.
    void Box(double rho)
    {
        if (!material_ && rho > 0)
            material_ = Material(rho);
        struct Side
        {
            RadiosityVec o, a, b;
        };
        const Side sides[] = {{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                              {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                              {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
        for (const Side &side : sides)
            Quad(side.o, side.a, side.b);
        ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    }

    // A point light with inverse-square fall-off; the test destroys it
    // unless the solution takes it over.
    static LtShader Point(RadiosityVec at, double intensity)
    {
        LtShader l = LiShaderCreate(0x50008, "point");
        EXPECT_NE(l, nullptr);
        LtData d = RlDataReal(intensity, LtTypeFloat);
        EXPECT_EQ(LiShaderSetArg(l, "intensity", &d), 0u);
        LtData place{};
        place.type = LtTypePoint;
        std::memcpy(place.value.v, at.data(), sizeof at);
        EXPECT_EQ(LiShaderSetArg(l, "location", &place), 0u);
        LtData fall = RlDataNat32(5, LtTypeEnum);
        EXPECT_EQ(LiShaderSetArg(l, "fall off", &fall), 0u);
        return l;
    }

    void PointLight(RadiosityVec at, double intensity)
    {
        LtShader l = LiShaderCreate(0x50008, "point");
        ASSERT_NE(l, nullptr);
        shaders_.push_back(l);
        LtData d = RlDataReal(intensity, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(l, "intensity", &d), 0u);
        LtData place{};
        place.type = LtTypePoint;
        std::memcpy(place.value.v, at.data(), sizeof at);
        ASSERT_EQ(LiShaderSetArg(l, "location", &place), 0u);
        LtData fall = RlDataNat32(5, LtTypeEnum);
        ASSERT_EQ(LiShaderSetArg(l, "fall off", &fall), 0u);
        lights_ = LiShaderReferenceAppend(lights_, LiShaderReferenceCreate(l));
        ASSERT_EQ(LiLightListSet(lights_), 0u);
    }

    // The mesh copies of the solution list and their vertex colours.
    static std::vector<LtPrimitive> Copies()
    {
        std::vector<LtPrimitive> out;
        auto *last = RlRing(static_cast<LtReference *>(LiRadiosityGetSolution()));
        if (!last)
            return out;
        RlGenericReference *n = last;
        do {
            auto *p = static_cast<LtPrimitive>(n->data);
            if (LiPrimitiveGetFlags(p) & kRlRadiosityMeshCopy)
                out.push_back(p);
            n = n->next;
        } while (n != last);
        return out;
    }
    static std::vector<double> Colours()
    {
        std::vector<double> out;
        for (LtPrimitive p : Copies())
            for (void *v = RlModelFirst(p, LI_PROP_PRIM_VERTS), *first = v; v;) {
                const double *c = RlModelDoubles(p, v, LI_PROP_VERT_COLOUR);
                out.insert(out.end(), c, c + 3);
                v = RlModelNext(p, v, LI_PROP_VERT_NEXT);
                if (v == first)
                    break;
            }
        return out;
    }
    // The power the walls received: area times the corners' mean colour.
    static double Received()
    {
        double total = 0;
        for (LtPrimitive p : Copies())
            for (void *q = RlModelFirst(p, LI_PROP_PRIM_POLYS), *first = q; q;) {
                double mean = 0;
                for (void *v : RlRadiosityElementCorners(p, q))
                    mean += RlModelDoubles(p, v, LI_PROP_VERT_COLOUR)[0] / 3;
                total += RlRadiosityElementArea(p, q) * mean;
                q = RlModelNext(p, q, LI_PROP_POLY_NEXT);
                if (q == first)
                    break;
            }
        return total;
    }

    std::vector<LtPrimitive> walls_;
    std::vector<LtShader> shaders_;
    LtReference *primitives_ = nullptr;
    LtShaderReference *lights_ = nullptr;
    LtMaterial material_ = nullptr;
    // Materials of single walls, destroyed after the walls.
    std::vector<LtMaterial> materials_;
};
