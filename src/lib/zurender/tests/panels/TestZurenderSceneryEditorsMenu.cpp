// The dock bar's Editors menu offers the scenery editors by their names and
// opens each on a kit scenery in a framework dialog of its own, as the
// user does from the bar on the review's scenery.
#include "PanelsTestRun.h"

#include "panels/ZurenderEditorsMenu.h"

#include "Utils/LfTexts.h"
#include "sn_api.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

TEST(ZurenderSceneryEditorsMenu, OffersAndOpensEverySceneryEditorOnAScenery)
{
    const std::string text = RunWithWidgetLayer([] {
        struct Type
        {
            unsigned short type;
            int name;
        } types[] = {{52, 8546}, {53, 8547}, {54, 8548}, {55, 8550}, {57, 8549}, {85, 8672}, {99, 8732}};
        std::string out;
        _LtEntity *scenery = LiEntityCreateScenery("menu scenery", reinterpret_cast<void *>(uintptr_t{2}));
        if (!scenery)
            return std::string("no scenery");
        {
            ZurenderEditorsMenu editors;
            QWidget parent;
            QMenu *menu = editors.BuildMenu(
                &parent, [](void *s) { return static_cast<_LtEntity *>(s); }, scenery);
            for (const Type &t : types) {
                std::string name;
                LfGetNotifyResourceString(t.name, name);
                QAction *entry = nullptr;
                for (QAction *action : menu->actions())
                    if (action->text().toStdString() == name)
                        entry = action;
                const int before = editors.GetOpenCount();
                if (entry)
                    entry->trigger();
                out += std::to_string(t.type) + (entry ? " offered" : " missing") +
                       (editors.GetOpenCount() == before + 1 ? " opened; " : " not opened; ");
            }
        }
        LiEntityDestroy(scenery);
        return out;
    });
    EXPECT_EQ(text, "52 offered opened; 53 offered opened; 54 offered opened; 55 offered opened; 57 offered "
                    "opened; 85 offered opened; 99 offered opened; ");
}
