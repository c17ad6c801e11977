// The shader-valued argument control over the kit's decal (colour
// sub-shaders) and two-plane background (background sub-shaders): the
// default shader an empty argument is edited on, drops of entities of the
// right and the wrong kind, and the button's caption.
#include "ShaderArgFixture.h"

#include "Misc/LcStatic.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "SubWidgets/LcShdrShdrEdit.h"
#include "sn_api.h"

#include <QTest>
#include <string>

namespace
{
using F = ShaderArgFixture;
// kBaseColour is an argument of the decal and kBackShader one of the two planes; the tests use
// them in these pairs.
constexpr unsigned kDecal = 3287, kBaseColour = 3294, kTwoPlanes = 409, kBackShader = 3338;

// Answers the sub-shader editor instead of the user.
class ShaderPrompter : public RecordingPrompter
{
public:
    // Records what the control offers and returns the prepared reply. A confirmed edit without an
    // answer leaves chosen untouched, which stands for keeping the offered shader.
    bool EditSubShader(QWidget *, _LtEntity *shader, unsigned shaderClass, int listMode,
                       _LtEntity **chosen) override
    {
        ++asked;
        offered = shader;
        offeredClass = shaderClass;
        offeredList = listMode;
        if (shader) {
            // The name is copied while the shader is at hand, so a test can check it later without
            // reading an entity that may be gone after a cancel.
            LtData name{};
            LiEntityGetVariable(shader, 0x1, &name);
            offeredName = name.value.str ? name.value.str : "";
        }
        if (answer)
            *chosen = answer;
        return ok;
    }
    int asked = 0;
    _LtEntity *offered = nullptr;
    unsigned offeredClass = 0;
    // Starts at -1 because 0 and 1 are both list modes the tests expect.
    int offeredList = -1;
    std::string offeredName;
    _LtEntity *answer = nullptr;
    bool ok = false;
};

// Holds the two entities whose arguments are edited: the decal takes a colour shader, the two
// planes a background. Each test gets new ones, so the arguments start out empty.
class ShaderArgument : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        decal = F::Make(kDecal);
        planes = F::Make(kTwoPlanes);
        ASSERT_NE(decal, nullptr);
        ASSERT_NE(planes, nullptr);
        parent.resize(400, 100);
        parent.show();
    }
    void TearDown() override
    {
        LiEntityDestroy(decal);
        LiEntityDestroy(planes);
        WidgetLibTest::TearDown();
    }
    // A sub-shader is stored as type 52, an entity pointer; whatever else the query yields counts
    // as an empty argument.
    static _LtEntity *Held(_LtEntity *e, unsigned argument)
    {
        LtData v{};
        LfShaderArgGet(e, argument, kArgQueryEntity, v);
        return v.type == 52 ? static_cast<_LtEntity *>(v.value.ptr) : nullptr;
    }
    size_t Changes() const { return parent.Of(LcShdrEditBase::kArgumentChanged).size(); }

    ShaderPrompter prompter;
    _LtEntity *decal = nullptr;
    _LtEntity *planes = nullptr;
    ReportingParent parent;
    unsigned next = 1;
};
} // namespace

TEST_F(ShaderArgument, RefusesAnArgumentThatIsNoShaderAndLaysTheRowOut)
{
    LcShdrShdrEdit wrong(&parent);
    // The status differs from the one the pointer control gives for a refusal, but bit 2 is set in
    // both.
    EXPECT_EQ(wrong.Initialise(&next, decal, 96, 20, 0, 0, nullptr), 0x40000002u);
    EXPECT_EQ(wrong.Button(), nullptr);
    LcShdrShdrEdit control(&parent);
    ASSERT_EQ(control.Initialise(&next, decal, kBaseColour, 20, 0, 10, nullptr), 0u);
    EXPECT_EQ(control.GetLabel()->geometry(), QRect(10, 10, 120, 20));
    EXPECT_EQ(control.geometry(), QRect(140, 10, 120, 20));
    // Three columns of 120 with gaps of 10: the label at 10, the control itself at 140 and its
    // button at 270.
    EXPECT_EQ(control.Button()->geometry(), QRect(270, 10, 120, 20));
    EXPECT_EQ(control.Button()->text().toStdString(), "None");
    ASSERT_NE(control.Button()->DropZone(), nullptr);
    EXPECT_EQ(control.Button()->DropZone()->AcceptedKind(), 4u) << "a colour class takes shaders";
}

// DefaultShaderName and KindOf are static, so the table is checked without a control. Classes
// 0x50007 and 0x50008 take drops of kinds 19 and 7; the other four take kind 4.
TEST_F(ShaderArgument, EachClassHasItsDefaultShaderAndDropKind)
{
    struct Case
    {
        unsigned shaderClass;
        const char *name;
        unsigned kind;
    };
    // Case is spelled out in each entry because a range-for cannot deduce an element type from
    // bare nested braces.
    for (const Case &c :
         {Case{0x50001, "plain", 4}, Case{0x50002, "plastic", 4}, Case{0x50003, "none", 4},
          Case{0x50005, "z plane", 4}, Case{0x50007, "none", 19}, Case{0x50008, "ambient", 7}}) {
        EXPECT_STREQ(LcShdrShdrButt::DefaultShaderName(c.shaderClass), c.name) << std::hex << c.shaderClass;
        EXPECT_EQ(LcShdrShdrButt::KindOf(c.shaderClass), c.kind) << std::hex << c.shaderClass;
    }
    // The light class's default is a shader the kit makes.
    LtShader ambient = LiShaderCreate(0x50008, LcShdrShdrButt::DefaultShaderName(0x50008));
    ASSERT_NE(ambient, nullptr);
    _LtEntity *light = LiEntityCreateShader("ambient", ambient);
    EXPECT_NE(light, nullptr);
    LiEntityDestroy(light);
}

TEST_F(ShaderArgument, AnEmptyArgumentOpensOnANewDefaultShaderAndCancelLeavesItEmpty)
{
    ASSERT_EQ(Held(decal, kBaseColour), nullptr);
    LcShdrShdrEdit control(&parent);
    ASSERT_EQ(control.Initialise(&next, decal, kBaseColour, 20, 0, 0, nullptr), 0u);
    // The prompter's ok is still false, so this click ends as a cancel.
    QTest::mouseClick(control.Button(), Qt::LeftButton);
    ASSERT_EQ(prompter.asked, 1);
    EXPECT_NE(prompter.offered, nullptr);
    EXPECT_EQ(prompter.offeredName, "plain");
    EXPECT_EQ(prompter.offeredClass, 0x50001u);
    EXPECT_EQ(prompter.offeredList, 0);
    // The default shader must not be attached before the edit is confirmed, otherwise a cancel
    // would leave a value behind.
    EXPECT_EQ(Held(decal, kBaseColour), nullptr);
    EXPECT_EQ(control.Button()->text().toStdString(), "None");
    EXPECT_EQ(Changes(), 0u);
    // Confirmed: the edited default shader becomes the value.
    prompter.ok = true;
    QTest::mouseClick(control.Button(), Qt::LeftButton);
    _LtEntity *held = Held(decal, kBaseColour);
    ASSERT_NE(held, nullptr);
    // The very entity that was offered goes into the argument, not a copy of it, so edits made in
    // the dialog are kept.
    EXPECT_EQ(held, prompter.offered);
    EXPECT_EQ(control.SubShader(), held);
    EXPECT_EQ(control.Button()->text().toStdString(), "plain");
    EXPECT_EQ(Changes(), 1u);
    // Opened again: on the shader it holds.
    QTest::mouseClick(control.Button(), Qt::LeftButton);
    EXPECT_EQ(prompter.offered, held);
}

// In list mode the control offers no shader of its own and relies on what comes back through
// chosen. The argument is empty here as in the test before, yet offered has to be null.
TEST_F(ShaderArgument, ListModeOffersTheClassAndTakesTheChosenShader)
{
    LcShdrShdrEdit control(&parent);
    ASSERT_EQ(control.Initialise(&next, decal, kBaseColour, 20, 0, 0, nullptr), 0u);
    control.SetListMode(1);
    _LtEntity *point = LiEntityCreateShader("oak", LiShaderCreate(0x50001, "plain"));
    ASSERT_NE(point, nullptr);
    prompter.ok = true;
    // Written to chosen by the prompter, as a pick from the list would be.
    prompter.answer = point;
    QTest::mouseClick(control.Button(), Qt::LeftButton);
    EXPECT_EQ(prompter.offered, nullptr) << "no default shader in list mode";
    EXPECT_EQ(prompter.offeredList, 1);
    EXPECT_NE(Held(decal, kBaseColour), nullptr);
    EXPECT_EQ(Changes(), 1u);
    // The test made this entity and destroys it itself, after the last look at the argument.
    LiEntityDestroy(point);
}

// The drop zone decides by entity type: this argument accepts type 19. The light and the granite
// shader must fail with bit 2 set, leaving argument and change count alone; the background then
// passes, and value, caption and a single report follow.
TEST_F(ShaderArgument, ABackgroundDroppedOnABackgroundArgumentSetsItOtherKindsAreRefused)
{
    LcShdrShdrEdit control(&parent);
    ASSERT_EQ(control.Initialise(&next, planes, kBackShader, 20, 0, 0, nullptr), 0u);
    LcShdrShdrDZH *zone = control.Button()->DropZone();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->AcceptedKind(), 19u);
    _LtEntity *light = LiEntityCreateLight("light", LiShaderCreate(0x50008, "ambient"));
    _LtEntity *shader = F::Make(F::kGranite);
    _LtEntity *background = LiEntityCreateBackground("sky blue", LiShaderCreate(0x50007, "plain"));
    ASSERT_NE(background, nullptr);
    // Makes sure the entity really has the accepted type, so a refusal further down could not be
    // blamed on the test's own object.
    ASSERT_EQ(LiEntityGetType(background, nullptr), 19u);
    for (_LtEntity *refused : {light, shader})
        EXPECT_EQ(zone->DZHDropEntity(nullptr, refused, 1) & 2, 2u);
    EXPECT_EQ(Held(planes, kBackShader), nullptr);
    EXPECT_EQ(Changes(), 0u);
    EXPECT_EQ(zone->DZHDropEntity(nullptr, background, 1) & 2, 0u);
    EXPECT_NE(Held(planes, kBackShader), nullptr);
    EXPECT_EQ(control.Button()->text().toStdString(), "sky blue");
    EXPECT_EQ(Changes(), 1u);
    LiEntityDestroy(light);
    LiEntityDestroy(shader);
    LiEntityDestroy(background);
}

TEST_F(ShaderArgument, ASubShaderWhoseNameCannotBeReadKeepsTheCaption)
{
    _LtEntity *sub = LiEntityCreateShader("walnut", LiShaderCreate(0x50001, "plain"));
    ASSERT_NE(sub, nullptr);
    LtData v{};
    v.type = 52;
    v.value.ptr = sub;
    // Attached before the control exists, so the caption "walnut" comes from Initialise reading
    // the argument and not from an edit.
    ASSERT_EQ(LfShaderArgSet(decal, kBaseColour, v) & 2, 0u);
    LcShdrShdrEdit control(&parent);
    ASSERT_EQ(control.Initialise(&next, decal, kBaseColour, 20, 0, 0, nullptr), 0u);
    EXPECT_EQ(control.Button()->text().toStdString(), "walnut");
    // Gone: neither its name nor its shader can be read any more.
    LiEntityDestroy(sub);
    // Once the name can no longer be read, Refresh shows the same caption as for an empty argument
    // and does not leave "walnut" standing.
    control.Refresh();
    EXPECT_EQ(control.Button()->text().toStdString(), "None");
}
