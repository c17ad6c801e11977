// The frame's collaboration commands through the collaboration bar: greyed
// out when the conferencing module is missing, join enabled when it is
// there, and the bar's hiding asks the view for a redraw.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "FrameTestKit.h"
#include "collab/LcOmCollabBar.h"
#include "collab/LcOmCollaborator.h"
#include "toolbar/LcOmToolBarState.h"
#include "view/LcOmView.h"
#include "view/LcOmViewViewer.h"

using frametest::FrameFixture;

namespace
{

LcOmCmdUI Update(LcOmFrame *frame, unsigned id)
{
    LcOmCmdUI ui(id);
    for (LcOmCmdHandler *handler : frame->GetRouter()->GetChain())
        if (handler->OnUpdateCmdUI(&ui))
            break;
    return ui;
}

// The bar's buttons: their commands in the bar's order, and the action of
// a command.
std::vector<unsigned> Commands(const LcOmToolBar *bar)
{
    std::vector<unsigned> out;
    for (int i = 0; i < bar->GetButtonCount(); ++i) {
        LcOmToolBarButton b;
        bar->GetButton(i, &b);
        out.push_back(unsigned(b.idCommand));
    }
    return out;
}

QAction *Action(QToolBar *bar, unsigned command)
{
    for (QAction *action : bar->findChildren<QAction *>())
        if (action->data().toUInt() == command)
            return action;
    return nullptr;
}

// Restarts the collaborator component over another module for a scope.
class ModuleScope
{
public:
    explicit ModuleScope(const char *module)
    {
        LcOmCollaborator::Terminate();
        LcOmCollaborator::SetModuleName(module);
        LcOmCollaborator::Initialise();
    }
    ~ModuleScope()
    {
        LcOmCollaborator::Terminate();
        LcOmCollaborator::SetModuleName(nullptr);
        LcOmCollaborator::Initialise();
    }
};

TEST_F(FrameFixture, CollaborationCommandsFollowTheModule)
{
    const struct
    {
        const char *module;
        int start;
        bool join;
    } cases[] = {
        {"libzuconfer-absent.so", LcOmCollaborator::eINIT_NO_MODULE, false},
        {"libzubase.so", LcOmCollaborator::eINIT_NO_FACADE, false},
        {nullptr, LcOmCollaborator::eINIT_READY, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.module ? c.module : "the conferencing module");
        ModuleScope scope(c.module);
        ASSERT_EQ(LcOmCollaborator::GetInitError(), c.start);
        LcOmFrame *frame = MakeFrame();
        frame->show();
        QApplication::processEvents();
        auto *bar = dynamic_cast<LcOmCollabBar *>(frame->GetBar(LcOmFrame::eBAR_COLLAB));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetCollaborator() != nullptr, c.join);
        // The bar shows its three buttons whatever the module.
        const std::vector<unsigned> commands = {LcOmFrame::kCmdCollabJoin, LcOmFrame::kCmdCollabDrive,
                                                LcOmFrame::kCmdCollabRefresh};
        ASSERT_EQ(Commands(bar), commands);
        EXPECT_FALSE(bar->isHidden());
        frame->UpdateCmdUI();
        for (int i = 0; i < 3; ++i) {
            QAction *button = Action(bar, commands[size_t(i)]);
            ASSERT_NE(button, nullptr) << commands[size_t(i)];
            const LcOmCmdUI ui = Update(frame, commands[i]);
            EXPECT_TRUE(ui.m_enable_set) << commands[i];
            // Drive and refresh wait for a join, which has not happened.
            EXPECT_EQ(ui.m_enabled, i == 0 && c.join) << commands[i];
            EXPECT_EQ(button->isEnabled(), i == 0 && c.join) << commands[i];
            // Routed, the command reaches the bar, which does nothing
            // without a collaborator.
            if (!c.join) {
                EXPECT_EQ(frame->GetRouter()->Route(commands[i]), 1);
            }
        }
        EXPECT_EQ(bar->Collaborating(), 0);
        if (!c.join) {
            const std::string shot = m_folder + "/collab-bar-greyed.png";
            ASSERT_TRUE(bar->grab().toImage().save(QString::fromStdString(shot)));
            if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
                bar->grab().toImage().save(QString::fromUtf8(keep) + "/collab-bar-greyed.png");
        }
    }
}

TEST_F(FrameFixture, HidingTheCollaborationBarAsksTheViewForARedraw)
{
    LcOmFrame *frame = MakeFrame();
    frame->show();
    QApplication::processEvents();
    LcOmView *view = frame->GetActiveOmView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->EditViewer(), nullptr);
    // Paint what is pending, so the bits start clear: on a busy machine the
    // paints take as many passes as they take, so the wait is for the bits,
    // not for a count of passes.
    while (view->EditViewer()->GetRedrawBits() != 0)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(view->EditViewer()->GetRedrawBits() & LcOmCollabBar::kRedrawOnShow, 0u);
    ASSERT_EQ(frame->GetRouter()->Route(43482), 1);
    EXPECT_FALSE(frame->IsBarVisible(LcOmFrame::eBAR_COLLAB));
    EXPECT_NE(view->EditViewer()->GetRedrawBits() & LcOmCollabBar::kRedrawOnShow, 0u);
}

} // namespace

TEST_F(FrameFixture, AMenuShowsTheCommandsStatesAsTheyAreWhenItOpens)
{
    // The item's state is stale (enabled, though nobody has joined); the
    // menu that holds it brings it up to date as it opens, before any idle
    // pass, so a key typed into the menu at once meets the true state.
    m_frame.reset();
    auto *frame = new LcOmFrame(m_document.get(), m_module.get());
    m_frame.reset(frame);
    m_frame->SetScreenSize(QSize(1280, 1024));
    // A menu bar as the application gives its frame before creating it.
    auto *bar = new QMenuBar(frame);
    QMenu *holder = bar->addMenu(QStringLiteral("&Tools"));
    QAction *drive = holder->addAction(QStringLiteral("&Drive"));
    drive->setData(LcOmFrame::kCmdCollabDrive);
    frame->setMenuBar(bar);
    ASSERT_EQ(frame->Create(), 0);
    frame->show();
    QApplication::processEvents();
    ASSERT_NE(holder, nullptr);
    ASSERT_FALSE(Update(frame, LcOmFrame::kCmdCollabDrive).m_enabled);
    drive->setEnabled(true);
    emit holder->aboutToShow();
    EXPECT_FALSE(drive->isEnabled());
}
