// Primitive shading-state comparison over stored model states: the
// material the states hold for the primitive's tag, the primitives'
// transforms and the items' shaders, by first difference and as a mask.
#include "ModelStateFixture.h"
#include "sh_state.h"

#include <functional>
#include <vector>

extern "C" LtNat32 LiPrimitiveGetTag(_LtPrimitive *primitive)
{
    return reinterpret_cast<TestPrimitive *>(primitive)->tag;
}

extern "C" _LtTransform *LiPrimitiveGetTransform(_LtPrimitive *primitive)
{
    return reinterpret_cast<TestPrimitive *>(primitive)->transform;
}

namespace
{

class ShadingStateCompareTest : public ModelStateShadingTest
{};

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
        item.primitive = reinterpret_cast<_LtPrimitive *>(primitive);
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
    FakeModelState().live[kRlClassMaterials] = {{7, 70}, {8, 80}};
    LtModelState before = Stored();
    FakeModelState().live[kRlClassMaterials] = {{7, 70}, {8, 81}};
    LtModelState after = Stored();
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
    FakeModelState().live[kRlClassMaterials] = {{7, 70}};
    LtModelState state = Stored();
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
    FakeModelState().live[kRlClassMaterials] = {{7, 70}};
    LtModelState stored = Stored();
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
