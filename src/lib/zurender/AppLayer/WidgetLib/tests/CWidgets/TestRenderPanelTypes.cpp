// The render panels' widget types are in the application's register
// under their display names, so a menu of editors lists them, and a type
// made by number is the panel of that type.
#include "WidgetLibTestSupport.h"

#include "CWidgets/LcOptionsFileRender.h"
#include "CWidgets/LcOptionsRender.h"
#include "CWidgets/LcRenderOptionsBasic.h"
#include "CWidgets/LcRenderOptionsStyle.h"
#include "CWidgets/LcRenderToFile.h"
#include "Widgets/LcWidgetDialog.h"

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
