// The module's dock bar in a desktop frame over a real kernel: its size
// limits, its title, its six tabs in order, the render command with and
// without a model, and the kept picture dropped by a clear or a change.
#include "../rules/RuleTestWorld.h"

#include "lishaddb.h"
#include "sn_api.h"

#include "panels/ZurenderDialogBar.h"
#include "panels/ZurenderWidgets.h"
#include "panels/ZurenderArchiveRepository.h"
#include "panels/ZurenderContextMenus.h"
#include "panels/ZurenderEditorsMenu.h"
#include "panels/ZurenderWidgetLayer.h"
#include "panels/ZurenderListCtrl.h"
#include "panels/ZurenderManager.h"
#include "panels/ZurenderPropertySheet.h"
#include "panels/ZurenderRulesPage.h"
#include "rules/LcOmRuleList.h"

#include "Api/LcApplication.h"
#include "CWidgets/LcTreeCtrl.h"
#include "Utils/LfEntityHelpers.h"
#include "Api/LcCallBackHandler.h"
#include "AppLayer/WidgetLib/Api/LfWidgetLibRegister.h"
#include "Utils/LfTexts.h"
#include "resource/LcOwResource.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>

using namespace ruletest;

namespace
{
// Answers the kit's questions itself, so no message box waits for a user.
struct PassingHost : LcCallBackHandler
{
    int SessionNotifyHandler(_LtEntity *, unsigned kind, unsigned, void *, LtData *, char *) override
    {
        return kind == 10 ? 7 : 0;
    }
};

void StartQt()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "bar";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

std::string Title()
{
    LcUWideStringBuffer title;
    ZurenderDialogBar::GetTitle(&title);
    return title.GetString() ? Utf8(title.GetString()) : "";
}

std::string RenderState(ZurenderDialogBar *bar)
{
    int w = 0, h = 0;
    ZurenderDialogBar::GetImageSize(&w, &h);
    return "valid " + std::to_string(ZurenderDialogBar::IsImageValid()) + " kept " +
           std::to_string(bar->HasRenderedImage()) + " size " + std::to_string(w) + "x" + std::to_string(h) +
           " caption " + bar->GetRenderButton()->text().toStdString() + " clear " +
           std::to_string(bar->GetClearButton()->isEnabled());
}
} // namespace

TEST(ZurenderDialogBarTest, ARequestedSizeIsRaisedToTheMinimumAndKeptOnTheScreen)
{
    struct Case
    {
        QSize requested, screen, expected;
    } cases[] = {{{500, 200}, {1024, 768}, {600, 300}},
                 {{500, 200}, {800, 250}, {600, 250}},
                 {{700, 400}, {1024, 768}, {700, 400}},
                 {{900, 900}, {640, 480}, {640, 480}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.requested.width()) + " on " + std::to_string(c.screen.width()));
        EXPECT_EQ(ZurenderDialogBar::AdjustRequestedSize(c.requested, c.screen), c.expected);
    }
}

TEST(ZurenderDialogBarTest, ABrandingTitleSetButEmptyGivesTheModulesTitle)
{
    const std::string text = RuleWorld::Run([] {
        LcUResource::AddString("zurenderres_res_974", Wide(U16("Title 974")));
        std::string out = "unset [" + Title() + "]";
        LcUResource::AddString(ZurenderDialogBar::kBrandingTitleKey, Wide(U16("")));
        out += " empty [" + Title() + "]";
        LcUResource::AddString(ZurenderDialogBar::kBrandingTitleKey, Wide(U16("Brand")));
        out += " set [" + Title() + "]";
        return out;
    });
    EXPECT_EQ(text, "unset [Title 974] empty [Title 974] set [Brand]");
}

TEST(ZurenderDialogBarTest, TheBarHoldsTheSixPagesInOrderAndRendersOnlyWithAModel)
{
    const std::string text = RuleWorld::Run([] {
        StartQt();
        if (LfInitialise(6) != 0)
            return std::string("no framework");
        PassingHost host;
        LfApp()->SetCallBackHandler(&host);
        std::string out;
        {
            RuleWorld world;
            world.AddMaterials({"A", "B"});
            QMainWindow frame;
            frame.resize(1024, 768);
            ZurenderDialogBar *bar = ZurenderDialogBar::Create(&frame, 0xE900, &world.kernel, nullptr);
            if (!bar)
                return std::string("no bar");
            out += "hidden " + std::to_string(bar->isHidden());
            QTabWidget *tabs = bar->GetSheet()->GetTabControl();
            out += " tabs";
            for (int i = 0; tabs && i < tabs->count(); ++i)
                out += " " + tabs->tabText(i).toStdString();
            out += "; active " + std::to_string(bar->GetSheet()->GetActiveIndex());
            // The material page's list shows the document's materials.
            out += "; list " + std::to_string(bar->GetManager(0)->GetList().GetEntryCount());
            out += " range " + std::to_string(bar->GetProgressBar()->maximum());
            // A model but no viewer: the render runs through and keeps what
            // it made.
            out += "; enabled " + std::to_string(bar->GetRenderButton()->isEnabled());
            bar->OnRender();
            out += "; rendered " + RenderState(bar);
            // A clear drops the picture once.
            out += "; dropped " + std::to_string(bar->InvalidateRenderedImage());
            out += std::to_string(bar->InvalidateRenderedImage());
            out += " " + RenderState(bar);
            // A change of the module's elements drops a kept picture too.
            bar->OnRender();
            LtShader plain = LiShaderCreate(0x50007, "plain");
            _LtEntity *background = LiEntityCreateBackground("plain", plain);
            LiShaderDestroy(plain);
            LcOwVistrelElement::DeltaChangeBackground(&world.kernel, background);
            LiEntityDestroy(background);
            out += "; after edit " + std::to_string(bar->HasRenderedImage());
            // Outside a render the progress display does not move and asks
            // nothing to stop.
            out += "; progress " + std::to_string(bar->ShowRenderProgressPercent(45.9)) +
                   std::to_string(bar->GetProgressBar()->value());
            delete bar;
        }
        {
            // Without a model the command does nothing.
            RuleKernel empty;
            QMainWindow frame;
            ZurenderDialogBar *bar = ZurenderDialogBar::Create(&frame, 0xE901, &empty, nullptr);
            out += "; empty enabled " + std::to_string(bar->GetRenderButton()->isEnabled());
            bar->OnRender();
            out += " " + RenderState(bar);
            delete bar;
        }
        LfApp()->SetCallBackHandler(nullptr);
        LfTerminate();
        return out;
    });
    EXPECT_EQ(
        text,
        "hidden 1 tabs Materials Lights Scenery Render Texture Space Rules; active 0; list 2 range 99; "
        "enabled 1; rendered valid 1 kept 1 size -1x-1 caption Render clear 1; dropped 10 valid 0 kept 0 "
        "size -1x-1 caption Render clear 0; after edit 0; progress 10; empty enabled 0 valid 0 kept 0 "
        "size -1x-1 caption Render clear 0");
}

TEST(ZurenderDialogBarTest, TheEditorsMenuListsEveryRegisteredWidgetTypeByItsNameAndOpensIt)
{
    const std::string text = RuleWorld::Run([] {
        StartQt();
        if (ZurenderWidgetLayerStart(nullptr) & 2)
            return std::string("no widget layer");
        PassingHost host;
        LfApp()->SetCallBackHandler(&host);
        std::string out;
        {
            RuleWorld world;
            QMainWindow frame;
            ZurenderDialogBar *bar = ZurenderDialogBar::Create(&frame, 0xE902, &world.kernel, nullptr);
            QMenu *menu = bar->GetEditorsButton()->menu();
            unsigned count = 0;
            const LtWidgetLibType *types = LfWidgetLibTypes(&count);
            std::vector<std::string> expected;
            for (unsigned i = 0; i < count; ++i) {
                std::string name;
                if (types[i].create && LfGetNotifyResourceString(types[i].nameString, name) == 0)
                    expected.push_back(name);
            }
            std::vector<std::string> shown;
            for (QAction *action : menu ? menu->actions() : QList<QAction *>())
                shown.push_back(action->text().toStdString());
            // The library's types with a window are listed; later ones join
            // the menu as they are built.
            out += "same " + std::to_string(shown == expected);
            // Every entry has a name of its own.
            int unnamed = 0;
            for (const std::string &name : shown)
                unnamed += name.empty() || name.rfind("Widget ", 0) == 0;
            out += " unnamed " + std::to_string(unnamed);
            // The first entry opens in a dialog of its own.
            if (menu && !menu->actions().isEmpty())
                menu->actions().front()->trigger();
            out +=
                " open " + std::to_string(bar->GetEditorsMenu()->GetOpenCount() == (shown.empty() ? 0 : 1));
            // A type the framework cannot make opens nothing.
            out +=
                " refused " + std::to_string((bar->GetEditorsMenu()->Open(9999, "none", nullptr) & 2) != 0);
            out +=
                " still " + std::to_string(bar->GetEditorsMenu()->GetOpenCount() == (shown.empty() ? 0 : 1));
            delete bar;
        }
        LfApp()->SetCallBackHandler(nullptr);
        ZurenderWidgetLayerStop();
        return out;
    });
    EXPECT_EQ(text, "same 1 unnamed 0 open 1 refused 1 still 1");
}

// The sheets and switching editors of the Editors menu open: they keep
// their parts in a handle of their own class, which the menu makes.
TEST(ZurenderDialogBarTest, TheSheetsAndSwitchingEditorsOfTheEditorsMenuOpen)
{
    const std::string text = RuleWorld::Run([] {
        StartQt();
        if (ZurenderWidgetLayerStart(nullptr) & 2)
            return std::string("no widget layer");
        PassingHost host;
        LfApp()->SetCallBackHandler(&host);
        std::string out = "refused";
        {
            RuleWorld world;
            QMainWindow frame;
            ZurenderDialogBar *bar = ZurenderDialogBar::Create(&frame, 0xE903, &world.kernel, nullptr);
            int opened = 0;
            for (unsigned short sheet : {72, 73, 87, 94, 95, 71, 97, 98}) {
                const ZurenderEditorsMenu::Entry *listed = nullptr;
                const std::vector<ZurenderEditorsMenu::Entry> entries = ZurenderEditorsMenu::Entries();
                for (const ZurenderEditorsMenu::Entry &entry : entries)
                    listed = entry.type == sheet ? &entry : listed;
                if (!listed)
                    out += " unlisted " + std::to_string(sheet);
                else if (bar->GetEditorsMenu()->Open(sheet, listed->name.c_str(), nullptr) == 0)
                    ++opened;
                else
                    out += " " + std::to_string(sheet);
            }
            out += "; open " + std::to_string(bar->GetEditorsMenu()->GetOpenCount() == opened);
            delete bar;
        }
        LfApp()->SetCallBackHandler(nullptr);
        ZurenderWidgetLayerStop();
        return out;
    });
    EXPECT_EQ(text, "refused; open 1");
}

// The bar owns the archive repository: the stock archives and the user
// archive (made from the template) fill each tree for its filter types,
// the light, scenery and render trees show the archive items over that
// repository, and the menus forget it when the bar goes.
TEST(ZurenderDialogBarTest, TheTreesShowTheRepositorysArchivesAndTheirMenusActOnIt)
{
    const std::string text = RuleWorld::Run([] {
        StartQt();
        if (LfInitialise(6) != 0)
            return std::string("no framework");
        // The module's list and tree types, as the module registers them.
        ZurenderWidgetsInitialise();
        LcUWideStringBuffer library, module;
        LcOwResource::GetTessalyDir(&library);
        LcOwResource::GetVistrelDir(&module);
        const std::string built = std::string(ZURENDER_PLUGIN_FOLDER) + "/Vistrel";
        if (std::system(("cp '" + built + "'/kivo/tessaly_data/*.rla '" + Utf8(library) + "' && cp '" +
                         built + "/user_archive_template.rla' '" + Utf8(module) + "'")
                            .c_str()) != 0)
            return std::string("no stock archives");
        // The user's data folder is taken again from the scratch folder the
        // child's environment names.
        LcUResource::SetAppName(W(u"tarnwick"));
        LcUWideStringBuffer user;
        LcOwResource::GetUserDataDir(&user);
        const char *scratch = std::getenv("XDG_DATA_HOME");
        if (!scratch || Utf8(user).rfind(scratch, 0) != 0)
            return "the user's data folder is not the scratch folder: " + Utf8(user);
        PassingHost host;
        LfApp()->SetCallBackHandler(&host);
        std::string out;
        {
            RuleWorld world;
            QMainWindow frame;
            ZurenderDialogBar *bar = ZurenderDialogBar::Create(&frame, 0xE904, &world.kernel, nullptr);
            ZurenderPropertySheet *sheet = bar->GetSheet();
            const ZurenderMenuArchives &archives = ZurenderGetMenuArchives();
            out +=
                "repository " + std::to_string(archives.repository && archives.repository->GetRepository());
            out += " managers " + std::to_string(archives.scenery_manager == sheet->GetSceneryManager() &&
                                                 archives.render_manager == sheet->GetRenderManager());
            const struct
            {
                const char *what;
                ZurenderManager *manager;
                _LtEntity *directory;
                ZurenderManager::MenuFunc menu;
            } trees[] = {
                {"materials", sheet->GetMaterialManager(), archives.materials, &ZurenderMaterialArchiveMenu},
                {"lights", sheet->GetLightManager(), archives.lights, &ZurenderLightArchiveMenu},
                {"scenery", sheet->GetSceneryManager(), archives.scenery, &ZurenderSceneryArchiveMenu},
                {"render", sheet->GetRenderManager(), nullptr, &ZurenderRenderArchiveMenu},
            };
            for (const auto &t : trees) {
                _LtEntity *directory = t.manager->GetTreeDirectory();
                out += std::string("; ") + t.what + " [";
                for (_LtEntity *entry : LfEntityChildren(directory))
                    out += LfEntityName(entry) + ",";
                out += "]";
                if (t.directory && t.directory != directory)
                    out += " not the menu's";
                if (t.manager->GetTreeMenu() != t.menu)
                    out += " other menu";
                // The first archive chosen in the tree: the menu is its
                // archive items (8: save, greyed until changed).
                auto *tree = qobject_cast<QTreeWidget *>(t.manager->GetTree().GetWindow());
                const std::vector<_LtEntity *> entries = LfEntityChildren(directory);
                QTreeWidgetItem *item = nullptr;
                for (int i = 0; tree && !entries.empty() && i < tree->topLevelItemCount() && !item; ++i)
                    item = LcTreeCtrl::EntityOf(tree->topLevelItem(i)) == entries.back()
                               ? tree->topLevelItem(i)
                               : nullptr;
                if (item)
                    tree->setCurrentItem(item);
                _rclickmenu *records = nullptr;
                const unsigned count = t.manager->GetTreeMenu()(&records, nullptr);
                out += " " + std::to_string(item != nullptr) + " items";
                for (unsigned i = 0; i < count; ++i)
                    if (records[i].item.fType != LtMenuItemInfo::kTypeSeparator)
                        out += " " + std::to_string(records[i].item.wID);
            }
            // The scenery entry of the user archive holds one reference per
            // kind; a new folder is offered in each (it lands in the archive),
            // not in the entry's own directory, which lies in no archive.
            const std::vector<_LtEntity *> scenery =
                LfEntityChildren(sheet->GetSceneryManager()->GetTreeDirectory());
            for (_LtEntity *kind :
                 scenery.empty() ? std::vector<_LtEntity *>{} : LfEntityChildren(scenery.back())) {
                _rclickmenu *records = nullptr;
                const unsigned count = ZurenderBuildArchiveMenu(&records, kind);
                out += "; " + LfEntityName(kind) + " items";
                for (unsigned i = 0; i < count; ++i)
                    if (records[i].item.fType != LtMenuItemInfo::kTypeSeparator)
                        out += " " + std::to_string(records[i].item.wID);
            }
            out += IsFile(Utf8(user) + "/*USER*.rla") ? "; user archive" : "; no user archive";
            delete bar;
            out += " | after " + std::to_string(ZurenderGetMenuArchives().repository == nullptr);
        }
        LfApp()->SetCallBackHandler(nullptr);
        ZurenderWidgetsTerminate();
        LfTerminate();
        return out;
    });
    EXPECT_EQ(
        text,
        "repository 1 managers 1; materials [Material Templates,Stock Materials,My Materials,] 1 items "
        "3 2 5 4 6 20; lights [Stock Lighting,My Lighting,] 1 items 3 2 5 4 6 27 20; scenery [Stock "
        "Scenery,My Backgrounds,] 1 items 3 2 5 6; render [Stock Render Styles,My Render Styles,] 1 "
        "items 3 2 5 4 6; Foregrounds items 3 2 5 4; Backgrounds items 3 2 5 4; user archive | after 1");
}

// Made while hidden and shown later, as tarnwick's View menu shows it: the
// sheet fills the bar's frame and every page lies below the tabs, inside
// the tab control, so the tabs can be seen and clicked; the buttons and the
// progress bar under it are whole, and the rules list has room.
TEST(ZurenderDialogBarTest, ShownTheSheetFillsTheFrameAndThePagesLieBelowTheTabs)
{
    const std::string text = RuleWorld::Run([] {
        StartQt();
        if (LfInitialise(6) != 0)
            return std::string("no framework");
        PassingHost host;
        LfApp()->SetCallBackHandler(&host);
        std::string out;
        {
            RuleWorld world;
            world.AddMaterials({"A"});
            QMainWindow frame;
            frame.resize(1024, 768);
            ZurenderDialogBar *bar = ZurenderDialogBar::Create(&frame, 0xE900, &world.kernel, nullptr);
            if (!bar)
                return std::string("no bar");
            frame.show();
            bar->show();
            QApplication::processEvents();
            ZurenderPropertySheet *sheet = bar->GetSheet();
            QTabWidget *tabs = sheet->GetTabControl();
            const QWidget *tabBar = reinterpret_cast<const QWidget *>(tabs->tabBar());
            out += "fills " + std::to_string(sheet->geometry() == sheet->parentWidget()->rect());
            for (int i = 0; i < 6; ++i) {
                sheet->SetActivePage(i);
                QWidget *page = sheet->GetPage(i);
                const QRect place(page->mapTo(sheet, QPoint(0, 0)), page->size());
                const QRect bar_place(tabBar->mapTo(sheet, QPoint(0, 0)), tabBar->size());
                out += " " + std::to_string(i) + ":" +
                       std::to_string(page->isVisible() && place.top() >= bar_place.bottom() &&
                                      tabs->geometry().contains(place));
            }
            // The row under the sheet keeps its height, lies inside the
            // bar and below the sheet; the sheet shows no dialog buttons;
            // the rules page's list has room.
            out += "; row";
            const QWidget *client = bar->GetRenderButton()->parentWidget();
            const QRect sheetPlace(sheet->mapTo(client, QPoint(0, 0)), sheet->size());
            for (const QWidget *w : {static_cast<const QWidget *>(bar->GetRenderButton()),
                                     static_cast<const QWidget *>(bar->GetClearButton()),
                                     static_cast<const QWidget *>(bar->GetEditorsButton()),
                                     static_cast<const QWidget *>(bar->GetProgressBar())})
                out += " " + std::to_string(w->height() >= 22 && client->rect().contains(w->geometry()) &&
                                            w->geometry().top() >= sheetPlace.bottom());
            int shownButtons = 0;
            for (QPushButton *button : sheet->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
                shownButtons += button->isVisible();
            out += "; sheet buttons " + std::to_string(shownButtons);
            sheet->SetActivePage(5);
            QApplication::processEvents();
            const auto *rules = dynamic_cast<ZurenderRulesPage *>(sheet->GetPage(5));
            out += "; rules list " + std::to_string(rules && rules->List()->height() > 60);
            delete bar;
        }
        LfApp()->SetCallBackHandler(nullptr);
        LfTerminate();
        return out;
    });
    EXPECT_EQ(text, "fills 1 0:1 1:1 2:1 3:1 4:1 5:1; row 1 1 1 1; sheet buttons 0; rules list 1");
}
