// The render style, radiosity reference and view editors: a box writes
// its own bit of the flags variable and nothing else and tells the parent
// the view changed, the extended controls hide and show the boxes (the
// shader editor taking their room), and an entity of another kind leaves
// the boxes disabled.
#include "dr_drivr.h"

#include "WidgetLibTestSupport.h"

#include "CWidgets/LcRenderStyleEditor.h"
#include "CWidgets/LcViewEditor.h"
#include "PrintUtils/LfNotifyText.h"
#include "Widgets/LcWidgetRenderStyleEditor.h"
#include "Widgets/LcWidgetViewEditor.h"
#include "liitface.h"
#include "lisesman.h"
#include "liview.h"
#include "sn_api.h"

#include <QCheckBox>

#include <memory>

namespace
{
// Clicks the editors' check boxes and compares the flags variable of a real render style, and the
// notices the parent recorded, with worked-out values. The fixture gives the editor a session view
// but no entity, so each test chooses what to hand over and can see the boxes before that. Boxes
// need both an entity of the right kind and a session view to be enabled. SetFlags and Flags go
// straight to the kit, which keeps the check independent of what the editor believes.
class ChangeParent : public RecordingWnd
{
public:
    unsigned LFM_UpdateEntityChanged(_LtEntity *entity, unsigned flags) override
    {
        changes.push_back({entity, flags});
        return 0;
    }
    std::vector<std::pair<_LtEntity *, unsigned>> changes;
};

class FlagEditors : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        session = LiEntityCreateSession("flag editors", nullptr);
        LtView camera = LiViewCreate();
        view = LiEntityCreateSessionView("view", session, LiDriverFindFromName("lidrvnul"), nullptr, camera);
        LiViewDestroy(camera);
        ASSERT_NE(view, nullptr);
        style = LiEntityCreateRenderStyle("style", LiInterfaceCreate(0x8C0001, "simple shaded"));
        ASSERT_NE(style, nullptr);
        widget = std::make_unique<LcWidgetRenderStyleEditor>();
        ASSERT_EQ(widget->Create(&parent, "Render Style Editor", 0), 0u);
        editor = dynamic_cast<LcRenderStyleEditor *>(widget->GetWindow());
        ASSERT_NE(editor, nullptr);
        // A fixed size gives the layout real room to share out, which the height comparisons in
        // the extended controls test depend on.
        editor->resize(300, 400);
        editor->LFM_SetSessionView(view, 1);
    }
    void TearDown() override
    {
        // The widget is destroyed while the style and view it was given still exist; the entities
        // then go in the reverse order of their making.
        widget.reset();
        LiEntityDestroy(style);
        LiEntityDestroy(view);
        LiEntityDestroy(session);
        WidgetLibTest::TearDown();
    }
    // A failed read gives 0xFFFFFFFF, a value no test expects, so it shows up as a mismatch
    // instead of passing for cleared flags.
    unsigned Flags() const
    {
        LtData d{};
        return (LiEntityGetVariable(style, LcRenderStyleEditor::kFlagsVariable, &d) & 2) ? 0xFFFFFFFFu
                                                                                         : d.value.n32;
    }
    void SetFlags(unsigned value)
    {
        const LtData d = RlDataNat32(value, LtTypeBitfield);
        ASSERT_EQ(LiEntitySetVariable(style, LcRenderStyleEditor::kFlagsVariable, &d), 0u);
    }
    _LtEntity *session = nullptr, *view = nullptr, *style = nullptr;
    ChangeParent parent;
    std::unique_ptr<LcWidgetRenderStyleEditor> widget;
    LcRenderStyleEditor *editor = nullptr;
};
} // namespace

TEST_F(FlagEditors, EachBoxWritesOnlyItsOwnBit)
{
    EXPECT_FALSE(editor->BoxControl(50002)->isEnabled()) << "no entity yet";
    ASSERT_NE(widget->GetShaderEditor(), nullptr) << "the embedded shader editor";
    // The kit keeps bits 0x1, 0x8 and 0x10 of the variable.
    SetFlags(0x11);
    // The flags are set before the entity is handed over, so the boxes take their state from this
    // read: 0x11 has bits 0x1 and 0x10, which checks 50001 and 50003 and leaves 50002 clear.
    editor->LFM_SetEntity(style, 1);
    ASSERT_TRUE(editor->BoxControl(50002)->isEnabled());
    EXPECT_TRUE(editor->BoxControl(50001)->isChecked());
    EXPECT_FALSE(editor->BoxControl(50002)->isChecked());
    EXPECT_TRUE(editor->BoxControl(50003)->isChecked());
    const struct
    {
        // The rows build on one another from 0x11. Box 50002 toggles 0x8, giving 0x19 and then
        // 0x11 again; 50001 clears 0x1, leaving 0x10; 50003 clears 0x10, leaving 0; the last click
        // sets 0x8 alone. Reordering the rows changes the expected values.
        unsigned box, after;
    } clicks[] = {{50002, 0x19}, {50002, 0x11}, {50001, 0x10}, {50003, 0x00}, {50002, 0x08}};
    for (const auto &c : clicks) {
        editor->BoxControl(c.box)->click();
        EXPECT_EQ(Flags(), c.after) << c.box;
    }
    // Five clicks give five notices, and the one looked at names the session view, not the style
    // whose variable was written.
    ASSERT_EQ(parent.changes.size(), 5u);
    EXPECT_EQ(parent.changes[0].first, view);
    EXPECT_EQ(parent.changes[0].second, LcFlagShaderEditor::kViewChanged);
}

TEST_F(FlagEditors, ExtendedControlsHideTheBoxesAndTheShaderEditorTakesTheirRoom)
{
    QWidget *shader = widget->GetShaderEditor()->GetWindow();
    ASSERT_NE(shader, nullptr);
    // Shows the controls explicitly first, so that the height taken next is a known baseline and
    // does not rest on the widget's default.
    widget->ShowExtControls(1);
    const int withBoxes = shader->height();
    EXPECT_FALSE(editor->BoxControl(50001)->isHidden());
    widget->ShowExtControls(0);
    EXPECT_FALSE(editor->ExtendedControlsShown());
    // isHidden asks about the box's own state; isVisible would also be false whenever a parent
    // window is not shown, and would prove nothing here.
    for (unsigned id : {50001u, 50002u, 50003u})
        EXPECT_TRUE(editor->BoxControl(id)->isHidden()) << id;
    EXPECT_TRUE(LfControl(editor, LcFlagShaderEditor::kLabel)->isHidden());
    EXPECT_GT(shader->height(), withBoxes);
    widget->ShowExtControls(1);
    EXPECT_FALSE(editor->BoxControl(50002)->isHidden());
    EXPECT_EQ(shader->height(), withBoxes) << "the shader editor moves up to make room again";
}

TEST_F(FlagEditors, AnEntityOfAnotherKindLeavesTheBoxesDisabled)
{
    // A session view is a valid entity of the wrong kind: the editor must hold no entity
    // afterwards, not merely grey the boxes.
    editor->LFM_SetEntity(view, 1);
    for (unsigned id : {50001u, 50002u, 50003u})
        EXPECT_FALSE(editor->BoxControl(id)->isEnabled()) << id;
    EXPECT_EQ(editor->EditedEntity(), nullptr);
    // Without a session view the boxes go off again.
    editor->LFM_SetEntity(style, 1);
    EXPECT_TRUE(editor->BoxControl(50001)->isEnabled());
    // The style is still set at this point, so losing the view is enough by itself to disable the
    // boxes.
    editor->LFM_SetSessionView(nullptr, 1);
    EXPECT_FALSE(editor->BoxControl(50001)->isEnabled());
}

TEST_F(FlagEditors, TheViewEditorsBoxNeedsAnEntity)
{
    // A local widget, so it is destroyed at the end of the test body, before TearDown destroys the
    // view it was given.
    LcWidgetViewEditor viewWidget;
    ASSERT_EQ(viewWidget.Create(&parent, "View Editor", 0), 0u);
    auto *viewEditor = dynamic_cast<LcViewEditor *>(viewWidget.GetWindow());
    ASSERT_NE(viewEditor, nullptr);
    viewEditor->LFM_SetSessionView(view, 1);
    EXPECT_FALSE(viewEditor->BoxControl(50000)->isEnabled());
    EXPECT_NE(viewWidget.GetShaderEditor(), nullptr);
}
