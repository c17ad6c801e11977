// The session manager's interpreter stubs over the kit's machine: the 90
// names registered once in their order, and what byte code may reach
// through them: the session, its own scenes and reference lists, keys
// checked, and everything else refused.
#include "SessionManagerFixture.h"
#include "livm.h"
#include "sn_vmstb.h"

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

class SessionStubsTest : public SessionManagerTest
{
protected:
    void SetUp() override
    {
        SessionManagerTest::SetUp();
        UseShippedShaderIndex();
        ASSERT_EQ(LiSessionManagerInitialise(0), 0u);
        lookUp_ = reinterpret_cast<RlVmStub (*)(const char *)>(LiCallBackGet(0x9A0016));
        ASSERT_NE(lookUp_, nullptr);
        call_.arena = arena_;
        call_.arenaSize = sizeof arena_;
        call_.count = 8;
        call_.handles = &handles_;
    }
    void TearDown() override
    {
        handles_.Clear();
        SessionManagerTest::TearDown();
    }
    // Calls the registered stub of name with the words; the result's word.
    LtNat32 Call(const char *name, std::vector<LtNat32> words, LtStatus *status = nullptr)
    {
        RlVmStub stub = lookUp_(name);
        EXPECT_NE(stub, nullptr) << name;
        LtData arguments[8] = {};
        for (size_t i = 0; i < words.size(); ++i)
            arguments[i].value.n32 = words[i];
        LtData result{};
        result.type = 7;
        const LtStatus s = stub ? stub(arguments, &call_, &result) : 0;
        if (status)
            *status = s;
        EXPECT_EQ(result.type, 0u) << name;
        return result.value.n32;
    }
    // A text in the arena; its address.
    LtNat32 Text(const char *text)
    {
        const LtNat32 at = next_;
        std::strcpy(reinterpret_cast<char *>(arena_ + at), text);
        next_ += LtNat32(std::strlen(text)) + 1;
        return at;
    }
    RlVmStub (*lookUp_)(const char *) = nullptr;
    uint8_t arena_[4096] = {};
    LtNat32 next_ = 16;
    RlVmHandles handles_;
    RlVmCall call_;
};

TEST_F(SessionStubsTest, NinetyNamesRegisteredOnceInOrder)
{
    std::ifstream list(std::string(ZURTKIT_SOURCE_DIR) + "/src/lisesman/tests/data/interpreter-stubs.txt");
    std::vector<std::string> expected;
    for (std::string line; std::getline(list, line);)
        if (!line.empty())
            expected.push_back(line.substr(0, line.find(' ')));
    ASSERT_EQ(expected.size(), 90u);
    size_t count = 0;
    const RlVmTableRow *rows = RlSessionManagerStubTable(&count);
    ASSERT_EQ(count, 90u);
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(rows[i].name, expected[i]) << i;
        EXPECT_NE(lookUp_(rows[i].name), nullptr) << rows[i].name;
    }
    EXPECT_EQ(lookUp_("LiEntityAction"), nullptr);
    // A second start finds the probe and registers nothing: a name taken
    // out in between stays out.
    auto unregister = reinterpret_cast<LtStatus (*)(const char *)>(LiCallBackGet(0x9A0015));
    ASSERT_EQ(unregister("LiSessionGet"), 0u);
    EXPECT_EQ(RlSessionManagerRegisterStubs(), 0u);
    EXPECT_EQ(lookUp_("LiSessionGet"), nullptr);
}

TEST_F(SessionStubsTest, SessionGetAnswersTheCurrentSessionAsAKey)
{
    LtEntity session = LiEntityCreateSession("stubs", nullptr);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(LiSessionSet(session), 0u);
    const LtNat32 key = Call("LiSessionGet", {});
    ASSERT_GE(key, kRlVmFirstKey);
    EXPECT_EQ(handles_.Find(key, RlVmHandles::Kind<_LtEntity>()), session);
    EXPECT_EQ(Call("LiEntityIsLeaf", {key}), LtNat32(LiEntityIsLeaf(session)));
    // The program may not destroy what the kit lent it, nor pass a forged
    // or stale key.
    LtStatus status = 0;
    EXPECT_EQ(Call("LiEntityDestroy", {key}, &status), kRlVmRefused);
    EXPECT_EQ(LiSessionGet(), session);
    EXPECT_EQ(Call("LiEntityIsLeaf", {key + 1}), kRlVmRefused);
    EXPECT_EQ(Call("LiEntityIsLeaf", {LtNat32(reinterpret_cast<uintptr_t>(session))}), kRlVmRefused);
    // A list of its own over the session: the last node's next is none.
    const LtNat32 list = Call("LiEntityRefPrepend", {0, key});
    ASSERT_GE(list, kRlVmFirstKey);
    const LtNat32 entity = Call("LiEntityRefGetEntity", {list});
    EXPECT_EQ(handles_.Find(entity, RlVmHandles::Kind<_LtEntity>()), session);
    EXPECT_EQ(Call("LiEntityRefGetNext", {list}), 0u);
    const LtNat32 longer = Call("LiEntityRefPrepend", {list, key});
    ASSERT_GE(longer, kRlVmFirstKey);
    EXPECT_EQ(handles_.Find(list, RlVmHandles::Kind<_LtEntityRef>()), nullptr)
        << "the longer list took it over";
    const LtNat32 second = Call("LiEntityRefGetNext", {longer});
    ASSERT_GE(second, kRlVmFirstKey);
    EXPECT_EQ(Call("LiEntityRefGetNext", {second}), 0u);
    // A lent node is not the program's to destroy; its own list is, and the
    // lent node's key goes with it.
    EXPECT_EQ(Call("LiEntityRefDestroy", {second}), kRlVmRefused);
    EXPECT_EQ(Call("LiEntityRefDestroy", {longer}), 0u);
    EXPECT_EQ(Call("LiEntityRefGetNext", {second}), kRlVmRefused);
    LiSessionSet(nullptr);
    LiEntityDestroy(session);
}

TEST_F(SessionStubsTest, ScenesOfItsOwnAndRefusedCalls)
{
    const LtNat32 scene = Call("LiEntityCreateScene", {Text("byte code scene")});
    ASSERT_GE(scene, kRlVmFirstKey);
    LtNat32 link = 0;
    const LtNat32 type = Call("LiEntityGetType", {scene, 0});
    EXPECT_EQ(type, LiEntityGetType(
                        static_cast<LtEntity>(handles_.Find(scene, RlVmHandles::Kind<_LtEntity>())), &link));
    // An entity of its own cannot go into a list (it could be destroyed
    // under it).
    EXPECT_EQ(Call("LiEntityRefPrepend", {0, scene}), kRlVmRefused);
    EXPECT_EQ(Call("LiEntityDestroy", {scene}), 0u);
    EXPECT_EQ(Call("LiEntityIsLeaf", {scene}), kRlVmRefused) << "the key is stale";
    // Files, paths, initialise and terminate are refused whatever the words.
    for (const char *name : {"LiEntityRead", "LiEntityWrite", "LiEntitySave", "LiEntityRestore",
                             "LiApplicationModifyPath", "LiSessionManagerInitialise",
                             "LiSessionManagerTerminate", "LiEntrySessionManager", "LiEntityCreateSession"})
        EXPECT_EQ(Call(name, {Text("/etc/passwd"), 0, 0, 0}), kRlVmRefused) << name;
    EXPECT_EQ(g_snState->managerOpen, 1u);
    // A text without its terminator in the arena is refused.
    std::memset(arena_, 'x', sizeof arena_);
    EXPECT_EQ(Call("LiSessionLookup", {100}), kRlVmRefused);
}

// Random words to every stub, with live keys, texts and stale keys among
// them: each call answers a word and nothing crashes (run under the
// sanitizers). The manager stays open and the session current.
TEST_F(SessionStubsTest, RandomWordsToEveryStub)
{
    LtEntity session = LiEntityCreateSession("random", nullptr);
    ASSERT_EQ(LiSessionSet(session), 0u);
    size_t count = 0;
    const RlVmTableRow *rows = RlSessionManagerStubTable(&count);
    std::mt19937 random(90);
    std::vector<LtNat32> keys = {Call("LiSessionGet", {})};
    const LtNat32 text = Text("random");
    for (int i = 0; i < 20000; ++i) {
        std::vector<LtNat32> words(8);
        for (LtNat32 &w : words) {
            switch (random() % 5) {
            case 0:
                w = keys[random() % keys.size()];
                break;
            case 1:
                w = text;
                break;
            case 2:
                w = random() % 8;
                break;
            case 3:
                w = kRlVmFirstKey + random() % 64;
                break;
            default:
                w = LtNat32(random());
            }
        }
        const char *name = rows[random() % count].name;
        if (std::string(name) == "LiSessionTextOutput")
            continue;
        const LtNat32 answer = Call(name, words);
        if (answer >= kRlVmFirstKey && answer < kRlVmFirstKey + 100000 && handles_.Count() > keys.size())
            keys.push_back(answer);
    }
    EXPECT_EQ(g_snState->managerOpen, 1u);
    EXPECT_EQ(LiSessionGet(), session);
    handles_.Clear();
    LiSessionSet(nullptr);
    LiEntityDestroy(session);
}

} // namespace
