// Pieces for the main frame tests: a host module with the frame's toolbars
// and context menu over a folder of the test's own, the components a frame
// needs, and the frame over a desktop document, with its profile under a
// key named after the test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../TestQtApplication.h"
#include "TkViewingStart.h"
#include "doc/LcOmDoc.h"
#include "frame/LcOmFrame.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "profile/LcOmAppProfile.h"
#include "registry/LcUSysRegistry.h"
#include "text/LcOmBasicString.h"
#include "text/LcOmDesktopResourceModule.h"
#include "view/LcOmView.h"

namespace frametest
{

// Sets up and takes down what a frame test runs on, and leaves creating the frame to the test.
// SetUp starts the process-wide components, writes the resource files, and only then builds the
// module that points at their folder, the profile key and the document. MakeFrame hands the
// document and module to a frame as raw pointers, so the fixture has to keep both alive longer
// than the frame. TearDown keeps to that order: frame, document, module, then the components.
class FrameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestQtApplication();
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        LcOmBasicString::Initialise();
        LcOmView::Initialise();
        LcOmFrame::Initialise();
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zugui-frame-XXXXXX";
        // mkdtemp writes the folder's final name over the X's in place, so it needs the string's
        // writable buffer, and m_folder can be set only afterwards. A fatal failure here makes
        // GoogleTest skip the test's body.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        Write("toolbar_128", "toolbar 128 16 15 2\nbutton 57600\nbutton 57601\nend\n");
        Write("toolbar_13002", "toolbar 13002 16 15 3\nbutton 43028\nbutton 43011\nbutton 43012\nend\n");
        Write("toolbar_13000", "toolbar 13000 16 15 3\nbutton 43015\nbutton 43016\nbutton 43017\nend\n");
        Write("toolbar_13001",
              "toolbar 13001 16 15 4\nbutton 43001\nbutton 43023\nbutton 43036\nbutton 43004\nend\n");
        Write("toolbar_13128", "toolbar 13128 16 15 2\nbutton 43256\nbutton 43449\nend\n");
        // The last number of the heading matches the entries that follow, separators included:
        // twelve buttons and one separator make 13. Keep the two in step when adding a button.
        Write("toolbar_13042", "toolbar 13042 16 15 13\nbutton 43138\nbutton 43409\nbutton 43129\n"
                               "button 43136\nseparator\nbutton 43106\nbutton 43130\nbutton 43131\n"
                               "button 43132\nbutton 43133\nbutton 43134\nbutton 43135\nbutton 43425\nend\n");
        Write("toolbar_13156", "toolbar 13156 16 15 3\nbutton 43479\nbutton 43480\nbutton 43481\nend\n");
        Write("toolbar_13073", "toolbar 13073 16 15 7\nbutton 43185\nbutton 43195\nbutton 43188\n"
                               "separator\nbutton 43323\nbutton 43324\nbutton 43325\nend\n");
        // The measure bar's and the redline bar's buttons.
        Write("toolbar_13130", "toolbar 13130 16 15 9\nbutton 43273\nbutton 43277\nbutton 43275\n"
                               "button 43276\nbutton 43465\nbutton 43466\nseparator\nbutton 43279\n"
                               "button 43562\nend\n");
        Write("toolbar_13121", "toolbar 13121 16 15 8\nbutton 43259\nbutton 43248\nbutton 43251\n"
                               "button 43252\nbutton 43287\nbutton 43249\nbutton 43255\nbutton 43254\n"
                               "end\n");
        // The two items carry the commands of the mode and style bar toggles; the context menu
        // test relies on their texts and on style being second.
        Write("menu_13126", "menu 13126 1\npopup 2 Context\nitem 43084 &Mode toolbar\nitem 43082 &Style "
                            "toolbar\nend\nend\n");
        m_module = std::make_unique<LcOmDesktopResourceModule>("tkframe", m_folder.c_str());
        m_key = std::string("FrameTest ") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        LcOmAppProfile::SetRegistryKey(m_key.c_str());
        m_document = std::make_unique<LcOmDoc>();
    }
    void TearDown() override
    {
        m_frame.reset();
        m_document.reset();
        const std::string key = std::string(LcUSysRegistry::GetUserRoot()) + "\\" + m_key;
        LcUSysRegistry::RegZapKey(9, key.c_str());
        LcOmAppProfile::SetRegistryKey(nullptr);
        m_module.reset();
        // The components end in the reverse of the order in which SetUp started them.
        LcOmFrame::Terminate();
        LcOmView::Terminate();
        LcOmBasicString::Terminate();
        LcOmWin32KernelEx::Terminate();
        TkEndViewing();
        // With an error code remove_all reports a failure instead of throwing, so a leftover
        // folder cannot fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    void Write(const std::string &resource, const std::string &text)
    {
        // The name must start with the module's name, tkframe: "toolbar_128" becomes
        // tkframe_toolbar_128.txt. The temporary stream closes at the end of the statement, so the
        // file is complete on return.
        std::ofstream(m_folder + "/tkframe_" + resource + ".txt", std::ios::binary) << text;
    }
    // A new frame over the document, created; the old one goes first.
    template <class Frame = LcOmFrame>
    Frame *MakeFrame()
    {
        // Pointers from an earlier MakeFrame call dangle from here on.
        m_frame.reset();
        auto *frame = new Frame(m_document.get(), m_module.get());
        m_frame.reset(frame);
        m_frame->SetScreenSize(QSize(1280, 1024));
        // An ASSERT cannot be used in a function that returns a value, so a failed Create is
        // recorded and the frame is still returned.
        EXPECT_EQ(m_frame->Create(), 0);
        return frame;
    }
    // The profile section of the frame's placement and toolbars.
    static constexpr const char *kClass = "LcOmFrame";

    std::string m_folder;
    std::string m_key;
    std::unique_ptr<LcOmDesktopResourceModule> m_module;
    std::unique_ptr<LcOmDoc> m_document;
    std::unique_ptr<LcOmFrame> m_frame;
};

} // namespace frametest
