// The render panels' widget types are in the application's register
// under their display names, so a menu of editors lists them, and a type
// made by number is the panel of that type.
#include "dr_drivr.h"
#include "liview.h"
#include "sn_api.h"

#include "WidgetLibTestSupport.h"

#include "CWidgets/LcOptionsFileRender.h"
#include "CWidgets/LcOptionsRender.h"
#include "CWidgets/LcRenderOptionsBasic.h"
#include "CWidgets/LcRenderOptionsStyle.h"
#include "CWidgets/LcRenderToFile.h"
#include "Widgets/LcWidgetDialog.h"
#include "Api/LcDialogWindow.h"
#include "Api/LcWidget.h"

#include <functional>
#include <map>

using RenderPanelTypes = WidgetLibTest;

TEST_F(RenderPanelTypes, AreRegisteredByNumberWithTheirNames)
{
    LtWinfo *types = nullptr;
    const int count = LfApp()->GetAvailableObjects(2, &types);
    std::map<unsigned, std::string> names;
    for (int i = 0; i < count; ++i)
        names[types[i].id] = types[i].name ? types[i].name : "";
    LiDeallocate(types);
    const std::pair<unsigned, const char *> expected[] = {{75, "Render To File"},
                                                          {58, "File Render Options"},
                                                          {74, "Basic Render Options"},
                                                          {56, "Render Options"},
                                                          {89, "Render Options Style"}};
    for (const auto &[type, name] : expected) {
        ASSERT_EQ(names.count(type), 1u) << type;
        EXPECT_EQ(names[type], name) << type;
    }
}

TEST_F(RenderPanelTypes, ATypeMadeByNumberIsItsPanel)
{
    RecordingWnd parent;
    const std::pair<unsigned short, std::function<bool(QWidget *)>> rows[] = {
        {75, [](QWidget *w) { return dynamic_cast<LcRenderToFile *>(w) != nullptr; }},
        {58, [](QWidget *w) { return dynamic_cast<LcOptionsFileRender *>(w) != nullptr; }},
        {74, [](QWidget *w) { return dynamic_cast<LcRenderOptionsBasic *>(w) != nullptr; }},
        {56, [](QWidget *w) { return dynamic_cast<LcOptionsRender *>(w) != nullptr; }},
        {89, [](QWidget *w) { return dynamic_cast<LcRenderOptionsStyle *>(w) != nullptr; }},
    };
    for (const auto &[type, isPanel] : rows) {
        LcWidgetDialog widget;
        widget.SetType(type);
        ASSERT_EQ(widget.Create(&parent, "panel", 0), 0u) << type;
        EXPECT_TRUE(isPanel(widget.GetWindow())) << type;
        EXPECT_EQ(widget.GetWindow()->parentWidget(), &parent) << type;
    }
}

// Each panel opens as the Editors menu opens it, in a modeless framework
// dialog of its own, at the size the panel asks for with the button row
// under it: none takes the screen's height or leaves its controls cut.
TEST_F(RenderPanelTypes, EachOpensInAWindowOfItsOwnSize)
{
    _LtEntity *session = LiEntityCreateSession("panel sizes", nullptr);
    LtView camera = LiViewCreate();
    _LtEntity *view =
        LiEntityCreateSessionView("sizes view", session, LiDriverFindFromName("lidrvnul"), nullptr, camera);
    LiViewDestroy(camera);
    ASSERT_NE(view, nullptr);
    for (unsigned short type : {56, 74, 75, 58, 89}) {
        SCOPED_TRACE(type);
        LcDialogWindow dialog;
        ASSERT_EQ(dialog.Create(nullptr, "Panel", LcDialogWindow::kModeless | LcBaseWindow::kVisible), 0u);
        std::unique_ptr<LcWidget> widget = LfNewWidgetLibHandle(type);
        ASSERT_EQ(widget->Create(dialog.GetWindow(), "Panel", LcBaseWindow::kVisible), 0u);
        ASSERT_EQ(dialog.AddWidget(widget.get(), nullptr, 0, 1, 0.0), 0u);
        widget->SetSessionView(view, 1);
        ASSERT_EQ(dialog.SetActive(1, 1), 0u);
        QWidget *panel = widget->GetWindow();
        const QSize wanted = panel->sizeHint();
        ASSERT_TRUE(wanted.isValid());
        EXPECT_EQ(panel->height(), wanted.height());
        EXPECT_GE(panel->width(), wanted.width());
        EXPECT_LT(dialog.GetWindow()->height(), 620);
        // Every control lies inside the panel.
        for (QWidget *control : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            // (A control sized to nothing takes no room.)
            if (!control->isHidden() && !control->geometry().isEmpty()) {
                EXPECT_TRUE(panel->rect().contains(control->geometry()))
                    << control->objectName().toStdString() << " outside the panel";
            }
        }
        widget.reset();
    }
    LiEntityDestroy(view);
    LiEntityDestroy(session);
}
