// The light page's manager in the module's dock bar over a real review: the
// list follows the lights element (added, renamed, removed elsewhere), a
// tick off and on are two review edits titled by their own texts and do not
// rebuild the list, a dropped light studio replaces the lights as one undo
// step (unfitted without a scene box), an exposure-sensitive light asks
// only while automatic exposure is off, a library light whose name is taken
// opens the editor on the copy the kit named anew, and the page switches
// the custom render's light page.
#include "LightPanelsWorld.h"

#include "custom/ZurenderCustomRender.h"
#include "panels/ZurenderDialogBar.h"
#include "panels/ZurenderEditLightDialog.h"
#include "panels/ZurenderLightManager.h"
#include "panels/ZurenderLightPage.h"
#include "panels/ZurenderPropertySheet.h"
#include "panels/ZurenderTextureSpacePage.h"
#include "notify/ZurenderNotify.h"
#include "state/LcOpAutoLock.h"
#include "attribute/LcOaTransform.h"
#include "partition/LcOaPartition.h"
#include "driver/LcNvNavigator.h"
#include "time/LcUTime.h"
#include "viewer/LcOaOffscreenViewer.h"

#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace lighttest;

namespace
{
// The dock bar in a frame and its light manager.
struct LightBar
{
    // The world's kernel serves as the state, so edits made through state and undo steps taken on
    // world.kernel act on the same review. manager stays null when no bar is created or when
    // manager 1 is of another type, so every test checks it before use.
    LightBar(RuleWorld &world, ZurenderRuntime &runtime) : state(&world.kernel)
    {
        frame.resize(1024, 768);
        bar = ZurenderDialogBar::Create(&frame, 0xE900, state, &runtime);
        if (!bar)
            return;
        // The checked cast gives null for any other kind of manager. The tests then return a plain
        // message that cannot equal the expected text, so a wrong index shows up as a readable
        // failure instead of a crash.
        manager = dynamic_cast<ZurenderLightManager *>(bar->GetManager(1));
    }
    // The destructor body runs before the members are destroyed, so the bar goes while the frame
    // it was created on still exists. Deleting a null bar does nothing.
    ~LightBar() { delete bar; }
    // A copy would hold the same bar pointer and delete it a second time.
    LightBar(const LightBar &) = delete;
    LightBar &operator=(const LightBar &) = delete;

    // The list's entries by name, in the list's order.
    std::string Entries() const
    {
        // Reads the list's directory rather than the review, so comparing it with Lights(state)
        // shows whether the two agree. The orders may differ: adding Lamp and then Desk gives
        // "Desk Lamp" here and Lamp first in the review. It needs a non-null manager.
        std::string text;
        for (_LtEntity *entry : LfEntityChildren(manager->GetList().GetDirectory()))
            text += (text.empty() ? "" : " ") + LfEntityName(entry);
        return text.empty() ? "(empty)" : text;
    }
    void AddToReview(const char *name, const char *type = "point")
    {
        // The light goes in through the review's lights element and not through the manager, so
        // the list can only learn of it by following the review. The local entity is destroyed
        // straight after the add, so tests look the light up again by name or index and never keep
        // this pointer.
        _LtEntity *light = MakeLight(name, type, 1);
        LcOwLightsElement::DeltaAddLight(state, light);
        LiEntityDestroy(light);
    }

    // Borrowed from the world, which must outlive this object; the destructor leaves it alone.
    LcOpState *state;
    QMainWindow frame;
    ZurenderDialogBar *bar = nullptr;
    ZurenderLightManager *manager = nullptr;
};

// Writes the render style under a lock that is held until the function returns. If no editable
// element comes back, the setting silently stays as it was.
void SetAutoExposure(LcOpState *state, int on)
{
    LcOpAutoLock lock(LcOwRenderStyleElement::GetClass(), state, 0);
    if (LcOwRenderStyleElement *element = LcOwRenderStyleElement::Edit(state, lock))
        element->SetAutoExposure(on);
}

// Gives -1 when the review has no render style element, so a missing element cannot be mistaken
// for exposure off (0) or on (1).
int AutoExposure(LcOpState *state)
{
    const auto *element = static_cast<const LcOwRenderStyleElement *>(
        state->GetElement(LcOwRenderStyleElement::GetClassIndex()));
    return element ? element->GetAutoExposure() : -1;
}
} // namespace

TEST(ZurenderLightManagerTest, TheListFollowsTheLightsEditedElsewhere)
{
    const std::string text = RunLightWorld([](RuleWorld &world, ZurenderRuntime &runtime) {
        LightBar b(world, runtime);
        if (!b.manager)
            return std::string("no light manager");
        std::string out = "start " + b.Entries();
        b.AddToReview("Lamp");
        b.AddToReview("Desk");
        out += "; added " + b.Entries() + " review " + Lights(b.state);
        LcOwLightsElement::DeltaRenameLight(b.state, "Lamp", "Porch");
        out += "; renamed " + b.Entries();
        // The entity made in AddToReview is already destroyed, so the removal is given the list's
        // own entry, found by name.
        _LtEntity *desk = b.manager->GetList().FindByName("Desk");
        LcOwLightsElement::DeltaRemoveLight(b.state, desk);
        out += "; removed " + b.Entries();
        // Takes back only the last edit, the removal. Desk returns while the earlier rename stays,
        // hence "Desk Porch" and not "Desk Lamp".
        world.kernel.Undo();
        out += "; undone " + b.Entries();
        return out;
    });
    EXPECT_EQ(
        text,
        "start (empty); added Desk Lamp review Lamp=1+ Desk=1+; renamed Desk Porch; removed Porch; undone "
        "Desk Porch");
}

TEST(ZurenderLightManagerTest, OffThenOnAreTwoEditsTitledByTheirTextsAndKeepTheList)
{
    const std::string text = RunLightWorld([](RuleWorld &world, ZurenderRuntime &runtime) {
        LightBar b(world, runtime);
        if (!b.manager)
            return std::string("no light manager");
        b.AddToReview("Lamp");
        // Drops the step that added Lamp, so the titles and the two undos below belong to the
        // ticks alone.
        world.kernel.ClearUndo();
        _LtEntity *entry = b.manager->GetList().FindByName("Lamp");
        const std::string off = ModuleString(ZurenderLightManager::kOffEdit),
                          on = ModuleString(ZurenderLightManager::kOnEdit);
        // The titles must be non-empty and different from each other; otherwise the comparisons
        // with the next undo step could pass without telling the two edits apart.
        std::string out = "texts " + std::to_string(!off.empty() && !on.empty() && off != on);
        int changed = 0;
        // The return value is the new tick state and changed reports that the review was edited.
        // Switching off prints "01" (state 0, changed 1), and switching on again prints "11".
        const int first = ZurenderLightManager::TickToggle(entry, &changed);
        out += "; off " + std::to_string(first) + std::to_string(changed) + " " + Lights(b.state) + " undo " +
               std::to_string(NextUndo(world.kernel) == off) + " tick " +
               std::to_string(ZurenderLightManager::TickValue(entry));
        // Cleared so that the 1 printed next must come from the second toggle and not be left over
        // from the first.
        changed = 0;
        const int second = ZurenderLightManager::TickToggle(entry, &changed);
        out += "; on " + std::to_string(second) + std::to_string(changed) + " " + Lights(b.state) + " undo " +
               std::to_string(NextUndo(world.kernel) == on) + " tick " +
               std::to_string(ZurenderLightManager::TickValue(entry));
        // The manager's own edits left the list's entry in place.
        out += "; same entry " + std::to_string(b.manager->GetList().FindByName("Lamp") == entry);
        // Steps back one edit at a time: the first undo reverts the tick on (Lamp=1-), the second
        // the tick off (Lamp=1+). Had the two been joined into one step, the first undo would
        // already show Lamp=1+.
        world.kernel.Undo();
        out += "; undo " + Lights(b.state);
        world.kernel.Undo();
        out += " " + Lights(b.state);
        return out;
    });
    EXPECT_EQ(
        text,
        "texts 1; off 01 Lamp=1- undo 1 tick 0; on 11 Lamp=1+ undo 1 tick 1; same entry 1; undo Lamp=1- "
        "Lamp=1+");
}

TEST(ZurenderLightManagerTest, AStudioDroppedWithoutASceneBoxReplacesTheLightsUnfittedAsOneStep)
{
    const std::string text = RunLightWorld([](RuleWorld &world, ZurenderRuntime &runtime) {
        LightBar b(world, runtime);
        if (!b.manager)
            return std::string("no light manager");
        b.AddToReview("Old");
        // With the adding of Old forgotten, the drop is the only step on the stack, which lets the
        // end of the test check that nothing more is left to undo.
        world.kernel.ClearUndo();
        _LtEntity *studio = LiEntityCreateLightStudio("Studio");
        for (const char *name : {"Key", "Fill"}) {
            LtShader shader = LiShaderCreate(0x50008, "point");
            LtData location{};
            location.type = LtTypePoint;
            // A location that is neither the origin nor the same on two axes, so a moved light or
            // swapped coordinates would show in the text.
            location.value.v[0] = 1, location.value.v[1] = 2, location.value.v[2] = 3;
            LiShaderSetArg(shader, "location", &location);
            LiEntitySetEntity(studio, LiEntityCreateLight(name, shader), nullptr, 0x20008);
        }
        // Asked directly first: with no viewer given to the kernel there is no scene box, and the
        // result is 0. The drop must still go ahead, with the lights where the studio had them.
        std::string out = "fit " + std::to_string(b.manager->FitStudio(studio));
        b.manager->OnAddEntity(b.manager->GetList().GetDirectory(), studio);
        // The studio is gone before anything is read back, so the names and locations below have
        // to come from what the review itself holds.
        LiEntityDestroy(studio);
        out += "; dropped " + Lights(b.state) + " list " + b.Entries();
        const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(b.state));
        LtData location{};
        // Index 0 is Key, the first light put into the studio and the first in the review,
        // although the list shows Fill before it.
        LiShaderGetArg(ShaderOf(lights->Get(0)), "location", &location);
        out += " at " + Number(location.value.v[0]) + " " + Number(location.value.v[1]) + " " +
               Number(location.value.v[2]);
        world.kernel.Undo();
        // NextUndo gives "-" when no step is left. "more 0" after a single undo therefore proves
        // that removing Old and adding Key and Fill were one step.
        out += "; undo " + Lights(b.state) + " list " + b.Entries() + " more " +
               std::to_string(NextUndo(world.kernel) != "-");
        return out;
    });
    EXPECT_EQ(text, "fit 0; dropped Key=1+ Fill=1+ list Fill Key at 1 2 3; undo Old=1+ list Old more 0");
}

// Over a model a viewer shows, the dropped studio is fitted to the model's
// box first: its lights move from where the studio had them to places that
// grow with the box, all in the one undo step of the drop.
TEST(ZurenderLightManagerTest, AStudioDroppedOnAShownModelIsFittedToItsBoxInOneStep)
{
    // times: the model's box as the viewer found it, or that box made
    // larger (a bigger model).
    const auto dropped = [](double times) {
        return RunLightWorld([times](RuleWorld &world, ZurenderRuntime &runtime) {
            // These come up before the viewer is made and are shut down in the reverse order at
            // the end, after the block holding the viewer has closed.
            LcUTime::Initialise();
            LcOaViewer::Initialise();
            LcOaTransform::Initialise();
            std::string out;
            {
                LcOaOffscreenViewer viewer;
                if (!viewer.Create(64, 64))
                    return std::string("no off-screen viewer: ") + viewer.GetErrorText();
                viewer.SetPartition(const_cast<LcOaPartition *>(world.kernel.GetPartition()));
                // The fit takes its box from the viewer the kernel knows, which is what sets this
                // test apart from the one without a scene box.
                world.kernel.SetViewer(&viewer);
                viewer.AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
                // The drawing comes before the box is read, so that shown holds the box of the
                // model as displayed.
                viewer.DrawPending(4);
                const LcLBox3f shown = viewer.GetNavigator()->GetBoundingBox();
                const auto scaled = [times](const LcLPos3f &p) {
                    return LcLPos3f(float(p[0] * times), float(p[1] * times), float(p[2] * times));
                };
                // Both corners are multiplied about the origin, so the box's centre moves by the
                // same factor as its size. That is why a fitted location can be expected to scale
                // exactly.
                viewer.GetNavigator()->SetBoundingBox(
                    LcLBox3f(scaled(shown.GetMin()), scaled(shown.GetMax())));
                {
                    // The bar lives in a block of its own so that it is destroyed while the kernel
                    // still has its viewer; the viewer is detached only afterwards.
                    LightBar b(world, runtime);
                    if (!b.manager)
                        return std::string("no light manager");
                    b.AddToReview("Old");
                    world.kernel.ClearUndo();
                    _LtEntity *studio = LiEntityCreateLightStudio("Studio");
                    LtShader shader = LiShaderCreate(0x50008, "point");
                    LtData location{};
                    location.type = LtTypePoint;
                    location.value.v[0] = 1, location.value.v[1] = 2, location.value.v[2] = 3;
                    LiShaderSetArg(shader, "location", &location);
                    LiEntitySetEntity(studio, LiEntityCreateLight("Key", shader), nullptr, 0x20008);
                    b.manager->OnAddEntity(b.manager->GetList().GetDirectory(), studio);
                    LiEntityDestroy(studio);
                    const LcOwLightsElement *lights =
                        LcOwLightsElement::Get(static_cast<const LcOpState *>(b.state));
                    LtData at{};
                    LiShaderGetArg(ShaderOf(lights->Get(0)), "location", &at);
                    out += "dropped " + Lights(b.state) + " at " + Number(at.value.v[0]) + " " +
                           Number(at.value.v[1]) + " " + Number(at.value.v[2]);
                    world.kernel.Undo();
                    out += ", undo " + Lights(b.state) + " more " +
                           std::to_string(NextUndo(world.kernel) != "-");
                }
                // The kernel lets go of the viewer first, then the viewer of the partition, and
                // only then is the viewer destroyed, so neither is left pointing at something
                // gone.
                world.kernel.SetViewer(nullptr);
                viewer.SetPartition(nullptr);
                viewer.Destroy();
            }
            LcOaTransform::Terminate();
            LcOaViewer::Terminate();
            LcUTime::Terminate();
            return out;
        });
    };
    // Unfitted the light would stay at (1, 2, 3); fitted it follows the box.
    EXPECT_EQ(dropped(1), "dropped Key=1+ at 4 6 2, undo Old=1+ more 0");
    // Ten times the box gives ten times each coordinate: (4, 6, 2) becomes (40, 60, 20). A fit
    // that ignored the box's size would give the same place in both runs.
    EXPECT_EQ(dropped(10), "dropped Key=1+ at 40 60 20, undo Old=1+ more 0");
}

TEST(ZurenderLightManagerTest, AnExposureSensitiveLightAsksOnlyWhileAutomaticExposureIsOff)
{
    const std::string text = RunLightWorld([](RuleWorld &world, ZurenderRuntime &runtime) {
        LightBar b(world, runtime);
        if (!b.manager)
            return std::string("no light manager");
        SetAutoExposure(b.state, 1);
        // MessageBoxes gives a reference to a running count. It is zeroed only here, so the later
        // figures are totals: "asked 1" after the point light means that it added no question of
        // its own.
        MessageBoxes() = 0;
        // A light put into the list, as the kit's notice hands it on.
        auto add = [&](const char *name, const char *type) {
            // Each call makes a fresh entity and destroys it after the notice. The second Lamp is
            // thus a different entity with the same name, and the review still ends up with one
            // Lamp.
            _LtEntity *light = MakeLight(name, type, 1);
            b.manager->OnListEntityAdded(light);
            LiEntityDestroy(light);
        };
        add("Sky", "sky");
        std::string out = "on: asked " + std::to_string(MessageBoxes()) + " review " + Lights(b.state);
        SetAutoExposure(b.state, 0);
        add("Sky 2", "sky");
        // Exposure reads 1 although it was set to 0 just before: the question's answer turned it
        // back on, and Sky 2 was added as well. It has to be switched off again before the point
        // light, or that light's silence would prove nothing.
        out += "; off: asked " + std::to_string(MessageBoxes()) + " exposure " +
               std::to_string(AutoExposure(b.state)) + " review " + Lights(b.state);
        // A light that is not exposure-sensitive asks nothing; one the
        // review holds already is not added again.
        SetAutoExposure(b.state, 0);
        add("Lamp", "point");
        add("Lamp", "point");
        out += "; point: asked " + std::to_string(MessageBoxes()) + " review " + Lights(b.state);
        return out;
    });
    EXPECT_EQ(text, "on: asked 0 review Sky=1+; off: asked 1 exposure 1 review Sky=1+ Sky 2=1+; point: asked "
                    "1 review Sky=1+ "
                    "Sky 2=1+ Lamp=1+");
}

TEST(ZurenderLightManagerTest, ALibraryLightWithATakenNameOpensTheEditorOnTheRenamedCopy)
{
    const std::string text = RunLightWorld([](RuleWorld &world, ZurenderRuntime &runtime) {
        LightBar b(world, runtime);
        if (!b.manager)
            return std::string("no light manager");
        ZurenderCustomRender *custom = runtime.GetCustomRender();
        b.AddToReview("Lamp");
        // Intensity 3 against the review's 1 lets the text tell the two lights apart whatever they
        // are called.
        _LtEntity *library = MakeLight("Lamp", "point", 3);
        // The light is not one of the list's entries, so it is added to the review first. As Lamp
        // is taken it becomes "Lamp (2)", and the dialog must open on that name with intensity 3,
        // not on the Lamp already there.
        b.manager->OnSetEntity(library, nullptr);
        LiEntityDestroy(library);
        ZurenderEditLightDialog *dialog = b.manager->FindEditDialog();
        std::string out = "review " + Lights(b.state) + " list " + b.Entries();
        if (!dialog)
            return out + " no dialog";
        out += "; dialog " + std::to_string(dialog->isVisible()) + " on " +
               LfEntityName(dialog->GetSavedCopy()) + "=" + IntensityOf(dialog->GetSavedCopy()) + " edit " +
               std::to_string(custom && custom->IsLightEditActive());
        // A light of the list opens the dialog on itself.
        b.manager->OnSetEntity(b.manager->GetList().FindByName("Lamp"), nullptr);
        // Read through the same dialog pointer as before: the open editor is moved to the list's
        // light, now showing Lamp=1, and no second one is needed.
        out += "; list light " + LfEntityName(dialog->GetSavedCopy()) + "=" +
               IntensityOf(dialog->GetSavedCopy());
        dialog->GetCancelButton()->click();
        // A null custom render would also print 0 here, but the "edit 1" above has already shown
        // that it exists, so this 0 means that Cancel ended the edit.
        out += "; cancelled edit " + std::to_string(custom && custom->IsLightEditActive());
        return out;
    });
    EXPECT_EQ(
        text,
        "review Lamp=1+ Lamp (2)=3+ list Lamp (2) Lamp; dialog 1 on Lamp (2)=3 edit 1; list light Lamp=1; "
        "cancelled edit 0");
}

TEST(ZurenderLightManagerTest, TheLightPageSwitchesTheCustomRendersLightPage)
{
    const std::string text = RunLightWorld([](RuleWorld &world, ZurenderRuntime &runtime) {
        LightBar b(world, runtime);
        ZurenderCustomRender *custom = runtime.GetCustomRender();
        if (!b.manager || !custom)
            return std::string("no light manager");
        b.frame.show();
        b.bar->show();
        ZurenderPropertySheet *sheet = b.bar->GetSheet();
        std::string out = "material " + std::to_string(custom->IsLightPageActive());
        // Page 1 is the light page, with the material page before it and the scenery page after.
        // Going on to page 2 checks that leaving the page switches the custom render back, not
        // just that entering it switches it on.
        sheet->SetActivePage(1);
        out += " light " + std::to_string(custom->IsLightPageActive());
        sheet->SetActivePage(2);
        out += " scenery " + std::to_string(custom->IsLightPageActive());
        return out;
    });
    EXPECT_EQ(text, "material 0 light 1 scenery 0");
}

// The bar's 3D picks take their purpose from the window asking: the light
// editor (once open) picks a light's position, the texture-space page a
// point in the selected item's frame, the bar itself a world point.
TEST(ZurenderLightManagerTest, TheLightEditorAndTheTextureSpacePagePickForTheirOwnPurposes)
{
    const std::string text = RunLightWorld([](RuleWorld &world, ZurenderRuntime &runtime) {
        LightBar b(world, runtime);
        // Each link is checked before the next is used, so a missing bar or sheet ends in the
        // message below rather than a crash.
        ZurenderNotify *notify = b.bar && b.bar->GetSheet() ? b.bar->GetSheet()->GetNotify() : nullptr;
        if (!b.manager || !notify)
            return std::string("no light manager or notify");
        // No light has been opened yet, so there is no window for light picks and the text must
        // say 0.
        std::string out =
            "editor before " + std::to_string(b.bar->GetPickWindow(ZurenderNotify::ePICK_LIGHT) != nullptr);
        b.AddToReview("Lamp");
        b.manager->OnSetEntity(b.manager->GetList().FindByName("Lamp"), nullptr);
        ZurenderEditLightDialog *dialog = b.manager->FindEditDialog();
        if (!dialog)
            return out + " no dialog";
        // The Cancel button gives 0 like its dialog, so a window inside the editor counts as the
        // editor. The texture-space page gives 1 and the bar itself 2.
        out += "; editor " + std::to_string(notify->PickPurpose(dialog)) + " its button " +
               std::to_string(notify->PickPurpose(dialog->GetCancelButton())) + " page " +
               std::to_string(notify->PickPurpose(b.bar->GetTextureSpacePage())) + " bar " +
               std::to_string(notify->PickPurpose(b.bar));
        dialog->GetCancelButton()->click();
        return out;
    });
    EXPECT_EQ(text, "editor before 0; editor 0 its button 0 page 1 bar 2");
}

// A sun or sky light added to the review takes the model's north and up;
// a point light has neither to take.
TEST(ZurenderLightManagerTest, AnAddedSunOrSkyTakesTheModelsNorthAndUp)
{
    const std::string text = RunLightWorld([](RuleWorld &world, ZurenderRuntime &runtime) {
        auto *partition = const_cast<LcOaPartition *>(world.kernel.GetPartition());
        if (!partition)
            return std::string("no partition");
        // North along x and up along minus y differ in axis and sign, so swapped vectors or a lost
        // sign would show. They are set before any light is added, since a light takes them at
        // that moment.
        partition->SetNorthVector(LcLVec3f(1, 0, 0));
        partition->SetUpVector(LcLVec3f(0, -1, 0));
        LightBar b(world, runtime);
        if (!b.manager)
            return std::string("no light manager");
        std::string out;
        for (const char *type : {"sun", "sky"}) {
            _LtEntity *light = MakeLight(type, type, 1);
            // The lights are made without a north or up being set here and reach the manager the
            // same way as a light put into the list, so the directions read back below come from
            // adding them.
            b.manager->OnListEntityAdded(light);
            LiEntityDestroy(light);
        }
        const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(b.state));
        // Without a lights element the loop is skipped and the text stays empty, which fails the
        // comparison instead of reading through null.
        for (int i = 0; lights && i < lights->GetNum(); ++i) {
            LtData north{}, up{};
            LiShaderGetArg(ShaderOf(lights->Get(i)), "north", &north);
            LiShaderGetArg(ShaderOf(lights->Get(i)), "up", &up);
            out += LfEntityName(lights->Get(i)) + " n(" + Number(north.value.v[0]) + " " +
                   Number(north.value.v[1]) + " " + Number(north.value.v[2]) + ") u(" +
                   Number(up.value.v[0]) + " " + Number(up.value.v[1]) + " " + Number(up.value.v[2]) + "); ";
        }
        return out;
    });
    EXPECT_EQ(text, "sun n(1 0 0) u(0 -1 0); sky n(1 0 0) u(0 -1 0); ");
}
