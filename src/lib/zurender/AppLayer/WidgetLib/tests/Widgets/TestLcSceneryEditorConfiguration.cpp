// The scenery configuration dialog: typed sizes kept equal by the size
// mode, vectors and the clamped angle, what a drag changes, which rows the
// size mode and the scenery kind leave enabled, and what writes nothing.
#include "SceneryDialogTestKit.h"

#include "Widgets/LcSceneryEditorConfiguration.h"
#include "Widgets/LcWidgetSceneryEditorConfiguration.h"

#include <QLineEdit>
#include <QSlider>

namespace
{
using Dlg = LcSceneryEditorConfiguration;

// Each test shows a scenery through the dialog, acts on the dialog's controls, then reads the
// scenery's values back and counts the messages that reached the parent. The dialog is the window
// of the widget made in SetUp, so the raw pointer must not be used once the widget is reset.
class SceneryConfiguration : public SceneryDialogTest
{
protected:
    void SetUp() override
    {
        SceneryDialogTest::SetUp();
        widget = std::make_unique<LcWidgetSceneryEditorConfiguration>();
        ASSERT_EQ(widget->Create(&parent, "Scenery Configuration", 0), 0u);
        dialog = dynamic_cast<Dlg *>(widget->GetWindow());
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        widget.reset();
        SceneryDialogTest::TearDown();
    }
    // The size mode is written before LFM_SetEntity so that the dialog reads it together with the
    // sizes. The parent's messages are cleared last, so a test counts just what its own edits
    // cause.
    _LtEntity *Shown(LtNat32 mode, std::array<double, 3> size, std::array<double, 3> vector = {0, 0, 0})
    {
        _LtEntity *s = MakeScenery(2, size, vector);
        SetWord(s, 0x90800B, mode, LtTypeEnum);
        dialog->LFM_SetEntity(s, 1);
        parent.messages.clear();
        return s;
    }
    // QLineEdit::setText does not emit editingFinished, so the signal is emitted by hand to stand
    // for leaving the box.
    void Type(unsigned id, const char *text)
    {
        auto *edit = static_cast<QLineEdit *>(LfControl(dialog, id));
        edit->setText(text);
        emit edit->editingFinished();
    }
    bool Enabled(unsigned id) { return LfControl(dialog, id)->isEnabled(); }
    SceneryDialogParent parent;
    std::unique_ptr<LcWidgetSceneryEditorConfiguration> widget;
    Dlg *dialog = nullptr;
};
} // namespace

// Mode 1 ties the three sizes together, mode 2 ties X to Y and leaves Z alone, mode 3 ties none.
// From {1, 2, 3}, a typed 4 in X under mode 2 gives {4, 4, 3}, but in Z it gives {1, 2, 4}. Under
// mode 3 a typed -3 is held at 0, and 1.23456789 is stored with six significant digits as 1.23457.
TEST_F(SceneryConfiguration, TypedSizesAreLinkedByTheSizeModeAndHeldAtZero)
{
    struct Case
    {
        LtNat32 mode;
        unsigned edit;
        const char *typed;
        std::array<double, 3> want;
    } cases[] = {
        {1, Dlg::kSizeYEdit, "5", {5, 5, 5}},
        {2, Dlg::kSizeXEdit, "4", {4, 4, 3}},
        {2, Dlg::kSizeYEdit, "4", {4, 4, 3}},
        {2, Dlg::kSizeZEdit, "4", {1, 2, 4}},
        {1, Dlg::kSizeZEdit, "0.5", {0.5, 0.5, 0.5}},
        {3, Dlg::kSizeYEdit, "-3", {1, 0, 3}},
        {3, Dlg::kSizeXEdit, "1.23456789", {1.23457, 2, 3}},
    };
    for (const Case &c : cases) {
        _LtEntity *s = Shown(c.mode, {1, 2, 3});
        Type(c.edit, c.typed);
        const auto got = GetVector(s, 0x90800C);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(got[i], c.want[i]) << c.mode << " " << c.typed << " axis " << i;
        // A linked edit may change three components, yet the parent gets one 0xC0004 and one
        // 0xC0009, the latter carrying the scenery and the flag 0x2000.
        EXPECT_EQ(parent.Of(0xC0004).size(), 1u) << c.typed;
        ASSERT_EQ(parent.Of(0xC0009).size(), 1u) << c.typed;
        EXPECT_EQ(parent.Of(0xC0009)[0].p0, reinterpret_cast<uintptr_t>(s));
        EXPECT_EQ(parent.Of(0xC0009)[0].p1, 0x2000u);
    }
}

TEST_F(SceneryConfiguration, ANegativeVectorComponentIsKeptAndTheAngleClamped)
{
    _LtEntity *s = Shown(3, {1, 1, 1}, {1, 2, 3});
    SetVector(s, 0x90800D, {10, 20, 30});
    // The rotation was set on the entity after the dialog had read it, so the dialog must be told
    // of the change before Angle() gives 30.
    dialog->LFM_EntityChanged(s, 0x2000);
    EXPECT_DOUBLE_EQ(dialog->Angle(), 30);
    Type(Dlg::kVectorYEdit, "-7.5");
    EXPECT_EQ(GetVector(s, 0x90800E), (std::array<double, 3>{1, -7.5, 3}));
    for (auto [typed, want] : {std::pair{"200", 180.0}, {"-500", -180.0}, {"45.5", 45.5}}) {
        Type(Dlg::kAngleEdit, typed);
        // Only the third rotation component is the dialog's.
        EXPECT_EQ(GetVector(s, 0x90800D), (std::array<double, 3>{10, 20, want})) << typed;
        // The slider holds whole numbers, so 45.5 stands at 45 while the scenery keeps the
        // fraction.
        EXPECT_EQ(static_cast<QSlider *>(LfControl(dialog, Dlg::kAngleSlider))->value(),
                  static_cast<int>(want));
    }
    // Calling the scroll handler directly takes the slider's path: the scenery gets -90 and the
    // edit box has to follow.
    dialog->OnHScroll(-90);
    EXPECT_DOUBLE_EQ(GetVector(s, 0x90800D)[2], -90);
    EXPECT_EQ(static_cast<QLineEdit *>(LfControl(dialog, Dlg::kAngleEdit))->text(), "-90");
}

TEST_F(SceneryConfiguration, LeavingAnUnchangedBoxWritesNothing)
{
    _LtEntity *s = Shown(3, {1, 2, 3}, {4, 5, 6});
    // The kit changes behind the dialog's back: leaving a box whose text
    // still shows the old value must not write the old value back.
    SetVector(s, 0x90800C, {7, 8, 9});
    SetVector(s, 0x90800E, {7, 8, 9});
    for (unsigned id : {Dlg::kSizeXEdit, Dlg::kSizeZEdit, Dlg::kVectorYEdit, Dlg::kAngleEdit}) {
        // The box still shows what the dialog last read, for example 1 for the X size while the
        // scenery holds 7. Writing on every editingFinished would put the 1 back.
        emit static_cast<QLineEdit *>(LfControl(dialog, id))->editingFinished();
        Type(id, "not a number");
    }
    EXPECT_EQ(GetVector(s, 0x90800C), (std::array<double, 3>{7, 8, 9}));
    EXPECT_EQ(GetVector(s, 0x90800E), (std::array<double, 3>{7, 8, 9}));
    EXPECT_TRUE(parent.messages.empty());
}

// Positions count from where the drag began and are not summed: 5 then 10 at step 0.1 takes size Z
// from 3 to 4. Under mode 1, 4 at 0.5 adds 2 to X and the other two follow to 3. A size of 2
// dragged by -10 stops at 0, while a vector component has no such floor and reaches -3.
TEST_F(SceneryConfiguration, DragsChangeTheirOwnValueLinkedAndRaisedToZero)
{
    struct Case
    {
        LtNat32 mode;
        bool size;
        int axis;
        std::initializer_list<int> xs;
        double step;
        std::array<double, 3> wantSize, wantVector;
    } cases[] = {
        {2, true, 2, {5, 10}, 0.1, {1, 2, 4}, {0, 0, 0}},
        {1, true, 0, {4}, 0.5, {3, 3, 3}, {0, 0, 0}},
        {3, true, 1, {-100}, 0.1, {1, 0, 3}, {0, 0, 0}},
        {3, false, 0, {-30}, 0.1, {1, 2, 3}, {-3, 0, 0}},
    };
    for (const Case &c : cases) {
        _LtEntity *s = Shown(c.mode, {1, 2, 3});
        // Both branches are cast to void * so that the conditional has one type and Drag can be
        // handed either sort of thumb.
        void *thumb = c.size ? static_cast<void *>(dialog->SizeThumb(c.axis))
                             : static_cast<void *>(dialog->VectorThumb(c.axis));
        Drag(dialog, thumb, c.step, c.xs);
        const auto size = GetVector(s, 0x90800C), vector = GetVector(s, 0x90800E);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(size[i], c.wantSize[i], 1e-9) << c.mode << " size " << i;
            EXPECT_NEAR(vector[i], c.wantVector[i], 1e-9) << c.mode << " vector " << i;
        }
        // One announcement per position that moved; the release at the
        // last position moves nothing.
        EXPECT_EQ(parent.Of(0xC0004).size(), c.xs.size());
    }
}

// Size mode 0 disables just the size rows, while kind 1 disables the vector and angle rows too,
// even with a mode that would allow sizes.
TEST_F(SceneryConfiguration, TheSizeModeAndTheKindDecideWhatIsEnabled)
{
    struct Case
    {
        LtNat32 kind, mode;
        bool sizes, rest;
    } cases[] = {{2, 0, false, true}, {2, 1, true, true}, {2, 2, true, true}, {1, 1, false, false}};
    for (const Case &c : cases) {
        _LtEntity *s = MakeScenery(c.kind);
        SetWord(s, 0x90800B, c.mode, LtTypeEnum);
        dialog->LFM_SetEntity(s, 1);
        for (unsigned id : {Dlg::kSizeTitle, Dlg::kSizeXEdit, Dlg::kSizeYThumb, Dlg::kSizeZEdit})
            EXPECT_EQ(Enabled(id), c.sizes) << c.kind << "/" << c.mode << " " << id;
        for (unsigned id : {Dlg::kVectorTitle, Dlg::kVectorXEdit, Dlg::kAngleEdit, Dlg::kAngleSlider})
            EXPECT_EQ(Enabled(id), c.rest) << c.kind << "/" << c.mode << " " << id;
    }
    // A removed scenery is forgotten: nothing is enabled, nothing written.
    _LtEntity *s = Shown(1, {1, 1, 1});
    // This only notifies the dialog; the entity itself still exists, which is why its size can be
    // read afterwards to show that the typed 5 went nowhere.
    dialog->LFM_DeleteEntity(s, "test scenery");
    EXPECT_EQ(dialog->Scenery(), nullptr);
    EXPECT_FALSE(Enabled(Dlg::kVectorXEdit));
    Type(Dlg::kSizeXEdit, "5");
    EXPECT_EQ(GetVector(s, 0x90800C), (std::array<double, 3>{1, 1, 1}));
}

TEST_F(SceneryConfiguration, OnlySceneriesAreTakenAndNotBeforeTheDialogIsMade)
{
    _LtEntity *s = MakeScenery(2);
    // This dialog was constructed but not created through a widget, so it has to refuse even a
    // valid scenery.
    Dlg bare;
    bare.LFM_SetEntity(s, 1);
    EXPECT_EQ(bare.Scenery(), nullptr);
    dialog->LFM_SetEntity(session, 1);
    EXPECT_EQ(dialog->Scenery(), nullptr);
    dialog->LFM_SetEntity(s, 1);
    EXPECT_EQ(dialog->Scenery(), s);
    // An exchange for a null entity leaves the dialog without a scenery instead of keeping the old
    // one.
    dialog->LFM_ExchangeEntity(s, nullptr, 0);
    EXPECT_EQ(dialog->Scenery(), nullptr);
}
