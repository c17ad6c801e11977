// The saved viewpoints bar's resources as they lie beside the program: the
// string table loads whole (its header counts its strings), with the base
// texts of new names and the undo block names the bar asks for, and the
// tree's menu holds the five popups the bar chooses among, each offering
// only commands the bar or the frame handles; the main menu reaches the
// redline tag commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "text/LcOmDesktopResourceModule.h"
#include "viewpoints/LcOmVPDialog.h"
#include "viewpoints/LcOmVPDialogBar.h"

namespace
{

using Bar = LcOmVPDialogBar;

std::string ProgramFolder()
{
    return std::filesystem::path(TARNWICK_PROGRAM).parent_path().string();
}

std::string Utf8(const unsigned short *text)
{
    std::string out;
    for (; text && *text; ++text)
        out += char(*text < 0x80 ? *text : '?');
    return out;
}

} // namespace

TEST(ViewpointResources, TheStringsAndTheMenuOfTheSavedViewpointsBarLoad)
{
    LcOmDesktopResourceModule module("tarnwick", ProgramFolder().c_str());
    ASSERT_EQ(module.LoadStringTable(1), 1) << "the count line must match the strings";
    const struct
    {
        unsigned id;
        const char *text;
    } strings[] = {
        {Bar::kStringViewBase, "View"},           {Bar::kStringFolderBase, "Folder"},
        {Bar::kStringAnimationBase, "Animation"}, {Bar::kStringCutBase, "Cut"},
        {Bar::kUndoDrag, "Move Viewpoints"},      {Bar::kUndoAddFrame, "Add Frame"},
    };
    for (const auto &s : strings)
        EXPECT_EQ(Utf8(module.FindString(s.id)), s.text) << s.id;
    for (unsigned id :
         {Bar::kStringDeleteQuestion, Bar::kUndoDelete, Bar::kUndoAddFolder, Bar::kUndoAddCut, Bar::kUndoCopy,
          Bar::kUndoAddAnimation, Bar::kUndoEditViewpoint, Bar::kUndoEditCut, Bar::kUndoEditAnimation})
        EXPECT_NE(module.FindString(id), nullptr) << id;

    LcOmDesktopResourceModule::Menu menu;
    ASSERT_EQ(module.LoadMenu(Bar::kContextMenu, &menu), 1);
    ASSERT_EQ(menu.items.size(), 5u);
    const std::set<unsigned> handled = {
        Bar::kCmdNewViewpoint,      Bar::kCmdEditViewpoint,      Bar::kCmdUpdateViewpoint,
        Bar::kCmdAddView,           Bar::kCmdAddFolder,          Bar::kCmdAddFrame,
        Bar::kCmdAddEmptyAnimation, Bar::kCmdAddEmptyAnimation2, Bar::kCmdAddCut,
        Bar::kCmdCopyItem,          Bar::kCmdDeleteItem,         Bar::kCmdRenameView};
    for (const auto &popup : menu.items) {
        ASSERT_TRUE(popup.popup);
        EXPECT_FALSE(popup.items.empty());
        for (const auto &item : popup.items) {
            if (!item.separator) {
                EXPECT_EQ(handled.count(item.command), 1u) << item.command;
            }
        }
    }
    // Frames and cuts are offered where an animation is (popup 2), copying
    // where several items are (popup 3).
    auto offers = [&](size_t popup, unsigned id) {
        for (const auto &item : menu.items[popup].items)
            if (item.command == id)
                return true;
        return false;
    };
    EXPECT_TRUE(offers(2, Bar::kCmdAddFrame));
    EXPECT_TRUE(offers(2, Bar::kCmdAddCut));
    EXPECT_TRUE(offers(3, Bar::kCmdCopyItem));
    EXPECT_FALSE(offers(4, Bar::kCmdAddFrame));
}

TEST(ViewpointResources, TheNavigateMenuReachesEveryRedlineTagCommand)
{
    LcOmDesktopResourceModule module("tarnwick", ProgramFolder().c_str());
    ASSERT_EQ(module.LoadStringTable(1), 1);
    LcOmDesktopResourceModule::Menu menu;
    ASSERT_EQ(module.LoadMenu(128, &menu), 1);
    const LcOmDesktopResourceModule::MenuItem *tags = nullptr;
    for (const auto &top : menu.items)
        if (top.popup && top.text == "&Navigate")
            for (const auto &item : top.items)
                if (item.popup && item.text == "&Redline Tags")
                    tags = &item;
    ASSERT_NE(tags, nullptr);
    std::vector<unsigned> commands;
    for (const auto &item : tags->items)
        commands.push_back(item.command);
    using Tags = LcOmVPDialog;
    EXPECT_EQ(commands, (std::vector<unsigned>{Tags::kCmdTagFirst, Tags::kCmdTagPrev, Tags::kCmdTagNext,
                                               Tags::kCmdTagLast, Tags::kCmdTagCurrent, Tags::kCmdTagFind}));
    // Each has its status text and tooltip.
    for (unsigned id : commands)
        EXPECT_NE(module.FindString(id), nullptr) << id;
}
