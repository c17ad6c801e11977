// The materials rules as the user applies them, the program running in the
// test process over a site whose boxes carry scene materials: Tools ▸
// Materials Rules opens the rules window, New… takes the material rule from
// the kinds of rule, the new rule ticked, Apply gives each box the module's
// material of its scene material's name in one undo step, and the attribute
// bar then shows the box's "zurender_material". Keys and clicks go through xdotool to the
// real windows.
#include "lishader.h"
#include "sn_api.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <map>
#include <string>

#include "InProcessTarnwick.h"
#include "TarnwickTestKit.h"
#include "attr/LcOmAttributeDialog.h"
#include "attribute/LcOaExMaterial.h"
#include "doc/LcOmDoc.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "element/LcOwVistrelElement.h"
#include "kernel/LcOpKernel.h"
#include "partition/LcOaPartition.h"
#include "rules/LcOmRuleEditDlg.h"
#include "rules/LcOmRuleListDlg.h"
#include "scene/LcOaExGroup.h"
#include "seltree/SelTreeTestKit.h"
#include "string/LcUWideStringBuffer.h"
#include "views/LcOpAnonView.h"

namespace
{

// Two rows of boxes: row A's of scene material "Slate", row B's of "Oak".
std::string WriteSiteOfMaterials(const std::string &path)
{
    auto *root = new LcOaPartition;
    root->Ref();
    root->SetUpVector(LcLVec3f(0.0, 0.0, 1.0));
    for (const auto &[row, material] : {std::pair{"A", "Slate"}, std::pair{"B", "Oak"}}) {
        auto *group = new LcOaExGroup;
        const std::u16string name = seltreetest::U16(row);
        group->SetUserName(seltreetest::W(name));
        for (int b = 0; b < 2; ++b) {
            LcOaExGeometry *box = seltreetest::SiteBox(std::string(row) + "-" + std::to_string(b + 1),
                                                       2.0 * b, row[0] == 'A' ? 0 : 2);
            auto *scene = new LcOaExMaterial;
            const std::u16string wide = seltreetest::U16(material);
            scene->SetUserName(seltreetest::W(wide));
            box->AddAttribute(scene);
            group->AddChild(box);
        }
        root->AddChild(group);
    }
    LcOpTkdDocument document;
    document.SetPartition(root);
    root->Unref();
    if (root->Update() != 1)
        return "the site's partition could not be built";
    LcOpAnonView opening;
    opening.EditViewPoint()->SetCamera(viewtest::FramingCamera(root->GetBoundingBox(), 0.0));
    opening.EditViewPoint()->SetParadigm(LcNvViewPoint::eEXAMINE);
    document.EditSceneProps().SetCurrentView(opening);
    const std::u16string name = seltreetest::U16(path);
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    if (writer.Save(seltreetest::W(name), &document, nullptr) != LcOpTkdWriter::eSAVED)
        return "the writer failed";
    return "";
}

QPoint Centre(const QWidget *widget, const QRect &rect)
{
    return widget->mapToGlobal(rect.center());
}

void ClickAt(const QPoint &global)
{
    tarnwicktest::Xdo({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())});
    tarnwicktest::Xdo({"click", "1"});
}

class MaterialsRulesWindow : public tarnwicktest::InProcessTarnwick
{
protected:
    // Ticks of 20 ms the windows may stay open: a guard against a hang,
    // never a measure of speed.
    static constexpr int kGuardTicks = 3000;

    LcOpState *State() const { return m_app->GetDocument()->GetState(); }
};

TEST_F(MaterialsRulesWindow, NewMaterialRuleAppliedGivesTheBoxesTheModulesMaterialOfTheirSceneMaterial)
{
    ASSERT_NO_FATAL_FAILURE(StartFolder("tarnwick-material-rules"));
    const std::string site = m_folder + "/site.tkd";
    ASSERT_EQ(WriteSiteOfMaterials(site), "");
    ASSERT_NO_FATAL_FAILURE(StartProgram(site));
    // The module holds a material named as row A's scene material only.
    {
        _LtMaterial *material = LiMaterialCreate();
        _LtEntity *slate = LiEntityCreateMaterial("Slate", material);
        ASSERT_NE(slate, nullptr);
        EXPECT_TRUE(LcOwVistrelElement::DeltaAddMaterial(State(), slate));
        LiEntityDestroy(slate);
        if (material)
            LiMaterialDestroy(material);
    }
    auto *kernel = dynamic_cast<LcOpKernel *>(State());
    ASSERT_NE(kernel, nullptr);
    kernel->ClearUndo();

    // The windows run their own loops; the timer acts from inside them:
    // in the rules window New…, in the rule window the material rule and
    // OK, back in the rules window the new rule picked and ticked (a new
    // rule comes unticked, and Apply runs the ticked ones), Apply, then
    // Escape.
    enum Step
    {
        eNEW,
        eKIND,
        eTICK,
        eAPPLY,
        eCLOSE,
        eABANDON,
        eDONE
    } step = eNEW;
    QString chosen;
    LcUWideStringBuffer applied;
    int rules = -1, ticks = 0;
    bool guarded = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (++ticks > kGuardTicks) {
            guarded = true;
            step = eDONE;
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            return;
        }
        // After a failure every window still open is closed.
        if (step == eABANDON) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                step = eDONE;
            return;
        }
        auto *list = dynamic_cast<LcOmRuleListDlg *>(modal);
        auto *edit = dynamic_cast<LcOmRuleEditDlg *>(modal);
        if (step == eNEW && list && list->isVisible()) {
            step = eKIND;
            QPushButton *add = list->findChild<QPushButton *>(QString::number(LcOmRuleListDlg::eIDC_NEW));
            ClickAt(Centre(add, add->rect()));
        } else if (step == eKIND && edit && edit->isVisible()) {
            auto *kinds = edit->findChild<QListWidget *>(QString::number(LcOmRuleEditDlg::eIDC_TEMPLATES));
            if (!kinds)
                return;
            QListWidgetItem *kind = nullptr;
            for (int i = 0; i < kinds->count(); ++i)
                if (kinds->item(i)->text() == QStringLiteral("Material Name"))
                    kind = kinds->item(i);
            if (!kind) {
                ADD_FAILURE() << "the kinds of rule lack the material rule";
                step = eABANDON;
                return;
            }
            if (kinds->currentItem() != kind) {
                ClickAt(Centre(kinds->viewport(), kinds->visualItemRect(kind)));
                return;
            }
            chosen = kind->text();
            step = eTICK;
            QPushButton *ok = edit->findChild<QPushButton *>(QString::number(LcOmWin32LocaleDlg::eIDOK));
            ClickAt(Centre(ok, ok->rect()));
        } else if (step == eTICK && list && list->isVisible()) {
            auto *shown = list->findChild<QListWidget *>();
            rules = shown ? shown->count() : -1;
            if (rules != 1) {
                ADD_FAILURE() << "the rules window lists " << rules << " rules";
                step = eABANDON;
                return;
            }
            step = eAPPLY;
            ClickAt(Centre(shown->viewport(), shown->visualItemRect(shown->item(0))));
            tarnwicktest::Xdo({"key", "--clearmodifiers", "space"});
        } else if (step == eAPPLY && list && list->isVisible()) {
            QPushButton *apply = list->findChild<QPushButton *>(QString::number(LcOmRuleListDlg::eIDC_APPLY));
            if (!apply->isEnabled())
                return;
            step = eCLOSE;
            ClickAt(Centre(apply, apply->rect()));
        } else if (step == eCLOSE && list && list->isVisible() && kernel->GetNextUndo(&applied)) {
            step = eDONE;
            tarnwicktest::Xdo({"key", "--clearmodifiers", "Escape"});
        }
    });
    watch.start();
    tarnwicktest::Xdo({"windowfocus", "--sync", std::to_string(m_frame->winId())});
    tarnwicktest::Xdo({"key", "--clearmodifiers", "alt+t"});
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return QApplication::activePopupWidget() != nullptr;
    }));
    tarnwicktest::Xdo({"key", "--clearmodifiers", "m"});
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return step == eDONE && !QApplication::activeModalWidget();
    }));
    watch.stop();
    EXPECT_FALSE(guarded) << "a window was left open at step " << int(step);
    EXPECT_EQ(chosen, QStringLiteral("Material Name"));
    EXPECT_EQ(rules, 1) << "the new rule is in the list";

    // One undo step for the whole application.
    LcUWideStringBuffer undo;
    EXPECT_TRUE(kernel->GetNextUndo(&undo));
    kernel->Undo();
    EXPECT_FALSE(kernel->GetNextUndo(&undo));
    kernel->Redo();

    // Row A's boxes show the module's material, row B's (no module
    // material "Oak") none.
    EXPECT_EQ(Attributes({0, 0, 0})["Vistrel/zurender_material"], "Slate");
    EXPECT_EQ(Attributes({0, 0, 1})["Vistrel/zurender_material"], "Slate");
    EXPECT_EQ(Attributes({0, 1, 0})["Vistrel/zurender_material"], "");
}

} // namespace
