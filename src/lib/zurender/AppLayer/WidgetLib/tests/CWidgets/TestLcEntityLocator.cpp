// The numeric light locator: a typed coordinate rounded to three
// significant digits while the other five keep their exact values, text
// that is no number refused, thumb drags (one that ends where it began
// writes nothing), a light without a target, and what is not a light.
#include "LocatorTestSupport.h"

#include "CWidgets/LcEntityLocator.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LcThumbEdit.h"
#include "Widgets/LcWidgetEntityLocator.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <memory>

namespace
{
// Drives the locator through its message handlers and judges it by what the kit then holds for the
// light, what the six edits show and which preview notices reach the parent. Edits, thumbs and
// LocatorVec share one numbering, in which 3 to 5 are the target. SetUp stores the light in the
// session variable before it creates the widget, since the locator picks its light up from there.
// Type and Thumb call the handlers directly, so most tests need no real focus change or mouse
// event.
class EntityLocator : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        session = LiEntityCreateSession("locator", nullptr);
        light = LocatorLights::Make(LocatorLights::kDistant);
        ASSERT_NE(light, nullptr);
        const LtData current = RlDataPointer(light);
        // Bit 2 of a kit return code marks failure here, so other bits do not fail the setup. This
        // write has to come before Create, or the locator would start without the light that the
        // tests expect it to hold.
        ASSERT_EQ(LiEntitySetVariable(nullptr, 0xC08807, &current) & 2, 0u);
        parent.show();
        widget = std::make_unique<LcWidgetEntityLocator>();
        ASSERT_EQ(widget->Create(&parent, "Locator", 0), 0u);
        locator = dynamic_cast<LcEntityLocator *>(widget->GetWindow());
        ASSERT_NE(locator, nullptr);
    }
    void TearDown() override
    {
        // The widget goes first because the locator still refers to the light; the entities
        // follow, with the session last.
        widget.reset();
        // The second light is made by one test alone, and a failed SetUp can leave either pointer
        // null, hence the check.
        for (_LtEntity *e : {light, other})
            if (e)
                LiEntityDestroy(e);
        if (session)
            LiEntityDestroy(session);
        WidgetLibTest::TearDown();
    }
    QLineEdit *Edit(int i) const { return locator->Fields().Edit(i); }
    void Type(int i, const char *text)
    {
        Edit(i)->setText(QString::fromLatin1(text));
        // setText neither moves the focus nor counts as user editing in Qt, so the handler that
        // takes the text in is called by hand.
        locator->OnCoordinateKillFocus();
    }
    // Sends one thumb report as the thumb control would. The step travels with the button-down
    // report alone, so the locator has to remember it, and the starting x, for the moves that
    // follow.
    unsigned Thumb(unsigned message, int thumb, int x, double step = 0)
    {
        LtThumbReport report{x, 0, LtData{}};
        if (message == LcThumbEdit::kButtonDown) {
            report.step.type = 4;
            report.step.value.d = step;
        }
        // A negative index passes the fixture's own address as the sender, which matches none of
        // the six thumbs.
        void *from =
            thumb >= 0 ? static_cast<void *>(locator->Fields().Thumb(thumb)) : static_cast<void *>(this);
        // The message number travels inside the pointer argument itself; it is not an address to
        // read from.
        return locator->LFM_GenUserMsg(LcThumbEdit::kMouseReport,
                                       reinterpret_cast<void *>(static_cast<uintptr_t>(message)), from,
                                       &report);
    }

    _LtEntity *session = nullptr;
    _LtEntity *light = nullptr;
    _LtEntity *other = nullptr;
    LocatorParent parent;
    std::unique_ptr<LcWidgetEntityLocator> widget;
    LcEntityLocator *locator = nullptr;
};

TEST_F(EntityLocator, TakesTheSessionsLightAndShowsItsExactValues)
{
    EXPECT_EQ(locator->Light(), light);
    EXPECT_EQ(Edit(0)->text(), "1.23456789");
    EXPECT_EQ(Edit(5)->text(), "-5.5555555");
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(Edit(i)->isEnabled()) << i;
    EXPECT_EQ(LfControl(locator, 50008), Edit(0));
    EXPECT_EQ(LfControl(locator, 50028), locator->Fields().Thumb(5));
}

TEST_F(EntityLocator, ATypedCoordinateIsRoundedAndTheOtherFiveKeepTheirValues)
{
    const struct
    {
        int field;
        const char *typed;
        double written;
    } cases[] = {
        {0, "1.23456", 1.23},       {1, "123456", 123000}, {2, "0.0012345", 0.00123},
        {3, "-9.876e-5", -9.88e-5}, {4, "+2.5", 2.5},      {5, "  -0.9999 ", -1.0},
    };
    for (const auto &c : cases) {
        // The restore at the end of a row writes straight to the kit, so the light is handed over
        // again to have the edits show the starting values before the next text is typed.
        locator->LFM_SetEntity(light, 1);
        LocatorVec want = LocatorLights::Read(light);
        // The expectation is the light's present value with one field replaced. Comparing the
        // whole vector then catches a write that also rounds the neighbours: typing 123456 into
        // field 1 must give 123000 there and leave the long decimals of the other five alone.
        want[c.field] = c.written;
        Type(c.field, c.typed);
        EXPECT_EQ(LocatorLights::Read(light), want) << c.typed;
        // Put the light back for the next row.
        for (int group = 0; group < 2; ++group) {
            LtData d{};
            d.type = LcLocatorFields::kPointType;
            for (int i = 0; i < 3; ++i)
                d.value.v[i] = LocatorLights::kStart[3 * group + i];
            // The light keeps its six numbers as two points, so group 0 restores fields 0 to 2
            // through 0x8048 and group 1 restores fields 3 to 5 through 0x8049.
            LiEntitySetVariable(light, group ? 0x8049 : 0x8048, &d);
        }
    }
    // The keyboard road: Enter takes the edit in as leaving it does.
    locator->LFM_SetEntity(light, 1);
    Edit(1)->setFocus();
    // With the old text selected, the typed keys replace it; otherwise they would be inserted into
    // the number already shown.
    Edit(1)->selectAll();
    QTest::keyClicks(Edit(1), "4.5678");
    QTest::keyClick(Edit(1), Qt::Key_Return);
    const LocatorVec read = LocatorLights::Read(light);
    // 4.5678 rounded to three significant digits is 4.57, while field 0 keeps its unrounded start
    // value.
    EXPECT_EQ(read[1], 4.57);
    EXPECT_EQ(read[0], LocatorLights::kStart[0]);
    EXPECT_FALSE(parent.previews.empty()) << "each write is announced";
}

TEST_F(EntityLocator, TextThatIsNoFiniteNumberWritesNothing)
{
    // The texts fail in different ways: 1e999 overflows a double, nan and inf are spellings that C
    // number parsing accepts but are not finite, and 12abc and 1.2.3 begin with a valid number and
    // go on with something else.
    for (const char *bad : {"abc", "1e999", "", "1.2.3", "nan", "inf", "12abc"}) {
        parent.previews.clear();
        Type(2, bad);
        EXPECT_EQ(LocatorLights::Read(light), LocatorLights::kStart) << bad;
        // The refused text is also replaced in the edit by the light's exact value, so the box
        // does not go on showing something the light does not hold.
        EXPECT_EQ(Edit(2)->text(), "3.3333333") << bad;
        EXPECT_TRUE(parent.previews.empty()) << bad;
    }
}

TEST_F(EntityLocator, ThumbDragsAddTheDistanceTimesTheStep)
{
    // Down at 10 with step 0.5, moved to 14: +2, rounded.
    EXPECT_EQ(Thumb(LcThumbEdit::kButtonDown, 4, 10, 0.5), 0u);
    EXPECT_EQ(Thumb(LcThumbEdit::kMouseMove, 4, 14), 0u);
    LocatorVec want = LocatorLights::kStart;
    // The distance is 14 - 10 = 4 and the step 0.5, so 2 is added to the start value and the sum
    // is rounded to three digits, giving 9.78.
    want[4] = 9.78;
    EXPECT_EQ(LocatorLights::Read(light), want);
    EXPECT_EQ(Edit(4)->text(), "9.78");
    EXPECT_EQ(Thumb(LcThumbEdit::kButtonUp, 4, 14), 0u);
    // The button goes up at the x of the last move, so no distance is left and the 2 must not be
    // added a second time.
    EXPECT_EQ(LocatorLights::Read(light), want);
    // A drag that ends where it began writes nothing.
    parent.previews.clear();
    Thumb(LcThumbEdit::kButtonDown, 0, 30, 0.01);
    Thumb(LcThumbEdit::kMouseMove, 0, 30);
    Thumb(LcThumbEdit::kButtonUp, 0, 30);
    EXPECT_EQ(LocatorLights::Read(light), want);
    EXPECT_TRUE(parent.previews.empty());
    // A thumb that is none of the six writes but changes no coordinate.
    Thumb(LcThumbEdit::kButtonDown, -1, 0, 1);
    Thumb(LcThumbEdit::kButtonUp, -1, 5);
    EXPECT_EQ(LocatorLights::Read(light), want);
    EXPECT_EQ(parent.previews.size(), 1u);
    // Other messages are not the locator's.
    EXPECT_EQ(locator->LFM_GenUserMsg(0xC00CF, nullptr, nullptr, nullptr), 0x40000002u);
}

TEST_F(EntityLocator, ALightWithoutATargetDisablesTheTargetGroupOnly)
{
    other = LocatorLights::Make(LocatorLights::kPoint, "bulb");
    ASSERT_NE(other, nullptr);
    locator->LFM_SetEntity(other, 1);
    EXPECT_FALSE(locator->Fields().TargetKnown());
    EXPECT_FALSE(static_cast<QGroupBox *>(LfControl(locator, 50014))->isEnabled());
    EXPECT_TRUE(static_cast<QGroupBox *>(LfControl(locator, 50006))->isEnabled());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Edit(i)->isEnabled());
        EXPECT_FALSE(Edit(3 + i)->isEnabled());
        EXPECT_FALSE(locator->Fields().Thumb(3 + i)->isEnabled());
    }
    // The missing target must not block the other point: 7.654321 is still written as 7.65, and
    // its neighbour keeps its exact value.
    Type(0, "7.654321");
    const LocatorVec read = LocatorLights::Read(other);
    EXPECT_EQ(read[0], 7.65);
    EXPECT_EQ(read[1], LocatorLights::kStart[1]);
    // The session's current light follows the one set.
    LtData current{};
    ASSERT_EQ(LiEntityGetVariable(nullptr, 0xC08807, &current) & 2, 0u);
    EXPECT_EQ(current.value.ptr, other);
}

TEST_F(EntityLocator, WhatIsNoLightChangesNothing)
{
    // The session is a valid entity but no light, so the locator keeps the light it had instead of
    // dropping to none.
    locator->LFM_SetEntity(session, 1);
    EXPECT_EQ(locator->Light(), light);
    EXPECT_EQ(Edit(0)->text(), "1.23456789");
    // A change of the light from elsewhere is read back.
    LtData d{};
    d.type = LcLocatorFields::kPointType;
    d.value.v[0] = 9, d.value.v[1] = 8, d.value.v[2] = 7;
    ASSERT_EQ(LiEntitySetVariable(light, 0x8048, &d) & 2, 0u);
    // The write above bypasses the locator, so the notice is delivered by hand; on it the locator
    // reads the light again and shows the new point.
    locator->LFM_Notify(light, 302, nullptr, nullptr);
    EXPECT_EQ(Edit(0)->text(), "9");
    EXPECT_EQ(Edit(2)->text(), "7");
}
} // namespace
