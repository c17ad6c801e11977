// Dragging saved views in the bar's tree with the X server's own pointer
// and keyboard (xdotool): where a drop on the upper or lower half of a view
// or of a group puts the views, the drops that are refused, and a drag with
// a key held that copies under new names. Each drop is one undo block that
// undo takes back, and the tree keeps the element's shape.
#include <QCursor>
#include <QLabel>

#include "TkTestRunProgram.h"
#include "VPBarFixture.h"
#include "kernelex/LcOpKernelEx.h"
#include "../DisplayWait.h"

using namespace vpbartest;

namespace
{

// Bounded by rounds, not by time: a hang guard only.
bool PumpUntil(const std::function<bool()> &done, int rounds = 2000)
{
    for (int round = 0; round < rounds; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done())
            return true;
    }
    return false;
}

// Waits for what must come, however slowly a loaded display delivers the
// pointer; the minute is a hang guard only.
bool Await(const std::function<bool()> &done)
{
    return QTest::qWaitFor(done, 60000);
}

int X(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return TkTestRunProgram(argv);
}

enum Half
{
    eUpper,
    eLower
};

class VPDragTest : public VPBarTest
{
public:
    // The screen point on the item's label, in its upper or lower half.
    QPoint On(const LcUInt32Vector &path, Half half)
    {
        QTreeWidgetItem *item = m_bar->GetItem(path);
        EXPECT_NE(item, nullptr);
        const QRect r = m_bar->GetTree()->visualItemRect(item);
        const int y = half == eUpper ? r.top() + r.height() / 4 : r.bottom() - r.height() / 4;
        return m_bar->GetTree()->viewport()->mapToGlobal(QPoint(r.left() + 24, y));
    }
    QPoint Move(const QPoint &at)
    {
        EXPECT_EQ(X({"mousemove", std::to_string(at.x()), std::to_string(at.y())}), 0);
        PumpUntil([&] { return QCursor::pos() == at; });
        return at;
    }
    // Presses on from, moves out past the drag distance and on to to, and
    // releases there, holding key (when given) from before the last move.
    // Answers whether a drag began; copyCursor tells whether the copy
    // cursor showed over the target. A drag the caller expects to begin is
    // waited for until it does and until the bar has followed the pointer to
    // the target (its picture there); one that may not begin is given a few
    // rounds.
    bool Drag(const QPoint &from, const QPoint &to, const char *key, bool *copyCursor = nullptr,
              bool begins = true)
    {
        Move(from);
        EXPECT_EQ(X({"mousedown", "1"}), 0);
        Await([] { return (QApplication::mouseButtons() & Qt::LeftButton) != 0; });
        Move(from + QPoint(QApplication::startDragDistance() + 6, 0));
        const auto dragging = [&] { return m_bar->GetDragState() != 0; };
        const bool began = begins ? Await(dragging) : PumpUntil(dragging, 200);
        if (began) {
            EXPECT_TRUE(m_bar->GetDragOverlay() && m_bar->GetDragOverlay()->isVisible());
        }
        if (key) {
            EXPECT_EQ(X({"keydown", key}), 0);
            const auto copying = [&] { return !began || m_bar->IsCopyDrag(); };
            if (began)
                Await(copying);
            else
                PumpUntil(copying, 400);
        }
        Move(to);
        const QPoint picture = to - QPoint(LcOmVPDialogBar::kDragHotSpot, LcOmVPDialogBar::kDragHotSpot);
        if (began)
            Await([&] { return m_bar->GetDragOverlay() && m_bar->GetDragOverlay()->pos() == picture; });
        if (copyCursor)
            *copyCursor = QApplication::overrideCursor() &&
                          QApplication::overrideCursor()->shape() == Qt::DragCopyCursor;
        EXPECT_EQ(X({"mouseup", "1"}), 0);
        Await([] { return (QApplication::mouseButtons() & Qt::LeftButton) == 0; });
        Await([&] { return m_bar->GetDragState() == 0; });
        if (key) {
            EXPECT_EQ(X({"keyup", key}), 0);
        }
        PumpUntil([] { return false; }, 20);
        return began;
    }
    void Select(std::initializer_list<LcUInt32Vector> paths)
    {
        bool first = true;
        for (const LcUInt32Vector &path : paths) {
            if (first)
                Click(LabelPoint(path));
            else
                m_bar->GetTree()->SelectItemEx(m_bar->GetItem(path), true);
            first = false;
        }
    }
    std::string NextUndo() const
    {
        LcUWideStringBuffer name;
        return LcOpKernelEx::FromState(m_doc.get())->GetNextUndo(&name) ? Utf8(name.GetString()) : "(none)";
    }
    void Start()
    {
        Fill();
        MakeBar();
        m_frame->activateWindow();
        ASSERT_TRUE(displaywait::Active(m_frame.get()));
        m_bar->GetTree()->expandAll();
    }
};

const char *const kFilled = "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4";

// The views dragged, where they are dropped, and what is left.
struct DropCase
{
    const char *name;
    std::vector<std::vector<int>> dragged;
    std::vector<int> onto;
    Half half;
    bool begins;
    const char *shape; // kFilled when refused
    std::vector<int> current;
};

} // namespace

TEST_F(VPDragTest, ADropGoesBeforeAfterIntoOrToTheEndAsTheHalfAndTheKindSay)
{
    const DropCase cases[] = {
        {"the lower half of a folder's last view: the end of the top level",
         {{0}},
         {1, 1},
         eLower,
         true,
         "f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4 a:0",
         {4}},
        {"the lower half of a folder: into it at its end",
         {{0}},
         {1},
         eLower,
         true,
         "f:4(f1:0,f2:0,a:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4",
         {0, 2}},
        {"the upper half of a view: before it",
         {{0}},
         {1, 1},
         eUpper,
         true,
         "f:4(f1:0,a:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4",
         {0, 1}},
        {"the upper half of a group: into it as well",
         {{0}},
         {4},
         eUpper,
         true,
         "f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4(a:0)",
         {3, 0}},
        {"the lower half of a view with a next sibling: after it",
         {{2, 0}, {2, 1}},
         {2, 2},
         eLower,
         true,
         "a:0 f:4(f1:0,f2:0) w:2(c:3,w1:0,w2:0,w3:0) o:1 e:4",
         {2, 1}},
        {"a folder onto its own view: refused", {{1}}, {1, 0}, eUpper, true, kFilled, {}},
        {"onto a selected view: refused", {{0}, {3}}, {3}, eUpper, true, kFilled, {}},
        {"views of different groups: no drag", {{0}, {1, 0}}, {4}, eLower, false, kFilled, {}},
    };
    Start();
    for (const DropCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto path = [](const std::vector<int> &entries) {
            LcUInt32Vector out;
            for (int e : entries)
                out.PushBack(e);
            return out;
        };
        Click(LabelPoint(path(c.dragged.front())));
        for (size_t i = 1; i < c.dragged.size(); ++i)
            m_bar->GetTree()->SelectItemEx(m_bar->GetItem(path(c.dragged[i])), true);
        ASSERT_EQ(m_bar->GetTree()->GetSelectedCount(), int(c.dragged.size()));
        const std::string before = NextUndo();
        const QPoint from = On(path(c.dragged.front()), eUpper);
        const QPoint to = On(path(c.onto), c.half);
        EXPECT_EQ(Drag(from, to, nullptr, nullptr, c.begins), c.begins);
        EXPECT_EQ(TreeShape(), c.shape);
        EXPECT_EQ(TreeShape(), ElementShape());
        if (c.current.empty()) {
            EXPECT_EQ(NextUndo(), before);
            continue;
        }
        // The last item the tree added is current; one step takes it back.
        EXPECT_EQ(Current(), At(path(c.current)));
        EXPECT_EQ(NextUndo(), "Move Viewpoints");
        ASSERT_EQ(LcOpKernelEx::FromState(m_doc.get())->Undo(), 1);
        EXPECT_EQ(TreeShape(), kFilled);
        EXPECT_EQ(TreeShape(), ElementShape());
        m_bar->GetTree()->expandAll();
    }
}

TEST_F(VPDragTest, AKeyHeldDuringTheDragCopiesUnderNewNames)
{
    Start();
    Select({P({0})});
    bool copyCursor = false;
    ASSERT_TRUE(Drag(On(P({0}), eUpper), On(P({3}), eUpper), "shift", &copyCursor));
    EXPECT_TRUE(copyCursor);
    EXPECT_EQ(TreeShape(), "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) a (1):0 o:1 e:4");
    EXPECT_EQ(TreeShape(), ElementShape());
    EXPECT_EQ(Current(), At(P({3})));
    EXPECT_EQ(NextUndo(), "Move Viewpoints");
    // Into a group where the name is free, the copy keeps it.
    ASSERT_EQ(LcOpKernelEx::FromState(m_doc.get())->Undo(), 1);
    EXPECT_EQ(TreeShape(), kFilled);
    m_bar->GetTree()->expandAll();
    Select({P({0})});
    ASSERT_TRUE(Drag(On(P({0}), eUpper), On(P({4}), eLower), "a"));
    EXPECT_EQ(TreeShape(), "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4(a:0)");
    EXPECT_EQ(TreeShape(), ElementShape());
}

TEST_F(VPDragTest, DraggingToEmptySpaceMovesToTheEndButLeavesCutsAndTheLastItem)
{
    Start();
    QWidget *viewport = m_bar->GetTree()->viewport();
    const QPoint empty = viewport->mapToGlobal(QPoint(30, viewport->height() - 10));
    // A cut stays in its animation.
    Select({P({2, 2})});
    ASSERT_TRUE(Drag(On(P({2, 2}), eUpper), empty, nullptr));
    EXPECT_EQ(TreeShape(), kFilled);
    // The top level's last item is where it goes already.
    Select({P({4})});
    ASSERT_TRUE(Drag(On(P({4}), eUpper), empty, nullptr));
    EXPECT_EQ(TreeShape(), kFilled);
    // A frame goes to the end.
    Select({P({2, 1})});
    ASSERT_TRUE(Drag(On(P({2, 1}), eUpper), empty, nullptr));
    EXPECT_EQ(TreeShape(), "a:0 f:4(f1:0,f2:0) w:2(w1:0,c:3,w3:0) o:1 e:4 w2:0");
    EXPECT_EQ(TreeShape(), ElementShape());
    // A drop outside the tree does nothing.
    Select({P({0})});
    ASSERT_TRUE(Drag(On(P({0}), eUpper), m_frame->mapToGlobal(QPoint(10, 10)), nullptr));
    EXPECT_EQ(TreeShape(), "a:0 f:4(f1:0,f2:0) w:2(w1:0,c:3,w3:0) o:1 e:4 w2:0");
}
