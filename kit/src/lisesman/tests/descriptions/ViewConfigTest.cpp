// View configurations, plug-in and RPC-object entities: how a choice
// resolves to a view, change tracking and the private copy, the selector
// that is kept, the interface shader followed by the description, both
// stored forms (a selector stored in the tagged archive as the view it
// resolves to) with truncated and damaged input; plug-in references; RPC
// objects without their module.
#include "ShadingSessionTest.h"

#include "ElementEndFixture.h"
#include "FakeEntityCreators.h"
#include "FakeSessionViews.h"
#include "ShaderCount.h"
#include "ShaderNames.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "ViewCount.h"
#include "liplugin.h"
#include "sn_shdes.h"
#include "sn_api.h"
#include "sn_class.h"
#include "sn_notfy.h"
#include "sn_plug.h"
#include "sn_rpcnt.h"
#include "sn_vwcfg.h"

#include <string>
#include <vector>

namespace
{

// Ids of the entity variables the tests use: the choice, held as a pointer whether it is a
// selector or a view; the view that choice resolves to; and the flag word, whose kRlViewConfigMode
// bit is checked.
constexpr LtNat32 kChoice = 0x1708007, kResolved = 0x1700008, kFlags = 0x170C001;

// Each test starts with a current session and a default view in it. Entities given to m_made and
// views given to m_views_made are destroyed at the end, after which the live counts must be back
// at the values noted in SetUp, so a test that keeps something of its own must hand it over or
// destroy it.
class ViewConfigs : public ShadingSessionTest
{
protected:
    void SetUp() override
    {
        // The view module's pinhole kind, an interface of the views' class
        // that the module defines at start, listed at index 600.
        FakeShaderIndexClasses()[9] = 0x8C0001;
        FakeShaderIndex()[600] = {0x8C0001, "pinhole view"};
        // The shader and view counts are noted before the base SetUp and compared after the base
        // TearDown, so whatever the modules make in between has to be gone too.
        m_shaders = KitShadersLive();
        m_views = KitViewsLive();
        ShadingSessionTest::SetUp();
        ASSERT_EQ(LiInstallModule(LiEntryPlugIn), 0u);
        ASSERT_EQ(LiSystemStart(), 0u) << "starts the plug-in module";
        FakeShaderIndexInstall();
        ASSERT_EQ(RlShaderDescTagsRegister(), 0u);
        m_descriptions = RlShaderDescLiveCount();
        m_session = LiEntityCreateSession("Work", nullptr);
        ASSERT_NE(m_session, nullptr);
        ASSERT_EQ(LiSessionSet(m_session), 0u);
        // The session's default view, which the session owns: a perspective
        // one (parameter 11 is 2).
        m_default = LiViewCreate();
        const double eye[3] = {1, 2, 3}, at[3] = {0, 0, 0}, up[3] = {0, 0, 1};
        LiViewSetPinhole(m_default, eye, at, up, 2, 40);
        // LiSessionGet must already give the new session here, hence LiSessionSet before it. As
        // the session owns m_default, the view stays out of m_views_made, or it would be destroyed
        // twice.
        ASSERT_EQ(LiEntitySetVariable(LiSessionGet(), 0xC0800D, Pointer(m_default)), 0u);
    }
    void TearDown() override
    {
        // Entities go first, newest first, while the views they may resolve to are still alive.
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            LiEntityDestroy(*it);
        for (LtView v : m_views_made)
            LiViewDestroy(v);
        // Some tests leave a view of their own current; clearing it keeps a later test from
        // finding a destroyed view there.
        LiViewSet(nullptr);
        // The session is null when SetUp stopped early. Destroying it also takes the default view,
        // which has to happen before the views are counted below.
        if (m_session)
            LiEntityDestroy(m_session);
        EXPECT_EQ(RlViewConfigRecordCount(), 0u) << "records left";
        EXPECT_EQ(RlPlugInRecordCount(), 0u) << "plug-in records left";
        ShadingSessionTest::TearDown();
        EXPECT_EQ(KitViewsLive(), m_views) << "views left";
        EXPECT_EQ(RlShaderDescLiveCount(), m_descriptions) << "descriptions left";
        EXPECT_EQ(KitShadersLive(), m_shaders) << "shaders left";
        FakeSessionViewsReset();
        FakeShaderIndexClear();
    }
    // Wraps a pointer as a variable's value. The result lives in one static that the next call
    // overwrites, so it has to be used at once, as an argument of a single call.
    static const LtData *Pointer(const void *p)
    {
        static LtData d;
        d = LtData{};
        d.type = LtTypeGenericPtr;
        d.value.ptr = const_cast<void *>(p);
        return &d;
    }
    // A selector travels in the same pointer as a view would: Choice(3) is a pointer of value 3.
    // Values above kRlViewSelectorLast are real views.
    static void *Choice(uintptr_t selector) { return reinterpret_cast<void *>(selector); }
    // Only an entity that was made is listed for teardown; null goes back to the caller, which has
    // to check it.
    LtEntity Make(const char *name, void *choice)
    {
        LtEntity e = RlViewEntityCreate(name, choice);
        if (e)
            m_made.push_back(e);
        return e;
    }
    // A kit view the test destroys at its end.
    LtView View(double x)
    {
        LtView v = LiViewCreate();
        // Only the eye's x differs between these views, so ViewFrom(v)[0] tells which view a copy
        // was taken from.
        const double eye[3] = {x, 0, 0}, at[3] = {0, 0, 0}, up[3] = {0, 0, 1};
        LiViewSetPinhole(v, eye, at, up, 1, 40);
        m_views_made.push_back(v);
        return v;
    }
    // The value starts zeroed, so a variable that is never filled in comes back as null beside the
    // failed expectation.
    static LtView Resolved(LtEntity e)
    {
        LtData out{};
        EXPECT_EQ(LiEntityGetVariable(e, kResolved, &out), 0u);
        return static_cast<LtView>(out.value.ptr);
    }
    static uintptr_t ChoiceOf(LtEntity e)
    {
        LtData out{};
        EXPECT_EQ(LiEntityGetVariable(e, kChoice, &out), 0u);
        return reinterpret_cast<uintptr_t>(out.value.ptr);
    }
    LtEntity m_session = nullptr;
    LtView m_default = nullptr;
    // An entity that sits in a directory is not listed here itself; its root is, and takes it
    // along.
    std::vector<LtEntity> m_made;
    std::vector<LtView> m_views_made;
    int m_shaders = 0, m_views = 0;
    LtNat32 m_descriptions = 0;
};

TEST_F(ViewConfigs, SelectorsResolveToTheirSourceOrTheDefaultView)
{
    LtView current = View(7);
    LiViewSet(current);
    const struct
    {
        uintptr_t selector;
        LtView expected;
    } cases[] = {
        {2, current},   // the kit's current view
        {3, m_default}, // the session's default view
        {0, m_default}, // no current session view
        {1, nullptr},   // the session names no session view: the view in use (none) stays
        {5, m_default}, // no source
        {7, m_default},
    };
    // The choice must read back as the selector that was given, not as the view it resolved to.
    // The entities stay alive together until teardown.
    for (const auto &c : cases) {
        LtEntity e = Make("$View", Choice(c.selector));
        ASSERT_NE(e, nullptr) << c.selector;
        EXPECT_EQ(Resolved(e), c.expected) << c.selector;
        EXPECT_EQ(ChoiceOf(e), c.selector);
    }
    // Selector 1 keeps what was resolved before when the lookup fails.
    LtEntity e = Make("$View", Choice(2));
    // Selector 2 stands for the current view and selector 1 finds none here, so null shows that
    // the view of the earlier choice was dropped when the new one was set.
    ASSERT_EQ(LiEntitySetVariable(e, kChoice, Pointer(Choice(1))), 0u);
    EXPECT_EQ(Resolved(e), nullptr) << "a new choice starts from nothing";
}

TEST_F(ViewConfigs, TrackingCopiesTheCurrentViewAgainOnlyAfterItChanges)
{
    LtView current = View(7);
    LiViewSet(current);
    // Bit 0x8 adds tracking to selector 2, so the choice is 10: the entity resolves to a copy of
    // the current view and renews it when that view changes.
    LtEntity e = Make("$View", Choice(0x8 | 2));
    ASSERT_NE(e, nullptr);
    LtView first = Resolved(e);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, current) << "a copy, not the view itself";
    EXPECT_EQ(ViewFrom(first)[0], 7);
    EXPECT_EQ(Resolved(e), first) << "unchanged: the same copy";
    // Only the bit of value 2 is tested, so other bits in the returned status do not fail the
    // test.
    EXPECT_EQ(LiEntityUpdate(e, 0) & 2, 0u);
    EXPECT_EQ(Resolved(e), first) << "an update of an unchanged view keeps the copy";

    // The view's change count (parameter 22) moves when the changed view is
    // evaluated again.
    const double eye[3] = {9, 0, 0}, at[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    // Moving the eye from x = 7 to x = 9 is not enough by itself; the evaluation below makes the
    // change visible to the entity.
    LiViewSetPinhole(current, eye, at, up, 1, 40);
    ASSERT_EQ(LiViewEvaluate(current) & 2, 0u);
    LtView second = Resolved(e);
    // The old copy is compared by address only from here on; its contents are not read again,
    // since the entity may have let it go.
    EXPECT_NE(second, first);
    EXPECT_EQ(ViewFrom(second)[0], 9) << "the change is copied";
    EXPECT_EQ(Resolved(e), second);

    // Another current view is copied too.
    LtView other = View(11);
    LiViewSet(other);
    // Being made current is enough for the new view to be picked up: it is not evaluated first,
    // and its eye x of 11 shows up in the copy.
    LtView third = Resolved(e);
    EXPECT_NE(third, other);
    EXPECT_EQ(ViewFrom(third)[0], 11);
}

TEST_F(ViewConfigs, FreezingTakesOnePrivateCopyAndReportsSelector24)
{
    // 0x10 | 3 is 19, the session's default view frozen. It reads back as 24 (0x10 | 0x8), so the
    // source it was taken from can no longer be told from the choice.
    LtEntity e = Make("$View", Choice(0x10 | 3));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ChoiceOf(e), 24u);
    LtView copy = Resolved(e);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, m_default);
    // Element 1 is the eye's y, 2 in the default view's eye of (1, 2, 3).
    EXPECT_EQ(ViewFrom(copy)[1], 2);
    const double eye[3] = {5, 5, 5}, at[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    // Moves the default view's eye to (5, 5, 5). If the entity still followed it, the y read below
    // would be 5 and not 2.
    LiViewSetPinhole(m_default, eye, at, up, 1, 40);
    EXPECT_EQ(Resolved(e), copy) << "the private copy stays";
    EXPECT_EQ(ViewFrom(copy)[1], 2);
    // Setting the reported selector again must succeed and leave the copy alone, unlike a
    // different choice, which starts from nothing.
    EXPECT_EQ(LiEntitySetVariable(e, kChoice, Pointer(Choice(24))), 0u) << "the same selector";
    EXPECT_EQ(Resolved(e), copy);
    // A copy of the entity takes its own private copy along.
    LtEntity twin = LiEntityCopy(e, nullptr);
    ASSERT_NE(twin, nullptr);
    m_made.push_back(twin);
    EXPECT_EQ(ChoiceOf(twin), 24u);
    // The two entities need separate copies because each gives up its own when destroyed; the
    // eye's y of 2 shows that the contents came along.
    EXPECT_NE(Resolved(twin), copy);
    EXPECT_EQ(ViewFrom(Resolved(twin))[1], 2);
}

TEST_F(ViewConfigs, AViewChoiceIsOwnedAndItsModeAndInterfaceFollow)
{
    // A parallel view (parameter 11, the projection, is 1) with a pinhole
    // interface; the view takes the interface's camera when it is
    // attached, so the camera is set after.
    LtView mine = LiViewCreate();
    LtShader camera = LiShaderCreate(0x8C0001, "pinhole view");
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(LiViewSetInterface(mine, camera), 0u);
    const double eye[3] = {0, 0, 5}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    ASSERT_EQ(LiViewSetPinhole(mine, eye, at, up, 1, 40), 0u);
    ASSERT_EQ(LiViewEvaluate(mine) & 2, 0u);
    LtEntity e = Make("$View", mine);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Resolved(e), mine);
    LtData out{};
    ASSERT_EQ(LiEntityGetVariable(e, kFlags, &out), 0u);
    // The mode bit follows the projection: it is set for this parallel view and clears below, when
    // the choice moves to the perspective default view.
    EXPECT_EQ(out.value.n32 & kRlViewConfigMode, kRlViewConfigMode);
    ASSERT_EQ(LiEntityGetVariable(e, 0x8045, &out), 0u);
    // 600 is the index at which SetUp listed the pinhole view, so the description was filled from
    // the interface attached to the view.
    EXPECT_EQ(out.value.n32, 600u) << "the description holds the view's interface";
    ASSERT_EQ(LiEntityGetVariable(e, 0x4F, &out), 0u);
    EXPECT_EQ(out.value.n32, 0x8C0006u);
    // Back to a selector: the owned view goes, the mode bit clears.
    ASSERT_EQ(LiEntitySetVariable(e, kChoice, Pointer(Choice(3))), 0u);
    ASSERT_EQ(LiEntityGetVariable(e, kFlags, &out), 0u);
    EXPECT_EQ(out.value.n32 & kRlViewConfigMode, 0u);
    // Two views were alive above the starting count, the default one and mine. Changing the choice
    // destroyed mine at once, without waiting for the entity to go.
    EXPECT_EQ(KitViewsLive(), m_views + 1) << "only the default view is left";
    // Variables of the wrong type and unknown ones.
    LtData wrong{};
    wrong.type = LtTypeNat32;
    // A known variable with a value of the wrong type and an unknown variable give different
    // statuses, and callers can tell them apart.
    EXPECT_EQ(LiEntitySetVariable(e, kChoice, &wrong), 0x20000012u);
    EXPECT_EQ(LiEntitySetVariable(e, 0x1708099, &wrong), 2u);
}

// A directory holding configurations of each kind of choice.
struct Tree
{
    LtEntity root;
    // All three belong to the root once they are added to it, so only the root is destroyed.
    LtEntity selector, view, frozen;
};

class StoredViewConfigs : public ViewConfigs
{
protected:
    // Builds one entity for each way of choosing. The owned view has its eye at (4, 5, 6) and the
    // default view at (1, 2, 3), so the coordinates tell after reading which view was stored.
    Tree MakeTree()
    {
        Tree t{};
        t.root = LiEntityCreateDirectory("root", nullptr);
        m_made.push_back(t.root);
        // The view takes its interface's camera when it is attached: the
        // camera is set after.
        LtView own = LiViewCreate();
        LtShader camera = LiShaderCreate(0x8C0001, "pinhole view");
        LiViewSetInterface(own, camera);
        const double eye[3] = {4, 5, 6}, at[3] = {0, 0, 0}, up[3] = {0, 0, 1};
        LiViewSetPinhole(own, eye, at, up, 1, 40);
        // The entities are made directly and not through Make, which would list them for teardown
        // although the root destroys them.
        t.selector = RlViewEntityCreate("selector", Choice(3));
        t.view = RlViewEntityCreate("view", own);
        t.frozen = RlViewEntityCreate("frozen", Choice(0x10 | 3));
        for (LtEntity e : {t.selector, t.view, t.frozen})
            EXPECT_EQ(LiEntitySetEntity(t.root, e, nullptr, 0x20000), 0u);
        return t;
    }
    // The object stream at entity-stream version 23, the first to hold view
    // configurations (a write version the IO manager would otherwise send
    // to the tagged archive).
    static Bytes WriteStream(LtEntity root)
    {
        LtData mode{};
        mode.type = LtTypeEnum;
        mode.value.n32 = 2;
        EXPECT_EQ(LiControlSet(0x950001, &mode), 0u);
        Bytes bytes = Write(root, kStream23);
        // The control outlasts this call, so it is put back even when the write gave nothing; a
        // later Write would otherwise run under the wrong mode.
        mode.value.n32 = 1;
        EXPECT_EQ(LiControlSet(0x950001, &mode), 0u);
        return bytes;
    }
    static constexpr LtNat32 kStream23 = 0x07030300;
    // Gives null when no child has the name, as may happen in a tree that was read back, so
    // callers check before using it.
    static LtEntity Child(LtEntity root, const char *name)
    {
        for (LtEntity c : Children(root))
            if (std::string(RlEntityGetName(c)) == name)
                return c;
        return nullptr;
    }
};

// The archive has no selector to give back: all three children must return with a view of their
// own, including the one that was stored as plain selector 3.
TEST_F(StoredViewConfigs, ASelectorIsArchivedAsTheViewItResolvesTo)
{
    Tree t = MakeTree();
    const Bytes bytes = Write(t.root, kArchive);
    ASSERT_FALSE(bytes.empty()) << "the whole save goes through";
    LtEntity back = Read(bytes);
    ASSERT_NE(back, nullptr);
    m_made.push_back(back);
    for (const char *name : {"selector", "view", "frozen"}) {
        LtEntity e = Child(back, name);
        ASSERT_NE(e, nullptr) << name;
        const uintptr_t choice = ChoiceOf(e);
        // A choice above the last selector is a pointer to a view, which makes the cast below
        // valid.
        ASSERT_GT(choice, kRlViewSelectorLast) << name << ": a view of its own";
        const LtView v = reinterpret_cast<LtView>(choice);
        EXPECT_NE(v, m_default);
        // The owned view returns with x = 4 and z = 6. The other two both came from the default
        // view, so they return with x = 1 and z = 3.
        EXPECT_EQ(ViewFrom(v)[0], std::string(name) == "view" ? 4 : 1) << name;
        EXPECT_EQ(ViewFrom(v)[2], std::string(name) == "view" ? 6 : 3) << name;
    }
}

TEST_F(StoredViewConfigs, TheObjectStreamKeepsSelectorsAndInterfaces)
{
    Tree t = MakeTree();
    const Bytes bytes = WriteStream(t.root);
    ASSERT_FALSE(bytes.empty());
    LtEntity back = Read(bytes);
    ASSERT_NE(back, nullptr);
    m_made.push_back(back);
    LtEntity selector = Child(back, "selector"), view = Child(back, "view"), frozen = Child(back, "frozen");
    EXPECT_EQ(Names(back), Names(t.root));
    ASSERT_TRUE(selector && view && frozen);
    // The number itself was stored, so the entity resolves again on reading and finds the default
    // view of the session that is current now.
    EXPECT_EQ(ChoiceOf(selector), 3u);
    EXPECT_EQ(Resolved(selector), m_default);
    // A frozen choice cannot be resolved again from 24, as that number names no source; the
    // private copy has to come from the stream.
    EXPECT_EQ(ChoiceOf(frozen), 24u);
    LtView privateCopy = Resolved(frozen);
    ASSERT_NE(privateCopy, nullptr);
    EXPECT_NE(privateCopy, m_default);
    const LtView v = reinterpret_cast<LtView>(ChoiceOf(view));
    // Checked before the view is used: a selector here would be a small number and not an address.
    ASSERT_GT(reinterpret_cast<uintptr_t>(v), kRlViewSelectorLast);
    ASSERT_NE(LiViewGetInterface(v), nullptr) << "the view is made with the stored interface";
    LtData out{};
    // The description is filled in again from the interface that was read, and gives the same
    // index as before writing.
    ASSERT_EQ(LiEntityGetVariable(view, 0x8045, &out), 0u);
    EXPECT_EQ(out.value.n32, 600u);
}

// Input that cannot be read must leave nothing behind: entities, records, views, shaders and
// descriptions are counted after each attempt, in both stored forms.
TEST_F(StoredViewConfigs, TruncatedAndDamagedTreesFailCleanly)
{
    Tree t = MakeTree();
    for (LtNat32 version : {kArchive, kStream23}) {
        const Bytes bytes = version == kArchive ? Write(t.root, version) : WriteStream(t.root);
        ASSERT_FALSE(bytes.empty());
        // The counts are taken with the original tree alive, so they are not zero; each attempt
        // has to come back to them exactly.
        const LtNat32 live = RlEntityLiveCount();
        const LtNat32 records = RlViewConfigRecordCount();
        const int views = KitViewsLive(), shaders = KitShadersLive();
        const LtNat32 descriptions = RlShaderDescLiveCount();
        // Reads the input, destroys the tree if there is one, and compares the counts. A result is
        // allowed, since a changed byte may only alter a stored value.
        auto check = [&](const Bytes &input, const std::string &what) {
            if (LtEntity e = Read(input))
                LiEntityDestroy(e);
            EXPECT_EQ(RlEntityLiveCount(), live) << what;
            EXPECT_EQ(RlViewConfigRecordCount(), records) << what;
            EXPECT_EQ(KitViewsLive(), views) << what;
            EXPECT_EQ(KitShadersLive(), shaders) << what;
            EXPECT_EQ(RlShaderDescLiveCount(), descriptions) << what;
        };
        // The step keeps the number of cuts below about a hundred whatever the size: 970 bytes
        // give a step of 11 and 89 cuts. It starts with empty input and never reaches the full
        // length.
        for (size_t n = 0; n < bytes.size(); n += 1 + bytes.size() / 97) {
            Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
            // A cut stream must give no tree at all, not a part of one. The input is then read a
            // second time in check, and both reads count towards a leak.
            EXPECT_EQ(Read(cut), nullptr) << std::hex << version << " cut at " << std::dec << n;
            check(cut, "cut at " + std::to_string(n));
        }
        for (size_t i = 0; i < bytes.size(); i += 1 + bytes.size() / 131) {
            Bytes damaged = bytes;
            // Flipping with a value other than zero changes the byte whatever it held, so no pass
            // reads the undamaged input.
            damaged[i] ^= 0x5A;
            check(damaged, "byte " + std::to_string(i));
        }
    }
}

TEST_F(ViewConfigs, AnEmptyViewValueMarksTheElementFailed)
{
    ElementEnd<RlViewConfigRecord> end(0x170026);
    ASSERT_EQ(end.frame.tag->ReadBegin(&end.frame), 0u);
    // The view's value is null, as when its element held nothing usable.
    end.Add(96, nullptr);
    end.Attribute(1, RlDataNat32(0x40, LtTypeBitfield));
    // The failure is reported in the status, yet the record is still built and has taken the
    // attribute, as its flags show.
    EXPECT_EQ(end.End(), 2u);
    ASSERT_NE(end.Built(), nullptr);
    EXPECT_EQ(end.Built()->flags, 0x40u);
}

TEST_F(ViewConfigs, APlugInEntityReleasesItsPlugInOnlyWhenOwning)
{
    RlPlugIn *plugIn = LiPlugInCreate();
    ASSERT_NE(plugIn, nullptr);
    // The value on creation is the baseline: an owning entity adds one to it while it lives, a
    // plain one leaves it alone.
    const uintptr_t count = plugIn->words[15];
    for (bool owning : {false, true}) {
        // Whether the entity owns the plug-in is passed as a pointer: 1 for owning, null for not.
        LtEntity e = LiEntityCreatePlugIn("p", plugIn, owning ? reinterpret_cast<void *>(1) : nullptr);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(LiEntityIsType(e, 24), 1);
        EXPECT_EQ(plugIn->words[15], count + (owning ? 1 : 0)) << owning;
        LtData out{};
        ASSERT_EQ(LiEntityGetVariable(e, 0x1800001, &out), 0u);
        EXPECT_EQ(out.value.ptr, plugIn);
        ASSERT_EQ(LiEntityDestroy(e), 0u);
        // The plug-in is read after the entity has gone, so it must survive in both passes; the
        // reference from its creation is given up only after the loop.
        EXPECT_EQ(plugIn->words[15], count) << owning << ": the plug-in is still there";
    }
    EXPECT_EQ(LiPlugInDestroy(plugIn), 0u);
}

TEST_F(ViewConfigs, RpcObjectsNeedTheirModule)
{
    // The class is defined here so that the shader itself can be made, and the null below comes
    // from the entity's creation.
    TestShaderDefine(0x8C0005, "rpc", 1, {});
    LtShader rpc = LiShaderCreate(0x8C0005, "rpc");
    ASSERT_NE(rpc, nullptr);
    EXPECT_EQ(LiEntityCreateRPCObject(const_cast<char *>("tree"), rpc), nullptr);
    // Nothing took the shader over, so it is still the test's to destroy.
    LiShaderDestroy(rpc);
    // The class table holds its callbacks under a general type; the cast gives back the signature
    // of a read callback.
    auto read = reinterpret_cast<LtStatus (*)(LtEntity, void *, void **)>(
        RlEntityClassCallback(RlEntityClassFind(22), RlClassRead));
    ASSERT_NE(read, nullptr);
    // Starts with its own address, which is not null, so the null expected below proves that the
    // callback cleared it.
    void *data = &data;
    EXPECT_EQ(read(nullptr, nullptr, &data), 0x20000012u);
    EXPECT_EQ(data, nullptr);
    ElementEnd<RlRpcObjectRecord> end(0x170020);
    // Unlike the view element above, this one fails without leaving a record, so the reader has
    // nothing to free.
    EXPECT_EQ(end.End(), 0x20000012u);
    EXPECT_EQ(end.Built(), nullptr);
    EXPECT_EQ(RlRpcObjectRecordCount(), 0u);
}

} // namespace
