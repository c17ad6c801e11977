// Widget containers and the property sheet: a closed container hears of no
// more sizes, both kinds lay out, paint and report focus alike, its
// background bit, tool-tip texts, a page's activation and
// font, the sheet's first and second pages, its margins and a page
// rectangle kept until the sheet can place it, and the register's
// creators of types 8, 12 and 13.
#include "Api/LcHandler.h"
#include "Api/LcWidget.h"
#include "CWidgets/LcCWndContainer.h"
#include "CWidgets/LcPropertyPageContainer.h"
#include "CWidgets/LcPropertySheet.h"
#include "FwTestSupport.h"
#include "Managers/LcWndMgr.h"
#include "Utils/LfStrings.h"
#include "Widgets/LcWidgetPropertySheet.h"

#include <QApplication>
#include <QFocusEvent>
#include <QResizeEvent>
#include <QTabWidget>

namespace
{
// A handler that stands for no entity and remembers the window sizes it is told, in order. Tests
// read the last entry for the current size and compare the length of the list before and after an
// action to see whether anything more was heard.
class SizeHandler : public LcHandler
{
public:
    _LtEntityRef *GetEntity() override { return nullptr; }
    _LtEntityRef *GetSelectedEntity() override { return nullptr; }
    unsigned OnWindowSize(void *, int width, int height) override
    {
        sizes.push_back({width, height});
        return 0;
    }
    std::vector<std::pair<int, int>> sizes;
};

// Resizes a window that is not on a screen and delivers the resize as the
// window system would once it were.
void Resize(QWidget &window, const QSize &size)
{
    // The old size has to be read before resize(), because the event carries both sizes and size()
    // already gives the new one afterwards. Qt holds the resize event of a hidden widget back
    // until it is shown, so the event is sent by hand; sendEvent() returns after delivery, and
    // callers can check the result at once.
    const QSize old = window.size();
    window.resize(size);
    QResizeEvent event(size, old);
    QCoreApplication::sendEvent(&window, &event);
}

using Creator = long (*)(LcWidget *, void *, const char *, unsigned, unsigned, unsigned);
// The register hands out an untyped function pointer, so the cast must match the real signature of
// the registered creators. Calling one through a different signature is undefined behaviour, and
// the compiler cannot notice it.
Creator CreatorOf(unsigned short type)
{
    return reinterpret_cast<Creator>(LfApp()->GetCreateObjectFunc(LcFw::kWidgetRegister, type));
}
} // namespace

TEST_F(FwTest, AClosedContainerHearsOfNoMoreSizes)
{
    SizeHandler handler;
    {
        LcCWndContainer container;
        container.SetGroupHandler(&handler);
        container.resize(120, 80);
        container.show();
        QApplication::processEvents();
        ASSERT_FALSE(handler.sizes.empty());
        EXPECT_EQ(handler.sizes.back(), std::make_pair(120, 80));
        // The count is taken after the event loop has run, so a resize still on its way from
        // show() is not mistaken for one heard after the close.
        const std::size_t heard = handler.sizes.size();
        EXPECT_TRUE(container.close());
        EXPECT_FALSE(container.IsLive());
        container.resize(200, 100);
        QApplication::processEvents();
        EXPECT_EQ(handler.sizes.size(), heard);
        container.SetGroupHandler(nullptr);
    }
}

// Button and window colours are set far apart so that one pixel from the middle of the 40 by 30
// container tells which of them was painted. LFM_ModifyStyle takes the bits to clear first and the
// bits to set second, and the last step shows that clearing the bit brings the window colour back.
TEST_F(FwTest, TheBackgroundBitPaintsTheButtonFace)
{
    LcCWndContainer container;
    container.resize(40, 30);
    QPalette palette = container.palette();
    palette.setColor(QPalette::Button, QColor(10, 200, 30));
    palette.setColor(QPalette::Window, QColor(250, 250, 250));
    container.setPalette(palette);
    EXPECT_EQ(container.grab().toImage().pixelColor(20, 15), QColor(250, 250, 250));
    container.LFM_ModifyStyle(0, LcCWndContainer::kBackground);
    EXPECT_TRUE(container.PaintsBackground());
    EXPECT_EQ(container.grab().toImage().pixelColor(20, 15), QColor(10, 200, 30));
    container.LFM_ModifyStyle(LcCWndContainer::kBackground, 0);
    EXPECT_EQ(container.grab().toImage().pixelColor(20, 15), QColor(250, 250, 250));
}

TEST_F(FwTest, ATipIsThePromptsSecondLineAndEmptyWithoutOne)
{
    // A command whose prompt has a tip line and one whose prompt has none.
    int withTip = 0, withoutTip = 0;
    std::string tipPrompt;
    // The test names no string of its own: it walks the ids 1000 to 15999 until it has one prompt
    // of each kind. Ids without a string, or with an empty one, are passed over, so they cannot
    // pose as a prompt without a tip.
    for (int id = 1000; id < 16000 && (!withTip || !withoutTip); ++id) {
        char prompt[256] = {};
        if (LfAfxLoadString(id, prompt, sizeof prompt) == 0 || !*prompt)
            continue;
        if (std::strchr(prompt, '\n')) {
            if (!withTip) {
                withTip = id;
                tipPrompt = prompt;
            }
        } else if (!withoutTip) {
            withoutTip = id;
        }
    }
    ASSERT_NE(withTip, 0);
    // The tip runs from the first line break to the next one, or to the end if there is none. A
    // prompt "Open a file\nOpen" gives "Open", and a third line would be cut off.
    const std::string tip = tipPrompt.substr(tipPrompt.find('\n') + 1);
    EXPECT_EQ(LcCWndContainer::ToolTipText(withTip).toStdString(), tip.substr(0, tip.find('\n')));
    if (withoutTip) {
        EXPECT_EQ(LcCWndContainer::ToolTipText(withoutTip), QString());
    }
    EXPECT_EQ(LcCWndContainer::ToolTipText(17), QString());
}

namespace
{
// Counts the fonts it is given and then lets the base class handle them. Put inside a page, it
// shows how often the page really passes its font on.
class FontCounter : public RecordingWnd
{
public:
    using RecordingWnd::RecordingWnd;
    unsigned LFM_SetFont(void *font) override
    {
        ++fonts;
        return RecordingWnd::LFM_SetFont(font);
    }
    int fonts = 0;
};

class CountingSheet : public LcPropertySheet
{
public:
    using LcPropertySheet::LcPropertySheet;
    unsigned LFM_GenUserMsg(unsigned id, void *a, void *b, void *c) override
    {
        // A cast from void* adjusts no address, so the message must carry the page as a QWidget
        // pointer. Comparing the recorded entries with a page works only under that rule.
        if (id == kPageActive)
            activations.push_back(static_cast<QWidget *>(a));
        return LcPropertySheet::LFM_GenUserMsg(id, a, b, c);
    }
    std::vector<QWidget *> activations;
};
} // namespace

TEST_F(FwTest, APageShownTwiceSetsItsFontOnceAndTellsItsSheetTwice)
{
    QWidget host;
    host.resize(300, 200);
    // The sheet is a local object with a Qt parent, so it has to be declared after the host. It is
    // then destroyed first and leaves the host's child list; in the other order the host would try
    // to delete an object on the stack.
    CountingSheet sheet("Sheet", &host);
    auto *first = new LcPropertyPageContainer;
    auto *second = new LcPropertyPageContainer;
    auto *inner = new FontCounter(first);
    sheet.AddPage(first, "First");
    ASSERT_EQ(sheet.PostCreate(), 0u);
    EXPECT_EQ(sheet.CreatedPages(), 1);
    sheet.AddPage(second, "Second");
    // PostCreate may be called again after more pages were added: the count of created pages goes
    // from 1 to 2.
    ASSERT_EQ(sheet.PostCreate(), 0u);
    // The second page was made active so that its window exists.
    EXPECT_EQ(sheet.CreatedPages(), 2);
    EXPECT_EQ(sheet.TabControl()->currentIndex(), 1);
    host.show();
    QApplication::processEvents();
    // The tabs go from 1 to 0, to 1 and to 0 again, so the first page is shown twice. The exact
    // count of 2 below also means that neither PostCreate call reported this page.
    sheet.TabControl()->setCurrentIndex(0);
    sheet.TabControl()->setCurrentIndex(1);
    sheet.TabControl()->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(inner->fonts, 1);
    EXPECT_TRUE(first->FontApplied());
    EXPECT_EQ(std::count(sheet.activations.begin(), sheet.activations.end(), first), 2);
    EXPECT_EQ(sheet.LastActivePage(), 0);
    // The same page again is not added twice.
    EXPECT_EQ(sheet.AddPage(first, "again"), 0);
    EXPECT_EQ(sheet.GetPageCount(), 2);
}

TEST_F(FwTest, WithMarginsTwoAndThreeTheTabsSitInsideASheetOf300By200)
{
    ASSERT_EQ(LfApp()->SetMetrics(0, 2), 0u);
    ASSERT_EQ(LfApp()->SetMetrics(1, 3), 0u);
    QWidget host;
    host.resize(400, 300);
    LcPropertySheet sheet("Sheet", &host);
    sheet.setGeometry(0, 0, 300, 200);
    sheet.AddPage(new LcPropertyPageContainer, "Only");
    ASSERT_EQ(sheet.PostCreate(), 0u);
    // Metric 0 is the margin at the sides and metric 1 the one at top and bottom. Each is taken
    // off twice, and 5 more in each direction: 300 - 2 * 2 - 5 = 291 and 200 - 2 * 3 - 5 = 189. At
    // 200 by 100 the same sum gives 191 and 89.
    EXPECT_EQ(sheet.TabControl()->geometry(), QRect(2, 3, 291, 189));
    Resize(sheet, QSize(200, 100));
    EXPECT_EQ(sheet.TabControl()->geometry(), QRect(2, 3, 191, 89));
}

TEST_F(FwTest, APageRectangleAskedForEarlyIsAppliedAtTheNextResize)
{
    QWidget host;
    host.resize(400, 300);
    LcPropertySheet sheet("Sheet", &host);
    sheet.setGeometry(0, 0, 300, 200);
    // Without a page the call still returns 0, but the rectangle is only kept. PostCreate does not
    // use it up either; the resize does, and the tabs then take it as it was given instead of one
    // worked out from the margins.
    EXPECT_EQ(sheet.MovePropertyPage(10, 20, 150, 100, 1), 0u);
    EXPECT_TRUE(sheet.HasPendingRectangle());
    sheet.AddPage(new LcPropertyPageContainer, "Only");
    ASSERT_EQ(sheet.PostCreate(), 0u);
    EXPECT_TRUE(sheet.HasPendingRectangle());
    Resize(sheet, QSize(310, 210));
    EXPECT_FALSE(sheet.HasPendingRectangle());
    EXPECT_EQ(sheet.TabControl()->geometry(), QRect(10, 20, 150, 100));
}

TEST_F(FwTest, TheRegisterMakesContainersAndSheets)
{
    QWidget parent;
    struct Case
    {
        unsigned short type;
        unsigned short base;
    };
    for (const Case &c : {Case{12, 12}, Case{13, 13}, Case{8, 8}}) {
        SCOPED_TRACE(c.type);
        Creator create = CreatorOf(c.type);
        ASSERT_NE(create, nullptr);
        LcWidget widget(40);
        // Without a widget to fill, the creator answers with an error code. With one it returns 0,
        // sets the window and the base type, and leaves the widget's own type at 40.
        EXPECT_EQ(create(nullptr, &parent, "x", 0, 0, 1000), 0x40000002);
        EXPECT_EQ(create(&widget, &parent, "Made", 0, 0, 1000), 0);
        ASSERT_NE(widget.GetWindow(), nullptr);
        EXPECT_EQ(widget.GetBaseType(), c.base);
        EXPECT_EQ(widget.GetType(), 40);
        if (c.type == 8) {
            EXPECT_NE(dynamic_cast<LcPropertySheet *>(widget.GetWindow()), nullptr);
        }
        if (c.type == 13) {
            EXPECT_EQ(widget.GetWindow()->windowTitle(), "Made");
            // The window is deleted while its widget still exists; the widget itself goes at the
            // end of this round of the loop.
            delete widget.GetWindow();
        }
    }
    // The sheet handle acts on the framework sheet's tabs.
    LcWidgetPropertySheet handle;
    ASSERT_EQ(CreatorOf(8)(&handle, &parent, "", 0, 0, 1001), 0);
    auto *sheet = dynamic_cast<LcPropertySheet *>(handle.GetWindow());
    ASSERT_NE(sheet, nullptr);
    sheet->AddPage(new QWidget, "one");
    sheet->AddPage(new QWidget, "two");
    EXPECT_EQ(handle.SetActivePage(1), 0u);
    EXPECT_EQ(sheet->TabControl()->currentIndex(), 1);
}

TEST_F(FwTest, APagesTabShowsItsBitmapOnlyOnceInASheet)
{
    QWidget host;
    host.resize(300, 200);
    LcPropertySheet sheet("Sheet", &host);
    auto *first = new LcPropertyPageContainer;
    auto *second = new LcPropertyPageContainer;
    // Outside a sheet the page keeps no image.
    EXPECT_EQ(
        first->LFM_ModifyControl(LcPropertyPageContainer::kImageControl, reinterpret_cast<void *>(546), 0),
        0u);
    // The call above returned 0 although nothing was stored, so the return value does not tell
    // whether the page took the image; ImageResource() does.
    EXPECT_EQ(first->ImageResource(), -1);
    sheet.AddPage(first, "First");
    sheet.AddPage(second, "Second");
    ASSERT_EQ(sheet.PostCreate(), 0u);
    // The id is taken from the low 16 bits; each page's own tab shows it.
    EXPECT_EQ(first->LFM_ModifyControl(LcPropertyPageContainer::kImageControl,
                                       reinterpret_cast<void *>(0x50000 | 546), 0),
              0u);
    EXPECT_EQ(first->ImageResource(), 546);
    EXPECT_FALSE(sheet.TabControl()->tabIcon(0).isNull());
    EXPECT_TRUE(sheet.TabControl()->tabIcon(1).isNull());
    EXPECT_EQ(
        second->LFM_ModifyControl(LcPropertyPageContainer::kImageControl, reinterpret_cast<void *>(547), 0),
        0u);
    // QIcon has no comparison of its own, so both icons are drawn at 16 by 16 and compared as
    // images.
    const QImage one = sheet.TabControl()->tabIcon(0).pixmap(16, 16).toImage();
    const QImage two = sheet.TabControl()->tabIcon(1).pixmap(16, 16).toImage();
    EXPECT_NE(one, two);
}

namespace
{
// Counts the host's requests to bring its controls up to date.
class UpdatingCallBack : public RecordingCallBack
{
public:
    unsigned UpdateControls() override
    {
        ++updates;
        return 0;
    }
    int updates = 0;
};

// One container of either kind: its widget is laid out at every resize and
// its handler hears of the sizes until the container is closed; its
// background bit paints the button face; taking the focus asks the host to
// update its controls once.
template <class Container>
void CheckContainer(const char *kind, UpdatingCallBack &host)
{
    // Both instantiations fail at the same source lines, so the trace is what names the container
    // kind in a failure message.
    SCOPED_TRACE(kind);
    SizeHandler handler;
    Container container;
    container.SetGroupHandler(&handler);
    ASSERT_EQ(container.InitBase(), 0u);
    container.ActiveSet(1);
    LcWidget child(11);
    child.SetWindow(new QWidget(&container));
    child.SetStyle(LcWndMgr::kWidgetShown);
    // As the sole widget in the window manager, the child is given the whole area, which is why
    // its geometry below equals the container's 120 by 80.
    ASSERT_EQ(container.GetWndMgr()->AddWidget(&child, nullptr, 0, 0.0), 0u);

    Resize(container, QSize(120, 80));
    EXPECT_EQ(child.GetWindow()->geometry(), QRect(0, 0, 120, 80));
    ASSERT_FALSE(handler.sizes.empty());
    EXPECT_EQ(handler.sizes.back(), std::make_pair(120, 80));

    QPalette palette = container.palette();
    palette.setColor(QPalette::Button, QColor(10, 200, 30));
    palette.setColor(QPalette::Window, QColor(250, 250, 250));
    container.setPalette(palette);
    // The child covers the whole container, so it is hidden to make sure that the pixel at (60,
    // 40) comes from the container itself.
    child.GetWindow()->hide();
    EXPECT_EQ(container.grab().toImage().pixelColor(60, 40), QColor(250, 250, 250));
    container.LFM_ModifyStyle(0, Container::kBackground);
    EXPECT_TRUE(container.PaintsBackground());
    EXPECT_EQ(container.grab().toImage().pixelColor(60, 40), QColor(10, 200, 30));

    // The host is shared by both container kinds, so the check is on the difference and not on the
    // total.
    const int updates = host.updates;
    QFocusEvent focus(QEvent::FocusIn);
    QCoreApplication::sendEvent(&container, &focus);
    EXPECT_EQ(host.updates, updates + 1);

    const std::size_t heard = handler.sizes.size();
    EXPECT_TRUE(container.close());
    EXPECT_FALSE(container.IsLive());
    // close() hides the widget, and Qt would hold back the resize event of a hidden one. Sending
    // it by hand makes the container really receive it, so the silence of the handler comes from
    // the closed state.
    Resize(container, QSize(200, 100));
    EXPECT_EQ(handler.sizes.size(), heard);
    container.SetGroupHandler(nullptr);
}
} // namespace

TEST_F(FwTest, BothContainerKindsLayOutHearSizesUntilClosedPaintTheirFaceAndTellTheHostOfFocus)
{
    UpdatingCallBack host;
    LfApp()->SetCallBackHandler(&host);
    CheckContainer<LcCWndContainer>("CWnd container", host);
    CheckContainer<LcPropertyPageContainer>("property-page container", host);
    // The application must be given the fixture's callback again before the local host goes out of
    // scope, or it would keep a pointer to a destroyed object. A failed ASSERT inside
    // CheckContainer returns from that helper alone, so this line is still reached.
    LfApp()->SetCallBackHandler(&m_callBack);
}
