// The view and the saved-viewpoints menu on a real control: documents
// written by the project's writer opened through the control's SRC, the
// menu built from the state object's saved views, saved views applied,
// the viewpoint set and read through automation, and an address opened
// from a loopback HTTP server.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPrinter>

#include "AmberlyTestKit.h"
#include "LcAmDoc.h"
#include "LcAmSavedViewsMenu.h"
#include "LcAmView.h"
#include "control/tkControl.h"
#include "variant/LcAuBstr.h"
#include "window/LcOmWindow.h"
#include "LoopbackHttpServer.h"

namespace
{

using amberlytest::ViewSpec;

void ProcessEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// "name=id" for entries, "name*=id" for checked (animation) entries,
// "name{...}" for sub-menus, separated by ';'.
std::string Describe(const QMenu *menu)
{
    std::string out;
    for (QAction *a : menu->actions()) {
        if (!out.empty())
            out += ";";
        out += a->text().toStdString();
        if (a->menu())
            out += "{" + Describe(a->menu()) + "}";
        else
            out += std::string(a->isChecked() ? "*" : "") + "=" + std::to_string(a->data().toInt());
    }
    return out;
}

// A view of a real control in a window of its own, with a document.
class ViewOnControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(amberlytest::StartDisplay());
        m_doc = new LcAmDoc(nullptr);
        m_view = new LcAmView(m_doc, nullptr);
        m_view->resize(480, 320);
        ASSERT_TRUE(m_view->Create());
        m_view->show();
        ProcessEvents();
        // The test sees each event before the view's own handling.
        auto viewsOwn = m_view->GetControl().m_on_file_open;
        m_view->GetControl().m_on_file_open = [this, viewsOwn] {
            ++m_opened;
            m_on_open();
            viewsOwn();
        };
        m_views_own_error = m_view->GetControl().m_on_file_error;
        m_view->GetControl().m_on_file_error = [this](int code) { m_errors.push_back(code); };
    }
    void TearDown() override
    {
        delete m_view;
        if (m_doc)
            m_doc->Release();
        ProcessEvents();
    }

    // Opens a document as the view does after the document took its path.
    void Open(const std::string &path)
    {
        m_doc->SetPathName(QString::fromStdString(path), QString());
        m_view->OnUpdate();
        ProcessEvents();
    }

    LcAmDoc *m_doc = nullptr;
    LcAmView *m_view = nullptr;
    int m_opened = 0;
    std::function<void()> m_on_open = [] {};
    std::vector<int> m_errors;
    // The view's own handling of the file-error event, which tests take
    // over.
    std::function<void(int)> m_views_own_error;
    amberlytest::Scratch m_folder;
};

TEST_F(ViewOnControl, FoldersBecomeSubMenusCutViewsAreLeftOutAndIdsRunOn)
{
    const std::vector<ViewSpec> views = {
        {ViewSpec::eView, "North", {}, 0},
        {ViewSpec::eFolder,
         "Area 1",
         {{ViewSpec::eView, "Pump", {}, 90},
          {ViewSpec::eCut, "Section", {}},
          {ViewSpec::eFolder, "Empty", {}},
          {ViewSpec::eAnimation, "Walkround", {{ViewSpec::eView, "Key 1", {}, 45}}}}},
        {ViewSpec::eView, "South", {}, 180},
    };
    const std::string path = m_folder / "views.tkd";
    ASSERT_EQ(amberlytest::WriteReview(path, 2000, views), "");
    Open(path);
    ASSERT_EQ(m_opened, 1);
    LcAmDispatch state = m_view->GetControl().GetState();
    ASSERT_TRUE(state);

    QMenu menu;
    std::vector<LcAmDispatch> entries;
    ASSERT_TRUE(LcAmSavedViewsMenu::Build(state, &menu, &entries));
    EXPECT_EQ(Describe(&menu), "North=40000;Area 1{Pump=40001;Empty{};Walkround*=40002};South=40003");
    ASSERT_EQ(entries.size(), 4u);
    std::string kinds;
    for (const LcAmDispatch &e : entries) {
        std::string name, kind;
        ASSERT_TRUE(e.GetText("name", &name));
        ASSERT_TRUE(e.GetText("ObjectName", &kind));
        kinds += name + ":" + kind + ";";
    }
    EXPECT_EQ(kinds, "North:tkOpView;Pump:tkOpView;Walkround:tkOpAnimView;South:tkOpView;");

    // Building again replaces the list.
    QMenu again;
    ASSERT_TRUE(LcAmSavedViewsMenu::Build(state, &again, &entries));
    EXPECT_EQ(entries.size(), 4u);
}

TEST_F(ViewOnControl, MoreThanTenThousandAndOneViewsEndWithAnInertEntry)
{
    std::vector<ViewSpec> many;
    for (int i = 0; i < 10003; ++i)
        many.push_back({ViewSpec::eView, "v" + std::to_string(i), {}, 0});
    const std::string path = m_folder / "many.tkd";
    ASSERT_EQ(amberlytest::WriteReview(path, 200, many), "");
    Open(path);
    ASSERT_EQ(m_opened, 1);
    QMenu menu;
    std::vector<LcAmDispatch> entries;
    ASSERT_TRUE(LcAmSavedViewsMenu::Build(m_view->GetControl().GetState(), &menu, &entries));
    const QList<QAction *> actions = menu.actions();
    // Ids 40000 to 50000, then "..." with 50001; the rest is left out.
    ASSERT_EQ(actions.size(), 10002);
    EXPECT_EQ(entries.size(), 10001u);
    EXPECT_EQ(actions[0]->data().toInt(), 40000);
    EXPECT_EQ(actions[10000]->data().toInt(), 50000);
    EXPECT_EQ(actions[10000]->text(), QStringLiteral("v10000"));
    EXPECT_EQ(actions[10001]->text(), QStringLiteral("..."));
    EXPECT_EQ(actions[10001]->data().toInt(), 50001);
}

TEST_F(ViewOnControl, ADocumentWithoutSavedViewsGivesNoEntries)
{
    const std::string path = m_folder / "plain.tkd";
    ASSERT_EQ(amberlytest::WriteReview(path, 2000), "");
    Open(path);
    ASSERT_EQ(m_opened, 1);
    QMenu menu;
    std::vector<LcAmDispatch> entries;
    ASSERT_TRUE(LcAmSavedViewsMenu::Build(m_view->GetControl().GetState(), &menu, &entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST_F(ViewOnControl, AfterAnOpenNothingChangesTheSelectionAndTheApplicationModeBecomesExamine)
{
    struct Case
    {
        LcNvViewPoint::Paradigm stored;
        int expected;
    } cases[] = {
        {LcNvViewPoint::eAPP, LcAmView::kParadigmExamine},
        {LcNvViewPoint::eWALK, LcAmView::kParadigmWalk},
        {LcNvViewPoint::eFLY, LcAmView::kParadigmFly},
    };
    int opened = 0;
    for (const Case &c : cases) {
        const std::string path = m_folder / ("mode" + std::to_string(c.stored) + ".tkd");
        ASSERT_EQ(amberlytest::WriteReview(path, 1000, {}, c.stored), "");
        // Before the view's handling the document's own mode is current.
        int seen = -1;
        m_on_open = [&] { seen = m_view->GetParadigm(); };
        auto &control = m_view->GetControl();
        Open(path);
        ASSERT_EQ(m_opened, ++opened);
        EXPECT_EQ(seen, c.stored);
        LcAuVariant behaviour;
        ASSERT_TRUE(
            LcAmDispatch(control.GetDispatch())
                .InvokeId(LcAmControl::kDispSelectionBehaviour, DISPATCH_PROPERTYGET, {}, &behaviour));
        EXPECT_EQ(behaviour.lVal, LcAmView::kSelectionNoChange);
        EXPECT_EQ(m_view->GetParadigm(), c.expected);
    }
}

TEST_F(ViewOnControl, NavigationCommandsSetModesAndPanShowsForBothPans)
{
    const std::string path = m_folder / "nav.tkd";
    ASSERT_EQ(amberlytest::WriteReview(path, 1000), "");
    Open(path);
    struct Case
    {
        int id;
        int mode;
    } cases[] = {{32782, 3},  {32774, 1}, {32775, 7}, {32778, 12}, {32779, 9},
                 {32785, 11}, {32780, 2}, {32783, 4}, {32784, 5}};
    for (const Case &c : cases) {
        ASSERT_TRUE(m_view->OnCommand(c.id));
        EXPECT_EQ(m_view->GetParadigm(), c.mode) << c.id;
        bool enabled = false, checked = false;
        ASSERT_TRUE(m_view->OnUpdateCommand(c.id, &enabled, &checked));
        EXPECT_TRUE(enabled);
        EXPECT_TRUE(checked) << c.id;
    }
    // Local panning shows the pan button checked too.
    m_view->SetParadigm(LcAmView::kParadigmPanLocal);
    bool enabled = false, checked = false;
    ASSERT_TRUE(m_view->OnUpdateCommand(32779, &enabled, &checked));
    EXPECT_TRUE(checked);
    ASSERT_TRUE(m_view->OnUpdateCommand(32780, &enabled, &checked));
    EXPECT_FALSE(checked);

    // Projections.
    ASSERT_TRUE(m_view->OnCommand(32792));
    EXPECT_EQ(m_view->GetProjection(), LcAmView::kProjectionOrthographic);
    ASSERT_TRUE(m_view->OnUpdateCommand(32792, &enabled, &checked));
    EXPECT_TRUE(checked);
    ASSERT_TRUE(m_view->OnCommand(32791));
    EXPECT_EQ(m_view->GetProjection(), LcAmView::kProjectionPerspective);

    // Without an animation applied the animation commands are disabled.
    for (int id : {32998, 32999, 33001}) {
        ASSERT_TRUE(m_view->OnUpdateCommand(id, &enabled, &checked));
        EXPECT_FALSE(enabled) << id;
    }
}

TEST_F(ViewOnControl, GravityAndAutoCrouchTurnCollisionDetectionOnButNotOff)
{
    const std::string path = m_folder / "walk.tkd";
    ASSERT_EQ(amberlytest::WriteReview(path, 1000, {}, LcNvViewPoint::eWALK), "");
    Open(path);
    LcAmDispatch walk =
        m_view->GetControl().GetState().GetObject("CurrentView").GetObject("ViewPoint").GetObject("Viewer");
    ASSERT_TRUE(walk);
    auto get = [&](const char *name) {
        bool v = false;
        EXPECT_TRUE(walk.GetBool(name, &v)) << name;
        return v;
    };
    for (int id : {33003, 33004}) {
        const char *name = id == 33003 ? "Gravity" : "AutoCrouch";
        ASSERT_TRUE(walk.PutBool("CollisionDetection", false));
        ASSERT_TRUE(walk.PutBool(name, false));
        ASSERT_TRUE(m_view->OnCommand(id));
        EXPECT_TRUE(get(name)) << name;
        EXPECT_TRUE(get("CollisionDetection")) << name;
        bool enabled = false, checked = false;
        ASSERT_TRUE(m_view->OnUpdateCommand(id, &enabled, &checked));
        EXPECT_TRUE(checked) << name;
        // Off again: collision detection stays on.
        ASSERT_TRUE(m_view->OnCommand(id));
        EXPECT_FALSE(get(name)) << name;
        EXPECT_TRUE(get("CollisionDetection")) << name;
        // Shown checked only with collision detection on.
        ASSERT_TRUE(walk.PutBool(name, true));
        ASSERT_TRUE(walk.PutBool("CollisionDetection", false));
        ASSERT_TRUE(m_view->OnUpdateCommand(id, &enabled, &checked));
        EXPECT_FALSE(checked) << name;
    }
    ASSERT_TRUE(walk.PutBool("CollisionDetection", false));
    ASSERT_TRUE(m_view->OnCommand(33002));
    EXPECT_TRUE(get("CollisionDetection"));
    std::int32_t mode = -1;
    ASSERT_TRUE(m_view->OnCommand(33005));
    ASSERT_TRUE(walk.GetInt("CameraMode", &mode));
    EXPECT_EQ(mode, 1);
    ASSERT_TRUE(m_view->OnCommand(33005));
    ASSERT_TRUE(walk.GetInt("CameraMode", &mode));
    EXPECT_EQ(mode, 0);
}

TEST_F(ViewOnControl, TheViewpointSetIsTheViewpointRead)
{
    const std::string path = m_folder / "vp.tkd";
    ASSERT_EQ(amberlytest::WriteReview(path, 1000), "");
    Open(path);
    // The axis (0, 0, 2) is kept as the unit vector (0, 0, 1).
    m_view->SetCurrentViewpoint(10.5, -20.25, 30.0, 1.5, 0.0, 0.0, 2.0, 0.75,
                                LcAmView::kProjectionPerspective, 0.5);
    double v[8] = {};
    std::int32_t projection = -1;
    double height = 0;
    m_view->GetCurrentViewpoint(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &projection, &height);
    const double expected[8] = {10.5, -20.25, 30.0, 1.5, 0.0, 0.0, 1.0, 0.75};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(v[i], expected[i], 1e-5) << i;
    EXPECT_EQ(projection, LcAmView::kProjectionPerspective);
    EXPECT_NEAR(height, 0.5, 1e-6);
}

TEST_F(ViewOnControl, BothProjectionsReadBackAsSetWhateverTheWindowsAspect)
{
    const std::string path = m_folder / "vp-ortho.tkd";
    ASSERT_EQ(amberlytest::WriteReview(path, 1000), "");
    Open(path);
    // The camera of the control's current view, read straight from it.
    auto live = [&](const char *name) {
        LcAmDispatch camera = m_view->GetControl()
                                  .GetState()
                                  .GetObject("CurrentView")
                                  .GetObject("ViewPoint")
                                  .GetObject("Camera");
        double value = -1;
        if (std::string(name) == "Projection") {
            std::int32_t p = -1;
            camera.GetInt(name, &p);
            return double(p);
        }
        if (name[0] == 'd')
            camera.GetObject("Position").GetDouble(name, &value);
        else
            camera.GetDouble(name, &value);
        return value;
    };
    auto read = [&](double v[10]) {
        std::int32_t projection = -1;
        m_view->GetCurrentViewpoint(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &projection,
                                    &v[9]);
        v[8] = projection;
    };
    // The window is 480 by 320 (1.5); the aspects set are other ones.
    struct Case
    {
        std::int32_t projection;
        double z, aspect, height;
    } cases[] = {
        {LcAmView::kProjectionOrthographic, 400.0, 1.25, 0.8},
        {LcAmView::kProjectionPerspective, 400.0, 1.25, 0.8},
        {LcAmView::kProjectionOrthographic, -30.0, 2.0, 55.0},
        {LcAmView::kProjectionPerspective, 30.0, 1.0, 0.5},
        {LcAmView::kProjectionOrthographic, 120.0, 1.6, 3.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("projection " + std::to_string(c.projection) + " z " + std::to_string(c.z));
        m_view->SetCurrentViewpoint(10.5, -20.25, c.z, c.aspect, 1.0, 0.0, 0.0, 0.75, c.projection, c.height);
        // The window draws the new view before the values are read, as it
        // does between two calls over the bus.
        for (int i = 0; i < 3; ++i) {
            m_view->GetControl().GetWidget()->repaint();
            ProcessEvents();
        }
        // The control shows that projection and height field, its window's
        // aspect, and the camera on the line through the place set along
        // its view (an orthographic camera may have moved along it).
        EXPECT_EQ(live("Projection"), c.projection);
        EXPECT_NEAR(live("HeightField"), c.height, 1e-6);
        EXPECT_NEAR(live("AspectRatio"), 1.5, 1e-6);
        const double dy = live("data2") + 20.25, dz = live("data3") - c.z;
        EXPECT_NEAR(live("data1"), 10.5, 1e-4);
        // The view direction (0, sin 0.75, -cos 0.75).
        EXPECT_NEAR(dy * std::cos(0.75) + dz * std::sin(0.75), 0.0, 1e-3) << dy << " " << dz;
        if (c.projection == LcAmView::kProjectionPerspective) {
            EXPECT_NEAR(dz, 0.0, 1e-4);
        }
        // The values read are those set, the axis as a unit vector.
        double v[10] = {};
        read(v);
        const double expected[10] = {
            10.5, -20.25, c.z, c.aspect, 1.0, 0.0, 0.0, 0.75, double(c.projection), c.height};
        for (int i = 0; i < 10; ++i)
            EXPECT_NEAR(v[i], expected[i], 1e-5) << i;
    }
    // Once the view changes, the control's own values are read.
    ASSERT_TRUE(m_view->OnCommand(32790));
    ProcessEvents();
    double v[10] = {};
    read(v);
    EXPECT_NEAR(v[3], 1.5, 1e-6);
    EXPECT_NEAR(v[9], live("HeightField"), 1e-9);
    EXPECT_NEAR(v[2], live("data3"), 1e-9);
}

// Every text of a menu and its sub-menus, depth first.
void MenuTexts(const QMenu *menu, std::vector<QString> *out)
{
    out->push_back(menu->title());
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu())
            MenuTexts(a->menu(), out);
        else
            out->push_back(a->text());
    }
}

TEST_F(ViewOnControl, TheControlsMenuShowsTheTextsOfItsLocalisationSet)
{
    const std::string path = m_folder / "menu.tkd";
    ASSERT_EQ(amberlytest::WriteReview(path, 1000), "");
    Open(path);
    // The view gave the control the user's language.
    LcAuVariant code;
    ASSERT_TRUE(LcAmDispatch(m_view->GetControl().GetDispatch())
                    .Invoke("LocalisationCode", DISPATCH_PROPERTYGET, {}, &code));
    ASSERT_EQ(code.vt, VT_BSTR);
    EXPECT_EQ(LcAuNarrowBstr(code.bstrVal).size(), 3u);

    void *p = nullptr;
    ASSERT_EQ(m_view->GetControl().GetDispatch()->QueryInterface(IID_ItkControl, &p), S_OK);
    auto *control = static_cast<tkControl *>(static_cast<ItkControl5 *>(p));
    std::vector<QString> texts;
    std::map<int, QString> byId;
    control->SetMenuRunner([&](QMenu *menu, const QPoint &) -> QAction * {
        MenuTexts(menu, &texts);
        for (int id : {250, 262, 268, 282, 291, 293})
            if (QAction *a = control->FindMenuAction(id))
                byId[id] = a->text();
        return nullptr;
    });
    control->ShowContextMenu(control->GetWindow()->ClientToScreen(QPoint(5, 5)));
    control->SetMenuRunner(nullptr);
    control->Release();
    ASSERT_GT(texts.size(), 20u);
    for (const QString &t : texts)
        EXPECT_FALSE(t.contains("<<") || t.contains(">>") || t.isEmpty()) << t.toStdString();
    EXPECT_EQ(byId[268], "View &All\tCtrl+Home");
    EXPECT_EQ(byId[282], "&Hardware Acceleration");
    EXPECT_EQ(byId[291], "&Perspective Camera");
    EXPECT_EQ(byId[293], "&Culling Options...");
    EXPECT_EQ(byId[250], "&Full");
    EXPECT_EQ(byId[262], "Zoom &Box\tCtrl+5");
}

TEST_F(ViewOnControl, AnAddressOpensFromALoopbackServerAndTitlesTheDocument)
{
    const std::string path = m_folder / "served.tkd";
    ASSERT_EQ(amberlytest::WriteReview(path, 1000), "");
    LoopbackHttpServer server(amberlytest::ReadFile(path));
    ASSERT_TRUE(server.Start());
    m_view->OpenURL(QString::fromStdString(server.Url()));
    ProcessEvents();
    ASSERT_TRUE(amberlytest::WaitFor([&] {
        ProcessEvents();
        return m_opened == 1 || !m_errors.empty();
    }));
    EXPECT_EQ(m_opened, 1);
    EXPECT_TRUE(m_errors.empty());
    EXPECT_EQ(m_doc->GetPathName().toStdString(), server.Url());
    EXPECT_FALSE(m_doc->GetTitle().isEmpty());

    // An empty address sends nothing.
    m_view->OpenURL(QString());
    EXPECT_EQ(m_doc->GetPathName().toStdString(), server.Url());

    // A document that is not there: the control's open-failure code.
    m_view->OpenURL(QString::fromStdString(server.Url("/missing.tkd")));
    ASSERT_TRUE(amberlytest::WaitFor([&] {
        ProcessEvents();
        return !m_errors.empty();
    }));
    EXPECT_EQ(LcAmView::FileErrorKey(m_errors[0]), std::string("Amberly_res_FAILED_FILE_OPEN"));
}

TEST_F(ViewOnControl, ADamagedDocumentReportsAFileErrorAndKeepsTheViewUsable)
{
    const std::string good = m_folder / "good.tkd";
    ASSERT_EQ(amberlytest::WriteReview(good, 1000), "");
    std::string bytes = amberlytest::ReadFile(good);
    // Cut in the middle, and one with its header overwritten.
    struct Case
    {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"cut.tkd", bytes.substr(0, bytes.size() / 2)},
        {"garbage.tkd", std::string(4096, '\x5a')},
        {"empty.tkd", std::string()},
    };
    for (const Case &c : cases) {
        const std::string path = m_folder / c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        m_errors.clear();
        Open(path);
        ASSERT_EQ(m_errors.size(), 1u) << c.name;
        // Each is a corrupt document (code 9), not a cancelled open, and
        // the message names it.
        EXPECT_EQ(m_errors[0], 9) << c.name;
        EXPECT_EQ(m_view->GetOpeningName().toStdString(), path);
    }
    // The view still opens a sound document afterwards.
    Open(good);
    EXPECT_EQ(m_opened, 1);
}

// A document that fails to open leaves the one shown, and the document's
// path and title go back to it; before any document was shown they go back
// to those of a new document.
TEST_F(ViewOnControl, AFailedOpenKeepsThePathAndTitleOfTheDocumentShown)
{
    // The view's own handling of the error runs after the test's count.
    m_view->GetControl().m_on_file_error = [this](int code) {
        m_errors.push_back(code);
        m_views_own_error(code);
    };
    const std::string missing = m_folder / "missing.tkd";
    const QString untitled = m_doc->GetTitle();
    m_view->OpenURL(QString::fromStdString(missing));
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_TRUE(m_doc->GetPathName().isEmpty());
    EXPECT_EQ(m_doc->GetTitle(), untitled);

    const std::string good = m_folder / "good.tkd";
    ASSERT_EQ(amberlytest::WriteReview(good, 1000), "");
    m_doc->SetPathName(QString::fromStdString(good), QStringLiteral("good.tkd"));
    m_view->OnUpdate();
    ASSERT_EQ(m_opened, 1);
    m_errors.clear();
    m_view->OpenURL(QString::fromStdString(missing));
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_doc->GetPathName().toStdString(), good);
    EXPECT_EQ(m_doc->GetTitle(), QStringLiteral("good.tkd"));
}

TEST_F(ViewOnControl, PrintingDrawsTheModelIntoAPdf)
{
    const std::string path = m_folder / "print.tkd";
    ASSERT_EQ(amberlytest::WriteReview(path, 20000), "");
    Open(path);
    ASSERT_EQ(m_opened, 1);
    const std::string pdf = m_folder / "print.pdf";
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        QPainter painter;
        ASSERT_TRUE(painter.begin(&printer));
        m_view->Print(&painter, painter.viewport());
        painter.end();
    }
    // The page, read back by poppler: the plant's colours, not a blank page.
    ASSERT_EQ(TkTestRunProgram({"pdftoppm", "-png", "-r", "40", "-singlefile", pdf, m_folder / "page"}), 0);
    const QImage page(QString::fromStdString(m_folder / "page.png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(amberlytest::Colours(page, page.rect()), 50);
}

} // namespace
