// Reference entities over the real session manager: targets held and
// found by path, target events passed on (115, then 122 to references of
// references), renames followed or let go, references to each other's
// paths, the variables, and both stored forms with damaged inputs.
#include <gtest/gtest.h>

#include "../../licrypto/tests/CryptoTestSupport.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "../../lirlaio/tests/CallerStore.h"
#include "FakeEntityClasses.h"
#include "FakeGeometry.h"
#include "liview.h"
#include "LcArchiveOptions.h"
#include "LcElementFrame.h"
#include "LcTagAttributes.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_notfy.h"
#include "sn_ref.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_strng.h"
#include "sn_vars.h"
#include "lipoly.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// One recorded target message. The names are copied into strings because the tests read them after
// the entity that sent them may be destroyed; the two entity handles are then compared as
// addresses and not followed.
struct Heard
{
    LtNat32 number;
    std::string reference, target;
    LtEntity referenceEntity, targetEntity;
    LtNat32 reason;
};

std::vector<Heard> g_heard;

// Keeps messages 115 and 122 when they carry five arguments: reference name, reference entity,
// target name, target entity and reason, in that order. A null name is stored as an empty string.
// Other messages are passed over, and the answer is 0 in each case.
int Recorder(void *, LtNat32, LtNat32 number, const char *, LtData *, const LtData *arguments, LtNat32 count)
{
    if ((number == 115 || number == 122) && count == 5)
        g_heard.push_back({number, arguments[0].value.str ? arguments[0].value.str : "",
                           arguments[2].value.str ? arguments[2].value.str : "",
                           static_cast<LtEntity>(arguments[1].value.ptr),
                           static_cast<LtEntity>(arguments[3].value.ptr), arguments[4].value.n32});
    return 0;
}

// The object stream's seed words, fixed so that two writes give the same
// bytes.
void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    // The sum is unsigned, so it wraps modulo 2^32 and gives the same table on each platform: word
    // 0 is 0x5EED0000, word 1 is 0xFD2479B9, and word 2 has already wrapped to 0x9B5BF372.
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = 0x5EED0000u + i * 0x9E3779B9u;
}

std::string g_trace;

void TraceSink(const char *text)
{
    g_trace += text;
}

// A small tree: a held reference with the follow flag and one by a path
// that names nothing.
struct Stored
{
    LtEntity top, red, held, dangling;
};

class References : public ::testing::Test
{
protected:
    // Brings the kit up step by step, and an ASSERT stops at the first step that fails. The
    // message list is a global shared by the tests, so it is emptied here before the recorder is
    // attached.
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager, LiEntryView,
              LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry, LiEntryTransforms, LiEntryPolygons,
              FakeNeighbourModulesEntry, LiEntrySessionManager})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(LiCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
        g_heard.clear();
        ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(Recorder)), 0u);
        RlArchiveBinaryOptions options;
        options.pageFlags = 2;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
        directory = RlEntityClassFind(1);
        ASSERT_NE(directory, nullptr);
        // The root directory "$Root", now that there is a directory class.
        ASSERT_EQ(RlEntityRecordsStart(), 0u);
        ASSERT_NE(RlEntityTreeRoot(), nullptr);
        // The root gets a list with no entries as its object data. The test of paths that start
        // with "$Root" binds a directory under this root.
        ASSERT_EQ(RlEntitySetObjectData(RlEntityTreeRoot(), RlEntityListCreate(0, nullptr)), 0u);
    }
    void TearDown() override
    {
        // The sink is set by one test and would otherwise outlive it, as it points to a plain
        // function writing to a global string.
        RlSessionTraceSetSink(nullptr);
        // Entities go in reverse order of making, while the kit is still up. A test that destroys
        // one of its top directories itself must take it out of this list first, or it would be
        // destroyed twice. The registry is tested afterwards because SetUp may have stopped before
        // there was a system to terminate.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            RlEntityDestroy(*it, 0x40000000);
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    // Makes an unbound directory that the fixture destroys in TearDown. Entities made with Child
    // or Put are not listed, because they are bound into a container and go with it.
    LtEntity Top(const char *name)
    {
        LtEntity e = LiEntityCreateDirectory(name, nullptr);
        made.push_back(e);
        return e;
    }
    LtEntity Child(LtEntity container, const char *name)
    {
        LtEntity e = LiEntityCreateDirectory(name, nullptr);
        EXPECT_EQ(LiEntitySetEntity(container, e, nullptr, 0x20000), 0u);
        return e;
    }
    static LtEntity Put(LtEntity container, LtEntity e)
    {
        EXPECT_NE(e, nullptr);
        EXPECT_EQ(LiEntitySetEntity(container, e, nullptr, 0x20000), 0u);
        return e;
    }
    // Reading the target variable is also what makes a reference look up its path, so this call
    // can change the reference: it may take hold of a target, set the relative flag or clear the
    // refresh flag. Tests that want the stored state must look at it before calling this. Null
    // means that the path names nothing at present.
    static LtEntity Resolved(LtEntity reference)
    {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(reference, kRlReferenceTarget, &d), 0u);
        return static_cast<LtEntity>(d.value.ptr);
    }
    static std::string PathVar(LtEntity reference)
    {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(reference, kRlReferencePath, &d), 0u);
        return d.value.str ? d.value.str : "<none>";
    }
    static LtNat32 Flags(LtEntity reference)
    {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(reference, kRlReferenceFlags, &d), 0u);
        return d.value.n32;
    }
    // Variable 0x8000F counts the references that hold the entity. A reference whose path merely
    // spells the entity's name does not count until it has been resolved.
    static LtNat32 Referrers(LtEntity e)
    {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(e, 0x8000F, &d), 0u);
        return d.value.n32;
    }
    static void Rename(LtEntity e, const char *name)
    {
        LtData d{};
        d.type = LtTypeString;
        d.value.str = name;
        ASSERT_EQ(LiEntitySetVariable(e, 0x8001, &d), 0u);
    }
    static void SetVersion(LtNat32 version)
    {
        LtData d{};
        d.type = LtTypeEnum;
        d.value.n32 = version;
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
    }
    // Builds the tree that the storage tests write. The value 1 in place of a name is no string
    // but a request for the follow flag, so the reference is given its name "held" by a rename
    // afterwards. "dangling" has a path and no target, which covers the unresolved case.
    Stored Tree()
    {
        Stored s{};
        s.top = Top("top");
        s.red = Child(s.top, "red");
        s.held = Put(s.top, RlReferenceEntityCreate(reinterpret_cast<const char *>(1), nullptr, s.red));
        Rename(s.held, "held");
        s.dangling = Put(s.top, RlReferenceEntityCreate("dangling", "top/nothing", nullptr));
        return s;
    }
    // Writes the entity in the form chosen by the last SetVersion and rewinds the store, which is
    // returned by value so that callers can cut or damage copies of it.
    CallerStore Write(LtEntity e)
    {
        CallerStore store;
        EXPECT_EQ(LiEntityWrite(e, &store, StoreWrite, 0), 0u);
        store.at = 0;
        return store;
    }
    // Rewinds first, so one store can be read repeatedly. The caller owns the entity it gets and
    // must destroy it or add it to the fixture's list; null means that the read failed.
    LtEntity Read(CallerStore &store)
    {
        store.at = 0;
        return LiEntityRead(&store, StoreRead, 0);
    }
    // Each child as name, own class, reference flags and stored path.
    std::string Dump(LtEntity top)
    {
        std::string out;
        LtEntityRef list = nullptr;
        LiEntityGetChildren(top, nullptr, 0, &list);
        for (LtEntityRef c = list; c; c = c->next) {
            // The entity's own class, read without resolving anything.
            const _LtEntityClass *own = RlEntityNodeOf(c->entity)->body->entityClass;
            out += RlEntityGetName(c->entity);
            // Class 2 is the reference class, and only its data may be taken as a reference
            // record. Flags and path come straight from the record, because going through the
            // variables could resolve the reference and change what is being compared.
            if (own && own->number == 2) {
                void *data = nullptr;
                RlEntityGetData(c->entity, &data);
                auto *r = static_cast<RlReferenceRecord *>(data);
                out += " flags " + std::to_string(r->flags) + " path " + (r->path ? r->path : "<none>");
            }
            out += "\n";
        }
        LiEntityRefDestroy(list);
        return out;
    }
    _LtEntityClass *directory = nullptr;
    std::vector<LtEntity> made;
};

class ReferenceStorage : public References, public ::testing::WithParamInterface<LtNat32>
{};

// Follows the holder count of "red" through its life: 1 with the first reference, 2 with the copy,
// 1 once the copy is destroyed and 0 after the reference goes. The record count at the end shows
// that neither left its record behind.
TEST_F(References, AReferenceToATargetHoldsItAndStandsForIt)
{
    LtEntity top = Top("top");
    LtEntity red = Child(top, "red");
    EXPECT_EQ(LiEntityCreateReference("r", nullptr), nullptr) << "the public form needs a target";
    LtEntity r = LiEntityCreateReference(nullptr, red);
    EXPECT_STREQ(RlEntityGetName(r), "red") << "named after its target";
    Put(top, r);
    EXPECT_EQ(Referrers(red), 1u);
    EXPECT_EQ(LiEntityGetType(r, nullptr), 1u) << "the target's class";
    // The second argument receives the link's own class, 2, while the return value stays the class
    // of the target, 1.
    LtNat32 linkType = 0;
    LiEntityGetType(r, &linkType);
    EXPECT_EQ(linkType, 2u);
    LtData d{};
    ASSERT_EQ(LiEntityGetVariable(r, 0x6, &d), 0u);
    EXPECT_EQ(d.value.ptr, red);
    EXPECT_EQ(PathVar(r), "top/red");
    EXPECT_EQ(Flags(r), 0u);
    // A reference-making copy of the reference is a new reference to the
    // same target.
    LtEntity copy = Put(top, LiEntityCreateCopy("copy", r, 2));
    EXPECT_EQ(Resolved(copy), red);
    EXPECT_EQ(Referrers(red), 2u);
    ASSERT_EQ(LiEntityDestroy(copy), 0u);
    ASSERT_EQ(LiEntityDestroy(r), 0u);
    EXPECT_EQ(Referrers(red), 0u) << "destroying a reference gives the count back";
    EXPECT_EQ(RlReferenceRecordCount(), 0u);
}

// A bound entity is put into another container only as a reference to it
// or a copy of it, which is bound in its place: the entity stays where it
// is; a plain add of it is refused. Test mode answers the same without
// making anything.
TEST_F(References, AReferenceOrACopyOfABoundEntityGoesInAndLeavesItWhereItIs)
{
    LtEntity top = Top("top");
    LtEntity red = Child(top, "red");
    LtEntity box = Top("box");
    // The cases share one box and run in order, so the tested ones come first and must leave it
    // empty. In the flags, 0x20000 adds, 0x40000 makes it a reference, 0x80000 a copy, and the low
    // bit only tests. The last case finds the name "red" taken by the reference before it, so the
    // copy becomes "red (2)"; a copy holds nothing, which leaves the referrer count at 1.
    const struct
    {
        LtNat32 flags;
        LtStatus answer;
        const char *box;
        LtNat32 referrers;
    } cases[] = {
        {0x20000, 0x20000012, "", 0}, // a plain add of a bound entity
        {0x20001, 0x20000012, "", 0}, // the same, tested
        {0x60001, 0, "", 0},          // a reference, tested
        {0xA0001, 0, "", 0},          // a copy, tested
        {0x60000, 0, "red flags 0 path top/red\n", 1},
        {0xA0000, 0, "red (2)\nred flags 0 path top/red\n", 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LiEntitySetEntity(box, red, nullptr, c.flags), c.answer) << std::hex << c.flags;
        EXPECT_EQ(RlEntityGetParent(red), top) << std::hex << c.flags;
        EXPECT_EQ(Dump(box), c.box) << std::hex << c.flags;
        EXPECT_EQ(Referrers(red), c.referrers) << std::hex << c.flags;
    }
}

TEST_F(References, CopyFlagFourKeepsTheFollowFlag)
{
    LtEntity top = Top("top");
    LtEntity red = Child(top, "red");
    // Both settings are tried, so that a copy which simply set or cleared the flag would fail one
    // round. The flag is masked out for the comparison, as other bits of the copy are not the
    // subject here.
    for (bool follow : {false, true}) {
        LtEntity r = Put(
            top, RlReferenceEntityCreate(follow ? reinterpret_cast<const char *>(1) : nullptr, nullptr, red));
        LtEntity copy = Put(top, LiEntityCreateCopy("again", r, 4));
        EXPECT_EQ(LiEntityGetType(copy, nullptr), 1u);
        EXPECT_EQ(Resolved(copy), red);
        EXPECT_EQ(Flags(copy) & kRlReferenceFollow, follow ? 1u : 0u);
        LiEntityDestroy(copy);
        LiEntityDestroy(r);
    }
}

TEST_F(References, APathThatNamesNothingResolvesOnceItDoes)
{
    LtEntity top = Top("top");
    EXPECT_EQ(RlReferenceEntityCreate("bad", "", nullptr), nullptr) << "an empty path";
    EXPECT_EQ(RlReferenceEntityCreate("bad", nullptr, nullptr), nullptr) << "neither path nor target";
    LtEntity r = Put(top, RlReferenceEntityCreate("r", "top/later/leaf", nullptr));
    EXPECT_EQ(Resolved(r), nullptr);
    LtData d{};
    ASSERT_EQ(LiEntityGetVariable(r, 0x6, &d), 0u);
    EXPECT_EQ(d.value.ptr, nullptr);
    LtEntity later = Child(top, "later");
    // Only the exact path: a "leaf" elsewhere in the tree is not it.
    Child(Child(later, "deeper"), "leaf");
    EXPECT_EQ(Resolved(r), nullptr);
    LtEntity leaf = Child(later, "leaf");
    EXPECT_EQ(Resolved(r), leaf);
    EXPECT_EQ(Referrers(leaf), 1u);
    EXPECT_EQ(Flags(r), kRlReferenceRelative) << "found below the tree that holds the reference";
    // Flag 0x2 lets the target go and finds it again on every resolution.
    LtData flags = RlDataNat32(kRlReferenceAlwaysResolve | kRlReferenceRelative, LtTypeBitfield);
    ASSERT_EQ(LiEntitySetVariable(r, kRlReferenceFlags, &flags), 0u);
    // The target is found anew and the count is still 1, so the repeated resolution does not add a
    // second hold.
    EXPECT_EQ(Resolved(r), leaf);
    EXPECT_EQ(Referrers(leaf), 1u);
}

TEST_F(References, ATargetUnderTheRootIsFoundFromAnotherTree)
{
    LtEntity red = Child(Child(RlEntityTreeRoot(), "lib"), "red");
    LtEntity other = Top("other");
    LtEntity r = Put(other, RlReferenceEntityCreate("r", "$Root/lib/red", nullptr));
    EXPECT_EQ(Resolved(r), red);
    EXPECT_EQ(Flags(r) & kRlReferenceRelative, 0u) << "found from the root, not below its own tree";
}

TEST_F(References, DestroyingATargetTellsItsReferencesAndTheirs)
{
    LtEntity top = Top("top");
    LtEntity red = Child(top, "red");
    LtEntity r1 = Put(top, LiEntityCreateReference("r1", red));
    LtEntity r2 = Put(top, LiEntityCreateReference("r2", r1));
    // A reference to a reference holds the reference itself and not the final target. That is why
    // destroying "red" reaches r1 as 115, and r2 hears of it through r1 as 122.
    ASSERT_EQ(Referrers(r1), 1u);
    g_heard.clear();
    ASSERT_EQ(LiEntityDestroy(red), 0u);
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[0].number, 115u);
    EXPECT_EQ(g_heard[0].reference, "r1");
    EXPECT_EQ(g_heard[0].referenceEntity, r1);
    EXPECT_EQ(g_heard[0].target, "red");
    EXPECT_EQ(g_heard[0].targetEntity, red);
    EXPECT_EQ(g_heard[0].reason, 102u);
    EXPECT_EQ(g_heard[1].number, 122u);
    EXPECT_EQ(g_heard[1].reference, "r2");
    EXPECT_EQ(g_heard[1].referenceEntity, r2);
    EXPECT_EQ(g_heard[1].target, "r1");
    EXPECT_EQ(g_heard[1].targetEntity, r1);
    EXPECT_EQ(g_heard[1].reason, 102u);
    // r1 is unresolved and keeps its path; r2 still holds r1.
    EXPECT_EQ(Resolved(r1), nullptr);
    EXPECT_EQ(PathVar(r1), "top/red");
    EXPECT_EQ(Resolved(r2), r1);
    // Without a reference to it, a target event answers 0x20000012.
    EXPECT_EQ(RlReferencesOnTargetDestroyed(top, "top", 116), 0x20000012u);
}

TEST_F(References, ARenameIsFollowedWithFlagOneAndLetGoWithout)
{
    // With the flag, renaming "red" to "blue" rewrites the stored path to "top/blue", keeps the
    // hold and sends no message. Without it, one message with reason 116 arrives, the count drops
    // to 0 and the path stays "top/red".
    const struct
    {
        bool follow;
        const char *path;
        bool keeps;
        size_t heard;
    } cases[] = {{true, "top/blue", true, 0}, {false, "top/red", false, 1}};
    for (const auto &c : cases) {
        LtEntity top = Top("top");
        LtEntity red = Child(top, "red");
        LtEntity r = Put(
            top, RlReferenceEntityCreate(c.follow ? reinterpret_cast<const char *>(1) : "r", nullptr, red));
        g_heard.clear();
        Rename(red, "blue");
        EXPECT_EQ(g_heard.size(), c.heard) << c.follow;
        if (c.heard) {
            EXPECT_EQ(g_heard[0].reason, 116u);
        }
        EXPECT_EQ(Referrers(red), c.keeps ? 1u : 0u) << c.follow;
        EXPECT_EQ(PathVar(r), c.path) << c.follow;
        EXPECT_EQ(Resolved(r), c.keeps ? red : nullptr) << c.follow;
        if (!c.keeps) {
            // It finds by the old path whatever is named so now.
            LtEntity newRed = Child(top, "red");
            EXPECT_EQ(Resolved(r), newRed);
        }
        // Each round needs a fresh tree under the same name "top". The directory is the last entry
        // in the fixture's list, since Child adds none, so it is taken off here before being
        // destroyed.
        made.pop_back();
        LiEntityDestroy(top);
    }
}

TEST_F(References, ReferencesToEachOthersPathsDoNotLoop)
{
    LtEntity top = Top("top");
    // The path names an entity that does not exist yet, which is allowed: the lookup happens at
    // the first read of the target, after both references are bound.
    LtEntity a = Put(top, RlReferenceEntityCreate("a", "top/b", nullptr));
    LtEntity b = Put(top, RlReferenceEntityCreate("b", "top/a", nullptr));
    EXPECT_EQ(Resolved(a), b);
    EXPECT_EQ(Resolved(b), a);
    ASSERT_EQ(Referrers(a), 1u);
    ASSERT_EQ(Referrers(b), 1u);
    // Following the link ends at the cycle.
    LtData d{};
    EXPECT_EQ(LiEntityGetVariable(a, 0x6, &d), 0u);
    EXPECT_EQ(d.value.ptr, nullptr);
    // A change of either reaches the other once and ends.
    RlEntityNodeOf(a)->body->flags &= ~0x400u;
    RlEntityNodeOf(b)->body->flags &= ~0x400u;
    EXPECT_EQ(RlEntityMarkChanged(a), 0u);
    EXPECT_EQ(RlEntityTestFlags(b, 0x400), 0x400u);
    EXPECT_EQ(RlReferencesPropagate(b), 0u);
    // Events too: renaming one lets the other go, and destroying it ends.
    g_heard.clear();
    Rename(a, "a2");
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[0].number, 115u) << "b lets a go";
    EXPECT_EQ(g_heard[1].number, 122u) << "and a, which holds b, hears of it";
    EXPECT_EQ(g_heard[1].referenceEntity, a);
    EXPECT_EQ(Referrers(a), 0u);
    EXPECT_EQ(Resolved(b), nullptr) << "top/a names nothing now";
    EXPECT_EQ(LiEntityDestroy(b), 0u);
    EXPECT_EQ(LiEntityDestroy(a), 0u);
    EXPECT_EQ(RlReferenceRecordCount(), 0u);
}

TEST_F(References, Variables)
{
    LtEntity top = Top("top");
    LtEntity red = Child(top, "red");
    LtEntity blue = Child(top, "blue");
    LtEntity r = Put(top, LiEntityCreateReference("r", red));
    auto text = [](const char *s) {
        LtData d{};
        d.type = LtTypeString;
        d.value.str = s;
        return d;
    };
    const LtData toBlue = RlDataPointer(blue), word = RlDataNat32(1);
    const LtData empty = text(""), one = text(reinterpret_cast<const char *>(1)), path = text("top/red");
    // The refused values must leave the reference as it was, which the check after the loop
    // confirms. In the last case the added bit 0x10000 makes the answer 0 for a value that the
    // plain code refuses, and the target still does not change.
    const struct
    {
        LtNat32 code;
        const LtData *value;
        LtStatus status;
    } cases[] = {
        {kRlReferencePath, &word, 0x20000012},
        {kRlReferencePath, &empty, 0x20000012},
        {kRlReferenceTarget, &word, 0x20000012},
        {kRlReferenceFlags, &word, 0x20000012},
        {0x208009, &word, 2},
        {kRlReferenceTarget | 0x10000, &word, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LiEntitySetVariable(r, c.code, c.value), c.status) << std::hex << c.code;
    EXPECT_EQ(Resolved(r), red) << "nothing changed";
    LtData out{};
    EXPECT_EQ(LiEntityGetVariable(r, 0x208009, &out), 2u) << "unknown to the class";

    ASSERT_EQ(LiEntitySetVariable(r, kRlReferenceTarget, &toBlue), 0u);
    EXPECT_EQ(Referrers(red), 0u);
    EXPECT_EQ(Referrers(blue), 1u);
    EXPECT_EQ(PathVar(r), "top/blue");
    // As at creation, the value 1 in place of a path is a request for the follow flag. The path
    // and the held target stay.
    ASSERT_EQ(LiEntitySetVariable(r, kRlReferencePath, &one), 0u);
    EXPECT_EQ(Flags(r), kRlReferenceFollow) << "the value 1 only sets the follow flag";
    EXPECT_EQ(Resolved(r), blue);
    ASSERT_EQ(LiEntitySetVariable(r, kRlReferencePath, &path), 0u);
    EXPECT_EQ(Referrers(blue), 0u) << "a new path lets the target go";
    EXPECT_EQ(Resolved(r), red);
    // Flag bits set and cleared through the flag-variable rule.
    const LtData clear = RlDataNat32(0x80000000u | kRlReferenceFollow, LtTypeBitfield);
    ASSERT_EQ(LiEntitySetVariable(r, kRlReferenceFlags, &clear), 0u);
    EXPECT_EQ(Flags(r) & kRlReferenceFollow, 0u);
    g_trace.clear();
    RlSessionTraceSetSink(TraceSink);
    EXPECT_EQ(LiEntityDebug(r, 0x200), 0u);
    EXPECT_EQ(g_trace, " -> top/red");
}

TEST_P(ReferenceStorage, BothFormsWriteReadAndCompare)
{
    SetVersion(GetParam());
    Stored s = Tree();
    const std::string before = Dump(s.top);
    // Each child went in front of those bound before it.
    EXPECT_EQ(before, "dangling flags 0 path top/nothing\nheld flags 1 path top/red\nred\n");
    CallerStore first = Write(s.top);
    ASSERT_GT(first.bytes.size(), 0u);
    LtEntity back = Read(first);
    ASSERT_NE(back, nullptr);
    made.push_back(back);
    // The dump and the second write must come before any resolution, because resolving "held" adds
    // the relative flag, as the last check shows. The equality of bytes also rests on the fixed
    // seeds from SetUp.
    EXPECT_EQ(Dump(back), before);
    CallerStore second = Write(back);
    EXPECT_TRUE(first.bytes == second.bytes);
    // The read reference finds the read target, below its own tree.
    LtEntityRef list = nullptr;
    ASSERT_EQ(LiEntityGetChildren(back, nullptr, 0, &list), 3);
    // The list runs from the child bound last to the one bound first. Freeing the list leaves the
    // entities alone, so the handles taken from it stay usable.
    LtEntity dangling = list->entity, held = list->next->entity, red = list->next->next->entity;
    LiEntityRefDestroy(list);
    EXPECT_EQ(Resolved(held), red);
    EXPECT_EQ(Resolved(dangling), nullptr);
    EXPECT_EQ(Flags(held), kRlReferenceFollow | kRlReferenceRelative);
}

INSTANTIATE_TEST_SUITE_P(Forms, ReferenceStorage, ::testing::Values(0x07000300u, 0x07040300u));

TEST_F(References, OlderStreamsReadFlagsFromThreeAndRefreshPathsBeforeEight)
{
    // The tree is written with the follow flag on "held" each time, and the table gives what
    // survives. The first version loses it and gets only the refresh flag, the second has both,
    // and the third keeps follow with no refresh.
    const struct
    {
        LtNat32 version;
        LtNat32 flags;
    } cases[] = {
        {0x05000300, kRlReferenceRefreshPath},                      // body 2: no flags
        {0x05060300, kRlReferenceFollow | kRlReferenceRefreshPath}, // body 6
        {0x05061300, kRlReferenceFollow},                           // body 9
    };
    Stored s = Tree();
    for (const auto &c : cases) {
        SetVersion(c.version);
        CallerStore store = Write(s.top);
        LtEntity back = Read(store);
        ASSERT_NE(back, nullptr) << std::hex << c.version;
        LtEntity held = RlEntityFindByPath(back, "held");
        ASSERT_NE(held, nullptr);
        // The record is read directly, before the first resolution clears the refresh flag.
        void *data = nullptr;
        RlEntityGetData(held, &data);
        EXPECT_EQ(static_cast<RlReferenceRecord *>(data)->flags, c.flags) << std::hex << c.version;
        // The first resolution refreshes the path and clears the flag.
        EXPECT_NE(Resolved(held), nullptr);
        EXPECT_EQ(Flags(held) & kRlReferenceRefreshPath, 0u);
        EXPECT_EQ(PathVar(held), "top/red");
        LiEntityDestroy(back);
    }
}

TEST_P(ReferenceStorage, TruncatedAndDamagedTreesFailAndLeaveNothing)
{
    SetVersion(GetParam());
    Stored s = Tree();
    CallerStore store = Write(s.top);
    // Both counts are taken while the written tree exists, so they include it. After each failed
    // or discarded read they must be back at exactly these values.
    const LtNat32 live = RlEntityLiveCount(), records = RlReferenceRecordCount();
    // Each proper prefix is tried, from no bytes to one byte short, and none may read as a tree.
    for (size_t limit = 0; limit < store.bytes.size(); ++limit) {
        CallerStore cut = store;
        cut.bytes.resize(limit);
        ASSERT_EQ(Read(cut), nullptr) << "cut at " << limit;
        ASSERT_EQ(RlEntityLiveCount(), live) << "cut at " << limit;
        ASSERT_EQ(RlReferenceRecordCount(), records) << "cut at " << limit;
    }
    for (size_t at = 0; at < store.bytes.size(); ++at) {
        CallerStore damaged = store;
        // Flipping by 0x5A changes the byte whatever it was; a letter 'r', 0x72, becomes 0x28.
        // Some damage, such as a changed letter in a name, may still read as a tree, so success is
        // allowed here and only leftovers count as failure.
        damaged.bytes[at] ^= 0x5A;
        if (LtEntity e = Read(damaged))
            LiEntityDestroy(e);
        ASSERT_EQ(RlEntityLiveCount(), live) << "damaged at " << at;
        ASSERT_EQ(RlReferenceRecordCount(), records) << "damaged at " << at;
    }
}

} // namespace

namespace
{

// The element's end-read as the archive's reader calls it, on a frame made
// here: without "ref_flags" it answers 2 and keeps no record, a failed
// element's status passes through, and a missing or empty "ref_path" is a
// reference that names nothing.
TEST_F(References, TheElementEndReadChecksItsAttributes)
{
    LcTagIntBase *tag = RlArchiveTagFind(0x170023);
    ASSERT_NE(tag, nullptr);
    const struct
    {
        bool flags;
        const char *path;
        LtStatus in, out;
        const char *stored;
    } cases[] = {
        {false, "top/red", 0, 2, nullptr},  {true, "top/red", 0x20000002, 0x20000002, nullptr},
        {true, nullptr, 0, 0, "<none>"},    {true, "", 0, 0, "<none>"},
        {true, "top/red", 0, 0, "top/red"},
    };
    for (const auto &c : cases) {
        // The test makes the attributes and deletes them at the end of each round. A null path
        // leaves attribute 2 unset, which differs from setting it to an empty string, though both
        // must end the same way.
        LcElementFrame frame;
        frame.tag = tag;
        frame.attributes = new LcTagAttributes;
        const LtData flags = RlDataNat32(kRlReferenceFollow, LtTypeBitfield);
        if (c.flags) {
            ASSERT_EQ(RlArchiveAttributeSet(frame.attributes, 1, &flags, 0), 0u);
        }
        if (c.path) {
            ASSERT_EQ(RlArchiveAttributeSetString(frame.attributes, 2, c.path), 0u);
        }
        EXPECT_EQ(tag->ReadEnd(&frame, c.in), c.out) << c.flags << (c.path ? c.path : "none");
        auto *r = static_cast<RlReferenceRecord *>(frame.resultValue);
        EXPECT_EQ(r != nullptr, c.stored != nullptr);
        EXPECT_EQ(RlReferenceRecordCount(), c.stored ? 1u : 0u);
        if (r) {
            EXPECT_EQ(std::string(r->path ? r->path : "<none>"), c.stored);
            EXPECT_EQ(r->flags, kRlReferenceFollow);
            // The record now belongs to the test, which hands it back through the element's own
            // free function under the same code. The count of 0 after it shows that the record is
            // really gone.
            RlArchiveValue value;
            value.code = 0x170023;
            value.value = r;
            tag->ValueFree(&value);
        }
        EXPECT_EQ(RlReferenceRecordCount(), 0u);
        delete frame.attributes;
    }
}

} // namespace
