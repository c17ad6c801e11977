// Reflectance classes and plug-in lights: the class table's ids, growth and
// messages, the default copy and compare of term arguments, registration
// and counted reference lists, the image, point and term calls of plug-in
// lights with their stop bit and mask hand-over to the light groups.
#include "LightFixture.h"
#include "sh_plgin.h"
#include "sh_rclas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

// The callbacks are plain function pointers with no fixture to reach, so they share this one log.
// It outlives a test, which is why SetUp clears it and why tests clear it again before each
// stretch they compare word for word.
std::vector<std::string> &Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// What a light's callbacks do, looked up by the light's data word.
struct LightScript
{
    std::string name;
    // Written to the image-begin flag. The value 1 makes the light global, so it is called for
    // every material through the active list.
    LtInt32 imageFlag = 0;
    // ORed into the mask by both the term hook and the group hook, so a light set to 0x1 takes
    // that bit once for the term and again in each group.
    LtNat32 takeBits = 0;
    // The term hook adds this to all three channels, the group hook to red alone. Expected colours
    // depend on that difference.
    double add = 0;
};

// The cast is unchecked: a light whose hooks can still run must have a live LightScript as its
// data word.
LightScript &ScriptOf(RlPluginLight *light)
{
    return *static_cast<LightScript *>(light->data);
}

// The reference data must be null or point to an int, as nothing here checks it. A value of 2
// gives " ref 2", and null gives no text, so a log line shows whether the call came with an
// attachment's data.
std::string RefText(void *referenceData)
{
    return referenceData ? " ref " + std::to_string(*static_cast<int *>(referenceData)) : "";
}

LtStatus ImageBegin(RlPluginLight *light, LtInt32 *flag)
{
    Calls().push_back(ScriptOf(light).name + " begin");
    *flag = ScriptOf(light).imageFlag;
    return 0;
}

LtStatus ImageEnd(RlPluginLight *light)
{
    Calls().push_back(ScriptOf(light).name + " end");
    return 0;
}

LtStatus Unregistered(RlPluginLight *light)
{
    Calls().push_back(ScriptOf(light).name + " unregistered");
    return 0;
}

LtStatus BeforeShade(RlPluginLight *light, void *data, void *ref, RlShaderGlobals *)
{
    EXPECT_EQ(data, light->data);
    Calls().push_back(ScriptOf(light).name + " pre-shade" + RefText(ref));
    return 0;
}

// The bits are ORed in, so what an earlier light took stays taken. The class id goes into the log,
// which lets a test tell the diffuse term (0) from the specular one (1) or an application class
// (13).
LtStatus BeforeTerm(RlPluginLight *light, void *, void *ref, RlShaderGlobals *, RlReflectanceClass *k,
                    LtNat32 *mask, double *colour)
{
    LightScript &s = ScriptOf(light);
    Calls().push_back(s.name + " before " + std::to_string(k->id) + RefText(ref));
    *mask |= s.takeBits;
    for (int i = 0; i < 3; ++i)
        colour[i] += s.add;
    return 0;
}

// The mask comes by value here, so this hook can look but not take. Red stands for the whole
// colour in the log: mask 0x7 and red 1.5 read "a after 0x7 1.5".
LtStatus AfterTerm(RlPluginLight *light, void *, void *, RlShaderGlobals *, RlReflectanceClass *,
                   LtNat32 mask, double *colour)
{
    char line[64];
    std::snprintf(line, sizeof line, " after 0x%X %g", mask, colour[0]);
    Calls().push_back(ScriptOf(light).name + line);
    return 0;
}

// Runs once per light group rather than once per term. It is handed its own mask, so the bits have
// to be taken again here for the group's method to miss them.
LtStatus BeforeGroupTerm(RlPluginLight *light, void *, void *, RlShaderGlobals *, LtLightGroup,
                         RlReflectanceClass *, LtNat32 *mask, double *colour)
{
    LightScript &s = ScriptOf(light);
    Calls().push_back(s.name + " group before");
    *mask |= s.takeBits;
    colour[0] += s.add;
    return 0;
}

// An application class whose light-group method notes the mask it is
// given and adds 1 to red per group.
LtStatus NoteGroupMask(RlReflectanceClass *, RlShaderGlobals *, LtLightGroup, LtNat32 mask, double *out,
                       LtNat32 *evaluated)
{
    char line[32];
    std::snprintf(line, sizeof line, "group mask 0x%X", mask);
    Calls().push_back(line);
    // Red alone is raised, so comparing red with green shows how many groups were evaluated.
    out[0] += 1;
    *evaluated = 1;
    return 0;
}

LtStatus Detached(LtMaterial, RlPluginLight *light)
{
    Calls().push_back(ScriptOf(light).name + " detached");
    return 0;
}

// Keeps the lights a test makes and takes them down afterwards. Classes, materials and reference
// lists are not tracked, so a test that makes them must destroy them itself.
class PluginLightTest : public LightShadingTest
{
protected:
    void SetUp() override
    {
        LightShadingTest::SetUp();
        Calls().clear();
        ASSERT_NO_FATAL_FAILURE(ConstructLights());
    }
    void TearDown() override
    {
        // The scripts the callbacks read are gone with the test body.
        for (RlPluginLight *light : lights)
            for (LtFunc &f : light->callbacks)
                f = nullptr;
        // Ends an image the test may have left open. The active list holds counted references, and
        // they have to go before the lights are destroyed. The callbacks were emptied first, so no
        // hook reads a script that has gone.
        RlPluginLightsImageEnd();
        for (RlPluginLight *light : lights) {
            LiShadingPluginLightUnregister(light);
            LiShadingPluginLightDestroy(light);
        }
        LiLightGroupListSet(nullptr);
        ReleaseLights();
        ShadingTest::TearDown();
    }
    // A light with every callback of this file, its script as its data.
    RlPluginLight *Light(LightScript &script)
    {
        // The script is kept by address, so it must live as long as hooks can run. The local
        // variable of a test body is enough, because TearDown empties the callbacks.
        RlPluginLight *light = LiShadingPluginLightCreate();
        EXPECT_NE(light, nullptr);
        EXPECT_EQ(LiShadingPluginLightSetData(light, &script), 0u);
        // The number is the callback's type, which fixes the signature it will be called with. The
        // casts hide a mismatch from the compiler, so number and function must be changed
        // together.
        const std::pair<LtNat32, LtFunc> callbacks[] = {
            {0, reinterpret_cast<LtFunc>(ImageBegin)},   {1, reinterpret_cast<LtFunc>(ImageEnd)},
            {4, reinterpret_cast<LtFunc>(BeforeTerm)},   {5, reinterpret_cast<LtFunc>(AfterTerm)},
            {6, reinterpret_cast<LtFunc>(BeforeShade)},  {8, reinterpret_cast<LtFunc>(Detached)},
            {9, reinterpret_cast<LtFunc>(Unregistered)}, {10, reinterpret_cast<LtFunc>(BeforeGroupTerm)},
        };
        for (const auto &[type, f] : callbacks)
            EXPECT_EQ(LiShadingPluginLightCallBackSet(light, type, f), 0u);
        // From here on TearDown destroys the light. A test that frees one itself must take it out
        // of this list first, or it would be destroyed twice.
        lights.push_back(light);
        return light;
    }
    // Keeps the list's own order, so tests can check who comes first as well as who is registered.
    static std::vector<RlPluginLight *> Registered()
    {
        std::vector<RlPluginLight *> found;
        for (RlPluginLightReference *r = LiShadingPluginLightListGet(); r; r = r->next)
            found.push_back(r->light);
        return found;
    }
    // An application class that notes the masks its groups are given.
    RlReflectanceClass *NotingClass()
    {
        // Asks for the next id instead of fixing one, since creation refuses ids beyond the next.
        // The caller destroys the class.
        LtNat32 id = 0;
        EXPECT_EQ(LiReflectanceClassGetNextId(&id), 0u);
        RlReflectanceClass *k = LiReflectanceClassCreate(id);
        EXPECT_NE(k, nullptr);
        // Method 6 is the light-group method, which a new class has set to RlLightGroupEvaluate.
        // Replacing it lets the tests see the mask without any real lighting.
        EXPECT_EQ(LiReflectanceClassSetMethod(k, 6, reinterpret_cast<LtFunc>(NoteGroupMask)), 0u);
        return k;
    }
    std::vector<RlPluginLight *> lights;
};

} // namespace

TEST_F(PluginLightTest, ClassIdsRunOnFromThirteenAndTheTableGrows)
{
    RecordDiagnostics();
    LtNat32 next = 0;
    ASSERT_EQ(LiReflectanceClassGetNextId(&next), 0u);
    EXPECT_EQ(next, 13u);
    // Thirteen slots to start, five more each time: ids 13 to 24 take the
    // table through two growths.
    std::vector<RlReflectanceClass *> made;
    for (LtNat32 id = 13; id <= 24; ++id) {
        made.push_back(LiReflectanceClassCreate(id));
        ASSERT_NE(made.back(), nullptr) << id;
        ASSERT_EQ(LiReflectanceClassGetNextId(&next), 0u);
        EXPECT_EQ(next, id + 1);
    }
    EXPECT_TRUE(Recorded().empty());
    // The pointers handed out earlier must still be the ones in the table: growth may move the
    // slots but not the class records.
    for (RlReflectanceClass *k : made)
        EXPECT_EQ(LiReflectanceClassFindById(k->id), k);
    // A new class: evaluation and thread methods empty, the default data
    // methods and the light-group method.
    RlReflectanceClass *k = made.front();
    EXPECT_EQ(LiReflectanceClassGetMethod(k, 0), nullptr);
    EXPECT_EQ(LiReflectanceClassGetMethod(k, 1), nullptr);
    EXPECT_EQ(LiReflectanceClassGetMethod(k, 3), reinterpret_cast<LtFunc>(RlReflectanceDataCopy));
    EXPECT_EQ(LiReflectanceClassGetMethod(k, 4), reinterpret_cast<LtFunc>(RlReflectanceDataFree));
    EXPECT_EQ(LiReflectanceClassGetMethod(k, 5), reinterpret_cast<LtFunc>(RlReflectanceDataCompare));
    EXPECT_EQ(LiReflectanceClassGetMethod(k, 6), reinterpret_cast<LtFunc>(RlLightGroupEvaluate));
    EXPECT_EQ(LiReflectanceClassGetMethod(k, 7), nullptr);
    // Reading method 7 answers null just as the empty methods 0 and 1 do, so the null alone does
    // not tell them apart. Setting it is refused outright.
    EXPECT_EQ(LiReflectanceClassSetMethod(k, 7, nullptr), 0x20000012u);
    // An empty slot below the next id is used again.
    ASSERT_EQ(LiReflectanceClassDestroy(made[1]), 0u);
    made[1] = LiReflectanceClassCreate(14);
    ASSERT_NE(made[1], nullptr);
    ASSERT_EQ(LiReflectanceClassGetNextId(&next), 0u);
    // Filling the gap at 14 does not move the next id, which stays one past the highest id made,
    // 24.
    EXPECT_EQ(next, 25u);
    for (RlReflectanceClass *c : made)
        EXPECT_EQ(LiReflectanceClassDestroy(c), 0u);
}

TEST_F(PluginLightTest, RefusedClassCallsPostTheirMessages)
{
    RlReflectanceClass *thirteen = LiReflectanceClassCreate(13);
    ASSERT_NE(thirteen, nullptr);
    // The copy has the same id, 13, but another address. Destroying must therefore compare the
    // pointer with the table's entry and not trust the id.
    RlReflectanceClass local = *thirteen;
    struct Case
    {
        const char *what;
        // Answers true when the call was refused in the way expected, by a null pointer or by
        // status 0x20000012.
        std::function<bool()> call;
        LtNat32 message;
        std::string function;
        // The message's second argument. For 1156, 1157 and 1158 it is the id concerned, such as
        // 20 for a create beyond the next id.
        LtInt32 value;
    } const cases[] = {
        {"a built-in id again", [] { return LiReflectanceClassCreate(5) == nullptr; }, 1156,
         "LiReflectanceClassCreate", 5},
        {"an id beyond the next", [] { return LiReflectanceClassCreate(20) == nullptr; }, 1157,
         "LiReflectanceClassCreate", 20},
        {"a taken application id", [] { return LiReflectanceClassCreate(13) == nullptr; }, 1157,
         "LiReflectanceClassCreate", 13},
        {"a free id", [] { return LiReflectanceClassFindById(9) == nullptr; }, 1158,
         "LiReflectanceClassFindById", 9},
        {"an id outside the table", [] { return LiReflectanceClassFindById(40) == nullptr; }, 1158,
         "LiReflectanceClassFindById", 40},
        {"destroying null", [] { return LiReflectanceClassDestroy(nullptr) == 0x20000012; }, 1159,
         "LiReflectanceClassDestroy", 1},
        {"destroying a copy of a class", [&] { return LiReflectanceClassDestroy(&local) == 0x20000012; },
         1158, "LiReflectanceClassDestroy", 13},
        {"the next id into null", [] { return LiReflectanceClassGetNextId(nullptr) == 0x20000012; }, 1159,
         "LiReflectanceClassGetNextId", 1},
        {"thread data of null", [] { return LiReflectanceClassThreadData(nullptr, nullptr, 1) == nullptr; },
         1159, "LiReflectanceClassThreadData", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Several messages come up in more than one case, 1157 in two of them. The recording has
        // to start afresh each time for the count of one below to hold.
        RecordDiagnostics();
        EXPECT_TRUE(c.call());
        auto posted = RecordedWith(c.message);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].status, 0x20000012u);
        EXPECT_EQ(posted[0].module, 5u);
        // Both asserts guard the reads that follow: the first the indexing of two arguments, the
        // second the reading of the value as a string.
        ASSERT_GE(posted[0].arguments.size(), 2u);
        ASSERT_EQ(posted[0].arguments[0].type, static_cast<LtNat32>(LtTypeString));
        EXPECT_EQ(std::string(posted[0].arguments[0].value.str), c.function);
        EXPECT_EQ(posted[0].arguments[1].value.i32, c.value);
    }
    // The class survived the refused destroy of its copy.
    EXPECT_EQ(LiReflectanceClassFindById(13), thirteen);
    EXPECT_EQ(LiReflectanceClassDestroy(thirteen), 0u);
}

TEST_F(PluginLightTest, TermArgumentCopiesCompareWithinTheirTolerance)
{
    double normal[3] = {0, 0, 1}, turned[3] = {0, 0.001, 1};
    // The near index is 0.00005 away in one component and must still count as equal, while the
    // exponent 20.001 below is 0.001 away and must not.
    double n[3] = {0.2, 0.3, 0.4}, k[3] = {1, 2, 3}, nNear[3] = {0.20005, 0.3, 0.4};
    double p = 0.5, q = 0.25, pFar = 0.5002;
    RlExponentTermArgs e10{10}, eNear{10.00005}, eFar{10.001};
    // One representable step above 1.5 is the smallest change a double can show. Expecting a
    // difference here means the solid terms are compared exactly, with no tolerance.
    RlSolidTermArgs solid{1.5, 8}, solidUlp{std::nextafter(1.5, 2.0), 8};
    RlConductorTermArgs conductor{n, k, 20}, conductorNear{nNear, k, 20}, conductorFar{n, k, 20.001};
    // The two differ solely in the real behind a pointer, 0.5 against 0.5002, so a comparison that
    // stopped at the three plain members would call them equal.
    RlSchlickTermArgs schlick{1.5, 0.2, 0.3, &p, &q}, schlickFar{1.5, 0.2, 0.3, &pFar, &q};
    RlNormalTermArgs up{normal}, tilted{turned};
    RlNormalExponentTermArgs upTen{10, normal}, tiltedTen{10, turned};
    RlShadowTermArgs shadow{1, 0.5, 2}, shadowLevel{1, 0.50000001, 2};
    struct Case
    {
        const char *what;
        // The class id decides how the argument pointers are read, so a and b must point to the
        // argument type of that class.
        LtNat32 id;
        void *a, *b;
        LtNat32 differ;
    } const cases[] = {
        {"specular 10 and 10.00005", 1, &e10, &eNear, 0},
        {"specular 10 and 10.001", 1, &e10, &eFar, 1},
        {"phong 10 and 10.00005", 5, &e10, &eNear, 0},
        {"phong 10 and 10.001", 5, &e10, &eFar, 1},
        {"solid, one step of the index", 2, &solid, &solidUlp, 1},
        {"solid Fresnel, the same", 3, &solid, &solid, 0},
        {"conductor, n within the tolerance", 4, &conductor, &conductorNear, 0},
        {"conductor, exponent apart", 4, &conductor, &conductorFar, 1},
        {"Schlick, a pointed-to real apart", 6, &schlick, &schlickFar, 1},
        {"Schlick, the same", 6, &schlick, &schlick, 0},
        {"normals 0.001 apart", 7, &up, &tilted, 1},
        {"the same normal", 7, &up, &up, 0},
        {"specular with normals apart", 8, &upTen, &tiltedTen, 1},
        {"shadow levels compared exactly", 11, &shadow, &shadowLevel, 1},
        {"shadow, the same", 11, &shadow, &shadow, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Works on local copies of the class record, so setting their data leaves the registered
        // class as it was.
        RlReflectanceClass a = *LiReflectanceClassFindById(c.id), b = a;
        a.data = c.a;
        b.data = c.b;
        void *copyA = nullptr, *copyB = nullptr;
        ASSERT_EQ(RlReflectanceDataCopy(&a, &copyA), 0u);
        ASSERT_EQ(RlReflectanceDataCopy(&b, &copyB), 0u);
        ASSERT_NE(copyA, nullptr);
        // Starts at 7, which is neither of the two answers, so a comparison that forgot to write
        // its result would be noticed.
        LtNat32 differ = 7;
        EXPECT_EQ(RlReflectanceDataCompare(&a, copyA, copyB, &differ), 0u);
        EXPECT_EQ(differ, c.differ);
        RlReflectanceDataFree(&a, copyA);
        RlReflectanceDataFree(&b, copyB);
    }
    // The diffuse-with-normal copy holds the normal itself.
    RlReflectanceClass seven = *LiReflectanceClassFindById(7);
    seven.data = &up;
    void *copy = nullptr;
    ASSERT_EQ(RlReflectanceDataCopy(&seven, &copy), 0u);
    // Changes the source after the copy was made. A copy that had kept the pointer would now read
    // -1 instead of 1.
    normal[2] = -1;
    EXPECT_EQ(static_cast<double *>(copy)[2], 1.0);
    // Null copies: the first differs when the second is there, a missing
    // second differs; the diffuse term leaves the caller's value; an
    // unknown class answers 0x40000012.
    LtNat32 differ = 7;
    EXPECT_EQ(RlReflectanceDataCompare(&seven, nullptr, nullptr, &differ), 0u);
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(RlReflectanceDataCompare(&seven, nullptr, copy, &differ), 0u);
    EXPECT_EQ(differ, 1u);
    EXPECT_EQ(RlReflectanceDataCompare(&seven, copy, nullptr, &differ), 0u);
    EXPECT_EQ(differ, 1u);
    RlReflectanceDataFree(&seven, copy);
    RlReflectanceClass diffuse = *LiReflectanceClassFindById(0);
    // Any recognisable non-null pointer will do: the diffuse term has no arguments to copy, and
    // the test checks that this value comes back untouched.
    void *kept = &differ;
    EXPECT_EQ(RlReflectanceDataCopy(&diffuse, &kept), 0u);
    EXPECT_EQ(kept, &differ);
    RlReflectanceClass *mine = LiReflectanceClassCreate(13);
    ASSERT_NE(mine, nullptr);
    differ = 7;
    EXPECT_EQ(RlReflectanceDataCompare(mine, &e10, &e10, &differ), 0x40000012u);
    // The failing status does not leave the answer alone: it went in as 7 and comes back as 0. A
    // caller must look at the status before trusting "no difference".
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(LiReflectanceClassDestroy(mine), 0u);
}

TEST_F(PluginLightTest, RegistrationListsALightOnceAndMovingItUnregistersItFirst)
{
    LightScript a{"a"}, b{"b"};
    RlPluginLight *la = Light(a), *lb = Light(b);
    ASSERT_EQ(LiShadingPluginLightRegister(la), 0u);
    // Registering again succeeds but adds neither an entry nor a reference, so the count checked
    // below stays at 1.
    ASSERT_EQ(LiShadingPluginLightRegister(la), 0u);
    ASSERT_EQ(LiShadingPluginLightRegister(lb), 0u);
    EXPECT_EQ(Registered(), (std::vector<RlPluginLight *>{la, lb}));
    EXPECT_EQ(la->references, 1u);
    // The light is already listed, so it is unregistered, with its callback, and put back in
    // front. The reference dropped on the way is taken again, and its count ends at 1.
    ASSERT_EQ(LiShadingPluginLightRegisterAsFirst(lb), 0u);
    EXPECT_EQ(Registered(), (std::vector<RlPluginLight *>{lb, la}));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"b unregistered"}));
    EXPECT_EQ(lb->references, 1u);
    LtNat32 registered = 7;
    ASSERT_EQ(LiShadingPluginLightUnregister(la), 0u);
    EXPECT_EQ(LiShadingPluginLightIsRegistered(la, &registered), 0u);
    EXPECT_EQ(registered, 0u);
    EXPECT_EQ(la->references, 0u);
    // Not registered: nothing is called.
    Calls().clear();
    EXPECT_EQ(LiShadingPluginLightUnregister(la), 0u);
    EXPECT_TRUE(Calls().empty());
    // Bad arguments.
    LtFunc f = nullptr;
    EXPECT_EQ(LiShadingPluginLightRegister(nullptr), 0x20000012u);
    // A null function is no error in itself, as a later test empties callback 0 that way. It is
    // type 12 that is refused.
    EXPECT_EQ(LiShadingPluginLightCallBackSet(la, 12, nullptr), 0x20000012u);
    EXPECT_EQ(LiShadingPluginLightCallBackGet(la, 12, &f), 0x20000012u);
    // Unregistering leaves the light's callbacks in place, so it can be registered again without
    // setting them anew.
    ASSERT_EQ(LiShadingPluginLightCallBackGet(la, 9, &f), 0u);
    EXPECT_EQ(f, reinterpret_cast<LtFunc>(Unregistered));
    EXPECT_EQ(LiShadingPluginLightIsRegistered(nullptr, &registered), 0x20000012u);
    EXPECT_EQ(LiShadingPluginLightDestroy(nullptr), 0x20000012u);
}

TEST_F(PluginLightTest, ReferenceListsCountTheirLights)
{
    LightScript a{"a"}, b{"b"}, c{"c"};
    RlPluginLight *la = Light(a), *lb = Light(b), *lc = Light(c);
    // Creating a reference counts its light, so a and b stand at 1 each here and at 2 once the
    // list is copied.
    RlPluginLightReference *list =
        LiPluginLightReferenceAppend(LiPluginLightReferenceCreate(la), LiPluginLightReferenceCreate(lb));
    // Serves as a mark to see that the copy carries the data word along. It is not an int, which
    // is harmless because no hook that prints reference data runs in this test.
    list->data = &a;
    RlPluginLightReference *copy = LiPluginLightListCopy(list);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->next, nullptr);
    EXPECT_EQ(copy->light, la);
    EXPECT_EQ(copy->data, &a);
    EXPECT_EQ(copy->next->light, lb);
    EXPECT_EQ(copy->next->next, nullptr);
    EXPECT_EQ(la->references, 2u);
    // Removing a light the list does not hold changes nothing.
    EXPECT_EQ(LiPluginLightListRemove(copy, lc, 0), copy);
    EXPECT_EQ(LiPluginLightListRemove(copy, nullptr, 0), copy);
    // Removing the first entry changes the head, so the result must replace the old pointer. The
    // light's count falls from 2 to 1, and with flag 0 the light itself stays.
    copy = LiPluginLightListRemove(copy, la, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->light, lb);
    EXPECT_EQ(la->references, 1u);
    // Cutting a list behind its first reference answers the rest.
    RlPluginLightReference *second = list->next;
    EXPECT_EQ(LiPluginLightReferenceRemove(list), second);
    EXPECT_EQ(list->next, nullptr);
    EXPECT_EQ(LiPluginLightListDestroy(copy, 0), 0u);
    EXPECT_EQ(lb->references, 1u);
    EXPECT_EQ(LiPluginLightListDestroy(list, 0), 0u);
    EXPECT_EQ(la->references, 0u);
    EXPECT_EQ(LiPluginLightListDestroy(second, 0), 0u);
    EXPECT_EQ(lb->references, 0u);
    EXPECT_EQ(LiPluginLightListCopy(nullptr), nullptr);
    EXPECT_EQ(LiPluginLightReferenceDestroy(nullptr, 1), 0u);

    // With the release flag, the last reference of a light frees it, and a
    // light still registered (here through a list set without counting) is
    // unregistered first, its callback once.
    lights.pop_back();
    RlPluginLightReference *only = LiPluginLightReferenceCreate(lc);
    EXPECT_EQ(lc->references, 1u);
    EXPECT_EQ(LiShadingPluginLightListSet(only), only);
    Calls().clear();
    EXPECT_EQ(LiPluginLightReferenceDestroy(only, 1), 0u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"c unregistered"}));
    // The registered list was this single reference, so nothing may remain that points to freed
    // memory.
    EXPECT_EQ(LiShadingPluginLightListGet(), nullptr);
}

TEST_F(PluginLightTest, ALightAMaterialHoldsIsNotDestroyed)
{
    LightScript a{"a"};
    RlPluginLight *la = Light(a);
    ASSERT_EQ(LiShadingPluginLightRegister(la), 0u);
    LtMaterial m = LiMaterialCreate();
    ASSERT_EQ(LiMaterialPluginLightAttach(m, la, 1), 0u);
    // One reference is the registration's, and the attachment adds two because the material keeps
    // the light in two lists.
    EXPECT_EQ(la->references, 3u);
    // The refusal must come before anything is undone: the light stays registered and no callback
    // has run.
    EXPECT_EQ(LiShadingPluginLightDestroy(la), 0x20000012u);
    EXPECT_EQ(Registered(), (std::vector<RlPluginLight *>{la}));
    EXPECT_TRUE(Calls().empty());
    ASSERT_EQ(LiMaterialPluginLightDetach(m, la, kRlEveryReflectanceClass), 0u);
    EXPECT_EQ(la->references, 1u);
    // The destroy below succeeds, now that the registration's reference is the last one, so
    // TearDown must not see the light again.
    lights.clear();
    EXPECT_EQ(LiShadingPluginLightDestroy(la), 0u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a detached", "a unregistered"}));
    EXPECT_TRUE(Registered().empty());
    LiMaterialDestroy(m);
}

TEST_F(PluginLightTest, AGlobalLightIsCalledThroughTheActiveListOnly)
{
    // g answers 1 at image start: called for every material, not again
    // through the material; m answers 0: called through the material with
    // the attachment's data; n has no image-begin callback: active, but
    // not global.
    LightScript g{"g", 1}, m{"m", 0}, n{"n", 0};
    RlPluginLight *lg = Light(g), *lm = Light(m), *ln = Light(n);
    ASSERT_EQ(LiShadingPluginLightCallBackSet(ln, 0, nullptr), 0u);
    for (RlPluginLight *l : {lg, lm, ln})
        ASSERT_EQ(LiShadingPluginLightRegister(l), 0u);
    LtMaterial material = LiMaterialCreate();
    // The numbers show up in the log. If g were also called through the material, a line with "ref
    // 1" would appear.
    int gData = 1, mData = 2;
    for (auto [l, data] : {std::pair{lg, &gData}, std::pair{lm, &mData}}) {
        ASSERT_EQ(LiMaterialPluginLightAttach(material, l, 0), 0u);
        ASSERT_EQ(LiMaterialPluginLightSetData(material, l, data), 0u);
    }
    ASSERT_EQ(RlPluginLightsImageBegin(), 0u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"g begin", "m begin"}));
    // The field follows the flag its image-begin callback wrote, which is why the call must come
    // before the active list is read.
    EXPECT_EQ(lg->global, 1u);
    EXPECT_EQ(lm->global, 0u);
    std::vector<RlPluginLight *> active;
    for (RlPluginLightReference *r = RlPluginLightActiveList(context); r; r = r->next)
        active.push_back(r->light);
    EXPECT_EQ(active, (std::vector<RlPluginLight *>{lg, ln}));
    // Registration, the material's two lists and the active list.
    EXPECT_EQ(lg->references, 4u);

    Calls().clear();
    RlShaderGlobals *globals = LiShaderGetGlobals();
    // The hooks find the material's own lights through the globals, so it must be set before the
    // pre-shade call and the terms.
    globals->material = material;
    ASSERT_EQ(RlPluginLightsPreShade(context), 0u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"g pre-shade", "n pre-shade", "m pre-shade ref 2"}));
    // The terms: the class-0 list of the material after the active list.
    Calls().clear();
    // Picks the function that terms go through, so it is called once the image has begun and the
    // active lights are known.
    ASSERT_EQ(RlReflectanceTermCallbackChoose(context), 0u);
    double out[3] = {};
    ASSERT_EQ(LiDiffuseTerm(out), 0u);
    // The after hooks run in the same order as the before hooks, not in reverse. Mask and colour
    // are zero because no script takes or adds anything and there is no light group.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"g before 0", "n before 0", "m before 0 ref 2",
                                                 "g after 0x0 0", "n after 0x0 0", "m after 0x0 0"}));
    // Another class's list holds neither light.
    Calls().clear();
    ASSERT_EQ(LiSpecularTerm(out, 10), 0u);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"g before 1", "n before 1", "g after 0x0 0", "n after 0x0 0"}));
    // Cleared before the material is destroyed, so that the globals do not keep a dangling
    // pointer.
    globals->material = nullptr;

    Calls().clear();
    ASSERT_EQ(RlPluginLightsImageEnd(), 0u);
    // The end callback goes to m and n too, though m is not on the active list and n never had a
    // begin call.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"g end", "m end", "n end"}));
    EXPECT_EQ(RlPluginLightActiveList(context), nullptr);
    // Ending the image gives back the active list's reference, 4 to 3. Detaching then drops the
    // material's two and leaves the registration's.
    EXPECT_EQ(lg->references, 3u);
    ASSERT_EQ(LiMaterialPluginLightDetach(material, lg, kRlEveryReflectanceClass), 0u);
    ASSERT_EQ(LiMaterialPluginLightDetach(material, lm, kRlEveryReflectanceClass), 0u);
    LiMaterialDestroy(material);
}

TEST_F(PluginLightTest, TheStopBitEndsTheLightsAndTheGroupGetsTheBitsStillClear)
{
    // The qualified name is needed because the fixture's own Light, which makes plug-in lights,
    // hides the base class's one.
    Group({LightShadingTest::Light("sun", 2)});
    ASSERT_EQ(LiLightGroupListSet(groupList), 0u);
    RlReflectanceClass *noting = NotingClass();
    struct Case
    {
        const char *what;
        // Bits 0x7FF stand for terms and 0x800 is the stop bit. The group gets 0x7FF without the
        // bits taken: 0x3 and 0x4 make 0x7 and leave 0x7F8. The stop bit is not passed on, so
        // 0x810 leaves 0x7EF and the after hooks see 0x10.
        LtNat32 firstTakes, secondTakes;
        // When the first light stops the round, the second gets no before call but still its after
        // call. When all term bits are taken, the group is not evaluated.
        std::vector<std::string> calls;
        // Each before hook that runs adds 0.25 and the group adds 1: two hooks and the group give
        // 1.5, one hook and the group 1.25, two hooks alone 0.5.
        double red;
    } const cases[] = {
        {"nothing taken",
         0,
         0,
         {"a before 13", "b before 13", "group mask 0x7FF", "a after 0x0 1.5", "b after 0x0 1.5"},
         1.5},
        {"two terms taken",
         0x3,
         0x4,
         {"a before 13", "b before 13", "group mask 0x7F8", "a after 0x7 1.5", "b after 0x7 1.5"},
         1.5},
        {"the first stops the second",
         0x800 | 0x10,
         0x1,
         {"a before 13", "group mask 0x7EF", "a after 0x10 1.25", "b after 0x10 1.25"},
         1.25},
        {"every term taken",
         0x7FF,
         0,
         {"a before 13", "b before 13", "a after 0x7FF 0.5", "b after 0x7FF 0.5"},
         0.5},
    };
    // The flag of 1 makes both lights global, so they are called although no material is attached.
    LightScript a{"a", 1}, b{"b", 1};
    a.add = 0.25;
    b.add = 0.25;
    // A braced list is evaluated from left to right, so a is made and registered before b, the
    // order the expected calls rely on.
    for (RlPluginLight *l : {Light(a), Light(b)})
        ASSERT_EQ(LiShadingPluginLightRegister(l), 0u);
    ASSERT_EQ(RlPluginLightsImageBegin(), 0u);
    ASSERT_EQ(RlReflectanceTermCallbackChoose(context), 0u);
    EXPECT_EQ(context->reflectanceTerm, reinterpret_cast<void *>(RlReflectanceTermSinglePlugin));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The hooks read the scripts through the data pointer at each call, so new bits take
        // effect without registering the lights again.
        a.takeBits = c.firstTakes;
        b.takeBits = c.secondTakes;
        Calls().clear();
        // Filled with 9 to show that the term starts from zero: adding to the old values would
        // give 10.5 instead of 1.5 in the first case.
        double out[3] = {9, 9, 9};
        ASSERT_EQ(LiGenericReflectanceTerm(noting, out), 0u);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_DOUBLE_EQ(out[0], c.red);
        // Green lacks the group's 1, which goes to red alone. A red of 1 or more tells that the
        // group ran: 1.5 gives 0.5 and 1.25 gives 0.25, while 0.5 stays 0.5.
        EXPECT_DOUBLE_EQ(out[1], c.red - (c.red >= 1 ? 1 : 0));
    }
    EXPECT_EQ(LiReflectanceClassDestroy(noting), 0u);
}

TEST_F(PluginLightTest, SeveralGroupsEachGetTheirOwnMask)
{
    Group({LightShadingTest::Light("sun", 2)});
    Group({LightShadingTest::Light("point", 2)});
    ASSERT_EQ(LiLightGroupListSet(groupList), 0u);
    RlReflectanceClass *noting = NotingClass();
    LightScript a{"a", 1};
    a.takeBits = 0x1;
    a.add = 0.5;
    ASSERT_EQ(LiShadingPluginLightRegister(Light(a)), 0u);
    ASSERT_EQ(RlPluginLightsImageBegin(), 0u);
    ASSERT_EQ(RlReflectanceTermCallbackChoose(context), 0u);
    // Two light groups with a plug-in light active choose this function, where a single group
    // chose RlReflectanceTermSinglePlugin.
    ASSERT_EQ(context->reflectanceTerm, reinterpret_cast<void *>(RlReflectanceTermGroupsPlugin));
    Calls().clear();
    double out[3] = {};
    ASSERT_EQ(LiGenericReflectanceTerm(noting, out), 0u);
    // The term's hook takes bit 0x1; each group's hook takes it again and
    // adds its half; the groups add their one each; the after hook sees
    // every bit.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a before 13", "a group before", "group mask 0x7FE",
                                                 "a group before", "group mask 0x7FE", "a after 0x7FF 3.5"}));
    // The term's hook adds 0.5, then each of the two groups adds 0.5 by its hook and 1 by the
    // class's method: 0.5 + 2 * 1.5 = 3.5.
    EXPECT_DOUBLE_EQ(out[0], 3.5);
    EXPECT_EQ(LiReflectanceClassDestroy(noting), 0u);
}

TEST_F(PluginLightTest, RenderThreadsHaveTheirOwnClassRecords)
{
    RlReflectanceClass *mine = LiReflectanceClassCreate(13);
    ASSERT_NE(mine, nullptr);
    int mainData = 1, threadData = 2;
    // With the last argument 1 the pointer is stored and answered. With 0, as at the end of this
    // test, the first pointer is ignored and the stored one is answered.
    EXPECT_EQ(LiReflectanceClassThreadData(mine, &mainData, 1), &mainData);
    void *copy = nullptr;
    ASSERT_EQ(RlShadingContextCopy(context, &copy), 0u);
    auto *thread = static_cast<RlShadingContext *>(copy);
    ASSERT_NE(thread->reflectanceClassTable[0], context->reflectanceClassTable[0]);
    auto *table = static_cast<RlReflectanceClassTable *>(thread->reflectanceClassTable[0]);
    // Ids 0 to 13 make a count of 14. The id is the index into classes, so this assert also guards
    // the read of entry 13.
    ASSERT_EQ(table->count, 14u);
    RlReflectanceClass *threadOwn = table->classes[13];
    ASSERT_NE(threadOwn, mine);
    // The thread's record starts with the same data pointer. The pointer is copied and not what it
    // points to, so the record is separate but the int is still shared.
    EXPECT_EQ(threadOwn->data, &mainData);
    threadOwn->data = &threadData;
    EXPECT_EQ(mine->data, &mainData);
    EXPECT_EQ(RlShadingContextFree(copy), 0u);
    // Freeing the thread's context must leave the main context's class and its data untouched.
    EXPECT_EQ(LiReflectanceClassThreadData(mine, nullptr, 0), &mainData);
    EXPECT_EQ(LiReflectanceClassDestroy(mine), 0u);
}
