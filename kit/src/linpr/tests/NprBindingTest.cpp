// The NPR module's interpreter names called as an interpreted program
// calls them: a primitive made through the polygon module's names and
// known to the program by its handle key, each per-primitive setting set
// and read back through the names (reals as doubles, in order, results
// with type word 0), the lent edge material, and the keys refused once
// the primitive is gone; edges, edge lists and backgrounds the program
// owns by key.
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
        call.handles = handles_;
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

    void SetArenaReals(LtNat32 at, std::vector<double> values)
    {
        std::memcpy(arena_ + at, values.data(), values.size() * sizeof(double));
    }
    void SetArenaWords(LtNat32 at, std::vector<LtNat32> words)
    {
        std::memcpy(arena_ + at, words.data(), words.size() * sizeof(LtNat32));
    }
    LtNat32 ArenaWord(LtNat32 at) const
    {
        LtNat32 v;
        std::memcpy(&v, arena_ + at, sizeof v);
        return v;
    }

    RlVmHandles *handles_ = Handles();
    alignas(8) uint8_t arena_[512] = {};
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

TEST_F(NprBindingTest, EdgesAreTheProgramsOwnByKey)
{
    // A table of the test's own, kept for the process as the fixture's is.
    static RlVmHandles &own = *new RlVmHandles;
    handles_ = &own;
    const LtNat32 p = Triangle();
    ASSERT_NE(p, 0u);
    // Three points at 8, two homogeneous points at 104 and 136 and their
    // addresses at 200.
    SetArenaReals(8, {0, 0, 0, 1, 0, 0, 1, 1, 0});
    SetArenaReals(104, {0, 0, 0, 1, 0.5, 0.5, 0, 1});
    SetArenaWords(200, {104, 136});
    LtData result{};
    struct Row
    {
        const char *name;
        std::vector<LtNat32> words;
        bool made;
    };
    const Row rows[] = {
        {"LiNPREdgeCreateFromPoints", {8, 3, 0, 4}, true},
        {"LiNPREdgeCreateFromPoints", {8, 3, p, 0}, true},
        {"LiNPREdgeCreateFromVerts", {8, 3, 0, 0}, true},
        {"LiNPREdgeCreateFromHPoints", {200, 2, 0, 0}, true},
        // Points that leave the program's memory, or a null address.
        {"LiNPREdgeCreateFromPoints", {480, 3, 0, 0}, false},
        {"LiNPREdgeCreateFromPoints", {8, 0x40000000, 0, 0}, false},
        {"LiNPREdgeCreateFromPoints", {0, 3, 0, 0}, false},
        {"LiNPREdgeCreateFromVerts", {8, 0, 0, 0}, false},
        {"LiNPREdgeCreateFromHPoints", {200, 200, 0, 0}, false},
        // A word that is no primitive's key.
        {"LiNPREdgeCreateFromPoints", {8, 3, 17, 0}, false},
    };
    std::vector<LtNat32> edges;
    for (const Row &r : rows) {
        std::vector<LtData> arguments;
        for (LtNat32 w : r.words)
            arguments.push_back(Word(w));
        const LtStatus status = Call(r.name, arguments, &result);
        EXPECT_EQ(result.type, 0u) << r.name;
        if (r.made) {
            EXPECT_GE(status, kRlVmFirstKey) << r.name;
            edges.push_back(status);
        } else {
            EXPECT_TRUE(status == 0x20000012u || status == 0u) << r.name << " " << status;
        }
    }
    ASSERT_EQ(edges.size(), 4u);
    // An address among the homogeneous points' that leaves the memory.
    SetArenaWords(200, {104, 510});
    EXPECT_EQ(Call("LiNPREdgeCreateFromHPoints", {Word(200), Word(2), Word(0), Word(0)}, &result),
              0x20000012u);
    // The edges made from vertices own a block of the kit's: destroyed,
    // the program's memory stays as it was, and the key goes stale.
    EXPECT_EQ(Call("LiNPREdgeDestroy", {Word(edges[2])}, &result), 0u);
    EXPECT_EQ(Call("LiNPREdgeDestroy", {Word(edges[2])}, &result), 0x20000012u);
    EXPECT_EQ(ArenaReal(32), 1.0);
    // A copy outlives its original; an edge key is no primitive.
    const LtNat32 copy = Call("LiNPREdgeCopy", {Word(edges[0])}, &result);
    ASSERT_GE(copy, kRlVmFirstKey);
    EXPECT_EQ(Call("LiNPREdgeDestroy", {Word(edges[0])}, &result), 0u);
    const LtNat32 node = Call("LiNPREdgeReferenceCreate", {Word(copy)}, &result);
    EXPECT_GE(node, kRlVmFirstKey);
    EXPECT_EQ(Call("LiPrimitiveGetNPREdgeGroup", {Word(copy)}, &result), 0x20000012u);
    EXPECT_EQ(Call("LiNPREdgeDestroy", {Word(p)}, &result), 0x20000012u);
    // Every object has its way out: the table is empty afterwards.
    EXPECT_EQ(Call("LiNPREdgeReferenceDestroy", {Word(node), Word(0)}, &result), 0u);
    for (LtNat32 e : {edges[1], edges[3], copy})
        EXPECT_EQ(Call("LiNPREdgeDestroy", {Word(e)}, &result), 0u);
    EXPECT_EQ(Call("LiPrimitiveDestroy", {Word(p)}, &result), 0u);
    EXPECT_EQ(own.Count(), 0u);
}

TEST_F(NprBindingTest, AnEdgeListHasOneKeyAndLeavesItsEdgesToTheirs)
{
    // A table of the test's own, kept for the process as the fixture's is.
    static RlVmHandles &own = *new RlVmHandles;
    handles_ = &own;
    SetArenaReals(8, {0, 0, 0, 1, 0, 0});
    LtData result{};
    LtNat32 nodes[3] = {}, edges[3] = {};
    for (int i = 0; i < 3; ++i) {
        edges[i] = Call("LiNPREdgeCreateFromPoints", {Word(8), Word(2), Word(0), Word(0)}, &result);
        ASSERT_GE(edges[i], kRlVmFirstKey);
        nodes[i] = Call("LiNPREdgeReferenceCreate", {Word(edges[i])}, &result);
        ASSERT_GE(nodes[i], kRlVmFirstKey);
    }
    const size_t keys = own.Count();
    // Appending consumes both keys and answers one for the joined list.
    LtNat32 list = Call("LiNPREdgeReferenceAppend", {Word(0), Word(nodes[0])}, &result);
    ASSERT_GE(list, kRlVmFirstKey);
    for (LtNat32 n : {nodes[1], nodes[2]}) {
        const LtNat32 joined = Call("LiNPREdgeReferenceAppend", {Word(list), Word(n)}, &result);
        ASSERT_GE(joined, kRlVmFirstKey);
        EXPECT_EQ(Call("LiNPREdgeReferenceAppend", {Word(joined), Word(list)}, &result), 0x20000012u)
            << "the consumed list's key is stale";
        list = joined;
    }
    EXPECT_EQ(own.Count(), keys - 2) << "one key for the three nodes";
    EXPECT_EQ(Call("LiNPREdgeReferenceAppend", {Word(list), Word(nodes[1])}, &result), 0x20000012u);
    // Appending a list to itself leaves it one list.
    list = Call("LiNPREdgeReferenceAppend", {Word(list), Word(list)}, &result);
    ASSERT_GE(list, kRlVmFirstKey);
    EXPECT_EQ(own.Count(), keys - 2);
    // Removing answers the rest and writes the removed node's key into the
    // program's slot; the last removal leaves no list.
    std::vector<LtNat32> removed;
    for (int i = 0; i < 3; ++i) {
        SetArenaWords(64, {0});
        list = Call("LiNPREdgeReferenceRemove", {Word(list), Word(64)}, &result);
        removed.push_back(ArenaWord(64));
        EXPECT_GE(removed.back(), kRlVmFirstKey);
        EXPECT_EQ(list == 0, i == 2) << i;
    }
    EXPECT_EQ(own.Count(), keys) << "the three nodes' keys and the edges'";
    SetArenaWords(64, {7});
    EXPECT_EQ(Call("LiNPREdgeReferenceRemove", {Word(0), Word(64)}, &result), 0u);
    EXPECT_EQ(ArenaWord(64), 0u);
    EXPECT_EQ(Call("LiNPREdgeReferenceRemove", {Word(removed[0]), Word(510)}, &result), 0x20000012u);
    // A shallow copy is a list of its own; a deep copy or a destroy with
    // the edges would make or free edges no key answers for: refused.
    const LtNat32 copy = Call("LiNPREdgeReferenceCopy", {Word(removed[0]), Word(0)}, &result);
    ASSERT_GE(copy, kRlVmFirstKey);
    EXPECT_EQ(Call("LiNPREdgeReferenceCopy", {Word(removed[0]), Word(1)}, &result), 0x20000012u);
    EXPECT_EQ(Call("LiNPREdgeReferenceDestroy", {Word(copy), Word(1)}, &result), 0x20000012u);
    EXPECT_EQ(Call("LiNPREdgeReferenceDestroy", {Word(copy), Word(0)}, &result), 0u);
    EXPECT_EQ(Call("LiNPREdgeReferenceDestroy", {Word(copy), Word(0)}, &result), 0x20000012u);
    // A primitive's key is no list.
    const LtNat32 p = Triangle();
    EXPECT_EQ(Call("LiNPREdgeReferenceAppend", {Word(removed[0]), Word(p)}, &result), 0x20000012u);
    // The nodes go without their edges, which their keys still name.
    for (LtNat32 n : removed)
        EXPECT_EQ(Call("LiNPREdgeReferenceDestroy", {Word(n), Word(0)}, &result), 0u);
    for (LtNat32 e : edges)
        EXPECT_EQ(Call("LiNPREdgeDestroy", {Word(e)}, &result), 0u);
    EXPECT_EQ(Call("LiPrimitiveDestroy", {Word(p)}, &result), 0u);
    EXPECT_EQ(own.Count(), 0u);
}

TEST_F(NprBindingTest, BackgroundsTakeTheProgramsImagesByKey)
{
    // A table of the test's own, kept for the process as the fixture's is.
    static RlVmHandles &own = *new RlVmHandles;
    handles_ = &own;
    LtData result{};
    // A program's image has no pixels to place: no background.
    const LtNat32 image = Call("LiImageCreate", {}, &result);
    ASSERT_GE(image, kRlVmFirstKey);
    SetArenaReals(8, {0.25, 0.5, 0.75});
    EXPECT_EQ(Call("LiNPRBackgroundCreate", {Word(image), Word(4), Word(4), Word(2), Word(8)}, &result), 0u);
    EXPECT_EQ(Call("LiNPRBackgroundCreate", {Word(image), Word(4), Word(4), Word(2), Word(510)}, &result),
              0x20000012u);
    // Words that are no image's or background's key.
    const LtNat32 p = Triangle();
    EXPECT_EQ(Call("LiNPRBackgroundCreate", {Word(p), Word(4), Word(4), Word(2), Word(0)}, &result),
              0x20000012u);
    EXPECT_EQ(Call("LiNPRBackgroundSample", {Word(image), Word(0), Word(0), Word(0)}, &result), 0x20000012u);
    EXPECT_EQ(Call("LiNPRBackgroundDestroy", {Word(image)}, &result), 0x20000012u);
    EXPECT_EQ(result.type, 0u);
    EXPECT_EQ(Call("LiImageDestroy", {Word(image)}, &result), 0u);
    EXPECT_EQ(Call("LiPrimitiveDestroy", {Word(p)}, &result), 0u);
    EXPECT_EQ(own.Count(), 0u);
}
