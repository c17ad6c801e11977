// The material edit dialog over a real review: live edits with the preview
// off and their cancel back to the reference copy, OK and Apply as one undo
// step from the reference copy, the texture page only while the material
// has a texture space, the registry's "Use Preview" and "Entity Editor
// Level", and a continuous change the viewer cannot show in place.
#include "MaterialDialogTestWorld.h"

#include "DropZoneTestKit.h"

#include "panels/ZurenderMaterialEditDialog.h"
#include "panels/ZurenderMaterialEditManager.h"
#include "panels/ZurenderPreviewManager.h"
#include "panels/ZurenderTextureEditPage.h"

#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcMaterialScale.h"
#include "SubWidgets/LcEdit.h"
#include "resource/LcUResource.h"
#include "util/LcOwUtil.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace matdlgtest;
using Dialog = ZurenderMaterialEditDialog;

namespace
{
// A copy of the document's material, as the page hands it to the dialog.
_LtEntity *CopyOf(RuleWorld &world, const char *name)
{
    return LcOwUtil::CopyEntity(DocumentMaterial(world, name), const_cast<char *>(name));
}

void SetUsePreview(int on)
{
    LcUSysRegistry::SetBoolean(Dialog::kSection, Dialog::kUsePreviewKey, on, kRegistryMode);
}

std::string NameOfEntity(_LtEntity *entity)
{
    return entity ? LfEntityName(entity) : "none";
}

// The edited material's red changed by an editor, which reports it.
void Change(Dialog &dialog, double red, unsigned flags = 0)
{
    SetRed(dialog.GetEditedMaterial(), red);
    dialog.OnMaterialChanged(flags);
}
} // namespace

// With the preview off every change is written at once; Cancel writes the
// reference copy back as one more edit and leaves the dialog clean.
TEST(ZurenderMaterialEditDialog, CancelAfterLiveEditsRestoresTheReferenceCopy)
{
    const std::string text = RunDialogWorld([](RuleWorld &world) {
        world.AddMaterials({"A"});
        SetUsePreview(0);
        std::string out;
        Dialog dialog(&world.kernel, nullptr, nullptr);
        dialog.show();
        out += "preview " + std::to_string(dialog.IsPreviewOn());
        dialog.EditMaterial(CopyOf(world, "A"), "A");
        const int before = world.kernel.m_edits;
        for (double red : {0.25, 0.5, 0.75}) {
            Change(dialog, red);
            out += " | " + DocumentRed(world, "A") + " dirty " + std::to_string(dialog.IsDirty());
        }
        out += " | edits " + std::to_string(world.kernel.m_edits - before);
        dialog.OnCancel();
        out += " | cancel " + DocumentRed(world, "A") + " dirty " + std::to_string(dialog.IsDirty()) +
               " edits " + std::to_string(world.kernel.m_edits - before) + " shown " +
               std::to_string(dialog.isVisible());
        return out;
    });
    EXPECT_EQ(text, "preview 0 | 0.25 dirty 1 | 0.5 dirty 1 | 0.75 dirty 1 | edits 3"
                    " | cancel 1 dirty 0 edits 4 shown 0");
}

// OK, with the preview on or off, leaves the final material in the
// document; one Undo brings back the reference copy, and the step carries
// the module's edit title.
TEST(ZurenderMaterialEditDialog, OkIsOneUndoStepWhoseStartIsTheReferenceCopy)
{
    const std::string text = RunDialogWorld([](RuleWorld &world) {
        world.AddMaterials({"A"});
        LcUResource::AddString("lcowvistrel_res_9", ruletest::Wide(ruletest::U16("Edit Material")));
        std::string out;
        for (int preview : {1, 0}) {
            SetUsePreview(preview);
            Dialog dialog(&world.kernel, nullptr, nullptr);
            dialog.show();
            dialog.EditMaterial(CopyOf(world, "A"), "A");
            Change(dialog, 0.3);
            Change(dialog, 0.6);
            out += "preview " + std::to_string(preview) + ": live " + DocumentRed(world, "A");
            dialog.OnOK();
            out += " ok " + DocumentRed(world, "A") + " step " + NextUndo(world);
            world.kernel.Undo();
            out += " undo " + DocumentRed(world, "A") + "; ";
            world.kernel.ClearUndo();
        }
        return out;
    });
    EXPECT_EQ(text, "preview 1: live 1 ok 0.6 step Edit Material undo 1; "
                    "preview 0: live 0.6 ok 0.6 step Edit Material undo 1; ");
}

// Apply confirms: the reference copy becomes the applied material, so a
// later Cancel keeps it.
TEST(ZurenderMaterialEditDialog, ApplyMakesTheAppliedMaterialTheOneCancelReturnsTo)
{
    const std::string text = RunDialogWorld([](RuleWorld &world) {
        world.AddMaterials({"A"});
        SetUsePreview(0);
        Dialog dialog(&world.kernel, nullptr, nullptr);
        dialog.show();
        dialog.EditMaterial(CopyOf(world, "A"), "A");
        Change(dialog, 0.4);
        dialog.OnApply();
        std::string out =
            "applied " + DocumentRed(world, "A") + " reference " + Red(dialog.GetReferenceCopy());
        Change(dialog, 0.9);
        dialog.OnCancel();
        out += " cancelled " + DocumentRed(world, "A");
        return out;
    });
    EXPECT_EQ(text, "applied 0.4 reference 0.4 cancelled 0.4");
}

// A material without a texture space shows only the material page; one
// with a texture space brings the texture page (showing the material),
// and the next without one takes it away again.
TEST(ZurenderMaterialEditDialog, TheTexturePageShowsOnlyWhileTheMaterialHasATextureSpace)
{
    const std::string text = RunDialogWorld([](RuleWorld &world) {
        world.AddMaterials({"A", "B"});
        _LtEntity *b = DocumentMaterial(world, "B");
        LtData value{};
        LiEntityGetVariable(b, kMaterialVariable, &value);
        LiMaterialSetTextureSpace(static_cast<_LtMaterial *>(value.value.ptr),
                                  LiShaderCreate(0x50005, "st layout"));
        std::string out;
        Dialog dialog(&world.kernel, nullptr, nullptr);
        dialog.show();
        out += "made " + std::to_string(dialog.GetPageCount());
        for (const char *name : {"A", "B", "A", "B"}) {
            dialog.EditMaterial(CopyOf(world, name), name);
            out += std::string(" ") + name + " " + std::to_string(dialog.GetPageCount());
            if (ZurenderTextureEditPage *page = dialog.GetTexturePage())
                out += page->GetManager().GetEditedEntity() == dialog.GetEditedMaterial() ? " shows it"
                                                                                          : " other";
        }
        return out;
    });
    EXPECT_EQ(text, "made 2 A 1 B 2 shows it A 1 B 2 shows it");
}

// An entity handed to a texture page before its initialisation waits and is
// shown once the page is initialised.
TEST(ZurenderMaterialEditDialog, ATexturePageShowsAnEntityGivenBeforeItsInitialisation)
{
    const std::string text = RunDialogWorld([](RuleWorld &world) {
        world.AddMaterials({"A"});
        _LtEntity *a = DocumentMaterial(world, "A");
        ZurenderTextureEditPage page;
        page.SetTextureSpaceEntity(a);
        std::string out = "pending " + std::to_string(page.GetPendingEntity() == a) + " shown " +
                          std::to_string(page.GetManager().GetEditedEntity() == a);
        page.OnInitDialog();
        out += " | pending " + std::to_string(page.GetPendingEntity() == a) + " shown " +
               std::to_string(page.GetManager().GetEditedEntity() == a) + " editor " +
               std::to_string(page.GetManager().GetEditor().HasWindow());
        return out;
    });
    EXPECT_EQ(text, "pending 1 shown 0 | pending 0 shown 1 editor 1");
}

// "Use Preview" 0 opens the dialog with the preview hidden and the editors
// in its place under the tool bar; the tool bar's commands show it again and
// store the choice.
TEST(ZurenderMaterialEditDialog, UsePreviewZeroOpensWithoutThePreview)
{
    const std::string text = RunDialogWorld([](RuleWorld &world) {
        world.AddMaterials({"A"});
        std::string out;
        for (int stored : {0, 1}) {
            SetUsePreview(stored);
            Dialog dialog(&world.kernel, nullptr, nullptr);
            dialog.show();
            dialog.EditMaterial(CopyOf(world, "A"), "A");
            QWidget *preview = dialog.GetPreviewManager()->GetWindow();
            // The editors lie under the tool bar, or under the preview.
            const int top = dialog.GetEditorArea()->y();
            const std::string at = top == Dialog::kToolBarHeight                        ? "bar"
                                   : preview && top == preview->geometry().bottom() + 1 ? "preview"
                                                                                        : std::to_string(top);
            out += "stored " + std::to_string(stored) + ": on " + std::to_string(dialog.IsPreviewOn()) +
                   " visible " + std::to_string(preview && preview->isVisible()) + " editors under " + at +
                   " checked " + std::to_string(dialog.IsCommandChecked(Dialog::kNoPreview)) + "; ";
            if (!stored) {
                dialog.OnCommand(Dialog::kPreviewMethod2);
                out += "shown: on " + std::to_string(dialog.IsPreviewOn()) + " visible " +
                       std::to_string(preview && preview->isVisible()) + " method " +
                       std::to_string(dialog.GetPreviewManager()->GetPreviewMethod()) + " checked " +
                       std::to_string(dialog.IsCommandChecked(Dialog::kPreviewMethod2)) +
                       std::to_string(dialog.IsCommandChecked(Dialog::kNoPreview)) + " stored " +
                       std::to_string(LcUSysRegistry::GetBoolean(Dialog::kSection, Dialog::kUsePreviewKey, -1,
                                                                 kRegistryMode)) +
                       "; ";
                SetUsePreview(0);
            }
        }
        return out;
    });
    EXPECT_EQ(text, "stored 0: on 0 visible 0 editors under bar checked 1; "
                    "shown: on 1 visible 1 method 2 checked 10 stored 1; "
                    "stored 1: on 1 visible 1 editors under preview checked 0; ");
}

// The editor's level is the registry's "Entity Editor Level" held to 1..3.
TEST(ZurenderMaterialEditDialog, TheEntityEditorLevelIsHeldToOneToThree)
{
    const std::string text = RunDialogWorld([](RuleWorld &) {
        std::string out;
        QWidget parent;
        parent.resize(300, 300);
        for (int stored : {-4, 0, 1, 2, 3, 7}) {
            LcUSysRegistry::SetInt32(ZurenderMaterialEditManager::kSection,
                                     ZurenderMaterialEditManager::kLevelKey, stored, kRegistryMode);
            ZurenderMaterialEditManager manager;
            const unsigned made = manager.Create(&parent, "", ZurenderMaterialEditManager::kWidgetStyle);
            out +=
                std::to_string(stored) + "->" + std::to_string(manager.GetLevel()) + (made ? "!" : "") + " ";
        }
        // In pages mode the level is not used.
        ZurenderMaterialEditManager pages;
        pages.SetPagesMode(1);
        pages.Create(&parent, "", ZurenderMaterialEditManager::kWidgetStyle);
        out += "pages " + std::to_string(pages.GetLevel());
        return out;
    });
    EXPECT_EQ(text, "-4->1 0->1 1->1 2->2 3->3 7->3 pages 0");
}

// In pages mode the material scale sits above the material editor and
// edits the material it is given: it shows the scale, and a number typed
// into it is the material's scale; without pages there is no scale.
TEST(ZurenderMaterialEditDialog, InPagesModeTheMaterialScaleEditsTheEditedMaterial)
{
    const std::string text = RunDialogWorld([](RuleWorld &) {
        // A granite colour scales with the material.
        constexpr unsigned kGranite = 3081;
        LtMaterial kit = LiMaterialCreate();
        LtShader granite = LiShaderCreateByIndex(0, kGranite);
        LiMaterialSetShader(kit, granite);
        LiShaderDestroy(granite);
        _LtEntity *material = LiEntityCreateMaterial("Granite", kit);
        LiMaterialDestroy(kit);
        const LtData half = RlDataReal(0.5, 4);
        LiEntitySetVariable(material, LcMaterialScale::kScaleVariable, &half);
        std::string out;
        QWidget parent;
        parent.resize(300, 300);
        for (int pagesMode : {0, 1}) {
            ZurenderMaterialEditManager manager;
            manager.SetPagesMode(pagesMode);
            out += "pages " + std::to_string(pagesMode) + ": made " +
                   std::to_string(manager.Create(&parent, "", ZurenderMaterialEditManager::kWidgetStyle));
            manager.SetEditedEntity(material);
            parent.show();
            QApplication::processEvents();
            auto *scale = dynamic_cast<LcMaterialScale *>(manager.GetScale().GetWindow());
            out += " scale " + std::string(scale ? "yes" : "no");
            if (!scale) {
                out += "; ";
                continue;
            }
            if (!scale->IsCreated())
                scale->LFM_SetActive(1, 0);
            const QRect editor = manager.GetEditor().GetWindow()->geometry();
            out += std::string(" above ") + (scale->geometry().bottom() <= editor.top() ? "yes" : "no") +
                   " material " + (scale->Material() == material ? "edited" : "other") + " shows " +
                   scale->Edit()->text().toStdString();
            scale->Edit()->setFocus();
            scale->Edit()->selectAll();
            QTest::keyClicks(scale->Edit(), "2");
            QTest::keyClick(scale->Edit(), Qt::Key_Return);
            LtData now{};
            LiEntityGetVariable(material, LcMaterialScale::kScaleVariable, &now);
            out += " typed 2: " + std::to_string(now.value.d) + "; ";
        }
        LiEntityDestroy(material);
        return out;
    });
    EXPECT_EQ(text, "pages 0: made 0 scale no; pages 1: made 0 scale yes above yes material edited shows 0.5 "
                    "typed 2: 2.000000; ");
}

// A continuous change the viewer cannot show in place is not written; the
// next non-continuous change writes the material as it then is.
TEST(ZurenderMaterialEditDialog, AContinuousChangeTheViewerCannotShowInPlaceWaits)
{
    const std::string text = RunDialogWorld([](RuleWorld &world) {
        world.AddMaterials({"A"});
        SetUsePreview(0);
        Dialog dialog(&world.kernel, nullptr, nullptr);
        int answer = 2;
        dialog.SetInPlaceQuery([&](_LtEntity *) { return answer; });
        dialog.show();
        dialog.EditMaterial(CopyOf(world, "A"), "A");
        const int before = world.kernel.m_edits;
        std::string out;
        Change(dialog, 0.2, Dialog::kInteractive);
        Change(dialog, 0.3, Dialog::kInteractive);
        out +=
            "dragged " + DocumentRed(world, "A") + " edits " + std::to_string(world.kernel.m_edits - before);
        Change(dialog, 0.35, 0);
        out += " released " + DocumentRed(world, "A") + " edits " +
               std::to_string(world.kernel.m_edits - before);
        // A viewer that can update in place takes each continuous change.
        answer = 1;
        Change(dialog, 0.45, Dialog::kInteractive);
        out += " in place " + DocumentRed(world, "A") + " edits " +
               std::to_string(world.kernel.m_edits - before);
        dialog.OnCancel();
        return out;
    });
    EXPECT_EQ(text, "dragged 1 edits 0 released 0.35 edits 1 in place 0.45 edits 2");
}

// A rename elsewhere renames the reference copy and the edited material
// when the dialog edits the old name, and nothing otherwise; HideAndForget
// leaves the document as it is.
TEST(ZurenderMaterialEditDialog, RenameKeepsTheDialogInStepAndHideAndForgetTouchesNothing)
{
    const std::string text = RunDialogWorld([](RuleWorld &world) {
        world.AddMaterials({"A"});
        SetUsePreview(0);
        Dialog dialog(&world.kernel, nullptr, nullptr);
        dialog.show();
        dialog.EditMaterial(CopyOf(world, "A"), "A");
        dialog.OnMaterialRenamed("Other", "Z");
        std::string out = "other " + dialog.GetName() + " " + LfEntityName(dialog.GetReferenceCopy());
        dialog.OnMaterialRenamed("A", "A2");
        out += " renamed " + dialog.GetName() + " " + LfEntityName(dialog.GetReferenceCopy()) + " " +
               LfEntityName(dialog.GetEditedMaterial()) + " title " +
               std::to_string(dialog.windowTitle().endsWith(" - A2"));
        dialog.OnMaterialRenamed("A2", "A");
        Change(dialog, 0.5);
        const int before = world.kernel.m_edits;
        dialog.HideAndForget();
        out += " | forgot: " + DocumentRed(world, "A") + " edits " +
               std::to_string(world.kernel.m_edits - before) + " dirty " + std::to_string(dialog.IsDirty()) +
               " reference " + std::to_string(dialog.GetReferenceCopy() != nullptr);
        return out;
    });
    EXPECT_EQ(text, "other A A renamed A2 A2 A2 title 1 | forgot: 0.5 edits 0 dirty 0 reference 0");
}

// A material dragged onto the preview replaces the one in the editor: a
// copy of it under the edited material's name, shown in the preview and
// written over the document's material by Apply, as one undo step. Data
// that is not the framework's or whose bytes do not read is refused; a
// light is dropped (the framework's drop target answers the copy it made)
// but the zone does not take it, and the editor's material stays as it
// was; a drag that leaves the preview tells the kit session.
TEST(ZurenderMaterialEditDialog, AMaterialDroppedOnThePreviewReplacesTheEditedOne)
{
    const std::string text = RunDialogWorld([](RuleWorld &world) {
        using dropzonetest::DragData;
        using dropzonetest::Dragger;
        world.AddMaterials({"A"});
        SetUsePreview(1);
        Dialog dialog(&world.kernel, nullptr, nullptr);
        dialog.resize(400, 600);
        dialog.show();
        dialog.EditMaterial(CopyOf(world, "A"), "A");
        ZurenderPreviewManager *preview = dialog.GetPreviewManager();
        if (!preview || !preview->GetDropZone().HasWindow())
            return std::string("no drop zone over the preview");
        auto *zone = static_cast<QWidget *>(preview->GetDropZone().GetWindow());
        auto *shown = static_cast<QWidget *>(preview->GetPreview().GetWindow());
        std::string out = std::string("covers ") + (zone->geometry() == shown->geometry() ? "1" : "0");
        _LtEntity *dropped = vistreltest::MaterialEntity("Z", 0.9, 0, 0);
        _LtEntity *light = LiEntityCreateLight("lamp", LiShaderCreate(0x50008, "point"));
        std::unique_ptr<QMimeData> good(DragData(dropped)), lightData(DragData(light));
        QMimeData foreign;
        foreign.setText("Z");
        QMimeData damaged;
        damaged.setData(LcOleMimeData::kObjectFormat, good->data(LcOleMimeData::kObjectFormat).left(20));
        damaged.setData(LcOleMimeData::kHeaderFormat, good->data(LcOleMimeData::kHeaderFormat).left(20));
        const struct
        {
            const char *what;
            const QMimeData *data;
        } cases[] = {
            {"text", &foreign}, {"damaged", &damaged}, {"a light", lightData.get()}, {"Z", good.get()}};
        const QPoint middle = zone->rect().center();
        for (const auto &c : cases) {
            _LtEntity *before = dialog.GetEditedMaterial();
            Dragger drag{zone, c.data};
            drag.Enter(middle);
            drag.Move(middle);
            const bool taken = drag.Drop(middle) != Qt::IgnoreAction;
            _LtEntity *edited = dialog.GetEditedMaterial();
            out += std::string(" | ") + c.what + ": drop " + std::to_string(taken) + " new " +
                   std::to_string(edited != before) + " " + NameOfEntity(edited) + " red " + Red(edited) +
                   " shown " + std::to_string(preview->GetShown() == edited) + " document " +
                   DocumentRed(world, "A");
        }
        const int depth = world.kernel.GetUndoList().GetNumRecords();
        dialog.OnApply();
        out += " | apply " + DocumentRed(world, "A") + " steps +" +
               std::to_string(world.kernel.GetUndoList().GetNumRecords() - depth);
        world.kernel.Undo();
        out += " undo " + DocumentRed(world, "A");
        // A drag that leaves: the zone answers and tells the session.
        out += " | leave " + std::to_string(preview->GetDropZone().DZHDragLeave());
        LiEntityDestroy(dropped);
        LiEntityDestroy(light);
        return out;
    });
    EXPECT_EQ(text, "covers 1 | text: drop 0 new 0 A red 1 shown 1 document 1"
                    " | damaged: drop 0 new 0 A red 1 shown 1 document 1"
                    " | a light: drop 1 new 0 A red 1 shown 1 document 1"
                    " | Z: drop 1 new 1 A red 0.9 shown 1 document 1"
                    " | apply 0.9 steps +1 undo 1 | leave 0");
}
