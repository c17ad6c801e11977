// The session view over the kit as the module starts it, and its drop zones
// (the panels' zones stood in for by FakeDropZone).
#include "KitTestRun.h"
#include "support/FakeDropZone.h"

#include "dr_drivr.h"
#include "liogldrv.h"
#include "lisesman.h"
#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"
#include "view/ZurenderSessionView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

using Kind = ZurenderTarnwickDropZone::Kind;

std::string Join(const std::vector<std::string> &lines)
{
    std::string all;
    for (const std::string &line : lines)
        all += line + "\n";
    return all;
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
        std::vector<std::string> log;
        ZurenderSessionView::SetDropZoneMaker(
            FakeDropZone::Maker({ZurenderTarnwickDropZone::eVIEW, ZurenderTarnwickDropZone::eSELECTION_TREE,
                                 ZurenderTarnwickDropZone::eSELECTION_SETS},
                                &log));
        std::string out;
        const bool windowDriver = LiDriverFindFromName("lidrvwin") != nullptr;
        {
            ZurenderStateFacade facade;
            CountingWindow window;
            ZurenderSessionView view(&facade);
            const LtStatus created = view.Create(&window.host);
            char line[256];
            std::snprintf(line, sizeof line,
                          "window driver %d created %x entity %d config %d render %x %x size %d activate %d "
                          "window calls %d destroy %x\n",
                          int(windowDriver), created, int(view.GetEntity() != nullptr),
                          int(view.GetViewConfig() != nullptr),
                          view.Render(ZurenderSessionView::eRENDER_RESIZE),
                          view.Render(ZurenderSessionView::eRENDER_COMMAND), view.SetSize(640, 480, 1),
                          view.Activate(), window.calls, view.Destroy());
            out += line + Join(log);
        }
        log.clear();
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
        "create view#1\ncreate tree#2\ncreate sets#3\n"
        "disable view#1\ndisable tree#2\ndisable sets#3\n"
        "release view#1\nrelease tree#2\nrelease sets#3\n"
        "with session: entity 1 config 1 destroy 0 entity 0\n");
}

TEST_F(ZurenderSessionViewTest, DropZonesAreRebuiltEnabledAndPlacedInOrder)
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
         "create view#1\ncreate tree#2\ncreate sets#3\ndisable view#1\ndisable tree#2\ndisable sets#3\n"
         "-- reset\n"
         "release view#1\nrelease tree#2\nrelease sets#3\n"
         "create view#4\ncreate tree#5\ncreate sets#6\n"
         "place view#4\ntop view#4\nplace tree#5\nplace sets#6\n"
         "-- pause\n"
         "disable view#4\ndisable tree#5\ndisable sets#6\npaused view#4\nenable view#4\nenable "
         "tree#5\nenable sets#6\n"
         "-- enable again\n"
         "-- destroy\n"
         "release view#4\nrelease tree#5\nrelease sets#6\n"},
        // Without a selection tree control the tree zone is missing and
        // every operation skips it.
        {"no selection tree",
         {ZurenderTarnwickDropZone::eVIEW, ZurenderTarnwickDropZone::eSELECTION_SETS},
         "create view#1\ncreate sets#2\ndisable view#1\ndisable sets#2\n"
         "-- reset\n"
         "release view#1\nrelease sets#2\n"
         "create view#3\ncreate sets#4\n"
         "place view#3\ntop view#3\nplace sets#4\n"
         "-- pause\n"
         "disable view#3\ndisable sets#4\npaused view#3\nenable view#3\nenable sets#4\n"
         "-- enable again\n"
         "-- destroy\n"
         "release view#3\nrelease sets#4\n"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> log;
        ZurenderSessionView::SetDropZoneMaker(FakeDropZone::Maker(c.kinds, &log));
        ZurenderStateFacade facade;
        ZurenderSessionView view(&facade);
        view.CreateDropZones();
        view.DisableDropZones();
        // Disabling zones that are disabled asks nothing of them.
        view.DisableDropZones();
        log.push_back("-- reset");
        view.ResetDropZones();
        EXPECT_EQ(view.GetDropZone(ZurenderTarnwickDropZone::eSELECTION_TREE) != nullptr, c.kinds.size() == 3)
            << c.what;
        log.push_back("-- pause");
        static_cast<FakeDropZone *>(view.GetDropZone(ZurenderTarnwickDropZone::eVIEW))->Pause(&view);
        log.push_back("-- enable again");
        view.EnableDropZones();
        log.push_back("-- destroy");
        view.DestroyDropZones();
        EXPECT_EQ(view.GetDropZone(ZurenderTarnwickDropZone::eVIEW), nullptr) << c.what;
        EXPECT_EQ(Join(log), c.expected) << c.what;
    }
}

// A drop rebuilds the zones from the zone's own handler: the zone is
// released only once its handler has returned (a zone deleted under its own
// handler would run on freed memory).
TEST_F(ZurenderSessionViewTest, AZoneResettingFromItsOwnDropOutlivesItsHandler)
{
    std::vector<std::string> log;
    ZurenderSessionView::SetDropZoneMaker(FakeDropZone::Maker(
        {ZurenderTarnwickDropZone::eVIEW, ZurenderTarnwickDropZone::eSELECTION_SETS}, &log));
    ZurenderStateFacade facade;
    ZurenderSessionView view(&facade);
    view.CreateDropZones();
    log.clear();
    auto *sets = static_cast<FakeDropZone *>(view.GetDropZone(ZurenderTarnwickDropZone::eSELECTION_SETS));
    sets->Drop(&view);
    EXPECT_NE(view.GetDropZone(ZurenderTarnwickDropZone::eSELECTION_SETS), sets);
    EXPECT_EQ(Join(log), "drop sets#2\n"
                         "disable view#1\ndisable sets#2\n"
                         "release view#1\nrelease later sets#2\n"
                         "create view#3\ncreate sets#4\n"
                         "place view#3\ntop view#3\nplace sets#4\n"
                         "drop done sets#2\nrelease sets#2\n");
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
