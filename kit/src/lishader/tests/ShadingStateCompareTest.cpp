// Primitive shading-state comparison over stored model states: the
// material the states hold for the primitive's tag (copied by the
// materials class from the render list), the primitives'
// transforms and the items' shaders, by first difference and as a mask.
#include "ModelStateFixture.h"
#include "sh_state.h"

#include <functional>
#include <vector>

// The tag and transform of the test's primitives (the module that keeps
// the transform is not linked here). The program wraps the tags module's
// LiPrimitiveGetTag: the test's polygons answer their placing's tag, others
// the real one.
extern "C" LtNat32 __real_LiPrimitiveGetTag(_LtPrimitive *primitive) __attribute__((weak));
extern "C" LtNat32 __wrap_LiPrimitiveGetTag(_LtPrimitive *primitive)
{
    auto found = TestPrimitivePlacings().find(primitive);
    if (found != TestPrimitivePlacings().end())
        return found->second.tag;
    return __real_LiPrimitiveGetTag ? __real_LiPrimitiveGetTag(primitive) : 0;
}

extern "C" _LtTransform *LiPrimitiveGetTransform(_LtPrimitive *primitive)
{
    auto found = TestPrimitivePlacings().find(primitive);
    return found == TestPrimitivePlacings().end() ? nullptr : found->second.transform;
}

namespace
{

// Over the materials class's own callbacks: the states hold copies of the
// materials of the render list's primitives.
class ShadingStateCompareTest : public ModelStateShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        TestRenderList() = nullptr;
    }
    void TearDown() override
    {
        ReleaseStates();
        TestRenderList() = nullptr;
        for (LtMaterial m : materials)
            LiMaterialDestroy(m);
        ShadingTest::TearDown();
    }
    // A material of id with a "plain" colour shader of this red.
    LtMaterial Material(LtNat32 id, double red)
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        materials.push_back(m);
        LtShader colour = LiShaderCreate(kRlColourClass, "plain");
        LtData c{};
        c.type = LtTypeColour;
        c.value.v[0] = red;
        EXPECT_EQ(LiShaderSetArg(colour, "colour", &c), 0u);
        EXPECT_EQ(LiMaterialSetShader(m, colour), 0u);
        LiShaderDestroy(colour);
        EXPECT_EQ(LiMaterialSetId(m, id), 0u);
        return m;
    }
    // The render list of these primitives, stored into a new state.
    LtModelState StoredScene(std::vector<TestPrimitive> primitives)
    {
        std::vector<RlGenericReference> ring(primitives.size());
        for (size_t i = 0; i < primitives.size(); ++i)
            ring[i] = {&ring[(i + 1) % ring.size()], primitives[i].Primitive()};
        TestRenderList() = &ring.back();
        LtModelState s = Stored();
        TestRenderList() = nullptr;
        return s;
    }
    std::vector<LtMaterial> materials;
};

// A shading-state object of a state, as the model-state callbacks hand
// one over: held by a class instance of that state.
struct StateObject
{
    _LtModelStateClass instance{};
    _LtModelStateObject object{};
    RlPrimitiveShadingItem item{};
    StateObject(LtModelState state, TestPrimitive *primitive, LtShader shader)
    {
        instance.owner = state;
        object.owner = &instance;
        object.item = &item;
        item.primitive = primitive->Primitive();
        item.shader = shader;
    }
};

struct Answer
{
    LtStatus status;
    LtNat32 type, value;
    bool operator==(const Answer &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Answer &a)
{
    return out << std::hex << "{0x" << a.status << ", " << std::dec << a.type << ", 0x" << std::hex << a.value
               << "}";
}

Answer Compare(StateObject &a, StateObject &b, LtNat32 mode)
{
    LtData out{};
    out.type = 0xFFFF;
    LtStatus status = RlPrimitiveShadingStateCompare(&a.object, &b.object, mode, &out);
    return {status, out.type, out.value.n32};
}

} // namespace

TEST_F(ShadingStateCompareTest, EachDifferenceIsFoundAndOnlyTheMaskModeRunsEveryTest)
{
    LtMaterial seven = Material(70, 1), eight = Material(80, 1), redder = Material(80, 0.5);
    LtModelState before = StoredScene({{7, nullptr, seven}, {8, nullptr, eight}});
    LtModelState after = StoredScene({{7, nullptr, seven}, {8, nullptr, redder}});
    LtShader plain = Made(kRlColourClass, "plain"), same = Made(kRlColourClass, "plain");
    LtShader other = Made(kRlColourClass, "logged colour");
    _LtTransform *moved = reinterpret_cast<_LtTransform *>(&plain);
    TestPrimitive kept{7, nullptr}, changed{8, nullptr}, placed{7, moved};
    struct
    {
        const char *what;
        TestPrimitive *first, *second;
        LtShader firstShader, secondShader;
        LtNat32 firstAnswer, mask;
    } const cases[] = {
        {"nothing changed", &kept, &kept, plain, same, 0x50000, 0},
        {"no shaders on either side", &kept, &kept, nullptr, nullptr, 0x50000, 0},
        {"the material of the tag", &changed, &changed, plain, same, 0x50001, 0x1},
        {"a transform on one side", &kept, &placed, plain, same, 0x50001, 0x4},
        {"another shader", &kept, &kept, plain, other, 0x50001, 0x2},
        {"a shader on one side", &kept, &kept, plain, nullptr, 0x50001, 0x2},
        {"all three", &changed, &placed, plain, other, 0x50001, 0x7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StateObject a(before, c.first, c.firstShader), b(after, c.second, c.secondShader);
        for (LtNat32 mode : {0u, 0x50000u, 0x50005u})
            EXPECT_EQ(Compare(a, b, mode), (Answer{0, LtTypeEnum, c.firstAnswer})) << mode;
        EXPECT_EQ(Compare(a, b, 0x50090), (Answer{0, LtTypeBitfield, c.mask}));
    }
}

TEST_F(ShadingStateCompareTest, ObjectsWithoutAStateAndRefusedModes)
{
    LtModelState state = StoredScene({{7, nullptr, Material(70, 1)}});
    TestPrimitive p{7, nullptr};
    StateObject held(state, &p, nullptr), loose(nullptr, &p, nullptr);
    EXPECT_EQ(Compare(loose, held, 0x50000), (Answer{0x40000012, LtTypeEnum, 0x50000}));
    EXPECT_EQ(Compare(loose, loose, 0x50090), (Answer{0x40000012, LtTypeEnum, 0x50000}));
    EXPECT_EQ(Compare(held, loose, 0x50000), (Answer{0x40000012, LtTypeEnum, 0x50001}));
    for (LtNat32 mode : {0x50001u, 0x50087u, 0x50091u})
        EXPECT_EQ(Compare(held, held, mode), (Answer{0x40000012, LtTypeEnum, 0x50005})) << mode;
    EXPECT_EQ(RlPrimitiveShadingStateCompare(&held.object, &held.object, 0x50000, nullptr), 0x20000012u);
}

TEST_F(ShadingStateCompareTest, AStateThatCannotBeComparedAnswersFailed)
{
    LtModelState stored = StoredScene({{7, nullptr, Material(70, 1)}});
    // A state made but never stored cannot be compared.
    LtModelState unstored = LiModelStateCreate();
    ASSERT_NE(unstored, nullptr);
    states.push_back(unstored);
    TestPrimitive p{7, nullptr};
    StateObject a(stored, &p, nullptr), b(unstored, &p, nullptr);
    RecordDiagnostics();
    EXPECT_EQ(Compare(a, b, 0x50000), (Answer{0, LtTypeEnum, 0x50005}));
    EXPECT_EQ(Compare(a, b, 0x50090), (Answer{0, LtTypeBitfield, 0x1}));
}
