// While this participant collaborates without driving, every window of the
// frame but the collaboration bar is disabled and the message pane names
// the driver or says nobody drives; a driver, or one who left, has the
// whole frame again and no follower's text.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <filesystem>

#include "FrameTestKit.h"
#include "ScopedEnv.h"
#include "app/LcOmApp.h"
#include "collab/LcOmCollabBar.h"
#include "collab/LcOmCollaborator.h"
#include "library/LcUSysDynamicLib.h"
#include "string/LcUWideStringBuffer.h"

using frametest::FrameFixture;

namespace
{

class FollowingFrame : public FrameFixture
{
protected:
    void TearDown() override
    {
        if (m_frame && LcOmApp::GetMainWnd() == m_frame.get())
            LcOmApp::SetMainWnd(nullptr);
        m_frame.reset();
        // The module's one facade leaves the conference below this test's
        // folder, so a later join starts afresh.
        LcUWideStringBuffer name;
        name.SetFromUTF8String(LcOmCollaborator::kModuleName);
        if (LcUSysDynamicLibHandle module = LcUSysDynamicLib::OpenW(name.GetString()))
            if (auto entry = reinterpret_cast<LcCfGetFacadeFunction>(
                    LcUSysDynamicLib::FindFunction(module, "GetFacade")))
                entry()->Leave();
        FrameFixture::TearDown();
    }
};

TEST_F(FollowingFrame, OnlyTheCollaborationBarStaysUsableUnlessThisParticipantDrives)
{
    // The conference's folder lies below a runtime folder of the test's.
    const std::string runtime = m_folder + "/runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.c_str());
    ASSERT_EQ(LcOmCollaborator::GetInitError(), LcOmCollaborator::eINIT_READY);

    // A menu bar as the application gives its frame before creating it.
    m_frame.reset();
    auto *frame = new LcOmFrame(m_document.get(), m_module.get());
    m_frame.reset(frame);
    m_frame->SetScreenSize(QSize(1280, 1024));
    auto *menus = new QMenuBar(frame);
    QMenu *tools = menus->addMenu(QStringLiteral("&Tools"));
    frame->setMenuBar(menus);
    ASSERT_EQ(frame->Create(), 0);
    LcOmApp::SetMainWnd(frame);
    frame->show();
    QApplication::processEvents();
    auto *bar = dynamic_cast<LcOmCollabBar *>(frame->GetBar(LcOmFrame::eBAR_COLLAB));
    ASSERT_NE(bar, nullptr);
    LcOmCollaborator *collaborator = bar->GetCollaborator();
    ASSERT_NE(collaborator, nullptr);
    QWidget *style = frame->GetBar(LcOmFrame::eBAR_STYLE);
    ASSERT_NE(style, nullptr);
    ASSERT_NE(frame->statusBar(), nullptr);

    const QString nobody = QStringLiteral("Nobody drives");
    const struct
    {
        const char *step;
        void (LcOmCollabBar::*action)();
        int collaborating, driving;
        bool usable;
        QString pane;
    } steps[] = {
        // Joined alone: nobody drives, and this participant waits.
        {"join", &LcOmCollabBar::ToggleCollaborating, 1, 0, false, nobody},
        // A pack to nobody still goes out: this participant drives.
        {"drive", &LcOmCollabBar::ToggleDriver, 1, 1, true, QString()},
        {"stop driving", &LcOmCollabBar::ToggleDriver, 1, 0, false, nobody},
        {"leave", &LcOmCollabBar::ToggleCollaborating, 0, 0, true, QString()},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        (bar->*s.action)();
        frame->UpdateCmdUI();
        ASSERT_EQ(bar->Collaborating(), s.collaborating);
        ASSERT_EQ(bar->Driving(), s.driving);
        EXPECT_EQ(menus->isEnabled(), s.usable);
        EXPECT_EQ(tools->menuAction()->isEnabled(), s.usable);
        EXPECT_EQ(style->isEnabled(), s.usable);
        EXPECT_EQ(frame->centralWidget()->isEnabled(), s.usable);
        EXPECT_EQ(frame->statusBar()->isEnabled(), s.usable);
        // The bar itself always answers.
        EXPECT_TRUE(bar->isEnabled());
        EXPECT_TRUE(frame->isEnabled());
        EXPECT_EQ(frame->GetStatusPaneText(LcOmFrame::ePANE_MESSAGE), s.pane);
    }
}

} // namespace
