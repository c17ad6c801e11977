// The transform and hyperlink dialogs' resources as they lie beside the
// program: the Tools menu offers the transform command, and the string
// table (which loads whole only when its header counts its strings) holds
// the dialogs' headings, captions and warnings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../LcTwMainFrame.h"
#include "attrdlg/LcOmEditLinkDialog.h"
#include "attrdlg/LcOmHyperlinkListCtrl.h"
#include "attrdlg/LcOmTransformAttributeDialog.h"
#include "attrdlg/LcOmURLAttributeDialog.h"
#include "text/LcOmDesktopResourceModule.h"

namespace
{

std::string ProgramFolder()
{
    return std::filesystem::path(TARNWICK_PROGRAM).parent_path().string();
}

} // namespace

TEST(AttributeDialogResources, TheToolsMenuOffersTheTransformAndTheDialogsFindTheirTexts)
{
    LcOmDesktopResourceModule module("tarnwick", ProgramFolder().c_str());
    ASSERT_EQ(module.LoadStringTable(1), 1) << "the count line must match the strings";
    LcOmDesktopResourceModule::Menu menu;
    ASSERT_EQ(module.LoadMenu(LcTwMainFrame::kMainMenu, &menu), 1);
    bool offered = false;
    for (const auto &top : menu.items)
        if (top.popup && top.text == "&Tools")
            for (const auto &item : top.items)
                offered = offered || item.command == LcTwMainFrame::kIdTransform;
    EXPECT_TRUE(offered);
    using T = LcOmTransformAttributeDialog;
    using U = LcOmURLAttributeDialog;
    for (unsigned id : {T::kZeroScaleString, T::kHugeScaleString, T::kZeroAxisString, T::kEditNameString,
                        T::kRefusedString, U::kNameHeading, U::kURLHeading, U::kCategoryHeading,
                        U::kAttachHeading, LcOmEditLinkDialog::kEditCaptionString,
                        LcOmEditLinkDialog::kBrowseTitleString, LcOmEditLinkDialog::kMoreString,
                        LcOmHyperlinkListCtrl::kCmdClearAttach, LcOmHyperlinkListCtrl::kCmdPickAttach})
        EXPECT_NE(module.FindString(id), nullptr) << id;
}
