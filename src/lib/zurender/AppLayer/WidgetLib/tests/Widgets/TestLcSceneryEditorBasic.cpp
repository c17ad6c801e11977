// The basic scenery editor: showing a scenery writes nothing, the first
// change does; ticking a part of a scenery of kind none; the warning for
// kinds it cannot edit, once and after the notification; the drags of the
// texture scales and the box size; the box-top option; the default
// material; the material hooks and drops.
// The kit's shader header names a member "slots": before Qt's headers.
#include "lishader.h"

#include "SceneryDialogTestKit.h"

#include "Api/LfShaderArg.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcSEMatDropZone.h"
#include "Widgets/LcSceneryEditorBasic.h"
#include "Widgets/LcWidgetSceneryEditorBasic.h"
#include "sn_shidx.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>

namespace
{
using Ed = LcSceneryEditorBasic;

// A host that answers the material buttons itself.
class HostedEditor : public LcWidgetSceneryEditorBasic
{
public:
    _LtEntity *OnPickSidesMaterial(unsigned *status) override
    {
        ++asked;
        *status = answerStatus;
        return answer;
    }
    _LtEntity *answer = nullptr;
    unsigned answerStatus = 0;
    int asked = 0;
};

class BasicSceneryEditor : public SceneryDialogTest
{
protected:
    void SetUp() override
    {
        SceneryDialogTest::SetUp();
        widget = std::make_unique<HostedEditor>();
        ASSERT_EQ(widget->Create(&parent, "Basic Scenery Editor", 0), 0u);
        dialog = dynamic_cast<Ed *>(widget->GetWindow());
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        delete dialog;
        widget.reset();
        SceneryDialogTest::TearDown();
    }
    static std::vector<_LtEntity *> ChildrenOfType(_LtEntity *e, LtNat32 type)
    {
        std::vector<_LtEntity *> out;
        for (_LtEntity *c : LfEntityChildren(e))
            if (LiEntityGetType(c, nullptr) == type)
                out.push_back(c);
        return out;
    }
    _LtEntity *Material(const char *name)
    {
        LtMaterial material = LiMaterialCreate();
        _LtEntity *m = LiEntityCreateMaterial(name, material);
        LiMaterialDestroy(material);
        EXPECT_NE(m, nullptr);
        made.push_back(m);
        // In a library folder, as the materials a user picks are (the kit
        // refuses the first reference to a material in no folder).
        _LtEntity *library = LiEntityCreateDirectory("materials", nullptr);
        EXPECT_EQ(LiEntitySetEntity(library, m, nullptr, 0x30000), 0u);
        made.back() = library;
        return m;
    }
    static double ScaleOf(_LtEntity *space)
    {
        LtData d{};
        EXPECT_EQ(LfShaderArgGet(space, LiShaderStringGetIndex("texture space", "auto axis", "scale"),
                                 kArgQueryValue, d) &
                      2,
                  0u);
        return d.value.d;
    }
    bool Enabled(unsigned id) { return LfControl(dialog, id)->isEnabled(); }
    QCheckBox *Box(unsigned id) { return static_cast<QCheckBox *>(LfControl(dialog, id)); }
    SceneryDialogParent parent;
    RecordingPrompter prompts;
    std::unique_ptr<HostedEditor> widget;
    Ed *dialog = nullptr;
};
} // namespace

TEST_F(BasicSceneryEditor, ShowingASceneryWritesNothingTheFirstChangeDoes)
{
    _LtEntity *s = MakeScenery(2);
    const LtNat32 flagsBefore = GetWord(s, Ed::kSceneryFlags);
    ASSERT_EQ(flagsBefore & Ed::kEditedBit, 0u);
    dialog->LFM_SetEntity(s, 1);
    dialog->LFM_EntityChanged(s, 0x2000);
    EXPECT_EQ(GetWord(s, Ed::kSceneryFlags), flagsBefore);
    for (int part = 0; part < 3; ++part) {
        ASSERT_NE(dialog->PartEntity(part), nullptr) << part;
        EXPECT_TRUE(ChildrenOfType(dialog->PartEntity(part), 13).empty()) << part;
    }
    // The user switches the sides off: now the scenery carries the flag
    // and every part its texture space.
    Box(Ed::kSidesShown)->click();
    EXPECT_EQ(GetWord(s, Ed::kSceneryFlags) & Ed::kEditedBit, Ed::kEditedBit);
    for (int part = 0; part < 3; ++part) {
        EXPECT_EQ(ChildrenOfType(dialog->PartEntity(part), 13).size(), 1u) << part;
        // The linking bit is not left behind.
        EXPECT_EQ(GetWord(dialog->PartEntity(part), 0xA0C001) & 2, 0u) << part;
    }
    EXPECT_EQ(GetWord(dialog->PartEntity(Ed::kSides), 0xA0C001) & 1, 1u);
    EXPECT_FALSE(Box(Ed::kSidesShown)->isChecked());
    EXPECT_TRUE(Box(Ed::kBaseShown)->isChecked());
    EXPECT_EQ(parent.Of(0xC0004).size(), 1u);
}

TEST_F(BasicSceneryEditor, TickingAPartOfASceneryOfKindNoneMakesABoxShowingThatPart)
{
    for (auto [box, part] :
         {std::pair{Ed::kBaseShown, Ed::kBase}, {Ed::kSidesShown, Ed::kSides}, {Ed::kTopShown, Ed::kTop}}) {
        _LtEntity *s = MakeScenery(1);
        dialog->LFM_SetEntity(s, 1);
        EXPECT_FALSE(Enabled(Ed::kBoxSizeThumb));
        Box(box)->click();
        EXPECT_EQ(GetWord(s, 0x908002), 2u);
        for (int p = 0; p < 3; ++p) {
            ASSERT_NE(dialog->PartEntity(p), nullptr);
            EXPECT_EQ(dialog->PartShown(p), p == part) << box << " part " << p;
            EXPECT_EQ((GetWord(dialog->PartEntity(p), 0xA0C001) & 1) == 0, p == part) << box << " part " << p;
        }
        EXPECT_TRUE(Enabled(Ed::kBoxSizeThumb));
    }
}

TEST_F(BasicSceneryEditor, OtherKindsWarnOnceAfterTheNotificationAndKeepThePartsDisabled)
{
    _LtEntity *cyclorama = MakeScenery(3), *spherical = MakeScenery(4);
    dialog->LFM_SetEntity(cyclorama, 1);
    // Not from inside the notification.
    EXPECT_TRUE(prompts.texts.empty());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_EQ(prompts.texts[0], LfNotifyText(8635).toStdString());
    for (unsigned id : {Ed::kBaseShown, Ed::kSidesShown, Ed::kTopShown, Ed::kBaseMaterial})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(Ed::kBoxSizeThumb));
    // Refreshes of the same scenery say nothing more.
    dialog->LFM_EntityChanged(cyclorama, 0x2000);
    dialog->LFM_EntityChanged(cyclorama, 0x4);
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.texts.size(), 1u);
    dialog->LFM_SetEntity(spherical, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.texts.size(), 2u);
    // A box warns never.
    dialog->LFM_SetEntity(MakeScenery(2), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.texts.size(), 2u);
}

TEST_F(BasicSceneryEditor, DragsBelowTheirLimitSetTheStep)
{
    struct Case
    {
        int part; // -1 the box size
        double start;
        std::initializer_list<int> xs;
        double step, want;
    } cases[] = {{Ed::kBase, 1.0, {-30}, 0.1, 0.1},
                 {Ed::kBase, 1.0, {-5}, 0.1, 0.5},
                 {Ed::kSides, 1.0, {-5, -20}, 0.1, 0.1},
                 {Ed::kTop, 1.0, {-10}, 0.1, 0.1},
                 {Ed::kTop, 1.0, {4}, 0.5, 3.0},
                 {-1, 1.0, {-20}, 0.1, 0.1},
                 {-1, 1.0, {10}, 0.1, 2.0}};
    for (const Case &c : cases) {
        _LtEntity *s = MakeScenery(2, {c.start, c.start, c.start});
        dialog->LFM_SetEntity(s, 1);
        parent.messages.clear();
        void *thumb = c.part < 0 ? static_cast<void *>(dialog->BoxSizeThumb())
                                 : static_cast<void *>(dialog->ScaleThumb(c.part));
        Drag(dialog, thumb, c.step, c.xs);
        if (c.part < 0) {
            for (double v : GetVector(s, 0x90800C))
                EXPECT_NEAR(v, c.want, 1e-9) << "box " << c.xs.size();
        } else {
            const auto spaces = ChildrenOfType(dialog->PartEntity(c.part), 13);
            ASSERT_EQ(spaces.size(), 1u);
            EXPECT_NEAR(ScaleOf(spaces[0]), c.want, 1e-9) << "part " << c.part << " step " << c.step;
        }
        // Each move one pair of messages (1 while moving), and the release
        // that ends a changing drag one more pair with 0.
        const auto previews = parent.Of(0xC0004);
        ASSERT_EQ(previews.size(), c.xs.size() + 1);
        EXPECT_EQ(previews.front().p0, 1u);
        EXPECT_EQ(previews.back().p0, 0u);
        EXPECT_EQ(parent.Of(0xC0009).size(), c.xs.size() + 1);
        EXPECT_EQ(parent.Of(0xC0009)[0].p1, 0x2000u);
    }
}

TEST_F(BasicSceneryEditor, BoxTopEditingShowsTheTopControlsAndItsOwnSizeLabel)
{
    dialog->LFM_SetEntity(MakeScenery(2), 1);
    EXPECT_TRUE(LfControl(dialog, Ed::kTopShown)->isHidden());
    EXPECT_TRUE(LfControl(dialog, Ed::kTopMaterial)->isHidden());
    EXPECT_TRUE(LfControl(dialog, Ed::kBoxSizeLabelTop)->isHidden());
    EXPECT_FALSE(LfControl(dialog, Ed::kBoxSizeLabel)->isHidden());
    widget->EnableBoxTopEditing(1);
    EXPECT_TRUE(dialog->BoxTopEditing());
    EXPECT_FALSE(LfControl(dialog, Ed::kTopShown)->isHidden());
    EXPECT_FALSE(LfControl(dialog, Ed::kBoxSizeLabelTop)->isHidden());
    EXPECT_TRUE(LfControl(dialog, Ed::kBoxSizeLabel)->isHidden());
    // The drop zones cover the buttons only when asked for.
    auto *zone = static_cast<QWidget *>(dialog->DropZone(Ed::kBase)->GetWindow());
    EXPECT_TRUE(zone->geometry().isEmpty());
    widget->EnableMaterialDropZones(1);
    EXPECT_EQ(zone->geometry(), LfControl(dialog, Ed::kBaseMaterial)->geometry());
}

TEST_F(BasicSceneryEditor, APartWithoutMaterialShowsTheDefaultAndChosenMaterialsAreBound)
{
    _LtEntity *s = MakeScenery(2);
    dialog->LFM_SetEntity(s, 1);
    const QString defaultName = QString::fromStdString(LfEntityName(dialog->DefaultMaterial()));
    ASSERT_FALSE(defaultName.isEmpty());
    EXPECT_EQ(static_cast<QLabel *>(LfControl(dialog, Ed::kBaseName))->text(), defaultName);
    // The host's answer with status 0 replaces the session chooser.
    _LtEntity *brick = Material("brick");
    widget->answer = brick;
    static_cast<QAbstractButton *>(LfControl(dialog, Ed::kSidesMaterial))->click();
    EXPECT_EQ(widget->asked, 1);
    _LtEntity *bound = LfEntityGetChildOfType(dialog->PartEntity(Ed::kSides), 3);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(LfEntityName(LfEntityTarget(bound)), "brick");
    EXPECT_EQ(static_cast<QLabel *>(LfControl(dialog, Ed::kSidesName))->text().toStdString(),
              LfEntityName(bound));
    // A status left non-zero asks the session chooser, which has nothing
    // to offer here: nothing is bound.
    widget->answerStatus = 2;
    static_cast<QAbstractButton *>(LfControl(dialog, Ed::kSidesMaterial))->click();
    EXPECT_EQ(LfEntityGetChildOfType(dialog->PartEntity(Ed::kSides), 3), bound);

    // A part switched off shows no name.
    Box(Ed::kTopShown)->click();
    EXPECT_EQ(static_cast<QLabel *>(LfControl(dialog, Ed::kTopName))->text(), "");

    // A material dropped on the top's button is bound to the top.
    parent.messages.clear();
    _LtEntity *stone = Material("stone");
    EXPECT_EQ(dialog->DropZone(Ed::kTop)->DZHDropEntity(nullptr, stone, 0), 0u);
    _LtEntity *dropped = LfEntityGetChildOfType(dialog->PartEntity(Ed::kTop), 3);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(LfEntityName(LfEntityTarget(dropped)), "stone");
    EXPECT_EQ(parent.Of(0xC0004).size(), 1u);
}

TEST_F(BasicSceneryEditor, ASceneStandsForItsSceneryAndOnlySceneriesAndScenesAreTaken)
{
    _LtEntity *scene = LiEntityCreateScene("basic scene");
    ASSERT_NE(scene, nullptr);
    made.push_back(scene);
    _LtEntity *material = Material("not a scenery");
    EXPECT_EQ(dialog->LFM_SetEntity(material, 1), 0x20000000u);
    EXPECT_EQ(dialog->Entity(), nullptr);
    EXPECT_FALSE(Enabled(Ed::kBaseShown));
    dialog->LFM_SetEntity(scene, 1);
    EXPECT_EQ(dialog->Scenery(), LfEntityGetChildOfType(scene, 9));
    EXPECT_EQ(dialog->LFM_SetEntity(scene, 1), 0x20000000u);
    dialog->LFM_DeleteEntity(scene, "basic scene");
    EXPECT_EQ(dialog->Entity(), nullptr);
    EXPECT_FALSE(Enabled(Ed::kBoxSizeThumb));
}
