// The framework's plain window: timer, button-face painting, the type-11
// creator and its one destroy chain.
#include "FwTestSupport.h"

#include "Api/LcWidget.h"
#include "sn_api.h"

#include <QCoreApplication>
#include <QImage>
#include <QTimerEvent>

TEST_F(FwTest, TheTimerControlStartsAndStopsOneTimer)
{
    LcCWnd window;
    // The interval travels as an integer in the pointer argument, 250 here. A null pointer is
    // therefore an interval of zero, which further down stops the timer.
    EXPECT_EQ(window.LFM_ModifyControl(LcCWnd::kTimerControl, reinterpret_cast<void *>(250), 0), 0u);
    const int id = window.TimerId();
    EXPECT_NE(id, 0);
    // A tick of the window's own timer counts; another timer's does not.
    QTimerEvent own(id), other(id + 1000);
    QCoreApplication::sendEvent(&window, &own);
    QCoreApplication::sendEvent(&window, &other);
    EXPECT_EQ(window.TimerTicks(), 1);
    EXPECT_EQ(window.LFM_ModifyControl(LcCWnd::kTimerControl, nullptr, 0), 0u);
    EXPECT_EQ(window.TimerId(), 0);
}

TEST_F(FwTest, AutoPaintShowsTheButtonFace)
{
    LcCWnd window;
    window.resize(40, 30);
    // Gives the button face and the window background clearly different colours, so the one pixel
    // in the middle tells which of them was painted.
    QPalette palette = window.palette();
    palette.setColor(QPalette::Button, QColor(10, 200, 30));
    palette.setColor(QPalette::Window, QColor(250, 250, 250));
    window.setPalette(palette);
    unsigned long long none = 0, paint = LcCWnd::kAutoPaint;
    EXPECT_EQ(window.grab().toImage().pixelColor(20, 15), QColor(250, 250, 250));
    // The first mask names the style bits to take away and the second those to add; here nothing
    // is removed and auto painting is added.
    window.LFM_ModifyStyle(none, paint);
    EXPECT_TRUE(window.AutoPaint());
    EXPECT_EQ(window.grab().toImage().pixelColor(20, 15), QColor(10, 200, 30));
}

TEST_F(FwTest, TheTypeElevenCreatorMakesAPlainWindow)
{
    // The creator comes back without its type, so it must be cast to exactly this signature before
    // the call. Calling it through another one would be undefined.
    auto create = reinterpret_cast<long (*)(LcWidget *, void *, const char *, unsigned, unsigned, unsigned)>(
        LfApp()->GetCreateObjectFunc(2, 11));
    ASSERT_NE(create, nullptr);
    QWidget parent;
    LcWidget widget(11);
    // A creator without a widget to attach the window to has to answer the error code instead of
    // writing through null.
    EXPECT_EQ(create(nullptr, &parent, "x", 0, 0, 1), 0x40000002);
    EXPECT_EQ(create(&widget, &parent, "Plain", 0, 0, 1), 0);
    ASSERT_NE(widget.GetWindow(), nullptr);
    EXPECT_EQ(widget.GetWindow()->parentWidget(), &parent);
    EXPECT_EQ(widget.GetWindow()->windowTitle(), "Plain");
    // Every built-in widget type, made or still to come, refuses to make
    // a window for no widget.
    for (unsigned short type : {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21}) {
        auto any = reinterpret_cast<long (*)(LcWidget *, void *, const char *, unsigned, unsigned, unsigned)>(
            LfApp()->GetCreateObjectFunc(2, type));
        ASSERT_NE(any, nullptr) << type;
        EXPECT_EQ(any(nullptr, &parent, "x", 0, 0, 1), 0x40000002) << type;
    }
}

TEST_F(FwTest, DestroyingAWindowTakesItOffTheBooksOnce)
{
    auto *window = new LcCWnd;
    // Becomes null when the window is really deleted, which lets the test tell a window that is
    // off the books from one that is gone.
    QPointer<LcCWnd> watch = window;
    LcWidget widget(11);
    widget.SetWindow(window);
    ASSERT_EQ(LfApp()->AddWidget(&widget), 0u);
    window->DestroyWindow();
    // The second call must find nothing left to do: the widget is already off the list, and the
    // window object still exists.
    window->DestroyWindow();
    EXPECT_EQ(LfApp()->WidgetCount(), 0);
    EXPECT_FALSE(watch.isNull());
    // The deletion is only posted by DestroyWindow. No event loop runs here, so the deferred
    // deletes are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

namespace
{
class Container : public RecordingWnd
{
public:
    // Only notes the request and answers success. Nothing is destroyed, so the test sees that the
    // container was asked and how often.
    unsigned LFM_DestroyWidget(void *window) override
    {
        destroyed.push_back(window);
        return 0;
    }
    std::vector<void *> destroyed;
};
} // namespace

TEST_F(FwTest, AWindowUnderAContainerAsksTheContainerToDropIt)
{
    Container container;
    LcWidget holder(12, true);
    holder.SetWindow(&container);
    ASSERT_EQ(LfApp()->AddWidget(&holder), 0u);
    auto *window = new LcCWnd(&container);
    window->DestroyWindow();
    // Exactly one entry: the window asked its container once. The pointer is compared before the
    // deferred deletes below are delivered, as the window may be gone after them.
    EXPECT_EQ(container.destroyed, std::vector<void *>{window});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

#include "Api/LfCreateWidgetBasic.h"

TEST_F(FwTest, AWidgetCanTakeTheWindowOfAnotherType)
{
    QWidget parent;
    LcWidget editor(40);
    // The editor keeps its own type 40 but receives a window made by the type 11 creator.
    EXPECT_EQ(LfCreateWidgetBasic(11, &editor, &parent, "As plain", 0, 3), 0u);
    ASSERT_NE(editor.GetWindow(), nullptr);
    EXPECT_EQ(editor.GetWindow()->windowTitle(), "As plain");
    struct Case
    {
        unsigned short id;
        bool widget, parent;
        unsigned short ownType;
        unsigned result, notice;
        int argument;
    };
    // The notice's argument tells which parameter was refused: 2 for the missing widget, 3 for the
    // missing parent, 1 for an id equal to the widget's own type. An id with no creator, 44, gets
    // another notice that carries the id itself.
    const Case cases[] = {
        {11, false, true, 40, 0x40000082u, 8021, 2},
        {11, true, false, 40, 0x40000082u, 8021, 3},
        {11, true, true, 11, 0x40000082u, 8021, 1},
        {44, true, true, 40, 0x40000100u, 8018, 44},
    };
    for (const Case &c : cases) {
        LcWidget widget(c.ownType);
        // Cleared for each case, so that the count of one below means this call alone gave a
        // notice.
        m_callBack.notices.clear();
        EXPECT_EQ(
            LfCreateWidgetBasic(c.id, c.widget ? &widget : nullptr, c.parent ? &parent : nullptr, "", 0, 0),
            c.result);
        ASSERT_EQ(m_callBack.notices.size(), 1u);
        EXPECT_EQ(m_callBack.notices[0].id, c.notice);
        EXPECT_EQ(m_callBack.notices[0].argument, c.argument);
        EXPECT_EQ(widget.GetWindow(), nullptr);
    }
}

TEST_F(FwTest, DropsAreOfferedTheDragDropParentOnlyWhenAccepted)
{
    LcCWnd window;
    // The entity exists from the start, so the null answers in this test come from the style bit
    // and not from a missing parent.
    ASSERT_NE(window.DragDropParent(), nullptr);
    EXPECT_EQ(window.ODTDragEnter(QPoint(1, 1)), nullptr);
    unsigned long long none = 0, accept = LcCWnd::kAcceptDragDrop;
    window.LFM_ModifyStyle(none, accept);
    EXPECT_EQ(window.ODTDragEnter(QPoint(1, 1)), window.DragDropParent());
    EXPECT_EQ(window.ODTInDragDrop(QPoint(1, 1)), window.DragDropParent());
    // Kept so that the old entity can be looked up after the new one has replaced it.
    _LtEntity *first = window.DragDropParent();
    EXPECT_EQ(window.RegenerateDragDropParent(reinterpret_cast<_LtEntityMask *>(5)), 0u);
    EXPECT_NE(window.DragDropParent(), nullptr);
    EXPECT_EQ(LiEntityGetType(first, nullptr), 0u); // the old one is gone
    // Taking the bit away stops the offer again, even though the regenerated parent is still
    // there.
    window.LFM_ModifyStyle(accept, none);
    EXPECT_EQ(window.ODTDragEnter(QPoint(1, 1)), nullptr);
}

namespace
{
// The using declaration makes SetAnswerThroughChild public here, so the test can switch it from
// outside.
class Answering : public LcCWnd
{
public:
    using LcCWnd::LcCWnd;
    using LcCWnd::SetAnswerThroughChild;
};
class ValueWnd : public RecordingWnd
{
public:
    using RecordingWnd::RecordingWnd;
    // Answers twice the id, so the result shows that the question reached this child with its id
    // intact: 21 comes back as 42.
    unsigned LFM_GetValue(unsigned id, LtData *value) override
    {
        *value = RlDataNat32(id * 2, 6);
        return 0;
    }
};
} // namespace

TEST_F(FwTest, AWindowMayLetItsFirstChildWidgetAnswer)
{
    Answering window;
    new QWidget(&window); // no widget: passed over
    auto *child = new ValueWnd(&window);
    LcWidget widget(11);
    widget.SetWindow(child);
    // The child counts as a widget because it is registered here; the plain QWidget made before it
    // is not, and is skipped.
    ASSERT_EQ(LfApp()->AddWidget(&widget), 0u);
    LtData value{};
    // With the switch off the window answers for itself with 2, although a child that could answer
    // is already in place.
    EXPECT_EQ(window.LFM_GetValue(21, &value), 2u);
    window.SetAnswerThroughChild(true);
    EXPECT_EQ(window.LFM_GetValue(21, &value), 0u);
    EXPECT_EQ(value.value.n32, 42u);
}
