// The basic render options: the update radios and what they write and
// announce, the method list's empty entry, the view flag, and the
// radiosity controls.
#include "Api/RenderGate.h"

#include "WidgetLibTestSupport.h"

#include "CWidgets/LcRenderOptionsBasic.h"
#include "PrintUtils/LfNotifyText.h"
#include "Widgets/LcWidgetRenderOptionsBasic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

namespace
{
// A parent that records the changes its children announce.
class AnnouncedParent : public RecordingWnd
{
public:
    // Each call is kept in order of arrival as an entity and flags pair, so a test can check how
    // many changes were announced as well as which. Nothing is sent back to the panel.
    unsigned LFM_UpdateEntityChanged(_LtEntity *entity, unsigned flags) override
    {
        changes.push_back({entity, flags});
        return 0;
    }
    std::vector<std::pair<_LtEntity *, unsigned>> changes;
};

// SetUp leaves the panel without a view. Each test hands the view over itself, so it can first
// write the variables the panel is to read.
class BasicRenderOptions : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        session = LiEntityCreateSession("basic options", nullptr);
        LtView camera = LiViewCreate();
        view = LiEntityCreateSessionView("basic view", session, LiDriverFindFromName("lidrvnul"), nullptr,
                                         camera);
        // The camera is destroyed before the assertion, which would otherwise leave SetUp early
        // and leak it when no view was made.
        LiViewDestroy(camera);
        ASSERT_NE(view, nullptr);
        widget = std::make_unique<LcWidgetRenderOptionsBasic>();
        ASSERT_EQ(widget->Create(&parent, "Basic Render Options", 0), 0u);
        panel = dynamic_cast<LcRenderOptionsBasic *>(widget->GetWindow());
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override
    {
        // The widget goes first, while the view its panel was given still exists, then the view
        // before its session. The null checks matter because TearDown also runs after an assertion
        // in SetUp has failed.
        widget.reset();
        if (view)
            LiEntityDestroy(view);
        if (session)
            LiEntityDestroy(session);
        WidgetLibTest::TearDown();
    }
    void Set(LtNat32 code, LtNat32 value, LtNat32 type)
    {
        const LtData d = RlDataNat32(value, type);
        ASSERT_EQ(LiEntitySetVariable(view, code, &d), 0u) << std::hex << code;
    }
    // A failed read gives all bits set. Masked with 0x19 that is 25, which matches none of the
    // update values 16, 8 and 1.
    LtNat32 Get(LtNat32 code) const
    {
        LtData d{};
        return LiEntityGetVariable(view, code, &d) == 0 ? d.value.n32 : 0xFFFFFFFF;
    }
    // The cast is unchecked, so T must be the control's real class.
    template <typename T>
    T *Control(unsigned id)
    {
        return static_cast<T *>(LfControl(panel, id));
    }
    _LtEntity *session = nullptr;
    _LtEntity *view = nullptr;
    AnnouncedParent parent;
    std::unique_ptr<LcWidgetRenderOptionsBasic> widget;
    LcRenderOptionsBasic *panel = nullptr;
};
} // namespace

// The mask 0x19 covers the three update bits: 16 for on change, 8 for on request and 1 for always.
TEST_F(BasicRenderOptions, TheUpdateRadioThatIsOnWritesAndSendsNothing)
{
    Set(0xB08024, 16, LtTypeBitfield);
    panel->LFM_SetSessionView(view, 1);
    auto *onChange = Control<QRadioButton>(LcRenderOptionsBasic::kUpdateOnChange);
    auto *always = Control<QRadioButton>(LcRenderOptionsBasic::kUpdateAlways);
    ASSERT_TRUE(onChange->isChecked());
    // Qt emits clicked even for a radio that is already on, so it is the panel that has to notice
    // that nothing changed.
    onChange->click();
    EXPECT_TRUE(onChange->isChecked());
    EXPECT_TRUE(parent.changes.empty());
    EXPECT_EQ(Get(0xB08024) & 0x19, 16u);

    always->click();
    EXPECT_EQ(Get(0xB08024) & 0x19, 1u);
    EXPECT_TRUE(always->isChecked());
    EXPECT_FALSE(onChange->isChecked());
    // Two radios change state here, one going on and one off, yet a single change may be
    // announced.
    ASSERT_EQ(parent.changes.size(), 1u);
    EXPECT_EQ(parent.changes[0].first, view);
    EXPECT_EQ(parent.changes[0].second, LcRenderOptionsBasic::kViewChanged);
    // The panel's own announcement coming back is not taken again; another
    // one refreshes the panel from the view.
    EXPECT_EQ(panel->LFM_EntityChanged(view, LcRenderOptionsBasic::kViewChanged), 0u);
    // This writes to the view behind the panel's back, so the radios keep the old choice until the
    // next notification.
    Set(0xB08024, 8, LtTypeBitfield);
    EXPECT_TRUE(always->isChecked());
    panel->LFM_EntityChanged(view, LcRenderOptionsBasic::kViewChanged);
    EXPECT_TRUE(Control<QRadioButton>(LcRenderOptionsBasic::kUpdateOnRequest)->isChecked());
}

TEST_F(BasicRenderOptions, AnotherMethodShowsTheEmptyEntryUntilItIsOneOfTheThree)
{
    // 0x200001 is none of the three listed methods, so an empty entry is put in front and moves
    // each method down by one.
    Set(0xB08014, 0x200001, LtTypeEnum);
    panel->LFM_SetSessionView(view, 1);
    auto *methods = Control<QComboBox>(LcRenderOptionsBasic::kMethodList);
    ASSERT_TRUE(panel->HasEmptyEntry());
    EXPECT_EQ(methods->count(), 4);
    EXPECT_EQ(methods->currentIndex(), 0);
    EXPECT_EQ(methods->itemText(0), "");
    // The user picks the second method.
    methods->setCurrentIndex(2);
    // Setting the index from code does not raise QComboBox's activated signal, so the choice is
    // passed on by a direct call.
    panel->OnMethod();
    EXPECT_EQ(Get(0xB08014), 0x170002u);
    EXPECT_FALSE(panel->HasEmptyEntry());
    EXPECT_EQ(methods->count(), 3);
    EXPECT_EQ(methods->currentIndex(), 1);
    EXPECT_EQ(methods->currentText(), LfNotifyText(9429));
    // Gone for good: another method shows the first entry.
    Set(0xB08014, 0x200001, LtTypeEnum);
    panel->Refresh();
    EXPECT_EQ(methods->count(), 3);
    EXPECT_EQ(methods->currentIndex(), 0);
    // With the empty entry gone, index 2 is the third method, 0x170003. Earlier the same index
    // meant 0x170002.
    methods->setCurrentIndex(2);
    panel->OnMethod();
    EXPECT_EQ(Get(0xB08014), 0x170003u);
}

TEST_F(BasicRenderOptions, TheViewFlagBoxTogglesItsBit)
{
    panel->LFM_SetSessionView(view, 1);
    auto *box = Control<QCheckBox>(LcRenderOptionsBasic::kViewFlag);
    // The starting state is read from the view, so the test holds whichever way the bit is set by
    // default.
    const bool was = (Get(0xB0800B) & 0x40000) != 0;
    EXPECT_EQ(box->isChecked(), was);
    box->click();
    EXPECT_EQ((Get(0xB0800B) & 0x40000) != 0, !was);
    EXPECT_EQ(box->isChecked(), !was);
    box->click();
    EXPECT_EQ((Get(0xB0800B) & 0x40000) != 0, was);
    // One announcement for each click, including the one that restores the original state.
    EXPECT_EQ(parent.changes.size(), 2u);
}

TEST_F(BasicRenderOptions, RadiosityControlsFollowTheModuleAndTheOption)
{
    panel->LFM_SetSessionView(view, 1);
    // Zero means the module is initialised. The expectations follow from it, so the test holds on
    // hosts with and without the module.
    const bool available = LiModuleIsInitialised(6, 0) == 0;
    // isHidden reports the control's own hidden state. isVisible would be false here regardless,
    // because the parent is never shown.
    EXPECT_EQ(LfControl(panel, LcRenderOptionsBasic::kRadiosity)->isHidden(), !available);
    EXPECT_EQ(LfControl(panel, LcRenderOptionsBasic::kRadiosityFrame)->isHidden(), !available);
    widget->HideRadiosityOptions(1);
    EXPECT_TRUE(LfControl(panel, LcRenderOptionsBasic::kRadiosity)->isHidden());
    // Lifting the option does not by itself bring the controls back: the module must be there too.
    widget->HideRadiosityOptions(0);
    EXPECT_EQ(LfControl(panel, LcRenderOptionsBasic::kRadiosity)->isHidden(), !available);
    widget->HideUpdateOptions(1);
    EXPECT_TRUE(LfControl(panel, LcRenderOptionsBasic::kUpdateAlways)->isHidden());
    widget->HideUpdateOptions(0);
    EXPECT_FALSE(LfControl(panel, LcRenderOptionsBasic::kUpdateAlways)->isHidden());
    // Without a view the controls cannot be used.
    panel->LFM_DeleteEntity(view, nullptr);
    EXPECT_FALSE(LfControl(panel, LcRenderOptionsBasic::kMethodList)->isEnabled());
}

TEST_F(BasicRenderOptions, ARelayoutPlacesEachControlByTheWidthAndKeepsItsTopAndHeight)
{
    // The metrics belong to the application, not to this panel, so the old values are kept and put
    // back at the end.
    const int m0 = LfApp()->GetMetrics(0), m1 = LfApp()->GetMetrics(1);
    ASSERT_EQ(LfApp()->SetMetrics(0, 6), 0u);
    ASSERT_EQ(LfApp()->SetMetrics(1, 4), 0u);
    std::vector<std::pair<int, int>> tops;
    const std::vector<unsigned> ids = {50000, 50001, 50002, 50003, 50004, 50006, 50007, 50009, 50010, 50011};
    for (unsigned id : ids)
        tops.emplace_back(LfControl(panel, id)->y(), LfControl(panel, id)->height());
    // From the parent: the panel fills it less the margins, c = 0.
    parent.resize(412, 300);
    // Qt delivers a resize at once only to a visible widget, and the later resize is checked
    // without running the event loop.
    parent.show();
    ASSERT_EQ(panel->LFM_ParentNotify(0), 0u);
    EXPECT_EQ(panel->geometry(), QRect(6, 4, 400, 292));
    // l is the left inset as laid out, and t the width between the two insets.
    const int l = LfControl(panel, 50001)->x(), t = 400 - 2 * l;
    struct Expected
    {
        unsigned id;
        int left, width;
    };
    // The order of the integer division matters. With l = 10, t is 380: 2 * (t / 3) gives 252,
    // while 2 * t / 3 gives 253.
    const Expected fromParent[] = {
        {50000, 0, 400},
        {50007, 0, 400},
        {50010, 0, 400},
        {50001, l, (400 - 2 * l) / 2 - 6},
        {50002, l, t / 3 - 6},
        {50003, l + t / 3 + 6, 2 * t / 3 - 6},
        {50004, l + 10, 2 * (t / 3) - 6 - 10},
        {50011, l, 2 * (t / 3) - 6 - 10},
        {50006, l, 2 * (t / 3) - 6 - 10},
        {50009, l, 2 * (t / 3) - 6},
    };
    for (const Expected &e : fromParent) {
        const QRect at = LfControl(panel, e.id)->geometry();
        EXPECT_EQ(at.left(), e.left) << e.id;
        EXPECT_EQ(at.width(), e.width) << e.id;
    }
    // This control gets an empty rectangle, which is why it is missing from the ids whose top and
    // height must stay.
    EXPECT_EQ(LfControl(panel, 50008)->geometry(), QRect(0, 0, 0, 0));
    std::vector<std::pair<int, int>> after;
    for (unsigned id : ids)
        after.emplace_back(LfControl(panel, id)->y(), LfControl(panel, id)->height());
    EXPECT_EQ(after, tops);
    // Resized by itself: W is its own width less the margins and the
    // frames start at c = m0.
    panel->resize(300, 292);
    // w is 288, so frame 50000 starts at 6 and is 276 wide, losing the margin on both sides a
    // second time.
    const int w = 300 - 12;
    EXPECT_EQ(LfControl(panel, 50000)->geometry().left(), 6);
    EXPECT_EQ(LfControl(panel, 50000)->width(), w - 12);
    EXPECT_EQ(LfControl(panel, 50003)->width(), 2 * (w - 2 * l) / 3 - 6);
    LfApp()->SetMetrics(0, m0);
    LfApp()->SetMetrics(1, m1);
}
