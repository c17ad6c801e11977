// The NPR module's interpreter names called as an interpreted program
// calls them: a primitive made through the polygon module's names and
// known to the program by its handle key, each per-primitive setting set
// and read back through the names (reals as doubles, in order, results
// with type word 0), the lent edge material, and the keys refused once
// the primitive is gone.
#include "NprFixture.h"
#include "lipoly.h"
#include "ss_vmstb.h"

#include <cstring>

namespace
{

typedef RlVmStub (*VmLookUp)(const char *name);

RlVmStub Find(const char *name)
{
    return reinterpret_cast<VmLookUp>(LiCallBackGet(0x9A0016))(name);
}

LtData Word(LtNat32 v)
{
    LtData d{};
    d.value.n32 = v;
    return d;
}

LtData Real(double v)
{
    LtData d{};
    d.value.d = v;
    return d;
}

} // namespace

class NprBindingTest : public NprTest
{
protected:
    // The program's handle table. The interpreter's own tables live in the
    // library; this one stays for the process (the keys a test leaves name
    // primitives the fixture destroys).
    static RlVmHandles *Handles()
    {
        static RlVmHandles *handles = new RlVmHandles;
        return handles;
    }
    LtStatus Call(const char *name, std::vector<LtData> arguments, LtData *result)
    {
        RlVmStub stub = Find(name);
        EXPECT_NE(stub, nullptr) << name;
        if (!stub)
            return 0x7FFFFFFF;
        RlVmCall call;
        call.arena = arena_;
        call.arenaSize = sizeof arena_;
        call.count = LtNat32(arguments.size());
        call.handles = Handles();
        *result = LtData{};
        return stub(arguments.data(), &call, result);
    }
    // A triangle made through the names: its key.
    LtNat32 Triangle()
    {
        EXPECT_EQ(LiPrimitiveBeginPolygonal(0), 0u);
        EXPECT_EQ(LiPolygonalBeginAddVertices(), 0u);
        LtPoint corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        for (uintptr_t i = 0; i < 3; ++i)
            EXPECT_EQ(LiPolygonalAddNewVertex(reinterpret_cast<LtGenericPtr>(i + 1), &corners[i], nullptr),
                      0u);
        EXPECT_EQ(LiPolygonalEndAddVertices(), 0u);
        EXPECT_EQ(LiPolygonalBeginPolygon(), 0u);
        for (uintptr_t i = 1; i <= 3; ++i)
            EXPECT_EQ(LiPolygonalAddVertexRef(reinterpret_cast<LtGenericPtr>(i)), 0u);
        EXPECT_EQ(LiPolygonalEndPolygon(), 0u);
        LtData key{};
        Call("LiPrimitiveEndPolygonal", {}, &key);
        EXPECT_GE(key.value.n32, kRlVmFirstKey);
        return key.value.n32;
    }
    double ArenaReal(LtNat32 at) const
    {
        double v;
        std::memcpy(&v, arena_ + at, sizeof v);
        return v;
    }

    alignas(8) uint8_t arena_[256] = {};
};

TEST_F(NprBindingTest, RealSettingsPassAndAnswerDoubles)
{
    const LtNat32 p = Triangle();
    ASSERT_NE(p, 0u);
    const char *const names[] = {"EdgeNearZ",         "EdgeNearZSize",      "EdgeFarZ",       "EdgeFarZSize",
                                 "EdgeSilhouetteMul", "EdgeSketchyThinMul", "WobbleInterval", "WobbleRandom"};
    // Distinct values: each getter reads its own setting.
    double value = 0.125;
    for (const char *name : names) {
        LtData result{};
        const std::string set = std::string("LiPrimitiveSetNPR") + name,
                          get = std::string("LiPrimitiveGetNPR") + name;
        EXPECT_EQ(Call(set.c_str(), {Word(p), Real(value)}, &result), 0u) << set;
        EXPECT_EQ(result.type, 0u) << set;
        EXPECT_EQ(result.value.n32, 0u) << set;
        value += 0.25;
    }
    value = 0.125;
    for (const char *name : names) {
        LtData result{};
        const std::string get = std::string("LiPrimitiveGetNPR") + name;
        EXPECT_EQ(Call(get.c_str(), {Word(p)}, &result), 0u) << get;
        EXPECT_EQ(result.type, 0u) << get << ": a result";
        EXPECT_EQ(result.value.d, value) << get;
        value += 0.25;
    }
}

TEST_F(NprBindingTest, NoisesPassBothRealsInOrder)
{
    const LtNat32 p = Triangle();
    ASSERT_NE(p, 0u);
    const struct
    {
        const char *set, *get;
        double amplitude, scale;
    } rows[] = {{"LiPrimitiveSetNPRWobbleNoise1", "LiPrimitiveGetNPRWobbleNoise1", 0.5, 2.0},
                {"LiPrimitiveSetNPRWobbleNoise2", "LiPrimitiveGetNPRWobbleNoise2", 3.25, 0.75}};
    for (const auto &r : rows) {
        LtData result{};
        ASSERT_EQ(Call(r.set, {Word(p), Real(r.amplitude), Real(r.scale)}, &result), 0u) << r.set;
        // The two reals come back through the program's memory.
        ASSERT_EQ(Call(r.get, {Word(p), Word(8), Word(16)}, &result), 0u) << r.get;
        EXPECT_EQ(result.type, 0u);
        EXPECT_EQ(ArenaReal(8), r.amplitude) << r.get;
        EXPECT_EQ(ArenaReal(16), r.scale) << r.get;
    }
    // An address outside the program's memory is refused.
    LtData result{};
    EXPECT_EQ(Call("LiPrimitiveGetNPRWobbleNoise1", {Word(p), Word(8), Word(sizeof arena_)}, &result),
              0x20000012u);
}

TEST_F(NprBindingTest, FlagsGroupAndEdgeMaterialByKey)
{
    const LtNat32 p = Triangle();
    ASSERT_NE(p, 0u);
    const struct
    {
        const char *name;
        LtNat32 set, expected;
    } rows[] = {{"EdgeEnabled", 0, 0},
                {"WobbleEnabled", 1, 4},
                {"WobbleUseObjCoors", 1, 8},
                {"EdgeSketchyFlag", 1, 2},
                {"EdgeGroup", 7, 7}};
    for (const auto &r : rows) {
        LtData result{};
        const std::string set = std::string("LiPrimitiveSetNPR") + r.name,
                          get = std::string("LiPrimitiveGetNPR") + r.name;
        ASSERT_EQ(Call(set.c_str(), {Word(p), Word(r.set)}, &result), 0u) << set;
        // A word result is also the call's answer.
        EXPECT_EQ(Call(get.c_str(), {Word(p)}, &result), r.expected) << get;
        EXPECT_EQ(result.type, 0u) << get;
        EXPECT_EQ(result.value.n32, r.expected) << get << ": the flag's own bit";
    }
    // The edge material is lent by key; the program may give it back to a
    // primitive, and 0 restores the default.
    LtData material{}, result{};
    const LtStatus key = Call("LiPrimitiveGetNPREdgeMaterial", {Word(p)}, &material);
    EXPECT_EQ(material.type, 0u);
    ASSERT_GE(material.value.n32, kRlVmFirstKey) << "the default edge material";
    EXPECT_EQ(key, material.value.n32);
    EXPECT_EQ(Call("LiPrimitiveSetNPREdgeMaterial", {Word(p), material}, &result), 0u);
    EXPECT_EQ(Call("LiPrimitiveSetNPREdgeMaterial", {Word(p), Word(0)}, &result), 0u);
    // A material word that is no key, and a primitive key given as a
    // material, are refused.
    EXPECT_EQ(Call("LiPrimitiveSetNPREdgeMaterial", {Word(p), Word(17)}, &result), 0x20000012u);
    EXPECT_EQ(Call("LiPrimitiveSetNPREdgeMaterial", {Word(p), Word(p)}, &result), 0x20000012u);
    // The program cannot destroy a lent material.
    EXPECT_EQ(Call("LiMaterialDestroy", {material}, &result), 0x20000012u);
}

TEST_F(NprBindingTest, AKeyOfADestroyedPrimitiveIsRefused)
{
    const LtNat32 p = Triangle();
    ASSERT_NE(p, 0u);
    LtData result{};
    ASSERT_EQ(Call("LiPrimitiveSetNPREdgeNearZ", {Word(p), Real(0.5)}, &result), 0u);
    ASSERT_EQ(Call("LiPrimitiveDestroy", {Word(p)}, &result), 0u);
    for (const char *name : {"LiPrimitiveGetNPREdgeNearZ", "LiPrimitiveGetNPREdgeGroup"})
        EXPECT_EQ(Call(name, {Word(p)}, &result), 0x20000012u) << name;
    EXPECT_EQ(Call("LiPrimitiveSetNPREdgeNearZ", {Word(p), Real(0.5)}, &result), 0x20000012u);
    // Too few arguments are refused before anything is read.
    EXPECT_EQ(Call("LiPrimitiveSetNPRWobbleNoise1", {Word(p), Real(0.5)}, &result), 0x20000012u);
}
