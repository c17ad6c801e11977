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
    unsigned LFM_UpdateEntityChanged(_LtEntity *entity, unsigned flags) override
    {
        changes.push_back({entity, flags});
        return 0;
    }
    std::vector<std::pair<_LtEntity *, unsigned>> changes;
};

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
        LiViewDestroy(camera);
        ASSERT_NE(view, nullptr);
        widget = std::make_unique<LcWidgetRenderOptionsBasic>();
        ASSERT_EQ(widget->Create(&parent, "Basic Render Options", 0), 0u);
        panel = dynamic_cast<LcRenderOptionsBasic *>(widget->GetWindow());
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override
    {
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
    LtNat32 Get(LtNat32 code) const
    {
        LtData d{};
        return LiEntityGetVariable(view, code, &d) == 0 ? d.value.n32 : 0xFFFFFFFF;
    }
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

TEST_F(BasicRenderOptions, TheUpdateRadioThatIsOnWritesAndSendsNothing)
{
    Set(0xB08024, 16, LtTypeBitfield);
    panel->LFM_SetSessionView(view, 1);
    auto *onChange = Control<QRadioButton>(LcRenderOptionsBasic::kUpdateOnChange);
    auto *always = Control<QRadioButton>(LcRenderOptionsBasic::kUpdateAlways);
    ASSERT_TRUE(onChange->isChecked());
    onChange->click();
    EXPECT_TRUE(onChange->isChecked());
    EXPECT_TRUE(parent.changes.empty());
    EXPECT_EQ(Get(0xB08024) & 0x19, 16u);

    always->click();
    EXPECT_EQ(Get(0xB08024) & 0x19, 1u);
    EXPECT_TRUE(always->isChecked());
    EXPECT_FALSE(onChange->isChecked());
    ASSERT_EQ(parent.changes.size(), 1u);
    EXPECT_EQ(parent.changes[0].first, view);
    EXPECT_EQ(parent.changes[0].second, LcRenderOptionsBasic::kViewChanged);
    // The panel's own announcement coming back is not taken again; another
    // one refreshes the panel from the view.
    EXPECT_EQ(panel->LFM_EntityChanged(view, LcRenderOptionsBasic::kViewChanged), 0u);
    Set(0xB08024, 8, LtTypeBitfield);
    EXPECT_TRUE(always->isChecked());
    panel->LFM_EntityChanged(view, LcRenderOptionsBasic::kViewChanged);
    EXPECT_TRUE(Control<QRadioButton>(LcRenderOptionsBasic::kUpdateOnRequest)->isChecked());
}

TEST_F(BasicRenderOptions, AnotherMethodShowsTheEmptyEntryUntilItIsOneOfTheThree)
{
    Set(0xB08014, 0x200001, LtTypeEnum);
    panel->LFM_SetSessionView(view, 1);
    auto *methods = Control<QComboBox>(LcRenderOptionsBasic::kMethodList);
    ASSERT_TRUE(panel->HasEmptyEntry());
    EXPECT_EQ(methods->count(), 4);
    EXPECT_EQ(methods->currentIndex(), 0);
    EXPECT_EQ(methods->itemText(0), "");
    // The user picks the second method.
    methods->setCurrentIndex(2);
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
    methods->setCurrentIndex(2);
    panel->OnMethod();
    EXPECT_EQ(Get(0xB08014), 0x170003u);
}

TEST_F(BasicRenderOptions, TheViewFlagBoxTogglesItsBit)
{
    panel->LFM_SetSessionView(view, 1);
    auto *box = Control<QCheckBox>(LcRenderOptionsBasic::kViewFlag);
    const bool was = (Get(0xB0800B) & 0x40000) != 0;
    EXPECT_EQ(box->isChecked(), was);
    box->click();
    EXPECT_EQ((Get(0xB0800B) & 0x40000) != 0, !was);
    EXPECT_EQ(box->isChecked(), !was);
    box->click();
    EXPECT_EQ((Get(0xB0800B) & 0x40000) != 0, was);
    EXPECT_EQ(parent.changes.size(), 2u);
}

TEST_F(BasicRenderOptions, RadiosityControlsFollowTheModuleAndTheOption)
{
    panel->LFM_SetSessionView(view, 1);
    const bool available = LiModuleIsInitialised(6, 0) == 0;
    EXPECT_EQ(LfControl(panel, LcRenderOptionsBasic::kRadiosity)->isHidden(), !available);
    EXPECT_EQ(LfControl(panel, LcRenderOptionsBasic::kRadiosityFrame)->isHidden(), !available);
    widget->HideRadiosityOptions(1);
    EXPECT_TRUE(LfControl(panel, LcRenderOptionsBasic::kRadiosity)->isHidden());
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
