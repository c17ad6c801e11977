// A light added on the module's light page, in the program run in the test
// process on the published plant with the Vistrel bar shown: the new point
// light lights the bar's render; its tick box clicked off (xdotool) takes
// the lamp out of the render and clicked on again gives the lit render
// back, each an edit of the review's lights; a live intensity change in
// the edit-light dialog cancelled leaves the review's light and the render
// as they were; the same change with OK dims the render in one step that
// Edit, Undo takes back.
// The kit's headers come before Qt's, whose "slots" they would read as a
// macro.
#include "dr_drivr.h"
#include "liitface.h"
#include "lishader.h"
#include "sn_api.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>

#include <cstdio>
#include <string>

#include "AppLayer/WidgetLib/Api/LfShaderArg.h"
#include "CWidgets/LcListCtrl.h"
#include "LcTwApp.h"
#include "VistrelBarProgram.h"
#include "element/LcOwLightsElement.h"
#include "kernel/LcOpKernel.h"
#include "panels/ZurenderDialogBar.h"
#include "panels/ZurenderEditLightDialog.h"
#include "panels/ZurenderLightManager.h"
#include "state/LcOpState.h"
#include "view/ViewTestKit.h"

namespace
{

class LightEditInTheView : public tarnwicktest::VistrelBarProgram
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartFolder("tarnwick-light-edit"));
        m_plant = m_folder + "/plant.tkd";
        ASSERT_EQ(viewtest::WriteReview(m_plant, 3000, {}), "");
        ASSERT_NO_FATAL_FAILURE(StartProgram(m_plant));
    }
    const LcOwLightsElement *Lights() const
    {
        return LcOwLightsElement::Get(static_cast<const LcOpState *>(State()));
    }
    // The review's lights as "name=intensity(+ on, - off)".
    std::string LightsText() const
    {
        std::string out;
        const LcOwLightsElement *lights = Lights();
        for (int i = 0; lights && i < lights->GetNum(); ++i) {
            _LtEntity *light = lights->Get(i);
            LtData shader{};
            LiEntityGetVariable(light, 0x700002, &shader);
            LtData value{};
            LiShaderGetArg(static_cast<LtShader>(shader.value.ptr), "intensity", &value);
            char number[32];
            std::snprintf(number, sizeof number, "%g", value.value.d);
            out += (out.empty() ? "" : " ") + std::string(number) +
                   (ZurenderLightManager::TickValue(light) ? "+" : "-");
        }
        return out;
    }
    // Clicks the tick box of the light page's entry of that name with
    // xdotool and waits until the review's lights change.
    void ClickTick(ZurenderLightManager *page, const char *name)
    {
        auto *list = dynamic_cast<LcListCtrl *>(page->GetList().GetWindow());
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isVisible());
        _LtEntity *entry = page->GetList().FindByName(name);
        ASSERT_NE(entry, nullptr);
        const int row = list->FindItem(entry);
        ASSERT_GE(row, 0) << "the light page does not list " << name;
        QListWidgetItem *item = list->item(row);
        list->scrollToItem(item);
        QApplication::processEvents();
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.rect = list->visualItemRect(item);
        option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = item->text();
        const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        const QPoint at = list->viewport()->mapToGlobal(box.center());
        const std::string before = LightsText();
        ASSERT_EQ(tarnwicktest::Xdo(
                      {"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click", "1"}),
                  "");
        ASSERT_TRUE(tarnwicktest::WaitFor(
            [&] {
                QApplication::processEvents();
                return LightsText() != before;
            },
            30))
            << "the click on the tick box changed nothing";
    }
    std::string m_plant;
};

TEST_F(LightEditInTheView, ALightAddedTickedAndEditedLightsTheRenderAndCancelGivesItBack)
{
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    auto *bar = dynamic_cast<ZurenderDialogBar *>(Bar());
    ASSERT_NE(bar, nullptr);
    auto *page = dynamic_cast<ZurenderLightManager *>(bar->GetManager(1));
    ASSERT_NE(page, nullptr);
    const QImage first = Rendered("first.png");
    // The plant's own lights, which the review took on when it opened, and
    // then the lamp.
    const std::string scene = LightsText();
    const auto with = [&](const char *lamp) {
        return scene.empty() ? std::string(lamp) : scene + " " + lamp;
    };

    // The new-light dialog's point light "Lamp".
    LtShader shader = LiShaderCreate(0x50008, "point");
    const LtData strong = RlDataReal(3, LtTypeFloat);
    LiShaderSetArg(shader, "intensity", &strong);
    page->CreateNewLight(reinterpret_cast<const unsigned short *>(u"Lamp"), shader);
    LiShaderDestroy(shader);
    QApplication::processEvents();
    ASSERT_EQ(LightsText(), with("3+"));
    const QImage lit = Rendered("lit.png");
    EXPECT_LT(Agreement(lit, first), 0.9) << "the lamp does not light the render";

    // Its tick box on the light page off, then on: two edits of the
    // review's lights.
    auto *tabs = bar->findChild<QTabWidget *>();
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(1);
    QApplication::processEvents();
    const int steps = UndoSteps();
    ASSERT_NO_FATAL_FAILURE(ClickTick(page, "Lamp"));
    EXPECT_EQ(LightsText(), with("3-"));
    EXPECT_LT(Agreement(Rendered("off.png"), lit), 0.9) << "the lamp still lights the render";
    ASSERT_NO_FATAL_FAILURE(ClickTick(page, "Lamp"));
    EXPECT_EQ(LightsText(), with("3+"));
    EXPECT_EQ(UndoSteps(), steps + 2);
    EXPECT_GE(Agreement(Rendered("on.png"), lit), 0.99);

    // The edit-light dialog on the lamp (the list's double-click): a live
    // intensity change, then Cancel.
    page->OnSetEntity(page->GetList().FindByName("Lamp"), nullptr);
    ZurenderEditLightDialog *dialog = page->FindEditDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    constexpr unsigned kPointIntensity = 108;
    const auto live = [&](double intensity) {
        LfShaderArgSet(dialog->GetEditedEntity(), kPointIntensity, RlDataReal(intensity, LtTypeFloat));
        dialog->OnEditorChanged(0);
        QApplication::processEvents();
    };
    live(0.2);
    EXPECT_EQ(LightsText(), with("0.2+")) << "the change is not live";
    dialog->GetCancelButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(LightsText(), with("3+"));
    EXPECT_EQ(UndoSteps(), steps + 2);
    EXPECT_GE(Agreement(Rendered("cancelled.png"), lit), 0.99);

    // Again with OK: the render changes, in one step Edit, Undo takes back.
    page->OnSetEntity(page->GetList().FindByName("Lamp"), nullptr);
    dialog = page->FindEditDialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    live(0.2);
    dialog->GetOkButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(LightsText(), with("0.2+"));
    EXPECT_EQ(UndoSteps(), steps + 3);
    EXPECT_LT(Agreement(Rendered("dimmed.png"), lit), 0.99);
    m_frame->GetRouter()->UpdateAll();
    ASSERT_EQ(m_frame->GetRouter()->Route(LcTwApp::kIdEditUndo), 1);
    QApplication::processEvents();
    EXPECT_EQ(LightsText(), with("3+"));
    EXPECT_GE(Agreement(Rendered("undone.png"), lit), 0.99);
}

} // namespace
