// Shaders duplicated, copied into and destroyed with the data their
// arguments own (the classic "sun"'s time and sky type, the pro
// "goniometric"'s emission set while no "free" is given), compared, stored
// as shared data objects and listed, over the real shader database,
// shading module, standard set, classic and pro shaders beside the shader
// index stand-in. Leaks and double frees show under AddressSanitizer; the
// emission sets copied and freed through the pro module's callbacks are
// counted everywhere.
#include "../../../licrypto/tests/CryptoTestSupport.h"
#include "EmissionSetCount.h"
#include "FakeEntityCreators.h"
#include "LcTagIntShader.h"
#include "ShaderCount.h"
#include "ShaderNames.h"
#include "ShadingSessionTest.h"
#include "lishclas.h"
#include "lishpro.h"
#include "lishslte.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "lisesman.h"
#include "sn_shade.h"
#include "sn_vars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// The trace sink is a plain function without captures, so it can reach the vector of the running
// test only through a global.
std::vector<std::string> *g_traced = nullptr;

// A caller's "free" that destroys the emission set it is handed, the
// first time only; every call is recorded, so a second free of one set
// shows as a second entry rather than as a crash.
std::vector<void *> g_callerFreed;
LtStatus CallerFree(void *set)
{
    // Looked up before the set is recorded; the other way round, it would always be found and
    // never destroyed.
    const bool first = std::find(g_callerFreed.begin(), g_callerFreed.end(), set) == g_callerFreed.end();
    g_callerFreed.push_back(set);
    return first ? LiEmissionSetDestroy(static_cast<RlEmissionSet *>(set)) : 0;
}

// Runs with the classic and pro shaders loaded as well. Every test must give back its shaders and
// emission sets, which TearDown checks after the modules have gone.
class ShaderDuplication : public ShadingSessionTest
{
protected:
    std::vector<LtEntryFunc> Modules() const override
    {
        std::vector<LtEntryFunc> modules = ShadingSessionTest::Modules();
        // Inserted before the last module of the base list, which therefore stays last: A, B, C
        // becomes A, B, classic, pro, C. The base list must not be empty.
        modules.insert(modules.end() - 1, {LiEntryClassicShaders, LiEntryProShaders});
        return modules;
    }
    void SetUp() override
    {
        FakeShaderIndexAddDefaults();
        m_live = KitShadersLive();
        // The counter is static and lasts from test to test, so it starts from zero here, while
        // shaders are compared with the count noted above.
        EmissionSetsLive() = 0;
        ShadingSessionTest::SetUp();
        FakeShaderIndexInstall();
    }
    void TearDown() override
    {
        // The sink writes to a vector local to a test body, which is gone by now, so it is removed
        // before the base teardown can trace anything.
        RlSessionTraceSetSink(nullptr);
        ShadingSessionTest::TearDown();
        EXPECT_EQ(KitShadersLive(), m_live);
        EXPECT_EQ(EmissionSetsLive(), 0) << "every emission set given back";
        FakeShaderIndexClear();
    }
    // The time and the sky type belong to the shader's arguments from here on.
    // RlShaderDestroyWithData frees them with the shader; a plain LiShaderDestroy is not used for
    // it in these tests.
    static LtShader Sun()
    {
        LtShader sun = LiShaderCreate(0x50008, "sun");
        EXPECT_NE(sun, nullptr);
        LtTimeDate *time = LiTimeDateCreate();
        LiTimeDateSetDate(time, 2005, 6, 21);
        EXPECT_EQ(SetPointer(sun, "time", time), 0u);
        LtSkyType sky = LiSkyTypeCreate();
        sky->turbidity = 0.75;
        EXPECT_EQ(SetPointer(sun, "sky type", sky), 0u);
        return sun;
    }
    // A goniometric light over an emission set of three values; a "free"
    // given says the caller keeps the set.
    static LtShader Goniometric(void *free)
    {
        LtShader g = LiShaderCreate(0x50008, "goniometric");
        EXPECT_NE(g, nullptr);
        // One plane by three cone angles makes three values.
        const double planes[1] = {0}, cones[3] = {0, 90, 180}, values[3] = {1, 2, 3};
        RlEmissionSet *set = LiEmissionSetCreate(1, planes, 3, cones, values, 0);
        EXPECT_NE(set, nullptr);
        EXPECT_EQ(SetPointer(g, "data", set), 0u);
        EXPECT_EQ(SetPointer(g, "free", free), 0u);
        return g;
    }
    // Copies the values out, planes times cones of them, so the result can be compared after the
    // set has gone. A null set or a failed enquiry gives an empty vector.
    static std::vector<double> Values(void *set)
    {
        LtNat32 planes = 0, cones = 0, flags = 0;
        const double *p = nullptr, *c = nullptr, *v = nullptr;
        if (!set ||
            LiEmissionSetEnquire(static_cast<RlEmissionSet *>(set), &planes, &p, &cones, &c, &v, &flags))
            return {};
        return std::vector<double>(v, v + planes * cones);
    }
    static LtStatus SetPointer(LtShader s, const char *name, void *p)
    {
        LtData d{};
        d.type = LtTypeGenericPtr;
        d.value.ptr = p;
        return LiShaderSetArg(s, name, &d);
    }
    // Null stands both for a failed lookup and for an argument that holds null, so a test that
    // needs an object has to check for it.
    static void *Pointer(LtShader s, const char *name)
    {
        LtData d{};
        return LiShaderGetArg(s, name, &d) == 0 ? d.value.ptr : nullptr;
    }
    // Gives -1 when the argument cannot be read, a value none of the tests expects.
    static double Real(LtShader s, const char *name)
    {
        LtData d{};
        return LiShaderGetArg(s, name, &d) == 0 ? d.value.d : -1;
    }
    static void SetReal(LtShader s, const char *name, double value)
    {
        LtData d{};
        d.type = LtTypeFloat;
        d.value.d = value;
        // A failed assertion in a helper leaves only the helper; the test goes on and is reported
        // as failed.
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u);
    }
    int m_live = 0;
};

TEST_F(ShaderDuplication, DuplicatedSunOutlivesItsSourceWithItsOwnTimeAndSkyType)
{
    LtShader sun = Sun();
    SetReal(sun, "intensity", 2.5);
    LtShader copy = RlShaderDuplicate(sun);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(Pointer(copy, "time"), Pointer(sun, "time"));
    EXPECT_NE(Pointer(copy, "sky type"), Pointer(sun, "sky type"));
    EXPECT_EQ(Real(copy, "intensity"), 2.5);
    // The source goes before the duplicate's objects are read, so a pointer still shared with it
    // would be caught as a use after free.
    EXPECT_EQ(RlShaderDestroyWithData(sun), 0u);
    int32_t year = 0, month = 0, day = 0;
    ASSERT_EQ(LiTimeDateGetDate(static_cast<LtTimeDate *>(Pointer(copy, "time")), &year, &month, &day), 0u);
    // Folds the date into one number: 2005 * 10000 + 6 * 100 + 21 is 20050621.
    EXPECT_EQ(year * 10000 + month * 100 + day, 20050621);
    EXPECT_EQ(static_cast<LtSkyType>(Pointer(copy, "sky type"))->turbidity, 0.75);
    EXPECT_EQ(RlShaderDestroyWithData(copy), 0u);
}

TEST_F(ShaderDuplication, GoniometricDataIsCopiedWhenOwnedAndSharedWhenFree)
{
    LtShader owned = Goniometric(nullptr);
    LtShader copy = RlShaderDuplicate(owned);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(Pointer(copy, "data"), Pointer(owned, "data"));
    // One set for the source and one for its duplicate.
    EXPECT_EQ(EmissionSetsLive(), 2);
    EXPECT_EQ(RlShaderDestroyWithData(owned), 0u);
    EXPECT_EQ(Values(Pointer(copy, "data")), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(RlShaderDestroyWithData(copy), 0u);
    EXPECT_EQ(EmissionSetsLive(), 0);

    // A "free" given: the session manager copies and frees nothing, the
    // source and the duplicate share the set, and the caller's free runs
    // once, when the last of them goes, whichever that is.
    for (const bool sourceFirst : {false, true}) {
        SCOPED_TRACE(sourceFirst ? "source destroyed first" : "duplicate destroyed first");
        // A new set may get the address of one freed in the first pass. With the old entry still
        // listed, CallerFree would take it for a second free and not destroy it.
        g_callerFreed.clear();
        LtShader shared = Goniometric(reinterpret_cast<void *>(CallerFree));
        void *data = Pointer(shared, "data");
        LtShader sharing = RlShaderDuplicate(shared);
        ASSERT_NE(sharing, nullptr);
        EXPECT_EQ(Pointer(sharing, "data"), data);
        // Still one set, so the duplicate holds the same one and not a copy.
        EXPECT_EQ(EmissionSetsLive(), 1);
        EXPECT_TRUE(g_callerFreed.empty()) << "freed while duplicating";
        EXPECT_EQ(RlShaderDestroyWithData(sourceFirst ? shared : sharing), 0u);
        EXPECT_TRUE(g_callerFreed.empty()) << "freed while the other still holds it";
        LtShader left = sourceFirst ? sharing : shared;
        // The set is read through the remaining shader, which shows that it is still usable and
        // not merely unrecorded.
        EXPECT_EQ(Values(Pointer(left, "data")), (std::vector<double>{1, 2, 3}));
        EXPECT_EQ(RlShaderDestroyWithData(left), 0u);
        // Exactly one entry, the shared set: the last holder called the caller's free once.
        EXPECT_EQ(g_callerFreed, std::vector<void *>{data});
        EXPECT_EQ(EmissionSetsLive(), 0);
    }
}

TEST_F(ShaderDuplication, OtherShadersCopyOnlyTheirArgumentValues)
{
    LtShader plastic = LiShaderCreate(0x50002, "plastic");
    SetReal(plastic, "roughness", 0.01);
    LtShader copy = RlShaderDuplicate(plastic);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LiShaderGetShaderPrototype(copy), LiShaderGetShaderPrototype(plastic));
    EXPECT_EQ(Real(copy, "roughness"), 0.01);
    // Equality goes by argument values and not by identity: both have a roughness of 0.01 here,
    // and changing one to 0.02 below makes them differ.
    EXPECT_EQ(RlShaderEqual(copy, plastic), 1);
    SetReal(copy, "roughness", 0.02);
    EXPECT_EQ(RlShaderEqual(copy, plastic), 0);
    EXPECT_EQ(RlShaderEqual(copy, copy), 1);
    EXPECT_EQ(RlShaderEqual(copy, nullptr), 0);
    EXPECT_EQ(RlShaderDuplicate(nullptr), nullptr);
    EXPECT_EQ(RlShaderDestroyWithData(copy), 0u);
    EXPECT_EQ(RlShaderDestroyWithData(plastic), 0u);
}

TEST_F(ShaderDuplication, CopyIntoTakesTheSourcesPrototypeAndFreesWhatTheTargetOwned)
{
    LtShader target = Sun();
    LtShader source = Sun();
    SetReal(source, "intensity", 4);
    // The target's own time and sky type are out of the test's reach after this, so the copy has
    // to free them or they leak.
    ASSERT_EQ(RlShaderCopyInto(target, source), 0u);
    EXPECT_EQ(Real(target, "intensity"), 4);
    EXPECT_NE(Pointer(target, "time"), Pointer(source, "time"));
    EXPECT_NE(Pointer(target, "time"), nullptr);

    LtShader matte = LiShaderCreate(0x50002, "matte");
    LtShader plastic = LiShaderCreate(0x50002, "plastic");
    // Not the real plastic's default of 0.75.
    SetReal(plastic, "diffuse factor", 0.5);
    // The shaders are of different kinds, so the target has to change its prototype as well as its
    // values; its name then reads plastic.
    ASSERT_EQ(RlShaderCopyInto(matte, plastic), 0u);
    EXPECT_EQ(ShaderPrototypeName(matte), "plastic");
    EXPECT_EQ(Real(matte, "diffuse factor"), 0.5);
    // A null source is refused, and the target can still be destroyed normally below.
    EXPECT_EQ(RlShaderCopyInto(matte, nullptr), 0x20000012u);
    for (LtShader s : {target, source, matte, plastic})
        EXPECT_EQ(RlShaderDestroyWithData(s), 0u);
}

TEST_F(ShaderDuplication, ShaderWithoutIndexEntryIsStillDestroyedWithItsDataAndReportsIt)
{
    // The entry is gone, as when a shader library was loaded after the
    // index was built; the shader and its objects must not leak.
    FakeShaderIndexRemove(989);
    LtShader sun = Sun();
    // The status reports the missing entry although the shader and its data are gone, so a caller
    // must not destroy the shader again because of it.
    EXPECT_EQ(RlShaderDestroyWithData(sun), 0x20000012u);
    FakeShaderIndexRemove(587);
    // The same with an owned emission set, which the count below shows was freed.
    EXPECT_EQ(RlShaderDestroyWithData(Goniometric(nullptr)), 0x20000012u);
    EXPECT_EQ(EmissionSetsLive(), 0);
    EXPECT_EQ(RlShaderDestroyWithData(nullptr), 0x20000012u);
}

TEST_F(ShaderDuplication, OneShaderWrittenTwiceIsStoredOnceAndReadsBackEqual)
{
    LtShader plastic = LiShaderCreate(0x50002, "plastic");
    SetReal(plastic, "roughness", 0.01);
    RlObjectStream *out = RlObjectStreamCreate(kObjectStreamWrite);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(RlObjectStreamHeader(out), 0u);
    // The length is taken after the header and after each write, so the two differences are the
    // sizes of the first and the second write alone.
    const LtNat32 header = RlObjectStreamLength(out);
    ASSERT_EQ(RlShaderWriteDataObject(plastic, out), 0u);
    const LtNat32 once = RlObjectStreamLength(out);
    ASSERT_EQ(RlShaderWriteDataObject(plastic, out), 0u);
    const LtNat32 twice = RlObjectStreamLength(out);
    ASSERT_EQ(RlObjectStreamWriteEnd(out), 0u);
    // The bytes are copied out because the buffer belongs to the stream, which is closed next.
    std::vector<unsigned char> bytes(RlObjectStreamBuffer(out),
                                     RlObjectStreamBuffer(out) + RlObjectStreamLength(out));
    RlObjectStreamClose(out, true);
    // The second write is only a reference to the first.
    EXPECT_LT(twice - once, once - header);

    RlObjectStream *in = RlObjectStreamCreate(kObjectStreamRead);
    ASSERT_EQ(RlObjectStreamSetMemory(in, bytes.data(), static_cast<LtNat32>(bytes.size()), false), 0u);
    ASSERT_EQ(RlObjectStreamHeader(in), 0u);
    LtShader first = nullptr, second = nullptr;
    ASSERT_EQ(RlShaderReadDataObject(&first, in), 0u);
    ASSERT_EQ(RlShaderReadDataObject(&second, in), 0u);
    RlObjectStreamClose(in, false);
    ASSERT_NE(first, nullptr);
    // The reference leads back to the object already read, so both reads give one shader and not
    // two equal ones.
    EXPECT_EQ(first, second);
    EXPECT_EQ(RlShaderEqual(first, plastic), 1);
    // Both names mean the same shader. Each read handed out a reference of its own, so it is
    // destroyed once for each.
    LiShaderDestroy(second);
    LiShaderDestroy(first);
    LiShaderDestroy(plastic);
}

TEST_F(ShaderDuplication, DebugListingPrintsLabelsAndArgumentsOfIndexedShadersOnly)
{
    std::vector<std::string> traced;
    g_traced = &traced;
    // The lambda captures nothing, so it can be passed as a plain function pointer.
    RlSessionTraceSetSink([](const char *text) { g_traced->push_back(text); });
    FakeShaderIndexArguments()[41] = {{4101, "roughness", 0}};
    FakeShaderIndexLabels()[4101] = "Roughness";
    FakeShaderIndexInstall();
    FakeShaderIndexInstall();
    LtShader plastic = LiShaderCreate(0x50002, "plastic");
    SetReal(plastic, "roughness", 0.25);
    // A null shader is listed as NULL and is not an error.
    EXPECT_EQ(RlShaderDebugPrint(nullptr, nullptr, 0), 0u);
    EXPECT_EQ(RlShaderDebugPrint(nullptr, plastic, kRlShaderListLabels), 0u);
    const size_t before = traced.size();
    EXPECT_EQ(RlShaderDebugPrint(nullptr, plastic, kRlShaderListArguments), 0u);
    // The argument listing is traced in pieces: the class and name line, then the argument's label
    // and its value as separate texts.
    ASSERT_EQ(traced.size(), before + 4);
    EXPECT_EQ(traced[0], "NULL\n");
    EXPECT_EQ(traced[1], "\"Reflectance:Plastic\"");
    EXPECT_NE(traced[2].find("Class: \"Reflectance\" Name: Plastic Args: 1\n"), std::string::npos);
    EXPECT_EQ(traced[3], "    0:        Roughness ");
    EXPECT_EQ(traced[4], "         0.25\n");

    FakeShaderIndexRemove(41);
    traced.clear();
    // Without its index entry the shader has no labels to print, so the call fails before tracing
    // anything, even a partial line.
    EXPECT_EQ(RlShaderDebugPrint(nullptr, plastic, kRlShaderListLabels | kRlShaderListArguments),
              0x20000012u);
    EXPECT_TRUE(traced.empty());
    LiShaderDestroy(plastic);
}

} // namespace
