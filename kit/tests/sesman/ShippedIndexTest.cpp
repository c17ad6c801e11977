// The shader index the kit ships against the shaders the kit itself
// defines: every argument entry under an environment shader's entry names
// an argument of the interface shader the kit makes (the shader database's
// compiled environment maps), so that a face set through its index number
// reaches the shader; likewise for the session's layout shaders.
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "ligeom.h"
#include "lipoly.h"
#include "lishaddb.h"
#include "liitface.h"
#include "lisesman.h"
#include "lishslte.h"
#include "liview.h"
#include "livm.h"
#include "si_entry.h"
#include "sn_shidx.h"
#include "ss_entry.h"
#include "ss_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShaderDatabase(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryObject(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryIOManager(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryCrypto(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryRLAIO(LtNat32 query, LtData *answer);
void RlSessionManagerStepLog(std::vector<std::string> *log);

namespace
{

constexpr LtNat32 kEnvironmentInterface = 0x8C000A;

class ShippedIndex : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject,
              LiEntryIOManager, LiEntryDriver, LiEntryDriverJPG, LiEntryTransforms, LiEntryPolygons,
              LiEntryGeometry, LiEntryView, LiEntryVirtualMachine, LiEntryShader, LiEntrySuperLiteShaders,
              LiEntryInterfaces, LiEntrySessionManager})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        std::vector<std::string> steps;
        RlSessionManagerStepLog(&steps);
        const LtStatus started = LiSystemStart();
        RlSessionManagerStepLog(nullptr);
        ASSERT_EQ(started & 2, 0u) << std::hex << started << " at " << (steps.empty() ? "" : steps.back());
        ASSERT_EQ(RlShaderIndexSetFileName(ZURTKIT_SHADER_INDEX), 0u);
        ASSERT_EQ(LiSessionManagerInitialise(0), 0u);
    }
    void TearDown() override
    {
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    // The shader class code of a shader entry: its class entry's.
    static LtNat32 ClassOf(const RlShaderIndexEntry *shader)
    {
        const RlShaderIndexEntry *c = RlShaderIndexEntryGet(shader->parent);
        return c && c->type == kRlShidxClass ? c->code : 0;
    }
    // The names of a shader entry's argument entries, in index order.
    static std::vector<std::string> Arguments(const RlShaderIndexEntry *shader)
    {
        std::vector<std::string> names;
        LtNat32 steps = 0;
        for (const RlShaderIndexEntry *a = RlShaderIndexFirstEnabled(shader->firstChild, &steps); a;
             a = RlShaderIndexNextEnabled(a, &steps))
            if (RlShaderIndexIsArgument(a) && a->name)
                names.push_back(a->name);
        return names;
    }
};

TEST_F(ShippedIndex, TheEnvironmentShadersArgumentsAreTheInterfacesOwn)
{
    RlShaderIndexState *ix = RlShaderIndex();
    ASSERT_NE(ix, nullptr);
    // The environment interface class's shaders, made as the session
    // manager makes them, answer every argument their entries name.
    std::vector<LtNat32> seen;
    for (LtNat32 n = 1; n < ix->size; ++n) {
        const RlShaderIndexEntry *e = RlShaderIndexEntryGet(n);
        if (!e || e->type != kRlShidxShader || !e->name || ClassOf(e) != kEnvironmentInterface)
            continue;
        LtShader shader = LiInterfaceCreate(kEnvironmentInterface, e->name);
        ASSERT_NE(shader, nullptr) << e->name;
        const std::vector<std::string> names = Arguments(e);
        for (const std::string &name : names) {
            LtData value{};
            EXPECT_EQ(LiShaderGetArg(shader, name.c_str(), &value), 0u)
                << "index " << n << " \"" << e->name << "\": \"" << name << "\"";
        }
        // Six faces of an image and a file name each; the fixed map's
        // centre and size.
        const size_t expected = n == kRlShidxFixedCubeMap ? 14 : n == kRlShidxInfiniteCubeMap ? 12 : 0;
        EXPECT_EQ(names.size(), expected) << e->name;
        LiShaderDestroy(shader);
        seen.push_back(n);
    }
    EXPECT_EQ(seen, (std::vector<LtNat32>{kRlShidxFixedCubeMap, kRlShidxInfiniteCubeMap, 1564}));
}

// The session's own layout shaders answer every argument their entries
// name, so a texture-space entity's layout set through its index numbers
// reaches the shader.
TEST_F(ShippedIndex, TheSessionsLayoutShadersArgumentsAreTheirOwn)
{
    const struct
    {
        LtNat32 index;
        const char *name;
        size_t arguments;
    } shaders[] = {{1209, "st layout", 9}, {1225, "concatenate", 2}};
    for (const auto &s : shaders) {
        SCOPED_TRACE(s.name);
        const RlShaderIndexEntry *e = RlShaderIndexEntryGet(s.index);
        ASSERT_NE(e, nullptr);
        ASSERT_STREQ(e->name, s.name);
        LtShader shader = LiShaderCreate(0x50005, s.name);
        ASSERT_NE(shader, nullptr);
        const std::vector<std::string> names = Arguments(e);
        EXPECT_EQ(names.size(), s.arguments);
        for (const std::string &name : names) {
            LtData value{};
            EXPECT_EQ(LiShaderGetArg(shader, name.c_str(), &value), 0u) << "\"" << name << "\"";
        }
        LiShaderDestroy(shader);
    }
}

} // namespace
