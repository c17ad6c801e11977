// Render-style entities over the kit's shader descriptions and the real
// shader database, shading and interfaces modules (the thumbnails the render
// queue renders are recorded, not drawn): the class as the session manager
// registers it, made by LiEntityCreateRenderStyle, its variables (the edit
// state is the description's restore point) and actions, copies owning
// their own thumbnail and description, the update that makes the render
// shader, copies and updates that run out of memory leaving nothing, and
// both stored forms read back and compared, with truncated and damaged
// input and a shader the index does not list refused cleanly.
#include "../../licrypto/tests/CryptoTestSupport.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "../../lirlaio/tests/CallerStore.h"
#include "../../lisystem/tests/KitTestFixture.h"
#include "AllocationCountdown.h"
#include "ElementEndFixture.h"
#include "FakeSessionViews.h"
#include "FakeEntityCreators.h"
#include "FakeGeometry.h"
#include "TestImage.h"
#include "liview.h"
#include "RenderStyleRecorder.h"
#include "ShaderCount.h"
#include "ShaderNames.h"
#include "liitface.h"
#include "lishslte.h"
#include "livm.h"
#include "si_entry.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "LcArchiveOptions.h"
#include "LcElementFrame.h"
#include "LcTagAttributes.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "liiomgr.h"
#include "sn_notfy.h"
#include "sn_thumb.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_api.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_store.h"
#include "sn_style.h"
#include "sn_vars.h"
#include "lipoly.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kToon = 1300, kSketch = 1301;
constexpr LtNat32 kStreamVersion = 0x07000300, kArchiveVersion = 0x07040300;

void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = 0x5EED0000u + i * 0x9E3779B9u;
}

std::vector<std::string> &Traced()
{
    static std::vector<std::string> lines;
    return lines;
}

class RenderStyle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeShaderIndexClasses()[10] = 0x8C0001;
        FakeShaderIndex()[kToon] = {0x8C0001, "toon"};
        FakeShaderIndex()[kSketch] = {0x8C0001, "sketch"};
        FakeShaderIndexArguments()[kToon] = {{2000, "edge width", 0}};
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject,
              LiEntryIOManager, LiEntryView, LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry,
              LiEntryTransforms, LiEntryPolygons, FakeNeighbourModulesEntry, LiEntryVirtualMachine,
              LiEntryShader, LiEntrySuperLiteShaders, LiEntryInterfaces, LiEntrySessionManager})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        TestShaderDefine(0x8C0001, "toon", 1,
                         {{"interface class", LtTypeNat32, Nat(0x8C0001)},
                          {"capabilities", LtTypeNat32, Nat(5)},
                          {"edge width", LtTypeDouble, RlDataReal(1.0)}},
                         {}, {}, RecordingStyleEntries());
        TestShaderDefine(
            0x8C0001, "sketch", 1,
            {{"interface class", LtTypeNat32, Nat(0x8C0001)}, {"capabilities", LtTypeNat32, Nat(9)}}, {}, {},
            RecordingStyleEntries());
        TestShaderDefine(0x8C0001, "view", 1, {{"interface class", LtTypeNat32, Nat(0x8C0006)}});
        // A render style the shader index does not list.
        TestShaderDefine(
            0x8C0001, "unlisted", 1,
            {{"interface class", LtTypeNat32, Nat(0x8C0001)}, {"capabilities", LtTypeNat32, Nat(1)}}, {}, {},
            RecordingStyleEntries());
        // The interfaces module made the post-process class.
        ASSERT_STREQ(RlShaderClassName(0x440001), "postprocess");
        TestShaderDefine(0x440001, "tint", 1, {{"level", LtTypeDouble, RlDataReal(0.5)}});
        ASSERT_EQ(LiCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
        ASSERT_EQ(RlShaderDescTagsRegister(), 0u);
        FakeShaderIndexInstall();
        RlArchiveBinaryOptions options;
        options.pageFlags = 2;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
        Traced().clear();
        RlSessionTraceSetSink([](const char *text) { Traced().emplace_back(text); });
        toon = LiShaderCreate(0x8C0001, "toon");
        ASSERT_NE(toon, nullptr);
    }
    void TearDown() override
    {
        RlSessionTraceSetSink(nullptr);
        LiShaderDestroy(toon);
        if (g_rlRegistry)
            LiSystemTerminate();
        EXPECT_EQ(RlShaderDescLiveCount(), 0u) << "descriptions left";
        EXPECT_EQ(KitShadersLive(), 0) << "shaders left";
        FakeShaderIndexClear();
    }
    static void SetVersion(LtNat32 version)
    {
        LtData d{};
        d.type = LtTypeEnum;
        d.value.n32 = version;
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
    }
    static RlRenderStyleRecord *Of(LtEntity e)
    {
        void *data = nullptr;
        RlEntityGetData(e, &data);
        return static_cast<RlRenderStyleRecord *>(data);
    }
    static _LtEntityClass *Class() { return RlEntityClassFind(kRlRenderStyleClass); }
    template <typename F>
    static F Slot(LtNat32 slot)
    {
        return reinterpret_cast<F>(RlEntityClassCallback(Class(), slot));
    }
    static LtNat32 Word(LtEntity e, LtNat32 code)
    {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(e, code, &d), 0u) << std::hex << code;
        return d.value.n32;
    }
    // What a reader must give back: flags, index, edit state, thumbnail,
    // the description's shader and its argument.
    static std::string Describe(LtEntity e)
    {
        RlRenderStyleRecord *r = Of(e);
        std::ostringstream out;
        out << "class " << RlEntityGetType(e, nullptr) << " name " << RlEntityGetName(e) << std::hex
            << " flags " << r->styleFlags << " index " << RlShaderDescGetIndex(r->description) << " edit "
            << RlShaderDescEditState(r->description);
        if (r->preview)
            out << " preview " << std::dec << r->preview->width << "x" << r->preview->height << "x"
                << r->preview->depth << " first " << int(r->preview->data[0]);
        LtShader s = RlShaderDescGetShader(r->description);
        LtData width{};
        out << " shader " << (s ? ShaderPrototypeName(s) : "none");
        if (s && LiShaderGetArg(s, "edge width", &width) == 0)
            out << " edge " << width.value.d;
        return out.str();
    }
    LtEntity Style(const char *name = "style")
    {
        LtEntity e = LiEntityCreateRenderStyle(name, toon);
        EXPECT_NE(e, nullptr);
        return e;
    }
    // A style with everything a stored form holds set.
    LtEntity FullStyle()
    {
        LtEntity e = Style("full");
        LtData flags = Nat(0x19, LtTypeBitfield), width = RlDataReal(2.5);
        EXPECT_EQ(LiEntitySetVariable(e, 0x1108005, &flags), 0u);
        EXPECT_EQ(LiShaderSetArg(RlShaderDescGetShader(Of(e)->description), "edge width", &width), 0u);
        LtImage preview = TestImageCreate(3, 2, 24);
        preview->data[0] = 0xAB;
        LtData image = RlDataPointer(preview);
        EXPECT_EQ(LiEntitySetVariable(e, 0x8040, &image), 0u);
        LtShaderReference *list = Tints({0.25, 0.75});
        LtData value = RlDataPointer(list);
        EXPECT_EQ(LiEntitySetVariable(e, kRlRenderStylePostprocess, &value), 0u);
        LiShaderReferenceDestroy(list, 1);
        return e;
    }
    // A ring of "tint" post-process shaders at those levels; with a
    // stranger, that shader after them.
    static LtShaderReference *Tints(std::vector<double> levels, LtShader stranger = nullptr)
    {
        LtShaderReference *ring = nullptr;
        for (double level : levels) {
            LtShader tint = LiShaderCreate(0x440001, "tint");
            const LtData value = RlDataReal(level);
            EXPECT_EQ(LiShaderSetArg(tint, "level", &value), 0u);
            ring = LiShaderReferenceAppend(ring, LiShaderReferenceCreate(tint));
        }
        if (stranger)
            ring = LiShaderReferenceAppend(ring, LiShaderReferenceCreate(stranger));
        return ring;
    }
    // The style's post-process list in its ring order (a ring's handle is
    // its last node): each shader's name and "level"; "none" without a
    // list.
    static std::string ListOf(LtEntity e)
    {
        LtData list{};
        EXPECT_EQ(LiEntityGetVariable(e, kRlRenderStylePostprocess, &list), 0u);
        EXPECT_EQ(list.type, LtTypeGenericPtr);
        auto *last = static_cast<LtShaderReference *>(list.value.ptr);
        if (!last)
            return "none";
        std::vector<std::string> entries;
        for (LtShaderReference *node = last->next;; node = node->next) {
            LtData level{};
            std::ostringstream entry;
            entry << ShaderPrototypeName(node->shader);
            if (LiShaderGetArg(node->shader, "level", &level) == 0)
                entry << " " << level.value.d;
            entries.push_back(entry.str() + ";");
            if (node == last || entries.size() > 16)
                break;
        }
        std::string out;
        for (const std::string &entry : entries)
            out += entry;
        return out;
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
    LtShader toon = nullptr;
};

TEST_F(RenderStyle, TheClassIsRegisteredWithItsSlotsListAndArchiveTag)
{
    _LtEntityClass *c = Class();
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->name, "render-style");
    EXPECT_EQ(c->archiveTag, 0x170018);
    EXPECT_NE(c->privateList, nullptr);
    EXPECT_EQ(c->privateList, g_snState->classLists[kRlRenderStyleClass]);
    const bool filled[RlClassSlotCount] = {true, false, true,  false, false, false, false, true,
                                           true, true,  false, true,  true,  true,  true};
    for (LtNat32 slot = 0; slot < RlClassSlotCount; ++slot)
        EXPECT_EQ(RlEntityClassCallback(c, slot) != nullptr, filled[slot]) << "slot " << slot;
    LcTagIntBase *tag = RlArchiveTagFind(0x170018);
    ASSERT_NE(tag, nullptr);
    EXPECT_STREQ(tag->Name(), "RenderStyleEntity");

    // The steps refuse a second initialise and an empty place.
    RlFreeList *held = g_snState->classLists[kRlRenderStyleClass];
    EXPECT_EQ(RlRenderStyleClassInitialise(&g_snState->classLists[kRlRenderStyleClass]), 0x20000012u);
    EXPECT_EQ(Class(), c);
    RlFreeList *empty = nullptr;
    EXPECT_EQ(RlRenderStyleClassPurge(&empty), 0x20000012u);
    EXPECT_EQ(RlRenderStyleClassTerminate(&empty), 0x20000012u);
    EXPECT_EQ(RlRenderStyleClassPurge(&held), 0u);
    EXPECT_EQ(LiSystemPurge(), 0u);
    EXPECT_EQ(g_snState->classLists[kRlRenderStyleClass], held);
}

TEST_F(RenderStyle, CreatingWrapsACopyOfTheShaderInADescriptionNamedByItsIndex)
{
    LtEntity e = Style();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(RlEntityGetType(e, nullptr), 17u);
    RlRenderStyleRecord *r = Of(e);
    ASSERT_NE(r->description, nullptr);
    EXPECT_NE(RlShaderDescGetShader(r->description), toon) << "the caller keeps its shader";
    EXPECT_EQ(RlShaderDescGetIndex(r->description), kToon);
    EXPECT_EQ(r->shader, nullptr);
    EXPECT_EQ(r->preview, nullptr);
    EXPECT_EQ(r->styleFlags, 0u);
    // An index number makes the shader of that entry.
    LtEntity byIndex = LiEntityCreateRenderStyle("sketch", reinterpret_cast<LtShader>(uintptr_t{kSketch}));
    ASSERT_NE(byIndex, nullptr);
    EXPECT_EQ(Word(byIndex, 0x8045), kSketch);
    EXPECT_EQ(LiEntityDestroy(byIndex), 0u);
    EXPECT_EQ(LiEntityDestroy(e), 0u);
    EXPECT_EQ(RlShaderDescLiveCount(), 0u);
}

TEST_F(RenderStyle, CreatingRefusesOtherInterfacesAndUndoesAFailedDescription)
{
    LtShader view = LiShaderCreate(0x8C0001, "view");
    const LtNat32 live = RlEntityLiveCount();
    EXPECT_EQ(LiEntityCreateRenderStyle("x", view), nullptr);
    EXPECT_EQ(LiEntityCreateRenderStyle("x", nullptr), nullptr);
    // A style the shader index does not list has no index number to be
    // described by.
    LtShader unlisted = LiShaderCreate(0x8C0001, "unlisted");
    ASSERT_NE(unlisted, nullptr);
    const int shaders = KitShadersLive();
    EXPECT_EQ(LiEntityCreateRenderStyle("x", unlisted), nullptr);
    EXPECT_EQ(KitShadersLive(), shaders) << "the copy made for the description is destroyed";
    EXPECT_EQ(RlEntityLiveCount(), live);
    EXPECT_EQ(RlShaderDescLiveCount(), 0u);
    LiShaderDestroy(unlisted);
    LiShaderDestroy(view);
}

TEST_F(RenderStyle, VariablesAnswerByTheirTable)
{
    LtEntity e = Style();
    // Style flags keep only 0x19, under both identifiers' call flags.
    LtData flags = Nat(0xFF, LtTypeBitfield);
    EXPECT_EQ(LiEntitySetVariable(e, 0x1108005, &flags), 0u);
    EXPECT_EQ(Word(e, 0x1108005), 0x19u);
    EXPECT_EQ(Of(e)->styleFlags, 0x19u);
    struct Case
    {
        LtNat32 code, type, value;
    } cases[] = {
        {0x4F, LtTypeBitfield, 0x8C0001}, {0x1100007, LtTypeBitfield, 0x8C0001},
        {0x47, LtTypeBitfield, 0x8C0001}, {0x1100004, LtTypeBitfield, 0x8C0001},
        {0x1100006, LtTypeBitfield, 5},   {0x8045, LtTypeNat32, kToon},
        {0x1108002, LtTypeNat32, kToon},  {0x8046, LtTypeBitfield, 0},
    };
    for (const Case &c : cases) {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(e, c.code, &d), 0u) << std::hex << c.code;
        EXPECT_EQ(d.type, c.type) << std::hex << c.code;
        EXPECT_EQ(d.value.n32, c.value) << std::hex << c.code;
    }
    // The edit state is the description's restore point: a save request
    // makes one (2), a changed argument marks it modified (6), a restore
    // request puts the saved argument back and keeps a fresh point, a drop
    // request removes it. Bits the description does not know are refused.
    const struct
    {
        const char *what;
        LtNat32 request;
        LtStatus answer;
        LtNat32 state;
        double width;
    } edits[] = {
        {"save", 0x100, 0, 2, 1.0},
        {"save again, unchanged", 0x100, 0, 2, 1.0},
        {"change the argument", 0, 0, 6, 4.0},
        {"restore", 0x200, 0, 2, 1.0},
        {"restore, unchanged", 0x200, 0, 2, 1.0},
        {"drop", 0x400, 0, 0, 1.0},
        {"an unknown bit", 0x1, 0x20000012, 0, 1.0},
    };
    for (const auto &c : edits) {
        SCOPED_TRACE(c.what);
        if (c.request) {
            const LtData edit = Nat(c.request, LtTypeBitfield);
            EXPECT_EQ(LiEntitySetVariable(e, c.request == 0x100 ? 0x1108003 : 0x8046, &edit), c.answer);
        } else {
            LtData width = RlDataReal(c.width);
            RlShaderDescArgBlock block{2000, 0, &width};
            EXPECT_EQ(LiEntityAction(e, 0x8009, reinterpret_cast<LtData *>(&block)), 0u);
        }
        EXPECT_EQ(Word(e, 0x8046), c.state);
        LtData width{};
        EXPECT_EQ(LiShaderGetArg(RlShaderDescGetShader(Of(e)->description), "edge width", &width), 0u);
        EXPECT_EQ(width.value.d, c.width);
    }
    // Variables without a set and unknown identifiers answer 2.
    auto set = Slot<LtStatus (*)(LtEntity, void *, LtNat32, const LtData *)>(RlClassSetVariable);
    LtData shader{};
    shader.type = LtTypeShader;
    EXPECT_EQ(set(e, Of(e), 0x1100001, &shader), 2u);
    EXPECT_EQ(set(e, Of(e), 0x4F, &flags), 2u);
    LtData any = Nat(1);
    EXPECT_EQ(LiEntitySetVariable(e, 0x1108009, &any), 2u);
    LtData out{};
    EXPECT_EQ(LiEntityGetVariable(e, 0x1100009, &out), 2u);
    // A value of the wrong type is refused with the trace, nothing changed.
    LtData wrong = Nat(0x1, LtTypeNat32);
    Traced().clear();
    EXPECT_EQ(LiEntitySetVariable(e, 0x1108005, &wrong), 0x20000012u);
    EXPECT_EQ(Of(e)->styleFlags, 0x19u);
    ASSERT_EQ(Traced().size(), 1u);
    EXPECT_EQ(Traced()[0], "LiEntitySetVariable(): Bad type (2) expected 39 for variable 0x1108005\n");
    LiEntityDestroy(e);
}

TEST_F(RenderStyle, AskingOnlyAnswersWithoutTouchingAnything)
{
    LtEntity e = Style();
    auto get = Slot<LtStatus (*)(LtEntity, void *, LtNat32, LtData *)>(RlClassGetVariable);
    auto set = Slot<LtStatus (*)(LtEntity, void *, LtNat32, const LtData *)>(RlClassSetVariable);
    LtData out = Nat(0xCAFE, 99);
    EXPECT_EQ(get(e, Of(e), 0x18045, &out), 0u);
    EXPECT_EQ(out.type, 99u);
    EXPECT_EQ(out.value.n32, 0xCAFEu);
    EXPECT_EQ(get(e, Of(e), 0x11234, &out), 2u);
    LtData index = Nat(kSketch);
    EXPECT_EQ(set(e, Of(e), 0x18045, &index), 0u);
    EXPECT_EQ(Word(e, 0x8045), kToon);
    // Without the call flag the same value switches the style's shader.
    EXPECT_EQ(LiEntitySetVariable(e, 0x1108002, &index), 0u);
    EXPECT_EQ(Word(e, 0x8045), kSketch);
    EXPECT_EQ(Word(e, 0x1100006), 9u) << "the capabilities of the new shader";
    EXPECT_EQ(set(e, Of(e), 0x8045, &index), 0x8000000u) << "already in place";
    LiEntityDestroy(e);
}

TEST_F(RenderStyle, ThePreviewVariableTakesOverTheImage)
{
    LtEntity e = Style();
    LtImage first = TestImageCreate(2, 2, 24), second = TestImageCreate(4, 4, 24);
    LtData d = RlDataPointer(first);
    EXPECT_EQ(LiEntitySetVariable(e, 0x8040, &d), 0u);
    EXPECT_EQ(LiEntitySetVariable(e, 0x8040, &d), 0u) << "the same image again is kept";
    d = RlDataPointer(second);
    EXPECT_EQ(LiEntitySetVariable(e, 0x8040, &d), 0u);
    LtData out{};
    EXPECT_EQ(LiEntityGetVariable(e, 0x8040, &out), 0u);
    EXPECT_EQ(out.value.ptr, second);
    d = RlDataPointer(nullptr);
    EXPECT_EQ(LiEntitySetVariable(e, 0x8040, &d), 0u);
    EXPECT_EQ(Of(e)->preview, nullptr);
    LiEntityDestroy(e);
}

TEST_F(RenderStyle, ACopyOwnsItsOwnPreviewAndDescription)
{
    LtEntity bare = Style("bare");
    LtEntity bareCopy = LiEntityCopy(bare, "bare copy");
    ASSERT_NE(bareCopy, nullptr);
    EXPECT_EQ(Of(bareCopy)->preview, nullptr);
    EXPECT_NE(Of(bareCopy)->description, Of(bare)->description);

    LtEntity full = FullStyle();
    LtEntity copy = LiEntityCopy(full, "copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(Of(copy)->preview, Of(full)->preview);
    EXPECT_NE(RlShaderDescGetShader(Of(copy)->description), RlShaderDescGetShader(Of(full)->description));
    EXPECT_EQ(Of(copy)->shader, nullptr);
    const std::string before = Describe(full);
    EXPECT_EQ(LiEntityDestroy(full), 0u);
    // The copy's image and shader outlive the source (ASan reads them).
    std::string copied = Describe(copy);
    EXPECT_EQ(copied.substr(copied.find(" flags")), before.substr(before.find(" flags")));

    // A copy that runs out of memory at any allocation fails whole and
    // leaves nothing behind; once every allocation is met it succeeds.
    const LtNat32 entities = RlEntityLiveCount(), descriptions = RlShaderDescLiveCount();
    const int shaders = KitShadersLive();
    bool madeAgain = false;
    for (long n = 1; n < 400 && !madeAgain; ++n) {
        g_allocationCountdown = n;
        LtEntity again = LiEntityCopy(copy, "again");
        const bool reached = g_allocationCountdown == 0;
        g_allocationCountdown = 0;
        if (again) {
            EXPECT_FALSE(reached) << "a copy answered although allocation " << n << " failed";
            const std::string made = Describe(again);
            EXPECT_EQ(made.substr(made.find(" flags")), before.substr(before.find(" flags")));
            LiEntityDestroy(again);
            madeAgain = true;
            continue;
        }
        ASSERT_TRUE(reached) << "a copy failed with every allocation met";
        ASSERT_EQ(RlEntityLiveCount(), entities) << "allocation " << n;
        ASSERT_EQ(RlShaderDescLiveCount(), descriptions) << "allocation " << n;
        ASSERT_EQ(KitShadersLive(), shaders) << "allocation " << n;
    }
    EXPECT_TRUE(madeAgain);
    LiEntityDestroy(copy);
    LiEntityDestroy(bareCopy);
    LiEntityDestroy(bare);
}

// The post-process list is kept as copies of the shaders given; a list with a node that is not a post-process shader is refused
// whole and the style keeps the list it had; none clears it. A copy of
// the style owns a list of its own.
TEST_F(RenderStyle, APostprocessListIsKeptAsCopiesAndRefusedWhole)
{
    LtEntity e = Style();
    EXPECT_EQ(ListOf(e), "none");
    LtShaderReference *given = Tints({0.25, 0.75});
    LtData value = RlDataPointer(given);
    ASSERT_EQ(LiEntitySetVariable(e, kRlRenderStylePostprocess, &value), 0u);
    EXPECT_EQ(ListOf(e), "tint 0.25;tint 0.75;");
    auto *kept = static_cast<LtShaderReference *>(Of(e)->postprocess);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, given);
    EXPECT_NE(kept->shader, given->shader);
    LiShaderReferenceDestroy(given, 1);
    EXPECT_EQ(ListOf(e), "tint 0.25;tint 0.75;");

    struct Case
    {
        const char *what;
        LtShaderReference *list;
        bool owned;
    };
    // A ring of one node that holds no shader.
    LtShaderReference hole{nullptr, nullptr};
    hole.next = &hole;
    const Case refused[] = {{"an interface shader second", Tints({0.1}, LiShaderCopy(toon)), true},
                            {"a node without a shader", &hole, false}};
    for (const Case &c : refused) {
        SCOPED_TRACE(c.what);
        value = RlDataPointer(c.list);
        EXPECT_EQ(LiEntitySetVariable(e, kRlRenderStylePostprocess, &value), 0x20000012u);
        EXPECT_EQ(Of(e)->postprocess, kept);
        EXPECT_EQ(ListOf(e), "tint 0.25;tint 0.75;");
        if (c.owned)
            LiShaderReferenceDestroy(c.list, 1);
    }
    LtData word = Nat(1, LtTypeNat32);
    EXPECT_EQ(LiEntitySetVariable(e, kRlRenderStylePostprocess, &word), 0x20000012u);
    // The style's own list given back to it stays the same list.
    value = RlDataPointer(kept);
    EXPECT_EQ(LiEntitySetVariable(e, kRlRenderStylePostprocess, &value), 0u);
    EXPECT_EQ(ListOf(e), "tint 0.25;tint 0.75;");

    LtEntity copy = LiEntityCopy(e, "copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(Of(copy)->postprocess, Of(e)->postprocess);
    EXPECT_NE(Of(copy)->postprocess->shader, Of(e)->postprocess->shader);
    EXPECT_EQ(LiEntityDestroy(e), 0u);
    // The copy's shaders outlive the source (ASan reads them).
    EXPECT_EQ(ListOf(copy), "tint 0.25;tint 0.75;");
    value = RlDataPointer(nullptr);
    EXPECT_EQ(LiEntitySetVariable(copy, kRlRenderStylePostprocess, &value), 0u);
    EXPECT_EQ(ListOf(copy), "none");
    LiEntityDestroy(copy);
}

// The archive form carries the list; the object stream, which has no place
// for it, reads back without one.
TEST_F(RenderStyle, TheArchiveFormCarriesThePostprocessList)
{
    for (const LtNat32 version : {kArchiveVersion, kStreamVersion}) {
        SCOPED_TRACE(testing::Message() << std::hex << version);
        SetVersion(version);
        LtEntity e = FullStyle();
        CallerStore store = Write(e);
        LtEntity back = Read(store);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(ListOf(back), version == kArchiveVersion ? "tint 0.25;tint 0.75;" : "none");
        LiEntityDestroy(back);
        LiEntityDestroy(e);
    }
}

TEST_F(RenderStyle, TheThumbnailActionRendersUnlessReadOnlyOrAsked)
{
    LtEntity e = Style();
    auto action = Slot<LtStatus (*)(LtEntity, void *, LtNat32, LtData *)>(RlClassAction);
    EXPECT_EQ(action(e, Of(e), 0x28001, nullptr), 2u);
    EXPECT_EQ(action(e, Of(e), 0x18001, nullptr), 0u);
    const size_t before = FakeRenderQueue().rendered.size();
    // The thumbnails' start step, which the manager's opening runs; the
    // preview views render through the kit's image driver.
    ASSERT_EQ(RlThumbnailsStart(), 0u);
    EXPECT_EQ(Of(e)->preview, nullptr);
    EXPECT_EQ(LiEntityAction(e, 0x8001, nullptr), 0u);
    ASSERT_EQ(FakeRenderQueue().rendered.size(), before + 1);
    EXPECT_EQ(FakeRenderQueue().rendered.back(), "$Render Style icon view");
    ASSERT_NE(Of(e)->preview, nullptr);
    EXPECT_EQ(Of(e)->preview->width, 48u);
    // A second render replaces the image.
    EXPECT_EQ(LiEntityAction(e, 0x8001, nullptr), 0u);
    EXPECT_EQ(FakeRenderQueue().rendered.size(), before + 2);
    EXPECT_EQ(Of(e)->preview->width, 48u);
    LiEntityDestroy(e);
}

// The application's notifications, by number.
std::vector<LtNat32> &Notified()
{
    static std::vector<LtNat32> numbers;
    return numbers;
}
int RecordNotification(void *, LtNat32, LtNat32 number, const char *, LtData *, const LtData *, LtNat32)
{
    Notified().push_back(number);
    return 0;
}

TEST_F(RenderStyle, AStyleDrawnByTheKitsOwnMethodsIsAnnouncedOnceAndDrawnByThem)
{
    // "toon" has capability bit 0x1: its thumbnails are drawn by the
    // scan-line renderer, and the application hears of it once.
    ASSERT_EQ(RlThumbnailsStart(), 0u);
    Notified().clear();
    ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(RecordNotification)), 0u);
    LtEntity e = Style();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(LiEntityAction(e, 0x8001, nullptr), 0u) << i;
    EXPECT_EQ(std::count(Notified().begin(), Notified().end(), 213u), 1)
        << "one notice however many thumbnails";
    ASSERT_NE(RlThumbnailsState()->style, nullptr);
    LtData method{};
    ASSERT_EQ(LiEntityGetVariable(RlThumbnailsState()->style->view, 0xB08014, &method), 0u);
    EXPECT_EQ(method.value.n32, 0xC0003u) << "the scan-line renderer, pass 3";
    RlSessionSetMessageHandler(nullptr, nullptr);
    LiEntityDestroy(e);
}

TEST_F(RenderStyle, OtherActionsReachTheDescription)
{
    LtEntity e = Style();
    LtData width = RlDataReal(3.5);
    RlShaderDescArgBlock block{2000, 0, &width};
    EXPECT_EQ(LiEntityAction(e, 0x8009, reinterpret_cast<LtData *>(&block)), 0u);
    LtData back{};
    block = {2000, 0x170002, &back};
    EXPECT_EQ(LiEntityAction(e, 10, reinterpret_cast<LtData *>(&block)), 0u);
    EXPECT_EQ(back.value.d, 3.5);
    // An argument the style's shader does not have.
    block = {2001, 0x170002, &back};
    EXPECT_EQ(LiEntityAction(e, 10, reinterpret_cast<LtData *>(&block)), 0x20000012u);
    EXPECT_EQ(LiEntityAction(e, 0x8123, nullptr), 0x20000012u);
    LiEntityDestroy(e);
}

TEST_F(RenderStyle, UpdatingMakesTheRenderShaderAndFollowsTheDescription)
{
    LtEntity e = Style();
    LiEntityUpdate(e, 0);
    LtShader made = Of(e)->shader;
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, RlShaderDescGetShader(Of(e)->description));
    LtData out{};
    EXPECT_EQ(LiEntityGetVariable(e, 0x41, &out), 0u);
    EXPECT_EQ(out.type, static_cast<LtNat32>(LtTypeShader));
    EXPECT_EQ(out.value.ptr, made);
    LtData index = Nat(kSketch);
    EXPECT_EQ(LiEntitySetVariable(e, 0x8045, &index), 0u);
    LiEntityUpdate(e, 0);
    ASSERT_NE(Of(e)->shader, nullptr);
    EXPECT_EQ(ShaderPrototypeName(Of(e)->shader), "sketch");
    LiEntityDestroy(e);

    // The kept render shader takes the description's changed arguments.
    e = Style();
    LiEntityUpdate(e, 0);
    made = Of(e)->shader;
    LtData width = RlDataReal(3.5);
    RlShaderDescArgBlock block{2000, 0, &width};
    ASSERT_EQ(LiEntityAction(e, 0x8009, reinterpret_cast<LtData *>(&block)), 0u);
    LiEntityUpdate(e, 0);
    EXPECT_EQ(Of(e)->shader, made);
    LtData rendered{};
    ASSERT_EQ(LiShaderGetArg(Of(e)->shader, "edge width", &rendered), 0u);
    EXPECT_EQ(rendered.value.d, 3.5);
    LiEntityDestroy(e);

    // A first update that runs out of memory at any allocation answers
    // the failure and leaves the style without a render shader; once every
    // allocation is met the update makes it.
    e = Style();
    auto update = Slot<LtStatus (*)(LtEntity, void *, LtNat32, LtNat32 *)>(RlClassUpdate);
    const int shaders = KitShadersLive();
    bool prepared = false;
    for (long n = 1; n < 100 && !prepared; ++n) {
        LtNat32 result = 0;
        g_allocationCountdown = n;
        const LtStatus status = update(e, Of(e), 0, &result);
        const bool reached = g_allocationCountdown == 0;
        g_allocationCountdown = 0;
        if (!reached) {
            EXPECT_EQ(status, 0u);
            EXPECT_EQ(result, 4u);
            EXPECT_NE(Of(e)->shader, nullptr);
            prepared = true;
            continue;
        }
        SCOPED_TRACE(n);
        EXPECT_EQ(status, 0x20000006u);
        EXPECT_EQ(result, 1u);
        ASSERT_EQ(Of(e)->shader, nullptr);
        ASSERT_EQ(KitShadersLive(), shaders);
    }
    EXPECT_TRUE(prepared);
    LiEntityDestroy(e);
}

// Both stored forms: what is written reads back the same.
class RenderStyleForms : public RenderStyle, public ::testing::WithParamInterface<LtNat32>
{};

TEST_P(RenderStyleForms, AWrittenStyleReadsBackTheSame)
{
    SetVersion(GetParam());
    LtEntity e = FullStyle();
    CallerStore first = Write(e);
    ASSERT_GT(first.bytes.size(), 64u);
    const std::string head(first.bytes.begin(), first.bytes.begin() + 16);
    EXPECT_NE(head.find(GetParam() == kStreamVersion ? "LiOb" : "LiRLA"), std::string::npos);
    LtEntity back = Read(first);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Describe(back), Describe(e));
    EXPECT_NE(Describe(back).find("flags 19 index 514 edit 0 preview 3x2x24 first 171 shader toon edge 2.5"),
              std::string::npos)
        << Describe(back);
    // A style without a thumbnail stores none.
    LtData none = RlDataPointer(nullptr);
    EXPECT_EQ(LiEntitySetVariable(back, 0x8040, &none), 0u);
    CallerStore second = Write(back);
    LtEntity again = Read(second);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Of(again)->preview, nullptr);
    EXPECT_EQ(Describe(again), Describe(back));
    LiEntityDestroy(again);
    LiEntityDestroy(back);
    LiEntityDestroy(e);
}

// Every cut of the stored bytes and a damaged byte at every few places:
// no style, no leak, the IO manager's callbacks as they were.
TEST_P(RenderStyleForms, TruncatedAndDamagedStylesFailCleanly)
{
    SetVersion(GetParam());
    LtEntity e = FullStyle();
    CallerStore store = Write(e);
    LiEntityDestroy(e);
    const LtFunc before = LiCallBackGet(0x950001);
    const LtNat32 live = RlEntityLiveCount();
    const int shaders = KitShadersLive();
    for (size_t limit = 0; limit < store.bytes.size(); ++limit) {
        CallerStore cut;
        cut.bytes.assign(store.bytes.begin(), store.bytes.begin() + static_cast<std::ptrdiff_t>(limit));
        ASSERT_EQ(Read(cut), nullptr) << "cut at " << limit;
        ASSERT_EQ(RlEntityLiveCount(), live) << "cut at " << limit;
        ASSERT_EQ(RlShaderDescLiveCount(), 0u) << "cut at " << limit;
        ASSERT_EQ(KitShadersLive(), shaders) << "cut at " << limit;
        ASSERT_EQ(LiCallBackGet(0x950001), before) << "cut at " << limit;
    }
    for (size_t at = 0; at < store.bytes.size(); at += 7) {
        CallerStore damaged = store;
        damaged.bytes[at] ^= 0x5A;
        if (LtEntity back = Read(damaged))
            LiEntityDestroy(back);
        ASSERT_EQ(RlEntityLiveCount(), live) << "damaged at " << at;
        ASSERT_EQ(RlShaderDescLiveCount(), 0u) << "damaged at " << at;
        ASSERT_EQ(KitShadersLive(), shaders) << "damaged at " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, RenderStyleForms, ::testing::Values(kStreamVersion, kArchiveVersion));

TEST_F(RenderStyle, OlderStreamsHoldNoFlagsAndTheOldestNoStyle)
{
    LtEntity e = FullStyle();
    // Entity-stream version 14: the style without its flags.
    SetVersion(0x06062300);
    CallerStore store = Write(e);
    LtEntity back = Read(store);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Of(back)->styleFlags, 0u);
    EXPECT_EQ(Word(back, 0x8045), kToon);
    ASSERT_NE(Of(back)->preview, nullptr);
    EXPECT_EQ(Of(back)->preview->width, 3u);
    LiEntityDestroy(back);
    // Version 9 has no render styles.
    SetVersion(0x05061300);
    auto write = Slot<LtStatus (*)(LtEntity, void *, void *)>(RlClassWrite);
    EXPECT_EQ(RlArchiveWriteVersionInRange(10, 0), 0);
    EXPECT_EQ(write(e, Of(e), nullptr), 0x20000012u);
    LiEntityDestroy(e);
}

// A stored style whose shader the reader's shader index does not list has
// no description to read into: neither form gives a style, and nothing
// read is left behind.
TEST_F(RenderStyle, AFailingDescriptionReadLeavesNothing)
{
    LtEntity e = FullStyle();
    std::vector<CallerStore> stores;
    for (const LtNat32 version : {kStreamVersion, kArchiveVersion}) {
        SetVersion(version);
        stores.push_back(Write(e));
    }
    LiEntityDestroy(e);
    FakeShaderIndexRemove(kToon);
    const LtNat32 live = RlEntityLiveCount();
    const int shaders = KitShadersLive();
    for (CallerStore &store : stores) {
        EXPECT_EQ(Read(store), nullptr);
        EXPECT_EQ(RlEntityLiveCount(), live);
        EXPECT_EQ(RlShaderDescLiveCount(), 0u);
        EXPECT_EQ(KitShadersLive(), shaders);
    }
}

// The class's stream reader over a body cut before the description or
// before the thumbnail: the object reader's status for the missing object
// (2 at the end marker), the record and all that was read freed; with both
// there and no flags for this stream's version, a style with flags 0.
TEST_F(RenderStyle, AStreamBodyCutShortAnswersTheReadersStatus)
{
    // Entity-stream version 14, whose styles hold no flags, applied to the
    // streams written here as an entity write applies it.
    SetVersion(0x06062300);
    ASSERT_EQ(RlEntityWriteVersionApply(0), 0u);
    LtEntity e = FullStyle();
    auto read = Slot<LtStatus (*)(LtEntity, void *, void **)>(RlClassRead);
    auto release = Slot<LtStatus (*)(LtEntity, void *, LtNat32)>(RlClassFree);
    for (int objects : {0, 1, 2}) {
        RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
        ASSERT_EQ(RlObjectStreamHeader(w), 0u);
        if (objects > 0) {
            EXPECT_EQ(RlShaderDescWrite(Of(e)->description, w), 0u);
        }
        if (objects > 1) {
            LtImage preview = Of(e)->preview;
            EXPECT_EQ(LiDataObjectWrite(0x1000025, &preview, w), 0u);
        }
        EXPECT_EQ(RlObjectStreamWriteEnd(w), 0u);
        std::vector<unsigned char> bytes(RlObjectStreamBuffer(w),
                                         RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
        RlObjectStreamClose(w, true);
        RlObjectStream *r = RlObjectStreamCreate(kObjectStreamRead);
        RlObjectStreamSetMemory(r, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
        ASSERT_EQ(RlObjectStreamHeader(r), 0u);
        ASSERT_LT(LiDataObjectGetVersion(r, 0x170002), 17u);
        void *data = reinterpret_cast<void *>(1);
        const int shaders = KitShadersLive();
        const LtStatus status = read(e, r, &data);
        RlObjectStreamClose(r, false);
        if (objects < 2) {
            EXPECT_EQ(status, 2u) << objects << " objects";
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(KitShadersLive(), shaders);
            EXPECT_EQ(RlShaderDescLiveCount(), 1u) << "only the style's own description";
            continue;
        }
        ASSERT_EQ(status, 0u);
        auto *back = static_cast<RlRenderStyleRecord *>(data);
        EXPECT_EQ(back->styleFlags, 0u);
        ASSERT_NE(back->preview, nullptr);
        EXPECT_EQ(back->preview->width, 3u);
        EXPECT_EQ(RlShaderDescGetIndex(back->description), kToon);
        EXPECT_EQ(release(nullptr, back, 0), 0u);
    }
    LiEntityDestroy(e);
}

// The end of a "RenderStyleEntity" element with its flags attribute.
struct Element : ElementEnd<RlRenderStyleRecord>
{
    explicit Element(LtNat32 flags) : ElementEnd(kRlRenderStyleTag)
    {
        Attribute(1, Nat(flags, LtTypeBitfield));
    }
};

TEST_F(RenderStyle, AnElementBuildsFromItsFirstDescription)
{
    LtShaderDesc first = RlShaderDescCreate(LiShaderCreate(0x8C0001, "toon"), kToon);
    LtShaderDesc second = RlShaderDescCreate(LiShaderCreate(0x8C0001, "sketch"), kSketch);
    {
        Element e(0xFF);
        e.Add(kRlShaderDescTag, first);
        e.Add(kRlShaderDescTag, second);
        e.Add(18, TestImageCreate(1, 1, 8));
        EXPECT_EQ(e.End(), 0x20000000u);
        ASSERT_NE(e.Built(), nullptr);
        EXPECT_EQ(e.Built()->description, first);
        EXPECT_EQ(e.Built()->styleFlags, 0x19u);
        ASSERT_NE(e.Built()->preview, nullptr);
        EXPECT_EQ(e.Built()->preview->width, 1u);
        // The second description stays in the ring, which frees it.
        EXPECT_EQ(e.frame.values->Head()->next->record.value, second);
    }
    EXPECT_EQ(RlShaderDescLiveCount(), 0u);
    {
        // No description: 2, nothing built, the image left to the ring.
        Element e(0);
        e.Add(18, TestImageCreate(1, 1, 8));
        EXPECT_EQ(e.End(), 2u);
        EXPECT_EQ(e.Built(), nullptr);
    }
    {
        // An empty description value sets bit 2.
        Element e(0);
        e.Add(kRlShaderDescTag, nullptr);
        e.Add(kRlShaderDescTag, RlShaderDescCreate(LiShaderCreate(0x8C0001, "toon"), kToon));
        EXPECT_EQ(e.End(), 2u);
        ASSERT_NE(e.Built(), nullptr);
        EXPECT_EQ(e.Built()->styleFlags, 0u);
    }
}

} // namespace
