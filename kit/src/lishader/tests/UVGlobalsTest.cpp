// Whether a primitive's shading needs the surface parameters "u" and "v":
// through its colour and reflectance shaders and the shaders under them,
// and through its texture space at each shading method.
#include "ScenePrimitivesFixture.h"
#include "ShadingFixture.h"

#include <functional>

namespace
{

// Registers a set of fake shader definitions, puts shaders made from them on a material or a
// texture space, and compares the mask that LiShadingRequiresUVGlobals returns for a polygon: 0,
// 0x80 or 0x180. SetUp registers the definitions first, because the tests make their shaders from
// them by class and name. Each case then swaps a new material into the shared `material` member,
// sets the shading method on the shared context and calls Required, which reads both. One test
// bypasses primitives and asks RlShaderUsesUVDeep about linked shaders directly.
class UVGlobalsTest : public GeometryShadingTest
{
protected:
    void SetUp() override
    {
        // The qualified call runs ShadingTest's own set-up and no override in between; TearDown
        // ends with the matching call.
        ShadingTest::SetUp();
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        // A shader-typed value with a null pointer. It is the default for "layer", so a layered
        // shader begins with an empty layer until Layered sets one.
        LtData noShader{};
        noShader.type = LtTypeShader;
        // `globals` lists the names a shader declares it reads; word0 and word4 become words 0 and
        // 4 of its default flags. "u colour" and "u colour alone" differ only in word4 (0x10
        // against 0), so their different answers, 0x180 and 0, come from that word alone.
        struct
        {
            LtNat32 shaderClass;
            const char *name;
            std::vector<const char *> globals;
            LtNat32 word0, word4;
            bool layered;
        } const made[] = {
            {kRlColourClass, "u colour", {"u"}, 0, 0x10, false},
            {kRlColourClass, "u colour alone", {"u"}, 0, 0, false},
            {kRlColourClass, "v layer", {"v"}, 0, 0, false},
            {kRlColourClass, "flat layer", {"Co"}, 0, 0, false},
            {kRlColourClass, "layered", {}, 0, 0x10, true},
            {kRlReflectanceClass, "layered reflectance", {}, 0, 0x10, true},
            {kRlReflectanceClass, "texture-data reflectance", {}, 3, 0, false},
            {kRlDisplacementClass, "texture-data displacement", {}, 1, 0, false},
            {kRlDisplacementClass, "other displacement", {}, 2, 0, false},
            {kRlTextureSpaceClass, "u space", {"u"}, 0, 0, false},
            {kRlTextureSpaceClass, "v space", {"v"}, 0, 0, false},
            {kRlTextureSpaceClass, "st space", {"s", "t"}, 0, 0, false},
        };
        // An ASSERT failure in the loop leaves SetUp at once, and the message names the definition
        // that was refused.
        for (const auto &m : made) {
            FakeShaderDefinition d{.shaderClass = m.shaderClass, .name = m.name, .entries = {{4, reset}}};
            d.globals = m.globals;
            d.defaultFlags[0] = m.word0;
            d.defaultFlags[4] = m.word4;
            if (m.layered)
                d.arguments = {{"layer", noShader}};
            ASSERT_EQ(FakeShaderConstruct(d), 0u) << m.name;
        }
        material = LiMaterialCreate();
        ASSERT_NE(material, nullptr);
    }
    void TearDown() override
    {
        // The tests leave the last method they tried on the context, so it goes back to 0. The
        // scene is cleared before the material is destroyed because its primitives were made with
        // that material.
        context->shadingMethod = 0;
        scene.Clear();
        LiMaterialDestroy(material);
        ShadingTest::TearDown();
    }

public:
    using ShadingTest::Made;
    // A shader of the class whose "layer" argument is the given shader.
    LtShader Layered(const char *name, LtShader layer)
    {
        // The name is tried as a colour shader first and then as a reflectance shader, so one
        // helper serves both classes. "layered reflectance" is registered only as a reflectance,
        // so its first lookup gives null and the second finds it.
        LtShader s = Made(kRlColourClass, name);
        if (!s)
            s = Made(kRlReflectanceClass, name);
        LtData value{};
        value.type = LtTypeShader;
        // A null layer is accepted and leaves the argument empty; the "empty layer" case and the
        // loop test depend on that.
        value.value.ptr = layer;
        EXPECT_EQ(LiShaderSetArg(s, "layer", &value), 0u);
        return s;
    }
    LtNat32 Required(LtShader space = nullptr)
    {
        // Uses whatever `material` holds at the time of the call, which is why the tests swap
        // materials instead of passing one in. A null space stands for a primitive without a
        // texture space.
        return LiShadingRequiresUVGlobals(scene.Primitive(LI_PRIM_TYPE_POLYGON, material, space));
    }
    LtMaterial material = nullptr;
    ScenePrimitives scene;
};

} // namespace

TEST_F(UVGlobalsTest, ColourAndReflectanceShadersThatPassArgumentsOnAreLookedInto)
{
    // The shaders are given as functions so that each case makes its own when it runs. A nullptr
    // entry is an empty std::function, which tests false below and leaves that shader of the
    // material at its default.
    struct
    {
        const char *what;
        std::function<LtShader(UVGlobalsTest &)> colour, reflectance;
        LtNat32 expected;
    } const cases[] = {
        {"the material's defaults", nullptr, nullptr, 0},
        {"a colour shader reading u", [](UVGlobalsTest &t) { return t.Made(kRlColourClass, "u colour"); },
         nullptr, 0x180},
        {"one reading u without passing arguments on",
         [](UVGlobalsTest &t) { return t.Made(kRlColourClass, "u colour alone"); }, nullptr, 0},
        {"a layer reading v",
         [](UVGlobalsTest &t) { return t.Layered("layered", t.Made(kRlColourClass, "v layer")); }, nullptr,
         0x180},
        {"a layer two deep reading v",
         [](UVGlobalsTest &t) {
             return t.Layered("layered", t.Layered("layered", t.Made(kRlColourClass, "v layer")));
         },
         nullptr, 0x180},
        {"a layer reading neither",
         [](UVGlobalsTest &t) { return t.Layered("layered", t.Made(kRlColourClass, "flat layer")); }, nullptr,
         0},
        {"an empty layer", [](UVGlobalsTest &t) { return t.Layered("layered", nullptr); }, nullptr, 0},
        {"a reflectance layer reading v", nullptr,
         [](UVGlobalsTest &t) { return t.Layered("layered reflectance", t.Made(kRlColourClass, "v layer")); },
         0x180},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LtMaterial fresh = LiMaterialCreate();
        ASSERT_NE(fresh, nullptr);
        // After this swap `material` is the new one that Required will use and `fresh` keeps the
        // fixture's. The swap at the end of the case reverses it, so the new material is destroyed
        // here and the fixture's is left for TearDown.
        std::swap(fresh, material);
        if (c.colour) {
            ASSERT_EQ(LiMaterialSetShader(material, c.colour(*this)), 0u);
        }
        if (c.reflectance) {
            ASSERT_EQ(LiMaterialSetShader(material, c.reflectance(*this)), 0u);
        }
        // One expected mask serves methods 1, 2 and 3: needs that come from the colour and
        // reflectance shaders do not vary with the method, unlike those of a texture space.
        for (LtInt32 method : {1, 2, 3}) {
            context->shadingMethod = method;
            EXPECT_EQ(Required(), c.expected) << method;
        }
        std::swap(fresh, material);
        LiMaterialDestroy(fresh);
    }
}

TEST_F(UVGlobalsTest, AShaderGraphThatLoopsIsWalkedOnce)
{
    // Two steps are needed to close the ring: b can be given a when it is made, but a must exist
    // before b can be put under it.
    LtShader a = Layered("layered", nullptr), b = Layered("layered", a);
    LtData value{};
    value.type = LtTypeShader;
    value.value.ptr = b;
    ASSERT_EQ(LiShaderSetArg(a, "layer", &value), 0u);
    // Neither shader reads u or v, so the walk a, b, a must notice that it is back at the start
    // and end with 0. The answer here is a plain 0 or 1, not the mask.
    EXPECT_EQ(RlShaderUsesUVDeep(a), 0u);
    // The loop's way out reads v.
    LtShader c = Layered("layered", Made(kRlColourClass, "v layer"));
    value.value.ptr = c;
    ASSERT_EQ(LiShaderSetArg(a, "layer", &value), 0u);
    value.value.ptr = a;
    ASSERT_EQ(LiShaderSetArg(b, "layer", &value), 0u);
    // From b the walk now goes through a and c to "v layer", three steps down, and the v found
    // there gives 1.
    EXPECT_EQ(RlShaderUsesUVDeep(b), 1u);
    // Break the loop so the shaders can be released.
    value.value.ptr = nullptr;
    ASSERT_EQ(LiShaderSetArg(a, "layer", &value), 0u);
}

TEST_F(UVGlobalsTest, ATextureSpaceReadingUOrVNeedsThemAtEveryMethodButTwo)
{
    LtShader u = Made(kRlTextureSpaceClass, "u space"), v = Made(kRlTextureSpaceClass, "v space");
    LtShader st = Made(kRlTextureSpaceClass, "st space");
    // At method 2 a space reading u needs 0x80 only. A displacement whose flag word 0 is 1, or a
    // reflectance whose word 0 is 3, raises that to 0x180, while a displacement with 2 there
    // leaves it at 0x80. Reading s and t alone gives 0.
    struct
    {
        const char *what;
        LtShader space;
        LtInt32 method;
        const char *displacement, *reflectance;
        LtNat32 expected;
    } const cases[] = {
        {"u at method 3", u, 3, nullptr, nullptr, 0x180},
        {"v at method 1", v, 1, nullptr, nullptr, 0x180},
        {"u at method 2", u, 2, nullptr, nullptr, 0x80},
        {"u at method 2, displacement needing texture data", u, 2, "texture-data displacement", nullptr,
         0x180},
        {"u at method 2, reflectance needing texture data", u, 2, nullptr, "texture-data reflectance", 0x180},
        {"u at method 2, another displacement", u, 2, "other displacement", nullptr, 0x80},
        {"s and t only", st, 3, nullptr, nullptr, 0},
        {"no texture space", nullptr, 3, nullptr, nullptr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LtMaterial fresh = LiMaterialCreate();
        ASSERT_NE(fresh, nullptr);
        std::swap(fresh, material);
        if (c.displacement) {
            ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlDisplacementClass, c.displacement), 0u);
        }
        if (c.reflectance) {
            ASSERT_EQ(LiMaterialSetShaderByPrototype(material, kRlReflectanceClass, c.reflectance), 0u);
        }
        // The method has to be on the context before Required runs, since the mask for a texture
        // space depends on it.
        context->shadingMethod = c.method;
        EXPECT_EQ(Required(c.space), c.expected);
        std::swap(fresh, material);
        LiMaterialDestroy(fresh);
    }
    // A null primitive is accepted and needs nothing.
    EXPECT_EQ(LiShadingRequiresUVGlobals(nullptr), 0u);
}
