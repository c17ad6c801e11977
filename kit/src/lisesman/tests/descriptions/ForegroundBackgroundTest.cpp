// Foreground and background entities: the shader held in a description,
// variables by their table for both classes, the children they take, the
// renderer told of a changed background, the preview action, the element's
// end over the values its children handed up, and both stored forms with
// truncated and damaged input. The shading module, its materials and the
// standard shader set are the kit's own.
#include "ShadingSessionTest.h"

#include "ElementEndFixture.h"
#include "FakeEntityCreators.h"
#include "TestImage.h"
#include "SessionDrivers.h"
#include "FakeSessionViews.h"
#include "sn_shdes.h"
#include "ShaderCount.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcTagAttributes.h"
#include "LcValueRing.h"
#include "sn_api.h"
#include "sn_class.h"
#include "sn_fgbg.h"
#include "sn_light.h"
#include "sn_notfy.h"
#include "sn_updat.h"
#include "sn_vars.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// One row holds everything that differs between the two classes, so a test can run the same body
// for both. The last four fields are variable codes passed to LiEntityGetVariable and
// LiEntitySetVariable; the codes shared by both classes, such as 0x41, 0x47, 0x8040 and 0x8045,
// are written out in the tests instead.
struct KindCase
{
    const char *what;
    LtNat32 number, shaderClass, tag;
    const char *prototype;
    // Variables: the shader, its class, the index number, the edit state.
    LtNat32 shader, shaderClassVariable, index, editState;
};

// The order of the rows is fixed: tests take the foreground as kKinds[0] and the background as
// kKinds[1] without looking at the number.
const KindCase kKinds[] = {
    {"foreground", 18, 0x50006, 0x170014, "haze", 0x1200001, 0x1200004, 0x1208002, 0x1208003},
    {"background", 19, 0x50007, 0x170015, "sky", 0x1300001, 0x1300004, 0x1308002, 0x1308003},
};

// The index entry of the "sky" background's argument "zenith".
constexpr LtNat32 kZenith = 7801;

// The trace sink is a lambda without captures, so it can't reach the fixture and the lines need
// static storage. They outlive a test, which is why SetUp empties them.
std::vector<std::string> &Traced()
{
    static std::vector<std::string> lines;
    return lines;
}

// The fixture keeps the entities a test owns in m_made and destroys them in TearDown, then checks
// that no record, description or shader stays behind. An entity that passes to a parent must leave
// m_made, or it would be destroyed twice.
class ForegroundBackground : public ShadingSessionTest
{
protected:
    // The kit starts without an image driver (HideImageDriverEntry), but
    // for the previews' tests.
    virtual bool HidesImageDriver() const { return true; }
    // Adds the hiding module just before the last entry of the inherited list, so that entry stays
    // last. The list must not be empty, since end() - 1 is the insertion point.
    std::vector<LtEntryFunc> Modules() const override
    {
        std::vector<LtEntryFunc> modules = ShadingSessionTest::Modules();
        if (HidesImageDriver())
            modules.insert(modules.end() - 1, HideImageDriverEntry);
        return modules;
    }
    // The fake index rows are in place before the base SetUp runs, while the prototypes are
    // defined after it. Each row pairs an index number with a shader class and a prototype name,
    // and the names have to match those in kKinds for a description to find its number.
    void SetUp() override
    {
        // The material of the foreground's icon primitive.
        FakeShaderIndex()[77] = {0x50006, "haze"};
        FakeShaderIndex()[78] = {0x50007, "sky"};
        // Gives the argument "zenith" a number of its own, which lets action 0x8009 address it by
        // kZenith instead of by name.
        FakeShaderIndexArguments()[78] = {{kZenith, "zenith", 0}};
        FakeShaderIndex()[20] = {0x50001, "plain"};
        // The baseline is taken before the base SetUp and compared after the base TearDown, so
        // shaders that live only between the two don't count as left over.
        m_shaders = KitShadersLive();
        StoredClassTest::SetUp();
        TestShaderDefine(0x50006, "haze", 1, {{"distance", LtTypeFloat, Real(10)}});
        // The colour starts zeroed, so a later reading of (0, 0, 1) can only come from a value
        // that was set.
        TestShaderDefine(0x50007, "sky", 1, {{"zenith", LtTypeColour, LtData{LtTypeColour, {}}}});
        FakeShaderIndexInstall();
        ASSERT_EQ(RlShaderDescTagsRegister(), 0u);
        Traced().clear();
        RlSessionTraceSetSink([](const char *text) { Traced().emplace_back(text); });
    }
    void TearDown() override
    {
        // Unhooked first, so whatever the destruction below traces is no longer collected.
        RlSessionTraceSetSink(nullptr);
        // Newest first, the reverse of the order in which the test made them.
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            LiEntityDestroy(*it);
        // Checked once the entities are gone but before the base TearDown; descriptions and
        // shaders are counted only after it.
        EXPECT_EQ(RlForegroundBackgroundRecordCount(), 0u) << "records left";
        StoredClassTest::TearDown();
        EXPECT_EQ(RlShaderDescLiveCount(), 0u) << "descriptions left";
        EXPECT_EQ(KitShadersLive(), m_shaders) << "shaders left";
        FakeRenderContextReset();
        FakeSessionViewsReset();
        FakeShaderIndex().clear();
    }
    static LtData Real(double v)
    {
        LtData d{};
        d.type = LtTypeFloat;
        d.value.d = v;
        return d;
    }
    // An entity of the kind over a shader of its prototype, which the test
    // destroys at its end.
    LtEntity Make(const KindCase &k, const char *name)
    {
        // The caller's shader is needed only until the entity exists: the entity keeps a copy, so
        // this one is destroyed at once whether or not the creation worked.
        LtShader shader = LiShaderCreate(k.shaderClass, k.prototype);
        LtEntity e =
            k.number == 18 ? LiEntityCreateForeground(name, shader) : LiEntityCreateBackground(name, shader);
        LiShaderDestroy(shader);
        // A failed creation is returned as null and not recorded, so the test has to check the
        // result itself.
        if (e)
            m_made.push_back(e);
        return e;
    }
    // A failed read is reported but doesn't stop the test, and the value that comes back started
    // out zeroed. Pointers read this way still belong to the entity, and the tests don't free
    // them.
    static LtData Get(LtEntity e, LtNat32 code)
    {
        LtData out{};
        EXPECT_EQ(LiEntityGetVariable(e, code, &out), 0u) << std::hex << code;
        return out;
    }
    // The class's set-entity slot, called as the tree calls it.
    static int Operation(LtEntity e, LtEntity child, LtNat32 mode)
    {
        // The slot is stored as an untyped callback, so the signature here must match the class's
        // function exactly; the compiler can't check it. An answer of 0 means yes and 1 means
        // refused.
        auto slot = reinterpret_cast<int (*)(LtEntity, void *, LtEntity, LtEntity, LtNat32)>(
            RlEntityClassCallback(RlEntityClassFind(RlEntityGetType(e, nullptr)), RlClassChildOperation));
        void *data = nullptr;
        RlEntityGetData(e, &data);
        return slot(e, data, child, nullptr, mode);
    }
    // The cast is unchecked, so this is valid only for entities of class 18 or 19. Dump relies on
    // it for every child of the tree it is given.
    static RlForegroundBackgroundRecord *RecordOf(LtEntity e)
    {
        void *data = nullptr;
        RlEntityGetData(e, &data);
        return static_cast<RlForegroundBackgroundRecord *>(data);
    }
    // What a test can compare of a tree of these entities: names, classes,
    // shader classes, index numbers and preview sizes.
    static std::string Dump(LtEntity top)
    {
        // Only values that survive storing go into the text, no addresses, so a tree and its
        // reread copy can be compared as strings. A child without a preview shows -1, and std::dec
        // must follow the shader class or the index would print in hexadecimal.
        std::ostringstream out;
        for (LtEntity c : Children(top)) {
            RlForegroundBackgroundRecord *r = RecordOf(c);
            out << RlEntityGetName(c) << " class " << RlEntityGetType(c, nullptr) << " shader " << std::hex
                << RlShaderDescGetClass(r->description) << std::dec << " index "
                << RlShaderDescGetIndex(r->description) << " preview "
                << (r->preview ? static_cast<int>(r->preview->width) : -1) << "\n";
        }
        return out.str();
    }
    // Builds a directory with one foreground and one background child. Only the directory stays in
    // m_made, and the children go with it.
    LtEntity Tree()
    {
        LtEntity top = LiEntityCreateDirectory("top", nullptr);
        m_made.push_back(top);
        LtEntity fog = Make(kKinds[0], "fog"), sky = Make(kKinds[1], "sky");
        // Takes the two children just recorded off the list, because the directory is to own them.
        // This counts on both Make calls having added an entry.
        m_made.resize(m_made.size() - 2);
        EXPECT_NE(fog, nullptr);
        EXPECT_NE(sky, nullptr);
        // The image is handed over to the entity, so nothing frees it here. Its width of 5 is what
        // Dump later prints as the preview.
        const LtData preview = RlDataPointer(TestImageCreate(5, 3, 24));
        EXPECT_EQ(LiEntitySetVariable(sky, 0x8040, &preview), 0u);
        const LtData index = RlDataNat32(77);
        EXPECT_EQ(LiEntitySetVariable(fog, 0x1208002, &index), 0u);
        // With no sibling given, the entity inserted last comes first: fog goes in before sky, yet
        // Dump lists sky before fog.
        EXPECT_EQ(LiEntitySetEntity(top, fog, nullptr, 0x20000), 0u);
        EXPECT_EQ(LiEntitySetEntity(top, sky, nullptr, 0x20000), 0u);
        return top;
    }
    int m_shaders = 0;
    std::vector<LtEntity> m_made;
};

TEST_F(ForegroundBackground, BothClassesAreRegisteredWithTheirTagsAndFreeLists)
{
    for (const KindCase &k : kKinds) {
        SCOPED_TRACE(k.what);
        _LtEntityClass *c = RlEntityClassFind(k.number);
        ASSERT_NE(c, nullptr);
        EXPECT_STREQ(RlEntityClassGetName(k.number), k.what);
        EXPECT_NE(RlArchiveTagFind(k.tag), nullptr);
        // This list and the next together cover slots 0 to 14, so a callback that is added or
        // dropped shows up as a failure for either class.
        for (LtNat32 slot : {0u, 2u, 4u, 5u, 7u, 8u, 9u, 11u, 12u, 13u, 14u})
            EXPECT_NE(RlEntityClassCallback(c, slot), nullptr) << slot;
        for (LtNat32 slot : {1u, 3u, 6u, 10u})
            EXPECT_EQ(RlEntityClassCallback(c, slot), nullptr) << slot;
    }
    // The modules have already registered both classes in SetUp, so this call is a repeat and must
    // be refused.
    EXPECT_EQ(RlForegroundBackgroundClassInitialise(), 0x20000012u) << "a second start";
}

TEST_F(ForegroundBackground, VariablesAnswerByTheirTableForBothClasses)
{
    for (const KindCase &k : kKinds) {
        SCOPED_TRACE(k.what);
        const int shaders = KitShadersLive();
        LtEntity e = Make(k, "e");
        ASSERT_NE(e, nullptr);
        // One more and not two: Make's own shader is already destroyed, which leaves the entity's
        // copy.
        EXPECT_EQ(KitShadersLive(), shaders + 1) << "the entity holds a copy; the caller's is gone";
        EXPECT_EQ(Get(e, k.shaderClassVariable).value.n32, k.shaderClass);
        EXPECT_EQ(Get(e, k.shaderClassVariable).type, LtTypeBitfield);
        EXPECT_EQ(Get(e, 0x47).value.n32, k.shaderClass) << "the shared alias";
        // The description takes the index entry of the shader's prototype.
        const LtNat32 number = k.number == 18 ? 77 : 78;
        EXPECT_EQ(Get(e, k.index).value.n32, number);
        LtNat32 result = 0;
        // The update comes before the shader is read, because the test expects a prepared shader
        // behind the variable.
        RlEntityUpdate(e, 0, &result);
        const LtData prepared = Get(e, k.shader);
        EXPECT_EQ(prepared.type, LtTypeShader);
        EXPECT_NE(prepared.value.ptr, nullptr) << "prepared by the update";
        EXPECT_EQ(Get(e, 0x41).value.ptr, prepared.value.ptr) << "the shared alias";

        // These values serve twice, as good ones for their own variable and as wrongly typed ones
        // for another. The index is an LtTypeNat32 word, so the edit state, which takes a
        // bitfield, must refuse it.
        const LtData index = RlDataNat32(number), edit = RlDataNat32(0x100, LtTypeBitfield), real = Real(1);
        EXPECT_EQ(LiEntitySetVariable(e, k.index, &index), 0u);
        EXPECT_EQ(Get(e, 0x8045).value.n32, number);
        // The edit state is the description's restore point: saving one
        // marks it saved.
        EXPECT_EQ(Get(e, k.editState).value.n32, 0u);
        EXPECT_EQ(LiEntitySetVariable(e, k.editState, &edit), 0u);
        // What is read back isn't what was set: 0x100 goes in and 0x2 comes out, so the variable
        // works on a state and doesn't store the word.
        EXPECT_EQ(Get(e, k.editState).value.n32, 0x2u);

        // A refused set answers 0x20000012. Adding 0x10000 to the code makes it a probe, which
        // answers 0 even with a real for the index number, because the value isn't checked.
        const struct
        {
            const char *what;
            LtNat32 code;
            const LtData *value;
            LtStatus set;
        } sets[] = {
            {"a real for the index number", k.index, &real, 0x20000012},
            {"a word for the edit state", k.editState, &index, 0x20000012},
            {"the shader is not settable", k.shader, &index, 0x20000012},
            {"the shader class is not settable", k.shaderClassVariable, &edit, 0x20000012},
            {"a probe of the index number", k.index | 0x10000, &real, 0},
        };
        for (const auto &s : sets)
            EXPECT_EQ(LiEntitySetVariable(e, s.code, s.value), s.set) << s.what;
        // The types are written in decimal and the code in hexadecimal, so std::hex may only come
        // after both types. The line must match the trace exactly, its newline included.
        std::ostringstream expected;
        expected << "LiEntitySetVariable(): Bad type (" << LtTypeFloat << ") expected " << LtTypeNat32
                 << " for variable 0x" << std::hex << k.index << "\n";
        EXPECT_NE(std::find(Traced().begin(), Traced().end(), expected.str()), Traced().end());
        Traced().clear();
        LtData out{};
        // A code outside the class's table answers 2, which differs from the 0x20000012 of a
        // refused set.
        EXPECT_EQ(LiEntityGetVariable(e, k.shader + 0x77, &out), 2u);
        EXPECT_EQ(LiEntityGetVariable(e, k.shader | 0x10000, &out), 0u) << "a probe";
    }
}

TEST_F(ForegroundBackground, ThePreviewVariableTakesOverTheImage)
{
    LtEntity e = Make(kKinds[1], "e");
    LtImage first = TestImageCreate(2, 2, 24), second = TestImageCreate(4, 4, 24);
    const LtData a = RlDataPointer(first), b = RlDataPointer(second);
    ASSERT_EQ(LiEntitySetVariable(e, 0x8040, &a), 0u);
    // Setting the image already held must not release it as the old one, or the entity would be
    // left with a dangling pointer.
    ASSERT_EQ(LiEntitySetVariable(e, 0x8040, &a), 0u) << "the same image again is kept";
    EXPECT_EQ(Get(e, 0x8040).value.ptr, first);
    ASSERT_EQ(LiEntitySetVariable(e, 0x8040, &b), 0u);
    EXPECT_EQ(Get(e, 0x8040).value.ptr, second);
    // A copy owns an image of its own.
    LtEntity copy = RlEntityCopy(e, "copy", 0);
    // The copy is an entity in its own right and goes on the list, so TearDown destroys both.
    // Sharing one image between them would then free it twice.
    ASSERT_NE(copy, nullptr);
    m_made.push_back(copy);
    const LtImage copied = static_cast<LtImage>(Get(copy, 0x8040).value.ptr);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, second);
    EXPECT_EQ(copied->width, 4u);
    EXPECT_EQ(Get(copy, 0x1300004).value.n32, 0x50007u);
}

TEST_F(ForegroundBackground, EachTakesOnlyItsOwnKindOfChild)
{
    LtEntity fog = Make(kKinds[0], "fog"), sky = Make(kKinds[1], "sky");
    LtEntity shader = LiEntityCreateShader("plain", LiShaderCreate(0x50001, "plain"));
    ASSERT_NE(shader, nullptr);
    m_made.push_back(shader);
    // Modes and answers are the raw values of the class slot. A yes is 0, so the one accepted case
    // is the request to remove.
    const struct
    {
        const char *what;
        LtEntity entity, child;
        LtNat32 mode;
        int answer;
    } cases[] = {
        {"a foreground refuses a background", fog, sky, 0x20001, 1},
        {"a background refuses a shader entity", sky, shader, 0x20001, 1},
        {"a shader entity no argument takes", fog, shader, 0x20001, 1},
        {"asking to remove answers yes", sky, shader, 0x10001, 0},
        {"an insert without a matching argument", sky, shader, 0x20000, 1},
        {"a move", fog, shader, 0x100000, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Operation(c.entity, c.child, c.mode), c.answer) << c.what;
    EXPECT_TRUE(Children(fog).empty());
}

TEST_F(ForegroundBackground, AChangedBackgroundIsToldToTheRenderer)
{
    // Static because the callback below can't capture, and cleared because it keeps its contents
    // when the test is repeated in one process.
    static std::vector<std::pair<void *, LtNat32>> told;
    told.clear();
    FakeRenderContext().change = [](void *object, LtNat32 code) -> LtStatus {
        told.emplace_back(object, code);
        return 0;
    };
    LtEntity fog = Make(kKinds[0], "fog"), sky = Make(kKinds[1], "sky");
    LtNat32 result = 0;
    // The foreground is updated first, while the list is still empty; after the background's
    // update its silence could no longer be seen.
    RlEntityUpdate(fog, 0, &result);
    EXPECT_TRUE(told.empty()) << "a foreground is not told";
    RlEntityUpdate(sky, 0, &result);
    ASSERT_EQ(told.size(), 1u);
    // The renderer is told of the prepared shader itself, the same pointer the shader variable
    // gives, and not of the entity.
    EXPECT_EQ(told[0].first, Get(sky, 0x1300001).value.ptr);
    EXPECT_EQ(told[0].second, 7u);
}

TEST_F(ForegroundBackground, ThePreviewActionAsksAndRefusesBeforeItRendersThroughTheCurrentDriver)
{
    LtEntity sky = Make(kKinds[1], "sky");
    // Taken straight from the class so that the flagged codes reach it unchanged, together with
    // the entity's record. A probe answers 0 and renders nothing, and a read-only call answers 2.
    auto action = reinterpret_cast<LtStatus (*)(LtEntity, void *, LtNat32, LtData *)>(
        RlEntityClassCallback(RlEntityClassFind(19), RlClassAction));
    EXPECT_EQ(action(sky, RecordOf(sky), 0x8001 | 0x10000, nullptr), 0u) << "a probe";
    EXPECT_EQ(action(sky, RecordOf(sky), 0x8001 | 0x20000, nullptr), 2u) << "read-only";
    // Without an image driver the preview's session view goes through the
    // current driver, which the driver module always has.
    EXPECT_EQ(LiEntityAction(sky, 0x8001, nullptr), 0u);
    EXPECT_NE(Get(sky, 0x8040).value.ptr, nullptr);
    // Other actions reach the description: 0x8009 sets an argument by its
    // index entry, an action the description does not know is refused.
    LtData blue{};
    blue.type = LtTypeColour;
    blue.value.v[2] = 1;
    // The block names the argument by its index number. It travels through the action's LtData
    // parameter by a cast, so it must stay alive until the call returns.
    RlShaderDescArgBlock block{kZenith, 0, &blue};
    EXPECT_EQ(LiEntityAction(sky, 0x8009, reinterpret_cast<LtData *>(&block)), 0u);
    LtData zenith{};
    // Read by name from the entity's own shader, which proves that number 7801 led to "zenith" and
    // that the change went past the description.
    ASSERT_EQ(LiShaderGetArg(static_cast<LtShader>(Get(sky, 0x1300001).value.ptr), "zenith", &zenith), 0u);
    EXPECT_EQ(std::vector<double>(zenith.value.v, zenith.value.v + 3), (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(LiEntityAction(sky, 0x800F, nullptr), 0x20000012u);
}

// The previews render through the kit's image driver.
class ForegroundBackgroundPreviews : public ForegroundBackground
{
protected:
    // Modules asks this virtual method while the base SetUp runs, so overriding it is enough to
    // leave the driver in place.
    bool HidesImageDriver() const override { return false; }
    void SetUp() override
    {
        // The queue is reset before the modules start and again after they have stopped, so
        // neither renders nor a failing pushStatus carry over from one test to the next.
        FakeRenderQueueReset();
        ForegroundBackground::SetUp();
    }
    void TearDown() override
    {
        ForegroundBackground::TearDown();
        FakeRenderQueueReset();
    }
};

TEST_F(ForegroundBackgroundPreviews, BothKindsRenderA48By48PreviewThroughOneIconView)
{
    LtEntity haze = Make(kKinds[0], "haze"), sky = Make(kKinds[1], "sky");
    // This first render builds the shared icon scene, so its entities are already in the count
    // taken next. Without it the first pass of the loop would look like a leak.
    ASSERT_EQ(LiEntityAction(haze, 0x8001, nullptr), 0u);
    const LtNat32 live = RlEntityLiveCount();
    // The sky comes twice: its first pass starts without a preview, and the second has to replace
    // the one just made.
    for (LtEntity e : {haze, sky, sky}) {
        SCOPED_TRACE(RlEntityGetName(e));
        LtImage before = static_cast<LtImage>(Get(e, 0x8040).value.ptr);
        ASSERT_EQ(LiEntityAction(e, 0x8001, nullptr), 0u);
        const LtImage image = static_cast<LtImage>(Get(e, 0x8040).value.ptr);
        ASSERT_NE(image, nullptr);
        EXPECT_NE(image, before) << "a new image replaces the old one";
        EXPECT_EQ(image->width, 48u);
        EXPECT_EQ(image->height, 48u);
        ASSERT_FALSE(FakeRenderQueue().rendered.empty());
        EXPECT_EQ(FakeRenderQueue().rendered.back(), "$BG+FG icon view");
        EXPECT_EQ(RlEntityLiveCount(), live) << "the icon scene is built once, the reference goes";
    }
    // A failing render keeps the image there is.
    LtImage kept = static_cast<LtImage>(Get(sky, 0x8040).value.ptr);
    // The queue's status must come back unchanged from the action, and the old preview may be
    // given up only once a new one exists.
    FakeRenderQueue().pushStatus = 0x20000022;
    EXPECT_EQ(LiEntityAction(sky, 0x8001, nullptr), 0x20000022u);
    EXPECT_EQ(Get(sky, 0x8040).value.ptr, kept);
}

using Element = ElementEnd<RlForegroundBackgroundRecord>;

TEST_F(ForegroundBackground, AnElementBuildsFromItsFirstDescription)
{
    for (const KindCase &k : kKinds) {
        SCOPED_TRACE(k.what);
        LtShaderDesc first = RlShaderDescCreate(LiShaderCreate(k.shaderClass, k.prototype), 0);
        LtShaderDesc second = RlShaderDescCreate(LiShaderCreate(k.shaderClass, k.prototype), 0);
        {
            Element e(k.tag);
            e.Add(18, TestImageCreate(1, 1, 8));
            e.Add(kRlShaderDescTag, first);
            e.Add(kRlShaderDescTag, second);
            e.Add(18, TestImageCreate(2, 2, 8));
            EXPECT_EQ(e.End(), 0x20000000u);
            ASSERT_NE(e.Built(), nullptr);
            // The two kinds of value follow opposite rules: the first description is kept, while
            // of the images, 1 and 2 wide, the later one stays.
            EXPECT_EQ(e.Built()->description, first);
            ASSERT_NE(e.Built()->preview, nullptr);
            EXPECT_EQ(e.Built()->preview->width, 2u) << "the last image wins";
            EXPECT_EQ(RlForegroundBackgroundRecordCount(), 1u);
        }
        EXPECT_EQ(RlForegroundBackgroundRecordCount(), 0u);
        EXPECT_EQ(RlShaderDescLiveCount(), 0u) << "the second description went with the ring";
        {
            // No description: 2, nothing built.
            Element e(k.tag);
            e.Add(18, TestImageCreate(1, 1, 8));
            EXPECT_EQ(e.End(), 2u);
            EXPECT_EQ(e.Built(), nullptr);
        }
        {
            // An empty description sets bit 2; the next one still builds.
            Element e(k.tag);
            // A result of 2 doesn't by itself mean that nothing was built: here it reports the
            // empty value although a record exists, while above it came with no record at all.
            e.Add(kRlShaderDescTag, nullptr);
            e.Add(kRlShaderDescTag, RlShaderDescCreate(LiShaderCreate(k.shaderClass, k.prototype), 0));
            EXPECT_EQ(e.End(), 2u);
            ASSERT_NE(e.Built(), nullptr);
        }
    }
}

class ForegroundBackgroundStorage : public ForegroundBackground, public ::testing::WithParamInterface<LtNat32>
{};

TEST_P(ForegroundBackgroundStorage, BothFormsWriteReadAndCompare)
{
    LtEntity top = Tree();
    const std::string before = Dump(top);
    // The sky's description took the index entry of its prototype.
    EXPECT_EQ(before, "sky class 19 shader 50007 index 78 preview 5\n"
                      "fog class 18 shader 50006 index 77 preview -1\n");
    // Comparing the dumps covers only the fields Dump prints; writing the reread tree again and
    // comparing the bytes covers everything the form stores.
    const Bytes first = Write(top, GetParam());
    ASSERT_GT(first.size(), 0u);
    LtEntity back = Read(first);
    ASSERT_NE(back, nullptr);
    m_made.push_back(back);
    EXPECT_EQ(Dump(back), before);
    EXPECT_EQ(Write(back, GetParam()), first) << "written again to the same bytes";
}

TEST_P(ForegroundBackgroundStorage, TruncatedAndDamagedTreesReadAsNothing)
{
    LtEntity top = Tree();
    const Bytes bytes = Write(top, GetParam());
    ASSERT_GT(bytes.size(), 0u);
    // Taken with the tree alive, since it stays so through both loops. Each read has to return to
    // these counts and not to zero.
    const LtNat32 live = RlEntityLiveCount(), records = RlForegroundBackgroundRecordCount();
    const LtNat32 descriptions = RlShaderDescLiveCount();
    // Runs from no bytes at all to one byte short of the whole; the full length is left out
    // because it reads as a tree. The counts use ASSERT, so the first leak stops the loop instead
    // of failing at every later length.
    for (size_t n = 0; n < bytes.size(); ++n) {
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(Read(cut), nullptr) << n;
        ASSERT_EQ(RlEntityLiveCount(), live) << n;
        ASSERT_EQ(RlForegroundBackgroundRecordCount(), records) << n;
        ASSERT_EQ(RlShaderDescLiveCount(), descriptions) << n;
    }
    // A damaged byte either reads to a tree or to nothing, and leaves
    // nothing behind.
    for (size_t n = 0; n < bytes.size(); ++n) {
        Bytes damaged = bytes;
        // XOR with a value other than zero changes every byte, so no pass reads the undamaged
        // stream by chance.
        damaged[n] ^= 0x5A;
        // Either outcome is accepted. A tree that does come back is destroyed at once, before the
        // counts are compared.
        if (LtEntity e = Read(damaged))
            LiEntityDestroy(e);
        ASSERT_EQ(RlEntityLiveCount(), live) << n;
        ASSERT_EQ(RlForegroundBackgroundRecordCount(), records) << n;
        ASSERT_EQ(RlShaderDescLiveCount(), descriptions) << n;
    }
}

// The values are handed to Write and differ in a single bit, 0x40000, which selects between the
// two forms.
INSTANTIATE_TEST_SUITE_P(Forms, ForegroundBackgroundStorage, ::testing::Values(0x07000300u, 0x07040300u));

TEST_F(ForegroundBackground, StreamsBeforeVersionSixteenCannotHoldThem)
{
    LtEntity sky = Make(kKinds[1], "sky");
    auto write = reinterpret_cast<LtStatus (*)(LtEntity, void *, void *)>(
        RlEntityClassCallback(RlEntityClassFind(19), RlClassWrite));
    // Set after the entity is made, so that only the write sees the old version.
    SetVersion(0x050F0300);
    void *data = nullptr;
    RlEntityGetData(sky, &data);
    // The last argument is null, so the refusal has to come before the callback uses it.
    EXPECT_EQ(write(sky, data, nullptr), 0x20000012u);
}

} // namespace
