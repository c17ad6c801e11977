// The value box: typing, holding to the range, formatting by type and
// what reaches the owner and the parent.
#include "WidgetLibTestSupport.h"

#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "TkTestCommaLocale.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <cmath>
#include <limits>

namespace
{
// Focus moving elsewhere, as the box sees it (an offscreen window is never
// the active one, so clearFocus would not tell the box).
void Leave(QWidget *box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

// An owner that counts the commits the box hands it.
class CountingOwner : public LcShdrEditBase
{
public:
    double GetControlValue() override { return box ? box->GetValue() : 0; }
    QWidget *GetControlWnd() override { return box; }
    void ApplyValue(int dragging) override
    {
        applied.push_back(GetControlValue());
        lastDragging = dragging;
    }
    LcEdit *box = nullptr;
    std::vector<double> applied;
    int lastDragging = -1;
};

class ValueBox : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        parent.show();
    }
    LcEdit *Make(unsigned type, double value, double minimum, double maximum)
    {
        auto *box = new LcEdit(&owner, type, value, minimum, maximum, &parent);
        owner.box = box;
        box->show();
        box->setFocus();
        return box;
    }
    ReportingParent parent;
    CountingOwner owner;
};
} // namespace

TEST_F(ValueBox, TypedTextCommitsHeldToTheRangeOnEnter)
{
    struct Case
    {
        const char *typed;
        unsigned type;
        double minimum, maximum;
        const char *shown;
        double value;
        size_t applied;
    } cases[] = {
        {"12", 4, 0, 10, "10", 10, 1},    // above the maximum: held, written once
        {"-3", 4, 0, 10, "0", 0, 1},      // below the minimum
        {"1e5", 4, 0, 100, "15", 15, 1},  // the letter is refused
        {"2.5", 4, 0, 10, "2.5", 2.5, 1}, // a point, whatever the locale
        {"7.9", 1, 0, 10, "7", 7.9, 1},   // an integer shows truncated
        {"abc", 4, 1, 10, "1", 1, 1},     // nothing typed: no number, the minimum
        {"0.1234567", 3, 0, 1, "0.123457", 0.1234567, 1},
    };
    for (const Case &c : cases) {
        owner.applied.clear();
        LcEdit *box = Make(c.type, 0, c.minimum, c.maximum);
        box->clear();
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->text().toStdString(), c.shown) << c.typed;
        EXPECT_DOUBLE_EQ(box->GetValue(), c.value) << c.typed;
        EXPECT_EQ(owner.applied.size(), c.applied) << c.typed;
        EXPECT_EQ(owner.lastDragging, 0) << c.typed;
        delete box;
    }
}

TEST_F(ValueBox, TheSameNumberAgainCommitsNothing)
{
    LcEdit *box = Make(4, 0, 0, 10);
    box->clear();
    QTest::keyClicks(box, "12");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(owner.applied.size(), 1u);
    box->clear();
    QTest::keyClicks(box, "10");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(owner.applied.size(), 1u) << "10 is the value already";
    // Leaving the box with the same number commits nothing either.
    Leave(box);
    EXPECT_EQ(owner.applied.size(), 1u);
}

TEST_F(ValueBox, LeavingTheBoxCommitsAndTellsTheParentOnlyWhenAsked)
{
    auto *plain = new LcEdit(1, &parent);
    plain->SetValueType(4);
    plain->SetMinMax(0, 100);
    plain->show();
    plain->setFocus();
    plain->clear();
    QTest::keyClicks(plain, "42");
    Leave(plain);
    EXPECT_EQ(plain->GetValue(), 42);
    const auto committed = parent.Of(LcEdit::kCommitted);
    ASSERT_EQ(committed.size(), 1u);
    EXPECT_EQ(committed[0].p0, 0x100u);
    EXPECT_EQ(committed[0].p1, 13u);
    delete plain;

    parent.messages.clear();
    auto *quiet = new LcEdit(0, &parent);
    quiet->SetValueType(4);
    quiet->show();
    quiet->setFocus();
    QTest::keyClicks(quiet, "5");
    Leave(quiet);
    EXPECT_EQ(quiet->GetValue(), 5);
    EXPECT_TRUE(parent.Of(LcEdit::kCommitted).empty());
    delete quiet;
}

TEST_F(ValueBox, KeysAndButtonReleaseReachTheParent)
{
    LcEdit *box = Make(4, 0, 0, 10);
    parent.messages.clear();
    QTest::keyClick(box, Qt::Key_5);
    QTest::mouseClick(box, Qt::LeftButton);
    const auto updates = parent.Of(LcEdit::kUpdateMessage);
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_EQ(updates[0].p0, 0x100u);
    EXPECT_EQ(updates[0].p1, static_cast<uintptr_t>('5'));
    EXPECT_EQ(updates[1].p0, 0x101u);
    EXPECT_EQ(updates[2].p0, 0x202u);
}

TEST_F(ValueBox, ANumberNoDoubleHoldsIsRefused)
{
    LcEdit *box = Make(4, 3, -1e300, 1e300);
    // Pasted, since letters cannot be typed.
    for (const char *pasted : {"1e999", "-1e999", "inf", "-inf", "1e400xyz"}) {
        box->setText(pasted);
        EXPECT_EQ(box->Commit(true), 0) << pasted;
        EXPECT_EQ(box->GetValue(), 3) << pasted;
        EXPECT_EQ(box->text(), "3") << pasted;
    }
    EXPECT_TRUE(owner.applied.empty());
}

TEST_F(ValueBox, BoundsThatAreNoFiniteNumberDoNotHold)
{
    // A range read from a document: the box keeps to its finite bounds only
    // and never takes inf or NaN as its value.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Case
    {
        double minimum, maximum;
        const char *typed;
        double value;
    } cases[] = {{0.5, -inf, "7", 7},
                 {inf, 10, "12", 10},
                 {nan, nan, "-3", -3},
                 {-inf, inf, "4", 4},
                 {nan, 2, "9", 2}};
    for (const Case &c : cases) {
        LcEdit *box = Make(4, 1, c.minimum, c.maximum);
        box->setText(c.typed);
        box->Commit(true);
        EXPECT_EQ(box->GetValue(), c.value) << c.minimum << ".." << c.maximum;
        delete box;
    }
}

TEST_F(ValueBox, FormatsByValueType)
{
    struct Case
    {
        unsigned type;
        double value;
        const char *shown;
    } cases[] = {{1, 2.9, "2"},   {2, 2.9, "2"},          {1, -2.9, "-2"},
                 {4, 2.9, "2.9"}, {3, 1e-7, "1e-07"},     {4, 1234567, "1.23457e+06"},
                 {9, 0.5, "0.5"}, {1, 1e30, "2147483647"}};
    for (const Case &c : cases) {
        LcEdit box(0, &parent);
        box.SetValueType(c.type);
        box.SetValue(c.value);
        EXPECT_EQ(box.text().toStdString(), c.shown) << c.type << " " << c.value;
    }
    // A type the box does not format leaves the text as it is.
    LcEdit other(0, &parent);
    other.setText("kept");
    other.SetValueType(10);
    other.SetValue(5);
    EXPECT_EQ(other.text(), "kept");
}

TEST_F(ValueBox, ReadsAndWritesTheSameUnderAGermanLocale)
{
    TkTestCommaLocale comma;
    ASSERT_TRUE(comma.IsActive());
    LcEdit *box = Make(4, 0, 0, 10);
    box->clear();
    QTest::keyClicks(box, "2.5");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->GetValue(), 2.5);
    EXPECT_EQ(box->text(), "2.5");
    box->SetValue(0.125);
    EXPECT_EQ(box->text(), "0.125");
}
