// The bar's material page over a real review: a list entry opens the edit
// dialog on the document's material (confirming the one in the editor
// first), a library material is added under a name of its own when the
// document holds its name (one undo step) and edited, and deleting an
// entry whose material is assigned removes the entry.
#include "MaterialDialogTestWorld.h"

#include "panels/ZurenderListCtrl.h"
#include "panels/ZurenderMaterialEditDialog.h"
#include "panels/ZurenderMaterialManager.h"
#include "panels/ZurenderPropertySheet.h"

#include "Utils/LcGuiWaitScope.h"
#include "panels/ZurenderPreviewManager.h"
#include "resource/LcUResource.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include <gtest/gtest.h>

#include <string>

using namespace matdlgtest;

namespace
{
// The document's material names in list order.
std::string Names(RuleWorld &world)
{
    const LcOwVistrelElement *e = LcOwVistrelElement::Get(static_cast<const LcOpState *>(&world.kernel));
    std::string text;
    for (int i = 0; e && i < e->GetNumMaterials(); ++i)
        text += (text.empty() ? "" : ",") + Utf8(e->GetMaterial(i)->GetWideName());
    return "[" + text + "]";
}
} // namespace

TEST(ZurenderMaterialManager, ALibraryMaterialIsAddedUnderAFreeNameAsOneStepAndEdited)
{
    const std::string text = RunDialogWorld([](RuleWorld &world) {
        world.AddMaterials({"Brick", "Brick (1)"});
        LcUResource::AddString("lcowvistrel_res_2", ruletest::Wide(ruletest::U16("Add Material")));
        LcUSysRegistry::SetBoolean("Vistrel", "Use Preview", 1, kRegistryMode);
        ZurenderMaterialManager manager;
        manager.SetState(&world.kernel);
        std::string out;
        for (const char *name : {"Brick", "Slate"}) {
            _LtEntity *library = vistreltest::MaterialEntity(name, 0.5, 0, 0);
            const std::string added = manager.EditArchiveMaterial(library);
            LiEntityDestroy(library);
            ZurenderMaterialEditDialog *dialog = manager.PeekEditDialog();
            out += std::string(name) + ": " + added + " " + Names(world) + " red " +
                   DocumentRed(world, added.c_str()) + " step " + NextUndo(world) + " editing " +
                   (dialog ? dialog->GetName() : "-") + " shown " +
                   std::to_string(dialog && dialog->isVisible()) + "; ";
        }
        world.kernel.Undo();
        out += "undo " + Names(world);
        manager.PeekEditDialog()->HideAndForget();
        return out;
    });
    EXPECT_EQ(
        text,
        "Brick: Brick (2) [Brick,Brick (1),Brick (2)] red 0.5 step Add Material editing Brick (2) shown 1; "
        "Slate: Slate [Brick,Brick (1),Brick (2),Slate] red 0.5 step Add Material editing Slate shown 1; "
        "undo [Brick,Brick (1),Brick (2)]");
}

// A list entry opens the editor on the document's material; the material
// still in the editor is confirmed first.
TEST(ZurenderMaterialManager, AListEntryOpensTheEditorAndConfirmsTheMaterialBefore)
{
    const std::string text = RunDialogWorld([](RuleWorld &world) {
        world.AddMaterials({"A", "B"});
        LcUSysRegistry::SetBoolean("Vistrel", "Use Preview", 1, kRegistryMode);
        ZurenderMaterialManager manager;
        manager.SetState(&world.kernel);
        ZurenderPropertySheet sheet(&world.kernel, nullptr, nullptr, nullptr);
        sheet.SetMaterialManager(&manager);
        sheet.RefreshMaterialList(0);
        std::string out;
        manager.OnSetEntity(manager.GetList().FindByName("A"), nullptr);
        ZurenderMaterialEditDialog *dialog = manager.PeekEditDialog();
        if (!dialog)
            return std::string("no dialog");
        out += "editing " + dialog->GetName() + " copy " +
               std::to_string(dialog->GetEditedMaterial() != DocumentMaterial(world, "A"));
        SetRed(dialog->GetEditedMaterial(), 0.25);
        dialog->OnMaterialChanged(0);
        out += " | A before " + DocumentRed(world, "A");
        manager.OnSetEntity(manager.GetList().FindByName("B"), nullptr);
        out += " | editing " + dialog->GetName() + " A " + DocumentRed(world, "A");
        // Anything but a material is left alone.
        out += " | directory " +
               std::to_string(manager.OnSetEntity(manager.GetList().GetDirectory(), nullptr)) + " editing " +
               dialog->GetName();
        dialog->HideAndForget();
        manager.GetList().SetContext(nullptr, nullptr, nullptr);
        return out;
    });
    EXPECT_EQ(text, "editing A copy 1 | A before 1 | editing B A 0.25 | directory 0 editing B");
}

// Deleting an entry reads its name while it is whole; an entry whose
// material is assigned to model items goes from the list by name too.
TEST(ZurenderMaterialManager, DeletingAnAssignedMaterialRemovesItsEntry)
{
    const std::string text = RunDialogWorld([](RuleWorld &world) {
        world.AddMaterials({"A", "B"});
        LcOwVistrelElement::DeltaAddMapping(&world.kernel, "A", world.Link("x"));
        ZurenderMaterialManager manager;
        manager.SetState(&world.kernel);
        ZurenderPropertySheet sheet(&world.kernel, nullptr, nullptr, nullptr);
        sheet.SetMaterialManager(&manager);
        sheet.RefreshMaterialList(0);
        ZurenderListCtrl &list = manager.GetList();
        std::string out = "entries " + std::to_string(list.GetEntryCount());
        for (const char *name : {"A", "B"}) {
            const unsigned answer = manager.OnDeleteEntity(list.FindByName(name));
            out += std::string(" | ") + name + " " + std::to_string(answer) + " entries " +
                   std::to_string(list.GetEntryCount()) + " has " + std::to_string(list.HasName(name));
        }
        // Nothing selected: refused.
        out += " | none " + std::to_string(manager.OnDeleteEntity(nullptr));
        list.SetContext(nullptr, nullptr, nullptr);
        return out;
    });
    EXPECT_EQ(text, "entries 2 | A 0 entries 1 has 0 | B 0 entries 0 has 0 | none 2");
}


// The list shows the kit session's material directory; without one the
// page's container is not made and says why.
TEST(ZurenderMaterialManager, TheListNeedsTheSessionsMaterialDirectory)
{
    const std::string text = RunDialogWorld([](RuleWorld &world) {
        QWidget page;
        page.resize(400, 300);
        std::string out;
        {
            ZurenderMaterialManager manager;
            manager.SetState(&world.kernel);
            const unsigned made = manager.Create(&page, "", ZurenderManager::kWidgetStyle);
            out += "without: " + std::to_string((made & 0x40000002) == 0x40000002) + " window " +
                   std::to_string(manager.HasWindow());
        }
        {
            world.AddMaterials({"A"});
            ZurenderMaterialManager manager;
            manager.SetState(&world.kernel);
            ZurenderPropertySheet sheet(&world.kernel, nullptr, nullptr, nullptr);
            sheet.SetMaterialManager(&manager);
            const unsigned made = manager.Create(&page, "", ZurenderManager::kWidgetStyle);
            out += " | with: " + std::to_string(made) + " window " + std::to_string(manager.HasWindow()) +
                   " directory " + std::to_string(manager.GetList().GetDirectory() != nullptr);
            manager.DestroyWidgets();
            manager.GetList().SetContext(nullptr, nullptr, nullptr);
        }
        return out;
    });
    EXPECT_EQ(text, "without: 1 window 0 | with: 0 window 1 directory 1");
}

// The list's refresh gives the entry and the document's material their
// thumbnail. A list entry's new thumbnail goes onto the document's material
// as a copy of its own; another change, or an entry without a picture,
// copies nothing.
TEST(ZurenderMaterialManager, ARegeneratedThumbnailGoesOntoTheDocumentsMaterial)
{
    const std::string text = RunDialogWorld([](RuleWorld &world) {
        world.AddMaterials({"A"});
        ZurenderMaterialManager manager;
        manager.SetState(&world.kernel);
        ZurenderPropertySheet sheet(&world.kernel, nullptr, nullptr, nullptr);
        sheet.SetMaterialManager(&manager);
        sheet.RefreshMaterialList(0);
        _LtEntity *entry = manager.GetList().FindByName("A");
        const auto image = [](_LtEntity *entity) {
            LtData value{};
            return entity &&
                           !(LiEntityGetVariable(entity, ZurenderMaterialManager::kImageVariable, &value) & 2)
                       ? value.value.ptr
                       : nullptr;
        };
        std::string out = "before " + std::to_string(image(entry) != nullptr) + " " +
                          std::to_string(image(DocumentMaterial(world, "A")) != nullptr);
        // Both pictures dropped: the entry has none to give.
        const LtData none = RlDataPointer(nullptr);
        for (_LtEntity *e : {entry, DocumentMaterial(world, "A")})
            LiEntitySetVariable(e, ZurenderMaterialManager::kImageVariable, &none);
        manager.OnEntityChanged(entry, ZurenderMaterialManager::kImageChanged);
        out += " | no picture " + std::to_string(image(DocumentMaterial(world, "A")) != nullptr);
        {
            LcGuiWaitScope waiting;
            manager.GetList().RegenerateImage("A");
        }
        ZurenderPreviewManager::StopRenderer();
        manager.OnEntityChanged(entry, 2);
        out += " | renamed " + std::to_string(image(DocumentMaterial(world, "A")) != nullptr);
        manager.OnEntityChanged(entry, ZurenderMaterialManager::kImageChanged);
        void *copied = image(DocumentMaterial(world, "A"));
        out += " | regenerated " + std::to_string(image(entry) != nullptr) + " copied " +
               std::to_string(copied != nullptr && copied != image(entry));
        manager.GetList().SetContext(nullptr, nullptr, nullptr);
        return out;
    });
    EXPECT_EQ(text, "before 1 1 | no picture 0 | renamed 0 | regenerated 1 copied 1");
}
