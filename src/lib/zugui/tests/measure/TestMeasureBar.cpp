// The measure bar in the main frame over a real review on the test display:
// its numbers in the user's display units, the mode buttons on their
// embedded toolbar, the texts of real measurements clicked in the view, the
// transform command's state, unit labels rewritten from their templates and
// the texts rebuilt at the paint after a widening.
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QRegularExpression>

#include <cmath>
#include <string>

#include "../frame/FrameTestKit.h"
#include "../view/ViewTestKit.h"
#include "container/LcUInt32Vector.h"
#include "measure/LcOmMeasureBar.h"
#include "name/LcOaName.h"
#include "resource/LcUResource.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "text/LcOmString.h"
#include "toolbar/LcOmEmbeddedToolBar.h"
#include "tree/LcOpStdSelectionTreeInterface.h"
#include "view/LcOmRenderWnd.h"
#include "view/LcOmViewViewer.h"
#include "window/LcOmWindow.h"

namespace
{

using frametest::FrameFixture;
using VT = LcOpMeasureTool::ValueType;

// How long a window test waits for the display before it gives up.
constexpr int kGuardMs = 60000;

// The numbers, in a table: the value, its kind, the model unit, the display
// unit, and the text the bar shows. The texts are those of the display
// unit's own printing of the expected number, so a locale's separators do
// not matter; what is pinned is the number the bar prints.
TEST(MeasureBarPrint, NumbersShowInTheDisplayUnit)
{
    // This test has no fixture, so it starts the application and the string support itself and
    // ends the latter on its last line.
    TestQtApplication();
    LcOmString::Initialise();
    struct Case
    {
        const char *name;
        double value;
        VT type;
        LcOaUnit::Linear model;
        LcOaUnit::Linear display;
        LcOaUnit::Angular angular;
        double shown; // in the display unit
        // Chooses how the expected text is printed: with the angular unit when true, with the
        // linear display unit when false.
        bool angle;
    };
    const double pi = std::acos(-1.0);
    // Areas are converted by the square of the length factor: 2 m² times 100² is 20000 cm², and
    // 3e6 mm² divided by 1000² is 3 m². The tiny values must end as a plain zero even after
    // conversion, as -1e-9 m is still only -1e-6 mm.
    const Case cases[] = {
        {"tiny negative coordinate", -0.000000001, VT::eVALUE_DISTANCE, LcOaUnit::eMETRES, LcOaUnit::eMETRES,
         LcOaUnit::eDEGREES, 0.0, false},
        {"tiny negative in mm", -0.000000001, VT::eVALUE_DISTANCE, LcOaUnit::eMETRES, LcOaUnit::eMILLIMETRES,
         LcOaUnit::eDEGREES, 0.0, false},
        {"length m to mm", 1.5, VT::eVALUE_DISTANCE, LcOaUnit::eMETRES, LcOaUnit::eMILLIMETRES,
         LcOaUnit::eDEGREES, 1500.0, false},
        {"area m2 to cm2", 2.0, VT::eVALUE_AREA, LcOaUnit::eMETRES, LcOaUnit::eCENTIMETRES,
         LcOaUnit::eDEGREES, 20000.0, false},
        {"area mm2 to m2", 3e6, VT::eVALUE_AREA, LcOaUnit::eMILLIMETRES, LcOaUnit::eMETRES,
         LcOaUnit::eDEGREES, 3.0, false},
        {"right angle in degrees", pi / 2, VT::eVALUE_ANGLE, LcOaUnit::eMETRES, LcOaUnit::eMETRES,
         LcOaUnit::eDEGREES, 90.0, true},
        {"tiny angle", 1e-9, VT::eVALUE_ANGLE, LcOaUnit::eMETRES, LcOaUnit::eMETRES, LcOaUnit::eDEGREES, 0.0,
         true},
    };
    for (const Case &c : cases) {
        LcOaGlobalProps props;
        props.m_unit_props.m_linear_unit = c.display;
        props.m_unit_props.m_linear_display_format = LcOaUnit::eDECIMAL;
        props.m_unit_props.m_angular_unit = c.angular;
        props.m_unit_props.m_angular_display_format = LcOaUnit::eANGULAR_DECIMAL;
        QString shown, expected;
        LcOmMeasureBar::PrintValue(&shown, c.value, c.type, c.model, props);
        if (c.angle)
            LcOmString::PrintLocalisedNumber(&expected, c.shown, c.angular, props, 0);
        else
            LcOmString::PrintLocalisedNumber(&expected, c.shown, c.display, props, 0);
        EXPECT_EQ(shown.toStdString(), expected.toStdString()) << c.name;
        // No minus sign survives the zeroing, whatever the locale prints.
        if (c.shown == 0.0) {
            EXPECT_FALSE(shown.contains(u'-')) << c.name;
        }
    }
    // The area is not shown as a length converted once.
    LcOaGlobalProps cm;
    cm.m_unit_props.m_linear_unit = LcOaUnit::eCENTIMETRES;
    QString area, once;
    LcOmMeasureBar::PrintValue(&area, 2.0, VT::eVALUE_AREA, LcOaUnit::eMETRES, cm);
    LcOmMeasureBar::PrintValue(&once, 2.0, VT::eVALUE_DISTANCE, LcOaUnit::eMETRES, cm);
    EXPECT_NE(area, once);
    // Taken as a length, 2.0 would give 200 cm. Dropping everything but digits removes separators
    // and the unit, and startsWith leaves room for decimals after the 20000.
    EXPECT_TRUE(area.remove(QRegularExpression(QStringLiteral("[^0-9]"))).startsWith(QStringLiteral("20000")))
        << area.toStdString();
    LcOmString::Terminate();
}

// The tests reach the bar as a user does: modes come from its own buttons, measurements from
// clicks in the view, and results are read from its labels. SetUp therefore needs a loaded review
// and a shown, settled frame before a test body runs.
class MeasureBar : public FrameFixture
{
protected:
    static constexpr int kWidth = 900, kHeight = 650;

    // The unit abbreviations of the English string tables.
    static constexpr struct
    {
        const char *key;
        const char16_t *text;
    } kUnitTexts[] = {{"LcOaUnitMetresAbbrev", u"m"},       {"LcOaUnitCentimetresAbbrev", u"cm"},
                      {"LcOaUnitMillimetresAbbrev", u"mm"}, {"LcOaUnitFeetAbbrev", u"ft"},
                      {"LcOaUnitDegreesAbbrev", u"\u00b0"}, {"LcOaUnitRadiansAbbrev", u"rad"}};

    void SetUp() override
    {
        FrameFixture::SetUp();
        // A failed ASSERT in the base class only leaves the base class's SetUp, so the result has
        // to be asked for here before its members are used.
        if (HasFatalFailure())
            return;
        // The texts go in before the frame and its bar are made, so labels do not depend on which
        // string tables are installed.
        for (const auto &unit : kUnitTexts)
            LcOaName::AddOverride(unit.key, reinterpret_cast<const unsigned short *>(unit.text));
        const std::string plant = m_folder + "/plant.tkd";
        // WriteReview answers with an empty string on success, so comparing with "" prints its
        // message when it fails.
        ASSERT_EQ(viewtest::WriteReview(plant, 2000, {}), "");
        const std::u16string name = viewtest::U16(plant);
        ASSERT_EQ(m_document->LoadFile(viewtest::W(name), nullptr), 0);
        LcOmFrame *frame = MakeFrame();
        ASSERT_NE(frame, nullptr);
        frame->resize(kWidth, kHeight);
        frame->show();
        // The view's first update is called by hand after the frame is shown. Settle then lets the
        // drawing finish before anything is clicked.
        frame->GetActiveOmView()->OnInitialUpdate();
        Settle();
        ASSERT_NE(Bar(), nullptr);
        // Metres and decimals are fixed so that texts such as "First (m)" can be foretold. A plain
        // assignment is enough here because the bar is still hidden and takes up the units when it
        // is shown.
        Props().m_unit_props.m_linear_unit = LcOaUnit::eMETRES;
        Props().m_unit_props.m_linear_display_format = LcOaUnit::eDECIMAL;
    }

    void TearDown() override
    {
        // The frame goes first, while the document it shows and the unit texts still exist. The
        // base class is taken down last.
        m_frame.reset();
        for (const auto &unit : kUnitTexts)
            LcUResource::RemoveString(unit.key);
        FrameFixture::TearDown();
    }

    // Gives null when the frame has no such bar or one of another type. SetUp asserts that it is
    // there, so the tests use the result without checking.
    LcOmMeasureBar *Bar() const
    {
        return dynamic_cast<LcOmMeasureBar *>(m_frame->GetBar(LcOmFrame::eBAR_MEASURE));
    }
    LcOmWin32KernelEx *Kernel() const { return m_document.get(); }
    LcOpMeasureTool *Tool() const { return Kernel()->EditMeasureTool(); }
    LcOmGlobalProps &Props() const { return Kernel()->EditOmGlobalProps(); }
    LcOmViewViewer *Viewer() const { return m_frame->GetActiveOmView()->GetViewer(); }
    // A missing label gives "?" and not an empty text, so a check that a label has been emptied
    // cannot pass because the label does not exist.
    QString Text(unsigned id) const
    {
        return Bar()->GetText(id) ? Bar()->GetText(id)->text() : QStringLiteral("?");
    }

    // At least 21 rounds of events are run before the view may count as idle, since early on the
    // paint requests may not have arrived yet. After that, both the viewer's redraw bits and the
    // window's update region must be empty. When the guard time runs out it simply returns and
    // leaves the verdict to the checks that follow.
    void Settle()
    {
        QDeadlineTimer guard(kGuardMs);
        int rounds = 0;
        while (!guard.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (++rounds > 20 && Viewer()->GetRedrawBits() == 0 &&
                m_frame->GetActiveOmView()->GetRenderWnd()->GetWindow()->GetUpdateRegion().IsEmpty())
                break;
        }
    }
    // Shows the bar through the frame's command route and not by calling the bar, then runs the
    // waiting events so that it can catch up with the tool and the units.
    void ShowBar()
    {
        ASSERT_EQ(m_frame->GetRouter()->Route(43157), 1);
        ASSERT_TRUE(m_frame->IsBarVisible(LcOmFrame::eBAR_MEASURE));
        QApplication::processEvents();
    }
    // The toolbar's actions carry their command number as data. The result is null when no action
    // has the number.
    QAction *Button(unsigned id) const
    {
        for (QAction *action : Bar()->GetToolBar()->actions())
            if (action->data().toUInt() == id)
                return action;
        return nullptr;
    }
    // A click of the left button at the viewer pixel (origin bottom left).
    void Click(int x, int y)
    {
        // The events go straight to the viewer, so the coordinates need no conversion from window
        // pixels. The pointer is moved to the spot before the press, as a real mouse would be.
        Viewer()->MouseMove(0, x, y, 0.0);
        EXPECT_EQ(Viewer()->MouseDown(0, 1, x, y, 0.0), 1);
        Viewer()->MouseUp(0, 1, x, y, 0.0);
        QApplication::processEvents();
    }
    // Clicks at spread points of the window until the tool holds count
    // anchors (a click that finds no model adds none).
    void ClickAnchors(int count)
    {
        // The points are percentages of the window, so 50 of a width of 800 is pixel 400. Seven
        // points are tried for the two or three anchors a test needs. Anchors already in the tool
        // count as well, so a caller that wants fresh ones must reset the tool first.
        int w = 0, h = 0;
        Viewer()->GetWindowSize(&w, &h);
        const int fx[] = {50, 40, 60, 45, 55, 35, 65};
        const int fy[] = {50, 60, 40, 35, 65, 50, 50};
        for (int i = 0; i < 7 && Tool()->GetAnchorList().Size() < count; ++i)
            Click(w * fx[i] / 100, h * fy[i] / 100);
        // Too few hits is a fatal failure, but it ends only this helper. A caller that goes on to
        // use the anchors should look at HasFatalFailure().
        ASSERT_EQ(Tool()->GetAnchorList().Size(), count) << "the clicks found too little of the model";
    }
    void SelectFirstPart()
    {
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), m_document.get(), 0u);
        LcOpSelection *selection = LcOpSelectionElement::Edit(m_document.get(), lock)->Edit();
        LcUInt32Vector path;
        path.PushBack(0);
        path.PushBack(0);
        // The old selection is dropped first, so that exactly one path is selected afterwards,
        // whatever the previous case left.
        selection->SelectNone();
        selection->AddPath(LcOpStdSelectionTreeInterface::RelativePathToPath(m_document.get(), path));
    }
    void SelectNone()
    {
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), m_document.get(), 0u);
        LcOpSelectionElement::Edit(m_document.get(), lock)->Edit()->SelectNone();
    }
    bool TransformEnabled()
    {
        LcOmCmdUI ui(LcOmMeasureBar::kCmdTransform);
        EXPECT_EQ(Bar()->OnUpdateCmdUI(&ui), 1);
        // Both flags are needed: m_enable_set shows that the bar really answered, so a default
        // value in the command object is not mistaken for an enabled command.
        return ui.m_enable_set && ui.m_enabled;
    }
    // The global properties changed as the options pages change them.
    void ChangeUnits(LcOaUnit::Linear unit)
    {
        Props().m_unit_props.m_linear_unit = unit;
        // The lock is taken after the unit is written, so whatever reacts to it already reads the
        // new unit. It is released as the function returns.
        LcOpAutoLock lock(m_document.get(), LcOpPluginEnum::ePART_GLOBAL_PROPS);
    }
};

// Each of the six modes is chosen in turn and all six buttons are looked at every time, 36 pairs
// in all, so a button that stays checked after its mode has ended is found too.
TEST_F(MeasureBar, ModeButtonsChooseTheToolAndTheBarAloneSetsThem)
{
    ShowBar();
    const struct
    {
        unsigned command;
        int tool;
    } modes[] = {{43273, 300}, {43277, 301}, {43275, 302}, {43276, 303}, {43465, 304}, {43466, 305}};
    for (const auto &mode : modes) {
        // The frame's update pass does not bind the embedded buttons.
        EXPECT_TRUE(m_frame->GetRouter()->GetActions(mode.command).empty()) << mode.command;
        QAction *button = Button(mode.command);
        ASSERT_NE(button, nullptr) << mode.command;
        button->trigger();
        EXPECT_EQ(int(Kernel()->GetTool()), mode.tool) << mode.command;
        // The check marks are read only after an update pass. As the router holds no actions for
        // these commands, the marks seen below were set by the bar.
        m_frame->GetRouter()->UpdateAll();
        for (const auto &other : modes) {
            EXPECT_TRUE(Button(other.command)->isEnabled());
            EXPECT_EQ(Button(other.command)->isChecked(), other.command == mode.command)
                << "after " << mode.command << ", button " << other.command;
        }
    }
    // A tool chosen elsewhere unchecks every mode at the next pass.
    Kernel()->SetTool(LcOpKernelTool::eSELECT, nullptr);
    m_frame->GetRouter()->UpdateAll();
    for (const auto &mode : modes)
        EXPECT_FALSE(Button(mode.command)->isChecked()) << mode.command;
}

TEST_F(MeasureBar, ClickedPointsFillTheTextsAndClearEmptiesThem)
{
    ShowBar();
    Button(43273)->trigger();
    ClickAnchors(2);
    LcLPos3f first(0, 0, 0), second(0, 0, 0);
    LcLVec3f diff(0, 0, 0);
    VT type = VT::eVALUE_NONE;
    double value = 0.0;
    // 15 is the four lowest bits set. The four results are fetched only after this check, so the
    // texts are never compared with results that the tool does not hold.
    ASSERT_EQ(Tool()->GetCalcValid(), 15u);
    Tool()->GetCalcFirstPos(first);
    Tool()->GetCalcEndPos(second);
    Tool()->GetCalcDiff(diff);
    Tool()->GetCalcValue(type, value);
    ASSERT_EQ(type, VT::eVALUE_DISTANCE);
    // Shown in millimetres: the texts are the results converted.
    ChangeUnits(LcOaUnit::eMILLIMETRES);
    // Prints through the same function as the bar and reads the properties at each call, so after
    // ChangeUnits the expected texts are in millimetres. The model unit stays metres, since the
    // tool's results are not converted.
    auto mm = [&](double v) {
        QString text;
        LcOmMeasureBar::PrintValue(&text, v, VT::eVALUE_DISTANCE, LcOaUnit::eMETRES, Props());
        return text.toStdString();
    };
    const struct
    {
        unsigned id;
        double v;
    } texts[] = {{13115, first[0]},  {13119, first[1]},  {13120, first[2]}, {13117, second[0]},
                 {13121, second[1]}, {13122, second[2]}, {13116, diff[0]},  {13123, diff[1]},
                 {13124, diff[2]},   {13118, value}};
    for (const auto &t : texts)
        EXPECT_EQ(Text(t.id).toStdString(), mm(t.v)) << t.id;
    // Guards the comparisons above: if the distance were so small that it printed like a
    // thousandth of itself, they could not tell millimetres from metres.
    EXPECT_NE(mm(value), mm(value / 1000.0));
    EXPECT_EQ(Text(13387).toStdString(), "Distance (mm)");

    Button(LcOmMeasureBar::kCmdClear)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Tool()->GetCalcValid(), 0u);
    for (const auto &t : texts)
        EXPECT_EQ(Text(t.id), QString()) << t.id;
}

// The command needs both a selection and a fitting result. Two distance points or an angle of
// three points will do; a single point or an area will not, even with a part selected. The value
// label follows the mode alone, so it already reads "Distance (m)" after one point.
TEST_F(MeasureBar, TransformNeedsASelectionAndADifferenceOrAnAngle)
{
    ShowBar();
    struct Case
    {
        const char *name;
        unsigned mode;
        int anchors;
        bool selected;
        bool enabled;
        const char16_t *label; // of the value
    } cases[] = {
        {"distance, nothing selected", 43273, 2, false, false, u"Distance (m)"},
        {"distance, selected", 43273, 2, true, true, u"Distance (m)"},
        {"one point only", 43273, 1, true, false, u"Distance (m)"},
        {"area without difference", 43466, 3, true, false, u"Area (m\u00b2)"},
        {"area, nothing selected", 43466, 3, false, false, u"Area (m\u00b2)"},
        {"angle, selected", 43465, 3, true, true, u"Angle (\u00b0)"},
        {"angle, nothing selected", 43465, 3, false, false, u"Angle (\u00b0)"},
    };
    for (const Case &c : cases) {
        // Without the reset, the anchors of the case before would count in ClickAnchors, and fewer
        // clicks than the case asks for would be made.
        Tool()->Reset(0);
        Button(c.mode)->trigger();
        if (c.selected)
            SelectFirstPart();
        else
            SelectNone();
        ClickAnchors(c.anchors);
        if (HasFatalFailure())
            return;
        // The state is checked twice: first as the bar's own answer to the update question, then
        // on the button after a full pass, which shows that the answer reaches the toolbar.
        EXPECT_EQ(TransformEnabled(), c.enabled) << c.name << ", valid bits " << Tool()->GetCalcValid();
        m_frame->GetRouter()->UpdateAll();
        EXPECT_EQ(Button(LcOmMeasureBar::kCmdTransform)->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(Text(13387), QString::fromUtf16(c.label)) << c.name;
    }
}

// The last step goes back to metres on purpose. After the first change the label reads "First
// (cm)" and has no placeholder left, so the later texts can come only from a template that was
// kept.
TEST_F(MeasureBar, UnitLabelsAreRewrittenFromTheirFirstTexts)
{
    ShowBar();
    EXPECT_EQ(Text(13384).toStdString(), "First (m)");
    EXPECT_EQ(Text(13385).toStdString(), "Second (m)");
    EXPECT_EQ(Text(13386).toStdString(), "Difference (m)");
    const struct
    {
        LcOaUnit::Linear unit;
        const char *first;
    } units[] = {{LcOaUnit::eCENTIMETRES, "First (cm)"},
                 {LcOaUnit::eFEET, "First (ft)"},
                 {LcOaUnit::eMETRES, "First (m)"}};
    for (const auto &u : units) {
        ChangeUnits(u.unit);
        QApplication::processEvents();
        EXPECT_EQ(Text(13384).toStdString(), u.first);
    }
    // A template is used as text: conversions other than its one "%s" are
    // shown as they are, and a long unit is cut on a character boundary.
    QLabel *label = Bar()->GetText(13387);
    ASSERT_NE(label, nullptr);
    label->setText(QStringLiteral("%d %n %s %s \u00b2"));
    Bar()->RewriteLabel(13387, "\u00e9m");
    EXPECT_EQ(label->text(), QStringLiteral("%d %n \u00e9m %s \u00b2"));
    // The first "%s" is gone from the visible text by now. Getting "x" in the same place, with the
    // second "%s" untouched, shows that the rewrite starts from the remembered template.
    Bar()->RewriteLabel(13387, "x");
    EXPECT_EQ(label->text(), QStringLiteral("%d %n x %s \u00b2"));
    // 300 one-byte letters and one two-byte letter make a unit of 302 bytes.
    const std::string longUnit(300, 'u');
    Bar()->RewriteLabel(13387, (longUnit + "\u00e9").c_str());
    const QByteArray bytes = label->text().toUtf8();
    // The limit counts UTF-8 bytes and not characters, so the label is converted before it is
    // measured.
    EXPECT_LE(bytes.size(), LcOmString::kMaxLabelBytes);
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes);
}

TEST_F(MeasureBar, WideningRebuildsTheTextsAtTheNextPaint)
{
    ShowBar();
    // A floating bar can be given a width of its own, while the width of a docked one is up to the
    // frame's layout.
    Bar()->setFloating(true);
    Bar()->resize(LcOmMeasureBar::kTemplateWidth + 40, Bar()->height());
    QDeadlineTimer guard(kGuardMs);
    int before = Bar()->GetSetTextCount();
    while (!guard.hasExpired() && Bar()->GetSetTextCount() == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The count is read again because the first widening may have rebuilt the texts more than
    // once. The width is read back too, so the next step is 60 pixels wider than what the bar
    // really got.
    before = Bar()->GetSetTextCount();
    const int width = Bar()->width();
    Bar()->resize(width + 60, Bar()->height());
    while (!guard.hasExpired() && Bar()->GetSetTextCount() == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(Bar()->GetSetTextCount(), before + 1) << "the widened bar's paint did not rebuild the texts";
    // A paint at the same width rebuilds nothing.
    const int after = Bar()->GetSetTextCount();
    Bar()->repaint();
    QApplication::processEvents();
    EXPECT_EQ(Bar()->GetSetTextCount(), after);
}

TEST_F(MeasureBar, AHiddenBarFollowsNothingAndCatchesUpWhenShown)
{
    ASSERT_FALSE(m_frame->IsBarVisible(LcOmFrame::eBAR_MEASURE));
    // The command is handed straight to the bar, since its buttons are not on show while it is
    // hidden.
    Bar()->OnCmdMsg(43273);
    // Counted after the mode is chosen, so only the clicks and the change of unit are measured.
    const int before = Bar()->GetSetTextCount();
    ClickAnchors(2);
    ChangeUnits(LcOaUnit::eCENTIMETRES);
    QApplication::processEvents();
    EXPECT_EQ(Bar()->GetSetTextCount(), before);
    EXPECT_EQ(Text(13118), QString());
    ShowBar();
    // The measurement was made while the bar was hidden, so a text here shows that the bar fetched
    // the result when it was shown, with no new click.
    EXPECT_NE(Text(13118), QString());
    EXPECT_EQ(Text(13384).toStdString(), "First (cm)");
}

} // namespace
