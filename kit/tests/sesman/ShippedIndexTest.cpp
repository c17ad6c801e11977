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
#include "sn_api.h"
#include "sn_shidx.h"
#include "ss_entry.h"
#include "ss_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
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
constexpr LtNat32 kFixedCrossMap = 1850;

class ShippedIndex : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject,
              LiEntryIOManager, LiEntryDriver, LiEntryDriverJPG, LiEntryPolygons, LiEntryGeometry,
              LiEntryTransforms, LiEntryView, LiEntryVirtualMachine, LiEntryShader, LiEntrySuperLiteShaders,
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
        // Six faces of an image and a file name each; the fixed cube map's
        // centre and size; the cross and sphere maps' image and file name,
        // with the fixed cross map's centre and size.
        const size_t expected = n == kRlShidxFixedCubeMap      ? 14
                                : n == kRlShidxInfiniteCubeMap ? 12
                                : n == kFixedCrossMap          ? 4
                                : n == 1564                    ? 0
                                                               : 2;
        EXPECT_EQ(names.size(), expected) << e->name;
        LiShaderDestroy(shader);
        seen.push_back(n);
    }
    EXPECT_EQ(seen, (std::vector<LtNat32>{kRlShidxFixedCubeMap, kRlShidxInfiniteCubeMap, 1564, kFixedCrossMap,
                                          1856, 1860}));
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
    } shaders[] = {{1209, "st layout", 11}, {1225, "concatenate", 2}};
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

// Every shader the kit's own constructors register, by the class its
// entities ask for (an interface shader by its interface class).
struct KitShader
{
    LtNat32 shaderClass;
    const char *name;
};
constexpr LtNat32 kColour = 0x50001, kReflectance = 0x50002, kTransparency = 0x50003, kDisplacement = 0x50004,
                  kTextureSpace = 0x50005, kForeground = 0x50006, kBackground = 0x50007, kLight = 0x50008,
                  kTone = 0x5000C, kRenderStyle = 0x8C0001, kView = 0x8C0006;
const KitShader kKitShaders[] = {
    {kColour, "plain"},
    {kColour, "wrapped image"},
    {kColour, "wrapped filtered image"},
    {kColour, "wood"},
    {kColour, "oak"},
    {kColour, "pine"},
    {kColour, "maple"},
    {kColour, "cherry"},
    {kColour, "birch"},
    {kColour, "granite"},
    {kColour, "wrapped wood floor"},
    {kColour, "wrapped oak floor"},
    {kColour, "wrapped pine floor"},
    {kColour, "wrapped maple floor"},
    {kColour, "wrapped cherry floor"},
    {kColour, "wrapped birch floor"},
    {kColour, "decal"},
    {kColour, "wrapped brick"},
    {kColour, "wrapped brick bonds"},
    {kColour, "wrapped textured brick"},
    {kColour, "wrapped checker"},
    {kColour, "wrapped grid"},
    {kColour, "wrapped s stripe"},
    {kColour, "wrapped t stripe"},
    {kColour, "wrapped diagonal"},
    {kColour, "wrapped polka"},
    {kColour, "solid polka"},
    {kColour, "wrapped roof tiles"},
    {kColour, "cubes"},
    {kColour, "chrome"},
    {kColour, "base"},
    {kColour, "solid clouds"},
    {kColour, "simple wood"},
    {kColour, "marble"},
    {kColour, "blue marble"},
    {kReflectance, "constant"},
    {kReflectance, "matte"},
    {kReflectance, "metal"},
    {kReflectance, "phong"},
    {kReflectance, "plastic"},
    {kReflectance, "shadow catcher"},
    {kReflectance, "dielectric"},
    {kReflectance, "conductor"},
    {kReflectance, "wrapped mirror map"},
    {kReflectance, "environment"},
    {kReflectance, "decal"},
    {kReflectance, "chrome 2D"},
    {kReflectance, "base"},
    {kTransparency, "none"},
    {kTransparency, "plain"},
    {kTransparency, "plain coverage"},
    {kTransparency, "wrapped square"},
    {kTransparency, "wrapped grid"},
    {kTransparency, "wrapped checker"},
    {kTransparency, "eroded"},
    {kTransparency, "base"},
    {kTransparency, "wrapped mask"},
    {kTransparency, "wrapped image"},
    {kDisplacement, "none"},
    {kDisplacement, "wrapped tread plate"},
    {kDisplacement, "wrapped knurl"},
    {kDisplacement, "wrapped dimple"},
    {kDisplacement, "wrapped bump map"},
    {kDisplacement, "wrapped height map"},
    {kDisplacement, "wrapped rough"},
    {kDisplacement, "rough"},
    {kDisplacement, "casting"},
    {kTextureSpace, "arbitrary plane"},
    {kTextureSpace, "auto axis"},
    {kTextureSpace, "concatenate"},
    {kTextureSpace, "cylindrical"},
    {kTextureSpace, "layout"},
    {kTextureSpace, "local auto axis"},
    {kTextureSpace, "spherical"},
    {kTextureSpace, "st layout"},
    {kTextureSpace, "transformation"},
    {kTextureSpace, "uv"},
    {kTextureSpace, "uv layout"},
    {kTextureSpace, "x plane"},
    {kTextureSpace, "y plane"},
    {kTextureSpace, "z plane"},
    {kForeground, "none"},
    {kForeground, "ground fog"},
    {kForeground, "fog light"},
    {kForeground, "snow"},
    {kForeground, "fog"},
    {kForeground, "depth cue"},
    {kBackground, "graduated"},
    {kBackground, "image"},
    {kBackground, "none"},
    {kBackground, "plain"},
    {kBackground, "environment"},
    {kBackground, "two planes"},
    {kBackground, "ray cube"},
    {kBackground, "mixed"},
    {kBackground, "clouds"},
    {kBackground, "scaled image"},
    {kLight, "ambient"},
    {kLight, "sun"},
    {kLight, "distant"},
    {kLight, "eye"},
    {kLight, "point"},
    {kLight, "spot"},
    {kLight, "projector"},
    {kTone, "scale"},
    {kRenderStyle, "vector"},
    {kRenderStyle, "simple shaded"},
    {kRenderStyle, "photorealistic"},
    {kEnvironmentInterface, "fixed cube map"},
    {kEnvironmentInterface, "infinite cube map"},
    {kEnvironmentInterface, "fixed cross map"},
    {kEnvironmentInterface, "infinite cross map"},
    {kEnvironmentInterface, "sphere map"},
    {kEnvironmentInterface, "none"},
    {kView, "general view"},
    {kView, "matrix view"},
    {kView, "opengl view"},
    {kView, "pinhole view"},
};

bool IsInterfaceClass(LtNat32 shaderClass)
{
    return (shaderClass & 0xFFFF0000u) == 0x8C0000u;
}

// The arguments a shader's prototype offers an editor (those not marked
// "not indexed"), by name with their kit types.
std::map<std::string, LtNat32> PrototypeArguments(LtShader shader)
{
    std::map<std::string, LtNat32> out;
    LtData parameters{};
    if (LiShaderPrototypeEnquire(LiShaderGetShaderPrototype(shader), 0x9B0004, nullptr, &parameters) != 0 ||
        !parameters.value.ptr)
        return out;
    auto *collection = static_cast<RlCollection *>(parameters.value.ptr);
    LtNat32 count = 0;
    LiCollectionGetCount(collection, 0, &count);
    for (LtNat32 i = 0; i < count; ++i) {
        void *element = nullptr;
        if (LiCollectionGetElement(collection, 0, i, &element) != 0 || !element)
            continue;
        LtData flags{}, type{}, name{};
        LiParameterEnquire(static_cast<RlParameter *>(element), 0, &flags);
        LiParameterEnquire(static_cast<RlParameter *>(element), 1, &type);
        LiParameterEnquire(static_cast<RlParameter *>(element), 2, &name);
        if (!(flags.value.n32 & 4) && name.value.str)
            out[name.value.str] = type.value.n32;
    }
    return out;
}

// The values of an enumeration or bit-field argument's definition, as
// enabled value entries give them.
std::vector<LtNat32> DefinitionValues(const RlShaderIndexEntry *argument)
{
    std::vector<LtNat32> values;
    const RlShaderIndexEntry *d = RlShaderIndexEntryGet(argument->data.value.n32);
    if (!d || d->type != kRlShidxEnumDef)
        return values;
    LtNat32 steps = 0;
    for (const RlShaderIndexEntry *v = RlShaderIndexFirstEnabled(d->firstChild, &steps); v;
         v = RlShaderIndexNextEnabled(v, &steps))
        if (v->type == kRlShidxEnumValue)
            values.push_back(v->code);
    std::sort(values.begin(), values.end());
    return values;
}

// An enumeration's definition lists exactly the values the shader's own
// constraint accepts (of 0 to 256 and the definition's own), and a bit field's exactly the single
// bits it accepts, so an editor offers each choice the shader takes and
// none it refuses.
void ExpectTheShadersChoices(LtShader shader, const RlShaderIndexEntry *argument)
{
    SCOPED_TRACE(argument->name);
    RlParameter *p = LiShaderArgFindFromName(LiShaderGetShaderPrototype(shader), argument->name);
    ASSERT_NE(p, nullptr);
    LtData constraint{};
    // The allowed values are the parameter's first constraint; without
    // one every value is taken and there is nothing to match.
    ASSERT_EQ(LiParameterEnquire(p, 4, &constraint), 0u);
    if (!constraint.value.ptr)
        return;
    const bool bits = argument->type == kRlShidxBitfieldArg;
    // Every single bit, or the values 0 to 256 and any larger value the
    // definition lists (an angle of 270, say).
    std::vector<LtNat32> candidates;
    for (LtNat32 k = 0; k < (bits ? 32u : 257u); ++k)
        candidates.push_back(bits ? 1u << k : k);
    if (!bits)
        for (LtNat32 v : DefinitionValues(argument))
            if (v > 256)
                candidates.push_back(v);
    std::sort(candidates.begin(), candidates.end());
    std::vector<LtNat32> accepted;
    for (LtNat32 v : candidates) {
        const LtData value = RlDataNat32(v, bits ? LtTypeBitfield : LtTypeEnum);
        int valid = 0;
        ASSERT_EQ(LiParamConstraintCheckValue(static_cast<RlParamConstraint *>(constraint.value.ptr), &value,
                                              &valid),
                  0u);
        if (valid)
            accepted.push_back(v);
    }
    EXPECT_EQ(DefinitionValues(argument), accepted);
}

// The index finds every shader the kit makes by the shader itself, under a
// stable number (not one given at run time), and its entry lists exactly
// the shader's own arguments with their kit types, so an editor built from
// the index sets and reads every one of them.
TEST_F(ShippedIndex, EveryShaderTheKitMakesHasAnEntryWithItsOwnArguments)
{
    for (const KitShader &k : kKitShaders) {
        SCOPED_TRACE(k.name);
        LtShader shader = IsInterfaceClass(k.shaderClass) ? LiInterfaceCreate(k.shaderClass, k.name)
                                                          : LiShaderCreate(k.shaderClass, k.name);
        ASSERT_NE(shader, nullptr);
        const LtNat32 number = RlShaderGetIndex(shader) & 0xFFFF;
        EXPECT_NE(number, 0u);
        EXPECT_LT(number, kRlShidxFirstDefined) << "a number made at run time";
        const RlShaderIndexEntry *e = RlShaderIndexEntryGet(number);
        if (!e) {
            LiShaderDestroy(shader);
            continue;
        }
        EXPECT_STREQ(e->name, k.name);
        EXPECT_EQ(ClassOf(e), k.shaderClass);
        std::map<std::string, LtNat32> indexed;
        LtNat32 steps = 0;
        for (const RlShaderIndexEntry *a = RlShaderIndexFirstEnabled(e->firstChild, &steps); a;
             a = RlShaderIndexNextEnabled(a, &steps))
            if (RlShaderIndexIsArgument(a) && a->name)
                indexed[a->name] = RlShaderIndexArgumentKitType(a->type);
        EXPECT_EQ(indexed, PrototypeArguments(shader));
        steps = 0;
        for (const RlShaderIndexEntry *a = RlShaderIndexFirstEnabled(e->firstChild, &steps); a;
             a = RlShaderIndexNextEnabled(a, &steps))
            if (a->type == kRlShidxEnumArg || a->type == kRlShidxBitfieldArg)
                ExpectTheShadersChoices(shader, a);
        LiShaderDestroy(shader);
    }
}

// No class of the table has a shader the table leaves out, but for the
// stand-in that holds the data of a shader without a prototype.
TEST_F(ShippedIndex, TheTableListsEveryShaderOfItsClasses)
{
    for (LtNat32 shaderClass : {kColour, kReflectance, kTransparency, kDisplacement, kTextureSpace,
                                kForeground, kBackground, kLight, kTone}) {
        LtNat32 count = 0;
        const char *const *names = nullptr;
        ASSERT_EQ(LiShaderGetPrototypes(shaderClass, &count, &names), 0u);
        for (LtNat32 i = 0; i < count; ++i) {
            const std::string name = names[i];
            const bool listed =
                std::any_of(std::begin(kKitShaders), std::end(kKitShaders), [&](const KitShader &k) {
                    return k.shaderClass == shaderClass && name == k.name;
                });
            EXPECT_TRUE(listed || name == "unknown") << std::hex << shaderClass << " \"" << name << "\"";
        }
    }
}

// The shipped entries keep below the numbers the index gives itself: from
// 3500 to a "define" statement's entries, from 4000 to a prototype an
// application announces or a plug-in's shader. An entry numbered among
// them took the number of the first one made so, which then could not be
// added.
TEST_F(ShippedIndex, EveryShippedEntryIsNumberedBelowTheNumbersTheIndexGives)
{
    RlShaderIndexState *ix = RlShaderIndex();
    ASSERT_NE(ix, nullptr);
    LtNat32 shipped = 0;
    for (LtNat32 n = 1; n < ix->size; ++n)
        if (const RlShaderIndexEntry *e = RlShaderIndexEntryGet(n)) {
            ++shipped;
            EXPECT_LT(n, kRlShidxFirstDefined) << "\"" << (e->name ? e->name : "") << "\"";
        }
    EXPECT_GT(shipped, 1000u);
    EXPECT_EQ(ix->nextDefined, kRlShidxFirstDefined);
    EXPECT_EQ(ix->nextDynamic, kRlShidxFirstDynamic);
}

} // namespace
