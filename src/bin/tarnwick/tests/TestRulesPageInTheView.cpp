// The materials module's rules as the user applies them: the program runs
// in the test process over a site whose row of four boxes holds the three
// "pipes"; the review holds a module material "Pipes" and a selection set
// "Pipes" of the three, and the user has selected the whole site. With the
// Vistrel bar shown, xdotool clicks the bar's Rules tab, ticks the
// selection-set rule (the items of each set get the material named like
// the set) and clicks Apply: the three boxes, and only they, are mapped to
// the material in one undo step (the viewer's switch to the style that shows
// materials is a step of its own after it), and the bar's render shows
// them in the material's colour where they are seen (their pixels found by
// picking), the rest of the picture as it was.
// The kit's headers come before Qt's, whose "slots" they would read as a
// macro.
#include "dr_drivr.h"
#include "liitface.h"
#include "sn_api.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "LcTwApp.h"
#include "VistrelBarProgram.h"
#include "element/LcOwVistrelElement.h"
#include "fragment/LcOaFragment.h"
#include "kernel/LcOpKernel.h"
#include "material/LcOwMaterial.h"
#include "panels/ZurenderDialogBar.h"
#include "panels/ZurenderPropertySheet.h"
#include "panels/ZurenderRulesPage.h"
#include "panels/ZurenderViewDropZone.h"
#include "options/LcOpGlobalProps.h"
#include "tool/LcOpSelectTool.h"
#include "path/LcOaFragPath.h"
#include "plugindb/LcOpDB.h"
#include "rule/LcOpRule.h"
#include "rule/LcOpRulePlugin.h"
#include "rules/LcOmRuleList.h"
#include "scene/LcOaNode.h"
#include "selection/LcOpSelection.h"
#include "selection/LcOpSelectionSet.h"
#include "seltree/SelTreeTestKit.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpStdSelectionTreeInterface.h"
#include "util/LcOwUtil.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

namespace
{

// The material's colour: far from the site's own grey boxes.
constexpr double kPipes[3] = {0.15, 0.35, 0.90};

class RulesPageInTheView : public tarnwicktest::VistrelBarProgram
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartFolder("tarnwick-rules-page"));
        m_site = m_folder + "/site.tkd";
        ASSERT_EQ(seltreetest::WriteSite(m_site, {{"A", 4}, {"Row", 4}}), "");
        ASSERT_NO_FATAL_FAILURE(StartProgram(m_site));
    }

    static LcOpSelection Paths(LcOpState *state, const std::vector<std::vector<int>> &paths)
    {
        LcOpSelection selection;
        for (const auto &indices : paths) {
            LcUInt32Vector path;
            for (int i : indices)
                path.PushBack(i);
            selection.AddPath(LcOpStdSelectionTreeInterface::RelativePathToPath(state, path));
        }
        return selection;
    }
    // The review's material "Pipes" and its selection set "Pipes" of the
    // group's three boxes, as the review keeps them.
    void AddMaterialAndSet()
    {
        LcOaVistrelMaterial description;
        auto *colour = new LcOaShader;
        colour->SetName("plain");
        colour->AddColorArg("colour", kPipes[0], kPipes[1], kPipes[2]);
        description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
        _LtMaterial *material = LcOwUtil::MakeMaterial(description);
        ASSERT_NE(material, nullptr);
        _LtEntity *entity = LiEntityCreateMaterial("Pipes", material);
        LiMaterialDestroy(material);
        ASSERT_NE(entity, nullptr);
        LcOwVistrelElement::DeltaAddMaterial(State(), entity);
        LiEntityDestroy(entity);
        LcOpSelectionSet set;
        set.m_name.SetString(reinterpret_cast<const unsigned short *>(u"Pipes"));
        set.m_content.SetExplicitSelection(Paths(State(), {{0, 1, 0}, {0, 1, 1}, {0, 1, 2}}));
        {
            LcOpAutoLock lock(LcOpSelectionSetsElement::GetClass(), State(), 0u);
            LcOpSelectionSetsElement *sets = LcOpSelectionSetsElement::Edit(State(), lock);
            ASSERT_NE(sets, nullptr);
            sets->Add(set);
        }
        QApplication::processEvents();
    }
    // The box the viewer shows at (x, y) of its window (rows from the top),
    // by its own name; empty over nothing.
    std::string Pick(int x, int y) const
    {
        int width = 0, height = 0;
        Viewer()->GetWindowSize(&width, &height);
        LcLPos3f point;
        LcOaFragment *fragment =
            Viewer()->PickPixel(x, height - y - 1, 0, 1, &point, ZurenderViewDropZone::kPickBits,
                                ZurenderViewDropZone::kPickProperties);
        if (!fragment)
            return {};
        // The item a click there selects: the box, not its geometry.
        const LcOpGlobalProps *props = State()->GetGlobalProps();
        const auto behaviour = props ? static_cast<LcOpSelectTool::BehaviourType>(props->m_select.m_behaviour)
                                     : static_cast<LcOpSelectTool::BehaviourType>(-1);
        const LcOaPathLink *path = LcOpSelectTool::GetSelPath(State(), fragment, behaviour);
        return NameOf(path ? path : fragment->GetFragPath());
    }
    // The three boxes of the set; the row's fourth is not one of them.
    static bool InSet(const std::string &name)
    {
        return name == "Row-1" || name == "Row-2" || name == "Row-3";
    }
    // A click of xdotool at a point of the screen.
    static std::string Click(QPoint at)
    {
        return tarnwicktest::Xdo(
            {"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
    }
    std::string m_site;
};

TEST_F(RulesPageInTheView, TheSelectionSetRuleTickedAndAppliedMapsTheSetsBoxesAndTheRenderShowsTheMaterial)
{
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    auto *bar = dynamic_cast<ZurenderDialogBar *>(Bar());
    ASSERT_NE(bar, nullptr);
    ASSERT_NO_FATAL_FAILURE(AddMaterialAndSet());
    // The user selected the whole site: the rule itself picks the set's
    // boxes.
    tarnwicktest::SelectTreePaths(State(), {{0, 0}, {0, 1}});
    ASSERT_EQ(State()->GetSelection()->GetNumPaths(), 2);

    const QImage before = Rendered("before.png");
    ASSERT_FALSE(before.isNull());
    ASSERT_TRUE(Mappings().empty());

    // Where the set's boxes are seen, by picking every fourth pixel; then
    // their pixels, by picking each one round them.
    QRect around;
    long others = 0, samples = 0;
    for (int y = 2; y < before.height(); y += 4)
        for (int x = 2; x < before.width(); x += 4, ++samples) {
            const std::string name = Pick(x, y);
            if (InSet(name))
                around |= QRect(x, y, 1, 1);
            else if (!name.empty())
                ++others;
        }
    ASSERT_FALSE(around.isEmpty()) << "the set's boxes are not seen; " << others
                                   << " other samples, at the centre "
                                   << Pick(before.width() / 2, before.height() / 2);
    ASSERT_GT(others, samples / 100) << "the other boxes are not seen";
    around = around.adjusted(-8, -8, 8, 8).intersected(before.rect());
    std::vector<std::vector<bool>> mask(before.height(), std::vector<bool>(before.width(), false));
    long maskPixels = 0;
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            if (InSet(Pick(x, y))) {
                mask[y][x] = true;
                ++maskPixels;
            }
    ASSERT_GT(maskPixels, long(before.width()) * before.height() / 100) << "the set's boxes are too small";

    // The Rules tab, clicked.
    QTabWidget *tabs = bar->GetSheet()->GetTabControl();
    ASSERT_NE(tabs, nullptr);
    const int rulesTab = tabs->count() - 1;
    ASSERT_EQ(tabs->tabText(rulesTab), QStringLiteral("Rules"));
    ASSERT_EQ(Click(tabs->tabBar()->mapToGlobal(tabs->tabBar()->tabRect(rulesTab).center())), "");
    ASSERT_TRUE(tarnwicktest::WaitFor(
        [&] {
            QApplication::processEvents();
            return tabs->currentIndex() == rulesTab;
        },
        30))
        << "the click on the tab did not show the rules page";
    auto *page = dynamic_cast<ZurenderRulesPage *>(bar->GetSheet()->GetPage(rulesTab));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    LcOmRuleList *list = page->List();
    ASSERT_TRUE(list && list->isVisible());
    QPushButton *apply = page->Button(ZurenderRulesPage::kApply);
    ASSERT_TRUE(apply && apply->isVisible());

    // The selection-set rule's row, off as every rule starts, ticked.
    LcOpPlugin *plugin = LcOpDB::GetPluginByName("ZurenderSelectionSetRulePlugin");
    ASSERT_NE(plugin, nullptr);
    int row = -1;
    for (int i = 0; i < list->GetRuleVec().Size(); ++i)
        if (LcOpRulePlugin::FindPlugin(list->GetRuleVec()[i]) == plugin)
            row = i;
    ASSERT_GE(row, 0) << "the page does not list the selection-set rule";
    for (int i = 0; i < list->GetRuleVec().Size(); ++i)
        ASSERT_FALSE(list->GetRuleVec()[i]->IsEnabled()) << "rule " << i << " starts ticked";
    ASSERT_FALSE(apply->isEnabled()) << "Apply with no rule ticked";
    QListWidgetItem *item = list->item(row);
    ASSERT_NE(item, nullptr);
    list->scrollToItem(item);
    QApplication::processEvents();
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(item);
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text();
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    ASSERT_EQ(Click(list->viewport()->mapToGlobal(box.center())), "");
    ASSERT_TRUE(tarnwicktest::WaitFor(
        [&] {
            QApplication::processEvents();
            return list->GetRuleVec()[row]->IsEnabled() && apply->isEnabled();
        },
        30))
        << "the click on the tick box did not tick the rule; the list is " << list->width() << "x"
        << list->height();

    // Apply: the set's three boxes are mapped, in one undo step.
    const int steps = UndoSteps();
    ASSERT_EQ(Click(apply->mapToGlobal(apply->rect().center())), "");
    ASSERT_TRUE(tarnwicktest::WaitFor(
        [&] {
            QApplication::processEvents();
            return !Mappings().empty();
        },
        30))
        << "Apply mapped nothing";
    const std::vector<std::string> mapped{"Row-1>Pipes", "Row-2>Pipes", "Row-3>Pipes"};
    EXPECT_EQ(Mappings(), mapped);
    // The mappings' step, and over it the viewer's switch to the style that
    // shows the materials.
    EXPECT_EQ(UndoSteps(), steps + 2);

    // The render shows the boxes in the material's colour: the lights only
    // darken, so the mean colour inside their pixels keeps the material's
    // proportions.
    const QImage after = Rendered("after.png");
    ASSERT_EQ(after.size(), before.size());
    double sum[3] = {0, 0, 0};
    long changedOutside = 0, outside = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QRgb p = after.pixel(x, y);
            if (mask[y][x]) {
                sum[0] += qRed(p);
                sum[1] += qGreen(p);
                sum[2] += qBlue(p);
                continue;
            }
            // Away from the boxes' edges the picture is as it was.
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx) {
                    const int yy = y + dy, xx = x + dx;
                    near = yy >= 0 && xx >= 0 && yy < after.height() && xx < after.width() && mask[yy][xx];
                }
            if (near)
                continue;
            ++outside;
            changedOutside += !Near(p, before.pixel(x, y));
        }
    const double top = std::max({sum[0], sum[1], sum[2]});
    ASSERT_GT(top, 0);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(sum[c] / top, kPipes[c] / kPipes[2], 0.03) << "channel " << c;
    EXPECT_LE(double(changedOutside), 0.01 * double(outside)) << "the render changed away from the boxes";

    // Edit, Undo: first the view's style, then the three mappings at once.
    const auto undo = [&] {
        m_frame->GetRouter()->UpdateAll();
        ASSERT_EQ(m_frame->GetRouter()->Route(LcTwApp::kIdEditUndo), 1);
        QApplication::processEvents();
    };
    ASSERT_NO_FATAL_FAILURE(undo());
    EXPECT_EQ(Mappings(), mapped);
    ASSERT_NO_FATAL_FAILURE(undo());
    EXPECT_TRUE(Mappings().empty());
    EXPECT_EQ(UndoSteps(), steps);
}

} // namespace
