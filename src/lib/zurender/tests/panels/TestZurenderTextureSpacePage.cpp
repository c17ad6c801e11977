// The texture-space page over a real review: the buttons a selection
// shows (mixed mappings, no geometry, items without texture coordinates),
// mapping commands as one edit over every selected item, and the edit
// dialog: no edit for unchanged arguments, closed by choosing box, and the
// viewer's highlight held back while it is shown.
#include "MaterialDialogTestWorld.h"

#include "panels/ZurenderTextureSpaceEditDialog.h"
#include "panels/ZurenderTextureSpacePage.h"

#include "appearance/ZuglAppearance.h"
#include "texture/LcOwTextureSpace.h"
#include "texture/LcOwTextureSpaceDict.h"
#include "viewer/LcOpKernelViewer.h"

#include <QAbstractButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace matdlgtest;
using Page = ZurenderTextureSpacePage;

namespace
{
// A viewer without a window: it counts the redraws asked of it.
class WindowlessViewer : public LcOpKernelViewer
{
public:
    void GetWindowSize(int *w, int *h) const override { *w = *h = 64; }
    int IsUserEventPending() override { return 0; }
    void RequestDelayedRedraw(unsigned) override {}
    void RequestRedraw(unsigned) override { ++redraws; }
    int StartFrame() override { return 0; }
    void SwapBuffers() override {}
    void CopyBackToFront() override {}
    void CopyFrontToBack() override {}
    void EndFrame() override {}
    void ReleaseGLContext() override {}
    void ClaimGLContext() override {}
    int redraws = 0;
};

// "checked:..., on:..." over the buttons: B P C S X for the mappings, then
// E R A F.
std::string Buttons(const Page &page)
{
    const struct
    {
        int id;
        char letter;
    } buttons[] = {{Page::kBox, 'B'},    {Page::kPlane, 'P'},    {Page::kCylinder, 'C'},
                   {Page::kSphere, 'S'}, {Page::kExplicit, 'X'}, {Page::kEdit, 'E'},
                   {Page::kReset, 'R'},  {Page::kAlign, 'A'},    {Page::kFit, 'F'}};
    std::string checked, on;
    for (const auto &b : buttons) {
        QAbstractButton *button = page.Button(b.id);
        if (!button)
            return "no button";
        if (button->isChecked())
            checked += b.letter;
        if (button->isEnabled())
            on += b.letter;
    }
    return "checked " + (checked.empty() ? "-" : checked) + " on " + (on.empty() ? "-" : on);
}

void Map(RuleWorld &world, const char *item, int mapping)
{
    LcOwVistrelElement::DeltaAddTextureSpaceMapping(&world.kernel, world.Geometry(item), mapping, nullptr);
}

int RecordMapping(RuleWorld &world, const char *item)
{
    const LcOwVistrelElement *e = LcOwVistrelElement::Get(static_cast<const LcOpState *>(&world.kernel));
    const LcOwTextureSpace *record = e ? e->GetTextureSpaceDict().Find(world.Geometry(item)) : nullptr;
    return record ? int(record->GetMapping()) : -1;
}
} // namespace

// What the buttons show for a selection: the common mapping checked, none
// for mixed mappings (Edit off, Align and Fit on), box for a selection
// without geometry, Explicit only when every item has texture coordinates.
TEST(ZurenderTextureSpacePage, TheButtonsFollowTheSelectionsMappings)
{
    const std::string text = RunDialogWorld([](RuleWorld &world) {
        Map(world, "h", Page::ePLANE);
        Page page;
        page.resize(300, 300);
        page.AttachState(&world.kernel);
        page.OnInitDialog();
        struct Case
        {
            std::vector<std::string> items;
            const char *label;
        } cases[] = {
            {{}, "empty"},         {{"g"}, "no record, no coordinates"}, {{"t"}, "coordinates"},
            {{"h"}, "plane"},      {{"g", "t"}, "box and explicit"},     {{"g", "h"}, "box and plane"},
            {{"x"}, "no geometry"}};
        std::string out;
        for (const Case &c : cases) {
            // The selection's change reaches the page as a notification.
            world.Select(c.items);
            out += std::string(c.label) + ": " + Buttons(page) + "\n";
        }
        return out;
    });
    EXPECT_EQ(text, "empty: checked - on -\n"
                    "no record, no coordinates: checked B on BPCSR\n"
                    "coordinates: checked X on BPCSXR\n"
                    "plane: checked P on BPCSERAF\n"
                    "box and explicit: checked - on BPCSRAF\n"
                    "box and plane: checked - on BPCSRAF\n"
                    "no geometry: checked B on BPCSR\n");
}

// A mapping command maps every selected geometry item in one edit (undone
// as one), and the page's own edit does not re-read the selection.
TEST(ZurenderTextureSpacePage, AMappingCommandIsOneEditOverEverySelectedItem)
{
    const std::string text = RunDialogWorld([](RuleWorld &world) {
        Page page;
        page.AttachState(&world.kernel);
        page.OnInitDialog();
        world.Select({"g", "h"});
        world.kernel.ClearUndo();
        const int before = world.kernel.m_edits;
        page.OnMapping(Page::eSPHERE);
        std::string out = "mapped g " + std::to_string(RecordMapping(world, "g")) + " h " +
                          std::to_string(RecordMapping(world, "h")) + " edits " +
                          std::to_string(world.kernel.m_edits - before) + " | " + Buttons(page);
        world.kernel.Undo();
        out += " | undone g " + std::to_string(RecordMapping(world, "g")) + " h " +
               std::to_string(RecordMapping(world, "h"));
        return out;
    });
    EXPECT_EQ(text, "mapped g 3 h 3 edits 1 | checked S on BPCSRAF | undone g -1 h -1");
}

// The edit dialog writes nothing for unchanged arguments and one edit for
// a change; choosing box while it is open closes it; while it is shown the
// viewer draws no selection highlight, and afterwards the same highlight
// comes back.
TEST(ZurenderTextureSpacePage, TheEditDialogAppliesOnlyChangesAndHoldsTheHighlightBack)
{
    const std::string text = RunDialogWorld([](RuleWorld &world) {
        WindowlessViewer viewer;
        world.kernel.SetViewer(&viewer);
        ZuglAppearance *highlight = new ZuglAppearance;
        viewer.SetHighlightAppearance(highlight);
        Map(world, "g", Page::ePLANE);
        Page page;
        page.AttachState(&world.kernel);
        page.OnInitDialog();
        world.Select({"g"});
        page.OnEdit();
        ZurenderTextureSpaceEditDialog *dialog = page.GetEditDialog();
        if (!dialog)
            return std::string("no dialog");
        std::string out = "shown " + std::to_string(dialog->isVisible()) + " highlight " +
                          (viewer.GetHighlightAppearance() == highlight ? "kept" : "off") + " copy " +
                          std::to_string(dialog->GetWorkingCopy() != nullptr);
        const int before = world.kernel.m_edits;
        dialog->ApplyEdit();
        out += " | unchanged edits " + std::to_string(world.kernel.m_edits - before);
        LtData scale = RlDataReal(7.5, LtTypeFloat);
        LiShaderSetArg(LcOwTextureSpace::GetTextureSpace(dialog->GetWorkingCopy()), "scale", &scale);
        dialog->ApplyEdit();
        out += " changed edits " + std::to_string(world.kernel.m_edits - before);
        page.OnMapping(Page::eBOX);
        out += " | box: shown " + std::to_string(dialog->isVisible()) + " highlight " +
               (viewer.GetHighlightAppearance() == highlight ? "back" : "lost");
        world.kernel.SetViewer(nullptr);
        return out;
    });
    EXPECT_EQ(
        text,
        "shown 1 highlight off copy 1 | unchanged edits 0 changed edits 1 | box: shown 0 highlight back");
}
