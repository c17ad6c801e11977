// The session view over the kit as the module starts it, and its drop zones
// (the panels' model drop zones, over no targets).
#include "KitTestRun.h"

#include "dr_drivr.h"
#include "liogldrv.h"
#include "lisesman.h"
#include "lishaddb.h"
#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"
#include "view/ZurenderSessionView.h"

// The panels' zones bring Qt, whose "slots" the kit's driver header above
// would read as a macro.
#include "panels/ZurenderSelectionSetsDropZone.h"
#include "panels/ZurenderSelectionTreeDropZone.h"
#include "panels/ZurenderViewDropZone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

using Kind = ZurenderTarnwickDropZone::Kind;

// A maker of the panels' zones of the kinds given, over no targets; each
// zone made is numbered in made.
ZurenderSessionView::DropZoneMaker RealZones(std::vector<Kind> kinds,
                                             std::vector<ZurenderTarnwickDropZone *> *made)
{
    return [kinds, made](Kind kind, ZurenderStateFacade *facade) -> ZurenderTarnwickDropZone * {
        bool wanted = false;
        for (Kind k : kinds)
            wanted = wanted || k == kind;
        if (!wanted)
            return nullptr;
        ZurenderTarnwickDropZone *zone = nullptr;
        switch (kind) {
        case ZurenderTarnwickDropZone::eVIEW:
            zone = new ZurenderViewDropZone(facade);
            break;
        case ZurenderTarnwickDropZone::eSELECTION_TREE:
            zone = new ZurenderSelectionTreeDropZone(facade, nullptr);
            break;
        case ZurenderTarnwickDropZone::eSELECTION_SETS:
            zone = new ZurenderSelectionSetsDropZone(facade, nullptr);
            break;
        }
        made->push_back(zone);
        return zone;
    };
}

// The view's zones: for each kind the number it was made as (0 for none)
// and "+" when enabled, then how many zones exist.
std::string Zones(const ZurenderSessionView &view, const std::vector<ZurenderTarnwickDropZone *> &made)
{
    std::string out;
    for (Kind kind : {ZurenderTarnwickDropZone::eVIEW, ZurenderTarnwickDropZone::eSELECTION_TREE,
                      ZurenderTarnwickDropZone::eSELECTION_SETS}) {
        ZurenderTarnwickDropZone *zone = view.GetDropZone(kind);
        int number = 0;
        // The latest made at that address: a freed zone's may be reused.
        for (size_t i = 0; i < made.size(); ++i)
            if (made[i] == zone && zone)
                number = int(i) + 1;
        out += std::to_string(number) + (zone && zone->IsEnabled() ? "+" : "") + " ";
    }
    return out + "live " + std::to_string(ZurenderModelDropZone::GetLiveCount());
}

// A host window whose every use by the kit is counted.
struct CountingWindow
{
    int calls = 0;
    LtOGLDrvHostWindow host{};
    CountingWindow()
    {
        host.data = this;
        host.makeCurrent = [](void *data, int) -> LtStatus {
            return ++static_cast<CountingWindow *>(data)->calls, 0;
        };
        host.swapBuffers = [](void *data) -> LtStatus {
            return ++static_cast<CountingWindow *>(data)->calls, 0;
        };
        host.frontBuffer = [](void *data) -> LtStatus {
            return ++static_cast<CountingWindow *>(data)->calls, 0;
        };
        host.size = [](void *data, LtInt32 *, LtInt32 *, LtInt32 *, LtInt32 *) -> LtStatus {
            return ++static_cast<CountingWindow *>(data)->calls, 0;
        };
        host.format = [](void *data, RlOGLDrvPixelFormat *) -> LtStatus {
            return ++static_cast<CountingWindow *>(data)->calls, 0;
        };
    }
};

class ZurenderSessionViewTest : public ::testing::Test
{
protected:
    void TearDown() override { ZurenderSessionView::SetDropZoneMaker(nullptr); }
};

// The module's kit has its window display driver; the view needs the
// module's session. Without one no view is made and every later call
// answers without the kit; with it the view exists, takes the window and
// its configuration, and goes with Destroy.
TEST_F(ZurenderSessionViewTest, TheViewIsMadeOnTheWindowDriverForTheModulesSessionOnly)
{
    const std::string text = RunWithModule([] {
        std::vector<ZurenderTarnwickDropZone *> made;
        ZurenderSessionView::SetDropZoneMaker(
            RealZones({ZurenderTarnwickDropZone::eVIEW, ZurenderTarnwickDropZone::eSELECTION_TREE,
                       ZurenderTarnwickDropZone::eSELECTION_SETS},
                      &made));
        std::string out;
        const bool windowDriver = LiDriverFindFromName("lidrvwin") != nullptr;
        {
            ZurenderStateFacade facade;
            CountingWindow window;
            ZurenderSessionView view(&facade);
            const LtStatus created = view.Create(&window.host);
            const std::string zones = Zones(view, made);
            char line[256];
            std::snprintf(line, sizeof line,
                          "window driver %d created %x entity %d config %d render %x %x size %d activate %d "
                          "window calls %d destroy %x\n",
                          int(windowDriver), created, int(view.GetEntity() != nullptr),
                          int(view.GetViewConfig() != nullptr),
                          view.Render(ZurenderSessionView::eRENDER_RESIZE),
                          view.Render(ZurenderSessionView::eRENDER_COMMAND), view.SetSize(640, 480, 1),
                          view.Activate(), window.calls, view.Destroy());
            out += std::string(line) + "created: " + zones + "\ndestroyed: " + Zones(view, made) + "\n";
        }
        {
            ZurenderStateFacade facade;
            ZurenderSession session(nullptr, &facade);
            CountingWindow window;
            ZurenderSessionView view(&facade);
            view.Create(&window.host);
            out += "with session: entity " + std::to_string(int(view.GetEntity() != nullptr)) + " config " +
                   std::to_string(int(view.GetViewConfig() != nullptr));
            out += " destroy " + std::to_string(view.Destroy());
            out += " entity " + std::to_string(int(view.GetEntity() != nullptr)) + "\n";
        }
        return out;
    });
    // Without a session creation sets the mouse mode and sends the first
    // mouse event to a view that is not there: the kit's status for a
    // missing entity.
    EXPECT_EQ(
        text,
        "window driver 1 created 20000012 entity 0 config 0 render 0 0 size 0 activate 0 window calls 0 "
        "destroy 0\n"
        "created: 1 2 3 live 3\n"
        "destroyed: 0 0 0 live 0\n"
        "with session: entity 1 config 1 destroy 0 entity 0\n");
}

TEST_F(ZurenderSessionViewTest, DropZonesAreRebuiltEnabledAndSwitchedTogether)
{
    struct Case
    {
        const char *what;
        std::vector<Kind> kinds;
        const char *expected;
    } cases[] = {
        {"all three",
         {ZurenderTarnwickDropZone::eVIEW, ZurenderTarnwickDropZone::eSELECTION_TREE,
          ZurenderTarnwickDropZone::eSELECTION_SETS},
         "created 1 2 3 live 3; reset 4+ 5+ 6+ live 3; disabled 4 5 6 live 3; enabled 4+ 5+ 6+ live 3; "
         "destroyed 0 0 0 live 0"},
        // Without a selection tree control the tree zone is missing and
        // every operation skips it.
        {"no selection tree",
         {ZurenderTarnwickDropZone::eVIEW, ZurenderTarnwickDropZone::eSELECTION_SETS},
         "created 1 0 2 live 2; reset 3+ 0 4+ live 2; disabled 3 0 4 live 2; enabled 3+ 0 4+ live 2; "
         "destroyed 0 0 0 live 0"},
    };
    for (const Case &c : cases) {
        std::vector<ZurenderTarnwickDropZone *> made;
        ZurenderSessionView::SetDropZoneMaker(RealZones(c.kinds, &made));
        ZurenderStateFacade facade;
        ZurenderSessionView view(&facade);
        view.CreateDropZones();
        view.DisableDropZones();
        // Disabling zones that are disabled changes nothing.
        view.DisableDropZones();
        std::string out = "created " + Zones(view, made);
        view.ResetDropZones();
        out += "; reset " + Zones(view, made);
        view.DisableDropZones();
        out += "; disabled " + Zones(view, made);
        view.EnableDropZones();
        out += "; enabled " + Zones(view, made);
        view.DestroyDropZones();
        out += "; destroyed " + Zones(view, made);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

// Activate makes the module's kit session current again after another
// session became current; a facade without a session changes nothing.
TEST_F(ZurenderSessionViewTest, ActivateMakesTheModulesSessionCurrent)
{
    const std::string text = RunWithModule([] {
        ZurenderStateFacade facade;
        std::string out;
        {
            ZurenderSession session(nullptr, &facade);
            LtEntity other = LiEntityCreateSession("other", nullptr);
            LiSessionSet(other);
            ZurenderSessionView view(&facade);
            const int activated = view.Activate();
            out += "activate " + std::to_string(activated) + " module session current " +
                   std::to_string(int(session.GetLtSession() && LiSessionGet() == session.GetLtSession())) +
                   "\n";
            LiSessionSet(other);
            ZurenderStateFacade empty;
            ZurenderSessionView alone(&empty);
            out += "alone " + std::to_string(alone.Activate()) + " other current " +
                   std::to_string(int(LiSessionGet() == other)) + "\n";
            LiEntityDestroy(other);
        }
        return out;
    });
    EXPECT_EQ(text, "activate 0 module session current 1\nalone 0 other current 1\n");
}

// A view of the module's session carries a radiosity control, switched
// off so that the view draws as it would without one until the user
// switches it on (the bar's radiosity button); its prepared shader is the
// one the view's update reads. Destroying the view takes the control with
// it (ASan's leak check).
TEST_F(ZurenderSessionViewTest, TheViewCarriesARadiosityControlSwitchedOff)
{
    const std::string text = RunWithModule([] {
        constexpr LtNat32 kViewRadiosityControl = 0xB08414, kPreparedShader = 0x1400004;
        ZurenderStateFacade facade;
        ZurenderSession session(nullptr, &facade);
        CountingWindow window;
        ZurenderSessionView view(&facade);
        view.Create(&window.host);
        LtData control{};
        const LtStatus found = LiEntityGetVariable(view.GetEntity(), kViewRadiosityControl, &control);
        auto *radiosity = static_cast<_LtEntity *>(control.value.ptr);
        LtData prepared{}, enabled{}, hybrid{};
        LtStatus read = 2;
        if (radiosity && !(LiEntityGetVariable(radiosity, kPreparedShader, &prepared) & 2) &&
            prepared.value.ptr) {
            auto *shader = static_cast<_LtShader *>(prepared.value.ptr);
            read = LiShaderGetArg(shader, "enabled", &enabled) |
                   LiShaderGetArg(shader, "point hybrid rendering", &hybrid);
        }
        std::string out = "found " + std::to_string(found) + " control " +
                          std::to_string(int(radiosity != nullptr)) + " read " + std::to_string(read) +
                          " enabled " + std::to_string(enabled.value.n32) + " point hybrid " +
                          std::to_string(hybrid.value.n32) + " destroy " + std::to_string(view.Destroy()) +
                          "\n";
        return out;
    });
    EXPECT_EQ(text, "found 0 control 1 read 0 enabled 0 point hybrid 1 destroy 0\n");
}

// Without a maker there are no zones, and nothing fails.
TEST_F(ZurenderSessionViewTest, WithoutAMakerThereAreNoZones)
{
    ZurenderStateFacade facade;
    ZurenderSessionView view(&facade);
    view.ResetDropZones();
    for (Kind kind : {ZurenderTarnwickDropZone::eVIEW, ZurenderTarnwickDropZone::eSELECTION_TREE,
                      ZurenderTarnwickDropZone::eSELECTION_SETS})
        EXPECT_EQ(view.GetDropZone(kind), nullptr);
    EXPECT_EQ(view.Destroy(), 0u);
}

} // namespace
