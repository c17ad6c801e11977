// The advanced renderer with the shading module running over the real
// shader database: surfaces are shaded through the shading services by a
// colour shader that gives each point the colour its vertices carry
// (interpolated as the renderer interpolates the vertex), with a
// reflectance that leaves it as it is, so a face of one vertex colour is
// flat and one of several is smooth; a background shader of a test's
// colour can be set behind them, with the entries of every pass ("test
// background") or of the z-buffer passes only ("z-buffer background").
#pragma once

#include "AdvancedRendererFixture.h"
#include "FakeShaderConstructors.h"
#include "si_entry.h"
#include "lipoly.h"
#include "lishaddb.h"
#include "lishader.h"
#include "lishslte.h"

#include <array>
#include <vector>


struct ShadedFace
{
    // Corners in pixels of the view of the plane z = 0 (W x H unless the
    // test says otherwise), and their colours.
    std::vector<std::pair<double, double>> corners;
    std::vector<std::array<double, 3>> colours;
    double height = 0.0;
};

class ShadedRendererTest : public AdvancedRendererTest
{
protected:
    void SetUp() override
    {
        AdvancedRendererTest::SetUp();
        ASSERT_EQ(LiInstallModule(LiEntryShaderDatabase), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryShader), 0u);
        ASSERT_NO_FATAL_FAILURE(InstallMore());
        ASSERT_EQ(LiSystemStart(), 0u);
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        auto both = [reset](LtFunc f) { return std::vector<FakeShaderEntry>{{2, f}, {3, f}, {4, reset}}; };
        // What the default material is made of, and the scene's own.
        ASSERT_EQ(rls_plain_colour(), 0u);
        ASSERT_EQ(FakeShaderMatte(), 0u);
        ASSERT_EQ(rls_none_transparency(), 0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                       .name = "vertex colour",
                                       .entries = both(reinterpret_cast<LtFunc>(VertexColour))}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlReflectanceClass,
                                       .name = "emitting",
                                       .entries = both(reinterpret_cast<LtFunc>(Emitting))}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlBackgroundClass,
                                       .name = "test background",
                                       .entries = both(reinterpret_cast<LtFunc>(BackgroundColour))}),
                  0u);
        ASSERT_EQ(
            FakeShaderConstruct({.shaderClass = kRlBackgroundClass,
                                 .name = "z-buffer background",
                                 .entries = {{2, reinterpret_cast<LtFunc>(BackgroundColour)}, {4, reset}}}),
            0u);
        // A transparency that lets half of what lies behind through.
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlTransparencyClass,
                                       .name = "half clear",
                                       .entries = both(reinterpret_cast<LtFunc>(HalfClear)),
                                       .defaultFlags = {0, 1}}),
                  0u);
        material_ = LiMaterialCreate();
        ASSERT_NE(material_, nullptr);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material_, kRlColourClass, "vertex colour"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material_, kRlReflectanceClass, "emitting"), 0u);
        ASSERT_NE(LiShaderGetGlobals(), nullptr);
    }

    // Modules a test adds after the shading modules, before the start.
    virtual void InstallMore() {}

    void TearDown() override
    {
        if (background_) {
            LiBackgroundSet(nullptr);
            LiShaderDestroy(background_);
        }
        LiPrimitiveListSet(nullptr);
        if (input_)
            LiPrimitiveReferenceDestroy(input_, 0);
        input_ = nullptr;
        for (LtPrimitive p : made_)
            LiPrimitiveDestroy(p);
        made_.clear();
        if (material_)
            LiMaterialDestroy(material_);
        AdvancedRendererTest::TearDown();
    }

    // The faces as meshes with positions and vertex colours, all of the
    // scene's material, as the current primitive list.
    void SetShadedScene(const std::vector<ShadedFace> &faces, const std::vector<LtMaterial> &materials = {})
    {
        std::vector<LtPrimitive> list;
        for (const ShadedFace &face : faces) {
            std::vector<double> positions, colours;
            std::vector<LtNat32> indices;
            std::vector<std::array<double, 3>> points;
            const double scale = viewSpan_ / viewHeight_;
            for (const auto &c : face.corners)
                points.push_back({(c.first - viewWidth_ / 2.0) * scale,
                                  (viewHeight_ / 2.0 - c.second) * scale, face.height});
            for (size_t i = 0; i < points.size(); ++i) {
                indices.push_back(static_cast<LtNat32>(i));
                positions.insert(positions.end(), points[i].begin(), points[i].end());
                const auto &c = face.colours[std::min(i, face.colours.size() - 1)];
                colours.insert(colours.end(), c.begin(), c.end());
            }
            const LtNat32 counts[1] = {static_cast<LtNat32>(points.size())};
            const LtNat32 ids[2] = {LI_PROP_VERT_WORLD, LI_PROP_VERT_COLOUR};
            const double *data[2] = {positions.data(), colours.data()};
            LtPrimitive p = LiPrimitiveCreateMesh(1, nullptr, counts, indices.data(), 2, ids, data);
            ASSERT_NE(p, nullptr);
            const size_t at = list.size();
            ASSERT_EQ(LiPrimitiveSetMaterial(p, at < materials.size() ? materials[at] : material_), 0u);
            made_.push_back(p);
            list.push_back(p);
        }
        if (input_) {
            LiPrimitiveListSet(nullptr);
            LiPrimitiveReferenceDestroy(input_, 0);
        }
        input_ = LiPrimitiveListCreate(static_cast<LtNat32>(list.size()), list.data());
        ASSERT_EQ(LiPrimitiveListSet(input_), 0u);
    }

    // A background shader of this colour behind the scene.
    void SetBackground(const std::array<double, 3> &colour, const char *name = "test background")
    {
        BackgroundRgb() = colour;
        if (!background_)
            background_ = LiShaderCreate(kRlBackgroundClass, name);
        ASSERT_NE(background_, nullptr);
        ASSERT_EQ(LiBackgroundSet(background_), 0u);
    }

    static std::array<double, 3> &BackgroundRgb()
    {
        static std::array<double, 3> colour;
        return colour;
    }

    // The view the corners of faces are given in: its size in pixels and
    // the world span of its height.
    double viewWidth_ = W, viewHeight_ = H, viewSpan_ = 20.0;
    LtMaterial material_ = nullptr;
    LtShader background_ = nullptr;

private:
    static LtStatus ResetNothing(void *) { return 0; }
    static LtStatus VertexColour(LtShaderPrototype, RlShaderGlobals *g, void *)
    {
        for (int i = 0; i < 3; ++i)
            g->Co[i] = g->Ci ? g->Ci[i] : 1.0;
        return 0;
    }
    static LtStatus Emitting(LtShaderPrototype, RlShaderGlobals *, void *) { return 0; }
    static LtStatus HalfClear(LtShaderPrototype, RlShaderGlobals *g, void *)
    {
        for (int i = 0; i < 3; ++i)
            g->To[i] = 0.5;
        return 0;
    }
    static LtStatus BackgroundColour(LtShaderPrototype, RlShaderGlobals *g, void *)
    {
        for (int i = 0; i < 3; ++i)
            g->Cb[i] = BackgroundRgb()[i];
        return 0;
    }
};
