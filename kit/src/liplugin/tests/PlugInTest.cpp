// The plug-in module: its entry and controls, plug-in and handler records,
// and finding, checking, ordering and loading the test plug-in libraries.
#include "FakeGeometry.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "PlugInFixture.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::vector<std::string> TextsOf(const RecordedDiagnostic &d)
{
    std::vector<std::string> texts;
    for (const LtData &a : d.arguments)
        texts.emplace_back(a.type == LtTypeString ? a.value.str : std::to_string(a.value.n32));
    return texts;
}

int g_destroyed = 0;
LtStatus CountDestroy(void *data)
{
    ++g_destroyed;
    return data ? 0x20000000 : 0;
}

LtStatus Refuse(RlPlugIn *, LtFunc, LtFunc)
{
    return 0;
}

} // namespace

TEST_F(PlugInTest, EntryAnswersItsQueries)
{
    LtData answer{};
    ASSERT_EQ(LiEntryPlugIn(4, &answer), 0u);
    EXPECT_EQ(answer.type, LtTypeNat32);
    EXPECT_EQ(answer.value.n32, 148u);
    ASSERT_EQ(LiEntryPlugIn(6, &answer), 0u);
    EXPECT_STREQ(answer.value.str, "liplugin");
    ASSERT_EQ(LiEntryPlugIn(13, &answer), 0u);
    EXPECT_EQ(answer.value.n32, 0x7048328u);
    ASSERT_EQ(LiEntryPlugIn(15, &answer), 0u);
    EXPECT_EQ(answer.value.n32, 0x418110B3u);
    ASSERT_EQ(LiEntryPlugIn(8, &answer), 0u);
    EXPECT_EQ(reinterpret_cast<LtExecuteFunc>(answer.value.func)(1), 0x100u);
    ASSERT_EQ(LiEntryPlugIn(7, &answer), 0u);
    EXPECT_EQ(answer.type, LtTypeNull);

    LtFunc f = nullptr;
    EXPECT_EQ(LiCallBackGet(0x940008), reinterpret_cast<LtFunc>(LiPlugInDestroy));
    EXPECT_EQ(LiCallBackGet(0x94000B), reinterpret_cast<LtFunc>(LiRLAEnabledLevel));
    EXPECT_EQ(LiCallBackGet(0x94000C), nullptr);
    ASSERT_EQ(LiEntryPlugIn(12, &answer), 0u);
    auto lookup = reinterpret_cast<LtCallBackFunc>(answer.value.func);
    EXPECT_EQ(lookup(0, 0x94000C, &f), 0x20000012u);
    f = nullptr;
    EXPECT_EQ(lookup(1, 0x940001, &f), 0u);
    EXPECT_EQ(f, nullptr);
}

TEST_F(PlugInTest, ControlsKeepOnlyAnAbsoluteFolder)
{
    LtData value{};
    ASSERT_EQ(LiControlGet(0x940001, &value), 0u);
    EXPECT_EQ(value.type, LtTypeBoolean);
    EXPECT_EQ(value.value.n32, 1u);
    ASSERT_EQ(LiControlGet(0x940002, &value), 0u);
    EXPECT_EQ(value.type, LtTypeString);
    EXPECT_EQ(value.value.str, nullptr);

    EXPECT_EQ(SetFolder("/opt/plugins"), 0u);
    EXPECT_EQ(SetFolder("plugins"), 0x20000012u);
    EXPECT_EQ(SetFolder("."), 0x20000012u);
    ASSERT_EQ(LiControlGet(0x940002, &value), 0u);
    EXPECT_STREQ(value.value.str, "/opt/plugins");
    // The archive folder takes the same rule.
    LtData folder{};
    folder.type = LtTypeString;
    for (const char *relative : {"kept", "."}) {
        folder.value.str = relative;
        EXPECT_EQ(LiControlSet(0x940003, &folder), 0x20000012u) << relative;
    }
    folder.value.str = "/home/u/.local/share/tarnwick/plugins";
    EXPECT_EQ(LiControlSet(0x940003, &folder), 0u);
    ASSERT_EQ(LiControlGet(0x940003, &value), 0u);
    EXPECT_STREQ(value.value.str, "/home/u/.local/share/tarnwick/plugins");
    EXPECT_STREQ((LiControlGet(0x940002, &value), value.value.str), "/opt/plugins");
    EXPECT_EQ(LiControlGet(0x940004, &value), 0x20000012u);
}

TEST_F(PlugInTest, ArgumentsFollowTheTable)
{
    RlPlugIn *p = LiPlugInCreate();
    ASSERT_NE(p, nullptr);
    LtData v = RlDataNat32(7, LtTypeNat32);
    ASSERT_EQ(LiPlugInSetArg(p, "RLD:class", nullptr, &v), 0u);
    LtData out{};
    ASSERT_EQ(LiPlugInGetArg(p, "RLD:class", nullptr, &out), 0u);
    EXPECT_EQ(out.type, LtTypeEnum);
    EXPECT_EQ(out.value.n32, 7u);
    ASSERT_EQ(LiPlugInGetArg(p, "RLD:name", nullptr, &out), 0u);
    EXPECT_EQ(out.type, LtTypeString);
    ASSERT_EQ(LiPlugInGetArg(p, "RLD:RLA enabled level", nullptr, &out), 0u);
    EXPECT_EQ(out.type, LtTypeBitfield);

    struct Case
    {
        const char *name;
        bool set;
        LtStatus expected;
    } cases[] = {
        {"name", false, 0x20000102},    {"RLD:nothing", false, 0x20000102},
        {"RLD:name", true, 0x20000102}, {"RLD:handle", true, 0x20000102},
        {"RLD:data", true, 0},          {"RLD:initialise function", false, 0x20000102},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LtStatus status =
            c.set ? LiPlugInSetArg(p, c.name, nullptr, &v) : LiPlugInGetArg(p, c.name, nullptr, &out);
        EXPECT_EQ(status, c.expected);
    }
    EXPECT_EQ(LiPlugInGetArg(nullptr, "RLD:class", nullptr, &out), 0x20000012u);
    EXPECT_EQ(LiPlugInGetArg(p, nullptr, nullptr, &out), 0x20000012u);

    RlPlugInHandler *h = LiPlugInHandlerCreate();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(LiPlugInHandlerGetArg(h, "RLD:RLA tag", &out), 0u);
    EXPECT_EQ(out.value.n32, 0xFFFFFFFFu);
    for (const char *name : {"RLD:type", "RLD:name", "RLD:handle"})
        EXPECT_EQ(LiPlugInHandlerGetArg(h, name, &out), 0x20000102u) << name;
    EXPECT_EQ(LiPlugInHandlerDestroy(h), 0u);
    EXPECT_EQ(LiPlugInHandlerDestroy(nullptr), 0x20000012u);
    EXPECT_EQ(LiPlugInDestroy(p), 0u);
    EXPECT_EQ(LiPlugInDestroy(nullptr), 0x20000012u);
}

TEST_F(PlugInTest, SharedRecordNeedsOneDestroyPerOwner)
{
    struct Case
    {
        int references;
        int callsUntilGone;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.references);
        RlPlugIn *p = LiPlugInCreate();
        ASSERT_NE(p, nullptr);
        LtData destructor{};
        destructor.type = LtTypeFunc;
        destructor.value.func = reinterpret_cast<LtFunc>(CountDestroy);
        ASSERT_EQ(LiPlugInSetArg(p, "RLD:destructor", nullptr, &destructor), 0u);
        for (int i = 0; i < c.references; ++i)
            ASSERT_EQ(RlPlugInReference(p), 0u);
        g_destroyed = 0;
        for (int i = 1; i < c.callsUntilGone; ++i) {
            EXPECT_EQ(LiPlugInDestroy(p), 0u);
            EXPECT_EQ(g_destroyed, 0);
        }
        EXPECT_EQ(LiPlugInDestroy(p), 0u);
        EXPECT_EQ(g_destroyed, 1);
    }
    EXPECT_EQ(RlPlugInReference(nullptr), 0x20000012u);

    // The destructor's status is the destroy's answer.
    RlPlugIn *p = LiPlugInCreate();
    LtData destructor{};
    destructor.type = LtTypeFunc;
    destructor.value.func = reinterpret_cast<LtFunc>(CountDestroy);
    LiPlugInSetArg(p, "RLD:destructor", nullptr, &destructor);
    LtData data{};
    data.type = LtTypeGenericPtr;
    data.value.ptr = &data;
    LiPlugInSetArg(p, "RLD:data", nullptr, &data);
    EXPECT_EQ(LiPlugInDestroy(p), 0x20000000u);
}

TEST_F(PlugInTest, HandlersAreCheckedBeforeTheyAreSet)
{
    auto make = [](LtNat32 cls, LtNat32 level, LtNat32 required) {
        RlPlugInHandler *h = LiPlugInHandlerCreate();
        LtData v = RlDataNat32(cls, LtTypeEnum);
        LiPlugInHandlerSetArg(h, "RLD:class", &v);
        v = RlDataNat32(level, LtTypeBitfield);
        LiPlugInHandlerSetArg(h, "RLD:RLA enabled level", &v);
        v = RlDataNat32(required, LtTypeEnum);
        LiPlugInHandlerSetArg(h, "RLD:required version", &v);
        return h;
    };
    struct Case
    {
        LtNat32 handlerClass, level, required, setClass;
        LtStatus expected;
    } cases[] = {
        {255, 0x1, 0x7040300, 9, 0},         {9, 0x1, 0x7040300, 9, 0},
        {9, 0x1, 0x7040300, 10, 0x20000012}, {9, 0, 0x7040300, 9, 0x20000012},
        {9, 0x1, 0x7040301, 9, 0x20000012},  {9, 0x2, 0x7040300, 9, 0x20000012},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.handlerClass * 100 + c.level);
        Recorded().clear();
        RlPlugInHandler *h = make(c.handlerClass, c.level, c.required);
        EXPECT_EQ(LiPlugInHandlerSet(h, c.setClass), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(LiPlugInHandlerGet(c.setClass), h);
            EXPECT_TRUE(RecordedWith(1335).empty());
            EXPECT_EQ(LiPlugInHandlerSet(nullptr, c.setClass), 0u);
        } else {
            auto posted = RecordedWith(1335);
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].status, 0x20000000u);
            EXPECT_EQ(posted[0].module, 148u);
            EXPECT_EQ(posted[0].arguments.at(0).value.n32, c.setClass);
        }
        EXPECT_EQ(LiPlugInHandlerGet(c.setClass), nullptr);
        LiPlugInHandlerDestroy(h);
    }
    // The kit's own handlers.
    ASSERT_NE(LiPlugInHandlerGet(3), nullptr);
    ASSERT_NE(LiPlugInHandlerGet(6), nullptr);
    ASSERT_NE(LiPlugInHandlerGet(5), nullptr);
    LtData tag{};
    LiPlugInHandlerGetArg(LiPlugInHandlerGet(3), "RLD:RLA tag", &tag);
    EXPECT_EQ(tag.value.n32, 0x9B0001u);

    Recorded().clear();
    EXPECT_EQ(LiPlugInHandlerSet(nullptr, 77), 0u);
    EXPECT_EQ(LiPlugInClassEnable(77, 1), 0u);
    auto posted = RecordedWith(1337);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].arguments.at(0).value.n32, 77u);
}

TEST_F(PlugInTest, LoadsInClassThenVersionOrder)
{
    // Name order differs from load order.
    Place("lib3", "a_lib3.so");
    Place("lib6_v2", "b_lib6_v2.so");
    Place("lib6_v1", "c_lib6_v1.so");
    UseFolder();
    ASSERT_EQ(LiPlugInsLoad(), 0u);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"c_lib6_v1.so", "b_lib6_v2.so", "a_lib3.so"}));
    for (const char *name : {"a_lib3.so", "b_lib6_v2.so", "c_lib6_v1.so"})
        EXPECT_EQ(Counter(name, "TestPlugInInitialised"), 1) << name;
    ASSERT_EQ(RecordedWith(1381).size(), 1u);
    EXPECT_EQ(TextsOf(RecordedWith(1381)[0]), std::vector<std::string>{m_folder});
    EXPECT_EQ(RecordedWith(1387).size(), 2u);
    ASSERT_EQ(RecordedWith(1342).size(), 1u);
    EXPECT_EQ(TextsOf(RecordedWith(1342)[0]), std::vector<std::string>{"a_lib3.so"});

    RlPlugIn *first = static_cast<RlPlugIn *>(RlPlugInLoadedList()->next->data);
    LtData v{};
    ASSERT_EQ(LiPlugInGetArg(first, "RLD:version", nullptr, &v), 0u);
    EXPECT_EQ(v.value.n32, 1u);
    ASSERT_EQ(LiPlugInGetArg(first, "RLD:floating point precision", nullptr, &v), 0u);
    EXPECT_EQ(v.value.n32, 8u);
    ASSERT_EQ(LiPlugInGetArg(first, "RLD:handle", nullptr, &v), 0u);
    EXPECT_EQ(v.type, LtTypeGenericPtr);
    EXPECT_NE(v.value.ptr, nullptr);

    // Terminating runs each plug-in's destructor.
    std::string path = m_folder + "/a_lib3.so";
    LiSystemTerminate();
    EXPECT_EQ(LibraryCounter(path, "TestPlugInDestroyed"), 1);
}

TEST_F(PlugInTest, RefusedLibrariesYieldNoPlugIn)
{
    struct Case
    {
        const char *stem;
        LtNat32 message;
        std::vector<std::string> arguments;
    } cases[] = {
        {"noquery", 0, {}},
        {"classtext", 0, {}},
        {"multi", 1357, {"double precision, multithreaded", "double precision, single threaded"}},
        {"multisingle", 1357, {"single precision, multithreaded", "double precision, single threaded"}},
        {"single", 1357, {"single precision, single threaded", "double precision, single threaded"}},
        {"sesman", 1344, {"3", std::to_string(LiRLAEnabledLevel())}},
        {"newer", 1345, {std::to_string(0x7040301), std::to_string(LiVersionCurrent())}},
        {"initfail", 1388, {"x.so"}},
        {"noinit", 1388, {"x.so"}},
    };
    ASSERT_EQ(LiRLAEnabledLevel() & 0x2, 0u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stem);
        // A folder per case: a mapped library is never unmapped, so a path
        // must not be used twice.
        std::string folder = m_folder + "/" + c.stem;
        std::filesystem::create_directory(folder);
        std::string path = Place(c.stem, std::string(c.stem) + "/x.so");
        ASSERT_EQ(SetFolder(folder.c_str()), 0u);
        Recorded().clear();
        EXPECT_EQ(LiPlugInsLoad(), 0u);
        EXPECT_EQ(RlPlugInLoadedList(), nullptr);
        if (c.message == 0)
            continue;
        auto posted = RecordedWith(c.message);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].status, 0x20000000u);
        std::vector<std::string> texts = TextsOf(posted[0]);
        if (c.message == 1357) {
            EXPECT_EQ(texts.at(0), path);
            texts.erase(texts.begin());
        }
        EXPECT_EQ(texts, c.arguments);
        if (c.message == 1344 || c.message == 1345) {
            ASSERT_EQ(RecordedWith(1343).size(), 1u);
            EXPECT_EQ(TextsOf(RecordedWith(1343)[0]), std::vector<std::string>{"x.so"});
        }
        // A refused record was destroyed, running its destructor.
        if (c.message != 1357) {
            EXPECT_EQ(LibraryCounter(path, "TestPlugInDestroyed"), 1);
        }
    }
}

TEST_F(PlugInTest, PlugInNeedingNoFeaturePassesTheCheck)
{
    Place("levelzero", "z.so");
    UseFolder();
    ASSERT_EQ(LiPlugInsLoad(), 0u);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"z.so"});
    EXPECT_TRUE(RecordedWith(1344).empty());
}

TEST_F(PlugInTest, OnlyTrustedFilesInTheSetFolderAreOpened)
{
    std::string good = Place("lib6_v1", "good.so");
    std::string open = Place("lib6_v1", "open.so");
    chmod(open.c_str(), 0666);
    std::string foreign = Place("lib6_v1", "foreign.so");
    ASSERT_EQ(chown(foreign.c_str(), 12345, 12345), 0);
    ASSERT_EQ(symlink(good.c_str(), (m_folder + "/link.so").c_str()), 0);
    std::filesystem::create_directory(m_folder + "/folder.so");
    Place("lib6_v1", "other.txt");

    // Without a folder nothing is searched, not even the working folder.
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(m_folder.c_str()), 0);
    EXPECT_EQ(LiPlugInsFind(), nullptr);
    EXPECT_EQ(LiPlugInsLoad(), 0u);
    ASSERT_EQ(chdir(here), 0);
    EXPECT_EQ(RlPlugInLoadedList(), nullptr);
    EXPECT_TRUE(RecordedWith(1381).empty());

    UseFolder();
    ASSERT_EQ(LiPlugInsLoad(), 0u);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"good.so"});
    EXPECT_EQ(LibraryCounter(open, "TestPlugInInitialised"), -1);
    EXPECT_EQ(LibraryCounter(foreign, "TestPlugInInitialised"), -1);
}

TEST_F(PlugInTest, PlugInsOffLoadsNothing)
{
    Place("lib6_v1", "a.so");
    UseFolder();
    LtData off = RlDataNat32(0, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(0x940001, &off), 0u);
    EXPECT_EQ(LiPlugInsFind(), nullptr);
    EXPECT_EQ(LiPlugInsLoad(), 0u);
    RlPlugIn *p = LiPlugInCreate();
    LtData cls = RlDataNat32(6, LtTypeEnum);
    LiPlugInSetArg(p, "RLD:class", nullptr, &cls);
    EXPECT_EQ(LiPlugInInitialise(p, nullptr, nullptr), 0u);
    EXPECT_EQ(RlPlugInLoadedList(), nullptr);
    EXPECT_TRUE(RecordedWith(1381).empty());
    LiPlugInDestroy(p);
}

TEST_F(PlugInTest, FindAndValidateLeaveTheirInputs)
{
    Place("lib6_v2", "a.so");
    Place("newer", "b.so");
    Place("lib6_v1", "c.so");
    UseFolder();
    RlGenericReference *found = LiPlugInsFind();
    ASSERT_NE(found, nullptr);
    RlGenericReference *accepted = LiPlugInsValidate(found);
    auto names = [](RlGenericReference *list) {
        std::vector<std::string> out;
        for (RlGenericReference *n = list; n;) {
            n = n->next;
            out.emplace_back(PlugInTest::plugin_name(static_cast<RlPlugIn *>(n->data)));
            if (n == list)
                break;
        }
        return out;
    };
    EXPECT_EQ(names(found), (std::vector<std::string>{"a.so", "b.so", "c.so"}));
    EXPECT_EQ(names(accepted), (std::vector<std::string>{"c.so", "a.so"}));
    EXPECT_EQ(LiPlugInsValidate(nullptr), nullptr);
    LiPlugInReferenceDestroy(accepted, 0);
    EXPECT_EQ(LiPlugInReferenceDestroy(found, 1), nullptr);
}

TEST_F(PlugInTest, DestroyingALoadedPlugInTakesItOutOfTheList)
{
    std::string path = Place("lib6_v1", "a.so");
    Place("lib6_v2", "b.so");
    UseFolder();
    ASSERT_EQ(LiPlugInsLoad(), 0u);
    auto *first = static_cast<RlPlugIn *>(RlPlugInLoadedList()->next->data);
    // An owner beside the list: the first destroy leaves it loaded.
    ASSERT_EQ(RlPlugInReference(first), 0u);
    EXPECT_EQ(LiPlugInDestroy(first), 0u);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"a.so", "b.so"}));
    // One call too many still leaves no dangling reference behind.
    EXPECT_EQ(LiPlugInDestroy(first), 0u);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"b.so"});
    EXPECT_EQ(LibraryCounter(path, "TestPlugInDestroyed"), 1);
}

TEST_F(PlugInTest, DisabledHandlerKeepsThePlugInUninitialised)
{
    std::string path = Place("lib6_v1", "a.so");
    UseFolder();
    ASSERT_EQ(LiPlugInClassEnable(6, 0), 0u);
    ASSERT_EQ(LiPlugInsLoad(), 0u);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"a.so"});
    EXPECT_EQ(Counter("a.so", "TestPlugInInitialised"), 0);

    // A handler of the caller's replaces the kit's one for its class.
    RlPlugInHandler *h = LiPlugInHandlerCreate();
    LtData v = RlDataNat32(6, LtTypeEnum);
    LiPlugInHandlerSetArg(h, "RLD:class", &v);
    v = RlDataNat32(1, LtTypeBitfield);
    LiPlugInHandlerSetArg(h, "RLD:RLA enabled level", &v);
    LtData f{};
    f.type = LtTypeFunc;
    f.value.func = reinterpret_cast<LtFunc>(Refuse);
    LiPlugInHandlerSetArg(h, "RLD:initialise function", &f);
    ASSERT_EQ(LiPlugInHandlerSet(h, 6), 0u);
    EXPECT_EQ(LiPlugInHandlerGet(6), h);
    auto *p = static_cast<RlPlugIn *>(RlPlugInLoadedList()->next->data);
    EXPECT_EQ(LiPlugInInitialise(p, nullptr, nullptr), 0u);
    EXPECT_EQ(Counter("a.so", "TestPlugInInitialised"), 0);
    LiPlugInHandlerSet(nullptr, 6);
    LiPlugInHandlerDestroy(h);
}

// With the session manager started the kit has feature 0x2.
#include "../../lisesman/tests/SessionManagerFixture.h"
#include "liobject.h"
#include "lipoly.h"

class PlugInWithSessionsTest : public PlugInTest
{
protected:
    std::vector<LtEntryFunc> Modules() override
    {
        return {LiEntryMemory,         LiEntryCrypto,     LiEntryRLAIO,         LiEntryObject,
                LiEntryIOManager,      LiEntryView,       LiEntryDriver,        LiEntryDriverJPG,
                LiEntryGeometry,       LiEntryTransforms, LiEntryPolygons,      FakeNeighbourModulesEntry,
                LiEntrySessionManager, LiEntryPlugIn,     LiEntryPlugInDataBase};
    }
};

TEST_F(PlugInWithSessionsTest, PlugInNeedingSessionsLoads)
{
    EXPECT_EQ(LiRLAEnabledLevel() & 0x1000003, 0x1000003u);
    Place("sesman", "s.so");
    UseFolder();
    ASSERT_EQ(LiPlugInsLoad(), 0u);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"s.so"});
    EXPECT_EQ(Counter("s.so", "TestPlugInInitialised"), 1);
}
