// The widget layout: adding beside and on top of widgets, the split
// geometry in fractions and pixels, splitter drags, stacks chosen by the
// current entity, removal with and without keeping the place, the saved
// split positions and the caption rows with the entity marker.
#include "FwTestSupport.h"

#include "Api/LcContainerHistory.h"
#include "Api/LcWidget.h"
#include "Managers/LcWndMgr.h"
#include "Misc/LcScrollWindow.h"
#include "Misc/LcSplitWnd.h"
#include "Misc/LcStatic.h"
#include "Utils/LfTexts.h"
#include "sn_api.h"

#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QCoreApplication>

#include <cstdlib>

#include <memory>
#include <vector>

namespace
{
// A container with widgets whose windows are its children.
class LayoutTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        container.resize(400, 300);
        for (int i = 0; i < 4; ++i) {
            auto widget = std::make_unique<LcWidget>(11);
            widget->SetWindow(new QWidget(&container));
            widget->SetStyle(LcWndMgr::kWidgetShown | LcWndMgr::kMaySplit);
            widgets.push_back(std::move(widget));
        }
        ASSERT_EQ(mgr.Initialise(&container, LcWndMgr::kFractions), 0u);
    }
    LcWidget *W(int i) { return widgets[i].get(); }
    QRect Place(int i) { return W(i)->GetWindow()->geometry(); }

    QWidget container;
    std::vector<std::unique_ptr<LcWidget>> widgets;
    LcWndMgr mgr;
};

_LtEntityMask *MaskOf(LtNat32 kind)
{
    return LiEntityMaskOperation(reinterpret_cast<_LtEntityMask *>(1), 0, 1, &kind);
}
} // namespace

TEST_F(LayoutTest, AddingMakesTheRootThenSplits)
{
    EXPECT_EQ(mgr.Initialise(nullptr, 0), 0x40000002u);
    EXPECT_EQ(mgr.AddWidget(W(0), nullptr, 0, 0.0), 0u);
    EXPECT_EQ(mgr.AddWidget(W(1), nullptr, 0, 0.0), 0x40000002u);
    EXPECT_EQ(mgr.AddWidget(W(0), nullptr, 0x10, 0.0), 0x40000002u); // already placed
    EXPECT_EQ(mgr.AddWidget(nullptr, nullptr, 0, 0.0), 0x40000002u);
    EXPECT_EQ(mgr.AddWidget(W(1), W(2), 0x2, 0.0), 0x40000002u); // relative not placed
    // A relative that may not be split refuses a neighbour.
    W(0)->SetStyle(LcWndMgr::kWidgetShown);
    EXPECT_EQ(mgr.AddWidget(W(1), W(0), 0x2, 0.0), 0x40000002u);
    W(0)->SetStyle(LcWndMgr::kWidgetShown | LcWndMgr::kMaySplit);

    ASSERT_EQ(mgr.AddWidget(W(1), W(0), 0x2, 0.0), 0u);
    EXPECT_EQ(mgr.GetSplitPosition(W(1)), 0.5);
    ASSERT_EQ(mgr.ReDraw(nullptr, 0), 0u);
    // 0.5 of 400 less the gap: the bar is 2 px at 199.
    EXPECT_EQ(Place(0), QRect(0, 0, 199, 300));
    EXPECT_EQ(Place(1), QRect(201, 0, 199, 300));
    ASSERT_NE(mgr.GetSplitter(W(1)), nullptr);
    EXPECT_EQ(mgr.GetSplitter(W(1))->geometry(), QRect(199, 0, 2, 300));
    // Left of widget 1 splits its column, new widget first.
    ASSERT_EQ(mgr.AddWidget(W(2), W(1), 0x1, 0.0), 0u);
    // Below widget 0: rows, widget 0 on top.
    ASSERT_EQ(mgr.AddWidget(W(3), W(0), 0x8, 0.0), 0u);
    ASSERT_EQ(mgr.ReDraw(nullptr, 0), 0u);
    EXPECT_EQ(Place(2), QRect(201, 0, 98, 300)); // 201 + trunc(0.5 x 199) - 1 = 299
    EXPECT_EQ(Place(1), QRect(301, 0, 99, 300));
    EXPECT_EQ(Place(0), QRect(0, 0, 199, 149));
    EXPECT_EQ(Place(3), QRect(0, 151, 199, 149));
    EXPECT_EQ(mgr.CountSplitters(), 3);
}

TEST_F(LayoutTest, PixelSplitsStartFiftyPixelsIn)
{
    mgr.SetFractions(0);
    ASSERT_EQ(mgr.AddWidget(W(0), nullptr, 0, 0.0), 0u);
    ASSERT_EQ(mgr.AddWidget(W(1), W(0), 0x8, 0.0), 0u);
    EXPECT_EQ(mgr.GetSplitPosition(W(1)), 50.0);
    ASSERT_EQ(mgr.ReDraw(nullptr, 0), 0u);
    EXPECT_EQ(Place(0), QRect(0, 0, 400, 49));
    EXPECT_EQ(Place(1), QRect(0, 51, 400, 249));
    // In pixels a drag moves the position by its distance.
    EXPECT_EQ(mgr.OnSplitter(mgr.GetSplitter(W(1))->GetSplitterId(), 30), 0u);
    EXPECT_EQ(mgr.GetSplitPosition(W(1)), 80.0);
}

TEST_F(LayoutTest, FractionalDragsStopTwoGapsShortOfEitherEnd)
{
    mgr.SetGap(3);
    ASSERT_EQ(mgr.AddWidget(W(0), nullptr, 0, 0.0), 0u);
    ASSERT_EQ(mgr.AddWidget(W(1), W(0), 0x2, 0.25), 0u);
    ASSERT_EQ(mgr.ReDraw(nullptr, 0), 0u);
    const unsigned id = mgr.GetSplitter(W(1))->GetSplitterId();
    struct Case
    {
        int delta;
        double position;
    };
    const Case cases[] = {
        {100, 200.0 / 400}, {-1000, 6.0 / 400}, {10000, 394.0 / 400}, {-394, 0.0}, {0, 0.0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(mgr.OnSplitter(id, c.delta), 0u);
        EXPECT_DOUBLE_EQ(mgr.GetSplitPosition(W(1)), c.position) << c.delta;
    }
    // An unknown splitter changes nothing.
    EXPECT_EQ(mgr.OnSplitter(id + 7, 50), 0u);
    EXPECT_DOUBLE_EQ(mgr.GetSplitPosition(W(1)), 0.0);
}

TEST_F(LayoutTest, StacksShowTheWidgetTheEntityFits)
{
    constexpr LtNat32 kMaterial = 3, kStudio = 6;
    ASSERT_EQ(mgr.AddWidget(W(0), nullptr, 0, 0.0), 0u);
    ASSERT_EQ(mgr.AddWidget(W(1), W(0), 0x10, 0.0), 0u);
    ASSERT_EQ(mgr.AddWidget(W(2), W(1), 0x10, 0.0), 0u);
    W(0)->SetEntityMask(MaskOf(kMaterial));
    W(1)->SetEntityMask(MaskOf(kMaterial));
    W(2)->SetEntityMask(MaskOf(kStudio));
    // Without an entity the head shows.
    ASSERT_EQ(mgr.ReDraw(nullptr, 1), 0u);
    EXPECT_FALSE(W(0)->GetWindow()->isHidden());
    EXPECT_TRUE(W(1)->GetWindow()->isHidden());
    EXPECT_TRUE(W(2)->GetWindow()->isHidden());
    // The middle one goes; the others stay linked in their order.
    ASSERT_EQ(mgr.RemoveWidget(W(1), 0), 0u);
    LcWidget *found[4] = {};
    ASSERT_EQ(mgr.FindManagedWidget(11, found, 4), 2u);
    EXPECT_EQ(found[0], W(0));
    EXPECT_EQ(found[1], W(2));
    _LtEntity *studio = LiEntityCreateLightStudio("studio");
    ASSERT_NE(studio, nullptr);
    mgr.SetEntity(studio);
    ASSERT_EQ(mgr.ReDraw(nullptr, 1), 0u);
    EXPECT_TRUE(W(0)->GetWindow()->isHidden());
    EXPECT_FALSE(W(2)->GetWindow()->isHidden());
    EXPECT_EQ(Place(2), QRect(0, 0, 400, 300));
    mgr.DeleteEntity(studio);
    EXPECT_EQ(mgr.GetEntity(), nullptr);
    LiEntityDestroy(studio);
    // Removing the head hands the place to the next member.
    ASSERT_EQ(mgr.RemoveWidget(W(0), 0), 0u);
    ASSERT_EQ(mgr.FindManagedWidget(11, found, 4), 1u);
    EXPECT_EQ(found[0], W(2));
}

TEST_F(LayoutTest, RemovingOneOfTwoGivesTheOtherTheWholePlace)
{
    ASSERT_EQ(mgr.AddWidget(W(0), nullptr, 0, 0.0), 0u);
    ASSERT_EQ(mgr.AddWidget(W(1), W(0), 0x2, 0.0), 0u);
    ASSERT_EQ(mgr.AddWidget(W(2), W(1), 0x8, 0.0), 0u);
    ASSERT_EQ(mgr.CountSplitters(), 2);
    ASSERT_EQ(mgr.RemoveWidget(W(1), 0), 0u);
    EXPECT_EQ(mgr.CountSplitters(), 1);
    ASSERT_EQ(mgr.RemoveWidget(W(0), 0), 0u);
    EXPECT_EQ(mgr.CountSplitters(), 0);
    EXPECT_FALSE(mgr.Contains(W(0)));
    ASSERT_EQ(mgr.ReDraw(nullptr, 0), 0u);
    EXPECT_EQ(Place(2), QRect(0, 0, 400, 300));
    EXPECT_EQ(mgr.RemoveWidget(W(0), 0), 0x40000002u);
    ASSERT_EQ(mgr.RemoveWidget(W(2), 0), 0u);
    // An empty tree takes a new root.
    EXPECT_EQ(mgr.AddWidget(W(3), nullptr, 0, 0.0), 0u);
}

TEST_F(LayoutTest, RemovingAllEmptiesTheTreeAndItsKeptPlaces)
{
    // Widget 2 wraps a foreign window (base type 17), widget 3's place is
    // kept: all of them go.
    W(2)->SetBaseType(17);
    ASSERT_EQ(mgr.AddWidget(W(0), nullptr, 0, 0.0), 0u);
    ASSERT_EQ(mgr.AddWidget(W(1), W(0), 0x2, 0.0), 0u);
    ASSERT_EQ(mgr.AddWidget(W(2), W(1), 0x8, 0.0), 0u);
    ASSERT_EQ(mgr.AddWidget(W(3), W(0), 0x8, 0.0), 0u);
    ASSERT_EQ(mgr.RemoveWidget(W(3), 1), 0u);
    ASSERT_EQ(mgr.ReDraw(nullptr, 0), 0u);
    ASSERT_EQ(mgr.CountPlaceholders(), 1);
    EXPECT_EQ(mgr.RemoveAllWidgets(0), 0u);
    // Moved out of sight, not destroyed: the windows remain.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(mgr.Contains(W(i))) << i;
        ASSERT_NE(W(i)->GetWindow(), nullptr);
        EXPECT_TRUE(W(i)->GetWindow()->geometry().isEmpty()) << i;
    }
    EXPECT_EQ(mgr.CountSplitters(), 0);
    ASSERT_EQ(mgr.ReDraw(nullptr, 0), 0u);
    EXPECT_EQ(mgr.CountPlaceholders(), 0);
    // An empty tree takes a new root, and emptying it again is no fault.
    EXPECT_EQ(mgr.AddWidget(W(3), nullptr, 0, 0.0), 0u);
    EXPECT_EQ(mgr.RemoveAllWidgets(0), 0u);
    EXPECT_EQ(mgr.RemoveAllWidgets(0), 0u);
    EXPECT_FALSE(mgr.Contains(W(3)));
}

TEST_F(LayoutTest, ADropZoneCoversItsWidgetAndLeavesWithoutIt)
{
    LcWidget zone{16}, other{16}, wrong{11};
    zone.SetWindow(new QWidget(&container));
    other.SetWindow(new QWidget(&container));
    wrong.SetWindow(new QWidget(&container));
    ASSERT_EQ(mgr.AddWidget(W(0), nullptr, 0, 0.0), 0u);
    ASSERT_EQ(mgr.AddWidget(W(1), W(0), 0x2, 0.0), 0u);
    struct Case
    {
        LcWidget *widget;
        LcWidget *zone;
        unsigned result;
    };
    const Case cases[] = {
        {W(2), &zone, 0x40000002},  // the widget is not placed
        {W(0), &wrong, 0x40000002}, // not a drop-zone widget
        {W(0), nullptr, 0x40000002}, {W(0), &zone, 0},
        {W(1), &zone, 0x40000002}, // the zone already covers widget 0
        {W(1), &other, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mgr.SetDropZone(c.widget, c.zone), c.result) << c.widget << " " << c.zone;
    EXPECT_EQ(mgr.GetDropZone(W(0)), &zone);
    EXPECT_EQ(mgr.GetDropZone(W(1)), &other);
    ASSERT_EQ(mgr.ReDraw(nullptr, 0), 0u);
    EXPECT_EQ(zone.GetWindow()->geometry(), Place(0));
    EXPECT_EQ(other.GetWindow()->geometry(), Place(1));
    // The zone takes its widget's frame styles.
    ASSERT_EQ(mgr.ModifyWidgetPlacementStyle(W(0), LcWndMgr::kSunken, LcWndMgr::kThinBorder), 0u);
    EXPECT_FALSE(zone.GetWindow()->property("lcSunken").toBool());
    EXPECT_TRUE(zone.GetWindow()->property("lcBorder").toBool());
    // Removing the zone leaves the widget placed and uncovered; the zone
    // then may cover another.
    ASSERT_EQ(mgr.RemoveWidget(&zone, 0), 0u);
    EXPECT_TRUE(mgr.Contains(W(0)));
    EXPECT_EQ(mgr.GetDropZone(W(0)), nullptr);
    EXPECT_EQ(mgr.RemoveWidget(&zone, 0), 0x40000002u);
    // A zone whose window went first is no longer moved.
    delete other.GetWindow();
    other.SetWindow(nullptr);
    EXPECT_EQ(mgr.ReDraw(nullptr, 0), 0u);
}

TEST_F(LayoutTest, AKeptPlaceShowsTheNoticeUntilAWidgetTakesIt)
{
    std::string notice;
    ASSERT_EQ(LfGetNotifyResourceString(8142, notice), 0u);
    ASSERT_FALSE(notice.empty());
    ASSERT_EQ(mgr.AddWidget(W(0), nullptr, 0, 0.0), 0u);
    ASSERT_EQ(mgr.RemoveWidget(W(0), 1), 0u);
    EXPECT_FALSE(mgr.Contains(W(0)));
    ASSERT_EQ(mgr.ReDraw(nullptr, 0), 0u);
    EXPECT_EQ(mgr.CountPlaceholders(), 1);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        mgr.RePaint(painter);
    }
    // The place is filled and the notice written across its middle.
    const QRgb face = image.pixel(2, 2);
    EXPECT_NE(face, QColor(Qt::white).rgb());
    int inked = 0;
    for (int x = 0; x < 400; ++x)
        inked += image.pixel(x, 150) != face || image.pixel(x, 145) != face || image.pixel(x, 155) != face;
    EXPECT_GT(inked, 0);
    // The placeholder root is reused by the next widget.
    ASSERT_EQ(mgr.AddWidget(W(1), nullptr, 0, 0.0), 0u);
    ASSERT_EQ(mgr.ReDraw(nullptr, 0), 0u);
    EXPECT_EQ(mgr.CountPlaceholders(), 0);
    EXPECT_EQ(Place(1), QRect(0, 0, 400, 300));
}

TEST_F(LayoutTest, SplitPositionsRoundTripThroughTheHistory)
{
    EXPECT_EQ(mgr.GetContainerHistory(), nullptr);
    ASSERT_EQ(mgr.AddWidget(W(0), nullptr, 0, 0.0), 0u);
    EXPECT_EQ(mgr.GetContainerHistory(), nullptr);
    ASSERT_EQ(mgr.AddWidget(W(1), W(0), 0x2, 0.3), 0u);
    ASSERT_EQ(mgr.AddWidget(W(2), W(0), 0x8, 0.6), 0u);
    std::unique_ptr<LcContainerHistory> saved(mgr.GetContainerHistory());
    ASSERT_NE(saved, nullptr);
    const char *text = nullptr;
    ASSERT_EQ(LcContainerHistory::GetStringRepresentation(saved.get(), &text), 0u);
    EXPECT_STREQ(text, "0.300000 L 0.600000 l r r ");
    std::unique_ptr<LcContainerHistory> stored(
        LcContainerHistory::CreateHistoryFromStringRepresentation("0.700000 L 0.200000 l r r ", nullptr));
    ASSERT_EQ(mgr.SetContainerHistory(stored.get()), 0u);
    EXPECT_EQ(mgr.GetSplitPosition(W(1)), 0.7);
    EXPECT_EQ(mgr.GetSplitPosition(W(2)), 0.2);
    EXPECT_EQ(mgr.SetContainerHistory(nullptr), 0x40000002u);
}

TEST_F(LayoutTest, CaptionRowsExpandTheEntityMarker)
{
    struct Case
    {
        const char *title;
        const char *name;
        const char *shown;
    };
    const Case cases[] = {
        {"Word#z", "Red", "Word: Red"}, {"Word#z", nullptr, "Word  "}, {"#z", "Red", " Red "},
        {"#z", nullptr, "  "},          {"Word", "Red", "Word"},       {"Wo#zrd", "Red", "Wo#zrd"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LcWndMgr::ExpandEntityMarker(QString::fromUtf8(c.title), c.name).toStdString(), c.shown)
            << c.title;

    mgr.SetStyle(LcWndMgr::kFractions | LcWndMgr::kCaptionRows);
    W(0)->Title() = QStringLiteral("Word#z");
    ASSERT_EQ(mgr.AddWidget(W(0), nullptr, 0, 0.0), 0u);
    _LtEntity *red = LiEntityCreateDirectory("Red", nullptr);
    mgr.SetEntity(red);
    ASSERT_EQ(mgr.ReDraw(nullptr, 0), 0u);
    LcStatic *label = mgr.GetCaptionLabel(W(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetCaption().toStdString(), "Word: Red");
    // The widget sits below its caption row.
    EXPECT_EQ(Place(0).top(), label->geometry().bottom() + 1);
    EXPECT_EQ(Place(0).bottom(), 299);
    mgr.SetEntity(static_cast<_LtEntity *>(nullptr));
    ASSERT_EQ(mgr.ReDraw(nullptr, 0), 0u);
    EXPECT_EQ(label->GetCaption().toStdString(), "Word  ");
    LiEntityDestroy(red);
}

TEST_F(LayoutTest, TwoWidgetsSplitAsAQSplitterDoes)
{
    // The peer: a QSplitter of the container's size with a handle as wide
    // as the bar, given the sizes our split produces.
    struct Case
    {
        int width;
        double position;
        unsigned placement;
    };
    const Case cases[] = {{400, 0.5, 0x2}, {401, 0.5, 0x2}, {640, 0.3, 0x2}, {300, 0.75, 0x8}};
    for (const Case &c : cases) {
        LcWndMgr layout;
        QWidget host;
        host.resize(c.width, c.width);
        LcWidget a(11), b(11);
        a.SetWindow(new QWidget(&host));
        b.SetWindow(new QWidget(&host));
        a.SetStyle(LcWndMgr::kWidgetShown | LcWndMgr::kMaySplit);
        b.SetStyle(LcWndMgr::kWidgetShown);
        ASSERT_EQ(layout.Initialise(&host, LcWndMgr::kFractions), 0u);
        ASSERT_EQ(layout.AddWidget(&a, nullptr, 0, 0.0), 0u);
        ASSERT_EQ(layout.AddWidget(&b, &a, c.placement, c.position), 0u);
        ASSERT_EQ(layout.ReDraw(nullptr, 0), 0u);
        const bool columns = c.placement == 0x2;

        QSplitter splitter(columns ? Qt::Horizontal : Qt::Vertical);
        splitter.setHandleWidth(2 * layout.GetGap());
        splitter.setChildrenCollapsible(true);
        auto *first = new QWidget, *second = new QWidget;
        first->setMinimumSize(0, 0);
        second->setMinimumSize(0, 0);
        splitter.addWidget(first);
        splitter.addWidget(second);
        splitter.resize(c.width, c.width);
        splitter.show();
        const int along = c.width; // the host is square
        const int firstSize = static_cast<int>(c.position * along) - layout.GetGap();
        splitter.setSizes({firstSize, along - firstSize - splitter.handleWidth()});
        QCoreApplication::processEvents();
        const QRect ours[] = {a.GetWindow()->geometry(), b.GetWindow()->geometry()};
        const QRect peer[] = {first->geometry(), second->geometry()};
        for (int i = 0; i < 2; ++i) {
            EXPECT_LE(std::abs(ours[i].left() - peer[i].left()), 1) << c.width << " " << i;
            EXPECT_LE(std::abs(ours[i].top() - peer[i].top()), 1) << c.width << " " << i;
            EXPECT_LE(std::abs(ours[i].width() - peer[i].width()), 1) << c.width << " " << i;
            EXPECT_LE(std::abs(ours[i].height() - peer[i].height()), 1) << c.width << " " << i;
        }
    }
}

TEST_F(LayoutTest, AScrollableWidgetLargerThanItsPlaceScrolls)
{
    W(0)->SetScrollWindowSize(800, 200);
    ASSERT_EQ(mgr.AddWidget(W(0), nullptr, LcWndMgr::kScrollable, 0.0), 0u);
    ASSERT_EQ(mgr.ReDraw(nullptr, 0), 0u);
    LcScrollWindow *scroll = mgr.GetScrollWindow(W(0));
    ASSERT_NE(scroll, nullptr);
    // Wider than its place only: a horizontal bar, the window inside the
    // scroll area at its wanted width, the area at the place.
    EXPECT_EQ(scroll->GetScrollFlags(), LcScrollWindow::kHorizontal);
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(scroll->widget(), W(0)->GetWindow());
    EXPECT_EQ(scroll->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(W(0)->GetWindow()->width(), 800);
    EXPECT_EQ(scroll->verticalScrollBar()->pageStep(), 40);
    EXPECT_EQ(scroll->horizontalScrollBar()->singleStep(), W(0)->GetScrollWindowStep());
    // Larger both ways.
    W(0)->SetScrollWindowSize(800, 600);
    ASSERT_EQ(mgr.ReDraw(nullptr, 0), 0u);
    EXPECT_EQ(mgr.GetScrollWindow(W(0)), scroll);
    EXPECT_EQ(scroll->GetScrollFlags(), LcScrollWindow::kHorizontal | LcScrollWindow::kVertical);
    // The place grows past the wanted size: the bars go and the window is
    // back in the container at its place.
    container.resize(1000, 700);
    ASSERT_EQ(mgr.ReDraw(nullptr, 0), 0u);
    EXPECT_EQ(mgr.GetScrollWindow(W(0)), nullptr);
    EXPECT_EQ(W(0)->GetWindow()->parentWidget(), &container);
    EXPECT_EQ(Place(0), QRect(0, 0, 1000, 700));
    // A widget that is not scrollable never scrolls.
    W(1)->SetScrollWindowSize(5000, 5000);
    ASSERT_EQ(mgr.AddWidget(W(1), W(0), 0x2, 0.0), 0u);
    ASSERT_EQ(mgr.ReDraw(nullptr, 0), 0u);
    EXPECT_EQ(mgr.GetScrollWindow(W(1)), nullptr);
}

namespace
{
// A window owning its layout as the framework's windows do: the layout
// goes before the window's QWidget part, and the window may take a widget
// out of the layout in its destructor.
class OwningHost : public QWidget
{
public:
    OwningHost(QWidget *parent, LcWidget *removed) : QWidget(parent), m_removed(removed) {}
    ~OwningHost() override
    {
        if (m_removed)
            layout->RemoveWidget(m_removed, 0);
    }

    std::unique_ptr<LcWndMgr> layout = std::make_unique<LcWndMgr>();

private:
    LcWidget *m_removed;
};
} // namespace

// A layout whose widget is scrolled goes with its window, alone or inside a
// dialog torn down around it: the widget's window goes with the tree, and no
// window is moved into a half-destroyed one.
TEST_F(FwTest, AScrolledWidgetGoesWithTheWindowTreeItsLayoutSitsIn)
{
    struct Case
    {
        const char *what;
        bool removedInDestructor, insideADialog;
    } cases[] = {
        {"layout freed, window alone", false, false},
        {"layout freed, inside a dialog", false, true},
        {"widget removed, window alone", true, false},
        {"widget removed, inside a dialog", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LcWidget widget(11);
        widget.SetStyle(LcWndMgr::kWidgetShown);
        widget.SetScrollWindowSize(800, 600);
        auto *dialog = c.insideADialog ? new QWidget : nullptr;
        auto *page = c.insideADialog ? new QWidget(dialog) : nullptr;
        auto *host = new OwningHost(page, c.removedInDestructor ? &widget : nullptr);
        auto *edit = new QLineEdit(host);
        widget.SetWindow(edit);
        host->resize(200, 100);
        ASSERT_EQ(host->layout->Initialise(host, LcWndMgr::kFractions), 0u);
        ASSERT_EQ(host->layout->AddWidget(&widget, nullptr, LcWndMgr::kScrollable, 0.0), 0u);
        ASSERT_EQ(host->layout->ReDraw(nullptr, 0), 0u);
        ASSERT_NE(host->layout->GetScrollWindow(&widget), nullptr);
        // A focusable window in the chain, as a sheet's controls are.
        (dialog ? dialog : static_cast<QWidget *>(host))->show();
        edit->setFocus();
        QCoreApplication::processEvents();
        QPointer<QWidget> window = widget.GetWindow();
        delete (dialog ? dialog : static_cast<QWidget *>(host));
        EXPECT_TRUE(window.isNull());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        widget.SetWindow(nullptr);
    }
}

TEST(LcScrollWindow, NoFlagsHideBothBars)
{
    LcScrollWindow scroll;
    LcWidget widget(11);
    widget.SetScrollWindowStep(7);
    EXPECT_EQ(scroll.SetScrollBars(LcScrollWindow::kHorizontal | LcScrollWindow::kVertical, &widget), 0);
    EXPECT_EQ(scroll.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(scroll.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(scroll.verticalScrollBar()->singleStep(), 7);
    EXPECT_EQ(scroll.SetScrollBars(0, &widget), 0);
    EXPECT_EQ(scroll.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(scroll.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(scroll.GetScrolledWidget(), &widget);
}

TEST_F(LayoutTest, PaddingKeepsMarginsFreeAndFillsThemWithTheBackground)
{
    ASSERT_EQ(mgr.AddWidget(W(0), nullptr, 0, 0.0), 0u);
    struct Case
    {
        LcRect padding;
        QRect place;
    };
    const Case cases[] = {
        {LcRect(5, 6, 7, 8), QRect(5, 6, 388, 286)},
        {LcRect(0, 0, 0, 0), QRect(0, 0, 400, 300)},
        // Padding as wide as the place leaves the widget no room.
        {LcRect(300, 0, 100, 0), QRect(0, 0, 0, 0)},
    };
    for (const Case &c : cases) {
        W(0)->SetPadding(c.padding);
        ASSERT_EQ(mgr.ReDraw(nullptr, 0), 0u);
        EXPECT_EQ(Place(0), c.place) << c.padding.left;
    }
    // A widget with a background colour has its margins painted in it.
    W(0)->SetPadding(LcRect(5, 6, 7, 8));
    W(0)->SetBGColour(0x0000FF); // red
    ASSERT_EQ(mgr.ReDraw(nullptr, 0), 0u);
    EXPECT_EQ(mgr.CountPaddedPlaces(), 1);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        mgr.RePaint(painter);
    }
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));       // top-left margin
    EXPECT_EQ(image.pixel(396, 295), qRgb(255, 0, 0));   // bottom-right margin
    EXPECT_EQ(image.pixel(4, 150), qRgb(255, 0, 0));     // last pixel of the left margin
    EXPECT_EQ(image.pixel(5, 150), qRgb(255, 255, 255)); // the widget's own place
    EXPECT_EQ(image.pixel(392, 150), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(393, 150), qRgb(255, 0, 0));
}

TEST_F(LayoutTest, SizeHintsGiveAChildAFixedShare)
{
    // 400 by 300, gap 1: a bar is 2 px wide.
    struct Case
    {
        unsigned placement;
        int widget; // which one carries the hint
        LcRect hint;
        QRect first, second;
    };
    const std::vector<Case> cases = {
        // A width of 120 for the left one; the test for a hint is its top
        // or bottom.
        {LcWndMgr::kRightOf, 0, LcRect(120, 1, 0, 0), QRect(0, 0, 120, 300), QRect(122, 0, 278, 300)},
        // Without top or bottom the hint gives nothing: the middle.
        {LcWndMgr::kRightOf, 0, LcRect(120, 0, 0, 0), QRect(0, 0, 199, 300), QRect(201, 0, 199, 300)},
        // 80 for the right one, from its right edge.
        {LcWndMgr::kRightOf, 1, LcRect(0, 1, 80, 0), QRect(0, 0, 318, 300), QRect(320, 0, 80, 300)},
        // A height of 90 for the upper one.
        {LcWndMgr::kBelow, 0, LcRect(0, 90, 0, 0), QRect(0, 0, 400, 90), QRect(0, 92, 400, 208)},
        // A hint larger than the place stops two gaps short of its end.
        {LcWndMgr::kRightOf, 0, LcRect(500, 1, 0, 0), QRect(0, 0, 398, 300), QRect(400, 0, 0, 300)},
    };
    for (const Case &c : cases) {
        LcWndMgr layout;
        ASSERT_EQ(layout.Initialise(&container, LcWndMgr::kFractions), 0u);
        W(0)->SetMinMaxSizes(LcRect());
        W(1)->SetMinMaxSizes(LcRect());
        W(c.widget)->SetMinMaxSizes(c.hint);
        ASSERT_EQ(layout.AddWidget(W(0), nullptr, 0, 0.0), 0u);
        ASSERT_EQ(layout.AddWidget(W(1), W(0), c.placement, 0.0), 0u);
        ASSERT_EQ(layout.ReDraw(nullptr, 0), 0u);
        EXPECT_EQ(Place(0), c.first) << c.placement << " " << c.hint.left << " " << c.hint.right;
        EXPECT_EQ(Place(1), c.second) << c.placement << " " << c.hint.left << " " << c.hint.right;
    }
}

TEST_F(LayoutTest, GroupFramesTakeABandRoundEachWidgetAndDrawAnEtchedOutline)
{
    LcWndMgr layout;
    ASSERT_EQ(layout.Initialise(&container, LcWndMgr::kGroupFrames), 0u);
    const int band = layout.GroupBand();
    ASSERT_GT(band, 4);
    ASSERT_EQ(layout.AddWidget(W(0), nullptr, 0, 0.0), 0u);
    ASSERT_EQ(layout.ReDraw(nullptr, 0), 0u);
    EXPECT_EQ(Place(0), QRect(band, band, 400 - 2 * band, 300 - 2 * band));

    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        layout.RePaint(painter);
    }
    const int d = band / 2;
    EXPECT_EQ(image.pixel(d, 150), qRgb(0x66, 0x66, 0x66));     // left edge, dark
    EXPECT_EQ(image.pixel(d + 1, 150), qRgb(0xCC, 0xCC, 0xCC)); // and light beside it
    EXPECT_EQ(image.pixel(200, 300 - 1 - d), qRgb(0x66, 0x66, 0x66));
    const QColor face = container.palette().color(QPalette::Button);
    EXPECT_EQ(image.pixel(1, 1), face.rgb());              // the band itself
    EXPECT_EQ(image.pixel(200, 150), qRgb(255, 255, 255)); // the widget's place

    // A place no wider than the band gets no frame.
    container.resize(band, 300);
    ASSERT_EQ(layout.ReDraw(nullptr, 0), 0u);
    EXPECT_EQ(Place(0), QRect(0, 0, band, 300));
    container.resize(400, 300);
}
