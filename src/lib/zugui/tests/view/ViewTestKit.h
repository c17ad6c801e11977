// Pieces of the review view tests: a frame that holds a view and records
// what the view tells it (status panes, render progress, timing and memory
// panes), with a menu bar holding the commands of the dynamic sub-menus and
// a router over the view; and a published plant with saved views written
// by the project's own writer.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../TestQtApplication.h"
#include "../viewer/ViewerTestSupport.h"
#include "cmd/LcOmCmdRouter.h"
#include "cull/LcOcRenderTravCullData.h"
#include "doc/LcOmDoc.h"
#include "driver/LcNvNavDriver.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "scene/LcOpSceneProps.h"
#include "text/LcOmBasicString.h"
#include "view/LcOmCmdTarget.h"
#include "view/LcOmView.h"
#include "view/LcOmViewFrame.h"
#include "view/LcOmViewViewer.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"

namespace viewtest
{

// One saved view of the plant: a plain view looking from a compass bearing
// (degrees about the up axis), or a folder.
struct SavedViewEntry
{
    std::string name;
    bool folder = false;
    double bearing = 0.0;
};

inline std::u16string U16(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

inline const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

// A camera that looks at the middle of box from a bearing, from above.
inline LcNvCamera FramingCamera(const LcLBox3f &box, double bearing)
{
    const LcLPos3f &a = box.GetMin();
    const LcLPos3f &b = box.GetMax();
    const LcLPos3f centre((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
    const double radius = (b - a).Length() / 2;
    const double t = bearing * M_PI / 180.0;
    LcNvCamera camera;
    camera.SetPosition(centre + LcLVec3f(-0.62 * std::cos(t) + 0.78 * std::sin(t),
                                         -0.78 * std::cos(t) - 0.62 * std::sin(t), 0.55) *
                                    (1.7 * radius));
    camera.PointAt(centre);
    camera.AlignUp(LcLVec3f(0, 0, 1));
    camera.SetHeightField(45.0 * M_PI / 180.0);
    camera.SetAspectRatio(1.6);
    camera.SetNear(0.01 * radius);
    camera.SetFar(4.0 * radius);
    return camera;
}

// Writes a published plant of about triangles triangles with the saved
// views given to path; "" on success, else the reason.
inline std::string WriteReview(const std::string &path, std::uint64_t triangles,
                               const std::vector<SavedViewEntry> &views)
{
    TkPlantBuilder builder;
    LcOaPartition *root = builder.Build(triangles);
    LcOpTkdDocument document;
    document.SetPartition(root);
    root->Unref();
    if (root->Update() != 1)
        return "the plant's partition could not be built";
    LcOpSceneProps &props = document.EditSceneProps();
    const LcLBox3f box = root->GetBoundingBox();
    LcOpAnonView opening;
    opening.EditViewPoint()->SetCamera(FramingCamera(box, 0.0));
    opening.EditViewPoint()->SetParadigm(LcNvViewPoint::eEXAMINE);
    props.SetCurrentView(opening);
    props.SetBackgroundColor(LcLVec3f(0.10, 0.12, 0.16));
    for (const SavedViewEntry &entry : views) {
        LcOpSavedView *made;
        if (entry.folder) {
            made = new LcOpFolderView();
        } else {
            auto *view = new LcOpView();
            view->EditViewPoint()->SetCamera(FramingCamera(box, entry.bearing));
            view->EditViewPoint()->SetParadigm(LcNvViewPoint::eEXAMINE);
            made = view;
        }
        const std::u16string name = U16(entry.name);
        made->SetName(W(name));
        props.EditSavedViews()->AddChild(made);
    }
    const std::u16string name = U16(path);
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    if (writer.Save(W(name), &document, nullptr) != LcOpTkdWriter::eSAVED)
        return "the writer failed";
    return "";
}

// A main frame as the view sees it: every report kept.
class TestFrame : public QMainWindow, public LcOmViewFrame
{
public:
    struct Progress
    {
        int state;
        double fraction;
        int immediate;
    };

    // view: the frame's view (taken over); none makes a plain one.
    explicit TestFrame(LcOmDoc *document, LcOmView *view = nullptr)
    {
        m_view = view ? view : new LcOmView(document);
        m_view->setParent(this);
        setCentralWidget(m_view);
        // The menus that hold the dynamic sub-menus, each behind one item
        // of its own command, as the frame's menus have them.
        m_view_menu = menuBar()->addMenu(QStringLiteral("View"));
        m_saved_views = m_view_menu->addMenu(QStringLiteral("Viewpoints"));
        Bind(m_saved_views, LcOmCmdTarget::eID_VP_ADD, "Add viewpoint");
        QMenu *tools = menuBar()->addMenu(QStringLiteral("Tools"));
        m_hyperlinks = tools->addMenu(QStringLiteral("Hyperlinks"));
        Bind(m_hyperlinks, LcOmCmdTarget::eID_EDIT_HYPERLINKS, "Edit hyperlinks");
        m_sets = tools->addMenu(QStringLiteral("Selection sets"));
        Bind(m_sets, LcOmCmdTarget::eID_ADD_SELECTION_SET, "Add selection set");
        m_router.SetChain({m_view});
    }
    ~TestFrame() override { m_router.SetChain({}); }

    QAction *Bind(QMenu *menu, unsigned id, const char *text)
    {
        QAction *action = menu->addAction(QString::fromUtf8(text));
        m_router.AddAction(id, action);
        return action;
    }

    void SetStatusPaneText(int pane, const QString &text) override { m_pane_texts.emplace_back(pane, text); }
    void SetRenderProgress(int state, double fraction, int immediate) override
    {
        m_progress.push_back({state, fraction, immediate});
    }
    void DrawPaneFps(double fps) override { m_fps.push_back(fps); }
    void DrawPaneTime(double seconds) override { m_times.push_back(seconds); }
    void DrawPaneRate(double rate) override { m_rates.push_back(rate); }
    void DrawPaneMem(int force) override { m_mem.push_back(force); }
    QWidget *GetMenuRoot() override { return menuBar(); }
    LcOmCmdRouter *GetCmdRouter() override { return &m_router; }

    LcOmView *View() const { return m_view; }
    LcOmCmdRouter &Router() { return m_router; }

    // The items of menu other than its own command, as (id, text).
    static std::vector<std::pair<unsigned, QString>> Items(const QMenu *menu, unsigned own)
    {
        std::vector<std::pair<unsigned, QString>> items;
        for (QAction *action : menu->actions()) {
            const unsigned id = action->data().toUInt();
            if (id != own)
                items.emplace_back(id, action->text());
        }
        return items;
    }

    QMenu *m_view_menu = nullptr;
    QMenu *m_saved_views = nullptr;
    QMenu *m_hyperlinks = nullptr;
    QMenu *m_sets = nullptr;
    std::vector<std::pair<int, QString>> m_pane_texts;
    std::vector<Progress> m_progress;
    std::vector<double> m_fps, m_times, m_rates;
    std::vector<int> m_mem;

private:
    LcOmView *m_view;
    LcOmCmdRouter m_router;
};

// Starts what a viewing program starts, the viewer's components and the
// view's; makes the documents of a test in a private folder.
class ViewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestQtApplication();
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        LcOmBasicString::Initialise();
        LcOmView::Initialise();
        ASSERT_FALSE(m_folder.Path().empty());
    }
    void TearDown() override
    {
        m_frame.reset();
        m_document.reset();
        LcOmView::Terminate();
        LcOmBasicString::Terminate();
        LcOmWin32KernelEx::Terminate();
        TkEndViewing();
    }

    // A document with the review at path loaded ("" for an empty one), in a
    // frame of the size given, shown, with the view created and updated.
    // make: makes the frame's view over the document; none makes a plain one.
    using ViewMaker = std::function<LcOmView *(LcOmDoc *)>;
    void Open(const std::string &path, int width = 800, int height = 600, const ViewMaker &make = nullptr)
    {
        m_document = std::make_unique<LcOmDoc>();
        if (!path.empty()) {
            const std::u16string name = U16(path);
            ASSERT_EQ(m_document->LoadFile(W(name), nullptr), 0) << path;
        }
        m_frame = std::make_unique<TestFrame>(m_document.get(), make ? make(m_document.get()) : nullptr);
        m_frame->resize(width, height);
        m_frame->show();
        ASSERT_EQ(View()->OnCreate(), 0);
        View()->OnInitialUpdate();
        Settle();
    }
    // A review of the plant with the views given, opened.
    void OpenReview(const std::vector<SavedViewEntry> &views, std::uint64_t triangles = 2000,
                    const ViewMaker &make = nullptr)
    {
        const std::string path = m_folder.Path() + "/plant.tkd";
        ASSERT_EQ(WriteReview(path, triangles, views), "");
        Open(path, 800, 600, make);
    }
    // Lets the window system and Qt deliver what is queued.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    LcOmView *View() const { return m_frame->View(); }
    LcOmViewViewer *Viewer() const { return View()->GetViewer(); }
    LcOmCmdTarget &Target() const { return View()->EditNavTarget(); }
    LcNvNavDriver *Nav() const { return Target().GetNavigator(); }

    viewertest::ScratchFolder m_folder;
    std::unique_ptr<LcOmDoc> m_document;
    std::unique_ptr<TestFrame> m_frame;
};

} // namespace viewtest
