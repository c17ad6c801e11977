// The material scale wheel: it reads and writes the material's scale
// variable, not a shader argument.
#include "ShaderArgFixture.h"

#include "Api/LcCallBackHandler.h"
#include "Misc/LcStatic.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LcShdrMaterialScale.h"
#include "Utils/LfTexts.h"

#include <QTest>

using MaterialScale = WidgetLibTest;

TEST_F(MaterialScale, ShowsAndWritesTheMaterialsScale)
{
    _LtEntity *material = LfApp()->GetDefCallBackHandler()->NewMaterial(nullptr);
    ASSERT_NE(material, nullptr);
    // Type 4 is a real. Storing 2 first makes the box's opening text known.
    const LtData start = RlDataReal(2, 4);
    ASSERT_EQ(LiEntitySetVariable(material, LcShdrMaterialScale::kScaleVariable, &start) & 2, 0u);
    ReportingParent parent;
    // The tool tip has to exist before Initialise for the box to get its help text.
    parent.ToolTipCreate(&parent);
    auto *scale = new LcShdrMaterialScale(1, &parent);
    unsigned next = 1;
    LcEdit *box = scale->Initialise(&next, material, 20, 0, 0, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "2");
    EXPECT_EQ(scale->GetMenuNumber(), 14);
    std::string label;
    LfGetNotifyResourceString(8622, label);
    EXPECT_EQ(scale->GetLabel()->GetCaption().toStdString(), label);
    EXPECT_EQ(box->toolTip().toStdString(), LfGetWidgetHelpString(68, 50000));
    // The old text is cleared first, or the keys would be added to it; Return commits the entry.
    box->clear();
    QTest::keyClicks(box, "3.5");
    QTest::keyClick(box, Qt::Key_Return);
    // Read back from the variable itself, so the check does not rest on what the box shows.
    LtData now{};
    ASSERT_EQ(LiEntityGetVariable(material, LcShdrMaterialScale::kScaleVariable, &now) & 2, 0u);
    EXPECT_EQ(now.value.d, 3.5);
    ASSERT_EQ(parent.Of(LcShdrEditBase::kArgumentChanged).size(), 1u);
    // Deleted by hand so that the wheel is gone before its material; Qt also takes it out of the
    // parent's children.
    delete scale;
    LiEntityDestroy(material);
}

TEST_F(MaterialScale, AnEntityWithoutAScaleShowsTheSmallestOne)
{
    _LtEntity *directory = LiEntityCreateDirectory("no scale", nullptr);
    ReportingParent parent;
    // Declared after the parent so that it is destroyed first; a parent destroyed first would try
    // to delete this stack object.
    LcShdrMaterialScale scale(1, &parent);
    unsigned next = 1;
    LcEdit *box = scale.Initialise(&next, directory, 20, 0, 0, nullptr);
    ASSERT_NE(box, nullptr);
    // The missing variable is no error: the row is still made, and the box starts at 0.00001
    // instead of zero.
    EXPECT_EQ(box->GetValue(), 0.00001);
    LiEntityDestroy(directory);
}
