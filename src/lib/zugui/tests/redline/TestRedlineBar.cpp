// The redline bar in the main frame over a real review on the test display:
// the pen of a first run, hand-edited settings kept in range, the tools that
// need a redline element, the return to selecting when the element goes,
// redlining switched off with the bar (a real drag in the view with
// xdotool), the width spin's range, and a colour chosen in the real colour
// dialog, kept and written to the settings when the frame closes.
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <limits>
#include <string>

#include "../frame/FrameTestKit.h"
#include "../view/ViewTestKit.h"
#include "TkTestRunProgram.h"
#include "app/LcOmMessageBox.h"
#include "redline/LcOmRedlineBar.h"
#include "registry/LcOpRegistry.h"
#include "standard/LcOpRedlineElement.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUStringBuffer.h"
#include "text/LcOmUtils.h"
#include "tool/LcOmWin32RedlineTool.h"
#include "toolbar/LcOmEmbeddedToolBar.h"
#include "view/LcOmRenderWnd.h"
#include "view/LcOmViewViewer.h"
#include "window/LcOmWindow.h"

namespace
{

using frametest::FrameFixture;

// How long a window test waits for the display before it gives up.
constexpr int kGuardMs = 60000;

std::string RedlineSection()
{
    LcUStringBuffer section;
    LcOpRegistry::MakeOptionsSection(&section, LcOmRedlineBar::kSection);
    return section.GetString();
}

// Counts the button releases a window receives, so that a test knows a
// drag sent from outside has arrived.
class ReleaseCounter : public QObject
{
public:
    int m_releases = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            ++m_releases;
        return false;
    }
};

class RedlineBar : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        if (HasFatalFailure())
            return;
        ZapSettings();
        const std::string plant = m_folder + "/plant.tkd";
        ASSERT_EQ(viewtest::WriteReview(plant, 2000, {}), "");
        const std::u16string name = viewtest::U16(plant);
        ASSERT_EQ(m_document->LoadFile(viewtest::W(name), nullptr), 0);
        LcOmMessageBox::SetScript([this](const QString &text, unsigned) {
            m_warnings.push_back(text.toStdString());
            return 1;
        });
    }
    void TearDown() override
    {
        m_frame.reset();
        LcOmMessageBox::SetScript({});
        ZapSettings();
        FrameFixture::TearDown();
    }
    static void ZapSettings()
    {
        const std::string key = std::string(LcUSysRegistry::GetUserRoot()) + "\\" + RedlineSection();
        LcUSysRegistry::RegZapKey(9, key.c_str());
    }
    void Open()
    {
        LcOmFrame *frame = MakeFrame();
        ASSERT_NE(frame, nullptr);
        frame->resize(900, 650);
        frame->move(20, 20);
        frame->show();
        frame->GetActiveOmView()->OnInitialUpdate();
        Settle();
        ASSERT_NE(Bar(), nullptr);
    }

    LcOmRedlineBar *Bar() const
    {
        return dynamic_cast<LcOmRedlineBar *>(m_frame->GetBar(LcOmFrame::eBAR_REDLINE));
    }
    LcOmWin32RedlineTool *Tool() const
    {
        return dynamic_cast<LcOmWin32RedlineTool *>(m_document->EditRedlineTool());
    }
    LcOmViewViewer *Viewer() const { return m_frame->GetActiveOmView()->GetViewer(); }
    LcOmWindow *ViewWindow() const { return m_frame->GetActiveOmView()->GetRenderWnd()->GetWindow(); }
    int Tool_() const { return int(m_document->GetTool()); }
    const LcOpRedlineElement *Element() const { return LcOpRedlineElement::Get(m_document.get()); }
    int RedlineCount() const { return Element() ? Element()->m_redlines.Size() : 0; }

    void Settle()
    {
        QDeadlineTimer guard(kGuardMs);
        int rounds = 0;
        while (!guard.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (++rounds > 20 && Viewer()->GetRedrawBits() == 0 && ViewWindow()->GetUpdateRegion().IsEmpty())
                break;
        }
    }
    template <class Done>
    bool WaitFor(Done done)
    {
        QDeadlineTimer guard(kGuardMs);
        while (!guard.hasExpired()) {
            if (done())
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return done();
    }
    // A redline element on the current view, as recalling a saved view
    // makes one (an element of another camera goes with the next change
    // of the view).
    void MakeElement()
    {
        const LcNvViewPoint *view = m_document->GetCurrentView();
        ASSERT_NE(view, nullptr);
        LcOpAutoLock lock(LcOpRedlineElement::GetClass(), m_document.get(), 0u);
        LcOpRedlineElement *element = LcOpRedlineElement::Edit(m_document.get(), lock);
        ASSERT_NE(element, nullptr);
        element->m_camera = view->GetRenderCamera();
    }
    void DeleteElement()
    {
        LcOpAutoLock lock(LcOpRedlineElement::GetClass(), m_document.get(), 0u);
        LcOpRedlineElement::Delete(m_document.get(), lock);
    }
    QAction *Button(unsigned id) const
    {
        for (QAction *action : Bar()->GetToolBar()->actions())
            if (action->data().toUInt() == id)
                return action;
        return nullptr;
    }
    LcOmCmdUI Update(unsigned id)
    {
        LcOmCmdUI ui(id);
        m_frame->GetRouter()->RouteUpdate(&ui);
        return ui;
    }
    // A drag of the left button across the view with xdotool, in client
    // points (origin top left); waits until the view has the release.
    void Drag(std::initializer_list<QPoint> points)
    {
        ReleaseCounter releases;
        ViewWindow()->installEventFilter(&releases);
        const QPoint origin = ViewWindow()->ClientToScreen(QPoint(0, 0));
        auto at = [&](const char *verb, const QPoint &p) {
            return std::vector<std::string>{"xdotool", verb, "--sync", std::to_string(origin.x() + p.x()),
                                            std::to_string(origin.y() + p.y())};
        };
        bool first = true;
        for (const QPoint &p : points) {
            ASSERT_EQ(TkTestRunProgram(at("mousemove", p)), 0);
            if (first) {
                ASSERT_EQ(TkTestRunProgram({"xdotool", "mousedown", "1"}), 0);
            }
            first = false;
            // Each step waits for the window to take it, or the window
            // system folds the moves into one.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_EQ(TkTestRunProgram({"xdotool", "mouseup", "1"}), 0);
        EXPECT_TRUE(WaitFor([&] { return releases.m_releases > 0; })) << "the view never got the release";
        ViewWindow()->removeEventFilter(&releases);
        Settle();
    }

    std::vector<std::string> m_warnings;
};

TEST_F(RedlineBar, AFirstRunDrawsRedLinesOfWidthOneAndTheSpinRunsOneToNine)
{
    Open();
    double r = -1, g = -1, b = -1;
    Tool()->GetCurLineColor(r, g, b);
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(g, 0.0);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(Tool()->GetCurLineThickness(), 1);
    QSpinBox *spin = Bar()->GetWidthSpin();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), 1);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 9);
    // Every change of the width reaches the tool; out of range stops at
    // the ends.
    for (const auto &[set, kept] : {std::pair{4, 4}, {9, 9}, {12, 9}, {0, 1}, {-3, 1}, {7, 7}}) {
        spin->setValue(set);
        EXPECT_EQ(Tool()->GetCurLineThickness(), kept) << set;
    }
    // The edit box of the spin is the width's edit box.
    EXPECT_NE(LcOmUtils::GetDlgItem(Bar()->GetClient(), LcOmRedlineBar::eIDC_WIDTH), nullptr);
}

TEST_F(RedlineBar, HandEditedSettingsAreKeptInRangeBeforeTheToolSeesThem)
{
    const std::string section = RedlineSection();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *name;
        const char *value;
        const char *text; // written as a text; null: written as a number
        double number;
        double red, green, blue;
        int width;
    };
    const Case cases[] = {
        {"red 7", "Red", nullptr, 7.0, 1.0, 0.0, 0.0, 1},
        {"red -1", "Red", nullptr, -1.0, 0.0, 0.0, 0.0, 1},
        {"red nan", "Red", "nan", 0, 1.0, 0.0, 0.0, 1},
        {"red as a number nan", "Red", nullptr, nan, 1.0, 0.0, 0.0, 1},
        {"red inf", "Red", "inf", 0, 1.0, 0.0, 0.0, 1},
        {"red text", "Red", "crimson", 0, 1.0, 0.0, 0.0, 1},
        {"green half", "Green", nullptr, 0.5, 1.0, 0.5, 0.0, 1},
        {"green 2", "Green", nullptr, 2.0, 1.0, 1.0, 0.0, 1},
        {"blue nan", "Blue", "nan", 0, 1.0, 0.0, 0.0, 1},
        {"blue -0.25", "Blue", nullptr, -0.25, 1.0, 0.0, 0.0, 1},
        {"width 0", "Line Width", nullptr, 0, 1.0, 0.0, 0.0, 1},
        {"width 1000", "Line Width", nullptr, 1000, 1.0, 0.0, 0.0, 9},
        {"width -5", "Line Width", nullptr, -5, 1.0, 0.0, 0.0, 1},
        {"width 4", "Line Width", nullptr, 4, 1.0, 0.0, 0.0, 4},
        {"width text", "Line Width", "thick", 0, 1.0, 0.0, 0.0, 1},
    };
    for (const Case &c : cases) {
        ZapSettings();
        if (c.text)
            LcUSysRegistry::SetString(section.c_str(), c.value, c.text, 9);
        else if (std::string(c.value) == "Line Width")
            LcUSysRegistry::SetInt32(section.c_str(), c.value, int(c.number), 9);
        else
            LcUSysRegistry::SetFloat(section.c_str(), c.value, c.number, 9);
        Open();
        if (HasFatalFailure())
            return;
        double r = -1, g = -1, b = -1;
        Tool()->GetCurLineColor(r, g, b);
        EXPECT_EQ(r, c.red) << c.name;
        EXPECT_EQ(g, c.green) << c.name;
        EXPECT_EQ(b, c.blue) << c.name;
        EXPECT_EQ(Tool()->GetCurLineThickness(), c.width) << c.name;
        EXPECT_EQ(Bar()->GetWidthSpin()->value(), c.width) << c.name;
        // What the bar writes back at close is in range too.
        m_frame.reset();
        EXPECT_EQ(LcUSysRegistry::GetInt32(section.c_str(), "Line Width", -1, 1), c.width) << c.name;
        EXPECT_EQ(LcUSysRegistry::GetFloat(section.c_str(), "Red", -1, 1), c.red) << c.name;
        EXPECT_EQ(LcUSysRegistry::GetFloat(section.c_str(), "Green", -1, 1), c.green) << c.name;
        EXPECT_EQ(LcUSysRegistry::GetFloat(section.c_str(), "Blue", -1, 1), c.blue) << c.name;
    }
}

TEST_F(RedlineBar, ToolsThatDrawIntoTheElementWarnWithoutOneAndKeepTheTool)
{
    Open();
    ASSERT_EQ(Element(), nullptr);
    for (const LcOmRedlineBar::ToolEntry &entry : LcOmRedlineBar::kTools) {
        m_document->SetTool(LcOpKernelTool::eSELECT, nullptr);
        m_warnings.clear();
        Button(entry.command)->trigger();
        if (entry.needsElement) {
            EXPECT_EQ(m_warnings.size(), 1u) << entry.command;
            EXPECT_EQ(Tool_(), int(LcOpKernelTool::eSELECT)) << entry.command;
        } else {
            EXPECT_TRUE(m_warnings.empty()) << entry.command;
            EXPECT_EQ(Tool_(), entry.tool) << entry.command;
        }
        // The menu's entry of the tool is disabled without the element;
        // the button is not.
        EXPECT_FALSE(Update(entry.menuCommand).m_enabled) << entry.menuCommand;
        m_frame->GetRouter()->UpdateAll();
        EXPECT_TRUE(Button(entry.command)->isEnabled()) << entry.command;
    }
    // With the element every tool is taken, from its button or its menu
    // entry, and its button and entry are checked.
    MakeElement();
    for (const LcOmRedlineBar::ToolEntry &entry : LcOmRedlineBar::kTools)
        for (unsigned command : {entry.command, entry.menuCommand}) {
            m_document->SetTool(LcOpKernelTool::eSELECT, nullptr);
            m_warnings.clear();
            ASSERT_EQ(m_frame->GetRouter()->Route(command), 1) << command;
            EXPECT_TRUE(m_warnings.empty()) << command;
            EXPECT_EQ(Tool_(), entry.tool) << command;
            const LcOmCmdUI menu = Update(entry.menuCommand);
            EXPECT_TRUE(menu.m_enabled) << entry.menuCommand;
            EXPECT_EQ(menu.m_checked, entry.tool == LcOpKernelTool::eREDLINE_ERASE ? 0 : 1) << command;
            m_frame->GetRouter()->UpdateAll();
            for (const LcOmRedlineBar::ToolEntry &other : LcOmRedlineBar::kTools)
                EXPECT_EQ(Button(other.command)->isChecked(), other.tool == entry.tool)
                    << "after " << command << ", button " << other.command;
        }
    // The frame's update pass does not bind the embedded buttons.
    EXPECT_TRUE(m_frame->GetRouter()->GetActions(43259).empty());
}

TEST_F(RedlineBar, LosingTheElementWhileARedlineToolIsActiveReturnsToSelecting)
{
    Open();
    struct Case
    {
        const char *name;
        LcOpKernelTool::Tool before, after;
    } cases[] = {
        {"pen", LcOpKernelTool::eREDLINE_PEN, LcOpKernelTool::eSELECT},
        {"erase", LcOpKernelTool::eREDLINE_ERASE, LcOpKernelTool::eSELECT},
        {"tag", LcOpKernelTool::eREDLINE_TAG, LcOpKernelTool::eSELECT},
        {"measuring", LcOpKernelTool::eMEASURE_POINT_TO_POINT, LcOpKernelTool::eMEASURE_POINT_TO_POINT},
        {"navigating", LcOpKernelTool::eNORMAL, LcOpKernelTool::eNORMAL},
    };
    for (const Case &c : cases) {
        MakeElement();
        m_document->SetTool(c.before, nullptr);
        DeleteElement();
        QApplication::processEvents();
        ASSERT_EQ(Element(), nullptr) << c.name;
        EXPECT_EQ(Tool_(), int(c.after)) << c.name;
    }
}

TEST_F(RedlineBar, WithTheBarHiddenADragInTheViewAddsNoRedline)
{
    Open();
    MakeElement();
    ASSERT_FALSE(m_frame->IsBarVisible(LcOmFrame::eBAR_REDLINE));
    EXPECT_EQ(Tool()->GetEnabled(), 0);
    // Shown: the pen draws.
    ASSERT_EQ(m_frame->GetRouter()->Route(43247), 1);
    ASSERT_TRUE(m_frame->IsBarVisible(LcOmFrame::eBAR_REDLINE));
    EXPECT_EQ(Tool()->GetEnabled(), 1);
    ASSERT_NE(Element(), nullptr);
    Button(43259)->trigger();
    ASSERT_EQ(Tool_(), int(LcOpKernelTool::eREDLINE_PEN)) << m_warnings.size() << " warnings";
    Settle();
    Drag({{120, 120}, {200, 160}, {260, 220}});
    if (HasFatalFailure())
        return;
    const int drawn = RedlineCount();
    ASSERT_GT(drawn, 0) << "a drag with the bar shown drew nothing";

    // Hidden (by its own close button this time): the same drag adds none.
    Bar()->close();
    QApplication::processEvents();
    ASSERT_FALSE(m_frame->IsBarVisible(LcOmFrame::eBAR_REDLINE));
    EXPECT_EQ(Tool()->GetEnabled(), 0);
    Drag({{140, 260}, {220, 300}, {300, 340}});
    if (HasFatalFailure())
        return;
    EXPECT_EQ(RedlineCount(), drawn);
    // Shown again, redlining is back.
    ASSERT_EQ(m_frame->GetRouter()->Route(43247), 1);
    EXPECT_EQ(Tool()->GetEnabled(), 1);
}

TEST_F(RedlineBar, ABarTheSavedLayoutShowsRedlinesAgainAndAHiddenOneDoesNot)
{
    // Shown when the frame closes: the next frame's layout shows the bar,
    // and with it redlining.
    Open();
    ASSERT_EQ(m_frame->GetRouter()->Route(43247), 1);
    ASSERT_TRUE(m_frame->close());
    m_frame.reset();
    Open();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(m_frame->IsBarVisible(LcOmFrame::eBAR_REDLINE));
    EXPECT_EQ(Tool()->GetEnabled(), 1);
    // Hidden when it closes: the next frame keeps it hidden, redlining off.
    ASSERT_EQ(m_frame->GetRouter()->Route(43247), 1);
    ASSERT_TRUE(m_frame->close());
    m_frame.reset();
    Open();
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(m_frame->IsBarVisible(LcOmFrame::eBAR_REDLINE));
    EXPECT_EQ(Tool()->GetEnabled(), 0);
}

TEST_F(RedlineBar, AColourChosenInTheDialogIsKeptAndWrittenAtClose)
{
    Open();
    ASSERT_EQ(m_frame->GetRouter()->Route(43247), 1);
    // The real, non-native colour dialog: it opens with the current colour,
    // and (255, 128, 0) is chosen in it.
    QColor initial;
    bool answered = false;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        if (!dialog || answered)
            return;
        answered = true;
        initial = dialog->currentColor();
        EXPECT_TRUE(dialog->testOption(QColorDialog::DontUseNativeDialog));
        dialog->setCurrentColor(QColor(255, 128, 0));
        dialog->accept();
    });
    answer.start();
    QTest::mouseClick(Bar()->GetColorButton(), Qt::LeftButton);
    answer.stop();
    ASSERT_TRUE(answered) << "no colour dialog opened";
    EXPECT_EQ(initial, QColor(255, 0, 0));
    double r = -1, g = -1, b = -1;
    Tool()->GetCurLineColor(r, g, b);
    EXPECT_EQ(r, 1.0);
    EXPECT_NEAR(g, 128.0 / 255.0, 1e-15);
    EXPECT_EQ(b, 0.0);
    // The colour button always shows checked.
    m_frame->GetRouter()->UpdateAll();
    EXPECT_TRUE(Bar()->GetColorButton()->isChecked());
    Bar()->GetWidthSpin()->setValue(5);

    // Nothing is written before the frame closes; then all of it.
    const std::string section = RedlineSection();
    EXPECT_EQ(LcUSysRegistry::GetFloat(section.c_str(), "Green", -1, 1), 0.0);
    m_frame.reset();
    EXPECT_EQ(LcUSysRegistry::GetFloat(section.c_str(), "Red", -1, 1), 1.0);
    EXPECT_NEAR(LcUSysRegistry::GetFloat(section.c_str(), "Green", -1, 1), 128.0 / 255.0, 1e-15);
    EXPECT_EQ(LcUSysRegistry::GetFloat(section.c_str(), "Blue", -1, 1), 0.0);
    EXPECT_EQ(LcUSysRegistry::GetInt32(section.c_str(), "Line Width", -1, 1), 5);

    // The next run starts with that pen.
    Open();
    Tool()->GetCurLineColor(r, g, b);
    EXPECT_NEAR(g, 128.0 / 255.0, 1e-15);
    EXPECT_EQ(Tool()->GetCurLineThickness(), 5);
}

TEST_F(RedlineBar, TheTagImageIsRegisteredWithTheDocument)
{
    Open();
    // The bar's list holds the tag in its own size; the document keeps a
    // copy in the size of its comment icons.
    int w = 0, h = 0;
    ASSERT_EQ(Bar()->GetImageList().GetIconSize(&w, &h), 1);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 17);
    ASSERT_EQ(Bar()->GetImageList().GetImageCount(), 1);
    EXPECT_FALSE(Bar()->GetImageList().GetIcon(0).isNull());
    const LcOmImageList *list = m_document->GetCommentImageList(LcOmRedlineBar::kImageListName);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetImageCount(), 1);
}

} // namespace
