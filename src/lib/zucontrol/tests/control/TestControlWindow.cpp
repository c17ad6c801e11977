// The control's window: its context menu with the host's answers, the
// selection a right click makes while the menu is open, the commands and
// accelerators, input reaching the host as events, the viewpoint kept
// across a new window, and drawing for a printer.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ControlTestKit.h"
#include "kernel/LcOmWin32Handler.h"
#include "resource/LcUResource.h"
#include "control/ControlView.h"
#include "driver/LcNvNavDriver.h"
#include "selection/LcOpSelection.h"
#include "string/LcUWideStringBuffer.h"
#include "window/LcOmWindow.h"

using namespace controltest;

namespace
{
using Events = std::vector<std::string>;

class ControlWindow : public ControlFixture
{
protected:
    void OpenPlant()
    {
        MakeWindow();
        ASSERT_EQ(m_itf->put_SRC(Bstr(Plant())), S_OK);
        ASSERT_EQ(m_sink->Named("OnFileOpen").size(), 1u);
        m_sink->m_events.clear();
        // One paint, so that picking sees the drawn view, and the view
        // settled (a new document may move the camera over a few ticks).
        m_control->GetWindow()->InvalidateRect();
        ProcessEvents();
        Settle();
    }
    void Settle()
    {
        ControlViewer *viewer = m_control->GetViewer();
        for (int i = 0; i < 1000 && (m_control->GetNavigation()->GetDriverState() != LcNvNavDriver::eIDLE ||
                                     viewer->GetNavWnd().IsTimeEventArmed() ||
                                     viewer->GetNavWnd().IsDelayedRedrawArmed());
             ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ASSERT_EQ(m_control->GetNavigation()->GetDriverState(), LcNvNavDriver::eIDLE);
    }
    int SelectedPaths() const
    {
        const LcOpSelection *s = m_control->GetKernel()->GetSelection();
        return s ? s->GetNumPaths() : 0;
    }
    int Paradigm() const { return m_control->GetNavigation()->GetViewPoint().GetParadigm(); }
};

// The texts of a menu's actions, depth first.
void CollectIds(QMenu *menu, std::vector<int> *ids)
{
    for (QAction *a : menu->actions()) {
        if (a->menu())
            CollectIds(a->menu(), ids);
        else if (!a->isSeparator())
            ids->push_back(a->data().toInt());
    }
}

bool Has(const std::vector<int> &ids, int id)
{
    for (int i : ids)
        if (i == id)
            return true;
    return false;
}
} // namespace

TEST_F(ControlWindow, ARightClickSelectsWhileTheMenuIsOpenAndRestoresTheSelectionAfter)
{
    OpenPlant();
    ASSERT_EQ(SelectedPaths(), 0);
    int selectedWhileOpen = -1;
    std::vector<int> ids;
    m_control->SetMenuRunner([&](QMenu *menu, const QPoint &) -> QAction * {
        selectedWhileOpen = SelectedPaths();
        CollectIds(menu, &ids);
        return nullptr;
    });
    const int x = kWidth / 2, y = kHeight / 2;
    m_control->OnRButtonDown(LcOmWindowHandler::eMK_RBUTTON, x, y);
    m_control->OnRButtonUp(0, x, y);
    EXPECT_EQ(selectedWhileOpen, 1);
    EXPECT_EQ(SelectedPaths(), 0);
    EXPECT_EQ(m_sink->Named("OnContextMenu"),
              (Events{"OnContextMenu(" + std::to_string(x) + "," + std::to_string(y) + ")"}));
    // The focus item is there and enabled, as the click hit an item; the
    // host enabled no user mode or command.
    EXPECT_TRUE(Has(ids, 294));
    EXPECT_TRUE(Has(ids, 258));
    EXPECT_FALSE(Has(ids, 283));
    EXPECT_FALSE(Has(ids, 286));
    ASSERT_NE(m_control->FindMenuAction(294), nullptr);
    EXPECT_TRUE(m_control->FindMenuAction(294)->isEnabled());
    EXPECT_EQ(m_sink->Named("OnEnableUserNavMode"),
              (Events{"OnEnableUserNavMode(2,)", "OnEnableUserNavMode(3,)", "OnEnableUserNavMode(4,)"}));

    // Choosing the focus command keeps the selection.
    m_control->SetMenuRunner([&](QMenu *, const QPoint &) { return m_control->FindMenuAction(294); });
    m_control->OnRButtonDown(LcOmWindowHandler::eMK_RBUTTON, x, y);
    m_control->OnRButtonUp(0, x, y);
    EXPECT_EQ(SelectedPaths(), 1);
}

TEST_F(ControlWindow, TheHostsAnswersShapeTheMenu)
{
    OpenPlant();
    // The second user mode and the first command are enabled with texts of
    // the host's; all questions share one text.
    m_sink->m_enable_user_mode = [](int mode, std::string *name, bool *enable) {
        if (mode == 3) {
            *name = "Inspect";
            *enable = true;
        }
    };
    m_sink->m_enable_cmd = [](int index, std::string *name, bool *enable) {
        if (index == 1) {
            *name = "Mark up";
            *enable = true;
        }
    };
    std::vector<int> ids;
    QString modeText, cmdText;
    m_control->SetMenuRunner([&](QMenu *menu, const QPoint &) -> QAction * {
        CollectIds(menu, &ids);
        modeText = m_control->FindMenuAction(284)->text();
        cmdText = m_control->FindMenuAction(286)->text();
        return m_control->FindMenuAction(286);
    });
    m_control->ShowContextMenu(m_control->GetWindow()->ClientToScreen(QPoint(5, 5)));
    EXPECT_TRUE(Has(ids, 284));
    EXPECT_FALSE(Has(ids, 283));
    EXPECT_FALSE(Has(ids, 285));
    EXPECT_TRUE(Has(ids, 286));
    EXPECT_FALSE(Has(ids, 287));
    EXPECT_EQ(modeText, "Inspect");
    EXPECT_EQ(cmdText, "Mark up");
    EXPECT_EQ(m_sink->Named("OnEnableContextMenuCmd")[0], "OnEnableContextMenuCmd(1,Inspect)");
    EXPECT_EQ(m_sink->Named("OnUserContextMenuCmd"), (Events{"OnUserContextMenuCmd(1)"}));

    // A host that handles the menu itself gets no menu.
    m_sink->m_context_handled = true;
    bool shown = false;
    m_control->SetMenuRunner([&](QMenu *, const QPoint &) -> QAction * {
        shown = true;
        return nullptr;
    });
    m_control->ShowContextMenu(m_control->GetWindow()->ClientToScreen(QPoint(5, 5)));
    EXPECT_FALSE(shown);

    // With selection behaviour 6 the select and focus items are gone.
    m_sink->m_context_handled = false;
    ASSERT_EQ(m_itf->put_SelectionBehaviour(6), S_OK);
    ids.clear();
    m_control->SetMenuRunner([&](QMenu *menu, const QPoint &) -> QAction * {
        CollectIds(menu, &ids);
        return nullptr;
    });
    m_control->ShowContextMenu(m_control->GetWindow()->ClientToScreen(QPoint(5, 5)));
    EXPECT_FALSE(Has(ids, 258));
    EXPECT_FALSE(Has(ids, 294));
    EXPECT_TRUE(Has(ids, 259));
}

TEST_F(ControlWindow, CommandsSetModesRatesAndTheViewpointKeptAcrossANewWindow)
{
    OpenPlant();
    struct Case
    {
        int command;
        int tool;
        int paradigm;
    };
    for (const Case &c :
         {Case{259, 0, 3}, Case{265, 0, 2}, Case{258, 1, 6}, Case{284, 3, 6}, Case{262, 0, 12}}) {
        m_sink->m_events.clear();
        ASSERT_EQ(m_control->RunCommand(c.command), 1) << c.command;
        EXPECT_EQ(m_control->GetKernel()->GetTool(), c.tool) << c.command;
        EXPECT_EQ(Paradigm(), c.paradigm) << c.command;
        EXPECT_EQ(m_sink->Named("OnNavModeChanged"),
                  (Events{"OnNavModeChanged(" + std::to_string(c.tool) + ")"}))
            << c.command;
        EXPECT_TRUE(m_control->IsCommandChecked(c.command)) << c.command;
    }
    // Frame rates: a frame time of 0.1 s checks the 10 fps item.
    ASSERT_EQ(m_control->RunCommand(278), 1);
    EXPECT_EQ(m_control->GetFrameRate(), 10);
    EXPECT_TRUE(m_control->IsCommandChecked(278));
    EXPECT_FALSE(m_control->IsCommandChecked(277));
    ASSERT_EQ(m_control->RunCommand(281), 1);
    EXPECT_EQ(m_control->GetFrameRate(), 20);
    // Render style and lighting, then a new window keeps them with the mode.
    ASSERT_EQ(m_control->RunCommand(252), 1);
    ASSERT_EQ(m_control->RunCommand(256), 1);
    ASSERT_EQ(m_control->RunCommand(264), 1);
    const LcNvViewPoint &vp = m_control->GetNavigation()->GetViewPoint();
    EXPECT_EQ(vp.GetRenderStyle(), 3);
    EXPECT_EQ(vp.GetLighting(), 1);
    EXPECT_EQ(vp.GetParadigm(), 11);
    m_control->DestroyControlWindow();
    MakeWindow();
    const LcNvViewPoint &again = m_control->GetNavigation()->GetViewPoint();
    EXPECT_EQ(again.GetRenderStyle(), 3);
    EXPECT_EQ(again.GetLighting(), 1);
    EXPECT_EQ(again.GetParadigm(), 11);
    // Projection.
    ASSERT_EQ(m_control->RunCommand(292), 1);
    EXPECT_TRUE(m_control->IsCommandChecked(292));
    EXPECT_FALSE(m_control->IsCommandChecked(291));
    EXPECT_EQ(m_control->RunCommand(249), 0);
}

TEST_F(ControlWindow, InputFiresEventsOnlyInEventModeAndSelectsInTheSelectTool)
{
    OpenPlant();
    const int x = kWidth / 2, y = kHeight / 2;
    m_control->OnMouseMove(0, x, y);
    m_control->OnLButtonDown(LcOmWindowHandler::eMK_LBUTTON, x, y);
    m_control->OnLButtonUp(0, x, y);
    EXPECT_TRUE(m_sink->m_events.empty());
    ASSERT_EQ(m_itf->put_ForceEvents(VARIANT_TRUE), S_OK);
    m_control->OnMouseMove(0, 3, 4);
    m_control->OnMouseWheel(0, -120, 3, 4);
    EXPECT_EQ(m_sink->m_events, (Events{"OnMouseMove(0,3,4)", "OnMouseWheel(0,-120,3,4)"}));
    ASSERT_EQ(m_itf->put_ForceEvents(VARIANT_FALSE), S_OK);
    // The select tool: a left click selects and the navigation does not see it.
    ASSERT_EQ(m_itf->put_NavigationMode(1), S_OK);
    m_sink->m_events.clear();
    m_control->OnLButtonDown(LcOmWindowHandler::eMK_LBUTTON, x, y);
    m_control->OnLButtonUp(0, x, y);
    EXPECT_EQ(SelectedPaths(), 1);
    EXPECT_TRUE(m_sink->m_events.empty());
    // A user mode fires the events; without UserModeSelection it does not
    // select.
    ASSERT_EQ(m_itf->put_NavigationMode(2), S_OK);
    ASSERT_EQ(m_itf->put_UserModeSelection(VARIANT_FALSE), S_OK);
    m_sink->m_events.clear();
    m_control->OnLButtonDown(LcOmWindowHandler::eMK_LBUTTON, 1, 2);
    m_control->OnLButtonUp(0, 1, 2);
    m_control->OnKeyDown('A', 1, 0);
    EXPECT_EQ(m_sink->m_events, (Events{"OnLButtonDown(1,1,2)", "OnLButtonUp(0,1,2)", "OnKeyDown(65,1)"}));
    EXPECT_EQ(SelectedPaths(), 1);
}

TEST_F(ControlWindow, ControlTwoOnTheKeyboardWalks)
{
    OpenPlant();
    ASSERT_EQ(m_itf->put_NavigationMode(1), S_OK);
    m_sink->m_events.clear();
    m_control->GetWindow()->requestActivate();
    ProcessEvents();
    std::string command = "xdotool windowfocus --sync " + std::to_string(m_control->GetWindow()->winId()) +
                          " key --clearmodifiers ctrl+2 >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (int i = 0; i < 200 && m_sink->Named("OnNavModeChanged").empty(); ++i)
        ProcessEvents();
    EXPECT_EQ(m_sink->Named("OnNavModeChanged"), (Events{"OnNavModeChanged(0)"}));
    EXPECT_EQ(Paradigm(), 3);
    EXPECT_EQ(m_control->GetKernel()->GetTool(), 0);
}

TEST_F(ControlWindow, PrintingDrawsTheModelOrThePlaceholder)
{
    // Without a window (and so without a model) the placeholder: the
    // rectangle and its diagonals.
    QImage empty(200, 100, QImage::Format_RGB32);
    empty.fill(Qt::white);
    {
        QPainter painter(&empty);
        m_control->Draw(&painter, empty.rect());
    }
    EXPECT_EQ(empty.pixel(0, 50), qRgb(0, 0, 0));
    EXPECT_EQ(empty.pixel(100, 99), qRgb(0, 0, 0));
    EXPECT_EQ(empty.pixel(20, 10), qRgb(0, 0, 0));
    EXPECT_EQ(empty.pixel(20, 89), qRgb(0, 0, 0));
    EXPECT_EQ(empty.pixel(20, 50), qRgb(255, 255, 255));
    EXPECT_EQ(empty.pixel(180, 50), qRgb(255, 255, 255));

    // With a model: the view, on the plant's dark background.
    OpenPlant();
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        m_control->Draw(&painter, picture.rect());
    }
    int background = 0, white = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            QRgb p = picture.pixel(x, y);
            background += qAbs(qRed(p) - 26) < 6 && qAbs(qGreen(p) - 31) < 6 && qAbs(qBlue(p) - 41) < 6;
            white += p == qRgb(255, 255, 255);
        }
    EXPECT_GT(background, 160 * 120 / 4);
    EXPECT_LT(background, 160 * 120);
    EXPECT_EQ(white, 0);

    // Through a printer into a PDF file.
    std::string pdf = m_folder.Path() + "/print.pdf";
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        QPainter painter(&printer);
        m_control->Draw(&painter, QRect(0, 0, 1600, 1200));
    }
    std::ifstream in(pdf, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    // Poppler's rendering of the page shows the model's dark background.
    std::string png = m_folder.Path() + "/page";
    std::string command = "pdftoppm -r 30 -png -singlefile '" + pdf + "' '" + png + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            QRgb p = page.pixel(x, y);
            dark += qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 70;
        }
    EXPECT_GT(dark, 100);
}

TEST_F(ControlWindow, ALocalisationCodeGivesTheMenuAndTheOpenGLMessageTheSetsTexts)
{
    OpenPlant();
    BSTR code = nullptr;
    ASSERT_EQ(m_itf->get_LocalisationCode(&code), S_OK);
    EXPECT_EQ(Narrow(code), "");
    SysFreeString(code);
    QString focusText, selectText, viewAllText;
    m_control->SetMenuRunner([&](QMenu *, const QPoint &) -> QAction * {
        focusText = m_control->FindMenuAction(294)->text();
        selectText = m_control->FindMenuAction(258)->text();
        viewAllText = m_control->FindMenuAction(268)->text();
        return nullptr;
    });
    // Without a code the stored placeholders stand.
    m_control->ShowContextMenu(m_control->GetWindow()->ClientToScreen(QPoint(5, 5)));
    EXPECT_EQ(focusText, "<<Focus on Item>>");
    ASSERT_EQ(m_itf->put_LocalisationCode(Bstr("deu")), S_OK);
    ASSERT_EQ(m_itf->get_LocalisationCode(&code), S_OK);
    EXPECT_EQ(Narrow(code), "deu");
    SysFreeString(code);
    // Texts of a German set, after the code loaded the tables of its
    // language; the shipped set has an entry for every item, and one taken
    // out shows what an entry the set lacks gives.
    std::u16string focus = u"Auf Teil zeigen", select = u"Ausw\u00e4hlen", failure = u"OpenGL versagt";
    LcUResource::AddString("zucontrols_localise_res_26",
                           reinterpret_cast<const unsigned short *>(focus.c_str()));
    LcUResource::AddString("zucontrols_localise_res_58",
                           reinterpret_cast<const unsigned short *>(select.c_str()));
    LcUResource::AddString("zucontrols_localise_res_19",
                           reinterpret_cast<const unsigned short *>(failure.c_str()));
    LcUWideStringBuffer shippedViewAll;
    LcUResource::FindString("zucontrols_localise_res_69", &shippedViewAll);
    LcUResource::RemoveString("zucontrols_localise_res_69");
    m_control->ShowContextMenu(m_control->GetWindow()->ClientToScreen(QPoint(5, 5)));
    EXPECT_EQ(focusText, QString::fromStdU16String(focus));
    EXPECT_EQ(selectText, QString::fromStdU16String(select));
    // An entry the set lacks keeps its placeholder.
    EXPECT_EQ(viewAllText, "<<View &All  Ctrl+HOME>>");
    EXPECT_EQ(tkControlModule::GetOpenGLFailureText(), "OpenGL versagt");
    if (shippedViewAll.GetString())
        LcUResource::AddString("zucontrols_localise_res_69", shippedViewAll.GetString());
}

TEST_F(ControlWindow, ARightPressAToolTakesShowsNoMenu)
{
    OpenPlant();
    // A tool's form that takes the right press, as the measure tool does
    // while it measures.
    struct TakesRightPress : LcOmWin32Handler
    {
        int OnRButtonDown(LcOpKernelViewer *, unsigned, int, int) override
        {
            ++presses;
            return 1;
        }
        int presses = 0;
    } tool;
    m_control->GetKernel()->EditWin32Handlers().AddHandler(&tool);
    bool shown = false;
    m_control->SetMenuRunner([&](QMenu *, const QPoint &) -> QAction * {
        shown = true;
        return nullptr;
    });
    m_control->OnRButtonDown(LcOmWindowHandler::eMK_RBUTTON, 10, 10);
    // The window system's own request for the press's menu waits for the
    // release, which the tool took.
    m_control->OnContextMenu(10, 10);
    m_control->OnRButtonUp(0, 10, 10);
    EXPECT_EQ(tool.presses, 1);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(m_sink->Named("OnContextMenu").empty());
    m_control->GetKernel()->EditWin32Handlers().RemoveHandler(&tool);
    // Without it the click asks for the menu once.
    m_control->OnRButtonDown(LcOmWindowHandler::eMK_RBUTTON, 10, 10);
    m_control->OnContextMenu(10, 10);
    m_control->OnRButtonUp(0, 10, 10);
    EXPECT_TRUE(shown);
    EXPECT_EQ(m_sink->Named("OnContextMenu").size(), 1u);
}

TEST_F(ControlWindow, AZoomBoxDragEndsAtTheDragsEndPoint)
{
    OpenPlant();
    ASSERT_EQ(m_control->RunCommand(262), 1);
    ASSERT_EQ(Paradigm(), 12);
    // The change of mode may animate the view: let it settle first.
    Settle();
    auto post = [this](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        PostMouse(type, p, button, buttons);
    };
    // A click without a drag (the same x) zooms nowhere.
    auto position = [this] { return CameraPosition(); };
    const std::vector<double> before = position();
    post(QEvent::MouseButtonRelease, QPoint(60, 200), Qt::LeftButton, Qt::NoButton);
    m_control->OnLButtonDown(LcOmWindowHandler::eMK_LBUTTON, 60, 40);
    EXPECT_EQ(position(), before);
    // The drag's events were taken by the rubber band while it tracked,
    // and its end point ended the zoom: the camera has moved before the
    // event loop runs again.
    post(QEvent::MouseMove, QPoint(150, 120), Qt::NoButton, Qt::LeftButton);
    post(QEvent::MouseButtonRelease, QPoint(200, 150), Qt::LeftButton, Qt::NoButton);
    m_control->OnLButtonDown(LcOmWindowHandler::eMK_LBUTTON, 60, 40);
    EXPECT_NE(position(), before);
}

TEST_F(ControlWindow, ControlClicksToggleAndHighlightingFollowsTheHost)
{
    OpenPlant();
    ASSERT_EQ(m_itf->put_NavigationMode(1), S_OK);
    const int x = kWidth / 2, y = kHeight / 2;
    m_control->OnLButtonUp(0, x, y);
    ASSERT_EQ(SelectedPaths(), 1);
    // Ctrl toggles the item under the pointer out of the selection.
    m_control->OnLButtonUp(LcOmWindowHandler::eMK_CONTROL, x, y);
    EXPECT_EQ(SelectedPaths(), 0);
    m_control->OnLButtonUp(LcOmWindowHandler::eMK_CONTROL, x, y);
    EXPECT_EQ(SelectedPaths(), 1);

    VARIANT_BOOL on = VARIANT_FALSE;
    ASSERT_EQ(m_itf->get_HighlightSelection(&on), S_OK);
    EXPECT_EQ(on, VARIANT_TRUE);
    ASSERT_EQ(m_itf->put_HighlightSelection(VARIANT_FALSE), S_OK);
    ASSERT_EQ(m_itf->get_HighlightSelection(&on), S_OK);
    EXPECT_EQ(on, VARIANT_FALSE);
    EXPECT_EQ(m_control->GetKernel()->GetOmGlobalProps().m_select.m_highlight, 1);
    // Without a window the member fails.
    m_control->DestroyControlWindow();
    EXPECT_EQ(m_itf->get_HighlightSelection(&on), E_FAIL);
    EXPECT_EQ(m_itf->put_NavigationMode(0), E_FAIL);
}
