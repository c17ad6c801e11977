// The renderer started as a host starts the kit: over the real shading
// module and the standard shader set, whose constructors the interfaces
// module runs at its initialise. The shaders the renderer makes at
// initialise are then the set's own, and its controls answer; without
// them its initialise says which shader is missing, not that memory ran
// out.
#include "KitTestFixture.h"
#include "liitface.h"
#include "liopengl.h"
#include "lipoly.h"
#include "lishslte.h"
#include "livm.h"
#include "liview.h"
#include "lixform.h"
#include "ligeom.h"
#include "og_state.h"
#include "si_entry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

LI_EXPORT LtStatus LiEntryShaderDatabase(LtNat32 query, LtData *answer);

namespace
{

struct StartCase
{
    const char *what;
    bool interfaces;
    LtStatus started;
};

class KitStartTest : public ::testing::TestWithParam<StartCase>
{
protected:
    void TearDown() override { EndKit(); }
};

TEST_P(KitStartTest, RendererFindsTheStandardShaders)
{
    const StartCase &c = GetParam();
    ASSERT_EQ(LiSystemInitialise(), 0u);
    RecordDiagnostics();
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryShaderDatabase, LiEntryVirtualMachine, LiEntryGeometry, LiEntryTransforms,
          LiEntryPolygons, LiEntryShader, LiEntryView, LiEntrySuperLiteShaders})
        ASSERT_EQ(LiInstallModule(entry), 0u);
    if (c.interfaces) {
        ASSERT_EQ(LiInstallModule(LiEntryInterfaces), 0u);
    }
    ASSERT_EQ(LiInstallModule(LiEntryOpenGL), 0u);
    EXPECT_EQ(LiSystemStart(), c.started);
    // Shadow mode: accepted only by a renderer that started.
    LtData mode{};
    mode.type = LtTypeEnum;
    mode.value.n32 = 1;
    if (c.interfaces) {
        EXPECT_EQ(LiControlSet(0x6F001A, &mode), 0u);
        const RlOpenGLState *s = RlOpenGLStateGet();
        ASSERT_NE(s, nullptr);
        // The set's own shaders, not stand-ins: the coverage answers 1 and
        // the texture space maps as "z plane" does.
        EXPECT_EQ(LiShaderGetShaderPrototype(s->textureSpace),
                  LiShaderPrototypeFindFromName(0x50005, "z plane"));
        EXPECT_EQ(LiShaderGetShaderPrototype(s->defaultLight), LiShaderPrototypeFindFromName(0x50008, "eye"));
        LtData coverage{};
        ASSERT_EQ(LiShaderGetArg(s->coverage, "coverage", &coverage), 0u);
        EXPECT_EQ(coverage.value.d, 1.0);
        // The renderer's material is the kit's default one, of the set's
        // shaders.
        ASSERT_NE(s->material, nullptr);
        EXPECT_EQ(LiShaderGetShaderPrototype(LiMaterialGetShader(s->material, 0x50001)),
                  LiShaderPrototypeFindFromName(0x50001, "plain"));
        EXPECT_TRUE(RecordedWith(242).empty());
        return;
    }
    EXPECT_EQ(LiControlSet(0x6F001A, &mode), 2u);
    // The failed initialise freed its record and the kit objects it made
    // (the leak check of the sanitised build sees the rest).
    EXPECT_EQ(RlOpenGLStateGet(), nullptr);
    // The shader database names each shader it does not know.
    std::set<std::string> missing;
    for (const RecordedDiagnostic &d : RecordedWith(242))
        if (!d.arguments.empty() && d.arguments[0].type == LtTypeString)
            missing.insert(d.arguments[0].value.str);
    for (const char *name : {"z plane", "eye", "plain coverage"})
        EXPECT_TRUE(missing.count(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Starts, KitStartTest,
                         ::testing::Values(StartCase{"interfaces", true, 0},
                                           // No module runs the constructors:
                                           // the renderer's initialise answers
                                           // the shader database's 18.
                                           StartCase{"no constructors", false, RL_OPENGL_NO_SHADER}),
                         [](const testing::TestParamInfo<StartCase> &info) {
                             return std::string(info.param.interfaces ? "WithInterfaces"
                                                                      : "WithoutConstructors");
                         });

} // namespace
