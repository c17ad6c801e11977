// The module's context-menu commands in a real review kernel: which entries
// the menu shows and which carry a mark for texture spaces and shadows,
// the commands' edits (one undo step each), empty selections, the
// material commands with and without the dock bar's sheet, and help on an
// entry.
#include "../rules/RuleTestWorld.h"
#include "../support/FakeZurenderSheet.h"

#include "element/LcOwPrimitiveFlagsElement.h"
#include "menu/ZurenderContextMenuPlugins.h"
#include "menu/ZurenderCurrentMaterialContextPlugin.h"
#include "plugin/LcOmGUIPlugin.h"
#include "plugindb/LcOpDB.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ruletest;

namespace
{

struct Menu
{
    Menu()
    {
        for (LcOpExportPlugin *plugin : ZurenderCreateContextMenuPlugins())
            plugins.emplace_back(plugin);
    }
    // The entries the host's menu builder would show: each text with "*"
    // for a radio mark, as the builder asks (begin on all, can-export with
    // the context bit, text and state, end on all).
    std::string Show(LcOpState *state)
    {
        std::string text;
        for (auto &plugin : plugins)
            plugin->BeginContext(state);
        for (auto &plugin : plugins) {
            if (!plugin->CanExport(LcOpPlugin::eCAP_EXPORT_CONTEXT_ITEM, state))
                continue;
            LcUWideStringBuffer entry;
            plugin->GetUserString(&entry);
            const unsigned mark = plugin->GetContextState(state);
            text += (text.empty() ? "" : ", ") + Utf8(entry.GetString()) +
                    (mark == LcOpExportPlugin::eCONTEXT_RADIO ? "*"
                     : mark                                   ? "?"
                                                              : "");
        }
        for (auto &plugin : plugins)
            plugin->EndContext(state);
        return text;
    }
    // Runs the command of the entry at index (creation order).
    int Run(int index, LcOpState *state)
    {
        return plugins[size_t(index)]->Export(LcOpPlugin::eCAP_EXPORT_CONTEXT_ITEM, state, nullptr, nullptr);
    }
    std::vector<std::unique_ptr<LcOpExportPlugin>> plugins;
};

enum Entry
{
    eADD = 0,
    eADD_ALL = 1,
    eREMOVE = 2,
    eREMOVE_ALL = 3,
    eBOX = 4,
    ePLANE = 5,
    eSPHERE = 7,
    eSHADOWS_ON = 9,
    eSHADOWS_OFF = 10,
    eSHADOWS_INHERIT = 11
};

// The selected items' shadow entries, "label:word" or "label:-".
std::string Shadows(RuleWorld *w, std::vector<std::string> labels)
{
    const LcOwPrimitiveFlagsElement *e =
        LcOwPrimitiveFlagsElement::Get(static_cast<const LcOpState *>(&w->kernel));
    std::string text;
    for (const std::string &label : labels) {
        unsigned flags = 0;
        const bool has = e && e->GetPathFlags(w->Link(label), &flags);
        text += label + ":" + (has ? std::to_string(flags) : "-") + " ";
    }
    return text;
}

const char kSpaces[] = "Texture Space/Box, Texture Space/Plane, Texture Space/Cylinder, Texture Space/Sphere";
const char kShadows[] = "Shadows/On, Shadows/Off, Shadows/Inherit";

std::string Marked(const char *list, const char *entry)
{
    std::string text = list;
    const size_t at = text.find(entry);
    return at == std::string::npos ? text : text.insert(at + std::string(entry).size(), "*");
}

} // namespace

TEST(ZurenderContextMenuTest, TheTextureSpaceEntriesMarkTheSelectionsCommonMapping)
{
    const std::string answer = RuleWorld::Run([&] {
        std::string text;
        Menu menu;
        {
            // No Vistrel element yet: the box is marked.
            RuleWorld w;
            w.Select({"g"});
            text += menu.Show(&w.kernel) + "\n";
        }
        RuleWorld w;
        w.AddMaterials({"Brick"});
        LcOwVistrelElement::DeltaAddTextureSpaceMapping(&w.kernel, w.Geometry("g"), 0, nullptr);
        LcOwVistrelElement::DeltaAddTextureSpaceMapping(&w.kernel, w.Geometry("h"), 1, nullptr);
        w.kernel.ClearUndo();
        // Nothing selected: no entry at all.
        text += "[" + menu.Show(&w.kernel) + "]\n";
        // A selection without geometry marks the box.
        w.Select({"x"});
        text += menu.Show(&w.kernel) + "\n";
        // Box and plane: no mark.
        w.Select({"g", "h"});
        text += menu.Show(&w.kernel) + "\n";
        // Plane applied to both, as one undo step.
        text += std::to_string(menu.Run(ePLANE, &w.kernel)) + " ";
        text += menu.Show(&w.kernel) + "\n";
        w.kernel.Undo();
        text += menu.Show(&w.kernel) + "\n";
        // A node with texture coordinates offers the explicit space, which
        // its mapping marks; one selected node without them hides it.
        w.Select({"t"});
        text += menu.Show(&w.kernel) + "\n";
        w.Select({"t", "g"});
        text += menu.Show(&w.kernel) + "\n";
        return text;
    });
    const std::string shadows = std::string(", ") + kShadows + "*";
    EXPECT_EQ(answer, Marked(kSpaces, "Box") + shadows + "\n[]\n" + Marked(kSpaces, "Box") + shadows + "\n" +
                          kSpaces + shadows + "\n0 " + Marked(kSpaces, "Plane") + shadows + "\n" + kSpaces +
                          shadows + "\n" + kSpaces + ", Texture Space/Explicit*" + shadows + "\n" + kSpaces +
                          shadows + "\n");
}

TEST(ZurenderContextMenuTest, TheShadowEntriesSetTheItemsFlagsAndMarkTheirCommonState)
{
    const std::string answer = RuleWorld::Run([&] {
        std::string text;
        Menu menu;
        RuleWorld w;
        // An empty selection: the commands answer 3 and change nothing.
        text += std::to_string(menu.Run(eSHADOWS_OFF, &w.kernel)) + " ";
        text += Shadows(&w, {"x", "y"}) + "\n";
        w.Select({"x", "y"});
        text += menu.Show(&w.kernel) + "\n";
        // On, on items without an entry, makes entries with the bit clear.
        text += std::to_string(menu.Run(eSHADOWS_ON, &w.kernel)) + " ";
        text += Shadows(&w, {"x", "y"});
        text += menu.Show(&w.kernel) + "\n";
        w.Select({"y"});
        menu.Run(eSHADOWS_OFF, &w.kernel);
        text += Shadows(&w, {"x", "y"}) + menu.Show(&w.kernel) + "\n";
        // One undo step takes the off command back.
        w.kernel.Undo();
        text += Shadows(&w, {"x", "y"}) + "\n";
        menu.Run(eSHADOWS_OFF, &w.kernel);
        // y off and s1 with no entry: no mark.
        w.Select({"y", "s1"});
        text += menu.Show(&w.kernel) + "\n";
        w.Select({"x", "y"});
        menu.Run(eSHADOWS_INHERIT, &w.kernel);
        text += Shadows(&w, {"x", "y"}) + menu.Show(&w.kernel);
        return text;
    });
    const std::string spaces = Marked(kSpaces, "Box") + ", ";
    EXPECT_EQ(answer, "3 x:- y:- \n" + spaces + Marked(kShadows, "Inherit") + "\n" + "0 x:0 y:0 " + spaces +
                          Marked(kShadows, "On") + "\n" + "x:0 y:1 " + spaces + Marked(kShadows, "Off") +
                          "\n" + "x:0 y:0 \n" + spaces + kShadows + "\n" + "x:- y:- " + spaces +
                          Marked(kShadows, "Inherit"));
}

TEST(ZurenderContextMenuTest, TheMaterialEntriesNeedTheSheetAndActOnPathsOrNodes)
{
    const std::string answer = RuleWorld::Run([&] {
        std::string text;
        Menu menu;
        RuleWorld w;
        w.AddMaterials({"Brick", "Slate"});
        w.Select({"s1"});
        // The entries before the texture spaces.
        auto entries = [&] {
            std::string shown = menu.Show(&w.kernel);
            const size_t at = shown.find("Texture Space/Box");
            shown = at == std::string::npos ? shown : shown.substr(0, at);
            return shown.size() >= 2 ? shown.substr(0, shown.size() - 2) : shown;
        };
        // Without a dock bar the material entries are hidden and do nothing.
        text += "[" + entries() + "] ";
        text += std::to_string(menu.Run(eADD, &w.kernel)) + " ";
        text += w.Assignments() + "\n";
        FakeZurenderSheet sheet;
        ZurenderCurrentMaterialContextPlugin::SetSheet(&sheet);
        text += "[" + entries() + "]\n";
        sheet.m_picked = u"Brick";
        text += "[" + entries() + "]\n";
        // Assign to the path, then Slate to every instance: one undo each.
        menu.Run(eADD, &w.kernel);
        sheet.m_picked = u"Slate";
        menu.Run(eADD_ALL, &w.kernel);
        text += w.Assignments() + " (" + std::to_string(sheet.m_switches) + " switches to " +
                std::to_string(sheet.m_style) + ")\n";
        w.kernel.Undo();
        text += w.Assignments() + "\n";
        menu.Run(eADD_ALL, &w.kernel);
        // s2, an instance without its path's own assignment: only the
        // all-instances remove is offered, and it leaves s1's path's.
        w.Select({"s2"});
        text += "[" + entries() + "]\n";
        menu.Run(eREMOVE_ALL, &w.kernel);
        text += w.Assignments() + "\n";
        w.Select({"s1"});
        text += "[" + entries() + "]\n";
        menu.Run(eREMOVE, &w.kernel);
        text += "[" + w.Assignments() + "]\n";
        // A picked name no material has assigns nothing.
        sheet.m_picked = u"Nowhere";
        menu.Run(eADD, &w.kernel);
        text += "[" + w.Assignments() + "]";
        ZurenderCurrentMaterialContextPlugin::SetSheet(nullptr);
        return text;
    });
    EXPECT_EQ(answer,
              "[] 0 \n"
              "[]\n"
              "[Assign Material, Assign Material To All Instances]\n"
              "s*>Slate s1>Brick (2 switches to 0)\n"
              "s1>Brick\n"
              "[Assign Material, Assign Material To All Instances, Remove Material From All Instances]\n"
              "s1>Brick\n"
              "[Assign Material, Assign Material To All Instances, Remove Material]\n"
              "[]\n"
              "[]");
}

TEST(ZurenderContextMenuTest, HelpOnAnEntryOpensTheModulesHelpOnItsCommand)
{
    ScratchDir plugins;
    WriteFile(plugins / "Vistrel.html", "<html></html>");
    WriteFile(plugins / "assign.html", "<html></html>");
    WriteFile(plugins / "Vistrel.map", "105563 assign.html#first\n66437 assign.html#shadows\n");
    const std::string answer = RuleWorld::Run([&] {
        LcOpDB::LoadPlugins(Wide(U16(plugins.Path().c_str())), 0);
        std::string text;
        LcOmGUIPlugin::SetUrlOpener([&](const QUrl &url) {
            text += url.fileName().toStdString() + "#" + url.fragment().toStdString() + " ";
            return true;
        });
        Menu menu;
        for (Entry entry : {eADD, eSHADOWS_ON})
            text += std::to_string(menu.plugins[size_t(entry)]->HelpExport()) + " ";
        LcOmGUIPlugin::SetUrlOpener(nullptr);
        return text;
    });
    EXPECT_EQ(answer, "assign.html#first 1 assign.html#shadows 1 ");
}
