// The constructor every shader of the set goes through, on declarations
// of a test's own: a class the database does not know, and a shader whose
// arguments all come from one version.
#include "SuperLiteFixture.h"
#include "st_cnstr.h"

namespace
{

using ConstructorTest = SuperLiteTest;

// The argument tables in both tests hold this range by address, so it has to outlive them;
// namespace scope gives it that lifetime.
const RlStRange kUnit = RlStBetween(0, 1);

} // namespace

// The declaration is complete, with arguments, a uniform and a prepare function, so the class
// number is what the refusal with 18 turns on. The test then looks for exactly one record under
// 226 and for no prototype left behind.
TEST_F(ConstructorTest, AnUnknownClassIsRefusedAndNothingIsKept)
{
    static const RlStArgument kArguments[] = {
        {.kind = RlStKind::Dictionary, .id = 10006},
        {.kind = RlStKind::Own,
         .id = 30,
         .name = "own",
         .fallback = RlDataReal(0.5, LtTypeFloat),
         .limits = &kUnit},
    };
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, 0x100}};
    EXPECT_EQ(RlStConstruct({.shaderClass = 0x123456,
                             .name = "classless",
                             .version = kRlVersion56,
                             .arguments = kArguments,
                             .uniforms = kUniforms,
                             .prepare = RlStNothing}),
              18u);
    EXPECT_EQ(RecordedWith(226).size(), 1u);
    EXPECT_EQ(Texts(1251), "classless|???");
    EXPECT_EQ(LiShaderPrototypeFindFromName(0x123456, "classless"), nullptr);
    // A shader constructed after it is unaffected.
    EXPECT_EQ(RlStConstruct(
                  {.shaderClass = 0x50001, .name = "after", .version = kRlVersion56, .prepare = RlStNothing}),
              0u);
    // The class is the only thing that has to be known here: this second declaration has neither
    // arguments nor uniforms and still gives a prototype.
    EXPECT_NE(LiShaderPrototypeFindFromName(0x50001, "after"), nullptr);
}

// Both arguments come from one version and neither name repeats, so the history collection is
// expected to be null, not empty. The uniform collection is null likewise, because the declaration
// gives none.
TEST_F(ConstructorTest, OneVersionMakesNoHistoriesAndAnOwnDefinitionKeepsItsLimits)
{
    static const RlStArgument kArguments[] = {
        {.kind = RlStKind::Dictionary, .id = 10006},
        {.kind = RlStKind::Own,
         .id = 30,
         .name = "own",
         .fallback = RlDataReal(0.5, LtTypeFloat),
         .limits = &kUnit},
    };
    ASSERT_EQ(RlStConstruct({.shaderClass = 0x50001,
                             .name = "one version",
                             .version = kRlVersion60,
                             .arguments = kArguments,
                             .prepare = RlStNothing}),
              0u);
    LtShaderPrototype p = LiShaderPrototypeFindFromName(0x50001, "one version");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PrototypeHistories(p), nullptr);
    EXPECT_EQ(PrototypeUniforms(p), nullptr);
    LtShader s = Made(0x50001, "one version");
    ASSERT_NE(s, nullptr);
    struct Case
    {
        double value;
        LtStatus status;
    };
    // The first element spells out Case because the list's element type is deduced from it; the
    // bare braces after it give none. The bounds themselves are accepted: 0 and 1 return 0, while
    // 1.5 and -0.1 return 18.
    for (const Case &c : {Case{0, 0}, {1, 0}, {0.5, 0}, {1.5, 18}, {-0.1, 18}}) {
        LtData value = RlDataReal(c.value, LtTypeFloat);
        // The argument is addressed by its declared id, 30, and not by its position in the table,
        // which is 1.
        EXPECT_EQ(LiShaderSetArgById(s, 30, &value), c.status) << c.value;
    }
}
