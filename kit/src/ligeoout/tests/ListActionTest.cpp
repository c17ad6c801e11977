// Action 0x3B0001: the members of the current primitive list and then the
// list call, with and without expansion, and stopped by the driver's
// interrupt test.
#include "GeometryOutputFixture.h"

namespace
{

std::size_t Count(const std::string &text, const std::string &what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

LtNat32 InterruptWord()
{
    LtData d{};
    EXPECT_EQ(LiControlGet(0x10007, &d), 0u);
    return static_cast<std::atomic<LtStatus> *>(d.value.ptr)->load();
}

} // namespace

// Without expansion the walk begins after the list's handle node, skips
// the group, and the list call names the two written members in order.
TEST_F(GeometryOutputTest, TheListActionWritesItsMembersAndThenTheListCall)
{
    LtPrimitive triangle = Polygon({0, 0, 0, 1, 0, 0, 0, 1, 0});
    LtPrimitive mesh = Mesh({3}, {0, 1, 2}, {0, 0, 1, 1, 0, 1, 0, 1, 1});
    LtPrimitive group = Keep(LiPrimitiveCreateGroup(List({triangle})));
    LtReference *list = List({triangle, group, mesh});
    ASSERT_EQ(LiPrimitiveListSet(list), 0u);
    ASSERT_EQ(LiExecute(0x3B0001), 0u);
    const std::string script = Script();
    auto *handle = reinterpret_cast<RlGenericReference *>(list);
    const std::string name = Name(handle->next);
    const std::size_t polygonAt = script.find("\n" + Name(triangle) + " = LiPrimitiveCreatePolygon 3 \\\n");
    const std::size_t meshAt = script.find("\n" + Name(mesh) + " = LiPrimitiveCreateMesh 1 \\\n");
    ASSERT_NE(polygonAt, std::string::npos);
    ASSERT_NE(meshAt, std::string::npos);
    EXPECT_LT(polygonAt, meshAt);
    const std::string tail = "\n" + name +
                             " = LiPrimitiveListCreate 2 \\\n"
                             "   [ \\\n"
                             "       " +
                             Name(triangle) + " " + Name(mesh) + " \\\n   ] \\\n" + "\nLiPrimitiveListSet " +
                             name + " \n";
    ASSERT_GE(script.size(), tail.size());
    EXPECT_EQ(script.substr(script.size() - tail.size()), tail);
    EXPECT_EQ(Count(script, "= LiPrimitiveCreate"), 2u);
}

// Four names fill a line of the list call; the fifth begins the next.
TEST_F(GeometryOutputTest, TheListCallPutsFourNamesOnALine)
{
    std::vector<LtPrimitive> members;
    for (int i = 0; i < 5; ++i)
        members.push_back(Polygon({0, 0, double(i), 1, 0, double(i), 0, 1, double(i)}));
    for (LtPrimitive p : members)
        ASSERT_NE(p, nullptr);
    LtReference *list = List(members);
    ASSERT_EQ(LiPrimitiveListSet(list), 0u);
    ASSERT_EQ(LiExecute(0x3B0001), 0u);
    const std::string script = Script();
    std::string names = "      ";
    for (int i = 0; i < 4; ++i)
        names += " " + Name(members[i]);
    names += " \\\n       " + Name(members[4]) + " \\\n   ] \\\n";
    EXPECT_NE(script.find("LiPrimitiveListCreate 5 \\\n   [ \\\n" + names), std::string::npos);
}

// With expansion a group's members are written in its place, and a
// transformed instance's copies (placed by its transform) are written and
// destroyed afterwards; the list call counts what was written.
TEST_F(GeometryOutputTest, ExpansionWritesGroupMembersAndTransformedCopies)
{
    LtPrimitive a = Polygon({0, 0, 0, 1, 0, 0, 0, 1, 0});
    LtPrimitive b = Mesh({3}, {0, 1, 2}, {0, 0, 5, 1, 0, 5, 0, 1, 5});
    LtPrimitive group = Keep(LiPrimitiveCreateGroup(List({a, b})));
    LtPrimitive instance = Keep(LiPrimitiveCreateInstance(List({a})));
    LtTransform move = LiTransformCreate();
    const LtFloat by[3] = {10, 20, 30};
    ASSERT_EQ(LiTransformTranslate(move, by), 0u);
    ASSERT_EQ(RlPrimitiveTransformSet(instance, move), 0u);
    LtReference *list = List({group, instance});
    ASSERT_EQ(LiPrimitiveListSet(list), 0u);
    ASSERT_EQ(SetExpand(1), 0u);
    LtData flag{};
    ASSERT_EQ(LiControlGet(0x3B0003, &flag), 0u);
    EXPECT_EQ(flag.type, LtTypeBoolean);
    EXPECT_EQ(flag.value.n32, 1u);
    ASSERT_EQ(LiExecute(0x3B0001), 0u);
    const std::string script = Script();
    EXPECT_NE(script.find("\n" + Name(a) + " = LiPrimitiveCreatePolygon 3 \\\n"), std::string::npos);
    EXPECT_NE(script.find("\n" + Name(b) + " = LiPrimitiveCreateMesh 1 \\\n"), std::string::npos);
    EXPECT_EQ(Count(script, "= LiPrimitiveCreatePolygon 3"), 2u);
    EXPECT_NE(script.find("      10   20   30 \\\n      11   20   30 \\\n      10   21   30 \\\n"),
              std::string::npos);
    EXPECT_NE(script.find(" = LiPrimitiveListCreate 3 \\\n"), std::string::npos);
    EXPECT_EQ(script.find(Name(group)), std::string::npos);
    EXPECT_EQ(script.find(Name(instance)), std::string::npos);
    LiTransformDestroy(move);
    // The members themselves are left as they were.
    EXPECT_FALSE(LiPrimitiveGetFlags(a) & 0x400);
    EXPECT_EQ(Vertices(a).size(), 3u);
}

// The user's interrupt caught while the first member is written: the
// interrupt test before the second member answers it, 64, the bit in the
// kit's interrupt word, the first member written and no list call.
TEST_F(GeometryOutputTest, AnInterruptLeavesOutTheListCall)
{
    LtPrimitive first = Polygon({0, 0, 0, 1, 0, 0, 0, 1, 0});
    LtPrimitive second = Polygon({0, 0, 1, 1, 0, 1, 0, 1, 1});
    LtReference *list = List({first, second});
    ASSERT_EQ(LiPrimitiveListSet(list), 0u);
    InterruptAfterText() = true;
    // The kit hands the interrupt word out as the action's status.
    EXPECT_EQ(LiExecute(0x3B0001), 64u);
    const std::string script = Script();
    EXPECT_NE(script.find(Name(first) + " = LiPrimitiveCreatePolygon"), std::string::npos);
    EXPECT_EQ(script.find(Name(second)), std::string::npos);
    EXPECT_EQ(script.find("LiPrimitiveListCreate"), std::string::npos);
    EXPECT_EQ(script.find("LiPrimitiveListSet"), std::string::npos);
    // The driver module reports the interrupt it answered.
    EXPECT_EQ(RecordedWith(414).size(), 1u);

    // A single primitive is checked before it is written; the next call
    // clears the word first.
    Texts().clear();
    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_EQ(LiPrimitiveOutput(first), 64u);
    EXPECT_EQ(InterruptWord() & 0x40, 0x40u);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(LiPrimitiveOutput(first), 0u);
    EXPECT_EQ(InterruptWord() & 0x40, 0u);
    EXPECT_FALSE(Texts().empty());
}

// No current list, or one of nothing writable, writes nothing.
TEST_F(GeometryOutputTest, NoListOrNothingWritableWritesNothing)
{
    EXPECT_EQ(LiExecute(0x3B0001), 0u);
    LtPrimitive plain = Keep(LiPrimitiveCreate(nullptr, 0));
    LtPrimitive group = Keep(LiPrimitiveCreateGroup(List({plain})));
    ASSERT_EQ(LiPrimitiveListSet(List({plain, group})), 0u);
    EXPECT_EQ(LiExecute(0x3B0001), 0u);
    EXPECT_TRUE(Texts().empty());
}
