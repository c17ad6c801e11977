// The tests' prototype definitions land in the database as a constructor's
// would: registered under their class and name, with the arguments,
// defaults, flags, versions and uniforms given.
#include "ShaderDbFixture.h"
#include "TestShaders.h"

#include <cstring>
#include <string>
#include <vector>

class TestShadersTest : public ShaderDbTest
{};

TEST_F(TestShadersTest, DefaultsAreRegisteredWithTheirArguments)
{
    ASSERT_EQ(TestShaderDefineDefaults(), 0u);
    // The expected value is held as a double whatever the type; the branches below compare it with
    // the member that the type uses.
    const struct Case
    {
        LtNat32 shaderClass;
        const char *name;
        const char *argument;
        LtNat32 type;
        double value;
    } cases[] = {
        {0x50001, "plain", "colour", LtTypeColour, 1},
        {0x50002, "plastic", "roughness", LtTypeFloat, 0.1},
        {0x50002, "matte", "specular factor", LtTypeFloat, 0.5},
        {0x50005, "auto axis", "scale", LtTypeFloat, 1},
        {0x50005, "st layout", "s scale", LtTypeFloat, 1},
        {0x50008, "sun", "intensity", LtTypeFloat, 1},
        {0x50008, "goniometric", "free", LtTypeBoolean, 0},
    };
    for (const Case &c : cases) {
        LtShader shader = LiShaderCreate(c.shaderClass, c.name);
        ASSERT_NE(shader, nullptr) << c.name;
        LtData value{};
        ASSERT_EQ(LiShaderGetArg(shader, c.argument, &value), 0u) << c.name;
        EXPECT_EQ(value.type, c.type) << c.name;
        // For a colour only the third component is compared. A boolean is compared as a whole
        // number, so the 0 of "free" becomes 0u.
        if (c.type == LtTypeColour)
            EXPECT_DOUBLE_EQ(value.value.v[2], c.value) << c.name;
        else if (c.type == LtTypeFloat)
            EXPECT_DOUBLE_EQ(value.value.d, c.value) << c.name;
        else
            EXPECT_EQ(value.value.n32, static_cast<LtNat32>(c.value)) << c.name;
        LiShaderDestroy(shader);
    }
    // Both classes have a prototype called "none" that takes no arguments, so the prototype is
    // looked up directly and no shader is made.
    for (LtNat32 shaderClass : {0x50003u, 0x50004u}) {
        LtShaderPrototype none = RlShaderPrototypeFind(shaderClass, "none");
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(RlShaderPrototypeGetArgCount(none), 0u);
    }
    LtShader goniometric = LiShaderCreate(0x50008, "goniometric");
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    ASSERT_EQ(LiShaderEnquire(goniometric, &shaderClass, &name, &count, &names), 0u);
    // The names are counted from zero, so the last of the four is names[3].
    ASSERT_EQ(count, 4u);
    EXPECT_STREQ(names[3], "file name");
    LiShaderDestroy(goniometric);
    // A second definition of a registered class and name is refused, and
    // the first stays the one found.
    LtShaderPrototype plain = RlShaderPrototypeFind(0x50001, "plain");
    // The refused definition has no arguments while the first has one. Had it replaced the first,
    // the argument count below would read 0 and not 1.
    EXPECT_EQ(TestShaderDefine(0x50001, "plain", 1, {}), nullptr);
    EXPECT_EQ(RlShaderPrototypeFind(0x50001, "plain"), plain);
    EXPECT_EQ(RlShaderPrototypeGetArgCount(plain), 1u);
}

TEST_F(TestShadersTest, VersionsFlagsAndUniformsAreTheDefinitions)
{
    // Two arguments of which the second carries the flags 0x1 | 0x4, interface versions 1 and 2,
    // and two uniforms; each part is checked separately below.
    LtShaderPrototype p =
        TestShaderDefine(0x50001, "versioned", 2,
                         {{"shown", LtTypeFloat, Real(0.25)}, {"hidden", LtTypeFloat, Real(0.5), 0x1 | 0x4}},
                         {1, 2}, {"u_scale", "u_bias"});
    ASSERT_NE(p, nullptr);
    LtData version{};
    ASSERT_EQ(LiShaderPrototypeEnquire(p, 0x9B0003, nullptr, &version), 0u);
    EXPECT_EQ(version.value.n32, 2u) << "the latest interface is current";
    for (LtNat32 v : {1u, 2u}) {
        RlCollection *face = nullptr;
        EXPECT_EQ(RlShaderPrototypeInterfaceAtVersion(p, v, &face), 0u) << v;
        EXPECT_NE(face, nullptr) << v;
    }
    LtShader shader = LiShaderCreate(0x50001, "versioned");
    ASSERT_NE(shader, nullptr);
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    ASSERT_EQ(LiShaderEnquire(shader, &shaderClass, &name, &count, &names), 0u);
    ASSERT_EQ(count, 1u) << "the hidden argument is not listed";
    EXPECT_STREQ(names[0], "shown");
    LtData hidden{};
    // Being hidden only keeps the argument out of the listing: asked for by name it is still
    // found, with its default of 0.5.
    EXPECT_EQ(LiShaderGetArg(shader, "hidden", &hidden), 0u);
    EXPECT_DOUBLE_EQ(hidden.value.d, 0.5);
    // The call hands over a list that the caller has to release with RlUniformListFree.
    RlParameter **uniforms = nullptr;
    LtNat32 uniformCount = 0;
    ASSERT_EQ(RlShaderUniformsCollect(shader, 0, &uniforms, &uniformCount), 0u);
    EXPECT_EQ(uniformCount, 2u);
    RlUniformListFree(uniforms);
    LiShaderDestroy(shader);
}

namespace
{

// The entries are plain functions with no place for a test's state, so they share this list. It
// lives as long as the program, and a test must clear it before relying on its contents.
std::vector<std::string> &EntriesCalled()
{
    static std::vector<std::string> called;
    return called;
}

// The text noted also tells whether instance data arrived, so one comparison of the list checks
// order and data together.
LtStatus ResetEntry(void *data)
{
    EntriesCalled().push_back(data ? "reset" : "reset without data");
    return 0;
}

// Answers a value other than 0 on purpose: the test can then see that LiShaderPrerender passes the
// entry's status on and does not replace it with a 0 of its own.
LtStatus PrerenderEntry(void *data)
{
    EntriesCalled().push_back(data ? "prerender" : "prerender without data");
    return 0x20000000;
}

LtStatus PostrenderEntry(void *data)
{
    EntriesCalled().push_back(data ? "postrender" : "postrender without data");
    return 0;
}

} // namespace

// The entries given are the prototype's compiled entries: the entry calls
// reach them with the instance's data and answer their status.
TEST_F(TestShadersTest, EntriesGivenAreCalledByTheEntryCalls)
{
    EntriesCalled().clear();
    // Each entry is given with its number: 4 is reached by LiShaderReset, 11 by LiShaderPrerender
    // and 13 by LiShaderPostrender.
    ASSERT_NE(TestShaderDefine(0x8C0001, "toon", 1, {}, {}, {},
                               {{4, reinterpret_cast<LtFunc>(ResetEntry)},
                                {11, reinterpret_cast<LtFunc>(PrerenderEntry)},
                                {13, reinterpret_cast<LtFunc>(PostrenderEntry)}}),
              nullptr);
    LtShader shader = LiShaderCreate(0x8C0001, "toon");
    ASSERT_NE(shader, nullptr);
    // Cleared again after the creation, so an entry called while the shader was being made would
    // not upset the expected list.
    EntriesCalled().clear();
    EXPECT_EQ(LiShaderReset(shader), 0u);
    EXPECT_EQ(LiShaderPrerender(shader), 0x20000000u);
    EXPECT_EQ(LiShaderPostrender(shader), 0u);
    EXPECT_EQ(EntriesCalled(), (std::vector<std::string>{"reset", "prerender", "postrender"}));
    LiShaderDestroy(shader);
}

// Plug-in prototypes stay out of the look-ups, keep their entry codes and
// go with the release unless something registered them since.
TEST_F(TestShadersTest, UnregisteredPrototypesKeepTheirCodesAndGoWithTheRelease)
{
    // Registered as version 3; the plug-in prototype below has the same class and name but version
    // 5, so the version tells which of the two answered.
    ASSERT_NE(TestShaderDefine(0x50001, "wood", 3, {}), nullptr);
    LtShaderPrototype registered = RlShaderPrototypeFind(0x50001, "wood");
    const TestEntryCodes codes = {{{3, 1}, 0x501}, {{3, 2}, 0x502}, {{4, 3}, 0x503}};
    LtShaderPrototype plugged = TestShaderPrototypeMake(0x50001, "wood", 5, codes);
    ASSERT_NE(plugged, nullptr);
    EXPECT_NE(plugged, registered);
    EXPECT_EQ(RlShaderPrototypeFind(0x50001, "wood"), registered);
    // The codes come back exactly as given, and the registered namesake has none: they belong to
    // the one prototype, not to the class and name.
    EXPECT_EQ(TestShaderEntryCodes(plugged), codes);
    EXPECT_TRUE(TestShaderEntryCodes(registered).empty());
    LtData version{};
    ASSERT_EQ(LiShaderPrototypeEnquire(plugged, 0x9B0003, nullptr, &version), 0u);
    EXPECT_EQ(version.value.n32, 5u);

    LtShaderPrototype fresh = TestShaderPrototypeMake(0x50002, "fresh", 2);
    ASSERT_NE(fresh, nullptr);
    // A prototype that was only made is unknown to the database until it is registered on the next
    // line.
    EXPECT_EQ(RlShaderPrototypeExists(0x50002, "fresh"), 0);
    ASSERT_EQ(LiShaderPrototypeRegister(fresh), 0u);
    // "wood" 5 is destroyed; "fresh", registered since, stays the
    // database's.
    TestShaderPrototypesRelease();
    EXPECT_EQ(RlShaderPrototypeFind(0x50002, "fresh"), fresh);
    EXPECT_EQ(RlShaderPrototypeFind(0x50001, "wood"), registered);
    // Creating a shader from it shows that the prototype is still whole after the release, not
    // just still listed.
    LtShader shader = LiShaderCreate(0x50002, "fresh");
    EXPECT_NE(shader, nullptr);
    LiShaderDestroy(shader);
}

// The live count follows creation, copies, replacement and destruction.
TEST_F(TestShadersTest, LiveShadersAreCounted)
{
    ASSERT_EQ(TestShaderDefineDefaults(), 0u);
    // Other shaders may already have been counted, so the checks below use only differences from
    // these two numbers.
    const int live = TestShadersLive(), made = TestShadersMade();
    LtShader plastic = LiShaderCreate(0x50002, "plastic");
    LtShader copy = LiShaderCopy(plastic);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(TestShadersLive(), live + 2);
    // Replacing ends one instance and makes another: the live count stays at live + 2, but the
    // made count goes up by one.
    ASSERT_EQ(LiShaderReplace(copy, "matte"), 0u);
    EXPECT_EQ(TestShadersLive(), live + 2);
    // With two references the first destruction only takes one away; the second ends the shader.
    EXPECT_EQ(LiShaderIncrementReferenceCount(plastic), 2u);
    LiShaderDestroy(plastic);
    EXPECT_EQ(TestShadersLive(), live + 2) << "one reference is left";
    LiShaderDestroy(plastic);
    LiShaderDestroy(copy);
    EXPECT_EQ(TestShadersLive(), live);
    // Three were made: plastic, its copy, and the "matte" that replaced the copy. The added
    // reference made none.
    EXPECT_EQ(TestShadersMade(), made + 3);
}

// The start-time module defines what a fixture set, once per start, and
// forgets it when the kit terminates.
TEST_F(TestShadersTest, TheStartModuleDefinesAsTheKitStarts)
{
    // The kit is taken down first, because the function set below is only used when the kit
    // starts.
    ASSERT_EQ(LiSystemTerminate(), 0u);
    int runs = 0;
    // The function refers to the local variable runs, so it must not outlive this test. The
    // termination at the end drops it.
    TestShadersAtStart() = [&runs] {
        ++runs;
        TestShaderDefine(0x8C0006, "camera", 1, {});
    };
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryShaderDatabase), 0u);
    // Installed after the shader database, in which its start defines the prototypes.
    ASSERT_EQ(LiInstallModule(TestShaderModuleEntry), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    EXPECT_EQ(runs, 1);
    EXPECT_STREQ(RlShaderClassName(0x8C0006), "test class") << "the class is made first";
    LtShader camera = LiShaderCreate(0x8C0006, "camera");
    EXPECT_NE(camera, nullptr);
    LiShaderDestroy(camera);
    ASSERT_EQ(LiSystemStart(), 0u);
    EXPECT_EQ(runs, 1) << "a second start defines nothing more";
    ASSERT_EQ(LiSystemTerminate(), 0u);
    // An empty function tests as false, so the next start would define nothing.
    EXPECT_FALSE(TestShadersAtStart());
}
