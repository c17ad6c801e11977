// The standard set with its texture spaces over the real shader database,
// the real shading module, the transforms module and the geometry module
// (for primitives with transforms): each space is made, its arguments set
// through the database's checked calls, reset and evaluated on globals
// the test fills, as the shading state runs it.
#pragma once

#include "SuperLiteFixture.h"
#include "ligeom.h"
#include "lixform.h"
#include "st_cnstr.h"

#include <cstring>
#include <vector>

// The transforms module's primitive binding.
LI_EXPORT LtStatus LiPrimitiveSetTransform(_LtPrimitive *primitive, LtTransform transform);
LI_EXPORT LtTransform LiPrimitiveGetTransform(_LtPrimitive *primitive);

// The texture spaces besides "z plane" and "auto axis", which the standard
// runs make.
inline std::vector<ConstructorRun> TextureSpaceRuns()
{
    std::vector<ConstructorRun> runs = StandardRuns();
    const std::vector<ConstructorRun> more = {{"y plane", rls_y_plane_texture_space},
                                              {"x plane", rls_x_plane_texture_space},
                                              {"uv", rls_uv_texture_space},
                                              {"transformation", rls_transformation_texture_spac},
                                              {"layout", rls_layout_texture_space},
                                              {"spherical", rls_spherical_texture_space},
                                              {"cylindrical", rls_cylindrical_texture_space},
                                              {"arbitrary plane", rls_arbitrary_plane_texture_spa},
                                              {"local auto axis", rls_local_auto_axis_texture_spa}};
    runs.insert(runs.end(), more.begin(), more.end());
    return runs;
}

inline LtData Triple(LtNat32 type, double x, double y, double z)
{
    LtData d{};
    d.type = type;
    d.value.v[0] = x, d.value.v[1] = y, d.value.v[2] = z;
    return d;
}

// A globals record the test owns, its pointer-valued globals pointing
// into itself; the u, v derivative directions are its own too.
struct SpaceGlobals
{
    RlShaderGlobals g{};
    double dPdu[3] = {}, dPdv[3] = {};
    SpaceGlobals() { Point(); }
    SpaceGlobals(const SpaceGlobals &) = delete;
    RlShaderGlobals *Point()
    {
        g.N = g.storageN;
        g.P = g.storageP;
        g.Pw = g.storagePw;
        g.dPds = g.storageDPds;
        g.dPdt = g.storageDPdt;
        g.dPdu = dPdu;
        g.dPdv = dPdv;
        return &g;
    }
};

class TextureSpaceTest : public SuperLiteTest
{
protected:
    void InstallMore() override
    {
        // The primitive model first: the transforms module declares the
        // primitives' transform property in its tables.
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryTransforms), 0u);
        SuperLiteTest::InstallMore();
    }
    std::vector<ConstructorRun> Runs() override { return TextureSpaceRuns(); }
    void TearDown() override
    {
        for (LtPrimitive p : primitives)
            LiPrimitiveDestroy(p);
        SuperLiteTest::TearDown();
    }

    LtShader Space(const char *name) { return Made(0x50005, name); }
    static RlStEvaluateFunc Entry(LtShader s)
    {
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        return pair ? reinterpret_cast<RlStEvaluateFunc>(pair[0]) : nullptr;
    }
    // Runs the evaluate entry on the globals (the shader reset before).
    static void Evaluate(LtShader s, RlShaderGlobals *g)
    {
        RlStEvaluateFunc evaluate = Entry(s);
        ASSERT_NE(evaluate, nullptr);
        ASSERT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
    }
    static LtNat32 FlagSet(LtShader s, LtNat32 set)
    {
        LtNat32 word = 0;
        EXPECT_EQ(LiShaderGetFlags(s, set, &word), 0u);
        return word;
    }
    static LtStatus SetReal(LtShader s, const char *name, double value)
    {
        const LtData v = RlDataReal(value, LtTypeFloat);
        return LiShaderSetArg(s, name, &v);
    }
    static LtStatus Set(LtShader s, const char *name, LtData value)
    {
        return LiShaderSetArg(s, name, &value);
    }

    // A polygon primitive with the transform (which it takes a reference
    // to) and, when asked, the flag that makes its "P" the world point.
    LtPrimitive Placed(LtTransform transform, bool worldPoint)
    {
        LtPrimitive p =
            LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYGON), LI_PRIM_TYPE_POLYGON);
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        primitives.push_back(p);
        if (transform) {
            EXPECT_EQ(LiPrimitiveSetTransform(p, transform), 0u);
        }
        if (worldPoint) {
            EXPECT_EQ(LiPrimitiveSetFlags(p, 0x40000000 | 0x20000000), 0u);
            EXPECT_NE(LiPrimitiveGetFlags(p) & 0x20000000, 0u);
        }
        return p;
    }
    static LtTransform Scaling(double x, double y, double z)
    {
        LtTransform t = LiTransformCreate();
        EXPECT_NE(t, nullptr);
        EXPECT_EQ(LiTransformScale(t, x, y, z), 0u);
        return t;
    }

    std::vector<LtPrimitive> primitives;
};
