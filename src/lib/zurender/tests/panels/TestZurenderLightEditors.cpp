// The light editors and the material scale from the dock bar's Editors
// menu: each opens in a dialog of its own on the entity it is given, the
// placement views and both locators on a light, the scale on a material.
#include "PanelsTestRun.h"

#include "lishaddb.h"
#include "sn_api.h"

#include "panels/ZurenderEditorsMenu.h"

#include "CWidgets/LcEntityLocator.h"
#include "Widgets/LcEntityLocatorInteractive.h"
#include "Widgets/LcInterPlacePlan.h"
#include "Widgets/LcInterPlaceSide.h"
#include "Widgets/LcMaterialScale.h"

#include <QApplication>

#include <algorithm>
#include <gtest/gtest.h>

#include <string>

namespace
{
// The first window of class T among the application's windows (the
// classes have no meta-object of their own, so Qt's own search cannot
// tell them apart).
template <typename T>
T *Find()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *w = dynamic_cast<T *>(top))
            return w;
        for (QWidget *child : top->findChildren<QWidget *>())
            if (auto *w = dynamic_cast<T *>(child))
                return w;
    }
    return nullptr;
}

TEST(ZurenderLightEditors, TheEditorsMenuOpensEachOnTheSelectedLightOrMaterial)
{
    const std::string text = RunWithWidgetLayer([] {
        std::string out;
        _LtEntity *session = LiEntityCreateSession("editors", nullptr);
        LiSessionSet(session);
        _LtEntity *light = LiEntityCreateLight("sun", LiShaderCreateByIndex(0, 93));
        LtMaterial m = LiMaterialCreate();
        _LtEntity *material = LiEntityCreateMaterial("stone", m);
        LiMaterialDestroy(m);
        {
            ZurenderEditorsMenu menu;
            std::vector<unsigned short> listed;
            for (const ZurenderEditorsMenu::Entry &e : ZurenderEditorsMenu::Entries())
                listed.push_back(e.type);
            for (unsigned short type : {59, 60, 79, 90, 93})
                out += std::to_string(type) +
                       (std::count(listed.begin(), listed.end(), type) ? " listed" : " missing") + "; ";
            out += "open " + std::to_string(menu.Open(59, "Plan", light)) + " ";
            out += std::to_string(menu.Open(60, "Side", light)) + " ";
            out += std::to_string(menu.Open(90, "Locator", light)) + " ";
            out += std::to_string(menu.Open(93, "Interactive", light)) + " ";
            out += std::to_string(menu.Open(79, "Scale", material)) + "; ";
            auto *plan = Find<LcInterPlacePlan>();
            auto *side = Find<LcInterPlaceSide>();
            auto *numeric = Find<LcEntityLocator>();
            auto *interactive = Find<LcEntityLocatorInteractive>();
            auto *scale = Find<LcMaterialScale>();
            out += std::string("plan ") + (plan && plan->Light() == light ? "on the light" : "not") + ", ";
            out += std::string("side ") + (side && side->Light() == light ? "on the light" : "not") + ", ";
            out += std::string("numeric ") + (numeric && numeric->Light() == light ? "on the light" : "not") +
                   ", ";
            out += std::string("interactive ") +
                   (interactive && interactive->Light() == light ? "on the light" : "not") + ", ";
            out +=
                std::string("scale ") + (scale && scale->Material() == material ? "on the material" : "not");
        }
        LiEntityDestroy(material);
        LiEntityDestroy(light);
        LiEntityDestroy(session);
        return out;
    });
    EXPECT_EQ(text,
              "59 listed; 60 listed; 79 listed; 90 listed; 93 listed; open 0 0 0 0 0; plan on the light, "
              "side on the light, numeric on the light, interactive on the light, scale on the material");
}
} // namespace
