// The redline tool on a desktop kernel: pen strokes, lines, line strings,
// clouds, ellipses and texts land in the redline element at the clicked
// camera-space points, every edit is one undo step that redo brings back,
// tags get a saved view and a comment from the host or are withdrawn, and
// redlines no saved view records survive a camera move in a saved view of
// their own, which documents keep.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QDialog>

#include "../TestQtApplication.h"
#include "../kernel/Win32KernelFixture.h"
#include "../viewer/ViewerTestHost.h"
#include "clock/LcOcClock.h"
#include "comment/LcOpCommentElement.h"
#include "redline/LcOpRedlineCloud.h"
#include "redline/LcOpRedlineEllipse.h"
#include "redline/LcOpRedlineLine.h"
#include "redline/LcOpRedlineTag.h"
#include "redline/LcOpRedlineText.h"
#include "resource/LcUResource.h"
#include <cmath>
#include <cstdio>
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpRedlineElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUWideStringBuffer.h"
#include "tool/LcOmWin32RedlineTool.h"
#include "views/LcOpView.h"
#include "../DisplayWait.h"

namespace
{

using kerneltest::HeadlessViewer;
using kerneltest::Win32KernelFixture;

// Engine strings are 16-bit `unsigned short`, so they are reread as `char16_t` to compare with u""
// literals. A null pointer becomes an empty string, and a missing name then fails a comparison
// instead of crashing the run.
std::u16string Text(const unsigned short *text)
{
    return text ? std::u16string(reinterpret_cast<const char16_t *>(text)) : u"";
}

// A host form of the tool: the main window's comment command adds a
// comment for the new tag unless the user cancels it.
class HostRedlineTool : public LcOmWin32RedlineTool
{
public:
    using LcOmWin32RedlineTool::LcOmWin32RedlineTool;
    // Called from inside the tool while a tag is being stored, so whatever this adds or leaves out
    // is what the tool finds when the call returns. Commands other than the add-comment one are
    // recorded and otherwise ignored.
    void SendMainWndCommand(int command) override
    {
        // Recorded before the cancel check, so a cancelled tag still shows that the host was asked
        // exactly once.
        m_commands.push_back(command);
        if (command != kCommandAddComment || m_cancel)
            return;
        LcOpKernel *kernel = static_cast<LcOpKernel *>(GetState());
        // The tests call this with 0 to learn the id a coming tag will carry. Here the id is taken
        // for the new comment, which is what ties it to the tag.
        const std::uint64_t id = kernel->GetNextCommentId(1);
        // The lock is declared before `EditElement` because the element is edited through it, and
        // it stays held until the comment has been pushed back.
        LcOpAutoLock lock(LcOpCommentElement::GetClass(), kernel, 0);
        if (auto *comments = dynamic_cast<LcOpCommentElement *>(
                kernel->EditElement(LcOpCommentElement::GetClassIndex(), lock)))
            comments->EditComments().PushBackCopy(LcOpComment(id));
    }
    // Nonzero stands for a user who dismisses the comment: the command returns without adding one,
    // and the tool has to withdraw the tag by itself.
    int m_cancel = 0;
    std::vector<int> m_commands;
};

// Counts the kernel's outermost edits.
class EditCounter : public LcOpStateWatcher
{
public:
    // Counting starts when the watcher is made. Tests build it after `SetTool`, so that choosing
    // the mode is not counted among the edits of a stroke.
    explicit EditCounter(LcOpKernel *kernel)
    {
        BeginWatch(kernel, 0);
        AddWatch(kernel->GetBeginEditEvent());
    }
    void Notify(unsigned, Access) override {}
    // The event can arrive with other access kinds too. Only `eACCESS_NOTIFY` is counted, so other
    // calls for the same event do not raise the number.
    void NotifyEvent(const LcOpStateEvent *, Access access) override
    {
        if (access == eACCESS_NOTIFY)
            ++m_edits;
    }
    int m_edits = 0;
};

// `CreateTools` gets its redline tool from this factory method. Without the override the fixture's
// cast to `HostRedlineTool` would give null and `SetUp` would stop there.
class HostKernel : public LcOmWin32KernelEx
{
public:
    LcOpRedlineTool *CreateRedlineTool() override { return new HostRedlineTool(this); }
};

// Holds a kernel, a viewer without a window and the tool made by that kernel. Tests drive the tool
// through direct mouse calls and read the results back from kernel elements, so no event loop is
// needed except where a dialog opens.
class RedlineToolTest : public Win32KernelFixture
{
public:
    // The order matters: the viewer is built on the kernel, the kernel is told about the viewer,
    // and only then are the tools made. Undo is cleared last, so that a test's first undo step is
    // its own and not one left by the setup.
    void SetUp() override
    {
        Win32KernelFixture::SetUp();
        m_kernel = std::make_unique<HostKernel>();
        m_viewer = std::make_unique<HeadlessViewer>(m_kernel.get());
        m_kernel->SetViewer(m_viewer.get());
        m_kernel->CreateTools();
        m_tool = dynamic_cast<HostRedlineTool *>(m_kernel->EditRedlineTool());
        ASSERT_NE(m_tool, nullptr);
        m_kernel->ClearUndo();
    }
    // Takes things down in reverse. The tools go while kernel and viewer still exist, the kernel
    // lets go of the viewer before it is deleted, and the kernel goes last because the viewer was
    // built on its raw pointer.
    void TearDown() override
    {
        m_kernel->DestroyTools();
        m_kernel->SetViewer(nullptr);
        m_viewer.reset();
        m_kernel.reset();
        Win32KernelFixture::TearDown();
    }

    // Null when the kernel has no redline element, as after a camera move. `RedlineCount` turns
    // that into 0, but `Redline` does not check, so assert the count before calling it.
    const LcOpRedlineElement *Element() const
    {
        return dynamic_cast<const LcOpRedlineElement *>(
            m_kernel->GetElement(LcOpRedlineElement::GetClassIndex()));
    }
    int RedlineCount() const { return Element() ? Element()->m_redlines.Size() : 0; }
    const LcOpRedline *Redline(int i) const { return Element()->m_redlines[i]; }
    const LcOpSavedViewsElement *Views() const
    {
        return dynamic_cast<const LcOpSavedViewsElement *>(
            m_kernel->GetElement(LcOpSavedViewsElement::GetClassIndex()));
    }
    // Saved views are counted at the top level only; children of a folder would not be included.
    int ViewCount() const { return Views() ? Views()->GetChildren().Size() : 0; }
    int CommentCount() const
    {
        auto *comments = dynamic_cast<const LcOpCommentElement *>(
            m_kernel->GetElement(LcOpCommentElement::GetClassIndex()));
        return comments ? comments->GetComments().Size() : 0;
    }

    // The camera-space point of viewer coordinates (origin bottom left),
    // worked out apart from the tool.
    LcLPos2f Expected(int x, int y)
    {
        // Viewer y counts from the bottom and client y from the top, so the row is flipped and
        // then turned into a fraction that grows upwards. With a height of 100, y = 10 gives
        // client row 89 and 1.0 - 0.89 = 0.11. The extra -1 is why the result is (y + 1) / h and
        // not y / h.
        int w = 0, h = 0;
        m_viewer->GetWindowSize(&w, &h);
        const int clientY = h - y - 1;
        return LcOpRedline::WindowToCameraSpace(m_viewer->GetAspectMappedCamera(),
                                                LcLPos2f(double(x) / w, 1.0 - double(clientY) / h));
    }
    // A press and a release at one point with no drag between them, which is how the multi-click
    // modes take their points.
    void Click(int x, int y)
    {
        m_tool->MouseDown(m_viewer.get(), 0, 1, x, y, 0.0);
        m_tool->MouseUp(m_viewer.get(), 0, 1, x, y, 0.0);
    }
    // Sends the press and then the context menu request, in the order a window would. Both are at
    // (0, 0): the position adds no point to a line string or cloud, it only ends them.
    void RightClick()
    {
        m_tool->OnRButtonDown(m_viewer.get(), 0, 0, 0);
        m_tool->OnContextMenu(m_viewer.get(), nullptr, 0, 0);
    }
    void SetTool(LcOpKernelTool::Tool tool) { m_kernel->SetTool(tool, nullptr); }
    // Moves the current view's camera, as navigating does.
    void MoveCamera()
    {
        ChangeCamera([](LcNvCamera *camera) {
            camera->SetPosition(camera->GetPosition() + LcLVec3f(5.0f, 0.0f, 0.0f));
        });
    }
    // Works on copies: the view point is copied, its camera changed, and the whole put back
    // through the current view element. Going through a locked edit is what lets the kernel and
    // the tool notice the change; altering the camera in place would bypass that.
    template <class Change>
    void ChangeCamera(Change change)
    {
        LcNvViewPoint view = *m_kernel->GetCurrentView();
        LcNvCamera camera = view.GetCamera();
        change(&camera);
        view.SetCamera(camera);
        LcOpAutoLock lock(LcOpCurrentViewElement::GetClass(), m_kernel.get(), 0);
        LcOpCurrentViewElement::Edit(m_kernel.get(), lock)->SetViewPoint(&view);
    }

    std::unique_ptr<HostKernel> m_kernel;
    std::unique_ptr<HeadlessViewer> m_viewer;
    // Borrowed from the kernel, which made it in `CreateRedlineTool`. It must not be used after
    // `DestroyTools`.
    HostRedlineTool *m_tool = nullptr;
};

void ExpectPoint(const LcLPos2f &actual, const LcLPos2f &expected, const char *what)
{
    EXPECT_NEAR(actual[0], expected[0], 1e-6) << what;
    EXPECT_NEAR(actual[1], expected[1], 1e-6) << what;
}

// Uses a kernel without the factory override of `HostKernel`, so the check covers what the
// product's own kernel class creates. It is attached and detached in the same order as in the
// fixture.
TEST_F(RedlineToolTest, TheDesktopKernelMakesTheDesktopForm)
{
    LcOmWin32KernelEx plain;
    HeadlessViewer viewer(&plain);
    plain.SetViewer(&viewer);
    plain.CreateTools();
    EXPECT_NE(dynamic_cast<LcOmWin32RedlineTool *>(plain.EditRedlineTool()), nullptr);
    plain.DestroyTools();
    plain.SetViewer(nullptr);
}

// Four pointer positions make three segments: the press only records the first point, and each
// drag joins the last point to the new one, so segment i runs from point i to point i + 1.
TEST_F(RedlineToolTest, APenStrokeIsConnectedSegmentsInOneUndoStep)
{
    SetTool(LcOpKernelTool::eREDLINE_PEN);
    EditCounter edits(m_kernel.get());
    const int xs[] = {5, 20, 30, 50}, ys[] = {10, 12, 30, 40};
    EXPECT_EQ(m_tool->MouseDown(m_viewer.get(), 0, 1, xs[0], ys[0], 0.0), 1);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(m_tool->MouseDrag(m_viewer.get(), 0, xs[i], ys[i], 0.0), 1);
    // The release is at the last dragged point and must add nothing; a fourth segment of zero
    // length would show in the count below.
    EXPECT_EQ(m_tool->MouseUp(m_viewer.get(), 0, 1, xs[3], ys[3], 0.0), 1);

    ASSERT_EQ(RedlineCount(), 3);
    for (int i = 0; i < 3; ++i) {
        auto *line = dynamic_cast<const LcOpRedlineLine *>(Redline(i));
        ASSERT_NE(line, nullptr);
        ExpectPoint(line->GetStart(), Expected(xs[i], ys[i]), "segment start");
        ExpectPoint(line->GetEnd(), Expected(xs[i + 1], ys[i + 1]), "segment end");
        EXPECT_EQ(line->GetLineThickness(), 3);
        double r = 0, g = 0, b = 0;
        line->GetLineColor(&r, &g, &b);
        EXPECT_EQ(r, 1.0);
        EXPECT_EQ(g, 0.0);
    }
    // The first point is the top left of the window side: y grows upwards.
    EXPECT_LT(Expected(xs[0], ys[0])[0], Expected(xs[3], ys[3])[0]);
    EXPECT_LT(Expected(xs[0], ys[0])[1], Expected(xs[3], ys[3])[1]);
    EXPECT_TRUE(m_tool->GetPoints().empty());
    EXPECT_EQ(edits.m_edits, 1) << "the stroke is one kernel edit";
    // The next stroke is an edit of its own.
    m_tool->MouseDown(m_viewer.get(), 0, 1, 1, 1, 0.0);
    // One press and one drag make one segment, so the count goes from 3 to 4 while the edit count
    // goes from 1 to 2.
    m_tool->MouseDrag(m_viewer.get(), 0, 9, 9, 0.0);
    m_tool->MouseUp(m_viewer.get(), 0, 1, 9, 9, 0.0);
    EXPECT_EQ(edits.m_edits, 2);
    EXPECT_EQ(RedlineCount(), 4);
}

// The first click only sets a start. Each later click stores a segment from the previous point, so
// three clicks give two lines, and the second line starts where the first one ended.
TEST_F(RedlineToolTest, ALineStringOfThreeClicksIsTwoLines)
{
    SetTool(LcOpKernelTool::eREDLINE_LINESTRING);
    Click(4, 4);
    Click(30, 8);
    Click(40, 40);
    RightClick();
    ASSERT_EQ(RedlineCount(), 2);
    auto *first = dynamic_cast<const LcOpRedlineLine *>(Redline(0));
    auto *second = dynamic_cast<const LcOpRedlineLine *>(Redline(1));
    ASSERT_TRUE(first && second);
    ExpectPoint(first->GetStart(), Expected(4, 4), "first start");
    ExpectPoint(first->GetEnd(), Expected(30, 8), "first end");
    ExpectPoint(second->GetStart(), Expected(30, 8), "second start");
    ExpectPoint(second->GetEnd(), Expected(40, 40), "second end");
    EXPECT_TRUE(m_tool->GetPoints().empty()) << "the right click ends the string";
    // If the right click had left the last point (40, 40) behind, this click would store a third
    // line from there.
    Click(10, 10);
    EXPECT_EQ(RedlineCount(), 2) << "the next click starts a new string";
}

TEST_F(RedlineToolTest, ALineTakesTwoClicks)
{
    SetTool(LcOpKernelTool::eREDLINE_LINE);
    Click(1, 2);
    EXPECT_EQ(RedlineCount(), 0);
    Click(20, 30);
    ASSERT_EQ(RedlineCount(), 1);
    Click(25, 30);
    EXPECT_EQ(RedlineCount(), 1) << "a third click starts the next line";
}

// Nothing is stored while the points are being clicked; the cloud lives in the tool as a preview
// until the right click closes and stores it as one redline.
TEST_F(RedlineToolTest, ACloudStoresTheClickedPointsClosed)
{
    SetTool(LcOpKernelTool::eREDLINE_CLOUD);
    const int xs[] = {5, 40, 30}, ys[] = {5, 10, 40};
    Click(xs[0], ys[0]);
    EXPECT_EQ(m_tool->GetCloudInProgress(), nullptr);
    Click(xs[1], ys[1]);
    EXPECT_NE(m_tool->GetCloudInProgress(), nullptr) << "two clicks show a preview";
    Click(xs[2], ys[2]);
    EXPECT_EQ(RedlineCount(), 0);
    RightClick();
    EXPECT_EQ(m_tool->GetCloudInProgress(), nullptr);
    ASSERT_EQ(RedlineCount(), 1);
    auto *cloud = dynamic_cast<const LcOpRedlineCloud *>(Redline(0));
    ASSERT_NE(cloud, nullptr);
    // Outline points alternate with computed control points.
    ASSERT_EQ(cloud->GetPoints().size(), 8u);
    // The outline is closed by repeating the first click, so three clicks give four outline
    // points, each followed by a control point: 8 in all. Outline points sit at the even indices
    // 0, 2, 4 and 6, and `i % 3` maps the last one back to click 0.
    for (int i = 0; i < 4; ++i)
        ExpectPoint(cloud->GetPoints()[2 * i], Expected(xs[i % 3], ys[i % 3]), "outline point");
}

// Leaving the cloud mode must not lose the clicks. Two clicks and the closing point make three
// outline points, so with their control points 6 are stored. The click in line mode stores nothing
// itself, which leaves the cloud as the only redline.
TEST_F(RedlineToolTest, SwitchingTheToolStoresTheCloudInProgress)
{
    SetTool(LcOpKernelTool::eREDLINE_CLOUD);
    Click(5, 5);
    Click(40, 10);
    SetTool(LcOpKernelTool::eREDLINE_LINE);
    Click(1, 1);
    ASSERT_EQ(RedlineCount(), 1);
    EXPECT_EQ(Redline(0)->GetType(), LcOpRedline::eRL_CLOUD);
    EXPECT_EQ(dynamic_cast<const LcOpRedlineCloud *>(Redline(0))->GetPoints().size(), 6u);
}

TEST_F(RedlineToolTest, ATagInAViewWithoutRedlinesGetsASavedViewAndAComment)
{
    SetTool(LcOpKernelTool::eREDLINE_TAG);
    // Read before the clicks, as adding the comment moves the next id on. Passing 0 only looks:
    // the tag below is expected to get this very id.
    const std::uint64_t id = m_kernel->GetNextCommentId(0);
    Click(10, 10);
    EXPECT_EQ(RedlineCount(), 0);
    Click(30, 20);
    EXPECT_EQ(m_tool->m_commands, std::vector<int>{43245});
    ASSERT_EQ(RedlineCount(), 1);
    auto *tag = dynamic_cast<const LcOpRedlineTag *>(Redline(0));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetId(), id);
    EXPECT_EQ(CommentCount(), 1);
    ASSERT_EQ(ViewCount(), 1);
    const LcOpSavedView *view = Views()->GetChildren()[0];
    // The expected name is built from a single digit, so it holds for ids 0 to 9. In a fresh
    // kernel with one tag that is enough; the translation test further down formats ids of any
    // length.
    EXPECT_EQ(Text(view->GetName()), u"Comment view " + std::u16string(1, char16_t(u'0' + id)));
    EXPECT_EQ(m_kernel->GetCurrentSavedView(), m_kernel->GetCurrentSavedView() ? view : nullptr);
    EXPECT_NE(m_kernel->GetCurrentSavedView(), nullptr);
}

// By the time the host is asked, the tag and its saved view may already be in place. When no
// comment appears both have to go again, and the view must no longer be the current one.
TEST_F(RedlineToolTest, CancellingTheCommentWithdrawsTheTagAndItsSavedView)
{
    m_tool->m_cancel = 1;
    SetTool(LcOpKernelTool::eREDLINE_TAG);
    Click(10, 10);
    Click(30, 20);
    EXPECT_EQ(m_tool->m_commands.size(), 1u);
    EXPECT_EQ(RedlineCount(), 0);
    EXPECT_EQ(ViewCount(), 0);
    EXPECT_EQ(CommentCount(), 0);
    EXPECT_EQ(m_kernel->GetCurrentSavedView(), nullptr);
}

// Tag and comment are matched by id, not by position. The line sits at index 1 and is deleted
// first, to show that removing a redline of another kind leaves the comment alone.
TEST_F(RedlineToolTest, DeletingATagDeletesItsComment)
{
    SetTool(LcOpKernelTool::eREDLINE_TAG);
    Click(10, 10);
    Click(30, 20);
    SetTool(LcOpKernelTool::eREDLINE_LINE);
    Click(1, 1);
    Click(20, 20);
    ASSERT_EQ(RedlineCount(), 2);
    ASSERT_EQ(CommentCount(), 1);
    // Deleting the line leaves the comment.
    m_tool->DeleteRedlines(m_viewer.get(), {Element()->m_redlines[1]}, 1);
    EXPECT_EQ(RedlineCount(), 1);
    EXPECT_EQ(CommentCount(), 1);
    m_tool->DeleteRedlines(m_viewer.get(), {Element()->m_redlines[0]}, 1);
    EXPECT_EQ(RedlineCount(), 0);
    EXPECT_EQ(CommentCount(), 0);
}

TEST_F(RedlineToolTest, UnrecordedRedlinesAreKeptInASavedViewWhenTheCameraMoves)
{
    SetTool(LcOpKernelTool::eREDLINE_LINE);
    Click(1, 1);
    Click(20, 20);
    ASSERT_EQ(RedlineCount(), 1);
    ASSERT_EQ(ViewCount(), 0);
    // A copy by value, taken before the move. The view point behind `GetCurrentView` changes with
    // the camera, so a reference would compare the new camera with the kept view.
    const LcNvCamera drawnIn = m_kernel->GetCurrentView()->GetRenderCamera();
    MoveCamera();
    EXPECT_EQ(Element(), nullptr) << "the view's redlines leave with the view";
    ASSERT_EQ(ViewCount(), 1);
    // Redlines belong to `LcOpView`, while the list holds the more general `LcOpSavedView`, so a
    // cast is needed to read them.
    auto *kept = dynamic_cast<const LcOpView *>(Views()->GetChildren()[0]);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->GetRedlines().Size(), 1);
    EXPECT_EQ(kept->GetRedlines()[0]->GetType(), LcOpRedline::eRL_LINE);
    EXPECT_TRUE(kept->GetViewPoint().GetRenderCamera() == drawnIn) << "kept with the view they were drawn in";
    // `rfind` with start position 0 can only match at the very beginning, which makes this a
    // "starts with" check. The number after the prefix is left open.
    EXPECT_EQ(Text(kept->GetName()).rfind(u"Comment view ", 0), 0u);
}

// Two changes are made in turn to the same view. The first alters only clip distances and must
// leave the line on show with no saved view made; the second alters the orientation and must move
// the line into one.
TEST_F(RedlineToolTest, OnlyAMoveOrATurnOfTheCameraTakesTheRedlinesAway)
{
    SetTool(LcOpKernelTool::eREDLINE_LINE);
    Click(1, 1);
    Click(20, 20);
    ASSERT_EQ(RedlineCount(), 1);
    // Clip distances and the field follow the window and the model.
    ChangeCamera([](LcNvCamera *camera) {
        camera->SetNear(camera->GetNear() * 0.5);
        camera->SetFar(camera->GetFar() * 2.0);
    });
    EXPECT_EQ(RedlineCount(), 1);
    EXPECT_EQ(ViewCount(), 0);
    // A quarter turn about the view direction is another view.
    ChangeCamera([](LcNvCamera *camera) {
        // A rotation quaternion holds the sine and cosine of half its angle. For a quarter turn
        // the half is 45 degrees, where both are sqrt(0.5), about 0.7071; the sine stands in the
        // third place, for the z axis.
        camera->SetRotation(LcLRotation3f(0.0, 0.0, std::sqrt(0.5), std::sqrt(0.5)));
    });
    EXPECT_EQ(Element(), nullptr);
    EXPECT_EQ(ViewCount(), 1);
}

// A redline is erased only when it lies wholly inside the rectangle. The lines run from (5, 5) to
// (15, 15) and from (40, 30) to (60, 40), and the return value is the number of redlines erased.
TEST_F(RedlineToolTest, ErasingDeletesTheRedlinesInsideTheRectangleOnly)
{
    SetTool(LcOpKernelTool::eREDLINE_LINE);
    Click(5, 5);
    Click(15, 15);
    Click(40, 30);
    Click(60, 40);
    ASSERT_EQ(RedlineCount(), 2);
    // The pointer is kept to show that the surviving redline is the same object, moved down to
    // index 0, and not a copy.
    const LcOpRedline *far = Redline(1);
    // A rectangle around the first line only, corners in either order.
    EXPECT_EQ(m_tool->EraseRedlinesInRect(m_viewer.get(), Expected(20, 0), Expected(0, 20)), 1);
    // The next rectangle spans x 30 to 50 and y 20 to 47. It holds the start of the remaining line
    // at (40, 30) but not its end at (60, 40), so that line has to stay.
    ASSERT_EQ(RedlineCount(), 1);
    EXPECT_EQ(Redline(0), far);
    // A rectangle that holds only part of a line deletes nothing.
    EXPECT_EQ(m_tool->EraseRedlinesInRect(m_viewer.get(), Expected(30, 20), Expected(50, 47)), 0);
    EXPECT_EQ(RedlineCount(), 1);
}

// Every redline of the element in order: its kind and every point (and a
// text's content) with all digits, so that two states compare exactly.
std::vector<std::string> Describe(const LcOpRedlineList &redlines);

// A missing element and an empty one both give an empty list. Undo may leave either behind, and
// comparisons of states should not depend on which.
std::vector<std::string> Describe(const LcOpRedlineElement *element)
{
    return element ? Describe(element->m_redlines) : std::vector<std::string>();
}

std::vector<std::string> Describe(const LcOpRedlineList &redlines)
{
    std::vector<std::string> out;
    auto point = [](std::string *to, const LcLPos2f &p) {
        char text[80];
        // 17 significant digits identify a double exactly, so equal strings mean equal coordinates
        // with no tolerance. The longest such number takes 24 characters, which makes at most 52
        // here plus the end mark, well within the 80.
        std::snprintf(text, sizeof text, " (%.17g %.17g)", double(p[0]), double(p[1]));
        *to += text;
    };
    for (int i = 0; i < redlines.Size(); ++i) {
        const LcOpRedline *redline = redlines[i];
        // The kind comes first, so two redlines of different kinds with the same two points still
        // compare as different.
        std::string line = std::to_string(int(redline->GetType()));
        if (auto *two = dynamic_cast<const LcOpRedlineTwoPoint *>(redline)) {
            point(&line, two->GetStart());
            point(&line, two->GetEnd());
        } else if (auto *cloud = dynamic_cast<const LcOpRedlineCloud *>(redline)) {
            for (const LcLPos2f &p : cloud->GetPoints())
                point(&line, p);
        } else if (auto *tag = dynamic_cast<const LcOpRedlineTag *>(redline)) {
            line += " id " + std::to_string(tag->GetId());
            point(&line, tag->GetPos2dA());
            point(&line, tag->GetPos2dB());
        } else if (auto *text = dynamic_cast<const LcOpRedlineText *>(redline)) {
            point(&line, text->GetPos2d());
            // Each 16-bit unit is cut down to one `char`, so only ASCII content is described
            // faithfully. The texts used here, such as "Check" and "Valve", are ASCII. A null text
            // simply adds nothing.
            for (const unsigned short *c = text->GetText(); c && *c; ++c)
                line.push_back(char(*c));
        }
        out.push_back(line);
    }
    return out;
}

// Answers the text input box once it is up inside the call that opens it.
void AnswerInputBox(const QString &answer)
{
    // Must be called before the action that opens the box, since that action does not return until
    // the box is closed. The timer fires inside the dialog's own event loop. It has no parent and
    // outlives this function, so the handler deletes it, and both captures are copies.
    auto *timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // With interval 0 the timer fires on each turn of the loop. It keeps doing so until the
        // dialog is really visible, because keys sent earlier might not reach it.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before any key is sent: typing and closing the box handle events, and a second
        // firing in between would type the answer again.
        timer->stop();
        timer->deleteLater();
        auto *edit = dialog->findChild<QLineEdit *>();
        if (!edit) {
            ADD_FAILURE() << "the input box has no text field";
            // Closing the box ends its loop. Without this, a missing field would leave the caller
            // waiting in the dialog and the run would hang instead of failing.
            dialog->reject();
            return;
        }
        // When an existing text is edited the field starts out filled, and selecting it all makes
        // the typed answer replace the old text instead of extending it.
        edit->selectAll();
        QTest::keyClicks(edit, answer);
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    timer->start();
}

TEST_F(RedlineToolTest, EachRedlineEditIsOneUndoStepThatRedoBringsBack)
{
    TestQtApplication();
    // The edits are stored as plain function pointers, so their lambdas cannot capture. Fixture,
    // tool and viewer are therefore passed in as arguments. To add a case, give the number of undo
    // steps and the number of redlines including the line drawn beforehand.
    const struct
    {
        const char *name;
        LcOpKernelTool::Tool tool;
        // The clicks and drags of the edit, done on the fixture.
        void (*edit)(RedlineToolTest *test, HostRedlineTool *tool, HeadlessViewer *viewer);
        // Undo steps that take the edit back: a line string stores each
        // segment as its click makes it.
        int steps;
        // Redlines after the edit; the line drawn first is one of them.
        int count;
    } cases[] = {
        {"pen stroke", LcOpKernelTool::eREDLINE_PEN,
         [](RedlineToolTest *, HostRedlineTool *tool, HeadlessViewer *viewer) {
             // A press and three drags make three segments. With the line drawn first that is a
             // count of 4, while the whole stroke is one undo step.
             tool->MouseDown(viewer, 0, 1, 50, 20, 0.0);
             tool->MouseDrag(viewer, 0, 60, 25, 0.0);
             tool->MouseDrag(viewer, 0, 70, 40, 0.0);
             tool->MouseDrag(viewer, 0, 75, 44, 0.0);
             tool->MouseUp(viewer, 0, 1, 75, 44, 0.0);
         },
         1, 4},
        {"line", LcOpKernelTool::eREDLINE_LINE,
         [](RedlineToolTest *test, HostRedlineTool *, HeadlessViewer *) {
             test->Click(50, 5);
             test->Click(70, 30);
         },
         1, 2},
        {"line string", LcOpKernelTool::eREDLINE_LINESTRING,
         [](RedlineToolTest *test, HostRedlineTool *, HeadlessViewer *) {
             // Three clicks store two segments in two steps, so undo is called twice to get back
             // to the first line. The right click ends the string and must add no step.
             test->Click(50, 5);
             test->Click(60, 30);
             test->Click(75, 10);
             test->RightClick();
         },
         2, 3},
        {"cloud", LcOpKernelTool::eREDLINE_CLOUD,
         [](RedlineToolTest *test, HostRedlineTool *, HeadlessViewer *) {
             test->Click(50, 5);
             test->Click(70, 8);
             test->Click(60, 40);
             test->RightClick();
         },
         1, 2},
        {"ellipse", LcOpKernelTool::eREDLINE_ELLIPSE,
         [](RedlineToolTest *test, HostRedlineTool *tool, HeadlessViewer *viewer) {
             // Stored directly, because an ellipse drawn with the mouse needs a real window for
             // its rubber band; the window test below draws one that way.
             tool->AddRedline(viewer, new LcOpRedlineEllipse(test->Expected(50, 5), test->Expected(70, 30)));
         },
         1, 2},
        {"text", LcOpKernelTool::eREDLINE_TEXT,
         [](RedlineToolTest *test, HostRedlineTool *tool, HeadlessViewer *viewer) {
             // Also stored directly, so that no input box opens in the middle of the loop.
             tool->AddRedline(viewer, new LcOpRedlineText(reinterpret_cast<const unsigned short *>(u"Check"),
                                                          test->Expected(60, 30)));
         },
         1, 2},
        {"erase", LcOpKernelTool::eREDLINE_ERASE,
         [](RedlineToolTest *test, HostRedlineTool *tool, HeadlessViewer *viewer) {
             // The line from (5, 5) to (20, 20) lies wholly within (0, 0) to (30, 30), so one
             // redline is erased and none are left.
             EXPECT_EQ(tool->EraseRedlinesInRect(viewer, test->Expected(0, 0), test->Expected(30, 30)), 1);
         },
         1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The previous case ends with its edit redone, so its redlines are removed first. The
            // inner block releases the lock before the mode is changed.
            LcOpAutoLock lock(LcOpRedlineElement::GetClass(), m_kernel.get(), 0);
            LcOpRedlineElement::Delete(m_kernel.get(), lock);
        }
        // Choosing the mode is a step of its own; the steps counted start
        // with a line drawn in it.
        SetTool(c.tool);
        // Cleared after both the deletion and the mode change. The history then holds the first
        // line plus `steps` steps and nothing else, which the counts below rely on.
        m_kernel->ClearUndo();
        m_tool->AddRedline(m_viewer.get(), new LcOpRedlineLine(Expected(5, 5), Expected(20, 20)));
        const std::vector<std::string> drawn = Describe(Element());
        ASSERT_EQ(drawn.size(), 1u);
        c.edit(this, m_tool, m_viewer.get());
        const std::vector<std::string> edited = Describe(Element());
        ASSERT_EQ(int(edited.size()), c.count);

        for (int step = 0; step < c.steps; ++step)
            EXPECT_EQ(m_kernel->Undo(), 1) << "undo " << step;
        // The descriptions carry every digit, so undo has to restore the exact state, not merely
        // the right number of redlines.
        EXPECT_EQ(Describe(Element()), drawn);
        for (int step = 0; step < c.steps; ++step)
            EXPECT_EQ(m_kernel->Redo(), 1) << "redo " << step;
        EXPECT_EQ(Describe(Element()), edited);
        // An undo or redo with nothing left returns 0, which shows that the edit took no more
        // steps than the table says.
        EXPECT_EQ(m_kernel->Redo(), 0) << "nothing more to redo";
        // Back past the first line to no redlines, and forward again.
        for (int step = 0; step <= c.steps; ++step)
            EXPECT_EQ(m_kernel->Undo(), 1) << "undo " << step;
        // The loop above ran one round more than `steps`. For the line string that is three undos:
        // two segments and the line drawn first.
        EXPECT_EQ(RedlineCount(), 0);
        EXPECT_EQ(m_kernel->Undo(), 0) << "the line was the first step";
        // The first redo must bring back the first line alone. If it had been merged with the edit
        // that followed, this state would already contain more.
        EXPECT_EQ(m_kernel->Redo(), 1);
        EXPECT_EQ(Describe(Element()), drawn);
        for (int step = 0; step < c.steps; ++step)
            EXPECT_EQ(m_kernel->Redo(), 1);
        EXPECT_EQ(Describe(Element()), edited);
    }
}

TEST_F(RedlineToolTest, ALineStringGoesBackOneSegmentAStep)
{
    SetTool(LcOpKernelTool::eREDLINE_LINESTRING);
    m_kernel->ClearUndo();
    Click(4, 4);
    Click(30, 8);
    // Taken between the clicks, as the state one undo must return to once the second segment is
    // there.
    const std::vector<std::string> one = Describe(Element());
    Click(40, 40);
    RightClick();
    const std::vector<std::string> two = Describe(Element());
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(Describe(Element()), one);
    EXPECT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(RedlineCount(), 0);
    EXPECT_EQ(m_kernel->Redo(), 1);
    EXPECT_EQ(m_kernel->Redo(), 1);
    EXPECT_EQ(Describe(Element()), two);
}

// The click that finishes a tag changes three things: the redline, a new saved view and, through
// the host, a comment. They have to form one step, or undo could leave a comment without its tag
// or a view without its redlines.
TEST_F(RedlineToolTest, UndoingATagTakesItsSavedViewAndCommentWithItAndRedoBringsThemBack)
{
    SetTool(LcOpKernelTool::eREDLINE_TAG);
    m_kernel->ClearUndo();
    Click(10, 10);
    Click(30, 20);
    ASSERT_EQ(RedlineCount(), 1);
    ASSERT_EQ(ViewCount(), 1);
    ASSERT_EQ(CommentCount(), 1);
    const std::vector<std::string> tagged = Describe(Element());
    const std::u16string name = Text(Views()->GetChildren()[0]->GetName());

    EXPECT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(RedlineCount(), 0);
    EXPECT_EQ(ViewCount(), 0);
    EXPECT_EQ(CommentCount(), 0);
    // The saved view was removed by the undo, so the kernel must not go on naming it as current.
    EXPECT_EQ(m_kernel->GetCurrentSavedView(), nullptr);
    EXPECT_EQ(m_kernel->Undo(), 0) << "the tag was one step";

    // Redo has to restore the links between the three parts as well: the name, the view's own copy
    // of the tag and its comment are each checked.
    EXPECT_EQ(m_kernel->Redo(), 1);
    EXPECT_EQ(Describe(Element()), tagged);
    ASSERT_EQ(ViewCount(), 1);
    EXPECT_EQ(Text(Views()->GetChildren()[0]->GetName()), name);
    // The saved view comes back holding the tag and its comment.
    auto *kept = dynamic_cast<const LcOpView *>(Views()->GetChildren()[0]);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->GetRedlines().Size(), 1);
    EXPECT_EQ(kept->GetRedlines()[0]->GetType(), LcOpRedline::eRL_TAG);
    EXPECT_EQ(kept->GetComments().Size(), 1);
    // The view is current again, its comment on show, and a line drawn now
    // goes into it.
    EXPECT_EQ(m_kernel->GetCurrentSavedView(), kept);
    EXPECT_EQ(CommentCount(), 1);
    // Making it current again was no step of its own: one undo takes the
    // tag away again, and one redo brings it back.
    EXPECT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(RedlineCount(), 0);
    EXPECT_EQ(ViewCount(), 0);
    EXPECT_EQ(m_kernel->Undo(), 0);
    EXPECT_EQ(m_kernel->Redo(), 1);
    EXPECT_EQ(m_kernel->Redo(), 0);
    EXPECT_EQ(Describe(Element()), tagged);
    ASSERT_EQ(ViewCount(), 1);
    // Looked up again and not reused, since the undo removed the view and the redo may have made a
    // new object at another address.
    kept = dynamic_cast<const LcOpView *>(Views()->GetChildren()[0]);
    EXPECT_EQ(m_kernel->GetCurrentSavedView(), kept);
    // Checks the link to the saved view by using it: a line drawn now must be added to the
    // existing view, giving two redlines there, and must not start a second view.
    SetTool(LcOpKernelTool::eREDLINE_LINE);
    Click(40, 40);
    Click(60, 45);
    ASSERT_EQ(ViewCount(), 1);
    auto *grown = dynamic_cast<const LcOpView *>(Views()->GetChildren()[0]);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->GetRedlines().Size(), 2);
    EXPECT_EQ(RedlineCount(), 2);
}

// The second tag joins the saved view that the first one made. Its undo must remove only the tag
// and its comment and keep the view, since that was there before the step.
TEST_F(RedlineToolTest, UndoingASecondTagTakesOnlyItsCommentFromTheSavedView)
{
    SetTool(LcOpKernelTool::eREDLINE_TAG);
    Click(10, 10);
    Click(30, 20);
    ASSERT_EQ(ViewCount(), 1);
    const std::vector<std::string> first = Describe(Element());
    // Forgets the first tag's step, so the second tag is the only thing undo can reach and the
    // final undo returns 0.
    m_kernel->ClearUndo();
    Click(12, 40);
    Click(50, 45);
    ASSERT_EQ(RedlineCount(), 2);
    ASSERT_EQ(CommentCount(), 2);
    const std::vector<std::string> both = Describe(Element());
    // Looks the view up on each call, because undo and redo may replace it. It gives -1 when the
    // entry is not an `LcOpView`, so that this cannot be mistaken for a view with no comments.
    // There must be at least one saved view.
    auto viewComments = [&] {
        auto *view = dynamic_cast<const LcOpView *>(Views()->GetChildren()[0]);
        return view ? view->GetComments().Size() : -1;
    };
    EXPECT_EQ(viewComments(), 2);

    EXPECT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(Describe(Element()), first);
    EXPECT_EQ(ViewCount(), 1) << "the view was the first tag's";
    EXPECT_EQ(viewComments(), 1);
    EXPECT_EQ(CommentCount(), 1);
    EXPECT_EQ(m_kernel->Undo(), 0);

    EXPECT_EQ(m_kernel->Redo(), 1);
    EXPECT_EQ(Describe(Element()), both);
    EXPECT_EQ(viewComments(), 2);
    EXPECT_EQ(CommentCount(), 2);
}

TEST_F(RedlineToolTest, EditingATextAndDeletingARedlineAreStepsOfTheirOwn)
{
    TestQtApplication();
    // A tag gives the view a saved view, where redlines can be hovered.
    SetTool(LcOpKernelTool::eREDLINE_TAG);
    Click(10, 10);
    Click(30, 20);
    ASSERT_EQ(RedlineCount(), 1);
    const std::vector<std::string> tagged = Describe(Element());
    SetTool(LcOpKernelTool::eREDLINE_TEXT);
    m_kernel->ClearUndo();
    m_tool->AddRedline(m_viewer.get(), new LcOpRedlineText(reinterpret_cast<const unsigned short *>(u"Check"),
                                                           Expected(50, 40)));
    ASSERT_EQ(RedlineCount(), 2);
    const std::vector<std::string> written = Describe(Element());
    auto *text = dynamic_cast<const LcOpRedlineText *>(Redline(1));
    ASSERT_NE(text, nullptr);
    const LcLPos2f at = Expected(50, 40);
    // Hovering hits a text through its label box. Nothing is drawn here to set one, so a small box
    // of 0.01 to each side is placed around the anchor by hand.
    text->SetLabelBox(LcLBox2f(LcLPos2f(at[0] - 0.01, at[1] - 0.01), LcLPos2f(at[0] + 0.01, at[1] + 0.01)));
    SetTool(LcOpKernelTool::eNORMAL);
    // The edit and delete commands act on the hovered redline, so the pointer has to rest on the
    // text before the command is sent.
    m_tool->MouseMove(m_viewer.get(), 0, 50, 40, 0.0);
    ASSERT_EQ(m_tool->GetHovered(), text);

    // Prepared first: `OnCommand` opens the box and returns only after it has been answered.
    AnswerInputBox(QStringLiteral("Valve"));
    EXPECT_EQ(m_tool->OnCommand(m_viewer.get(), LcOmWin32RedlineTool::kCommandEditText), 1);
    const std::vector<std::string> edited = Describe(Element());
    ASSERT_EQ(edited.size(), 2u);
    EXPECT_EQ(edited[0], tagged[0]);
    EXPECT_NE(edited[1].find("Valve"), std::string::npos) << edited[1];
    EXPECT_EQ(edited[1].find("Check"), std::string::npos) << edited[1];

    m_tool->DeleteRedlines(m_viewer.get(), {Element()->m_redlines[1]}, 1);
    EXPECT_EQ(Describe(Element()), tagged);

    // Steps, newest first: the delete, the edit, choosing the normal mode,
    // the text.
    const std::vector<std::vector<std::string>> back = {edited, written, written, tagged};
    // The state appears twice as `written` because changing the mode is a step that leaves the
    // redlines as they were. Undo gives: delete undone, "Valve" back; edit undone, "Check" back;
    // mode undone, no change; text undone, only the tag left.
    for (const auto &expected : back) {
        EXPECT_EQ(m_kernel->Undo(), 1);
        EXPECT_EQ(Describe(Element()), expected);
    }
    EXPECT_EQ(m_kernel->Undo(), 0);
    // The same four steps the other way: the text appears, the mode changes with no visible
    // effect, the text becomes "Valve", and the delete leaves only the tag.
    const std::vector<std::vector<std::string>> forward = {written, written, edited, tagged};
    for (const auto &expected : forward) {
        EXPECT_EQ(m_kernel->Redo(), 1);
        EXPECT_EQ(Describe(Element()), expected);
    }
}

// A translated text for the test's length.
class TestText
{
public:
    // Keeps the key's pointer and not a copy, so the key must outlive this object; string literals
    // do.
    TestText(const char *key, const char16_t *text) : m_key(key)
    {
        LcUResource::AddString(key, reinterpret_cast<const unsigned short *>(text));
    }
    // Done in the destructor, so the translation is also removed when a failed ASSERT leaves the
    // test early, and later tests see the shipped text again.
    ~TestText() { LcUResource::RemoveString(m_key); }

private:
    const char *m_key;
};

TEST_F(RedlineToolTest, TheTagViewNameTakesATranslationOnlyWhenItReadsTheIdAsTheShippedTextDoes)
{
    // The name's format is given one argument, the id as an unsigned 64-bit number. Only a
    // translation with exactly one plain `%llu` is taken. For id 3, "Kommentaransicht %llu" gives
    // "Kommentaransicht 3", while each of the others gives "Comment view 3".
    const struct
    {
        const char16_t *translation;
        const char16_t *prefix;
    } cases[] = {
        {u"Kommentaransicht %llu", u"Kommentaransicht "},
        // A text, a narrower number, a second argument or a positional
        // argument would read what was never passed: the shipped text is used.
        {u"Ansicht %s", u"Comment view "},
        {u"Ansicht %d", u"Comment view "},
        {u"Ansicht %llu %llu", u"Comment view "},
        {u"Ansicht %1$llu", u"Comment view "},
        {u"Ansicht %n", u"Comment view "},
    };
    SetTool(LcOpKernelTool::eREDLINE_TAG);
    for (const auto &c : cases) {
        TestText text("IDS_WIN32_REDLINE_TAG_VIEW_FMT", c.translation);
        // Views from earlier cases stay in the list, so the new one is found at the old count:
        // with two views before, it is at index 2.
        const int before = ViewCount();
        // A tag only makes a saved view in a view without redlines.
        {
            LcOpAutoLock lock(LcOpRedlineElement::GetClass(), m_kernel.get(), 0);
            LcOpRedlineElement::Delete(m_kernel.get(), lock);
        }
        const std::uint64_t id = m_kernel->GetNextCommentId(0);
        Click(10, 10);
        Click(30, 20);
        ASSERT_EQ(ViewCount(), before + 1);
        const LcOpSavedView *view = Views()->GetChildren()[before];
        char number[32];
        // Formatted on its own and then widened digit by digit, so the expected name does not
        // depend on the code that handles the translated format.
        std::snprintf(number, sizeof number, "%llu", (unsigned long long)id);
        std::u16string expected(c.prefix);
        for (const char *p = number; *p; ++p)
            expected.push_back(char16_t(*p));
        EXPECT_EQ(Text(view->GetName()), expected);
    }
}

// Hovering links the tool to the comment list: the comment of the tag under the pointer becomes
// the current one. The tool keeps a pointer to the hovered redline, so deleting that redline has
// to clear it.
TEST_F(RedlineToolTest, TheHoveredTagMakesItsCommentCurrentAndIsForgottenWhenDeleted)
{
    SetTool(LcOpKernelTool::eREDLINE_TAG);
    Click(10, 10);
    Click(30, 20);
    Click(12, 12);
    Click(40, 30);
    ASSERT_EQ(RedlineCount(), 2);
    ASSERT_EQ(CommentCount(), 2);
    ASSERT_NE(m_kernel->GetCurrentSavedView(), nullptr);
    // The second tag's label around the pointer.
    auto *tag = dynamic_cast<const LcOpRedlineTag *>(Redline(1));
    ASSERT_NE(tag, nullptr);
    const LcLPos2f at = Expected(45, 10);
    // Placed at (45, 10), apart from both tags' clicked points, so a hit can only come from this
    // label box. Nothing is drawn here that would set the box.
    tag->SetLabelBox(LcLBox2f(LcLPos2f(at[0] - 0.01, at[1] - 0.01), LcLPos2f(at[0] + 0.01, at[1] + 0.01)));
    SetTool(LcOpKernelTool::eNORMAL);
    m_tool->MouseMove(m_viewer.get(), 0, 45, 10, 0.0);
    EXPECT_EQ(m_tool->GetHovered(), tag);
    auto *comments =
        dynamic_cast<const LcOpCommentElement *>(m_kernel->GetElement(LcOpCommentElement::GetClassIndex()));
    ASSERT_NE(comments, nullptr);
    EXPECT_EQ(comments->GetCurrentComment(), m_tool->GetCommentIndex(tag));
    // Indices count from 0, so the second tag has comment 1.
    EXPECT_EQ(m_tool->GetCommentIndex(tag), 1);
    m_tool->MouseMove(m_viewer.get(), 0, 2, 46, 0.0);
    EXPECT_EQ(m_tool->GetHovered(), nullptr) << "nothing under the pointer";

    // The pointer goes back onto the tag first, so that it is hovered at the moment it is deleted.
    m_tool->MouseMove(m_viewer.get(), 0, 45, 10, 0.0);
    ASSERT_EQ(m_tool->GetHovered(), tag);
    m_tool->DeleteRedlines(m_viewer.get(), {const_cast<LcOpRedlineTag *>(tag)}, 1);
    // A pointer kept past this would refer to a deleted redline, and the next menu or command
    // would act on it.
    EXPECT_EQ(m_tool->GetHovered(), nullptr);
    EXPECT_EQ(RedlineCount(), 1);
    EXPECT_EQ(CommentCount(), 1);
    // A right press over nothing leaves the context menu to others.
    EXPECT_EQ(m_tool->OnRButtonDown(m_viewer.get(), 0, 45, 10), 0);
}

TEST_F(RedlineToolTest, TheMenusOfATagAndATextDeleteTheHoveredRedline)
{
    TestQtApplication();
    SetTool(LcOpKernelTool::eREDLINE_TAG);
    Click(10, 10);
    Click(30, 20);
    ASSERT_EQ(RedlineCount(), 1);
    ASSERT_EQ(CommentCount(), 1);
    // A text beside the tag, as the text mode stores it.
    m_tool->AddRedline(m_viewer.get(), new LcOpRedlineText(reinterpret_cast<const unsigned short *>(u"Check"),
                                                           Expected(50, 40)));
    ASSERT_EQ(RedlineCount(), 2);
    auto *tag = dynamic_cast<const LcOpRedlineTag *>(Redline(0));
    auto *text = dynamic_cast<const LcOpRedlineText *>(Redline(1));
    ASSERT_TRUE(tag && text);

    // Reduces a menu to pairs of label and command number, with "-" and 0 for a separator, so one
    // comparison checks the entries, their order and the commands they send.
    auto labels = [](QMenu *menu) {
        std::vector<std::pair<std::string, int>> out;
        for (QAction *action : menu->actions())
            out.emplace_back(action->isSeparator() ? "-" : action->text().toStdString(),
                             action->isSeparator() ? 0 : action->data().toInt());
        return out;
    };
    // `MakeContextMenu` hands the menu over to its caller, hence the `unique_ptr`. With no
    // translation loaded the labels show their fallback in double angle brackets.
    std::unique_ptr<QMenu> tagMenu(m_tool->MakeContextMenu(tag));
    ASSERT_NE(tagMenu, nullptr);
    EXPECT_EQ(labels(tagMenu.get()), (std::vector<std::pair<std::string, int>>{{"<<DELETE>>", 43270}}));
    std::unique_ptr<QMenu> textMenu(m_tool->MakeContextMenu(text));
    ASSERT_NE(textMenu, nullptr);
    EXPECT_EQ(labels(textMenu.get()), (std::vector<std::pair<std::string, int>>{
                                          {"<<Edit>>", 43269}, {"-", 0}, {"<<DELETE>>", 43270}}));
    for (QAction *action : textMenu->actions())
        EXPECT_FALSE(action->isChecked());
    {
        // Lives only in this block. The menu is built anew inside it, because labels are read when
        // a menu is made and the one above keeps its old text.
        TestText translated("ID_WIN32_REDLINE_MENU_DELETE", u"Löschen");
        std::unique_ptr<QMenu> menu(m_tool->MakeContextMenu(tag));
        EXPECT_EQ(menu->actions()[0]->text(), QString::fromUtf8("Löschen"));
    }
    SetTool(LcOpKernelTool::eREDLINE_LINE);
    Click(1, 1);
    Click(20, 20);
    ASSERT_EQ(RedlineCount(), 3);
    EXPECT_EQ(m_tool->MakeContextMenu(Redline(2)), nullptr) << "a line has no menu";

    // Hover the text, then delete it through its menu: the comment stays.
    const LcLPos2f at = Expected(50, 40);
    text->SetLabelBox(LcLBox2f(LcLPos2f(at[0] - 0.01, at[1] - 0.01), LcLPos2f(at[0] + 0.01, at[1] + 0.01)));
    // Hovering is done while the line mode is still on, so it does not depend on the normal mode.
    m_tool->MouseMove(m_viewer.get(), 0, 50, 40, 0.0);
    ASSERT_EQ(m_tool->GetHovered(), text);
    // A 0 tells the caller to offer the command elsewhere. The tool's own commands return 1, even
    // when nothing is hovered and nothing changes, as the last call shows.
    EXPECT_EQ(m_tool->OnCommand(m_viewer.get(), 12345), 0) << "not the tool's command";
    EXPECT_EQ(m_tool->OnCommand(m_viewer.get(), 43270), 1);
    EXPECT_EQ(RedlineCount(), 2);
    EXPECT_EQ(CommentCount(), 1);
    EXPECT_EQ(m_tool->GetHovered(), nullptr);
    // Nothing hovered: the command changes nothing.
    EXPECT_EQ(m_tool->OnCommand(m_viewer.get(), 43270), 1);
    EXPECT_EQ(RedlineCount(), 2);
}

// A clock that moves a microsecond a reading: frames never run out of time.
double CreepingClock(void *data)
{
    // Time advances with the number of readings and not with the machine's speed, so a slow
    // display cannot cut a frame short and spoil a screenshot. `data` is the fixture's `m_clock`.
    double *now = static_cast<double *>(data);
    *now += 1e-6;
    return *now;
}

// The tool in a real window on the test display, driven by xdotool.
class RedlineWindow : public viewertest::ViewerFixture
{
protected:
    // The client size in pixels. The tests divide by it to turn pixels into window fractions, so
    // it must match the window that is really created.
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    // The clock source is set before the host exists, so that no frame is timed by the real clock.
    // The document is written to a scratch folder and opened, and events are then handled for a
    // while so that the window is up and drawn before the first input.
    void SetUp() override
    {
        ViewerFixture::SetUp();
        TestQtApplication();
        LcOcClock::SetSource(CreepingClock, &m_clock);
        ASSERT_FALSE(m_folder.Path().empty());
        const std::string document = m_folder.Path() + "/plant.tkd";
        ASSERT_EQ(viewertest::WritePlant(document, 2000), "");
        m_host = std::make_unique<viewertest::ViewerTestHost>(kWidth, kHeight);
        m_host->m_window->setPosition(40, 30);
        ASSERT_EQ(m_host->Create(), 1);
        const int status = m_host->Open(document);
        // Only the status bits inside this mask count as a failure; other bits may be set by a
        // load that is accepted here.
        ASSERT_EQ(status & 0xffc0, 0) << "load status " << status;
        // The condition is never true, so this simply handles events for 200 rounds and its result
        // of 0 is ignored. The same form is used below to let drawing settle.
        PumpUntil([] { return false; }, 200);
    }
    void TearDown() override
    {
        // The host goes first, as its kernel and window may still read the clock while closing.
        // The source is then reset, because it points at a member of this fixture that is about to
        // disappear.
        m_host.reset();
        LcOcClock::SetSource(nullptr, nullptr);
        ViewerFixture::TearDown();
    }

    // Handles events until done answers true, for at most a bound of
    // rounds (a hang, not a time); whether it did.
    template <class Done>
    int PumpUntil(Done done, int rounds = 20000)
    {
        // The condition is checked after each round of events, so one round is handled even if it
        // was true from the start. The callers assert the result wherever the wait must succeed.
        for (int round = 0; round < rounds; ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (done())
                return 1;
        }
        return 0;
    }
    const LcOpRedlineElement *Element() const
    {
        return dynamic_cast<const LcOpRedlineElement *>(
            m_host->m_kernel->GetElement(LcOpRedlineElement::GetClassIndex()));
    }
    int RedlineCount() const { return Element() ? Element()->m_redlines.Size() : 0; }
    // Grabs the whole screen with ImageMagick's `import`, so pixels are addressed in screen
    // coordinates and not client ones. The sync comes first, so that drawing already requested is
    // on the display. A null image is returned on failure, and callers assert against it.
    QImage Screenshot(const char *name)
    {
        const std::string path = m_folder.Path() + "/" + name;
        displaywait::Sync();
        if (viewertest::RunProgram({"import", "-window", "root", path}) != 0)
            return QImage();
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    }
    // Pure red pixels in a square around a screen point.
    static int RedAround(const QImage &image, const QPoint &at)
    {
        // The square is 7 by 7, so the result lies between 0 and 49. The colour limits leave room
        // for blended edge pixels, and the point must be at least 3 pixels inside the image.
        int red = 0;
        for (int y = at.y() - 3; y <= at.y() + 3; ++y)
            for (int x = at.x() - 3; x <= at.x() + 3; ++x) {
                const QRgb p = image.pixel(x, y);
                red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
            }
        return red;
    }

    // Must outlive the host that reads it. It is declared first, so it would also be destroyed
    // after the host.
    double m_clock = 1.0;
    viewertest::ScratchFolder m_folder;
    std::unique_ptr<viewertest::ViewerTestHost> m_host;
};

TEST_F(RedlineWindow, APenDragThroughThreePointsDrawsThreeConnectedSegmentsInOneEdit)
{
    // This host makes its own kernel, so the tool is the desktop form and not `HostRedlineTool`.
    auto *tool = dynamic_cast<LcOmWin32RedlineTool *>(m_host->m_kernel->EditRedlineTool());
    ASSERT_NE(tool, nullptr);
    m_host->m_kernel->SetTool(LcOpKernelTool::eREDLINE_PEN, nullptr);
    EditCounter edits(m_host->m_kernel.get());
    // The programs below work in screen coordinates while the points are in client ones, so each
    // point sent is shifted by this origin.
    const QPoint origin = m_host->m_window->ClientToScreen(QPoint(0, 0));
    // Client points, origin top left.
    const QPoint points[] = {{60, 60}, {140, 80}, {200, 150}, {260, 190}};
    const QImage before = Screenshot("before.png");
    ASSERT_FALSE(before.isNull()) << "import could not take a screenshot";

    // Each step waits for the window to take it: the window system would
    // otherwise fold the moves into one.
    auto xdo = [&](std::vector<std::string> args) {
        // `xdotool` runs to its end before this returns, and the window handles nothing meanwhile.
        // The input only takes effect in the `PumpUntil` that follows.
        args.insert(args.begin(), "xdotool");
        return viewertest::RunProgram(args);
    };
    auto screen = [&](const QPoint &p, std::vector<std::string> *args) {
        args->push_back(std::to_string(origin.x() + p.x()));
        args->push_back(std::to_string(origin.y() + p.y()));
    };
    std::vector<std::string> down = {"mousemove", "--sync"};
    screen(points[0], &down);
    down.insert(down.end(), {"mousedown", "1"});
    ASSERT_EQ(xdo(down), 0);
    // The press opens the kernel edit that stays open for the whole stroke, so the counter reaches
    // 1 here and must still be 1 at the end.
    ASSERT_TRUE(PumpUntil([&] { return edits.m_edits == 1; })) << "the press opens no edit";
    for (int i = 1; i < 4; ++i) {
        std::vector<std::string> move = {"mousemove", "--sync"};
        screen(points[i], &move);
        ASSERT_EQ(xdo(move), 0);
        ASSERT_TRUE(PumpUntil([&] { return RedlineCount() == i; }))
            << "move " << i << ": " << RedlineCount() << " redlines";
    }
    ASSERT_EQ(xdo({"mouseup", "1"}), 0);
    // The tool clears its points when the stroke ends, which makes this the sign that the release
    // has arrived.
    ASSERT_TRUE(PumpUntil([&] { return tool->GetPoints().empty(); }));
    PumpUntil([] { return false; }, 200);

    // One segment for each move; each starts where the last one ended.
    ASSERT_EQ(RedlineCount(), 3);
    EXPECT_EQ(edits.m_edits, 1);
    std::vector<const LcOpRedlineLine *> lines;
    for (int i = 0; i < 3; ++i) {
        lines.push_back(dynamic_cast<const LcOpRedlineLine *>(Element()->m_redlines[i]));
        ASSERT_NE(lines.back(), nullptr);
    }
    for (int i = 0; i < 2; ++i) {
        // Compared exactly and not with a tolerance: both ends come from the same recorded point,
        // so even a rounding difference would mean it had been worked out twice.
        EXPECT_EQ(lines[i]->GetEnd()[0], lines[i + 1]->GetStart()[0]);
        EXPECT_EQ(lines[i]->GetEnd()[1], lines[i + 1]->GetStart()[1]);
    }
    // The stroke runs right and down the window: camera-space x grows and y
    // falls, at the pressed points.
    EXPECT_LT(lines[0]->GetStart()[0], lines[2]->GetEnd()[0]);
    EXPECT_GT(lines[0]->GetStart()[1], lines[2]->GetEnd()[1]);
    const LcNvCamera camera = m_host->m_viewer->GetAspectMappedCamera();
    // Goes back from camera space to window fractions, with y growing upwards. The press at client
    // (60, 60) should give 60 / 320 = 0.1875 and 1 - 60 / 240 = 0.75. The 1.5 pixels of play allow
    // for rounding in the window system.
    const LcLPos2f press = LcOpRedline::CameraToWindowSpace(camera, lines[0]->GetStart());
    EXPECT_NEAR(press[0] * kWidth, points[0].x(), 1.5);
    EXPECT_NEAR((1.0 - press[1]) * kHeight, points[0].y(), 1.5);

    // The stroke shows in red over the view.
    m_host->m_window->InvalidateRect();
    PumpUntil([] { return false; }, 200);
    const QImage after = Screenshot("after.png");
    ASSERT_FALSE(after.isNull());
    for (int i = 0; i < 3; ++i) {
        // The middles are (100, 70), (170, 115) and (230, 170) in client pixels, clear of the
        // joints, so red there must come from that very segment. The picture taken beforehand
        // shows that the model has no red in these places.
        const QPoint mid = origin + (points[i] + points[i + 1]) / 2;
        EXPECT_EQ(RedAround(before, mid), 0) << "segment " << i;
        EXPECT_GT(RedAround(after, mid), 0) << "segment " << i;
    }

    // The stroke is one undo step: undo takes all three segments away,
    // redo brings the same three back.
    const std::vector<std::string> stroke = Describe(Element());
    EXPECT_EQ(m_host->m_kernel->Undo(), 1);
    EXPECT_EQ(RedlineCount(), 0);
    EXPECT_EQ(m_host->m_kernel->Redo(), 1);
    EXPECT_EQ(Describe(Element()), stroke);
}

// The camera-space point of a client pixel (origin top left) of the
// window's viewer, worked out apart from the tool.
LcLPos2f ClientToCamera(const LcNvCamera &camera, const QPoint &client, int width, int height)
{
    // Client y is already counted from the top, so unlike `Expected` there is no -1. With a height
    // of 240, y = 60 gives 0.75.
    return LcOpRedline::WindowToCameraSpace(
        camera, LcLPos2f(double(client.x()) / width, 1.0 - double(client.y()) / height));
}

// An ellipse is drawn with a rubber band whose loop does not return until the button is released.
// Sending the release after the press from here would come too late, as control would still be
// inside that loop.
TEST_F(RedlineWindow, AnEllipseSpansThePressedAndReleasedPixels)
{
    m_host->m_kernel->SetTool(LcOpKernelTool::eREDLINE_ELLIPSE, nullptr);
    const QPoint origin = m_host->m_window->ClientToScreen(QPoint(0, 0));
    const QPoint press(70, 60), release(230, 180);
    const QImage before = Screenshot("before.png");
    ASSERT_FALSE(before.isNull()) << "import could not take a screenshot";

    auto at = [&](const char *verb, const QPoint &p) {
        return std::vector<std::string>{"xdotool", verb, "--sync", std::to_string(origin.x() + p.x()),
                                        std::to_string(origin.y() + p.y())};
    };
    // The press starts the rubber band, which follows the pointer in a loop
    // of its own: the drag and release are sent from inside that loop, once
    // the band holds the pointer.
    int sent = 0;
    QTimer drag;
    drag.setInterval(0);
    QObject::connect(&drag, &QTimer::timeout, [&] {
        // The capture shows that the band is running. Before that the handler just waits for its
        // next turn; a release sent too early would not end the band.
        if (sent || !m_host->m_window->HasCapture())
            return;
        // Set before the programs run, so that a further firing cannot send the release twice. It
        // also explains a timeout below: 0 means the band never took the pointer, 1 means the
        // release brought no ellipse.
        sent = 1;
        drag.stop();
        EXPECT_EQ(viewertest::RunProgram(at("mousemove", release)), 0);
        EXPECT_EQ(viewertest::RunProgram({"xdotool", "mouseup", "1"}), 0);
    });
    drag.start();
    ASSERT_EQ(viewertest::RunProgram(at("mousemove", press)), 0);
    // Only queues the press. The band starts inside the `PumpUntil` below, which is also where the
    // timer fires.
    ASSERT_EQ(viewertest::RunProgram({"xdotool", "mousedown", "1"}), 0);
    ASSERT_TRUE(PumpUntil([&] { return RedlineCount() == 1; })) << "sent " << sent;
    drag.stop();
    PumpUntil([] { return false; }, 200);

    ASSERT_EQ(RedlineCount(), 1);
    auto *ellipse = dynamic_cast<const LcOpRedlineEllipse *>(Element()->m_redlines[0]);
    ASSERT_NE(ellipse, nullptr);
    const LcNvCamera camera = m_host->m_viewer->GetAspectMappedCamera();
    const LcLPos2f a = ClientToCamera(camera, press, kWidth, kHeight);
    const LcLPos2f b = ClientToCamera(camera, release, kWidth, kHeight);
    EXPECT_NEAR(ellipse->GetStart()[0], a[0], 1e-9);
    EXPECT_NEAR(ellipse->GetStart()[1], a[1], 1e-9);
    EXPECT_NEAR(ellipse->GetEnd()[0], b[0], 1e-9);
    EXPECT_NEAR(ellipse->GetEnd()[1], b[1], 1e-9);

    // Red where the ellipse meets the sides of its box, none at its centre.
    m_host->m_window->InvalidateRect();
    PumpUntil([] { return false; }, 200);
    const QImage after = Screenshot("after.png");
    ASSERT_FALSE(after.isNull());
    // For these points the centre is (150, 120), and the ellipse touches its box at (70, 120),
    // (230, 120), (150, 60) and (150, 180).
    const QPoint centre = (press + release) / 2;
    const QPoint sides[] = {{press.x(), centre.y()},
                            {release.x(), centre.y()},
                            {centre.x(), press.y()},
                            {centre.x(), release.y()}};
    for (const QPoint &side : sides) {
        EXPECT_EQ(RedAround(before, origin + side), 0) << side.x() << "," << side.y();
        EXPECT_GT(RedAround(after, origin + side), 0) << side.x() << "," << side.y();
    }
    // The half axes are 80 and 60. For the corner check, the sampled pixel nearest the centre is
    // (77, 67), where (73 / 80)² + (53 / 60)² is about 1.61; as that is above 1, the whole square
    // lies outside the outline. Red there would mean that a rectangle was drawn.
    EXPECT_EQ(RedAround(after, origin + centre), 0);
    // A corner of the box lies outside the ellipse.
    EXPECT_EQ(RedAround(after, origin + press + QPoint(4, 4)), 0);
}

TEST_F(RedlineWindow, AClickInTextModeAsksForTheTextAndWritesItAtThePixel)
{
    m_host->m_kernel->SetTool(LcOpKernelTool::eREDLINE_TEXT, nullptr);
    const QPoint origin = m_host->m_window->ClientToScreen(QPoint(0, 0));
    const QPoint click(90, 120);
    const QImage before = Screenshot("before.png");
    ASSERT_FALSE(before.isNull()) << "import could not take a screenshot";

    // Prepared before the click, because the box opens while the click is being handled and
    // `PumpUntil` does not get control back until it is closed.
    AnswerInputBox(QStringLiteral("Check"));
    ASSERT_EQ(
        viewertest::RunProgram({"xdotool", "mousemove", "--sync", std::to_string(origin.x() + click.x()),
                                std::to_string(origin.y() + click.y()), "click", "1"}),
        0);
    ASSERT_TRUE(PumpUntil([&] { return RedlineCount() == 1; }));
    PumpUntil([] { return false; }, 200);

    ASSERT_EQ(RedlineCount(), 1);
    auto *text = dynamic_cast<const LcOpRedlineText *>(Element()->m_redlines[0]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Text(text->GetText()), u"Check");
    const LcLPos2f anchor = ClientToCamera(m_host->m_viewer->GetAspectMappedCamera(), click, kWidth, kHeight);
    EXPECT_NEAR(text->GetPos2d()[0], anchor[0], 1e-9);
    EXPECT_NEAR(text->GetPos2d()[1], anchor[1], 1e-9);

    // The text shows in red beside the clicked pixel, and nowhere far from
    // it.
    m_host->m_window->InvalidateRect();
    PumpUntil([] { return false; }, 200);
    const QImage after = Screenshot("after.png");
    ASSERT_FALSE(after.isNull());
    // Takes a client rectangle and shifts it to screen pixels. `QRect::bottom` and `right` name
    // the last row and column inside the rectangle, so the loops run up to and including them.
    auto redIn = [&](const QImage &image, const QRect &client) {
        int red = 0;
        for (int y = client.top(); y <= client.bottom(); ++y)
            for (int x = client.left(); x <= client.right(); ++x) {
                const QRgb p = image.pixel(origin + QPoint(x, y));
                red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
            }
        return red;
    };
    // With the click at (90, 120) this covers x 86 to 165 and y 96 to 127, leaving room for the
    // text to rise above the pixel. The areas further right, from x = 210, and further down, from
    // y = 160, must stay free of red.
    const QRect beside(click.x() - 4, click.y() - 24, 80, 32);
    EXPECT_EQ(redIn(before, beside), 0);
    EXPECT_GT(redIn(after, beside), 10);
    EXPECT_EQ(redIn(after, QRect(click.x() + 120, click.y() - 24, 60, 32)), 0);
    EXPECT_EQ(redIn(after, QRect(click.x() - 4, click.y() + 40, 80, 40)), 0);
}

// Gives an empty vector when the file cannot be opened, so callers must check for that before
// comparing; two missing files would otherwise count as equal.
std::vector<unsigned char> FileBytes(const std::string &path)
{
    std::vector<unsigned char> bytes;
    if (FILE *file = std::fopen(path.c_str(), "rb")) {
        unsigned char block[4096];
        size_t n = 0;
        while ((n = std::fread(block, 1, sizeof block, file)) > 0)
            bytes.insert(bytes.end(), block, block + n);
        std::fclose(file);
    }
    return bytes;
}

TEST_F(RedlineWindow, ADocumentSavedWithRedlinesReadsBackTheSameWhateverTheUndoHistory)
{
    LcOmWin32KernelEx *kernel = m_host->m_kernel.get();
    LcOpKernelViewer *viewer = m_host->m_viewer.get();
    auto *tool = dynamic_cast<LcOmWin32RedlineTool *>(kernel->EditRedlineTool());
    ASSERT_NE(tool, nullptr);
    kernel->SetTool(LcOpKernelTool::eREDLINE_LINE, nullptr);
    // The coordinates are sums of powers of two, which binary floating point holds exactly. They
    // come back from the file without rounding, so the exact comparison at the end is fair.
    tool->AddRedline(viewer, new LcOpRedlineLine(LcLPos2f(-0.5, -0.25), LcLPos2f(0.25, 0.5)));
    tool->AddRedline(viewer, new LcOpRedlineEllipse(LcLPos2f(-0.125, -0.125), LcLPos2f(0.375, 0.25)));
    tool->AddRedline(viewer, new LcOpRedlineText(reinterpret_cast<const unsigned short *>(u"Check"),
                                                 LcLPos2f(0.0625, -0.5)));
    const std::vector<std::string> drawn = Describe(Element());
    ASSERT_EQ(drawn.size(), 3u);
    // Moving away keeps them in a saved view of their own.
    {
        LcNvViewPoint view = *kernel->GetCurrentView();
        LcNvCamera camera = view.GetCamera();
        camera.SetPosition(camera.GetPosition() + LcLVec3f(5.0f, 0.0f, 0.0f));
        view.SetCamera(camera);
        LcOpAutoLock lock(LcOpCurrentViewElement::GetClass(), kernel, 0);
        LcOpCurrentViewElement::Edit(kernel, lock)->SetViewPoint(&view);
    }
    // The move has emptied the redline element, so the three redlines now exist only in the saved
    // view.
    ASSERT_EQ(RedlineCount(), 0);
    // A redline no saved view holds yet.
    tool->AddRedline(viewer, new LcOpRedlineLine(LcLPos2f(0.0, 0.0), LcLPos2f(0.5, 0.0)));
    ASSERT_EQ(RedlineCount(), 1);

    const std::string first = m_folder.Path() + "/first.tkd";
    const std::string second = m_folder.Path() + "/second.tkd";
    // `SaveFile` reports success with 1, while `LoadFile` below does so with 0. The `QString`
    // holding the path is a temporary that lives until the call has ended, so its `utf16` pointer
    // is good for exactly that long.
    ASSERT_EQ(kernel->SaveFile(
                  reinterpret_cast<const unsigned short *>(QString::fromStdString(first).utf16()), nullptr),
              1);
    // Undo and redo the last redline: the document does not change.
    EXPECT_EQ(kernel->Undo(), 1);
    EXPECT_EQ(RedlineCount(), 0);
    EXPECT_EQ(kernel->Redo(), 1);
    EXPECT_EQ(RedlineCount(), 1);
    ASSERT_EQ(kernel->SaveFile(
                  reinterpret_cast<const unsigned short *>(QString::fromStdString(second).utf16()), nullptr),
              1);
    const std::vector<unsigned char> bytes = FileBytes(second);
    // Checked first, because two unreadable files would both give empty vectors and compare as
    // equal.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(FileBytes(first), bytes);
    // A fresh kernel with no viewer and no tools, so everything found in it must come from the
    // file.
    LcOmWin32KernelEx again;
    ASSERT_EQ(again.LoadFile(reinterpret_cast<const unsigned short *>(QString::fromStdString(second).utf16()),
                             nullptr),
              0);
    // The shown redlines are scratch: their element never goes into a
    // document.
    EXPECT_EQ(again.GetElement(LcOpRedlineElement::GetClassIndex()), nullptr);
    auto *views =
        dynamic_cast<const LcOpSavedViewsElement *>(again.GetElement(LcOpSavedViewsElement::GetClassIndex()));
    ASSERT_NE(views, nullptr);
    // One view and not two: the line drawn after the move was in no saved view when the file was
    // written, so it is not expected in the document.
    ASSERT_EQ(views->GetChildren().Size(), 1);
    auto *kept = dynamic_cast<const LcOpView *>(views->GetChildren()[0]);
    ASSERT_NE(kept, nullptr);
    // Compares the loaded redlines with the description made before the move, which covers the
    // whole path from the element to the saved view to the file and back.
    EXPECT_EQ(Describe(kept->GetRedlines()), drawn);
}

} // namespace
