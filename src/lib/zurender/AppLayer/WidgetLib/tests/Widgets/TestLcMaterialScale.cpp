// The material scale control: greyed without the material's scaling flag
// or without a material, a drag below zero taking the thumb's step and one
// above 1e20 stopping there, a typed scale above 1e20 refused, Enter with
// the value unchanged sending nothing, and the control hosted by any
// window through its plain constructor.
#include "WidgetLibTestSupport.h"

#include "Misc/LcStatic.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LcThumbEdit.h"
#include "Widgets/LcMaterialScale.h"
#include "Widgets/LcWidgetMaterialScale.h"
#include "sn_api.h"

#include <QStyle>
#include <QTest>

#include <memory>

namespace
{
// Shader indices for LiShaderCreateByIndex. The tests rely on the first giving a material with
// flag 0x20000 set and on the second giving one that greys the control.
constexpr unsigned kGranite = 3081, kPlain = 1;

// Stands in for the host window and logs each notification as a (message, payload) pair, so that
// one comparison checks content, order and the absence of extra messages.
class ScaleParent : public LcCWnd
{
public:
    ScaleParent() { resize(300, 60); }
    unsigned LFM_UpdateEntityChanged(_LtEntity *entity, unsigned flags) override
    {
        // Entity and flags are folded into one number by XOR; Announced() must build its expected
        // value the same way.
        sent.push_back({0xC0009, reinterpret_cast<uintptr_t>(entity) ^ flags});
        changed = entity;
        changedFlags = flags;
        return 0;
    }
    unsigned LFM_UpdatePreview(unsigned flags) override
    {
        sent.push_back({0xC0004, flags});
        return 0;
    }
    std::vector<std::pair<unsigned, uintptr_t>> sent;
    _LtEntity *changed = nullptr;
    unsigned changedFlags = 0;
};

class MaterialScaleControl : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        scaled = Material(kGranite);
        fixed = Material(kPlain);
        ASSERT_NE(scaled, nullptr);
        ASSERT_NE(fixed, nullptr);
        // Set before the control sees the material: 0.5 is the starting value the tests calculate
        // from.
        SetScale(scaled, 0.5);
        parent.show();
        widget = std::make_unique<LcWidgetMaterialScale>();
        ASSERT_EQ(widget->Create(&parent, "Scale", 0), 0u);
        control = dynamic_cast<LcMaterialScale *>(widget->GetWindow());
        ASSERT_NE(control, nullptr);
        control->resize(300, 40);
        EXPECT_FALSE(control->IsCreated()) << "the children come with the first activation";
        // Activation has to come before any use of Edit(), Thumb() or Caption(), since it creates
        // them.
        control->LFM_SetActive(1, 0);
        ASSERT_TRUE(control->IsCreated());
        control->LFM_SetEntity(scaled, 1);
        // Drops whatever the setup sent, so that a test sees only its own messages.
        parent.sent.clear();
    }
    void TearDown() override
    {
        // The widget goes first, while the materials its control was given still exist.
        widget.reset();
        LiEntityDestroy(scaled);
        LiEntityDestroy(fixed);
        WidgetLibTest::TearDown();
    }
    // The shader and material handles are released as soon as the next object has been made from
    // them; the entity is left to the caller, here to TearDown().
    static _LtEntity *Material(unsigned colour)
    {
        LtMaterial m = LiMaterialCreate();
        LtShader c = LiShaderCreateByIndex(0, colour);
        LiMaterialSetShader(m, c);
        LiShaderDestroy(c);
        _LtEntity *e = LiEntityCreateMaterial("scaled", m);
        LiMaterialDestroy(m);
        return e;
    }
    // ASSERT_EQ needs a function returning void, and on failure it leaves only this helper, not
    // the test. Only bit 2 of the status counts as failure.
    static void SetScale(_LtEntity *m, double v)
    {
        const LtData d = RlDataReal(v, 4);
        ASSERT_EQ(LiEntitySetVariable(m, LcMaterialScale::kScaleVariable, &d) & 2, 0u);
    }
    static double Scale(_LtEntity *m)
    {
        LtData d{};
        LiEntityGetVariable(m, LcMaterialScale::kScaleVariable, &d);
        return d.value.d;
    }
    // Plays the thumb's part by sending its report straight to the control, with the mouse message
    // packed into the pointer argument. Only a press carries a step, so the control has to
    // remember it for the moves and the release that follow.
    void Thumb(unsigned message, int x, double step = 0)
    {
        LtThumbReport report{x, 0, LtData{}};
        if (message == LcThumbEdit::kButtonDown) {
            report.step.type = 4;
            report.step.value.d = step;
        }
        EXPECT_EQ(control->LFM_GenUserMsg(LcThumbEdit::kMouseReport,
                                          reinterpret_cast<void *>(static_cast<uintptr_t>(message)),
                                          control->Thumb(), &report),
                  0u);
    }
    // Selecting everything first makes the keys replace the old text; Return then commits it.
    void Type(const char *text)
    {
        control->Edit()->setFocus();
        control->Edit()->selectAll();
        QTest::keyClicks(control->Edit(), text);
        QTest::keyClick(control->Edit(), Qt::Key_Return);
    }
    // The pair expected for one change: the material with flags 0x10, then the preview, with 1
    // during a drag and 0 for a final value.
    std::vector<std::pair<unsigned, uintptr_t>> Announced(int moving) const
    {
        return {{0xC0009, reinterpret_cast<uintptr_t>(scaled) ^ 0x10},
                {0xC0004, static_cast<uintptr_t>(moving)}};
    }

    _LtEntity *scaled = nullptr;
    _LtEntity *fixed = nullptr;
    ScaleParent parent;
    std::unique_ptr<LcWidgetMaterialScale> widget;
    LcMaterialScale *control = nullptr;
};

TEST_F(MaterialScaleControl, GreysWithoutTheScalingFlagOrWithoutAMaterial)
{
    LtData flags{};
    ASSERT_EQ(LiEntityGetVariable(scaled, LcMaterialScale::kFlagsVariable, &flags) & 2, 0u);
    ASSERT_TRUE(flags.value.n32 & 0x20000u) << "granite has a scale argument";
    EXPECT_FALSE(control->IsDisabled());
    EXPECT_TRUE(control->Edit()->isEnabled());
    EXPECT_TRUE(control->Thumb()->isEnabled());
    EXPECT_EQ(control->Edit()->text(), "0.5");
    EXPECT_EQ(control->Caption()->GetCaption(), LfNotifyText(8622));

    // A value other than 0.5, so the text proves that the control switched materials.
    SetScale(fixed, 2.25);
    control->LFM_SetEntity(fixed, 1);
    EXPECT_TRUE(control->IsDisabled());
    EXPECT_EQ(control->Edit()->text(), "2.25") << "greyed, the scale still shown";
    for (QWidget *w : {static_cast<QWidget *>(control->Edit()), static_cast<QWidget *>(control->Thumb()),
                       static_cast<QWidget *>(control->Caption())})
        EXPECT_FALSE(w->isEnabled());

    // What is no material is ignored; a deleted material leaves 1.0 greyed.
    control->LFM_SetEntity(widget->GetEntityRep(), 1);
    EXPECT_EQ(control->Material(), fixed);
    // Only the notice is given; the entity itself lives until TearDown() destroys it.
    control->LFM_DeleteEntity(fixed, "scaled");
    EXPECT_EQ(control->Material(), nullptr);
    EXPECT_EQ(control->Edit()->text(), "1");
    EXPECT_TRUE(control->IsDisabled());
}

TEST_F(MaterialScaleControl, ADragBelowZeroTakesTheStepAndOneAboveTheMaximumStopsThere)
{
    Thumb(LcThumbEdit::kButtonDown, 0, 0.1);
    // Ten pixels left at 0.1 each would give -0.5, so the scale becomes the step, 0.1.
    Thumb(LcThumbEdit::kMouseMove, -10);
    EXPECT_EQ(Scale(scaled), 0.1) << "0.5 - 1.0 is below zero";
    EXPECT_EQ(parent.sent, Announced(1));
    parent.sent.clear();
    Thumb(LcThumbEdit::kButtonUp, -10);
    EXPECT_EQ(parent.sent, Announced(0)) << "the release after a drag that moved";
    EXPECT_EQ(parent.changedFlags, 0x10u);

    // The control is not notified of this change, so the drag must start from the material's
    // current value: 9e19 + 5 * 1e19 = 1.4e20 is cut to 1e20, whereas starting from the earlier
    // 0.1 would reach only about 5e19.
    SetScale(scaled, 9e19);
    parent.sent.clear();
    Thumb(LcThumbEdit::kButtonDown, 100, 1e19);
    Thumb(LcThumbEdit::kMouseMove, 105);
    EXPECT_EQ(Scale(scaled), 1e20);
    Thumb(LcThumbEdit::kButtonUp, 110);
    EXPECT_EQ(Scale(scaled), 1e20);

    // A press and release in place sends nothing.
    parent.sent.clear();
    Thumb(LcThumbEdit::kButtonDown, 7, 1);
    Thumb(LcThumbEdit::kButtonUp, 7);
    EXPECT_TRUE(parent.sent.empty());
    // Without sender and report the answer is this status, not the 0 that Thumb() expects.
    EXPECT_EQ(control->LFM_GenUserMsg(0xC00CD, nullptr, nullptr, nullptr), 0x40000002u);
}

TEST_F(MaterialScaleControl, TypedScalesAboveTheMaximumAreRefusedAndEnterUnchangedSendsNothing)
{
    // The box takes no letters, so no exponent: 2e20 in digits.
    Type("200000000000000000000");
    EXPECT_EQ(Scale(scaled), 0.5);
    // A refusal also puts the old text back in the box.
    EXPECT_EQ(control->Edit()->text(), "0.5");
    EXPECT_TRUE(parent.sent.empty());

    // The same digits are typed afresh, so the value decides, not the fact that keys were pressed.
    Type("0.5");
    EXPECT_TRUE(parent.sent.empty()) << "Enter with the value unchanged";

    Type("3.75");
    EXPECT_EQ(Scale(scaled), 3.75);
    // A typed value is final at once: a single pair with 0, and none with 1 before it.
    EXPECT_EQ(parent.sent, Announced(0));
    EXPECT_EQ(parent.changed, scaled);
}

TEST_F(MaterialScaleControl, FollowsChangesFromElsewhere)
{
    SetScale(scaled, 8);
    control->LFM_EntityChanged(scaled, 0x01);
    EXPECT_EQ(control->Edit()->text(), "0.5") << "bits outside 0x28 are not followed";
    // A null entity still refreshes the box when the flags match: 0x08 lies within 0x28, while
    // 0x01 above does not.
    control->LFM_EntityChanged(nullptr, 0x08);
    EXPECT_EQ(control->Edit()->text(), "8");
}

TEST_F(MaterialScaleControl, AnyWindowHostsThePlainControl)
{
    // A second host with its own log, so the messages checked below can only come from the control
    // placed on it.
    ScaleParent page;
    page.show();
    auto *hosted = new LcMaterialScale(&page);
    hosted->resize(280, 40);
    hosted->LFM_SetActive(1, 0);
    hosted->LFM_SetEntity(scaled, 1);
    EXPECT_EQ(hosted->Edit()->text(), "0.5");
    EXPECT_TRUE(hosted->Edit()->isEnabled());
    // The edit box starts no further left than 67.5% of the width without a scroll bar: with an
    // extent of 16, 0.675 * 264 = 178.2, cut to 178.
    EXPECT_GE(hosted->Edit()->x(),
              static_cast<int>(0.675 * (280 - hosted->style()->pixelMetric(QStyle::PM_ScrollBarExtent))));
    hosted->Edit()->setFocus();
    hosted->Edit()->selectAll();
    // Typed out here because Type() works on the fixture's own control.
    QTest::keyClicks(hosted->Edit(), "1.5");
    QTest::keyClick(hosted->Edit(), Qt::Key_Return);
    EXPECT_EQ(Scale(scaled), 1.5);
    // One change makes two messages, the entity change and the preview.
    ASSERT_EQ(page.sent.size(), 2u);
    EXPECT_EQ(page.changed, scaled);
}
} // namespace
