// The Tools menu as it lies beside the program reaches the scene property
// sheet and the options sheet, each with its status text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LcTwApp.h"
#include "text/LcOmDesktopResourceModule.h"

// Loads the strings and menu from the program's own folder, finds the popup by its exact text and
// checks its last two entries by position, so an entry added after them fails the test.
TEST(OptionsMenu, TheToolsMenuEndsWithTheSceneAndOptionsSheets)
{
    LcOmDesktopResourceModule module("tarnwick",
                                     std::filesystem::path(TARNWICK_PROGRAM).parent_path().c_str());
    ASSERT_EQ(module.LoadStringTable(1), 1) << "the count line must match the strings";
    LcOmDesktopResourceModule::Menu menu;
    ASSERT_EQ(module.LoadMenu(128, &menu), 1);
    const LcOmDesktopResourceModule::MenuItem *tools = nullptr;
    // The pointer kept here leads into menu.items, so menu must stay unchanged while it is used.
    for (const auto &top : menu.items)
        if (top.popup && top.text == "&Tools")
            tools = &top;
    ASSERT_NE(tools, nullptr);
    // With fewer than two entries the unsigned size() - 2 would wrap round; with nine, it gives
    // index 7 and back() is index 8.
    ASSERT_GE(tools->items.size(), 2u);
    const auto &scene = tools->items[tools->items.size() - 2];
    const auto &options = tools->items.back();
    EXPECT_EQ(scene.command, LcTwApp::kIdSceneProperties);
    EXPECT_EQ(scene.text, "Scene &Properties...");
    EXPECT_EQ(options.command, LcTwApp::kIdOptions);
    EXPECT_EQ(options.text, "&Options...");
    for (unsigned id : {LcTwApp::kIdSceneProperties, LcTwApp::kIdOptions})
        EXPECT_NE(module.FindString(id), nullptr) << id;
}
