// The pages' right-click menus over a real kernel: which commands the
// material list and the material archive tree offer for what is selected
// (an archive material the document already has is neither added nor
// assigned again), the records' form, and the assignments the commands
// make and remove; the common archive items and the light items over a
// real archive repository of files the kit wrote, read back through the
// kit's reader.
#include "../rules/RuleTestWorld.h"
#include "../element/ModuleElementsTestRun.h"
#include "ArchiveTestKit.h"

#include "lishader.h"
#include "sn_api.h"

#include "camera/LcNvCamera.h"
#include "element/LcOwLightsElement.h"
#include "kernel/LcOpKernel.h"
#include "light/LcOaLight.h"
#include "Utils/LfEntityHelpers.h"
#include "panels/ZurenderArchiveRepository.h"
#include "partition/LcOaPartition.h"
#include "panels/ZurenderContextMenus.h"
#include "panels/ZurenderListCtrl.h"
#include "panels/ZurenderMaterialLibrary.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace ruletest;

namespace
{
_LtEntityMask *const kEvery = reinterpret_cast<_LtEntityMask *>(5);

// The commands of the records, a separator as "|", a greyed item (for the
// entity the menu is for) marked "g", a record without its command or
// label marked "!".
std::string Commands(_rclickmenu *records, unsigned count, _LtEntity *selected = nullptr)
{
    std::string text;
    _LtEntityRef reference{};
    reference.entity = selected;
    for (unsigned i = 0; i < count; ++i) {
        const LtMenuItemInfo &item = records[i].item;
        if (item.fType == LtMenuItemInfo::kTypeSeparator)
            text += item.wID == 1 && item.fState == 3 ? "|" : "?";
        else
            text += std::to_string(item.wID) +
                    (item.cch == std::strlen(item.dwTypeData) && item.cch && records[i].select ? "" : "!") +
                    (records[i].enable && records[i].enable(int(item.wID), &reference, nullptr) ? "g" : "");
        text += " ";
    }
    return text;
}

std::string MaterialListMenu(LcOpState *state, _LtEntity *selected)
{
    _rclickmenu *records = nullptr;
    const unsigned count = ZurenderBuildMaterialListMenu(&records, state, selected);
    return Commands(records, count);
}

std::string ArchiveMenu(LcOpState *state, ZurenderListCtrl *list, _LtEntity *selected)
{
    _rclickmenu *records = nullptr;
    const unsigned count = ZurenderBuildMaterialArchiveMenu(&records, state, list, selected);
    return Commands(records, count, selected);
}
} // namespace

TEST(ZurenderContextMenusTest, TheMaterialMenusOfferWhatTheSelectionAllows)
{
    const std::string text = RuleWorld::Run([] {
        RuleWorld world;
        world.AddMaterials({"A", "B"});
        _LtEntity *directory = LiEntityCreateDirectory("list", kEvery);
        ZurenderListCtrl list;
        list.SetContext(nullptr, nullptr, directory);
        list.PutEntity(MaterialEntity("A", 1, 0, 0));
        _LtEntity *a = list.FindByName("A");
        std::string out;
        out += "nothing [" + MaterialListMenu(&world.kernel, nullptr) + "]\n";
        out += "A [" + MaterialListMenu(&world.kernel, a) + "]\n";
        world.Select({"x"});
        out += "A, x selected [" + MaterialListMenu(&world.kernel, a) + "]\n";
        LcOwVistrelElement::DeltaAddMapping(&world.kernel, "A", world.Link("x"));
        out += "A on x [" + MaterialListMenu(&world.kernel, a) + "]\n";
        // A document without the module's element: nothing to remove,
        // select or save.
        LcOpKernel bare;
        out += "no element [" + MaterialListMenu(&bare, a) + "]\n";
        // The archive tree: a material the list has, one it has not, a
        // light.
        _LtEntity *inDocument = MaterialEntity("A", 0, 1, 0);
        _LtEntity *fresh = MaterialEntity("Z", 0, 0, 1);
        _LtEntity *light = LiEntityCreateLight("lamp", LiShaderCreate(0x50008, "point"));
        out += "archive A [" + ArchiveMenu(&world.kernel, &list, inDocument) + "]\n";
        out += "archive Z [" + ArchiveMenu(&world.kernel, &list, fresh) + "]\n";
        out += "archive lamp [" + ArchiveMenu(&world.kernel, &list, light) + "]\n";
        world.Select({});
        out += "archive Z, nothing selected [" + ArchiveMenu(&world.kernel, &list, fresh) + "]\n";
        // Save is offered once a save-as saved, and no more after another
        // document was opened.
        const char *scratch = std::getenv("XDG_CACHE_HOME");
        mkdir(scratch, 0700);
        const std::string library = std::string(scratch) + "/mine.tkp";
        ZurenderMaterialLibrary::SaveAs(&world.kernel, nullptr);
        out += "save-as cancelled [" + MaterialListMenu(&world.kernel, a) + "]\n";
        out += "saved as " + std::to_string(ZurenderMaterialLibrary::SaveAs(&world.kernel, &library));
        out += " [" + MaterialListMenu(&world.kernel, a) + "]\n";
        ZurenderMaterialLibrary::ClearCurrentLibraryFile();
        out += "another document [" + MaterialListMenu(&world.kernel, a) + "]\n";
        // The light list: a new light always, edit for a selected light,
        // aimed or not.
        ZurenderListCtrl lights;
        _LtEntity *lightDirectory = LiEntityCreateDirectory("lights", kEvery);
        lights.SetContext(nullptr, nullptr, lightDirectory);
        _rclickmenu *records = nullptr;
        unsigned count = ZurenderBuildLightListMenu(&records, &lights, nullptr);
        out += "no lights [" + Commands(records, count) + "]";
        lights.PutCopy(light);
        count = ZurenderBuildLightListMenu(&records, &lights, lights.FindByName("lamp"));
        out += " lamp [" + Commands(records, count) + "]";
        count = ZurenderBuildLightListMenu(&records, &lights, nullptr);
        out += " none selected [" + Commands(records, count) + "]";
        LiEntityDestroy(lightDirectory);
        for (_LtEntity *e : {inDocument, fresh, light, directory})
            LiEntityDestroy(e);
        return out;
    });
    EXPECT_EQ(text, "nothing [| 15 | 20 ]\n"
                    "A [| 15 16 17 19 21 | 20 ]\n"
                    "A, x selected [| 8 22 | 15 16 17 19 21 | 20 ]\n"
                    "A on x [| 8 22 9 10 | 11 | 15 16 17 19 21 | 20 ]\n"
                    "no element [| 15 | 20 ]\n"
                    "archive A [| 3 2 5g | 14 | 20 ]\n"
                    "archive Z [| 3 2 5g | 14 | 12 | 8 22 | 20 ]\n"
                    "archive lamp [| 3 2 5g | 20 ]\n"
                    "archive Z, nothing selected [| 3 2 5g | 14 | 12 | 20 ]\n"
                    "save-as cancelled [| 10 | 11 | 15 16 17 19 21 | 20 ]\n"
                    "saved as 0 [| 10 | 11 | 15 16 17 18 19 21 | 20 ]\n"
                    "another document [| 10 | 11 | 15 16 17 19 21 | 20 ]\n"
                    "no lights [| 23 | 20 ] lamp [| 23 | 14 26 | 21 | 20 ] none selected [| 23 | 21 | 20 ]");
}

TEST(ZurenderContextMenusTest, AssignmentsGoToPathsOrNodesAndComeOffEverywhere)
{
    const std::string text = RuleWorld::Run([] {
        RuleWorld world;
        world.AddMaterials({"A", "B"});
        std::string out;
        LcOpSelection none;
        out += "empty " + std::to_string(ZurenderAssignMaterialToSelection(&world.kernel, "A", &none, 0));
        LcOpSelection two;
        two.AddPath(world.Link("x"));
        two.AddPath(world.Link("s1"));
        out += " paths " + std::to_string(ZurenderAssignMaterialToSelection(&world.kernel, "A", &two, 0));
        out += " [" + world.Assignments() + "]";
        LcOpSelection shared;
        shared.AddPath(world.Link("s2"));
        ZurenderAssignMaterialToSelection(&world.kernel, "B", &shared, 1);
        out += " node [" + world.Assignments() + "]";
        out += " removed " + std::to_string(ZurenderRemoveMaterialEverywhere(&world.kernel, "A"));
        out += " [" + world.Assignments() + "]";
        out += " unknown " + std::to_string(ZurenderRemoveMaterialEverywhere(&world.kernel, "Nowhere"));
        out += " null " + std::to_string(ZurenderAssignMaterialToSelection(nullptr, "A", &two, 0));
        return out;
    });
    EXPECT_EQ(text, "empty 0 paths 1 [s1>A x>A] node [s*>B s1>A x>A] removed 2 [s*>B] unknown 0 null 0");
}

namespace
{
// The questions asked, answered with a fixed answer.
std::vector<std::string> g_questions;
int g_answer = 0;
int Answer(const char *text, int, int, int)
{
    g_questions.push_back(text ? text : "");
    return g_answer;
}
} // namespace

// Removing the list's material from the selected items: a path's own
// assignment goes at once; an item that has the material through its node
// asks once however many such items are selected, and the answer decides
// for all of them; cancel removes nothing, not even the path assignments.
TEST(ZurenderContextMenusTest, RemovingFromTheSelectionAsksOnceForNodeAssignments)
{
    struct Case
    {
        const char *name;
        int answer;
        std::vector<std::string> selected;
    };
    const Case cases[] = {
        {"yes", 10, {"x", "s1", "s2"}}, {"no", 6, {"x", "s1", "s2"}}, {"cancel", 3, {"x", "s1", "s2"}},
        {"paths only", 3, {"x"}},       {"other material", 3, {"y"}},
    };
    std::string all;
    for (const Case &c : cases) {
        all += RuleWorld::Run([&] {
            RuleWorld world;
            world.AddMaterials({"A%d", "B"});
            LcOpSelection instances;
            instances.AddPath(world.Link("s1"));
            ZurenderAssignMaterialToSelection(&world.kernel, "A%d", &instances, 1);
            LcOpSelection x;
            x.AddPath(world.Link("x"));
            ZurenderAssignMaterialToSelection(&world.kernel, "A%d", &x, 0);
            LcOpSelection y;
            y.AddPath(world.Link("y"));
            ZurenderAssignMaterialToSelection(&world.kernel, "B", &y, 0);
            world.Select(c.selected);
            g_questions.clear();
            g_answer = c.answer;
            LcUError::SetMessageBoxFuncMbcs(&Answer);
            const int edits = world.kernel.m_edits;
            const int removed = ZurenderRemoveMaterialFromSelection(&world.kernel, "A%d");
            std::string out = std::string(c.name) + ": " + std::to_string(removed) + " edits " +
                              std::to_string(world.kernel.m_edits - edits) + " asked " +
                              std::to_string(g_questions.size());
            // The name is put into the question whole and never read as a
            // format.
            if (!g_questions.empty())
                out += g_questions[0].find("A%d") != std::string::npos ? " named" : " unnamed";
            out += " [" + world.Assignments() + "]\n";
            LcUError::SetMessageBoxFuncMbcs(nullptr);
            return out;
        });
    }
    EXPECT_EQ(all, "yes: 2 edits 1 asked 1 named [y>B]\n"
                   "no: 1 edits 1 asked 1 named [s*>A%d y>B]\n"
                   "cancel: -1 edits 0 asked 1 named [s*>A%d x>A%d y>B]\n"
                   "paths only: 1 edits 1 asked 0 [s*>A%d y>B]\n"
                   "other material: 0 edits 0 asked 0 [s*>A%d x>A%d y>B]\n");
}

// Selecting the items of a material selects exactly its paths and every
// instance of its nodes, replacing what was selected, in one edit.
TEST(ZurenderContextMenusTest, SelectingTheItemsOfAMaterialReplacesTheSelection)
{
    const std::string text = RuleWorld::Run([] {
        RuleWorld world;
        world.AddMaterials({"A", "B", "C"});
        LcOpSelection instances;
        instances.AddPath(world.Link("s2"));
        ZurenderAssignMaterialToSelection(&world.kernel, "A", &instances, 1);
        LcOpSelection x;
        x.AddPath(world.Link("x"));
        ZurenderAssignMaterialToSelection(&world.kernel, "A", &x, 0);
        ZurenderAssignMaterialToSelection(&world.kernel, "B", &instances, 0);
        std::string out;
        for (const char *name : {"A", "B", "C", "Nowhere"}) {
            world.Select({"y", "g"});
            const int edits = world.kernel.m_edits;
            const int selected = ZurenderSelectItemsOfMaterial(&world.kernel, name);
            const LcOpSelection *now = world.kernel.GetSelection();
            std::vector<std::string> labels;
            for (int i = 0; now && i < now->GetNumPaths(); ++i)
                for (const char *label : {"x", "y", "s1", "s2", "g"})
                    if (now->GetPath(i) == world.Link(label))
                        labels.push_back(label);
            std::sort(labels.begin(), labels.end());
            out += std::string(name) + " " + std::to_string(selected) + " edits " +
                   std::to_string(world.kernel.m_edits - edits) + " [";
            for (const std::string &label : labels)
                out += label + " ";
            out += "] ";
        }
        out += "no state " + std::to_string(ZurenderSelectItemsOfMaterial(nullptr, "A"));
        return out;
    });
    EXPECT_EQ(text,
              "A 3 edits 1 [s1 s2 x ] B 1 edits 1 [s2 ] C 0 edits 1 [] Nowhere 0 edits 1 [] no state -1");
}

// Editing an archive material puts a copy into the list; a name the list
// has already gives the copy the next free name, and a long name stays
// whole.
TEST(ZurenderContextMenusTest, EditingAnArchiveMaterialTakesAUniquelyNamedCopy)
{
    const std::string text = RuleWorld::Run([] {
        RuleWorld world;
        _LtEntity *directory = LiEntityCreateDirectory("list", kEvery);
        ZurenderListCtrl list;
        list.SetContext(nullptr, nullptr, directory);
        list.PutEntity(MaterialEntity("A", 1, 0, 0));
        const std::string longName(300, 'm');
        _LtEntity *archiveA = MaterialEntity("A", 0, 1, 0);
        _LtEntity *archiveLong = MaterialEntity(longName.c_str(), 0, 0, 1);
        std::string out;
        const int edits = world.kernel.m_edits;
        out += ZurenderAddArchiveMaterialCopy(&world.kernel, &list, archiveA) + " ";
        out += ZurenderAddArchiveMaterialCopy(&world.kernel, &list, archiveA) + " ";
        const std::string copied = ZurenderAddArchiveMaterialCopy(&world.kernel, &list, archiveLong);
        out += copied == longName ? "long whole " : "long cut " + std::to_string(copied.size()) + " ";
        out += "none [" + ZurenderAddArchiveMaterialCopy(&world.kernel, &list, nullptr) + "] ";
        out += "entries " + std::to_string(list.GetEntryCount()) + " edits " +
               std::to_string(world.kernel.m_edits - edits);
        // The copies are the list's own entities.
        out += list.FindByName("A (2)") && list.FindByName("A (2)") != archiveA ? " copied" : " not copied";
        for (_LtEntity *e : {archiveA, archiveLong, directory})
            LiEntityDestroy(e);
        return out;
    });
    EXPECT_EQ(text, "A (2) A (3) long whole none [] entries 4 edits 3 copied");
}

namespace
{
_LtEntity *Child(_LtEntity *entity, const std::string &name)
{
    for (_LtEntity *child : archivetest::Children(entity))
        if (ZurenderArchiveFilter::Name(child) == name)
            return child;
    return nullptr;
}

std::string ArchiveItems(_LtEntity *selected)
{
    _rclickmenu *records = nullptr;
    const unsigned count = ZurenderBuildArchiveMenu(&records, selected);
    return Commands(records, count, selected);
}

std::string LightArchiveItems(_LtEntity *selected)
{
    _rclickmenu *records = nullptr;
    const unsigned count = ZurenderBuildLightArchiveMenu(&records, selected);
    return Commands(records, count, selected);
}

void Choose(void (*command)(int, _LtEntityRef *, void *), int number, _LtEntity *entity)
{
    _LtEntityRef reference{};
    reference.entity = entity;
    command(number, &reference, nullptr);
}
} // namespace

// The common archive items over a repository of a writable archive of the
// user's and a read-only stock one: new folder only where the root archive
// may be written (also on a tree's entry of the writable archive, which
// stands for its folder, after a change to that folder too), delete only
// for an archive with a file of its own, save greyed until an archive
// changed. The commands work on the real files: a
// new folder and a light studio are saved and read back, a read-only
// archive gets neither, and a deleted archive's file is gone for good.
TEST(ZurenderContextMenusTest, ArchiveItemsFollowTheArchivesAndChangeTheirFiles)
{
    using namespace archivetest;
    using F = ZurenderArchiveFilter;
    const std::string text = RunWithArchives([](const Folders &f) {
        Boxes boxes;
        const std::string mine = f.user + "/mine.rla";
        if (!StockArchive(mine, "Mine") || !StockArchive(f.library + "/stock.rla", "Stock"))
            return std::string("no archives");
        chmod((f.library + "/stock.rla").c_str(), 0444);
        boxes.Install();
        std::string out;
        {
            ZurenderArchiveRepository repository;
            _LtEntity *r = repository.BuildRepository();
            static constexpr int kMaterials[] = {F::eMATERIAL};
            _LtEntity *materials = Directory("materials");
            repository.FillArchiveDirectory(kMaterials, 1, materials);
            // The light tree's entries: a writable archive's is a reference
            // to its folder, through which the menu adds into the archive.
            static constexpr int kLights[] = {F::eLIGHTING};
            _LtEntity *lights = Directory("lights");
            repository.FillArchiveDirectory(kLights, 1, lights);
            ZurenderMenuArchives archives;
            archives.repository = &repository;
            archives.materials = materials;
            ZurenderSetMenuArchives(archives);
            _LtEntity *mineArchive = Child(r, "Mine"), *stockArchive = Child(r, "Stock");
            out += "modified at start " + std::to_string(repository.AnyArchiveModified()) + "\n";
            _LtEntity *mineLights = ZurenderFindFilterRoot(mineArchive, F::eLIGHTING);
            _LtEntity *stockLights = ZurenderFindFilterRoot(stockArchive, F::eLIGHTING);
            _LtEntity *stockMaterials = ZurenderFindFilterRoot(stockArchive, F::eMATERIAL);
            struct Row
            {
                const char *name;
                _LtEntity *entity;
            };
            for (const Row &row : {Row{"Mine", mineArchive}, Row{"Mine entry", Child(materials, "Mine")},
                                   Row{"Mine lights", mineLights}, Row{"Stock", stockArchive},
                                   Row{"Stock entry", Child(materials, "Stock")},
                                   Row{"Stock lights", stockLights}, Row{"nothing", nullptr}})
                out += std::string(row.name) + " [" + ArchiveItems(row.entity) + "]\n";
            for (const Row &row :
                 {Row{"light tree Mine lights", mineLights},
                  Row{"light tree Mine entry", Child(lights, "Mine")},
                  Row{"light tree Stock entry", Child(lights, "Stock")},
                  Row{"light tree Lamp", Child(mineLights, "Lamp")},
                  Row{"light tree Stock lights", stockLights}, Row{"light tree nothing", nullptr}})
                out += std::string(row.name) + " [" + LightArchiveItems(row.entity) + "]\n";
            // A new folder in the writable archive; none in the stock one.
            const std::size_t stockBefore = Children(stockMaterials).size();
            // Twice: the second folder may not take the first one's name.
            for (int i = 0; i < 2; ++i)
                Choose(&ZurenderArchiveCommand, eZR_NEW_FOLDER,
                       ZurenderFindFilterRoot(mineArchive, F::eMATERIAL));
            // Through the tree's entry: into the archive's folder.
            Choose(&ZurenderArchiveCommand, eZR_NEW_FOLDER, Child(materials, "Mine"));
            Choose(&ZurenderArchiveCommand, eZR_NEW_FOLDER, stockMaterials);
            Choose(&ZurenderArchiveCommand, eZR_NEW_FOLDER, Child(materials, "Stock"));
            Choose(&ZurenderArchiveCommand, eZR_NEW_FOLDER, stockArchive);
            out += "stock archive +" + std::to_string(Children(stockArchive).size() - 4) + " ";
            out += "stock folders +" + std::to_string(Children(stockMaterials).size() - stockBefore);
            out += " studio in stock " +
                   std::string(ZurenderNewLightStudio(nullptr, stockLights) ? "made" : "refused");
            out += " studio in mine " +
                   std::string(ZurenderNewLightStudio(nullptr, mineLights) ? "made" : "refused");
            out += " through its entry " +
                   std::string(ZurenderNewLightStudio(nullptr, Child(lights, "Mine")) ? "made" : "refused");
            out += " through the stock entry " +
                   std::string(ZurenderNewLightStudio(nullptr, Child(lights, "Stock")) ? "made" : "refused");
            out += " after change [" + ArchiveItems(mineArchive) + "]";
            Choose(&ZurenderArchiveCommand, eZR_SAVE_ARCHIVES, nullptr);
            out += " saved, modified " + std::to_string(repository.AnyArchiveModified()) + " [" +
                   ArchiveItems(mineArchive) + "]\n";
            ZurenderSetMenuArchives({});
            LiEntityDestroy(materials);
            LiEntityDestroy(lights);
        }
        LiEntityPurge(nullptr, 0);
        _LtEntity *again = LiEntityRestore(mine.c_str());
        out += "read back " + (again ? Shape(again, 3) : std::string("nothing")) + "\n";
        if (again)
            LiEntityDestroy(again);
        LiEntityPurge(nullptr, 0);
        {
            // Delete: asked, the file goes and the archive leaves the tree.
            // An archive whose file went missing meanwhile is still offered
            // for deleting, and deleting it asks once.
            const std::string gone = f.user + "/gone.rla";
            StockArchive(gone, "Gone");
            ZurenderArchiveRepository repository;
            _LtEntity *r = repository.BuildRepository();
            ZurenderMenuArchives archives;
            archives.repository = &repository;
            ZurenderSetMenuArchives(archives);
            unlink(gone.c_str());
            out += "missing [" + ArchiveItems(Child(r, "Gone")) + "]";
            boxes.answer = LcUError::eID_YES;
            Choose(&ZurenderArchiveCommand, eZR_DELETE_ARCHIVE, Child(r, "Gone"));
            out += " asked " + std::to_string(boxes.texts.size()) + "\n";
            Choose(&ZurenderArchiveCommand, eZR_DELETE_ARCHIVE, Child(r, "Stock"));
            boxes.answer = LcUError::eID_YES;
            Choose(&ZurenderArchiveCommand, eZR_DELETE_ARCHIVE, Child(r, "Mine"));
            out += std::string("deleted ") + (IsFile(mine) ? "kept" : "gone") + " [" + Shape(r, 1) + "]";
            Choose(&ZurenderArchiveCommand, eZR_SAVE_ARCHIVES, nullptr);
            out += IsFile(mine) ? " back" : " stays gone";
            ZurenderSetMenuArchives({});
        }
        LcOmMessageBox::SetScript({});
        return out;
    });
    EXPECT_EQ(text,
              "modified at start 1\n"
              "Mine [| 3 2 5 4 6 ]\n"
              "Mine entry [| 3 2 5 4 6 ]\n"
              "Mine lights [| 3 2 5 4 ]\n"
              "Stock [| 3 2 5 ]\n"
              "Stock entry [| 3 2 5 ]\n"
              "Stock lights [| 3 2 5 ]\n"
              "nothing [| 3 2 5 ]\n"
              "light tree Mine lights [| 3 2 5 4 | 27 | 20 ]\n"
              "light tree Mine entry [| 3 2 5 4 6 | 27 | 20 ]\n"
              "light tree Stock entry [| 3 2 5 | 20 ]\n"
              "light tree Lamp [| 3 2 5 4 24 | 14 | 20 ]\n"
              "light tree Stock lights [| 3 2 5 | 20 ]\n"
              "light tree nothing []\n"
              "stock archive +0 stock folders +0 studio in stock refused studio in mine made through its "
              "entry made through the stock entry refused after change [| 3 2 5 4 6 ] saved, modified 0 "
              "[| 3 2 5g 4 6 ]\n"
              "read back Mine{#lcow_render_style{Photo{}},#lcow_background{Sky{}},#lcow_lighting{User "
              "Light Studio (2){},User Light Studio{},Lamp{}},#lcow_material{New Folder (3){},New Folder "
              "(2){},New Folder{},"
              "Steel{$Colour,$Reflectance,$Transparency,$Displacement},"
              "Oak{$Colour,$Reflectance,$Transparency,$Displacement}}}\n"
              "missing [| 3 2 5g 4 6 ] asked 1\n"
              "deleted gone [repository{Gone,Stock}] stays gone");
}

// A new light studio in a writable archive folder holds a copy of each of
// the document's lights, leaves the document's lights as they were, and is
// in the archive's file once saved.
TEST(ZurenderContextMenusTest, ANewLightStudioHoldsACopyOfEachDocumentLight)
{
    using namespace archivetest;
    using F = ZurenderArchiveFilter;
    const std::string text = RunWithArchives([](const Folders &f) {
        const std::string mine = f.user + "/mine.rla";
        if (!StockArchive(mine, "Mine"))
            return std::string("no archive");
        LcOpKernel::Initialise();
        LcOaPartition::Initialise();
        LcOaLight::Initialise();
        LcOwLightsElement::Initialise();
        std::string out;
        {
            LcOpKernel kernel;
            LcOwLightsElement::DeltaAddLight(&kernel, W(u"Desk"), LiShaderCreate(0x50008, "spot"));
            LcOwLightsElement::DeltaAddLight(&kernel, W(u"Hall"), LiShaderCreate(0x50008, "point"));
            ZurenderArchiveRepository repository;
            _LtEntity *r = repository.BuildRepository();
            _LtEntity *folder = ZurenderFindFilterRoot(Child(r, "Mine"), F::eLIGHTING);
            _LtEntity *studio = ZurenderNewLightStudio(&kernel, folder);
            out += studio ? Shape(studio, 1) : std::string("no studio");
            const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(&kernel));
            out += " document " + std::to_string(lights ? lights->GetNum() : -1);
            out += " saved " + std::to_string(repository.SaveModifiedArchives(0));
        }
        LiEntityPurge(nullptr, 0);
        _LtEntity *again = LiEntityRestore(mine.c_str());
        out += " read back " +
               (again ? Shape(ZurenderFindFilterRoot(again, F::eLIGHTING), 2) : std::string("nothing"));
        if (again)
            LiEntityDestroy(again);
        LcOwLightsElement::Terminate();
        LcOaLight::Terminate();
        LcOaPartition::Terminate();
        LcOpKernel::Terminate();
        return out;
    });
    EXPECT_EQ(text, "User Light Studio{Hall,Desk} document 2 saved 1 read back "
                    "#lcow_lighting{User Light Studio{Hall,Desk},Lamp{}}");
}

// Aiming a light from the eye puts the document's light at the camera's
// eye, pointing along the view, its target ten units ahead, in one edit;
// a light the document lacks, one that cannot be aimed and a document
// without lights change nothing.
TEST(ZurenderContextMenusTest, AimingALightFromTheEyeFollowsTheCamera)
{
    const std::string text = RunWithElements([] {
        RuleKernel kernel;
        LcOwLightsElement::DeltaAddLight(&kernel, W(u"Desk"), LiShaderCreate(0x50008, "spot"));
        LcOwLightsElement::DeltaAddLight(&kernel, W(u"Sky"), LiShaderCreate(0x50008, "ambient"));
        const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(&kernel));
        if (!lights || lights->GetNum() != 2)
            return std::string("no lights");
        // Eye at (1, 2, 3), turned a quarter about +y: the view, -z, turns
        // to -x.
        LcNvCamera camera;
        camera.SetPosition(LcLPos3f(1, 2, 3));
        camera.SetRotation(LcLRotation3f(0, std::sqrt(0.5), 0, std::sqrt(0.5)));
        auto show = [&](LtNat32 variable) {
            LtData d{};
            if (LiEntityGetVariable(lights->Get(0), variable, &d) & 2)
                return std::string("-");
            // The kit answers the direction as the target less the
            // location: shown as a unit vector.
            double scale = 1;
            if (variable == 0x70800A)
                scale = std::sqrt(d.value.v[0] * d.value.v[0] + d.value.v[1] * d.value.v[1] +
                                  d.value.v[2] * d.value.v[2]);
            auto near = [&](double v) { return std::round(v / scale * 1e6) / 1e6 + 0.0; };
            char text[64];
            std::snprintf(text, sizeof text, "(%g %g %g)", near(d.value.v[0]), near(d.value.v[1]),
                          near(d.value.v[2]));
            return std::string(text);
        };
        std::string out;
        _LtEntity *desk = LiEntityCopy(lights->Get(0), nullptr);
        _LtEntity *sky = LiEntityCopy(lights->Get(1), nullptr);
        _LtEntity *other = LiEntityCreateLight("Other", LiShaderCreate(0x50008, "spot"));
        out += "aimable " + std::to_string(ZurenderIsAimableLight(desk)) +
               std::to_string(ZurenderIsAimableLight(sky));
        const int edits = kernel.m_edits;
        out += " desk " + std::to_string(ZurenderAimLightFromEye(&kernel, desk, camera));
        out += " edits " + std::to_string(kernel.m_edits - edits);
        lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(&kernel));
        out += " from " + show(0x708008) + " direction " + show(0x70800A) + " to " + show(0x708009);
        out += " sky " + std::to_string(ZurenderAimLightFromEye(&kernel, sky, camera));
        out += " other " + std::to_string(ZurenderAimLightFromEye(&kernel, other, camera));
        out += " no document " + std::to_string(ZurenderAimLightFromEye(nullptr, desk, camera));
        out += " edits " + std::to_string(kernel.m_edits - edits);
        for (_LtEntity *e : {desk, sky, other})
            LiEntityDestroy(e);
        return out;
    });
    EXPECT_EQ(text, "aimable 10 desk 1 edits 1 from (1 2 3) direction (-1 0 0) to (-9 2 3) sky 0 other 0 "
                    "no document 0 edits 1");
}

// Using an archive's light studio gives the kit session a copy of it, so
// that the archive's own studio stays the archive's; anything else leaves
// the session's studio as it was.
TEST(ZurenderContextMenusTest, UsingALightStudioGivesTheSessionACopy)
{
    const std::string text = RuleWorld::Run([] {
        _LtEntity *session = LiEntityCreateSession("menus", nullptr);
        _LtEntity *studio = LiEntityCreateLightStudio("Studio");
        _LtEntity *light = LiEntityCreateLight("Lamp", LiShaderCreate(0x50008, "point"));
        auto current = [&] {
            LtData held{};
            if ((LiEntityGetVariable(session, 0xC08806, &held) & 2) || !held.value.ptr)
                return std::string("none");
            _LtEntity *e = static_cast<_LtEntity *>(held.value.ptr);
            return LfEntityName(e) + (e == studio ? " itself" : " copy") + " type " +
                   std::to_string(LiEntityGetType(e, nullptr));
        };
        std::string out = current();
        for (_LtEntity *e : {light, studio, light}) {
            const int used = ZurenderUseLightStudio(session, e);
            out += " | " + LfEntityName(e) + " " + std::to_string(used) + " " + current();
        }
        out += " | no session " + std::to_string(ZurenderUseLightStudio(nullptr, studio));
        for (_LtEntity *e : {light, studio, session})
            LiEntityDestroy(e);
        return out;
    });
    EXPECT_EQ(text,
              "none | Lamp 0 none | Studio 1 Studio copy type 6 | Lamp 0 Studio copy type 6 | no session 0");
}
