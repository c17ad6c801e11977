// Sessions over a kit with the geometry module, whose controls and
// callbacks sessions override: creation and naming, the current session,
// the swap of controls and callbacks, the allow-list of stored control
// values, variables, saving through the safe replace, and destruction.
#include <gtest/gtest.h>

#include "FakeEntityClasses.h"
#include "FakeGeometry.h"
#include "SessionManagerFixture.h"
#include "sn_entty.h"
#include "sn_light.h"
#include "sn_ref.h"
#include "sn_scene.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_strng.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

// Shared by the handlers in this file and read through CountOf. SetUp clears it, and tests clear
// it again when messages from creating sessions would blur a count.
std::vector<LtNat32> g_heard;

// Keeps just the message number and answers 0. The function is passed as a plain LtFunc, so the
// compiler cannot check its parameters: they have to match what the session manager passes to a
// handler.
int Recorder(void *, LtNat32, LtNat32 number, const char *, LtData *, const LtData *, LtNat32)
{
    g_heard.push_back(number);
    return 0;
}

int CountOf(LtNat32 number)
{
    int n = 0;
    for (LtNat32 heard : g_heard)
        n += heard == number;
    return n;
}

class Sessions : public SessionManagerTest
{
protected:
    void SetUp() override
    {
        SessionManagerTest::SetUp();
        g_heard.clear();
        // The handler is given to the manager before a test creates any session, because a session
        // takes the manager's handler when it is made.
        RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(Recorder));
        // mkdtemp writes the final name into its argument, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kit-sessions-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        // The manager is closed before the folder is removed, so that nothing it does with files
        // while closing meets a folder that is already gone.
        SessionManagerTest::TearDown();
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }
    static LtStatus SetControl(LtEntity session, LtNat32 code, const LtData &value)
    {
        // The action takes the control's code in the first argument and the address of an LtData
        // with the value in the second. Reading a control through 0xC00004 uses the same layout,
        // with the second argument pointing at the place to fill.
        LtData arguments[2] = {};
        arguments[0].value.n32 = code;
        arguments[1].value.ptr = const_cast<LtData *>(&value);
        return RlSessionAction(session, 0xC08003, arguments);
    }
    // A value of the geometry module's unit scale (control 0x20004).
    static LtData Scale(double v)
    {
        LtData d{};
        d.type = LtTypeFloat;
        d.value.d = v;
        return d;
    }
    static LtData Word(LtNat32 type, LtNat32 v)
    {
        LtData d{};
        d.type = type;
        d.value.n32 = v;
        return d;
    }
    // Reads the control as the kit holds it at this moment, not the value a session keeps for it.
    // The tests use the difference to see whether an override has been applied or is still
    // waiting.
    static LtData Kit(LtNat32 code)
    {
        LtData d{};
        EXPECT_EQ(LiControlGet(code, &d), 0u);
        return d;
    }
    std::string Read(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Names that begin with a dot, "." and ".." among them, are left out. The rest are sorted
    // because readdir promises no order, so the result compares directly with a written list.
    std::vector<std::string> FolderNames()
    {
        std::vector<std::string> names;
        if (DIR *d = opendir(m_folder.c_str())) {
            while (dirent *e = readdir(d))
                if (e->d_name[0] != '.')
                    names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string m_folder;
};

TEST_F(Sessions, UntitledSessionsAndTheCurrentOne)
{
    // A null name and an empty one are treated alike: both sessions become untitled and are
    // numbered from 0 in the order they are made.
    LtEntity first = LiEntityCreateSession(nullptr, nullptr);
    LtEntity second = LiEntityCreateSession("", "");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(RlEntityGetName(first), "Untitled [0]");
    EXPECT_STREQ(RlEntityGetName(second), "Untitled [1]");
    EXPECT_EQ(RlSessionRecordOf(first)->flags & kRlSessionUntitled, kRlSessionUntitled);
    EXPECT_EQ(RlSessionRecordOf(second)->flags & kRlSessionUntitled, kRlSessionUntitled);
    EXPECT_EQ(LiSessionGet(), first) << "the first becomes current, the second does not";
    EXPECT_EQ(LiSessionLookup("Untitled [1]"), second);
    EXPECT_EQ(LiSessionLookup(""), nullptr);
    EXPECT_EQ(LiSessionLookup("Other"), nullptr);
    LtEntity named = LiEntityCreateSession("Design", nullptr);
    EXPECT_STREQ(RlEntityGetName(named), "Design");
    EXPECT_EQ(RlSessionRecordOf(named)->flags & kRlSessionUntitled, 0u);
    EXPECT_EQ(RlSessionRecordOf(named)->fileName, nullptr)
        << "a file that exists nowhere leaves no file name";
    // One message 200 is expected over all three creations, so sessions that give neither a name
    // nor a file must not add messages of their own.
    EXPECT_EQ(CountOf(200), 1) << "the application hears the file could not be read";
    EXPECT_TRUE(FolderNames().empty());
    EXPECT_EQ(LiEntityIsType(first, kRlSessionClass), 1);
    EXPECT_EQ(LiEntityCopy(first, "copy"), nullptr) << "sessions are not copied";
}

TEST_F(Sessions, SetChecksItsArgument)
{
    LtEntity a = LiEntityCreateSession("A", nullptr);
    LtEntity b = LiEntityCreateSession("B", nullptr);
    LtEntity plain = RlEntityCreateWithModes("plain", nullptr, nullptr, 0);
    // Drops what was heard while the sessions were created, so that an empty list after setting A
    // again proves that nothing was sent. A is already current here, being the first session made.
    g_heard.clear();
    EXPECT_EQ(LiSessionSet(plain), 0x20000012u);
    // The value 1 is no address that can be read, so the check has to recognise a handle that is
    // not an entity before using anything behind it.
    EXPECT_EQ(LiSessionSet(reinterpret_cast<LtEntity>(1)), 0x20000012u);
    EXPECT_EQ(LiSessionSet(a), 0u);
    EXPECT_TRUE(g_heard.empty()) << "the current session: nothing sent";
    EXPECT_EQ(LiSessionSet(b), 0u);
    EXPECT_EQ(LiSessionGet(), b);
    EXPECT_EQ(CountOf(210), 1);
    EXPECT_EQ(LiSessionSet(nullptr), 0u);
    EXPECT_EQ(LiSessionGet(), nullptr);
    RlEntityDestroy(plain, 0x40000000);
}

TEST_F(Sessions, ControlsFollowTheCurrentSession)
{
    LtEntity a = LiEntityCreateSession("A", nullptr);
    LtEntity b = LiEntityCreateSession("B", nullptr);
    ASSERT_EQ(LiSessionGet(), a);
    ASSERT_EQ(SetControl(a, 0x20004, Scale(2.0)), 0u);
    EXPECT_EQ(Kit(0x20004).value.d, 2.0) << "set at once for the current session";
    EXPECT_EQ(RlSessionScale(), 2.0);
    EXPECT_EQ(CountOf(211), 1);
    // B is not current, so its value is recorded and the kit keeps 9. When B becomes current the
    // switch does two things: A's scale of 2.0 goes back to the saved 1.0, and B's 5 reaches the
    // kit.
    ASSERT_EQ(SetControl(b, 0x20040, Word(LtTypeEnum, 5)), 0u);
    EXPECT_EQ(Kit(0x20040).value.n32, 9u) << "kept for later by a session not current";

    ASSERT_EQ(LiSessionSet(b), 0u);
    EXPECT_EQ(Kit(0x20004).value.d, 1.0) << "A's override gives way to the saved value";
    EXPECT_EQ(RlSessionScale(), 1.0);
    EXPECT_EQ(Kit(0x20040).value.n32, 5u);

    // Setting no session puts nothing back: B's 5 stays in the kit.
    ASSERT_EQ(LiSessionSet(nullptr), 0u);
    EXPECT_EQ(Kit(0x20040).value.n32, 5u) << "with no session the old values stay";

    ASSERT_EQ(LiSessionSet(a), 0u);
    EXPECT_EQ(Kit(0x20004).value.d, 2.0);
    // Goes through B once more so that A directly follows a session with an override. The kit's 9
    // is checked only after this step, because the switch from B is what restores it.
    ASSERT_EQ(LiSessionSet(b), 0u);
    ASSERT_EQ(LiSessionSet(a), 0u);
    EXPECT_EQ(Kit(0x20040).value.n32, 9u) << "B's override gives way when A follows B";

    LtData out{};
    LtData arguments[2] = {};
    arguments[0].value.n32 = 0x20040;
    arguments[1].value.ptr = &out;
    // Asked of B while A is current. The answer is B's own 5, not the kit's live 9, so the action
    // reads what the session holds. A has no value of its own for this control and answers with
    // the saved one.
    ASSERT_EQ(RlSessionAction(b, 0xC00004, arguments), 0u);
    EXPECT_EQ(out.value.n32, 5u) << "a session's own value";
    ASSERT_EQ(RlSessionAction(a, 0xC00004, arguments), 0u);
    EXPECT_EQ(out.value.n32, 9u) << "the saved value";
}

TEST_F(Sessions, ScaleAtOrBelowTheSmallestIsOne)
{
    LtEntity a = LiEntityCreateSession("A", nullptr);
    const struct
    {
        // The limit lies between two of the cases: 0.00001 gives 1 and 0.00002 is kept. Zero and
        // negative values also give 1, and setting them still succeeds. Exact comparison of
        // doubles is fine here because an accepted value comes back unchanged.
        double value, scale;
    } cases[] = {{3.0, 3.0}, {0.00001, 1.0}, {0.5, 0.5}, {0.0, 1.0}, {-2.0, 1.0}, {0.00002, 0.00002}};
    for (const auto &c : cases) {
        ASSERT_EQ(SetControl(a, 0x20004, Scale(c.value)), 0u) << c.value;
        EXPECT_EQ(RlSessionScale(), c.scale) << c.value;
    }
}

TEST_F(Sessions, StoredControlValuesAreOnlyPlainValues)
{
    LtEntity a = LiEntityCreateSession("A", nullptr);
    LtData text{};
    text.type = LtTypeString;
    text.value.str = "/tmp/elsewhere";
    LtData pointer{};
    pointer.type = LtTypeGenericPtr;
    pointer.value.ptr = &text;
    const struct
    {
        // Both the code and the type count. Control 0x20004 is refused with a pointer and with a
        // text, though it takes a float in other tests; 0x10002 is refused as a number and as a
        // Boolean alike.
        LtNat32 code;
        LtData value;
    } refused[] = {
        {0x20010, text},
        {0x20004, pointer},
        {0x10002, Word(LtTypeNat32, 1)},
        {0x10005, text},
        {0x940002, text},
        {0x170007, text},
        {0x170003, pointer},
        {0x20004, text},
        {0x170010, text},
        {0x10002, Word(LtTypeBoolean, 1)},
    };
    for (const auto &r : refused)
        EXPECT_EQ(SetControl(a, r.code, r.value), 0x20000012u) << std::hex << r.code;
    // A refusal must leave no trace in any of the three places a value could reach: the kit's
    // controls, the manager's data directory, and the session's own list, from which it would be
    // applied at a later switch.
    EXPECT_EQ(Kit(0x20005).value.n32, 6u) << "metres stay the current unit";
    EXPECT_EQ(Kit(0x20004).value.d, 1.0);
    EXPECT_EQ(g_snState->dataDirectory, nullptr);
    EXPECT_TRUE(RlSessionRecordOf(a)->controls.empty());
    // The same path does accept plain values for controls it allows: 0x20005 and 0x20040 both take
    // an enumeration.
    EXPECT_EQ(SetControl(a, 0x20005, Word(LtTypeEnum, 3)), 0u);
    EXPECT_EQ(SetControl(a, 0x20040, Word(LtTypeEnum, 9)), 0u);
}

TEST_F(Sessions, SwitchingReturnsWhatFailedAndStillSwitches)
{
    LtEntity a = LiEntityCreateSession("A", nullptr);
    LtEntity b = LiEntityCreateSession("B", nullptr);
    // A word where the units control takes an enumeration: the kit only
    // checks the type when the value is set.
    ASSERT_EQ(SetControl(b, 0x20040, Word(LtTypeNat32, 5)), 0u) << "not current: the kit is not asked yet";
    // A value the kit refuses does not stop the switch. The status reports it, but B is current
    // afterwards, so a caller must not take a failure here to mean that the old session is still
    // in place. Going back to A then succeeds.
    EXPECT_EQ(LiSessionSet(b), 0x20000012u) << "the kit refused B's value";
    EXPECT_EQ(LiSessionGet(), b);
    EXPECT_EQ(LiSessionSet(a), 0u);
}

// Used only for its address, which the checks below recognise in the kit and in the sessions.
int ExpansionTest(LtPrimitive)
{
    return 0;
}

TEST_F(Sessions, CallbacksFollowTheCurrentSession)
{
    LtEntity a = LiEntityCreateSession("A", nullptr);
    LtEntity b = LiEntityCreateSession("B", nullptr);
    LtData arguments[2] = {};
    // The geometry module's expansion test, a callback it lets replace.
    arguments[0].value.n32 = 0x20002;
    // When a callback is set, the argument holds the function itself. When one is read through
    // 0xC00006, further down, it holds the address of an LtFunc to fill.
    arguments[1].value.func = reinterpret_cast<LtFunc>(ExpansionTest);
    ASSERT_EQ(RlSessionAction(b, 0xC08005, arguments), 0u);
    EXPECT_EQ(LiCallBackGet(0x20002), nullptr);
    ASSERT_EQ(LiSessionSet(b), 0u);
    EXPECT_EQ(LiCallBackGet(0x20002), reinterpret_cast<LtFunc>(ExpansionTest));
    ASSERT_EQ(LiSessionSet(a), 0u);
    EXPECT_EQ(LiCallBackGet(0x20002), nullptr) << "restored when B stops being current";
    // Starts as a function so that the null read for A shows the place was written, and was not
    // merely empty from the beginning.
    LtFunc out = reinterpret_cast<LtFunc>(ExpansionTest);
    arguments[1].value.ptr = &out;
    EXPECT_EQ(RlSessionAction(a, 0xC00006, arguments), 0u);
    EXPECT_EQ(out, nullptr) << "the saved entry is the none marker";
    EXPECT_EQ(RlSessionAction(b, 0xC00006, arguments), 0u);
    EXPECT_EQ(out, reinterpret_cast<LtFunc>(ExpansionTest));
    EXPECT_EQ(RlSessionAction(a, 0xC0FFFF, arguments), 2u) << "unknown action";
    // arguments[1] holds the address of out at this point and not a function, so a call that acted
    // on it would install a wrong callback. With bit 0x10000 in the code the action answers 0 and
    // does nothing, in contrast to the 2 for an unknown code.
    EXPECT_EQ(RlSessionAction(a, 0xC08005 | 0x10000, arguments), 0u) << "internal calls do nothing";
}

TEST_F(Sessions, Variables)
{
    LtEntity a = LiEntityCreateSession("A", nullptr);
    LtData value{};
    // A session without a file name answers success with a null text, so callers have to check the
    // pointer and not just the status.
    EXPECT_EQ(RlSessionGetVariable(a, 0xC08001, &value), 0u);
    EXPECT_EQ(value.value.str, nullptr);
    LtData name{};
    name.type = LtTypeString;
    name.value.str = "";
    EXPECT_EQ(RlSessionSetVariable(a, 0xC08001, &name), 0x20000012u) << "an empty name";
    name.value.str = "design.rla";
    EXPECT_EQ(RlSessionSetVariable(a, 0xC08001, &name), 0u);
    ASSERT_EQ(RlSessionGetVariable(a, 0xC08001, &value), 0u);
    EXPECT_STREQ(value.value.str, "design.rla");
    // Reading the file name hands over a text that the caller has to free through the string
    // operations.
    RlSessionStringOps()->free(const_cast<char *>(value.value.str));
    const LtData number = Word(LtTypeNat32, 1);
    EXPECT_EQ(RlSessionSetVariable(a, 0xC08001, &number), 0x20000012u) << "bad type";

    // Bounds cannot be worked out for a session without primitives, so reading them fails until
    // they are set outright. Setting them also leaves kRlSessionBoundsValid in the flags, which
    // the flag check further down relies on.
    EXPECT_EQ(RlSessionGetVariable(a, 0xC0800C, &value), 0x20000012u) << "no bounds without primitives";
    LtData bounds{};
    bounds.type = 44;
    for (int i = 0; i < 6; ++i)
        bounds.value.v[i] = i;
    ASSERT_EQ(RlSessionSetVariable(a, 0xC0800C, &bounds), 0u);
    ASSERT_EQ(RlSessionGetVariable(a, 0xC0800C, &value), 0u);
    EXPECT_EQ(value.value.v[5], 5.0);

    LtData up{};
    up.type = 43;
    up.value.v[0] = 0;
    up.value.v[1] = 1;
    up.value.v[2] = 0;
    ASSERT_EQ(RlSessionSetVariable(a, 0xC08011, &up), 0u);
    // The right vector is worked out from up and front. With up (0,1,0) and front (1,0,0) the
    // third component is 0*0 - 1*1 = -1 and the other two are 0; taking the product in the other
    // order would turn the sign.
    const double *right = RlSessionRight();
    EXPECT_EQ(right[0], 0.0);
    EXPECT_EQ(right[1], 0.0);
    EXPECT_EQ(right[2], -1.0) << "up (0,1,0) x front (1,0,0)";

    const LtData all = Word(LtTypeBitfield, 0xFFFFFFFF);
    // All 32 bits are offered and only the 16 in the mask 0xFFFF00 are taken. The check on the
    // record shows that the bits outside that mask keep what they held before: the bounds flag and
    // nothing else.
    ASSERT_EQ(RlSessionSetVariable(a, 0xC0C00B, &all), 0u);
    ASSERT_EQ(RlSessionGetVariable(a, 0xC0C00B, &value), 0u);
    EXPECT_EQ(value.value.n32, 0xFFFF00u) << "bits 8 to 23 only";
    EXPECT_EQ(RlSessionRecordOf(a)->flags & 0xFF0000FFu, kRlSessionBoundsValid);
    EXPECT_EQ(RlSessionGetVariable(a, 0xC0FFFF, &value), 2u);
    EXPECT_EQ(RlSessionSetVariable(a, 0xC08001 | 0x10000, &name), 0u) << "internal writes do nothing";
    ASSERT_EQ(RlSessionGetVariable(a, 0xC08014, &value), 0u);
    EXPECT_EQ(value.value.func, reinterpret_cast<LtFunc>(Recorder)) << "the manager's handler";
}

LtStatus WriteSessionText(LtEntity entity, FILE *file)
{
    return std::fprintf(file, "session %s\n", RlEntityGetName(entity)) > 0 ? 0 : 2;
}

// Puts some bytes into the file before it reports failure, so the test can tell a save that writes
// elsewhere first from one that writes over the user's file directly.
LtStatus FailHalfWay(LtEntity, FILE *file)
{
    std::fputs("partial", file);
    return 2;
}

TEST_F(Sessions, SavingReplacesTheFileAndKeepsTheOldOne)
{
    LtEntity a = LiEntityCreateSession("A", nullptr);
    LtData flags[1] = {};
    flags[0].value.n32 = 1;
    // Without a file name there is nowhere to save: the action fails and the application hears
    // 206. A save that starts and then fails is told apart by 207, below.
    EXPECT_EQ(RlSessionAction(a, 0xC08001, flags), 0x20000012u) << "no file name";
    EXPECT_EQ(CountOf(206), 1);

    const std::string path = m_folder + "/design.rla";
    // The stream is a temporary that closes at the end of the statement, so its text is on disk
    // before the save reads or renames the file.
    std::ofstream(path) << "the user's file\n";
    LtData name{};
    name.type = LtTypeString;
    name.value.str = path.c_str();
    ASSERT_EQ(RlSessionSetVariable(a, 0xC08001, &name), 0u);
    RlSessionSetWriter(WriteSessionText);
    ASSERT_EQ(RlSessionAction(a, 0xC08001, flags), 0u);
    EXPECT_EQ(Read(path), "session A\n");
    EXPECT_EQ(Read(path + ".bak"), "the user's file\n");

    RlSessionSetWriter(FailHalfWay);
    EXPECT_EQ(RlSessionAction(a, 0xC08001, flags), 2u);
    // The writer had already put out "partial" when it failed, and none of that may reach the
    // user's file. The folder must then hold just the file and its backup, which shows that
    // whatever the writer filled was removed.
    EXPECT_EQ(Read(path), "session A\n") << "a failed save leaves the file as it was";
    EXPECT_EQ(CountOf(207), 1);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"design.rla", "design.rla.bak"}))
        << "no temporary left";
}

TEST_F(Sessions, ANamedExistingFileIsSavedAtCreation)
{
    const std::string path = m_folder + "/old.rla";
    std::ofstream(path) << "older content\n";
    // The writer has to be in place before the session is created, because creation itself saves
    // once it has found the file.
    RlSessionSetWriter(WriteSessionText);
    // The file exists but is plain text, so there is no stored session to bring back. A new
    // session is made, keeps the path as its file name and is saved over the file at once, with
    // the old content moved to the ".bak" file.
    LtEntity s = LiEntityCreateSession("Named", path.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(RlSessionRecordOf(s)->fileName, path.c_str());
    EXPECT_EQ(Read(path), "session Named\n");
    EXPECT_EQ(Read(path + ".bak"), "older content\n");
    // Found with ".rla" appended.
    LtEntity t = LiEntityCreateSession("Second", (m_folder + "/old").c_str());
    EXPECT_STREQ(RlSessionRecordOf(t)->fileName, path.c_str());
}

TEST_F(Sessions, DestroyingTheCurrentSessionLeavesNoneAndFreesItsParts)
{
    // Counted before the session is made, so that the comparison at the end shows that all four of
    // its entities went with it and none is left behind.
    const LtNat32 before = RlEntityLiveCount();
    LtEntity a = LiEntityCreateSession("A", nullptr);
    ASSERT_NE(RlSessionRecordOf(a)->current, nullptr);
    EXPECT_EQ(RlEntityGetParent(RlSessionRecordOf(a)->current), a);
    EXPECT_EQ(RlEntityTestFlags(RlSessionRecordOf(a)->current, 0x92), 0u) << "\"Current\" has no write bits";
    // The session, "Current", the scene and its scenery.
    EXPECT_EQ(RlEntityLiveCount(), before + 4);
    // Fetches the session class's callback for listing children and calls it directly. The cast
    // fixes the parameters by hand, so it has to be kept in step with the callback's real
    // signature.
    auto children = reinterpret_cast<int (*)(LtEntity, void *, void *, LtNat32, LtEntityRef *)>(
        RlEntityClassCallback(RlEntityClassFind(kRlSessionClass), 5));
    LtEntityRef list = nullptr;
    ASSERT_EQ(children(a, RlSessionRecordOf(a), nullptr, 0, &list), 2);
    EXPECT_EQ(list->entity, RlSessionRecordOf(a)->current);
    EXPECT_EQ(list->next->entity, RlSessionRecordOf(a)->scene);
    // Releases the list alone. The entities in it belong to the session and are still needed for
    // the destruction that follows.
    RlEntityRefListFree(list);
    ASSERT_EQ(LiEntityDestroy(a), 0u);
    EXPECT_EQ(LiSessionGet(), nullptr);
    EXPECT_EQ(LiSessionLookup("A"), nullptr);
    EXPECT_EQ(RlEntityLiveCount(), before);
}

// A scene set as the current one takes the place of the session's own,
// which goes with its scenery; a scene that lives elsewhere (here, under
// a directory) and is replaced in turn stays where it is.
TEST_F(Sessions, ReplacingTheCurrentSceneFreesTheOneTheSessionHeld)
{
    const LtNat32 before = RlEntityLiveCount();
    LtEntity a = LiEntityCreateSession("A", nullptr);
    RlSessionRecord *r = RlSessionRecordOf(a);
    // This scene has the session as its parent, which marks it as the session's to destroy. "Kept"
    // has the folder as its parent and is only used by the session, so replacing it later must
    // leave it alone.
    const LtEntity own = r->scene;
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(RlEntityGetParent(own), a);
    LtEntity folder = RlEntityCreateWithModes("Scenes", RlEntityClassFind(1), nullptr, 0);
    LtEntity kept = RlSessionSceneCreate("Kept", "Kept studio", "Kept scenery");
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(RlEntitySetParent(kept, folder), 0u);
    LtData slot{};
    slot.type = LtTypeGenericPtr;
    slot.value.ptr = kept;
    ASSERT_EQ(RlSessionSetVariable(a, 0xC08808, &slot), 0u);
    EXPECT_EQ(r->scene, kept);
    EXPECT_TRUE(RlEntityIsDestroyed(own)) << "the session's own scene went";

    LtEntity mine = RlSessionSceneCreate("Mine", "My studio", "My scenery");
    ASSERT_NE(mine, nullptr);
    slot.value.ptr = mine;
    ASSERT_EQ(RlSessionSetVariable(a, 0xC08808, &slot), 0u);
    EXPECT_EQ(r->scene, mine);
    EXPECT_FALSE(RlEntityIsDestroyed(kept)) << "a scene held elsewhere stays";
    EXPECT_EQ(RlEntityGetParent(kept), folder);
    // Setting the scene that is already there must not run the step that frees the replaced one,
    // or the session would be left holding a destroyed entity.
    ASSERT_EQ(RlSessionSetVariable(a, 0xC08808, &slot), 0u);
    EXPECT_FALSE(RlEntityIsDestroyed(mine)) << "the same scene again";

    // "Kept" is detached and destroyed by hand because the session does not own it. "Mine" is not
    // destroyed here at all: the final count returns to its start only if destroying the session
    // takes it along.
    RlEntitySetParent(kept, nullptr);
    RlEntityDestroy(kept, 0x40000001);
    RlEntityDestroy(folder, 0x40000001);
    ASSERT_EQ(LiEntityDestroy(a), 0u);
    EXPECT_EQ(RlEntityLiveCount(), before);
}

// A session's scene holds a copy of the kit's default light studio, under
// the name given, beside its new scenery.
TEST_F(Sessions, ASessionsSceneHoldsACopyOfTheDefaultLightStudio)
{
    // Opening the manager over the shipped index runs the light classes'
    // start step, which makes the default studio with its eye light.
    UseShippedShaderIndex();
    ASSERT_EQ(LiSessionManagerInitialise(0), 0u);
    ASSERT_NE(RlLightDefaultStudio(), nullptr);
    // Taken after the manager is open, so the default studio and its light are already counted.
    // What is added from here on belongs to the new scene alone.
    const LtNat32 before = RlEntityLiveCount();
    LtEntity scene = RlSessionSceneCreate("Lit", "Lit studio", "Lit scenery");
    ASSERT_NE(scene, nullptr);
    std::vector<std::string> children;
    LtEntityRef list = nullptr;
    // The caller receives a list of its own and has to release it; the names are copied out first.
    // They are sorted because the test does not depend on the order of the children.
    LiEntityGetChildren(scene, nullptr, 0, &list);
    for (LtEntityRef c = list; c; c = c->next)
        children.push_back(RlEntityGetName(c->entity));
    LiEntityRefDestroy(list);
    std::sort(children.begin(), children.end());
    EXPECT_EQ(children, (std::vector<std::string>{"Lit scenery", "Lit studio"}));
    // Destroying the scene has to take the copied studio and the scenery with it, while the
    // default studio stays, or the count would not come back to the same number.
    RlEntityDestroy(scene, 0x40000001);
    EXPECT_EQ(RlEntityLiveCount(), before);
}

// The access check over one entity (and, for delete, its parent).
TEST_F(Sessions, AccessCheck)
{
    // An owner word holds the group from bit 22 up and the user below it: group 2 with user 7 is
    // 0x800007. The group bits of the modes help only when the groups are equal, as the rows with
    // groups 2 and 3 show.
    const LtNat32 user7 = 7, user5 = 5, group2user7 = (2u << 22) | 7, group2user5 = (2u << 22) | 5;
    const LtNat32 group3user5 = (3u << 22) | 5;
    const struct
    {
        // In modes, bits 0 to 2 are for the owner, 3 to 5 for the group and 6 to 8 for others. The
        // rights asked are 1 read, 2 write, 4 execute, 8 delete and 0x10 ownership. With modes
        // 0x202 the owner may delete a protected entity because 0x2 grants write; with 0x200 alone
        // another user may not.
        LtNat32 modes, owner, user, rights, flags;
        bool parent;
        LtNat32 parentModes, override, granted;
    } cases[] = {
        {0x1C0, user7, user5, 0x7, 0, false, 0, 0, 0x7},   // others rwx
        {0x007, user7, user7, 0x3, 0, false, 0, 0, 0x3},   // owner rw
        {0x007, user7, user7, 0x10, 0, false, 0, 0, 0x10}, // owner right
        {0x007, user7, user5, 0x3, 0, false, 0, 0, 0x0},   // not the owner
        {0x038, group2user7, group2user5, 0x3, 0, false, 0, 0, 0x3},
        {0x038, group2user7, group3user5, 0x3, 0, false, 0, 0, 0x0},
        {0x000, user7, user7, 0x1F, 0x20000, false, 0, 0, 0x1F}, // owner-privileged
        {0x000, user7, 0, 0x1F, 0x20000, false, 0, 0, 0x1F},     // user 0
        {0x000, user7, user5, 0x8, 0, false, 0, 0, 0x8},         // no parent, not protected
        {0x200, user7, user5, 0x8, 0, false, 0, 0, 0x0},         // protected needs write
        {0x202, user7, user7, 0x8, 0, false, 0, 0, 0x8},         // protected with write
        {0x000, user7, user5, 0x8, 0, true, 0x000, 0, 0x0},      // parent refuses write
        {0x000, user7, user5, 0x8, 0, true, 0x080, 0, 0x8},      // parent grants write
        {0x000, user7, 0, 0x10, 0, false, 0, 0, 0x10},           // user 0 owns everything
        {0x000, user7, user5, 0x3, 0, false, 0, 0x1FF, 0x3},     // the override word
        {0x1FF, user7, user5, 0x0, 0, false, 0, 0, 0x0},         // nothing asked
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        LtEntity e = RlEntityCreateWithModes("e", nullptr, nullptr, 0);
        LtEntity p = c.parent ? RlEntityCreateWithModes("p", nullptr, nullptr, 0) : nullptr;
        // The words are written straight into the node, so each row is checked with exactly the
        // modes and owner it names and not with values that creation filled in.
        RlEntityNodeOf(e)->body->flags = c.modes;
        RlEntityNodeOf(e)->body->owner = c.owner;
        if (p) {
            RlEntityNodeOf(p)->body->flags = c.parentModes;
            // The parent gets the same owner as the entity. User 5 is therefore one of the others
            // for both, and for a delete the parent's bit 0x080 (write for others) decides the
            // answer.
            RlEntityNodeOf(p)->body->owner = c.owner;
            RlEntitySetParent(e, p);
        }
        RlSessionSetCurrentUser(c.user);
        RlSessionAccessOverride() = c.override;
        EXPECT_EQ(RlEntityCheckAccess(e, c.rights, c.flags), c.granted) << "case " << i;
        // The override is a shared word returned by reference. It is cleared straight after the
        // check so that it cannot affect the clean-up below or the next row.
        RlSessionAccessOverride() = 0;
        RlEntitySetParent(e, nullptr);
        RlEntityDestroy(e, 0x40000000);
        if (p)
            RlEntityDestroy(p, 0x40000000);
    }
    EXPECT_EQ(RlEntityCheckAccess(nullptr, 0x1, 0), 0u);
    // Entities take the current user as owner when they are created, group included. User 43 is
    // then neither the owner nor in group 4, so modes 0x007 give nothing.
    RlSessionSetCurrentUser((4u << 22) | 42);
    LtEntity owned = RlEntityCreateWithModes("owned", nullptr, nullptr, 0x007);
    EXPECT_EQ(RlEntityNodeOf(owned)->body->owner, (4u << 22) | 42) << "new content is the current user's";
    EXPECT_EQ(RlEntityCheckAccess(owned, 0x3, 0), 0x3u);
    RlSessionSetCurrentUser(43);
    EXPECT_EQ(RlEntityCheckAccess(owned, 0x3, 0), 0x0u);
    RlEntityDestroy(owned, 0x40000000);
    // The current user is shared state that outlasts the entity, so it is set back to 0.
    RlSessionSetCurrentUser(0);
}

TEST_F(Sessions, ChangeMarkingAndWatching)
{
    FakeTestClassRegister();
    _LtEntityClass *c = RlEntityClassFindByName("test");
    ASSERT_NE(c, nullptr);
    LtEntity top = LiEntityCreate("top", c, FakeData(1));
    LtEntity child = LiEntityCreate("child", c, FakeData(2));
    RlEntitySetParent(child, top);
    // Starts the class at 0 and the tree at 9, so that a 9 in the class can only have come from
    // marking the child.
    c->lastChangeStamp = 0;
    ASSERT_EQ(RlEntityTreeSetChangeStamp(9), 0u);
    EXPECT_EQ(RlEntityMarkChanged(child), 0u);
    // The mask covers both flags, so each of these checks also shows that the other one is absent:
    // the child gets 0x400 without 0x10000, and its parent the reverse.
    EXPECT_EQ(RlEntityTestFlags(child, 0x10400), 0x400u) << "flag m on the entity";
    EXPECT_EQ(RlEntityTestFlags(top, 0x10400), 0x10000u) << "flag c on its ancestors";
    EXPECT_EQ(c->lastChangeStamp, 9u);

    // The parent's flag has to be taken off first, because it is still set from the marking above
    // and would hide whether the next call set it again.
    RlEntityNodeOf(top)->body->flags &= ~LtNat32(0x10000);
    RlEntityTreeUpdateStateFlags(0x40000200);
    EXPECT_EQ(RlEntityMarkChanged(child), 0u);
    EXPECT_EQ(RlEntityTestFlags(top, 0x10000), 0u) << "state flag 0x200: nothing marked";
    RlEntityTreeUpdateStateFlags(0x80000200u);
    EXPECT_EQ(RlEntityMarkChanged(nullptr), 0u);

    // A watch begins with stamp 0, so its first look reports a change and records the entity's
    // stamp. The second look finds the same stamp and answers 0. The return value and the result
    // agree at each look.
    RlEntityWatch watch{top, 0};
    int result = -1;
    EXPECT_EQ(RlEntityCheckChanged(&watch, &result), 1);
    EXPECT_EQ(result, 1) << "first look";
    EXPECT_EQ(RlEntityCheckChanged(&watch, &result), 0);
    EXPECT_EQ(result, 0);
    // The watch reads the entity's own update stamp: a change stamp the
    // tree moves on to elsewhere is no change of this entity.
    const LtNat32 seen = watch.lastStamp;
    RlEntityTreeSetChangeStamp(12);
    EXPECT_EQ(RlEntityCheckChanged(&watch, &result), 0);
    EXPECT_EQ(result, 0) << "the tree's stamp alone";
    EXPECT_EQ(watch.lastStamp, seen);
    RlEntityWatch none{nullptr, 0};
    // A watch without an entity reports a change, so a caller that redraws on change does not have
    // to treat the missing entity separately.
    EXPECT_EQ(RlEntityCheckChanged(&none, &result), 1);
    EXPECT_EQ(result, 1);

    RlEntitySetParent(child, nullptr);
    LiEntityDestroy(child);
    EXPECT_EQ(RlEntityMarkChanged(child), 0x20000012u) << "a destroyed entity";
    LiEntityDestroy(top);
}

} // namespace

namespace
{

// One change of an entity slot, as message 205 tells it. The code comes from the message's first
// argument, the entity before from the third and the one after from the fourth; the second is not
// recorded.
struct Heard205
{
    LtNat32 code;
    LtEntity before, after;
};
std::vector<Heard205> g_changes;

int ChangeRecorder(void *, LtNat32, LtNat32 number, const char *, LtData *, const LtData *arguments,
                   LtNat32 count)
{
    // The count is checked before the arguments are read, so a message with fewer than four cannot
    // make the recorder read past them.
    if (number == 205 && count == 4)
        g_changes.push_back({arguments[0].value.n32, static_cast<LtEntity>(arguments[2].value.ptr),
                             static_cast<LtEntity>(arguments[3].value.ptr)});
    return 0;
}

TEST_F(Sessions, SwitchingTellsWhichEntitySlotsChanged)
{
    // Sessions take the manager's handler when they are made.
    RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(ChangeRecorder));
    LtEntity a = LiEntityCreateSession("A", nullptr);
    LtEntity b = LiEntityCreateSession("B", nullptr);
    // Slot codes carry the class number in their low digits: 0xC08403 is the container of class 3,
    // 0xC08803 the current entity of class 3 and 0xC08808 the current entity of class 8. "Red"
    // goes into a slot of class 3, which is why its class is registered under that number.
    LtEntity materials = RlEntityCreateWithModes("Materials", nullptr, nullptr, 0);
    LtEntity red = LiEntityCreate("Red", FakeTestClassRegisterAs("material", 3), FakeData(1));
    LtEntity shaders = RlEntityCreateWithModes("Shaders", nullptr, nullptr, 0);
    LtData slot{};
    slot.type = LtTypeGenericPtr;
    slot.value.ptr = materials;
    ASSERT_EQ(RlSessionSetVariable(a, 0xC08403, &slot), 0u);
    slot.value.ptr = red;
    ASSERT_EQ(RlSessionSetVariable(a, 0xC08803, &slot), 0u);
    slot.value.ptr = shaders;
    ASSERT_EQ(RlSessionSetVariable(b, 0xC08404, &slot), 0u);
    const LtData number = Word(LtTypeNat32, 1);
    EXPECT_EQ(RlSessionSetVariable(b, 0xC08404, &number), 0x20000012u) << "bad type";
    LtData out{};
    ASSERT_EQ(RlSessionGetVariable(a, 0xC08403, &out), 0u);
    EXPECT_EQ(out.value.ptr, materials);
    // B has no container of class 3 until one is asked for (reading the
    // variable would make one).
    EXPECT_EQ(RlSessionGetDefaultEntity(RlSessionRecordOf(b), 3, false), nullptr);

    // Only the switch itself should be counted, so anything heard while the slots were filled is
    // dropped.
    g_changes.clear();
    ASSERT_EQ(LiSessionSet(b), 0u);
    // Each session has its own scene, the current entity of class 8.
    ASSERT_EQ(g_changes.size(), 4u);
    // The changes arrive in rising order of code, containers before current entities, and the
    // slots of both sessions are gone through together. A holds class 3 and B class 4, so one slot
    // goes from an entity to none and the next from none to an entity.
    EXPECT_EQ(g_changes[0].code, 0xC08403u);
    EXPECT_EQ(g_changes[0].before, materials);
    EXPECT_EQ(g_changes[0].after, nullptr);
    EXPECT_EQ(g_changes[1].code, 0xC08404u) << "a class only the new session holds";
    EXPECT_EQ(g_changes[1].before, nullptr);
    EXPECT_EQ(g_changes[1].after, shaders);
    EXPECT_EQ(g_changes[2].code, 0xC08803u);
    EXPECT_EQ(g_changes[2].before, red);
    EXPECT_EQ(g_changes[3].code, 0xC08808u);
    EXPECT_EQ(g_changes[3].before, RlSessionRecordOf(a)->scene);
    EXPECT_EQ(g_changes[3].after, RlSessionRecordOf(b)->scene);

    // The same containers on both sides: nothing to tell.
    slot.value.ptr = materials;
    ASSERT_EQ(RlSessionSetVariable(b, 0xC08403, &slot), 0u);
    slot.value.ptr = nullptr;
    ASSERT_EQ(RlSessionSetVariable(b, 0xC08404, &slot), 0u);
    ASSERT_EQ(RlSessionSetVariable(a, 0xC08803, &slot), 0u);
    g_changes.clear();
    // Both sessions now have the same container for class 3, nothing for class 4 and no current
    // entity of class 3. Comparing the slots therefore leaves the scenes as the one difference.
    ASSERT_EQ(LiSessionSet(a), 0u);
    ASSERT_EQ(g_changes.size(), 1u) << "only the scenes differ";
    EXPECT_EQ(g_changes[0].code, 0xC08808u);
    for (LtEntity e : {materials, red, shaders})
        RlEntityDestroy(e, 0x40000000);
}

} // namespace

namespace
{

TEST_F(Sessions, UnitsFactorFollowsTheUnitsAndTheScale)
{
    LtEntity a = LiEntityCreateSession("A", nullptr);
    g_heard.clear();
    // Millimetres, then units 9: the current unit, metres.
    ASSERT_EQ(SetControl(a, 0x20040, Word(LtTypeEnum, 4)), 0u);
    // Millimetres give 0.001 of a metre. Message 215 follows the factor and not the control:
    // setting the same units a second time succeeds, but sends nothing.
    EXPECT_EQ(RlSessionUnitsFactor(), 0.001);
    EXPECT_EQ(CountOf(215), 1);
    ASSERT_EQ(SetControl(a, 0x20040, Word(LtTypeEnum, 4)), 0u);
    EXPECT_EQ(CountOf(215), 1) << "the same factor: nothing to tell";
    ASSERT_EQ(SetControl(a, 0x20040, Word(LtTypeEnum, 9)), 0u);
    EXPECT_EQ(RlSessionUnitsFactor(), 1.0);
    // A scale makes the application-defined unit current with that
    // factor, which units 9 then follow.
    ASSERT_EQ(SetControl(a, 0x20004, Scale(4.0)), 0u);
    EXPECT_EQ(RlSessionUnitsFactor(), 4.0);
    // Three messages in all, one for each new factor: 0.001, then 1.0, then 4.0. The repeated
    // millimetres add none.
    EXPECT_EQ(CountOf(215), 3);
}

} // namespace

namespace
{

// Records in order which callback ran and for which session, so that one comparison at the end
// covers the whole sequence.
std::vector<std::string> g_deviceCalls;

void *OwnCreate(LtEntity session, void *a, void *, void *, void *d)
{
    g_deviceCalls.push_back(std::string("own ") + RlEntityGetName(session));
    // Returning the sum of the first and last arguments makes the result show that both arrived in
    // their places: 3 and 4 give 7.
    return reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(a) + reinterpret_cast<uintptr_t>(d));
}

void *DefaultCreate(LtEntity session, void *, void *, void *, void *)
{
    g_deviceCalls.push_back(session ? std::string("default ") + RlEntityGetName(session) : "default none");
    // The address of the list serves as a device handle that is not null and that the test can
    // recognise.
    return &g_deviceCalls;
}

LtStatus DefaultDestroy(LtEntity, void *a, void *, void *)
{
    g_deviceCalls.push_back("destroy");
    return a ? 0 : 2;
}

TEST_F(Sessions, DeviceCallbacksTheSessionsOwnFirst)
{
    LtEntity a = LiEntityCreateSession("A", nullptr);
    RlSessionRecord *r = RlSessionRecordOf(a);
    g_deviceCalls.clear();
    // With neither a callback of the session nor a default, creating answers null and destroying
    // answers a failure status, so both have to be checked by callers.
    EXPECT_EQ(RlSessionViewCallCreateDevice(r, nullptr, nullptr, nullptr, nullptr), nullptr) << "neither";
    EXPECT_EQ(RlSessionViewCallDestroyDevice(r, nullptr, nullptr, nullptr), 0x20000012u);
    g_snState->createDevice = reinterpret_cast<LtFunc>(DefaultCreate);
    g_snState->destroyDevice = reinterpret_cast<LtFunc>(DefaultDestroy);
    EXPECT_EQ(RlSessionViewCallCreateDevice(r, nullptr, nullptr, nullptr, nullptr), &g_deviceCalls);
    // No session record is allowed: the default is used and receives a null session, which
    // DefaultCreate records as "default none".
    EXPECT_EQ(RlSessionViewCallCreateDevice(nullptr, nullptr, nullptr, nullptr, nullptr), &g_deviceCalls);
    LtData own{};
    own.type = LtTypeFunc;
    own.value.func = reinterpret_cast<LtFunc>(OwnCreate);
    ASSERT_EQ(RlSessionSetVariable(a, 0xC08015, &own), 0u);
    EXPECT_EQ(RlSessionViewCallCreateDevice(r, reinterpret_cast<void *>(3), nullptr, nullptr,
                                            reinterpret_cast<void *>(4)),
              reinterpret_cast<void *>(7));
    // The session has its own create callback but no destroy callback, and each is looked up
    // separately, so the default one runs. &own serves only as an argument that is not null, for
    // which DefaultDestroy answers 0.
    EXPECT_EQ(RlSessionViewCallDestroyDevice(r, &own, nullptr, nullptr), 0u);
    EXPECT_EQ(g_deviceCalls, (std::vector<std::string>{"default A", "default none", "own A", "destroy"}));
    // The defaults were written straight into the manager's state, so they are taken out again by
    // hand.
    g_snState->createDevice = nullptr;
    g_snState->destroyDevice = nullptr;
}

} // namespace

#include "LcTagIntObjects.h"

namespace
{

// The session owns its view: a replaced view and the last one when the
// session goes are destroyed (the leak check of the test run sees any
// that is not).
TEST_F(Sessions, TheSessionOwnsItsView)
{
    LtEntity a = LiEntityCreateSession("A", nullptr);
    LtData view{};
    view.type = LtTypeGenericPtr;
    view.value.ptr = LiViewCreate();
    ASSERT_EQ(RlSessionSetVariable(a, 0xC0800D, &view), 0u);
    LtData out{};
    ASSERT_EQ(RlSessionGetVariable(a, 0xC0800D, &out), 0u);
    // Reading the view gives the session's own pointer and not a copy, so the caller must not
    // destroy it.
    EXPECT_EQ(out.value.ptr, view.value.ptr);
    // The pointer is the one already held. Destroying the replaced view without comparing first
    // would free the view that is being set.
    ASSERT_EQ(RlSessionSetVariable(a, 0xC0800D, &view), 0u) << "the same view again is kept";
    view.value.ptr = LiViewCreate();
    // This destroys the first view and takes over the second, which goes when the session is
    // destroyed. The test therefore frees neither of them itself.
    ASSERT_EQ(RlSessionSetVariable(a, 0xC0800D, &view), 0u);
    ASSERT_EQ(LiEntityDestroy(a), 0u);
}

} // namespace

#include "sn_arciv.h"

namespace
{

void SetArchiveFlags(LtEntity archive, LtNat32 flags)
{
    const LtData value = RlDataNat32(flags, LtTypeBitfield);
    // In a helper, a failed ASSERT returns from the helper alone and the calling test goes on,
    // though it is still reported as failed.
    ASSERT_EQ(LiEntitySetVariable(archive, kRlArchiveFlags, &value), 0u);
}

TEST_F(Sessions, ReadOnlyArchivesRefuseWritesBelowThem)
{
    // Both entities have all nine mode bits set, so whatever is refused below is refused because
    // of the archive and not because of their own modes.
    LtEntity root = RlEntityCreateWithModes("library.rla", nullptr, nullptr, 0x1FF);
    LtEntity inside = RlEntityCreateWithModes("Red", nullptr, nullptr, 0x1FF);
    RlEntitySetParent(inside, root);
    LtEntity archive = RlArchiveEntityCreate(nullptr, nullptr, root);
    ASSERT_NE(archive, nullptr);
    SetArchiveFlags(archive, 0x1);
    // All four rights are asked for and 0xF without write (2) and delete (8) leaves 0x5. The next
    // check asks for just those two and gets nothing.
    EXPECT_EQ(RlEntityCheckAccess(inside, 0xF, 0), 0x5u) << "read and execute stay";
    EXPECT_EQ(RlEntityCheckAccess(inside, 0xA, 0), 0u);
    RlSessionAccessOverride() = 0x200;
    EXPECT_EQ(RlEntityCheckAccess(inside, 0xA, 0), 0xAu) << "the override lets a session remove its parts";
    RlSessionAccessOverride() = 0;
    SetArchiveFlags(archive, 0x0);
    EXPECT_EQ(RlEntityCheckAccess(inside, 0xA, 0), 0xAu) << "a writable archive";

    LtEntity reference = RlReferenceEntityCreate(nullptr, nullptr, inside);
    ASSERT_NE(reference, nullptr);
    // Clears the mark on the reference, so that finding it set at the end can only come from
    // marking the entity it refers to.
    RlEntityNodeOf(reference)->body->flags &= ~0x400u;
    EXPECT_EQ(RlArchiveRootGetFlags(root) & kRlArchiveModified, 0u);
    ASSERT_EQ(RlEntityMarkChanged(inside), 0u);
    EXPECT_EQ(RlArchiveRootGetFlags(root) & kRlArchiveModified, kRlArchiveModified)
        << "the top-most ancestor's archive";
    EXPECT_EQ(RlEntityTestFlags(reference, 0x400), 0x400u) << "the reference to it is marked changed too";
    RlEntityDestroy(reference, 0x40000000);
    // Detached before the archive is destroyed, because the root goes with the archive and "Red"
    // is to be destroyed here by itself.
    RlEntitySetParent(inside, nullptr);
    RlEntityDestroy(inside, 0x40000000);
    // The record goes with its last entity, and its root without a parent
    // with it.
    RlEntityDestroy(archive, 0x40000000);
    EXPECT_TRUE(RlEntityIsDestroyed(root));
    EXPECT_EQ(RlArchiveRecordCount(), 0u);
}

} // namespace


namespace
{

int AnswerWithFile(void *, LtNat32, LtNat32 number, const char *, LtData *response, const LtData *, LtNat32)
{
    g_heard.push_back(number);
    // The answer to 200 leads the manager to ask for another file with 201, where 1 goes together
    // with a name in the response. The name is a literal, so it stays valid after the handler
    // returns.
    if (number == 200)
        return 3;
    if (number == 201) {
        response->type = LtTypeString;
        response->value.str = "picked.rla";
        return 1;
    }
    return 0;
}

TEST_F(Sessions, AFileThatHoldsNoStoredTreeIsAskedAboutAndTheSessionMadeAnew)
{
    // "lost.lob", "lost.rla" and "lost" hold no stored tree: the application
    // is told (200) and names another file (201), which holds none either.
    const std::string path = m_folder + "/lost";
    std::ofstream(path) << "no stored tree\n";
    RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(AnswerWithFile));
    // Cleared so that the first two entries are the messages of this creation, in the order the
    // application hears them: told first, then asked.
    g_heard.clear();
    const LtNat32 live = RlEntityLiveCount();
    LtEntity s = LiEntityCreateSession("Lost", path.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(RlEntityGetName(s), "Lost");
    EXPECT_EQ(g_heard[0], 200u);
    EXPECT_EQ(g_heard[1], 201u);
    EXPECT_GT(RlEntityLiveCount(), live);
    // The session is saved to the file found at once; the user's content
    // stays beside it as "<name>.bak", and the file now restores as the
    // session.
    EXPECT_EQ(Read(path + ".bak"), "no stored tree\n");
    // No writer was set in this test, so the save at creation wrote a stored tree, where the
    // earlier tests put plain text. That is why the file can be restored here, as a second session
    // beside the first, which the test then destroys itself.
    LtEntity back = LiEntityRestore(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(RlEntityGetName(back), "Lost");
    ASSERT_NE(RlSessionRecordOf(back), nullptr);
    EXPECT_STREQ(RlSessionRecordOf(back)->fileName, path.c_str());
    LiEntityDestroy(back);
}

} // namespace
