// The pages' tree-and-list container: the split read from and written to
// the registry, the edit kind of each entity class, and deletion: a
// directory refused, a library entity destroyed outright, a session
// entity destroyed and its list entry gone.
// The kit's headers come before Qt's (the kit names a member "slots").
#include "lisesman.h"
#include "lishader.h"
#include "liitface.h"
#include "sn_api.h"

#include "KitTestRun.h"

#include "panels/ZurenderManager.h"
#include "panels/ZurenderPage.h"
#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"

#include "Api/LcApplication.h"
#include "panels/ZurenderWidgets.h"
#include "Utils/LfEntityHelpers.h"
#include "registry/LcUSysRegistry.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace
{
_LtEntityMask *const kEvery = reinterpret_cast<_LtEntityMask *>(5);
const LcUSysRegistry::Mode kUserMode = LcUSysRegistry::Mode(9);

// A page's manager that does nothing of its own.
class PlainManager : public ZurenderManager
{
public:
    PlainManager() : ZurenderManager("Light Width", 1) {}
    _LtEntity *CreateNewEntity() override { return nullptr; }
    void ShowEntity(_LtEntity *) override {}
    void OnListEntityAdded(_LtEntity *) override {}
    void OnListEntityRemoved(_LtEntity *) override {}
    void RefreshFromDocument() override {}
    void OnElementChange(const void *) override {}
    void ResetForNewDocument() override {}
    unsigned OnSetEntity(_LtEntity *, void *) override { return 0; }
};

// A registry root of the test's own, so that nothing is stored yet.
void FreshRegistryRoot()
{
    // The process id is part of both roots, so runs side by side do not read each other's widths.
    // The root must be set before the first Create, which reads the split.
    const std::string user = "Software\\ZurenderManagerTest" + std::to_string(getpid());
    LcUSysRegistry::SetRoot(user.c_str(),
                            ("SOFTWARE\\ZurenderManagerTest" + std::to_string(getpid())).c_str());
}
} // namespace

// The upper bound goes first and 0 last: 10 in a parent of -1 is cut to -1 and then raised to 0,
// while the other order would end at -1.
TEST(ZurenderManagerTest, TheStoredSplitIsHeldWithinTheParent)
{
    struct Case
    {
        int stored, parent, split;
    } cases[] = {{200, 400, 200}, {1000, 400, 400}, {-5, 400, 0}, {0, 400, 0}, {400, 400, 400}, {10, -1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " in " + std::to_string(c.parent));
        EXPECT_EQ(ZurenderManager::SplitWidth(c.stored, c.parent), c.split);
    }
}

// The split is read from the registry in Create and written in OnDestroyWidget. With a page 400
// wide and nothing stored it is 200; a tree 123 wide is stored as 123 + 5 = 128.
TEST(ZurenderManagerTest, TheSplitStartsAtHalfTheParentAndIsStoredAsTheTreesWidthPlusFive)
{
    const std::string text = RunWithModule([] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "manager";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        FreshRegistryRoot();
        if (LfInitialise(6) != 0)
            return std::string("no framework");
        // The module's list and tree types, as the module registers them.
        ZurenderWidgetsInitialise();
        std::string out;
        QWidget page;
        page.resize(400, 300);
        {
            PlainManager manager;
            out += "create " + std::to_string(manager.Create(&page, "", ZurenderManager::kWidgetStyle));
            out += " split " + std::to_string(manager.GetSplit());
            out += " windows " + std::to_string(manager.GetList().HasWindow()) +
                   std::to_string(manager.GetTree().HasWindow());
            manager.GetWindow()->resize(400, 300);
            // Sized after the manager's window, so a layout set off by that resize cannot replace
            // the 123.
            manager.GetTree().GetWindow()->resize(123, 300);
            // A window that is not the list stores nothing.
            manager.OnDestroyWidget(manager.GetTree().GetWindow());
            // The fallback -100 would show that nothing is stored; the 200 read here is the
            // default that Create wrote.
            out += " after tree " +
                   std::to_string(LcUSysRegistry::GetInt32("Vistrel", "Light Width", -100, kUserMode));
            // The list's window is the one that makes the manager store the tree's current width,
            // so the tree must still have its window at this call.
            manager.OnDestroyWidget(manager.GetList().GetWindow());
            out += " stored " +
                   std::to_string(LcUSysRegistry::GetInt32("Vistrel", "Light Width", -1, kUserMode));
        }
        // Larger than the parent: the parent's width; negative: 0.
        for (const int stored : {1000, -40}) {
            // Written anew before each Create, so a width left by the manager before does not
            // count.
            LcUSysRegistry::SetInt32("Vistrel", "Light Width", stored, kUserMode);
            PlainManager manager;
            manager.Create(&page, "", ZurenderManager::kWidgetStyle);
            out += " " + std::to_string(stored) + "->" + std::to_string(manager.GetSplit());
        }
        // The managers have left their scopes by now; the widget types go before the framework,
        // the reverse of the start.
        ZurenderWidgetsTerminate();
        LfTerminate();
        return out;
    });
    // The first read wrote its default (half of 400) back, which the tree
    // window's destruction alone replaces.
    EXPECT_EQ(text, "create 0 split 200 windows 11 after tree 200 stored 128 1000->400 -40->0");
}

// Kinds 1 to 4 belong to light, foreground, background and render style. A material, a directory
// and a null entity all give 0, so 0 does not tell a missing entity from one without a kind.
TEST(ZurenderManagerTest, EachEntityClassHasItsEditKind)
{
    const std::string text = RunWithModule([] {
        struct Case
        {
            const char *what;
            _LtEntity *entity;
        } cases[] = {
            {"light", LiEntityCreateLight("l", LiShaderCreate(0x50008, "point"))},
            {"foreground", LiEntityCreateForeground("f", LiShaderCreate(0x50006, "none"))},
            {"background", LiEntityCreateBackground("b", LiShaderCreate(0x50007, "plain"))},
            {"style", LiEntityCreateRenderStyle("s", LiInterfaceCreate(0x8C0001, "simple shaded"))},
            {"material", LiEntityCreateMaterial("m", LiMaterialCreate())},
            {"directory", LiEntityCreateDirectory("d", kEvery)},
            {"none", nullptr},
        };
        std::string out;
        for (const Case &c : cases) {
            out +=
                std::string(c.what) + " " + std::to_string(ZurenderManager::EntityEditKind(c.entity)) + "; ";
            // None of these entities is put in a directory, so each is destroyed here; the null
            // case has nothing to destroy.
            if (c.entity)
                LiEntityDestroy(c.entity);
        }
        return out;
    });
    EXPECT_EQ(text, "light 1; foreground 2; background 3; style 4; material 0; directory 0; none 0; ");
}

// The value 2 in OnDeleteEntity's answer marks a refusal: the folder and a null entity give 2,
// while the lamp in the list and the library lamp have that bit clear.
TEST(ZurenderManagerTest, DeletingRefusesDirectoriesAndTakesSessionEntitiesOutOfTheList)
{
    const std::string text = RunWithModule([] {
        ZurenderStateFacade facade;
        ZurenderSession session(nullptr, &facade);
        _LtEntity *root = session.GetLtSession();
        _LtEntity *directory = LiEntityCreateDirectory("Empty Lights Entity", kEvery);
        // Hung under the session root, so what the list puts in it counts as part of the session;
        // the library lamp below is not put in any directory.
        LiEntitySetEntity(root, directory, nullptr, 0x30000);
        std::string out;
        {
            // The scope ends the manager, and its list with it, before the directory the list is
            // bound to is destroyed.
            PlainManager manager;
            manager.GetList().SetContext(&facade, root, directory);
            _LtEntity *lamp = LiEntityCreateLight("lamp", LiShaderCreate(0x50008, "point"));
            _LtEntity *folder = LiEntityCreateDirectory("folder", kEvery);
            manager.GetList().PutEntity(lamp);
            manager.GetList().PutEntity(folder);
            _LtEntity *library = LiEntityCreateLight("library lamp", LiShaderCreate(0x50008, "point"));
            out += "folder " + std::to_string(manager.OnDeleteEntity(folder));
            out += " kept " + std::to_string(manager.GetList().HasName("folder"));
            // Masked with 2, so just the refusal bit is checked and other bits may be set. The
            // lamp pointer must not be used after this call, as the entity is gone.
            out += " lamp " + std::to_string(manager.OnDeleteEntity(lamp) & 2);
            out += " gone " + std::to_string(manager.GetList().HasName("lamp"));
            out += " count " + std::to_string(manager.GetList().GetEntryCount());
            out += " library " + std::to_string(manager.OnDeleteEntity(library) & 2);
            out += " nothing " + std::to_string(manager.OnDeleteEntity(static_cast<_LtEntity *>(nullptr)));
            // Counts of the manager's own edits.
            manager.BeginDocumentEdit(1);
            // The call returns the running count: the second 1 makes it 2 and the 0 takes it back
            // to 1, written together as 21.
            out += " edits " + std::to_string(manager.BeginDocumentEdit(1));
            out += std::to_string(manager.BeginDocumentEdit(0));
        }
        LiEntityDestroy(directory);
        return out;
    });
    EXPECT_EQ(text, "folder 2 kept 1 lamp 0 gone 0 count 1 library 0 nothing 2 edits 21");
}

// OnInitDialog creates the manager's window the first time; a second call answers 1 again and
// leaves the same window, so the pointer read in between stays good.
TEST(ZurenderManagerTest, APageMakesItsManagerOnceAndKeepsItFillingThePage)
{
    const std::string text = RunWithModule([] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "page";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        FreshRegistryRoot();
        if (LfInitialise(6) != 0)
            return std::string("no framework");
        // The module's list and tree types, as the module registers them.
        ZurenderWidgetsInitialise();
        std::string out;
        {
            PlainManager manager;
            ZurenderPage page(910, nullptr, &manager);
            // The size is set before OnInitDialog, since the window takes the page's size when it
            // is made: 400x300.
            page.resize(400, 300);
            out += "before " + std::to_string(manager.HasWindow());
            out += " init " + std::to_string(page.OnInitDialog());
            QWidget *window = manager.GetWindow();
            out += " window " + std::to_string(window != nullptr);
            if (window)
                out += " " + std::to_string(window->width()) + "x" + std::to_string(window->height());
            out += " again " + std::to_string(page.OnInitDialog()) + " same " +
                   std::to_string(manager.GetWindow() == window);
            page.show();
            page.resize(600, 350);
            // Pending events are run before measuring, so a layout posted by the resize has
            // reached the manager's window: 600x350.
            QApplication::processEvents();
            if (window)
                out += " resized " + std::to_string(window->width()) + "x" + std::to_string(window->height());
        }
        ZurenderWidgetsTerminate();
        LfTerminate();
        return out;
    });
    EXPECT_EQ(text, "before 0 init 1 window 1 400x300 again 1 same 1 resized 600x350");
}
