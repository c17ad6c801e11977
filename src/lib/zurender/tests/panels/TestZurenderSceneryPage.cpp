// The scenery page in the module's dock bar over a real kernel: made, it
// shows the review's background; the list and the review follow each undo
// and redo of the page's edits; activating an entry opens the edit dialog
// on it, and a dialog on the foreground stays there when the background
// changes.
#include "../rules/RuleTestWorld.h"

#include "element/LcOwForegroundElement.h"
#include "panels/ZurenderDialogBar.h"
#include "panels/ZurenderEditLightDialog.h"
#include "panels/ZurenderPropertySheet.h"
#include "panels/ZurenderSceneryManager.h"
#include "panels/ZurenderSceneryPage.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Utils/LfEntityHelpers.h"
#include "string/LcUWideStringBuffer.h"

#include <QApplication>
#include <QMainWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace ruletest;

namespace
{
struct PassingHost : LcCallBackHandler
{
    int SessionNotifyHandler(_LtEntity *, unsigned kind, unsigned, void *, LtData *, char *) override
    {
        return kind == 10 ? 7 : 0;
    }
};

_LtEntity *PlainBackground(const char *name, double r, double g, double b)
{
    LtShader shader = LiShaderCreate(0x50007, "plain");
    LtData colour{};
    colour.type = LtTypeColour;
    colour.value.v[0] = r;
    colour.value.v[1] = g;
    colour.value.v[2] = b;
    LiShaderSetArg(shader, "colour", &colour);
    _LtEntity *background = LiEntityCreateBackground(name, shader);
    LiShaderDestroy(shader);
    return background;
}

_LtEntity *Fog(const char *name)
{
    LtShader shader = LiShaderCreate(0x50006, "fog");
    _LtEntity *fog = LiEntityCreateForeground(name, shader);
    LiShaderDestroy(shader);
    return fog;
}

std::string Colour(_LtEntity *entity)
{
    double c[3] = {-1, -1, -1};
    if (!entity || !LcOwVistrelElement::GetColour(entity, &c))
        return "none";
    char text[64];
    std::snprintf(text, sizeof text, "%g %g %g", c[0], c[1], c[2]);
    return text;
}

// The review's background colour.
std::string Review(RuleWorld &world)
{
    auto *element = const_cast<LcOwVistrelElement *>(
        LcOwVistrelElement::Get(static_cast<const LcOpState *>(&world.kernel)));
    return Colour(element ? element->GetBackgroundShader() : nullptr);
}

// The list's entries as "name:colour" (a foreground as its name), in
// name order.
std::string Entries(ZurenderManager *manager)
{
    std::vector<std::string> names;
    for (_LtEntity *e : LfEntityChildren(manager->GetList().GetDirectory())) {
        std::string entry = LfEntityName(e);
        if (LiEntityGetType(e, nullptr) == ZurenderSceneryManager::kBackgroundType)
            entry += ":" + Colour(e);
        names.push_back(entry);
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string &name : names)
        out += (out.empty() ? "" : ",") + name;
    return "[" + out + "]";
}

std::string OnBar(const std::function<std::string(RuleWorld &, ZurenderDialogBar *)> &body)
{
    return RuleWorld::Run([&] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "scenery";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        if (LfInitialise(6) != 0)
            return std::string("no framework");
        LcOwForegroundElement::Initialise();
        PassingHost host;
        LfApp()->SetCallBackHandler(&host);
        std::string out;
        {
            RuleWorld world;
            // The review holds a background before the bar is made.
            _LtEntity *green = PlainBackground("green", 0, 1, 0);
            LcOwVistrelElement::DeltaChangeBackground(&world.kernel, green);
            LiEntityDestroy(green);
            world.kernel.ClearUndo();
            QMainWindow frame;
            frame.resize(1024, 768);
            ZurenderDialogBar *bar = ZurenderDialogBar::Create(&frame, 0xE900, &world.kernel, nullptr);
            out = bar ? body(world, bar) : "no bar";
            delete bar;
        }
        LfApp()->SetCallBackHandler(nullptr);
        LcOwForegroundElement::Terminate();
        LfTerminate();
        return out;
    });
}
} // namespace

TEST(ZurenderSceneryPageTest, TheListAndTheReviewFollowEachUndoAndRedo)
{
    const std::string text = OnBar([](RuleWorld &world, ZurenderDialogBar *bar) {
        auto *page = dynamic_cast<ZurenderSceneryPage *>(bar->GetPage(2));
        ZurenderManager *manager = bar->GetManager(2);
        if (!page || page->GetSceneryManager() != manager)
            return std::string("no scenery page");
        LcUWideStringBuffer step;
        std::string out = "made " + Entries(manager) + " " + Review(world) + " undo " +
                          std::to_string(world.kernel.GetNextUndo(&step) && !step.IsNull());
        _LtEntity *red = PlainBackground("red", 1, 0, 0), *blue = PlainBackground("blue", 0, 0, 1);
        _LtEntity *fog = Fog("fog");
        manager->OnAddEntity(manager->GetListDirectory(), red);
        manager->OnAddEntity(manager->GetListDirectory(), blue);
        manager->OnAddEntity(manager->GetListDirectory(), fog);
        LiEntityDestroy(red);
        LiEntityDestroy(blue);
        LiEntityDestroy(fog);
        out += "; added " + Entries(manager) + " " + Review(world);
        // Each step read back at once, from the list and from the review.
        const char *steps[] = {"undo", "undo", "undo", "redo", "redo", "redo"};
        for (const char *s : steps) {
            if (s[0] == 'u')
                world.kernel.Undo();
            else
                world.kernel.Redo();
            out += "; " + std::string(s) + " " + Entries(manager) + " " + Review(world);
        }
        return out;
    });
    EXPECT_EQ(text, "made [green:0 1 0] 0 1 0 undo 0; added [blue:0 0 1,fog] 0 0 1; "
                    "undo [blue:0 0 1] 0 0 1; undo [red:1 0 0] 1 0 0; undo [green:0 1 0] 0 1 0; "
                    "redo [red:1 0 0] 1 0 0; redo [blue:0 0 1] 0 0 1; redo [blue:0 0 1,fog] 0 0 1");
}

TEST(ZurenderSceneryPageTest, ActivatingAnEntryEditsItAndADialogOnTheForegroundStaysThere)
{
    const std::string text = OnBar([](RuleWorld &world, ZurenderDialogBar *bar) {
        ZurenderManager *manager = bar->GetManager(2);
        auto dialog = [manager] {
            ZurenderEditLightDialog *d = manager->FindEditDialog();
            if (!d || !d->isVisible())
                return std::string("closed");
            return "kind " + std::to_string(d->GetKind()) + " on " + LfEntityName(d->GetSavedCopy());
        };
        // A library background activated in the tree: the review's, and
        // the dialog edits the list's entry.
        _LtEntity *sky = PlainBackground("sky", 0.5, 0.6, 1);
        manager->OnSetEntity(sky, nullptr);
        std::string out = Entries(manager) + " " + Review(world) + " " + dialog();
        _LtEntity *fog = Fog("mist");
        manager->OnSetEntity(fog, nullptr);
        out += "; fog " + Entries(manager) + " " + dialog();
        // The background changed by someone else: the list follows, the
        // dialog stays on the foreground.
        _LtEntity *yellow = PlainBackground("yellow", 1, 1, 0);
        LcOwVistrelElement::DeltaChangeBackground(&world.kernel, yellow);
        out += "; changed " + Entries(manager) + " " + dialog();
        // The list's own entry activated: the dialog edits it; no edit of
        // the review.
        LcUWideStringBuffer before, after;
        world.kernel.GetNextUndo(&before);
        manager->OnSetEntity(manager->GetList().FindByName("yellow"), nullptr);
        world.kernel.GetNextUndo(&after);
        out += "; entry " + dialog() + " same step " +
               std::to_string(Utf8(before.GetString()) == Utf8(after.GetString()));
        // Taken out of the review while edited: the dialog is cancelled.
        manager->OnDeleteEntity(manager->GetList().FindByName("yellow"));
        out += "; deleted " + Entries(manager) + " " + Review(world) + " " + dialog();
        LiEntityDestroy(sky);
        LiEntityDestroy(fog);
        LiEntityDestroy(yellow);
        return out;
    });
    EXPECT_EQ(text, "[sky:0.5 0.6 1] 0.5 0.6 1 kind 3 on sky; fog [mist,sky:0.5 0.6 1] kind 2 on mist; "
                    "changed [mist,yellow:1 1 0] kind 2 on mist; entry kind 3 on yellow same step 1; "
                    "deleted [mist] none closed");
}
