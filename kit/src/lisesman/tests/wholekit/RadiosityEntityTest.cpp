// Radiosity-ref and radiosity-control entities over the whole kit, started
// as a host starts the shipped library, with the shipped shader index's
// radiosity interfaces: the criteria a quality index, the two levels and
// explicit arguments put into the entity's refinement record (checked
// against the values Python computes from the level formulas), the
// bookkeeping of the explicit bits, the variables, the argument entities a
// control entity refuses, both stored forms with damaged inputs, a
// version-12 stream that holds no description, the element's end-read, a
// session stored with the module's saved solution, the public constructors
// and creation without the module.
#include "KitHost.h"
#include "ShaderCount.h"

#include "../../../lirlaio/tests/CallerStore.h"
#include "../ElementEndFixture.h"
#include "LcArchiveOptions.h"
#include "LcElementFrame.h"
#include "LcTagAttributes.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "liitface.h"
#include "liobject.h"
#include "liradios.h"
#include "lirlaio.h"
#include "rp_sarch.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_entty.h"
#include "sn_radio.h"
#include "sn_sess.h"
#include "sn_shdes.h"
#include "sn_shidx.h"
#include "sn_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Fixed seeds for the stored form's key, so that two writes of the same
// tree give the same bytes.
void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = 0x5EED0000u + i * 0x9E3779B9u;
}

// The shipped index's radiosity interfaces: their classes and the index
// number of the refinement interface.
constexpr LtNat32 kRefinementInterface = 0x8C0002, kControlInterface = 0x8C0004, kRefinementIndex = 1304;

// The kit with the session manager opened (the radiosity module present
// unless a suite leaves it out) and scratch files in a folder of the
// test's own; the entities a test made are destroyed, last first, before
// the kit ends, and every description, refinement and shader they held
// goes with them.
class RadiosityKit : public ::testing::Test
{
protected:
    virtual bool WithModule() const { return true; }
    void SetUp() override
    {
        char pattern[] = "/tmp/radio-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_scratch = pattern;
        const char *old = std::getenv("TMPDIR");
        m_oldTmp = old ? old : "";
        m_hadTmp = old != nullptr;
        setenv("TMPDIR", m_scratch.c_str(), 1);
        ASSERT_EQ(StartKit(WithModule() ? Modules::NoOpenGL : Modules::NoOpenGLNoRadiosity), 0u);
        ASSERT_EQ(OpenSessionManager(), 0u);
        ASSERT_EQ(LiCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
        // Pages compressed but not enciphered (a new key every write), for
        // the same reason.
        RlArchiveBinaryOptions options;
        options.pageFlags = 2;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
        m_descriptions = RlShaderDescLiveCount();
        m_refinements = RlRadiosityRefinementLiveCount();
        m_shaders = KitShadersLive();
    }
    void TearDown() override
    {
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            RlEntityDestroy(*it, 0x40000000);
        if (g_rlRegistry) {
            EXPECT_EQ(RlShaderDescLiveCount(), m_descriptions) << "every description given back";
            EXPECT_EQ(RlRadiosityRefinementLiveCount(), m_refinements) << "every refinement destroyed";
            EXPECT_EQ(KitShadersLive(), m_shaders) << "every shader destroyed";
            LiSystemTerminate();
        }
        if (m_hadTmp)
            setenv("TMPDIR", m_oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        EXPECT_EQ(ScratchEntries(), 0) << "scratch files are unlinked at once";
        rmdir(m_scratch.c_str());
    }
    int ScratchEntries() const
    {
        int n = 0;
        if (DIR *d = opendir(m_scratch.c_str())) {
            while (dirent *e = readdir(d))
                n += std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0;
            closedir(d);
        }
        return n;
    }
    LtEntity Session(const char *name)
    {
        LtEntity s = RlSessionCreate(name, nullptr);
        EXPECT_NE(s, nullptr);
        m_made.push_back(s);
        return s;
    }
    static RlRadiosityState *StateOf(LtEntity session) { return &RlSessionRecordOf(session)->radiosity; }
    // A radiosity-control entity over a new control interface shader.
    LtEntity Control(const char *name = "control")
    {
        LtShader shader = LiInterfaceCreate(kControlInterface, "radiosity control");
        EXPECT_NE(shader, nullptr);
        LtEntity e = RlRadiosityControlEntityCreate(name, shader);
        EXPECT_NE(e, nullptr);
        m_made.push_back(e);
        return e;
    }
    std::vector<LtEntity> m_made;
    std::string m_scratch, m_oldTmp;
    bool m_hadTmp = false;
    LtNat32 m_descriptions = 0;
    size_t m_refinements = 0;
    int m_shaders = 0;
};

// The criteria of a refinement record in the order the entity sends them.
constexpr LtNat32 kSentOrder[] = {4, 8, 9, 10, 13, 2, 3, 0, 15, 1, 5, 6, 7, 16, 17, 18, 14};

class RadiosityEntities : public RadiosityKit
{
protected:
    LtEntity Ref(const char *name = "ref")
    {
        LtShader shader = LiInterfaceCreate(kRefinementInterface, "radiosity refinement");
        EXPECT_NE(shader, nullptr);
        LtEntity e = RlRadiosityRefEntityCreate(name, shader);
        EXPECT_NE(e, nullptr);
        return e;
    }
    static LtStatus Set(LtEntity e, LtNat32 code, const LtData &v)
    {
        return LiEntitySetVariable(e, code, &v);
    }
    static LtData Get(LtEntity e, LtNat32 code)
    {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(e, code, &d), 0u) << std::hex << code;
        return d;
    }
    static LtStatus SetArg(LtEntity e, LtNat32 argument, LtData value)
    {
        RlShaderDescArgBlock block{argument, 0x170002, &value};
        return LiEntityAction(e, 0x8009, reinterpret_cast<LtData *>(&block));
    }
    // The value entries of the bits of a word of a bit-field argument, and
    // an array value of entries, as an editor gives them.
    static std::vector<uint16_t> BitEntries(LtNat32 argument, LtNat32 word)
    {
        LtNat32 count = 0;
        const uint16_t *values = nullptr;
        EXPECT_EQ(LiShaderEnumGetIndices(argument, &count, &values), 0u) << argument;
        std::vector<uint16_t> out;
        for (LtNat32 i = 0; i < count; ++i)
            if (RlShaderIndexEntry *entry = RlShaderIndexEntryGet(values[i]); entry && (entry->code & word))
                out.push_back(values[i]);
        return out;
    }
    static LtData ArrayOf(const std::vector<uint16_t> &entries)
    {
        LtData array{};
        array.type = 38;
        array.value.arr.count = static_cast<uint32_t>(entries.size());
        array.value.arr.elements = const_cast<uint16_t *>(entries.data());
        return array;
    }
    static RlRadiosityRefinement *RefinementOf(LtEntity e)
    {
        return static_cast<RlRadiosityRefinement *>(Get(e, 0x1000005).value.ptr);
    }
    // A criterion of the record as the module answers it.
    static LtData Criterion(RlRadiosityRefinement *r, LtNat32 n)
    {
        LtData v{};
        EXPECT_EQ(LiRadiosityRefinementGetCriterion(r, n, &v), 0u) << n;
        return v;
    }
    // "set <n> <value>", or "set <n> unset" for a criterion the record does
    // not hold.
    static std::string CriterionText(RlRadiosityRefinement *r, LtNat32 n)
    {
        const int state = LiRadiosityRefinementCriterionState(r, n);
        EXPECT_NE(state, 0) << n;
        if (state != 1)
            return "set " + std::to_string(n) + " unset";
        const LtData v = Criterion(r, n);
        char text[64];
        if (v.type == LtTypeFloat || v.type == LtTypeDouble)
            std::snprintf(text, sizeof text, "%.6g", v.value.d);
        else
            std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(v.value.n32));
        return "set " + std::to_string(n) + " " + text;
    }
    // The criteria of the record the next prepare fills.
    static std::vector<std::string> Sent(LtEntity e)
    {
        // Marked changed, so that the update prepares the record again
        // even when the last call changed nothing.
        RlEntityMarkChanged(e);
        LiEntityUpdate(e, 0);
        RlRadiosityRefinement *r = RefinementOf(e);
        EXPECT_NE(r, nullptr);
        std::vector<std::string> out;
        if (r)
            for (LtNat32 n : kSentOrder)
                out.push_back(CriterionText(r, n));
        return out;
    }
};

const std::vector<std::string> kQuality3 = {
    "set 4 1.68838", "set 8 3",      "set 9 3",      "set 10 0",     "set 13 1.17941", "set 2 45.8258",
    "set 3 0.005",   "set 0 1",      "set 15 unset", "set 1 unset",  "set 5 unset",    "set 6 unset",
    "set 7 unset",   "set 16 unset", "set 17 unset", "set 18 unset", "set 14 unset"};

// Quality index 3 gives levels p = 4 and q = 5: the derived criteria equal
// Python's 7*0.7007985515957754**4, 2.14*0.8876667619343367**5,
// 30*1.0884229198901703**5 and 0.05*0.6309573444801932**5; the explicit
// bits of the derived criteria go, the explicit criterion 1 stays.
TEST_F(RadiosityEntities, QualityThreeSendsItsCriteriaInOrder)
{
    LtEntity e = Ref();
    m_made.push_back(e);
    const std::vector<uint16_t> explicitBits = BitEntries(1308, 0x2B1D | 0x2);
    ASSERT_EQ(explicitBits.size(), 9u);
    ASSERT_EQ(SetArg(e, 1308, ArrayOf(explicitBits)), 0u);
    ASSERT_EQ(Set(e, 0x1008001, RlDataNat32(3, LtTypeEnum)), 0u);
    EXPECT_EQ(Get(e, 0x1004004).value.n32, 0x20000002u);
    std::vector<std::string> explicit1 = kQuality3;
    explicit1[9] = "set 1 0";
    EXPECT_EQ(Sent(e), explicit1);
    RlRadiosityRefinement *r = RefinementOf(e);
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(Criterion(r, 4).value.d, 1.6883824230595859);
    EXPECT_DOUBLE_EQ(Criterion(r, 13).value.d, 1.179406630471442);
    EXPECT_DOUBLE_EQ(Criterion(r, 2).value.d, 45.8257569495584);
    EXPECT_DOUBLE_EQ(Criterion(r, 3).value.d, 0.005000000000000001);
    EXPECT_EQ(Criterion(r, 0).type, unsigned(LtTypeBoolean));
    EXPECT_EQ(Criterion(r, 10).type, unsigned(LtTypeEnum));
    // Argument 1313 set afterwards makes criterion 4 explicit.
    ASSERT_EQ(SetArg(e, 1313, RlDataReal(2.5, LtTypeFloat)), 0u);
    EXPECT_EQ(Get(e, 0x1004004).value.n32, 0x20000012u);
    std::vector<std::string> explicit4 = explicit1;
    explicit4[0] = "set 4 2.5";
    EXPECT_EQ(Sent(e), explicit4);
    // Below the element limit (criterion 13) the record raises the maximum
    // area to that limit.
    ASSERT_EQ(SetArg(e, 1313, RlDataReal(0.5, LtTypeFloat)), 0u);
    explicit4[0] = "set 4 1.17941";
    EXPECT_EQ(Sent(e), explicit4);
    // Quality 0 clears every explicit bit and flag: all 17 unset.
    ASSERT_EQ(Set(e, 0x1008001, RlDataNat32(0, LtTypeEnum)), 0u);
    EXPECT_EQ(Get(e, 0x1004004).value.n32, 0u);
    const std::vector<std::string> sent = Sent(e);
    ASSERT_EQ(sent.size(), 17u);
    for (const std::string &s : sent)
        EXPECT_EQ(s.substr(s.size() - 5), "unset") << s;
}

// Levels given one by one: 9 uses the formulas, 10 the fixed values,
// which the formulas reach at 10 to within 1e-9; the interface takes no
// level above 10, and a refused level leaves the record as it was.
TEST_F(RadiosityEntities, LevelsOfTenOrMoreTakeTheFixedValues)
{
    LtEntity e = Ref();
    m_made.push_back(e);
    const struct
    {
        LtNat32 criterion;
        double base, ratio, fixed;
    } formulas[] = {{4, 7.0, 0.7007985515957754, 0.2},
                    {13, 2.14, 0.8876667619343367, 0.65},
                    {2, 30.0, 1.0884229198901703, 70.0},
                    {3, 0.05, 0.6309573444801932, 0.0005}};
    for (const auto &f : formulas)
        EXPECT_NEAR(f.base * std::pow(f.ratio, 10), f.fixed, 1e-9) << f.criterion;
    for (LtNat32 level : {9u, 10u}) {
        ASSERT_EQ(Set(e, 0x1008003, RlDataNat32(level, LtTypeNat32)), 0u);
        ASSERT_EQ(Set(e, 0x1008002, RlDataNat32(level, LtTypeNat32)), 0u);
        Sent(e);
        RlRadiosityRefinement *r = RefinementOf(e);
        ASSERT_NE(r, nullptr);
        auto expected = [&](LtNat32 criterion) {
            for (const auto &f : formulas)
                if (f.criterion == criterion)
                    return level < 10 ? f.base * std::pow(f.ratio, level) : f.fixed;
            return -1.0;
        };
        // The record keeps the maximum area (4) no smaller than the
        // element limit (13): at these levels the limit is the larger.
        ASSERT_LT(expected(4), expected(13));
        for (const auto &f : formulas) {
            const double held = f.criterion == 4 ? expected(13) : expected(f.criterion);
            EXPECT_EQ(Criterion(r, f.criterion).value.d, held) << f.criterion << " at " << level;
        }
        EXPECT_EQ(Criterion(r, 8).value.n32, 3u);
        EXPECT_EQ(Criterion(r, 9).value.n32, level < 10 ? 6u : 9u);
        EXPECT_EQ(Criterion(r, 10).value.n32, 2u);
        EXPECT_EQ(Criterion(r, 0).value.n32, 1u);
    }
    EXPECT_EQ(Get(e, 0x1004004).value.n32, 0x4400u) << "both levels given";
    RlRadiosityRefinement *before = RefinementOf(e);
    ASSERT_NE(before, nullptr);
    const std::vector<std::string> kept = Sent(e);
    EXPECT_EQ(Set(e, 0x1008003, RlDataNat32(12, LtTypeNat32)), 18u);
    EXPECT_EQ(Set(e, 0x1008002, RlDataNat32(12, LtTypeNat32)), 18u);
    EXPECT_EQ(Sent(e), kept);
    EXPECT_DOUBLE_EQ(Criterion(RefinementOf(e), 2).value.d, 70.0);
}

TEST_F(RadiosityEntities, VariablesAnswerAndRefuseAsTheClassSays)
{
    LtEntity e = Ref();
    m_made.push_back(e);
    LtEntity c = Control();
    EXPECT_EQ(Get(e, 0x100000B).value.n32, 0x8C0002u);
    EXPECT_EQ(Get(c, 0x1400006).value.n32, 0x8C0004u);
    EXPECT_EQ(Set(e, 0x100C00A, RlDataNat32(0x5, LtTypeBitfield)), 0u);
    EXPECT_EQ(Get(e, 0x100C00A).value.n32, 0x5u);
    EXPECT_EQ(Set(c, 0x140C005, RlDataNat32(0x9, LtTypeBitfield)), 0u);
    EXPECT_EQ(Get(c, 0x140C005).value.n32, 0x9u);
    EXPECT_EQ(Set(e, 0x1008001, RlDataNat32(3, LtTypeNat32)), 0x20000012u) << "the quality index is an enum";
    EXPECT_EQ(Set(e, 0x1008001 | 0x10000, RlDataNat32(3, LtTypeNat32)), 0u) << "ask only";
    EXPECT_EQ(Set(e, 0x1008099, RlDataNat32(3, LtTypeNat32)), 2u);
    LiEntityUpdate(e, 0);
    EXPECT_NE(Get(e, 0x44).value.ptr, nullptr);
    EXPECT_EQ(Get(e, 0x44).value.ptr, Get(e, 0x1000005).value.ptr);
    LiEntityUpdate(c, 0);
    EXPECT_NE(Get(c, 0x1400004).value.ptr, nullptr);
}

// A radiosity-control entity takes as children only the entities its
// description matches to an entity-valued argument: the shipped control
// interface has none, so another control entity and a radiosity-ref
// entity are refused and the control keeps no children and no argument
// entities.
TEST_F(RadiosityEntities, AControlEntityRefusesEntitiesItsDescriptionDoesNotMatch)
{
    LtEntity top = Control("top"), other = Control("other"), ref = Ref("ref");
    m_made.push_back(ref);
    const struct
    {
        LtEntity child;
        const char *what;
    } cases[] = {{other, "a radiosity-control"}, {ref, "a radiosity-ref"}};
    for (const auto &c : cases) {
        EXPECT_EQ(LiEntitySetEntity(top, c.child, nullptr, 0x20000), 0x20000012u) << c.what;
        LtEntityRef list = nullptr;
        EXPECT_EQ(LiEntityGetChildren(top, nullptr, 0, &list), 0) << c.what;
        EXPECT_EQ(list, nullptr) << c.what;
        LiEntityRefDestroy(list);
    }
    const auto description = *static_cast<LtShaderDesc *>(RlEntityNodeOf(top)->body->privateData);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(RlShaderDescHasArgEntities(description), 0);
    EXPECT_EQ(RlShaderDescMatchEntity(description, other), 0u);
}

// Trees of a directory holding a radiosity-ref entity (quality 3, radio
// flags 5) and a radiosity-control entity (radio flags 9).
class RadiosityStorage : public RadiosityEntities, public ::testing::WithParamInterface<LtNat32>
{
protected:
    static void SetVersion(LtNat32 version)
    {
        LtData d = RlDataNat32(version, LtTypeEnum);
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
    }
    LtEntity Tree(bool withControl = true)
    {
        LtEntity top = LiEntityCreateDirectory("top", nullptr);
        m_made.push_back(top);
        LtEntity ref = Ref("ref");
        EXPECT_EQ(Set(ref, 0x1008001, RlDataNat32(3, LtTypeEnum)), 0u);
        EXPECT_EQ(Set(ref, 0x100C00A, RlDataNat32(5, LtTypeBitfield)), 0u);
        EXPECT_EQ(LiEntitySetEntity(top, ref, nullptr, 0x20000), 0u);
        if (withControl) {
            LtShader shader = LiInterfaceCreate(kControlInterface, "radiosity control");
            LtEntity control = RlRadiosityControlEntityCreate("control", shader);
            EXPECT_EQ(Set(control, 0x140C005, RlDataNat32(9, LtTypeBitfield)), 0u);
            EXPECT_EQ(LiEntitySetEntity(top, control, nullptr, 0x20000), 0u);
        }
        return top;
    }
    static CallerStore Write(LtEntity e, LtStatus expected = 0)
    {
        CallerStore store;
        EXPECT_EQ(LiEntityWrite(e, &store, StoreWrite, 0), expected);
        store.at = 0;
        return store;
    }
    static LtEntity Read(CallerStore &store)
    {
        store.at = 0;
        return LiEntityRead(&store, StoreRead, 0);
    }
};

TEST_P(RadiosityStorage, BothFormsWriteReadAndCompare)
{
    SetVersion(GetParam());
    CallerStore first = Write(Tree());
    LtEntity back = Read(first);
    ASSERT_NE(back, nullptr);
    m_made.push_back(back);
    LtEntity ref = RlEntityFindByPath(back, "ref"), control = RlEntityFindByPath(back, "control");
    ASSERT_NE(ref, nullptr);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(Get(ref, 0x1008001).value.n32, 3u);
    EXPECT_EQ(Get(ref, 0x100C00A).value.n32, 5u);
    EXPECT_EQ(Get(ref, 0x1004004).value.n32, 0x20000000u);
    EXPECT_EQ(Get(control, 0x140C005).value.n32, 9u);
    EXPECT_EQ(Sent(ref), kQuality3);
    CallerStore second = Write(back);
    EXPECT_TRUE(first.bytes == second.bytes);
}

// In the shipped index "mode" and "FF accuracy" are enumerations and "set
// criteria" and "mesh bits" bit fields, as the prototype has them, so an
// editor sets and reads them by value entries, while the entity's
// variables take words. Whichever way a value was set, the refinement
// gets the words, and both stored forms give them back.
TEST_P(RadiosityStorage, EditorValuesOfEnumerationsAndBitFieldsReachTheRefinementAsWords)
{
    const struct
    {
        LtNat32 argument, kitType;
        std::vector<uint16_t> values;
    } kTypes[] = {{1305, LtTypeEnum, {2361, 2362, 2363, 2364, 2365, 2366}},
                  {1308,
                   LtTypeBitfield,
                   {2371, 2372, 2373, 2374, 2375, 2376, 2377, 2378, 2379, 2380, 2381, 2382, 2383, 2384, 2385,
                    2386, 2387}},
                  {1314, LtTypeBitfield, {2343, 2344, 2345, 2346}},
                  {1321, LtTypeEnum, {2351, 2352, 2353}}};
    LtShader probe = LiInterfaceCreate(kRefinementInterface, "radiosity refinement");
    ASSERT_NE(probe, nullptr);
    // The first use checks the index's types against the prototype's and
    // disables an argument whose type does not match.
    LtNat32 shaderClass = 0, entryFlags = 0, argumentCount = 0;
    const uint16_t *arguments = nullptr;
    ASSERT_EQ(LiShaderEnquireByIndex(kRefinementIndex, &shaderClass, &entryFlags, &argumentCount, &arguments),
              0u);
    for (const auto &t : kTypes) {
        LtData flags{};
        EXPECT_EQ(LiShaderQueryArgByIndex(probe, t.argument, 0x17000A, &flags), 0u) << t.argument;
        EXPECT_EQ(flags.value.n32 & 0x3, 0u) << t.argument << " is disabled";
        LtData type{};
        EXPECT_EQ(LiShaderQueryArgByIndex(probe, t.argument, 0x9B0000, &type), 0u) << t.argument;
        EXPECT_EQ(type.value.n32, t.kitType) << t.argument;
        LtNat32 count = 0;
        const uint16_t *values = nullptr;
        const LtStatus listed = LiShaderEnumGetIndices(t.argument, &count, &values);
        ASSERT_EQ(listed, 0u) << t.argument;
        EXPECT_EQ(std::vector<uint16_t>(values, values + count), t.values) << t.argument;
    }
    LiShaderDestroy(probe);

    SetVersion(GetParam());
    LtEntity top = Tree(false);
    LtEntity ref = RlEntityFindByPath(top, "ref");
    ASSERT_NE(ref, nullptr);
    // An editor's values: "FF accuracy" 2 and mesh bits 0x1 and 0x8.
    ASSERT_EQ(SetArg(ref, 1321, RlDataNat32(2353, LtTypeNat32)), 0u);
    const std::vector<uint16_t> bits = {2343, 2346};
    ASSERT_EQ(SetArg(ref, 1314, ArrayOf(bits)), 0u);
    // Not a value of the definition, or not a value entry at all.
    EXPECT_EQ(SetArg(ref, 1321, RlDataNat32(2, LtTypeNat32)), 0x20000012u);
    EXPECT_EQ(SetArg(ref, 1321, RlDataNat32(2343, LtTypeNat32)), 0x20000012u);
    EXPECT_EQ(Get(ref, 0x1004004).value.n32, 0x20010800u);
    std::vector<std::string> expected = kQuality3;
    expected[3] = "set 10 2";
    expected[8] = "set 15 9";
    EXPECT_EQ(Sent(ref), expected);

    CallerStore store = Write(top);
    LtEntity back = Read(store);
    ASSERT_NE(back, nullptr);
    m_made.push_back(back);
    LtEntity read = RlEntityFindByPath(back, "ref");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Get(read, 0x1008001).value.n32, 3u);
    EXPECT_EQ(Get(read, 0x1004004).value.n32, 0x20010800u);
    EXPECT_EQ(Sent(read), expected);
    // The editor reads the value entries back.
    LtData value{};
    RlShaderDescArgBlock block{1321, 0x170002, &value};
    ASSERT_EQ(LiEntityAction(read, 10, reinterpret_cast<LtData *>(&block)), 0u);
    EXPECT_EQ(value.value.n32, 2353u);
    value = LtData{};
    block.number = 1314;
    ASSERT_EQ(LiEntityAction(read, 10, reinterpret_cast<LtData *>(&block)), 0u);
    ASSERT_EQ(value.type, 38u);
    ASSERT_EQ(value.value.arr.count, 2u);
    const auto *entries = static_cast<const uint16_t *>(value.value.arr.elements);
    EXPECT_EQ(std::vector<uint16_t>(entries, entries + 2), (std::vector<uint16_t>{2343, 2346}));
}

INSTANTIATE_TEST_SUITE_P(Forms, RadiosityStorage, ::testing::Values(0x07000300u, 0x07040300u));

// A version-12 stream holds the criterion flags, the packed quality word
// and the refinement but no description: reading builds one from the
// refinement through the module, whose quality argument holds the index
// read, and the entity sends the criteria it was written with.
class RadiosityOldStorage : public RadiosityStorage
{
protected:
    static LtData GetArg(LtEntity e, LtNat32 argument)
    {
        LtData value{};
        RlShaderDescArgBlock block{argument, 0x170002, &value};
        EXPECT_EQ(LiEntityAction(e, 10, reinterpret_cast<LtData *>(&block)), 0u) << argument;
        return value;
    }
};

TEST_F(RadiosityOldStorage, AVersionTwelveObjectRebuildsItsDescription)
{
    SetVersion(0x06050300);
    CallerStore store = Write(Tree(false));
    const LtNat32 descriptions = RlShaderDescLiveCount();
    LtEntity back = Read(store);
    ASSERT_NE(back, nullptr);
    m_made.push_back(back);
    EXPECT_EQ(RlShaderDescLiveCount(), descriptions + 1) << "the read entity's description";
    LtEntity ref = RlEntityFindByPath(back, "ref");
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(Get(ref, 0x1008001).value.n32, 3u);
    // An editor's read gives the value entry of quality index 3.
    const RlShaderIndexEntry *mode = RlShaderIndexEntryGet(GetArg(ref, 1305).value.n32);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->code, 3u);
    EXPECT_EQ(Get(ref, 0x100C00A).value.n32, 0u) << "radio flags are stored from 19 on";
    EXPECT_EQ(Sent(ref), kQuality3);
}

TEST_P(RadiosityStorage, TruncatedAndDamagedTreesFailAndLeaveNothing)
{
    SetVersion(GetParam());
    CallerStore store = Write(Tree());
    const LtNat32 live = RlEntityLiveCount();
    const int shaders = KitShadersLive(), descriptions = static_cast<int>(RlShaderDescLiveCount()),
              refinements = static_cast<int>(RlRadiosityRefinementLiveCount());
    auto same = [&](const char *what, size_t at) {
        ASSERT_EQ(RlEntityLiveCount(), live) << what << at;
        ASSERT_EQ(KitShadersLive(), shaders) << what << at;
        ASSERT_EQ(static_cast<int>(RlShaderDescLiveCount()), descriptions) << what << at;
        ASSERT_EQ(static_cast<int>(RlRadiosityRefinementLiveCount()), refinements) << what << at;
    };
    for (size_t limit = 0; limit < store.bytes.size(); ++limit) {
        CallerStore cut = store;
        cut.bytes.resize(limit);
        ASSERT_EQ(Read(cut), nullptr) << "cut at " << limit;
        same("cut at ", limit);
    }
    for (size_t at = 0; at < store.bytes.size(); ++at) {
        CallerStore damaged = store;
        damaged.bytes[at] ^= 0x5A;
        if (LtEntity e = Read(damaged))
            LiEntityDestroy(e);
        same("damaged at ", at);
    }
}

// The end-read of "RadiosityRefEntity" on a frame made here: the first
// description is taken, a second one warns, none or a null one fails, and
// each missing attribute fails.
TEST_F(RadiosityEntities, TheElementEndReadTakesTheFirstDescription)
{
    ASSERT_NE(RlArchiveTagFind(0x17001C), nullptr);
    // The default light studio holds a description of its own.
    const LtNat32 live = RlShaderDescLiveCount();
    const struct
    {
        int descriptions;
        bool null;
        LtNat32 missing;
        LtStatus out;
    } cases[] = {{0, false, 0, 2}, {1, true, 0, 2},  {1, false, 0, 0}, {2, false, 0, 0x20000000},
                 {1, false, 1, 2}, {1, false, 2, 2}, {1, false, 3, 2}};
    for (const auto &c : cases) {
        ElementEnd<void> end(0x17001C);
        for (LtNat32 n = 1; n <= 3; ++n)
            if (n != c.missing)
                end.Attribute(n, RlDataNat32(n == 3 ? 0x30000u : n, LtTypeBitfield));
        for (int i = 0; i < c.descriptions; ++i)
            end.Add(0x170065, c.null
                                  ? nullptr
                                  : RlShaderDescCreate(
                                        LiInterfaceCreate(kRefinementInterface, "radiosity refinement"), 0));
        EXPECT_EQ(end.End(), c.out) << c.descriptions << c.null << c.missing;
        EXPECT_EQ(end.Built() != nullptr, c.out == 0 || c.out == 0x20000000);
    }
    EXPECT_EQ(RlShaderDescLiveCount(), live) << "what the element did not take goes with it";
}

class RadiosityEntitiesAbsent : public RadiosityEntities
{
protected:
    bool WithModule() const override { return false; }
};

// A session stored in either form over the radiosity module keeps its
// state and the module's saved solution: read back (the module still
// holding the first session's), the state comes back with its phase and
// limits, and its scratch file holds exactly the mesh the module saves.
TEST_F(RadiosityEntities, ASessionIsStoredWithTheModulesSavedSolution)
{
    for (LtNat32 version : {0x07040300u, 0x07000300u}) {
        SCOPED_TRACE(::testing::Message() << std::hex << version);
        LtData d = RlDataNat32(version, LtTypeEnum);
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
        LtEntity a = Session("a");
        RlRadiosityState *sa = StateOf(a);
        ASSERT_EQ(RlRadiosityStateMakeCurrent(sa), 0u);
        // The session keeps its solution when stored.
        RlSessionRecordOf(a)->flags |= 0x100;
        sa->phase = 2;
        const double limits[3] = {6, 18, 20};
        std::memcpy(sa->limits, limits, sizeof limits);
        std::vector<unsigned char> saved;
        ASSERT_EQ(RlRadiositySaveToMemory(&saved), 0u);
        ASSERT_FALSE(saved.empty());
        CallerStore store;
        ASSERT_EQ(LiEntityWrite(a, &store, StoreWrite, 0), 0u);
        store.at = 0;
        LtEntity back = LiEntityRead(&store, StoreRead, 0);
        ASSERT_NE(back, nullptr);
        m_made.push_back(back);
        RlRadiosityState *sb = StateOf(back);
        EXPECT_EQ(RlRadiosityCurrentState(), sa);
        EXPECT_EQ(sb->phase, 2);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sb->limits[i], limits[i]) << i;
        ASSERT_NE(sb->file, nullptr);
        std::vector<unsigned char> parked;
        ASSERT_EQ(RlRadiosityFileReadWhole(sb->file, &parked), 0u);
        EXPECT_EQ(parked, saved);
    }
}

TEST_F(RadiosityEntitiesAbsent, NothingIsMadeWithoutTheModule)
{
    // The module defines the radiosity interfaces: without it there are
    // none to make, and the public constructors make nothing from the
    // index's number either.
    EXPECT_EQ(LiInterfaceCreate(kRefinementInterface, "radiosity refinement"), nullptr);
    EXPECT_EQ(LiInterfaceCreate(kControlInterface, "radiosity control"), nullptr);
    const int live = KitShadersLive();
    EXPECT_EQ(LiEntityCreateRadiosityRef("ref", reinterpret_cast<LtShader>(uintptr_t{kRefinementIndex})),
              nullptr);
    EXPECT_EQ(KitShadersLive(), live);
    // The bodies take the shader they are given (here a plain colour)
    // even when they refuse it.
    for (bool ref : {true, false}) {
        LtShader shader = LiShaderCreate(0x50001, "plain");
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(KitShadersLive(), live + 1);
        EXPECT_EQ(ref ? RlRadiosityRefEntityCreate("ref", shader)
                      : RlRadiosityControlEntityCreate("control", shader),
                  nullptr)
            << ref;
        EXPECT_EQ(KitShadersLive(), live) << ref;
    }
}

// The public constructors over an index number of the shipped shader
// index and over a handle: the entity owns the shader in both cases, and
// it lives exactly as long as the entity.
TEST_F(RadiosityEntities, TheEntityOwnsTheShaderFromAnIndexOrAHandle)
{
    const int live = KitShadersLive();
    struct Case
    {
        const char *what;
        std::function<LtShader()> argument;
    } cases[] = {
        {"index number", [] { return reinterpret_cast<LtShader>(uintptr_t{kRefinementIndex}); }},
        {"handle", [] { return LiInterfaceCreate(kRefinementInterface, "radiosity refinement"); }},
    };
    for (const Case &c : cases) {
        LtEntity ref = LiEntityCreateRadiosityRef(c.what, c.argument());
        ASSERT_NE(ref, nullptr) << c.what;
        EXPECT_EQ(KitShadersLive(), live + 1) << c.what << ": the entity's shader is alive";
        EXPECT_EQ(LiEntityIsType(ref, 16), 1) << c.what;
        RlEntityDestroy(ref, 0x40000000);
        EXPECT_EQ(KitShadersLive(), live) << c.what << ": and goes with the entity";
    }
    // An index whose shader is not of the wanted interface class gives none
    // and leaves nothing behind.
    EXPECT_EQ(
        LiEntityCreateRadiosityControl("control", reinterpret_cast<LtShader>(uintptr_t{kRefinementIndex})),
        nullptr);
    EXPECT_EQ(KitShadersLive(), live);
}

} // namespace
