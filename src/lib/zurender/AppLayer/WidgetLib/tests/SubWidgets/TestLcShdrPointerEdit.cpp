// The time-date and sky-type argument control and its dialogs over the
// kit's sun: universal time shown in local time (in several zones, across
// midnight both ways), what OK stores, and the sky type's values through
// single precision.
#include "ShaderArgFixture.h"

#include "Misc/LcStatic.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "SubWidgets/LcShdrPointerEdit.h"
#include "lishclas.h"
#include "panels/ZurenderShaderNumbers.h"
#include "sn_shidx.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTimeEdit>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

namespace
{
using F = ShaderArgFixture;
constexpr unsigned kSun = 989;

// Plays the user at a modal dialog. Nothing enters an event loop: steps works the dialog's widgets
// directly, then accept() or reject() is called. Both are virtual in QDialog, so what the dialog
// itself does on OK or Cancel still runs, and result() gives the matching code.
class DialogPrompter : public RecordingPrompter
{
public:
    int RunModal(QDialog *dialog) override
    {
        ++shown;
        if (steps)
            steps(dialog);
        if (ok)
            dialog->accept();
        else
            dialog->reject();
        return dialog->result();
    }
    // Stays set from one click to the next, so a test replaces it before each dialog that needs
    // other steps. The lambdas capture locals of the test by reference and must not be run after
    // those are gone.
    std::function<void(QDialog *)> steps;
    bool ok = true;
    int shown = 0;
};

// Sets the process's time zone for the scope of a test step; the libc
// conversions below and Qt's local time follow it.
class ZoneScope
{
public:
    explicit ZoneScope(const char *zone)
    {
        // The old value is copied into a string because the pointer getenv returns may no longer
        // hold once setenv changes the variable.
        if (const char *old = std::getenv("TZ"))
            m_old = old, m_had = true;
        setenv("TZ", zone, 1);
        // localtime_r is not required to read TZ again by itself, so tzset() has to follow every
        // change of the variable, here and in the destructor.
        tzset();
    }
    ~ZoneScope()
    {
        // A variable that was unset is removed again and not left as an empty string, which would
        // be a different setting.
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

// Owns one sun entity per test and a parent widget that records messages. The controls are locals
// of the test bodies, so they are gone before TearDown destroys the entity they edit.
class PointerArgument : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        sun = F::Make(kSun);
        // A fatal failure in SetUp makes the test framework skip the test body, so no case runs on
        // a null entity.
        ASSERT_NE(sun, nullptr);
        parent.resize(400, 100);
        parent.show();
    }
    void TearDown() override
    {
        LiEntityDestroy(sun);
        WidgetLibTest::TearDown();
    }
    // Type 11 is the object-pointer type. Null comes back both for an argument of another type and
    // for one that holds no object, and the helpers below treat the two alike.
    void *Object(unsigned argument) const
    {
        const LtData v = F::Get(sun, argument);
        return v.type == 11 ? v.value.ptr : nullptr;
    }
    // Empties the argument, freeing the object it held.
    void Clear(unsigned argument, bool time)
    {
        // The pointer is fetched before the argument is overwritten; afterwards nothing would lead
        // to the object that has to be freed.
        void *held = Object(argument);
        LtData none{};
        none.type = 11;
        // Bit 2 of a status marks failure, so the tests mask with 2 and do not compare with zero.
        ASSERT_EQ(LfShaderArgSet(sun, argument, none) & 2, 0u);
        ASSERT_EQ(Object(argument), nullptr);
        // The argument hands back a bare void pointer, so the caller's flag decides which of the
        // two destroy functions fits.
        if (held && time)
            LiTimeDateDestroy(static_cast<LtTimeDate *>(held));
        else if (held)
            LiSkyTypeDestroy(static_cast<LtSkyType>(held));
    }
    // Gives the argument's own time object, making and attaching one if the argument is empty. The
    // argument keeps this very pointer, so later changes through it are changes to the sun's time.
    LtTimeDate *Time()
    {
        auto *t = static_cast<LtTimeDate *>(Object(LcShdrPointerEdit::kSunTimeArgument));
        if (!t) {
            t = LiTimeDateCreate();
            LtData v{};
            v.type = 11;
            v.value.ptr = t;
            EXPECT_EQ(LfShaderArgSet(sun, LcShdrPointerEdit::kSunTimeArgument, v) & 2, 0u);
        }
        return t;
    }
    LtSkyType Sky()
    {
        auto s = static_cast<LtSkyType>(Object(LcShdrPointerEdit::kSunSkyArgument));
        if (!s) {
            s = LiSkyTypeCreate();
            LtData v{};
            v.type = 11;
            v.value.ptr = s;
            EXPECT_EQ(LfShaderArgSet(sun, LcShdrPointerEdit::kSunSkyArgument, v) & 2, 0u);
        }
        return s;
    }
    // Reads through Sky(), which attaches a new sky type to an empty argument. A test that wants
    // to know whether OK made one must therefore look at Object() before calling this.
    double SkyValue(int code)
    {
        LtData v{};
        EXPECT_EQ(LiSkyTypeGetArg(Sky(), static_cast<LtNat32>(code), &v) & 2, 0u);
        return v.value.d;
    }
    // The count runs over the whole test, so each expectation includes the changes reported by
    // earlier clicks.
    size_t Changes() const { return parent.Of(LcShdrEditBase::kArgumentChanged).size(); }

    DialogPrompter prompter;
    _LtEntity *sun = nullptr;
    ReportingParent parent;
    // Handed by address to Initialise, which counts it up for the windows it makes. A refused
    // Initialise leaves it at 1.
    unsigned next = 1;
};
} // namespace

// The control, the kit's index and the panels each have their own constants for these arguments; a
// number changed in one place alone fails here.
TEST_F(PointerArgument, TheArgumentNumbersAreTheIndexs)
{
    EXPECT_STREQ(LiShaderIndexGetString(LcShdrPointerEdit::kSunTimeArgument), "Time");
    EXPECT_STREQ(LiShaderIndexGetString(LcShdrPointerEdit::kSunSkyArgument), "Sky Type");
    EXPECT_EQ(LcShdrPointerEdit::kSunTimeArgument, kZurenderSunTime);
    EXPECT_EQ(LcShdrPointerEdit::kSunSkyArgument, kZurenderSunSkyType);
    EXPECT_EQ(LcShdrPointerEdit::kTimeArgument, kZurenderDateTimeArgument);
    EXPECT_EQ(LcShdrPointerEdit::kSkyArgument, kZurenderSkyTypeArgument);
}

TEST_F(PointerArgument, RefusesOtherArgumentsAndMakesTheRow)
{
    LcShdrPointerEdit wrongType(&parent);
    EXPECT_EQ(wrongType.Initialise(&next, sun, 3403, 20, 0, 0, nullptr), 0x40000102u) << "a real";
    // An object argument that is neither a time nor a sky type.
    _LtEntity *image = F::Make(1630);
    // Shows that 1632 has the same type 11 as the time and the sky type, so the refusal below
    // cannot rest on the data type alone.
    ASSERT_EQ(F::Get(image, 1632).type, 11u);
    LcShdrPointerEdit other(&parent);
    EXPECT_EQ(other.Initialise(&next, image, 1632, 20, 0, 0, nullptr), 0x40000102u);
    LiEntityDestroy(image);
    EXPECT_EQ(next, 1u);
    LcShdrPointerEdit time(&parent);
    ASSERT_EQ(time.Initialise(&next, sun, LcShdrPointerEdit::kSunTimeArgument, 20, 0, 10, nullptr), 0u);
    EXPECT_EQ(time.GetLabel()->geometry(), QRect(10, 10, 120, 20));
    // The button takes the right-hand column, from 270 to 390 in a parent 400 wide; the column
    // from 140 to 260 stays empty for this kind of argument.
    EXPECT_EQ(time.geometry(), QRect(270, 10, 120, 20));
    EXPECT_EQ(time.text().toStdString(), "...");
}

TEST_F(PointerArgument, NoTimeObjectOpensOnThePickersDefaultsAndOkMakesOne)
{
    Clear(LcShdrPointerEdit::kSunTimeArgument, true);
    LcShdrPointerEdit control(&parent);
    ASSERT_EQ(control.Initialise(&next, sun, LcShdrPointerEdit::kSunTimeArgument, 20, 0, 0, nullptr), 0u);
    QDate shownDate;
    QTime shownTime;
    // The control creates its dialog itself, so the test reaches the pickers by their object
    // names.
    prompter.steps = [&](QDialog *d) {
        shownDate = d->findChild<QDateEdit *>(QStringLiteral("c640"))->date();
        shownTime = d->findChild<QTimeEdit *>(QStringLiteral("c639"))->time();
    };
    // With local time equal to universal time the picker's midnight is stored as hour 0 of the
    // same date. In a zone east of Greenwich it would land on the day before.
    ZoneScope zone("UTC");
    QTest::mouseClick(&control, Qt::LeftButton);
    // Compared with a freshly made picker, so the test does not depend on which date Qt starts
    // with.
    EXPECT_EQ(shownDate, QDateEdit().date());
    EXPECT_EQ(shownTime, QTimeEdit().time());
    const auto *t = static_cast<const LtTimeDate *>(Object(LcShdrPointerEdit::kSunTimeArgument));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->year, shownDate.year());
    EXPECT_EQ(t->month, shownDate.month());
    EXPECT_EQ(t->day, shownDate.day());
    EXPECT_EQ(t->hours, 0);
    EXPECT_EQ(t->zone, 0);
    EXPECT_EQ(Changes(), 1u);
}

// Checks the dialog against libc for each zone and moment. For 00:30 on 1 January 2027 at zone 2,
// the moment is 22:30 on 31 December universal time: Berlin must show 23:30 that day, Kiritimati
// 12:30 on 1 January, and OK must store 22:30 on 31 December 2026 at zone 0.
TEST_F(PointerArgument, TheStoredMomentIsShownInLocalTimeAndStoredBackAsUniversalTime)
{
    struct Case
    {
        int year, month, day, hours, minutes, zone;
    };
    // 10:00 at +2 (08:00 universal); 00:30 at +2 (the day before in
    // universal time); 23:30 and 12:00 universal (the next day east of
    // Greenwich); the night Berlin moves its clocks.
    const Case cases[] = {{2027, 6, 15, 10, 0, 2},
                          {2027, 1, 1, 0, 30, 2},
                          {2026, 12, 31, 23, 30, 0},
                          {2027, 2, 28, 12, 0, 0},
                          {2027, 3, 28, 1, 30, 0}};
    for (const char *zoneName : {"Europe/Berlin", "Pacific/Kiritimati", "UTC"}) {
        ZoneScope zone(zoneName);
        for (const Case &c : cases) {
            LtTimeDate *t = Time();
            ASSERT_EQ(LiTimeDateSetDate(t, c.year, c.month, c.day), 0u);
            ASSERT_EQ(LiTimeDateSetTime(t, c.hours, c.minutes, 0, c.zone), 0u);
            // The moment and its local and universal breakdowns by libc.
            std::tm u{};
            u.tm_year = c.year - 1900, u.tm_mon = c.month - 1, u.tm_mday = c.day;
            // The hour may go below zero, as 0 - 2 = -2 does; timegm carries that into the day,
            // month and year before.
            u.tm_hour = c.hours - c.zone, u.tm_min = c.minutes;
            // timegm reads the fields as universal time whatever TZ says, where mktime would apply
            // the zone under test.
            const std::time_t moment = timegm(&u);
            std::tm local{}, universal{};
            localtime_r(&moment, &local);
            gmtime_r(&moment, &universal);
            LcDateTimeDlg dialog(sun, LcShdrPointerEdit::kSunTimeArgument, &parent);
            QDate shownDate;
            QTime shownTime;
            // The lambda refers to this turn's dialog and locals, so it is set anew for every case
            // before DoModal runs it.
            prompter.steps = [&](QDialog *) {
                shownDate = dialog.DatePicker()->date();
                shownTime = dialog.TimePicker()->time();
            };
            ASSERT_EQ(dialog.DoModal(), static_cast<int>(QDialog::Accepted));
            const std::string what = std::string(zoneName) + " " + std::to_string(c.month) + "/" +
                                     std::to_string(c.day) + " " + std::to_string(c.hours);
            EXPECT_EQ(shownDate, QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)) << what;
            EXPECT_EQ(shownTime, QTime(local.tm_hour, local.tm_min)) << what;
            // OK untouched: the same moment, at zone 0.
            const auto *stored = static_cast<const LtTimeDate *>(Object(LcShdrPointerEdit::kSunTimeArgument));
            // OK must write into the object the argument already holds, because Time() hands out
            // the same pointer on the next turn.
            ASSERT_EQ(stored, t) << "changed in place";
            EXPECT_EQ(stored->zone, 0) << what;
            EXPECT_EQ(stored->year, universal.tm_year + 1900) << what;
            EXPECT_EQ(stored->month, universal.tm_mon + 1) << what;
            EXPECT_EQ(stored->day, universal.tm_mday) << what;
            EXPECT_EQ(stored->hours, universal.tm_hour) << what;
            EXPECT_EQ(stored->minutes, universal.tm_min) << what;
        }
    }
}

// The picker is moved to 03:00 before the dialog is rejected. Hours 10 at zone 2 must survive as
// they are: not even the rewriting to 8 at zone 0, which OK would do, may happen.
TEST_F(PointerArgument, CancelKeepsTheTime)
{
    LtTimeDate *t = Time();
    ASSERT_EQ(LiTimeDateSetDate(t, 2027, 6, 15), 0u);
    ASSERT_EQ(LiTimeDateSetTime(t, 10, 0, 0, 2), 0u);
    LcShdrPointerEdit control(&parent);
    ASSERT_EQ(control.Initialise(&next, sun, LcShdrPointerEdit::kSunTimeArgument, 20, 0, 0, nullptr), 0u);
    prompter.ok = false;
    prompter.steps = [](QDialog *d) {
        d->findChild<QTimeEdit *>(QStringLiteral("c639"))->setTime(QTime(3, 0));
    };
    QTest::mouseClick(&control, Qt::LeftButton);
    EXPECT_EQ(t->hours, 10);
    EXPECT_EQ(t->zone, 2);
    EXPECT_EQ(Changes(), 0u);
}

TEST_F(PointerArgument, SkyValuesPassThroughSinglePrecision)
{
    LtSkyType sky = Sky();
    // Neither number has an exact single-precision form, so a value that went through a float can
    // be told from one that stayed a double.
    const LtData angstrom = RlDataReal(1.3, LtTypeFloat), cloud = RlDataReal(0.123456789, LtTypeFloat);
    ASSERT_EQ(LiSkyTypeSetArg(sky, 3, &angstrom), 0u);
    ASSERT_EQ(LiSkyTypeSetArg(sky, 1, &cloud), 0u);
    LcShdrPointerEdit control(&parent);
    ASSERT_EQ(control.Initialise(&next, sun, LcShdrPointerEdit::kSunSkyArgument, 20, 0, 0, nullptr), 0u);
    // Starts at a value that none of the checks expects, so steps that were not run would show as
    // a failure.
    int entry = -1;
    prompter.steps = [&](QDialog *d) { entry = static_cast<LcSkyTypeDlg *>(d)->List()->currentIndex(); };
    QTest::mouseClick(&control, Qt::LeftButton);
    EXPECT_EQ(entry, 2) << "1.3 is none of 0.5 and 1.14";
    // The nearest single-precision values (numpy float32, or struct "f").
    EXPECT_EQ(SkyValue(3), 1.2999999523162842);
    EXPECT_EQ(SkyValue(1), 0.12345679104328156);
    // OK counts as a change although nothing was touched, since it writes the values back in
    // single precision.
    EXPECT_EQ(Changes(), 1u);
    // Entry 2 chosen writes 2.0; entry 1 shows again as entry 1.
    prompter.steps = [](QDialog *d) {
        QComboBox *list = static_cast<LcSkyTypeDlg *>(d)->List();
        list->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which Qt sends only for a choice by the user,
        // so the test emits it to reach the dialog's handler.
        emit list->activated(2);
    };
    QTest::mouseClick(&control, Qt::LeftButton);
    EXPECT_EQ(SkyValue(3), 2.0);
    prompter.steps = [](QDialog *d) {
        QComboBox *list = static_cast<LcSkyTypeDlg *>(d)->List();
        list->setCurrentIndex(1);
        emit list->activated(1);
    };
    QTest::mouseClick(&control, Qt::LeftButton);
    EXPECT_EQ(SkyValue(3), static_cast<double>(1.14f));
    prompter.steps = [&](QDialog *d) { entry = static_cast<LcSkyTypeDlg *>(d)->List()->currentIndex(); };
    QTest::mouseClick(&control, Qt::LeftButton);
    // The stored number is 1.14f widened to a double, which is not equal to the double 1.14; an
    // exact comparison in double precision would miss entry 1.
    EXPECT_EQ(entry, 1);
}

TEST_F(PointerArgument, SlidersSetTheirValuesAndTheFieldsFollow)
{
    // With the argument empty the dialog has no object to read and must show its starting values.
    Clear(LcShdrPointerEdit::kSunSkyArgument, false);
    LcSkyTypeDlg dialog(sun, LcShdrPointerEdit::kSunSkyArgument, &parent);
    prompter.steps = [&](QDialog *) {
        // The kit's defaults first.
        EXPECT_EQ(dialog.Value(1), 0.0f);
        EXPECT_EQ(dialog.Value(2), 0.2f);
        EXPECT_EQ(dialog.Value(3), 1.14f);
        EXPECT_EQ(dialog.Value(4), 1013.0f);
        EXPECT_EQ(dialog.List()->currentIndex(), 1);
        EXPECT_EQ(dialog.Slider(4)->value(), 1013);
        // Slider 2 counts in tenths, so 0.2 stands at position 2, while slider 4 above counts in
        // whole units and stands at 1013.
        EXPECT_EQ(dialog.Slider(2)->value(), 2);
        dialog.Slider(1)->setValue(7);
        dialog.Slider(2)->setValue(10);
        dialog.Slider(4)->setValue(950);
        EXPECT_EQ(dialog.Field(1)->text().toStdString(), "0.7");
        EXPECT_EQ(dialog.Field(4)->text().toStdString(), "950");
    };
    ASSERT_EQ(dialog.DoModal(), static_cast<int>(QDialog::Accepted));
    // Checked before the first SkyValue call, which would itself make a sky type and hide a
    // missing one.
    ASSERT_NE(Object(LcShdrPointerEdit::kSunSkyArgument), nullptr) << "OK made a sky type";
    // The expected value is worked out as position times 0.1f in float and then widened, since the
    // kit hands back a double.
    EXPECT_EQ(SkyValue(1), static_cast<double>(7 * 0.1f));
    EXPECT_EQ(SkyValue(2), static_cast<double>(10 * 0.1f));
    EXPECT_EQ(SkyValue(4), 950.0);
    // The value without a slider move is stored as well, in single precision like the others.
    EXPECT_EQ(SkyValue(3), static_cast<double>(1.14f));
}
