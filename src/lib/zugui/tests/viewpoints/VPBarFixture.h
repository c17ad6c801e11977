// The saved viewpoints bar tests' host: a document showing a cube with its
// headless viewer, the desktop test window, and the bar docked in it; the
// element's and the tree's shapes as text, saved views made by name, and
// mouse events on the tree.
#pragma once

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include "../TestQtApplication.h"
#include "../desktop/DesktopTestHost.h"
#include "../kernel/Win32KernelFixture.h"
#include "../offscreen/OffscreenTestSupport.h"
#include "doc/LcOmDoc.h"
#include "driver/LcNvNavigator.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "kernelex/LcOpViewWatcher.h"
#include "standard/LcOpCurrentAnimationElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmBasicString.h"
#include "text/LcOmImageList.h"
#include "viewpoints/LcOmVPBarSite.h"
#include "viewpoints/LcOmVPDialogBar.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpCutView.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"
#include "../DisplayWait.h"

namespace vpbartest
{


using CubeDoc = offscreentest::CubeKernelOf<LcOmDoc>;

// A role of the tests' own by which an item is known again: an item made
// anew lacks it.
constexpr int kMark = Qt::UserRole + 77;

// A path holds one child index per level, starting below the root: P({}) is the root itself and
// P({1, 0}) is the first child of the second top-level view.
inline LcUInt32Vector P(std::initializer_list<int> entries)
{
    LcUInt32Vector path;
    for (int e : entries)
        path.PushBack(e);
    return path;
}

inline std::string Utf8(const unsigned short *text)
{
    // A null name becomes an empty string. No length is passed, so the text must end with a zero.
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)).toStdString() : std::string();
}

inline void SetName(LcOpSavedView *view, const std::string &name)
{
    LcUWideStringBuffer wide;
    wide.SetFromUTF8String(name.c_str());
    view->SetName(wide.GetString());
}

// The element's tree as text: name, image index and children in brackets.
inline std::string Shape(const LcOpSavedView *view)
{
    std::string out =
        Utf8(view->GetName()) + ":" + std::to_string(int(LcOpViewWatcher::GetIconMapping(view)));
    // The group check comes before the static cast, which would not notice a view of another kind.
    if (view->IsGroupView()) {
        const auto *group = static_cast<const LcOpGroupView *>(view);
        // An empty group gets no brackets and so differs from a plain view only by its image
        // index.
        if (group->GetNumChildren() > 0) {
            out += "(";
            for (int i = 0; i < group->GetNumChildren(); ++i)
                out += (i ? "," : "") + Shape(group->GetChild(i));
            out += ")";
        }
    }
    return out;
}

// The tree's items in the same form.
inline std::string Shape(QTreeWidgetItem *item)
{
    // Has to stay in step with the overload above, since the element and the tree can be compared
    // as text only while both use the same form, such as "name:image(child:image,child:image)".
    std::string out = item->text(0).toStdString() + ":" + std::to_string(LcOmVPDialogBar::GetItemImage(item));
    if (item->childCount() > 0) {
        out += "(";
        for (int i = 0; i < item->childCount(); ++i)
            out += (i ? "," : "") + Shape(item->child(i));
        out += ")";
    }
    return out;
}

// The fixture is also the bar's site: it hands the bar its document and records the commands the
// bar sends, without carrying them out.
class VPBarTest : public ::testing::Test, public LcOmVPBarSite
{
public:
    void SetUp() override
    {
        TestQtApplication();
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        LcOmBasicString::Initialise();
        m_doc = std::make_unique<CubeDoc>();
        m_doc->Show(modeltest::MakeBoxModel(u"cube", LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1),
                                            LcLVec3f(0.9, 0.3, 0.1)));
        m_viewer = std::make_unique<kerneltest::HeadlessViewer>(m_doc.get());
        // The document's main viewer, whose navigator follows its view.
        m_doc->SetViewer(m_viewer.get());
        m_frame = std::make_unique<desktoptest::MainWindow>(m_doc.get());
        m_frame->resize(500, 500);
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp. The bar goes before the frame it was created in,
        // because a Qt parent deletes its children and m_bar would then delete the bar again.
        m_bar.reset();
        m_frame.reset();
        // The document holds a plain pointer to the viewer, so it is cleared before the viewer is
        // destroyed.
        m_doc->SetViewer(nullptr);
        m_viewer.reset();
        m_doc.reset();
        LcOmBasicString::Terminate();
        LcOmWin32KernelEx::Terminate();
        TkEndViewing();
    }

    LcOmDoc *GetActiveDocument() override { return m_doc.get(); }
    void SendCommand(unsigned id) override { m_commands.push_back(id); }

    // The bar created as the frame creates it, docked right, shown and
    // bound to the document.
    void MakeBar() { MakeBarOf(std::make_unique<LcOmVPDialogBar>()); }
    // Takes the finished bar so that a test can pass one of a derived class. An ASSERT that fails
    // here leaves this function but not the test that called it.
    void MakeBarOf(std::unique_ptr<LcOmVPDialogBar> bar)
    {
        m_bar = std::move(bar);
        // The site is set before Create and Init, so it is in place for anything the bar asks of
        // it while it is being set up.
        m_bar->SetSite(this);
        ASSERT_EQ(m_bar->Create("Viewpoints", m_frame.get(), QSize(177, 400), 1, 0, 59408, 0), 1);
        m_frame->addDockWidget(Qt::RightDockWidgetArea, m_bar.get());
        m_frame->show();
        ASSERT_TRUE(displaywait::Exposed(m_frame.get()));
        ASSERT_EQ(m_bar->Init(m_doc.get()), 1);
        ASSERT_NE(m_bar->GetTree(), nullptr);
    }

    const LcOpFolderView *Root() const
    {
        const LcOpSavedViewsElement *element = LcOpSavedViewsElement::Get(m_doc.get());
        // Null while the document has no saved views element, which Insert and ElementShape allow
        // for.
        return element ? &element->Get() : nullptr;
    }
    LcOpSavedView *At(const LcUInt32Vector &path) const
    {
        // The const_cast lets tests edit a stored view in place, bypassing the element's own
        // insert, delete and replace calls. The saved views must exist, because the root is used
        // without a check.
        return const_cast<LcOpSavedView *>(Root()->GetChild(path));
    }
    const LcOpGroupView *Group(const LcUInt32Vector &path) const
    {
        // An empty path means the root. Any other path must lead to a group, since the static cast
        // does not check it.
        return path.Size() ? static_cast<const LcOpGroupView *>(At(path)) : Root();
    }

    // A view looking from (0, 0, z) at the cube's centre.
    LcOpView *View(const std::string &name, double z, bool orthographic = false)
    {
        auto *view = new LcOpView;
        *view->EditViewPoint() = *m_doc->GetCurrentView();
        LcNvCamera *camera = view->EditViewPoint()->EditCamera();
        // Tests compare against (0.5, 0.25, z), and a different z for each view shows which one
        // was recalled.
        camera->SetPosition(LcLPos3f(0.5, 0.25, z));
        // Comes after the position is set, because the direction towards the centre depends on
        // where the camera stands.
        camera->PointAt(LcLPos3f(0, 0, 0));
        if (orthographic)
            camera->SetProjection(LcNvCamera::eORTHOGRAPHIC);
        SetName(view, name);
        return view;
    }
    template <class Group>
    Group *Holding(const std::string &name, std::vector<LcOpSavedView *> children)
    {
        auto *group = new Group;
        SetName(group, name);
        // The order of the vector becomes the child index, so the first entry is reached by a path
        // ending in 0.
        for (LcOpSavedView *child : children)
            group->AddChild(child);
        return group;
    }
    LcOpCutView *Cut(const std::string &name)
    {
        auto *cut = new LcOpCutView;
        SetName(cut, name);
        return cut;
    }
    void Insert(const LcUInt32Vector &group, int index, LcOpSavedView *view)
    {
        // The first insertion may find no root yet and then passes null for the group.
        ASSERT_EQ(
            LcOpSavedViewsElement::InsertView(m_doc.get(), Root() ? Group(group) : nullptr, index, view), 1);
    }

    void DoInsert(const LcUInt32Vector &group, int index, LcOpSavedView *view) { Insert(group, index, view); }
    void DoDelete(const LcUInt32Vector &group, int index)
    {
        ASSERT_EQ(LcOpSavedViewsElement::DeleteView(m_doc.get(), Group(group), index), 1);
    }
    void DoReplace(const LcUInt32Vector &group, int index, LcOpSavedView *view)
    {
        ASSERT_EQ(LcOpSavedViewsElement::ReplaceView(m_doc.get(), Group(group), index, view), 1);
    }
    // A move the element may refuse (into the view itself, or to where it
    // stands already).
    void DoMove(const LcUInt32Vector &view, const LcUInt32Vector &group, int index)
    {
        // The result is not checked, because a refused move is a valid outcome here. The test
        // looks at the shape afterwards.
        LcOpSavedViewsElement::MoveView(m_doc.get(), Group(group), index, At(view));
    }
    LcOpSavedView *Renamed(const LcUInt32Vector &path, const char *name)
    {
        // Works on a copy, so the stored view keeps its name until the copy is put in its place,
        // for example with DoReplace.
        LcOpSavedView *copy = At(path)->Copy();
        SetName(copy, name);
        return copy;
    }

    void DeleteViews()
    {
        // The lock has to be held before the deletion, which takes it as an argument, and it is
        // released when the function ends.
        LcOpAutoLock lock(LcOpSavedViewsElement::GetClass(), m_doc.get(), 0);
        LcOpSavedViewsElement::Delete(m_doc.get(), lock);
    }
    // The saved views a, f (f1, f2), w (w1, w2, w3 and a cut c), o
    // (orthographic), e (an empty folder).
    void Fill()
    {
        Insert(P({}), 0, View("a", 4.0));
        Insert(P({}), 1, Holding<LcOpFolderView>("f", {View("f1", 5.0), View("f2", 6.0)}));
        Insert(P({}), 2,
               Holding<LcOpAnimView>("w", {View("w1", 7.0), View("w2", 8.0), Cut("c"), View("w3", 9.0)}));
        Insert(P({}), 3, View("o", 10.0, true));
        Insert(P({}), 4, new LcOpFolderView);
        // The empty folder gets its name after insertion, directly on the stored view, while the
        // other views are named beforehand.
        SetName(At(P({4})), "e");
    }

    std::string ElementShape() const
    {
        std::string out;
        const LcOpFolderView *root = Root();
        // The root itself is left out and its children are separated by spaces. Without an element
        // the result is empty, like that of a tree without items.
        for (int i = 0; root && i < root->GetNumChildren(); ++i)
            out += (i ? " " : "") + Shape(root->GetChild(i));
        return out;
    }
    std::string TreeShape() const
    {
        std::string out;
        LcOmVPTreeCtrl *tree = m_bar->GetTree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out += (i ? " " : "") + Shape(tree->topLevelItem(i));
        return out;
    }

    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at)
    {
        // An item view receives its mouse events on the viewport, so positions are in the
        // viewport's coordinates, the same ones LabelPoint returns.
        QWidget *viewport = m_bar->GetTree()->viewport();
        QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, buttons,
                          Qt::NoModifier);
        // Delivered directly and not queued, so the handlers have run by the time this returns and
        // the event can live on the stack.
        QApplication::sendEvent(viewport, &event);
    }
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonPress, button, button, at);
        // On release the button is named as the cause but no longer counts among those held down,
        // as in a real click.
        Mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, at);
    }
    // On the item's text.
    QPoint LabelPoint(const LcUInt32Vector &path)
    {
        QTreeWidgetItem *item = m_bar->GetItem(path);
        // Does not stop the function, so a wrong path is reported here before the rectangle is
        // asked for.
        EXPECT_NE(item, nullptr);
        const QRect r = m_bar->GetTree()->visualItemRect(item);
        return QPoint(r.left() + 22, r.center().y());
    }

    // Camera positions as numbers, which the tests compare exactly: a
    // recall copies the saved camera.
    static std::array<double, 3> Xyz(const LcLPos3f &p) { return {double(p[0]), double(p[1]), double(p[2])}; }
    std::array<double, 3> NavigatorEye() const
    {
        return Xyz(m_viewer->GetNavigator()->GetViewPoint().GetCamera().GetPosition());
    }
    static std::array<double, 3> EyeOf(const LcOpSavedView *view)
    {
        // The view must be a plain view: the cast gives null for folders and cuts, and its result
        // is used at once.
        return Xyz(dynamic_cast<const LcOpView *>(view)->GetViewPoint().GetCamera().GetPosition());
    }
    const LcOpSavedView *Current() const { return m_doc->GetCurrentSavedView(); }

    std::unique_ptr<CubeDoc> m_doc;
    std::unique_ptr<kerneltest::HeadlessViewer> m_viewer;
    std::unique_ptr<desktoptest::MainWindow> m_frame;
    std::unique_ptr<LcOmVPDialogBar> m_bar;
    std::vector<unsigned> m_commands;
};

// A watcher that writes the animation status as a player would.
class Player : public LcOpStateWatcher
{
public:
    explicit Player(LcOpState *state) { BeginNoWatch(state); }
    void Write(LcOpAnimationStatus *status, const std::function<void(LcOpAnimationStatus *)> &change)
    {
        // If the write cannot begin, the function returns here, and neither the change nor
        // EndWrite runs.
        ASSERT_EQ(BeginWrite(status), 1);
        change(status);
        EndWrite(1);
    }
    // Empty because the class exists to write the status and has no need to react to changes.
    void Notify(unsigned, Access) override {}
};


} // namespace vpbartest
