// The module entry: its answers, initialise, purge and terminate, the
// group-transform control, the callback look-up, linear motion, and the
// interpreter stubs with the checks of the words a program hands over.
#include "TransformModuleFixture.h"

#include <algorithm>
#include <cstring>
#include <string>

// Gives the table's rows and writes their number through count. The tests below expect the rows in
// strcmp order, with a null stub in each row whose name a program may not call.
const RlVmTableRow *RlTransformInterpreterTable(size_t *count);
bool RlSystemInterpreterAllows(const char *name);

namespace
{

using TransformEntryTest = TransformModuleTest;

// Queries fall into two groups: those answered with a value and those answered with a function.
// Type 0 with status 0 means there is nothing to answer, as for 8 and 17.
TEST_F(TransformEntryTest, AnswersTheModuleQueries)
{
    struct Case
    {
        LtNat32 query;
        LtNat32 type;
        LtNat32 word;
        const char *text;
    } cases[] = {
        {3, LtTypeInt32, 8, nullptr},
        {4, LtTypeNat32, 15, nullptr},
        {6, LtTypeString, 0, "lixform"},
        {11, LtTypeString, 0, "KIVO 7.41.25 (release)   Built for intel\\nt4\\msoft60"},
        {13, LtTypeNat32, 0x07041319, nullptr},
        {14, LtTypeString, 0, "dud_"},
        {15, LtTypeNat32, 0x4017D792, nullptr},
        {16, LtTypeBoolean, 0, nullptr},
        {8, 0, 0, nullptr},
        {17, 0, 0, nullptr},
    };
    for (const Case &c : cases) {
        LtData answer{};
        // The type starts at 99, so a row expecting type 0 passes only if the entry really writes
        // the type. A zeroed answer would hide an entry that leaves it untouched.
        answer.type = 99;
        EXPECT_EQ(LiEntryTransforms(c.query, &answer), 0u) << c.query;
        EXPECT_EQ(answer.type, c.type) << c.query;
        if (c.text) {
            // Rows with a text compare the string and rows with another type compare the word.
            // Rows of type 0 reach neither check, because no value is promised for them.
            EXPECT_STREQ(answer.value.str, c.text) << c.query;
        } else if (c.type) {
            EXPECT_EQ(answer.value.n32, c.word) << c.query;
        }
    }
    for (LtNat32 query : {1u, 2u, 5u, 7u, 9u, 10u, 12u}) {
        LtData answer{};
        LiEntryTransforms(query, &answer);
        EXPECT_EQ(answer.type, static_cast<LtNat32>(LtTypeFunc)) << query;
        EXPECT_NE(answer.value.func, nullptr) << query;
    }
}

TEST_F(TransformEntryTest, LifecycleStepsInOrder)
{
    // The fixture has already run steps 5 and 10, so this initialise meets a live module and is
    // refused.
    EXPECT_EQ(TransformStep(5), 0x40000012u) << "a second initialise";
    EXPECT_EQ(TransformStep(7), 0u);
    // Purge keeps live transforms.
    LtTransform t = LiTransformCreate();
    const double v[3] = {1, 2, 3};
    ASSERT_EQ(LiTransformTranslate(t, v), 0u);
    EXPECT_EQ(TransformStep(7), 0u);
    EXPECT_EQ(Moved(t, {0, 0, 0}), (std::array<double, 3>{1, 2, 3}));
    // The transform goes while the module is still up, because the next step terminates it.
    LiTransformDestroy(t);
    ASSERT_EQ(TransformStep(9), 0u);
    EXPECT_EQ(TransformStep(7), 0x40000012u) << "purge without the module";
    EXPECT_EQ(TransformStep(9), 0x40000012u) << "terminate twice";
    EXPECT_EQ(LiTransformCreate(), nullptr);
    // The module has to be up again when the test ends: the fixture's TearDown expects step 9 to
    // answer 0, and a terminated module answers 0x40000012.
    ASSERT_EQ(TransformStep(5), 0u) << "initialise again after terminate";
    // Step 10 has not been repeated here, so the class must be found after initialise alone.
    EXPECT_EQ(RlTransformClassFind("rl:linear-motion") != nullptr, true);
}

TEST_F(TransformEntryTest, GroupTransformControl)
{
    LtData f{};
    LiEntryTransforms(1, &f);
    auto set = reinterpret_cast<LtControlSetFunc>(f.value.func);
    LiEntryTransforms(2, &f);
    auto get = reinterpret_cast<LtControlGetFunc>(f.value.func);
    LtData value{};
    // The control reads false in a freshly initialised module, so the 1 read further down can only
    // come from the set call.
    ASSERT_EQ(get(0xF0001, &value), 0u);
    EXPECT_EQ(value.type, static_cast<LtNat32>(LtTypeBoolean));
    EXPECT_EQ(value.value.n32, 0u);
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(set(0xF0001, &on), 0u);
    ASSERT_EQ(get(0xF0001, &value), 0u);
    EXPECT_EQ(value.type, static_cast<LtNat32>(LtTypeBoolean));
    EXPECT_EQ(value.value.n32, 1u);
    // The control and the module's shared state are the same word: setting it through the entry
    // shows up directly in g_rlXformClasses.
    EXPECT_EQ(g_rlXformClasses->groupTransform, 1u);
    EXPECT_EQ(set(0xF0002, &on), 0x40000012u);
    EXPECT_EQ(get(0xF0002, &value), 0x40000012u);
}

TEST_F(TransformEntryTest, CallBackLookUp)
{
    LtData f{};
    LiEntryTransforms(12, &f);
    auto lookUp = reinterpret_cast<LtCallBackFunc>(f.value.func);
    struct Case
    {
        LtNat32 code;
        LtFunc function;
    } cases[] = {
        {0xF0001, AsFunc(LiTransformPoint)},
        {0xF0002, AsFunc(LiTransformBounds)},
        {0xF0007, AsFunc(LiTransformDestroy)},
        {0xF000F, AsFunc(LiTransformAssign)},
        {0xF0402, AsFunc(LiTransformDebug)},
        {0xF040A, AsFunc(LiTransformInverseDoubleNormal)},
        {0xF0416, AsFunc(LiTransformPlaneEquation)},
        {0xF0423, AsFunc(LiTransformCreateProcedural)},
        {0xF0427, AsFunc(LiTransformClassCreate)},
        {0xF042B, AsFunc(LiTransformDefine)},
        // The primitive binding, linked with the primitive model here.
        {0xF0006, AsFunc(LiPrimitiveSetTransform)},
        {0xF0010, AsFunc(LiPrimitiveGetTransform)},
    };
    // One look-up serves both the 0xF00xx and the 0xF04xx codes, and out is reset for each row so
    // that a pointer from the row before cannot pass.
    for (const Case &c : cases) {
        LtFunc out = nullptr;
        EXPECT_EQ(lookUp(0, c.code, &out), 0u) << std::hex << c.code;
        EXPECT_EQ(out, c.function) << std::hex << c.code;
    }
    LtFunc out = nullptr;
    // The code is a valid one, found above with flags 0, so only the flags can cause the refusal.
    EXPECT_EQ(lookUp(1, 0xF0001, &out), 0x40000012u) << "non-zero flags";
    // These codes lie just outside the known ones or in a gap between them: 0xF0011 follows
    // 0xF0010, 0xF0401 precedes 0xF0402, and 0xF042C follows 0xF042B.
    for (LtNat32 code : {0xF0000u, 0xF0011u, 0xF0401u, 0xF0412u, 0xF042Cu})
        EXPECT_EQ(lookUp(0, code, &out), 0x40000012u) << std::hex << code;
}

TEST_F(TransformEntryTest, LinearMotionFollowsTheKitTime)
{
    const double velocity[3] = {1, 0, 0};
    LtTransform t = RlTransformCreateLinearMotion(velocity);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->transformClass->name, "rl:linear-motion");
    struct Step
    {
        double time;
        LtStatus count;
        double x;
    } steps[] = {{2, 2, 2}, {2, 2, 2}, {3.5, 3, 3.5}, {-1, 4, -1}};
    // The offset is velocity times the current time, not a running sum: going from 2 to 3.5 gives
    // 3.5, not 5.5. The count rises only when the time has changed, so the repeated 2 still
    // answers 2, then 3.5 answers 3 and -1 answers 4. At time 2 the point (1, 1, 1) lands on (3,
    // 1, 1).
    for (const Step &s : steps) {
        ASSERT_EQ(LiTimeSet(s.time), 0u);
        EXPECT_EQ(LiTransformUpdate(t), s.count) << s.time;
        EXPECT_EQ(Moved(t, {1, 1, 1}), (std::array<double, 3>{1 + s.x, 1, 1})) << s.time;
    }
    // The first update of a new record always rebuilds, even at time 0.
    ASSERT_EQ(LiTimeSet(0), 0u);
    LtTransform fresh = RlTransformCreateLinearMotion(velocity);
    EXPECT_EQ(LiTransformUpdate(fresh), 2u);
    LiTransformDestroy(fresh);
    LiTransformDestroy(t);
}

TEST_F(TransformEntryTest, FortySixNamesRegisterOnce)
{
    size_t count = 0;
    const RlVmTableRow *rows = RlTransformInterpreterTable(&count);
    ASSERT_EQ(count, 46u);
    EXPECT_STREQ(rows[0].name, "LiEntryTransforms");
    // Strictly less, not less or equal, so the check proves both the order and that no name occurs
    // twice.
    for (size_t i = 1; i < count; ++i)
        EXPECT_LT(std::strcmp(rows[i - 1].name, rows[i].name), 0) << rows[i].name;
    size_t found = 0;
    for (const auto &[name, stub] : VmTestNames())
        for (size_t i = 0; i < count; ++i)
            found += name == rows[i].name;
    // Row names are unique, so a name missing from the machine lowers the sum and one registered
    // twice raises it. AllowListAndTableAgree looks for each row by itself, which rules out the
    // two cancelling out.
    EXPECT_EQ(found, 46u);
    const size_t before = VmTestNames().size();
    EXPECT_EQ(TransformStep(10), 0u);
    EXPECT_EQ(VmTestNames().size(), before) << "a second start registers nothing";
}

TEST_F(TransformEntryTest, AllowListAndTableAgree)
{
    size_t count = 0;
    const RlVmTableRow *rows = RlTransformInterpreterTable(&count);
    size_t allowed = 0;
    const auto names = VmTestNames();
    for (size_t i = 0; i < count; ++i) {
        const bool allows = RlSystemInterpreterAllows(rows[i].name);
        // The allow list and the table are kept separately and must change together: an allowed
        // name needs a stub, and a name that is not allowed must have none.
        EXPECT_EQ(allows, rows[i].stub != nullptr) << rows[i].name;
        allowed += allows;
        auto registered = std::find_if(names.begin(), names.end(),
                                       [&](const auto &entry) { return entry.first == rows[i].name; });
        ASSERT_NE(registered, names.end()) << rows[i].name;
        // A refused name is still registered, but with RlVmRefuse in place of a stub, so a program
        // calling it gets a status back.
        EXPECT_EQ(registered->second, reinterpret_cast<LtFunc>(allows ? rows[i].stub : RlVmRefuse))
            << rows[i].name;
    }
    // 38 of the 46 rows are allowed. The other eight are as many as the next test calls.
    EXPECT_EQ(allowed, 38u);
}

TEST_F(TransformEntryTest, NamesOutsideTheAllowListCallNothing)
{
    LtNat32 text = program.PutText("rl:linear-motion");
    const char *refused[] = {"LiEntryTransforms",           "LiTransformClassCreate",
                             "LiTransformClassDestroy",     "LiTransformClassSetName",
                             "LiTransformClassSetCallBack", "LiTransformCreateProcedural",
                             "LiTransformAssign",           "LiPrimitiveGetTransform"};
    // The classes are counted before and after because a status alone would not show whether the
    // host function ran. A LiTransformClassCreate that got through would lengthen this list.
    const LtNat32 classesBefore = [] {
        LtNat32 n = 0;
        for (RlProceduralClass *c = g_rlXformClasses->classList; c; c = c->next)
            ++n;
        return n;
    }();
    for (const char *name : refused) {
        LtData result{};
        EXPECT_EQ(program.Call(name, {VmWord(4000), VmWord(text), VmWord(0), VmWord(0)}, &result),
                  0x20000012u)
            << name;
        // The refusal comes back twice, as the status of the call and as the result word the
        // program sees.
        EXPECT_EQ(result.value.n32, 0x20000012u) << name;
    }
    LtNat32 classesAfter = 0;
    for (RlProceduralClass *c = g_rlXformClasses->classList; c; c = c->next)
        ++classesAfter;
    EXPECT_EQ(classesAfter, classesBefore);
}

TEST_F(TransformEntryTest, StubsCheckKeysAndAddresses)
{
    LtData made{};
    // For a function that makes an object, the call's return and the result word are both the new
    // key.
    ASSERT_EQ(program.Call("LiTransformCreate", {}, &made), made.value.n32);
    const LtNat32 key = made.value.n32;
    ASSERT_GE(key, kRlVmFirstKey);
    const double v[3] = {1, 2, 3};
    const LtNat32 vector = program.Put(std::array<double, 3>{v[0], v[1], v[2]});
    const LtNat32 point = program.Put(std::array<double, 3>{10, 0, 0});
    const LtNat32 out = program.Place(3 * sizeof(double));
    const LtNat32 matrix = program.Place(16 * sizeof(double));
    // The pointer behind this key is a local LtData, not a class. The stub must therefore refuse
    // the key by its kind, before using what it points to.
    LtNat32 other = program.Handles().Add(&made, RlVmHandles::Kind<RlProceduralClass>(), nullptr);
    struct Case
    {
        const char *function;
        std::vector<LtData> arguments;
        LtStatus status;
    } cases[] = {
        {"LiTransformTranslate", {VmWord(key), VmWord(vector)}, 0},
        {"LiTransformTranslate", {VmWord(key)}, 0x20000012},                     // too few arguments
        {"LiTransformTranslate", {VmWord(0), VmWord(vector)}, 0x20000012},       // a target is required
        {"LiTransformTranslate", {VmWord(key + 7), VmWord(vector)}, 0x20000012}, // stale key
        {"LiTransformTranslate", {VmWord(other), VmWord(vector)}, 0x20000012},   // another kind
        {"LiTransformTranslate", {VmWord(key), VmWord(vector + 1)}, 0x20000012}, // misaligned
        {"LiTransformTranslate", {VmWord(key), VmWord(program.ArenaSize() - 16)}, 0x20000012},
        {"LiTransformPoint", {VmWord(out), VmWord(point), VmWord(key)}, 0},
        {"LiTransformPoint", {VmWord(out), VmWord(point), VmWord(0)}, 0}, // none is the identity
        {"LiTransformGetMatrix", {VmWord(key), VmWord(matrix)}, 0},
        {"LiTransformGetMatrix", {VmWord(key), VmWord(program.ArenaSize() - 64)}, 0x20000012},
        {"LiTransformScale", {VmWord(key), VmReal(2), VmReal(2), VmReal(2)}, 0},
        {"LiTransformSetType", {VmWord(key), VmWord(1)}, 0x40000012},
    };
    // The cases share one transform and run in order. Refused calls must leave it alone, so the
    // point (10, 0, 0) moves by the single accepted translation. The range cases start inside the
    // arena but run past its end: a vector needs 24 bytes where 16 are left, a matrix 128 where 64
    // are left.
    for (const Case &c : cases) {
        LtData result{};
        EXPECT_EQ(program.Call(c.function, c.arguments, &result), c.status) << c.function;
        using Three = std::array<double, 3>;
        // Both accepted point cases write to out, and the one with key 0 leaves the point unmoved
        // there, so the result is read right after the call that used the key.
        if (std::strcmp(c.function, "LiTransformPoint") == 0 && c.arguments[2].value.n32 == key) {
            EXPECT_EQ(program.Get<Three>(out), (Three{11, 2, 3}));
        }
    }
    // The matrix was fetched before the scale case ran, so the translation in elements 12 to 14 is
    // still 1, 2, 3. Fetched after it, elements 12 and 14 would be 2 and 6.
    EXPECT_EQ(program.Get<Matrix>(matrix)[12], 1);
    EXPECT_EQ(program.Get<Matrix>(matrix)[14], 3);
    LtData type{};
    program.Call("LiTransformGetType", {VmWord(key)}, &type);
    // Scaling by 2 on all three axes keeps the transform a similarity, and the refused
    // LiTransformSetType has not changed its level.
    EXPECT_EQ(type.value.n32, kLiTransformSimilarity | kRlXformKindLinear);
    // A copy is a key of its own; destroying drops the key.
    LtData copy{};
    ASSERT_GE(program.Call("LiTransformCopy", {VmWord(key)}, &copy), kRlVmFirstKey);
    EXPECT_NE(copy.value.n32, key);
    LtData result{};
    EXPECT_EQ(program.Call("LiTransformDestroy", {VmWord(key)}, &result), 0u);
    // A key dies with its object. The dropped key is then refused as a point's transform too, and
    // is not taken for key 0, which means the identity.
    EXPECT_EQ(program.Call("LiTransformDestroy", {VmWord(key)}, &result), 0x20000012u);
    EXPECT_EQ(program.Call("LiTransformPoint", {VmWord(out), VmWord(point), VmWord(key)}, &result),
              0x20000012u);
    // The copy the program left behind goes with the program.
}

} // namespace
