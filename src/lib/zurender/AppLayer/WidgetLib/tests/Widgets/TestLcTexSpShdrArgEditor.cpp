// The texture-space argument editor: the rows each projection shader gets
// (labels and components), the range of an argument without bounds, Tab
// wrapping among the boxes, and an entity that is no texture space; made
// by widget type 63 on a kit "st layout" texture space.
#include "ShaderArgFixture.h"

#include "Misc/LcStatic.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LcShdrThumbEdit.h"
#include "SubWidgets/LfArgRange.h"
#include "Widgets/LcTexSpShdrArgEditor.h"
#include "Widgets/LcWidgetTextureSpaceShaderArgEditor.h"

#include <QApplication>
#include <QTest>

namespace
{
using F = ShaderArgFixture;

// Reduces the rows to their labels, so that a whole order is compared at once and a failure prints
// both lists.
std::vector<int> Labels(const std::vector<LtTexSpRow> &rows)
{
    std::vector<int> out;
    for (const LtTexSpRow &r : rows)
        out.push_back(r.label);
    return out;
}

class TextureSpaceEditor : public WidgetLibTest
{
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs. The null defaults of
    // space and editor keep their values defined in that case.
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        parent.resize(400, 600);
        parent.show();
        space = LiEntityCreateTextureSpace("texture space", LiShaderCreate(0x50005, "st layout"));
        ASSERT_NE(space, nullptr);
        ASSERT_EQ(widget.Create(&parent, "", 0), 0u);
        editor = dynamic_cast<LcTexSpShdrArgEditor *>(widget.GetWindow());
        ASSERT_NE(editor, nullptr);
        editor->resize(400, 600);
    }
    void TearDown() override
    {
        // The editor may still be showing the texture space, so its window is deleted before the
        // entity.
        delete widget.GetWindow();
        LiEntityDestroy(space);
        WidgetLibTest::TearDown();
    }
    ReportingParent parent;
    _LtEntity *space = nullptr;
    LcWidgetTextureSpaceShaderArgEditor widget;
    LcTexSpShdrArgEditor *editor = nullptr;
};
} // namespace

// Both shaders give 11 rows for five arguments. Labels 8583 to 8585 stand in rows 5 to 7 for
// shader 59 and in rows 8 to 10 for shader 65, with 8586 to 8588 taking the other place. Positions
// and flags agree row by row, so only the labels trade places.
TEST(TextureSpaceRows, Shader65SwapsTheLastTwoGroupsAgainst59)
{
    const std::vector<LtTexSpRow> a = LfTexSpRows(59, 5), b = LfTexSpRows(65, 5);
    ASSERT_EQ(a.size(), 11u);
    ASSERT_EQ(b.size(), 11u);
    EXPECT_EQ(Labels(a), (std::vector<int>{0, 0, 8580, 8581, 8582, 8583, 8584, 8585, 8586, 8587, 8588}));
    EXPECT_EQ(Labels(b), (std::vector<int>{0, 0, 8580, 8581, 8582, 8586, 8587, 8588, 8583, 8584, 8585}));
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position) << i;
        EXPECT_EQ(a[i].flags, b[i].flags) << i;
    }
    EXPECT_EQ(a[2].flags, 0x100000u);
    EXPECT_EQ(a[3].flags, 0x200000u);
    EXPECT_EQ(a[4].flags, 0x400000u);
}

TEST(TextureSpaceRows, EachShaderNumbersRows)
{
    struct Case
    {
        unsigned shader, count;
        size_t rows;
    };
    // The row count depends on the argument count as well as the shader: 59 gives 5 rows for three
    // arguments here and 11 for five in the test above. No arguments give no rows. The shader and
    // count are printed because all cases share one expectation.
    for (const Case c : {Case{51, 3, 5}, Case{57, 4, 1}, Case{71, 3, 2}, Case{74, 2, 1}, Case{76, 1, 1},
                         Case{78, 6, 1}, Case{1209, 7, 7}, Case{59, 3, 5}, Case{51, 0, 0}})
        EXPECT_EQ(LfTexSpRows(c.shader, c.count).size(), c.rows) << c.shader << " " << c.count;
    // Shader 51 links its first two arguments.
    const std::vector<LtTexSpRow> rows = LfTexSpRows(51, 3);
    // The link is recorded on the first row of the pair only; the second row keeps 0.
    EXPECT_EQ(rows[0].linked, 1);
    EXPECT_EQ(rows[0].flags, 0x2001u);
    EXPECT_EQ(rows[1].linked, 0);
    EXPECT_EQ(rows[1].flags, 0x22u);
}

TEST_F(TextureSpaceEditor, ShowsOneWheelPerNumberOfAnStLayoutWithTheWholeRangeWhenUnbounded)
{
    ASSERT_EQ(editor->LFM_SetEntity(space, 1), 0u);
    // An empty list would make the loops below pass without checking a thumb, and front() on it
    // would be undefined.
    ASSERT_FALSE(editor->Thumbs().empty());
    const int top = LfApp()->GetMetrics(1);
    int row = 0;
    for (LcShdrThumbEdit *thumb : editor->Thumbs()) {
        // The rows share the height below top evenly. Multiplying before dividing keeps rounding
        // from adding up: with top 20, a content height of 600 and 7 thumbs, row 3 starts at 20 +
        // 1740 / 7 = 268, where 3 * (580 / 7) would give 266.
        EXPECT_EQ(thumb->GetValueBox()->geometry().top(),
                  top + row * (editor->ContentHeight() - top) / static_cast<int>(editor->Thumbs().size()));
        ++row;
        const LtArgRange r = LfArgRange(space, thumb->GetArgument());
        // A bound the argument lacks is replaced by -1e20 or 1e20, each side on its own, so an
        // argument may be open at one end only.
        EXPECT_EQ(thumb->GetValueBox()->GetMinimum(), r.hasLow ? r.low : -1e20);
        EXPECT_EQ(thumb->GetValueBox()->GetMaximum(), r.hasHigh ? r.high : 1e20);
    }
    // The rotation is bounded to a half turn either way; an offset has no
    // bounds at all (the scales and offsets).
    LcShdrThumbEdit *rotation = editor->Thumbs().front();
    EXPECT_EQ(rotation->GetArgument(), 1210u);
    EXPECT_EQ(rotation->GetValueBox()->GetMinimum(), -180);
    EXPECT_EQ(rotation->GetValueBox()->GetMaximum(), 180);
    int unbounded = 0;
    for (LcShdrThumbEdit *thumb : editor->Thumbs()) {
        // The comparison adds 1 only when both ends are open; a range bounded on one side is not
        // counted.
        unbounded +=
            thumb->GetValueBox()->GetMinimum() == -1e20 && thumb->GetValueBox()->GetMaximum() == 1e20;
    }
    EXPECT_EQ(unbounded, 6);
}

TEST_F(TextureSpaceEditor, TabInTheLastBoxWrapsToTheFirst)
{
    ASSERT_EQ(editor->LFM_SetEntity(space, 1), 0u);
    ASSERT_GE(editor->Thumbs().size(), 2u);
    // QApplication::focusWidget() looks at the active window, so the parent must be active before
    // the focus is set and read.
    QApplication::setActiveWindow(&parent);
    LcEdit *first = editor->Thumbs().front()->GetValueBox();
    LcEdit *last = editor->Thumbs().back()->GetValueBox();
    last->setFocus();
    QTest::keyClick(last, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), first);
    // A second Tab goes from the first box to the second, which shows that the wrap leaves the
    // ordinary order intact.
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), editor->Thumbs()[1]->GetValueBox());
}

TEST_F(TextureSpaceEditor, AnEntityThatIsNoTextureSpaceGivesNoRows)
{
    _LtEntity *granite = F::Make(F::kGranite);
    EXPECT_EQ(editor->LFM_SetEntity(granite, 1), 0x40000002u);
    // The refusal leaves no thumbs behind, so no row refers to the granite when it is destroyed on
    // the next line.
    EXPECT_TRUE(editor->Thumbs().empty());
    LiEntityDestroy(granite);
    // The first argument is null here, and the answer is 2 although the texture space itself is
    // valid.
    EXPECT_EQ(editor->ODTAddLcObjects(nullptr, space, 0), 2u);
    // A thumb's change is told with the texture space.
    ASSERT_EQ(editor->LFM_SetEntity(space, 1), 0u);
    // Both calls pass the same null arguments, so the message number alone decides: 0xC00CB is
    // taken and its neighbour 0xC00CA is refused.
    EXPECT_EQ(editor->LFM_GenUserMsg(0xC00CB, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(editor->LFM_GenUserMsg(0xC00CA, nullptr, nullptr, nullptr), 0x40000002u);
}
