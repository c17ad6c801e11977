// The shared preview: windows with the shared-preview style refresh one
// preview frame, the host sets it up before each refresh, a window
// without the style refreshes itself, and a frame the user closed is made
// again by the next refresh.
#include "../CWidgets/PreviewTestSupport.h"

#include "Api/LcFrameWindow.h"
#include "Api/LcHandler.h"
#include "Managers/LcPreviewManager.h"

#include <QPointer>

#include <memory>

namespace
{
// The host: records the frames and previews it is asked to set up.
class PreviewHost : public RecordingCallBack
{
public:
    unsigned ConfigureAppPreview(LcFrameWindow *frame, LcWidgetPreview *preview, int) override
    {
        frames.emplace_back(frame ? frame->GetWindow() : nullptr);
        previews.push_back(preview);
        return 0;
    }
    std::vector<QPointer<QWidget>> frames;
    std::vector<LcWidgetPreview *> previews;
};

// A window that counts its refreshes.
class RefreshWnd : public LcCWnd
{
public:
    explicit RefreshWnd(QWidget *parent) : LcCWnd(parent) {}
    unsigned LFM_Refresh(unsigned, unsigned) override
    {
        ++refreshes;
        return 0;
    }
    int refreshes = 0;
};
} // namespace

TEST_F(FwTest, WindowsWithTheSharedPreviewStyleShareOneFrameUntilItIsClosed)
{
    ASSERT_TRUE(InstallWindowDriver());
    LfApp()->SetMetrics(6, 1);
    PreviewHost host;
    LfApp()->SetCallBackHandler(&host);
    ASSERT_NE(LfApp()->GetPreviewManager(), nullptr);
    QWidget parent;
    LcWidget first(11), second(11), own(11);
    RefreshWnd firstWindow(&parent), secondWindow(&parent), ownWindow(&parent);
    first.SetWindow(&firstWindow);
    second.SetWindow(&secondWindow);
    own.SetWindow(&ownWindow);
    first.SetStyle(LcPreviewManager::kSharedPreview);
    second.SetStyle(LcPreviewManager::kSharedPreview);
    const int frames = static_cast<int>(LfApp()->LiveFrameWindows().size());

    EXPECT_EQ(LcHandler::Refresh(&first, 0, 0), 0u);
    EXPECT_EQ(LcHandler::Refresh(&second, 0, 0), 0u);
    ASSERT_EQ(host.frames.size(), 2u);
    ASSERT_NE(host.frames[0], nullptr);
    EXPECT_EQ(host.frames[0], host.frames[1]);
    EXPECT_EQ(host.previews[0], host.previews[1]);
    EXPECT_EQ(static_cast<int>(LfApp()->LiveFrameWindows().size()), frames + 1);
    // The refreshes went to the shared preview, not to the windows.
    EXPECT_EQ(firstWindow.refreshes + secondWindow.refreshes, 0);
    auto *control = dynamic_cast<LcPreview *>(host.previews[0]->GetWindow());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->window(), host.frames[0]->window());
    // A window without the style refreshes itself; the host is not asked.
    EXPECT_EQ(LcHandler::Refresh(&own, 0, 0), 0u);
    EXPECT_EQ(ownWindow.refreshes, 1);
    EXPECT_EQ(host.frames.size(), 2u);

    // The user closes the frame; the next refresh makes a new one.
    QPointer<QWidget> closed = host.frames[0];
    closed->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(LcHandler::Refresh(&first, 0, 0), 0u);
    ASSERT_EQ(host.frames.size(), 3u);
    ASSERT_NE(host.frames[2], nullptr);
    EXPECT_NE(host.frames[2].data(), closed.data());
    EXPECT_EQ(LcHandler::Refresh(&second, 0, 0), 0u);
    ASSERT_EQ(host.frames.size(), 4u);
    EXPECT_EQ(host.frames[3], host.frames[2]);
    EXPECT_EQ(LcHandler::Refresh(nullptr, 0, 0), 0x40000002u);
    LfApp()->SetCallBackHandler(&m_callBack);
}

TEST_F(FwTest, APreviewFrameDestroyedWithItsParentIsForgottenAndMadeAgain)
{
    ASSERT_TRUE(InstallWindowDriver());
    LfApp()->SetMetrics(6, 1);
    LcPreviewManager *manager = LfApp()->GetPreviewManager();
    ASSERT_NE(manager, nullptr);
    auto parent = std::make_unique<QWidget>();
    LcWidgetPreview *preview = nullptr;
    LcFrameWindow *frame = manager->GetAppPreview(&preview, parent.get());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(frame->GetEntityRep(), nullptr);
    const QPointer<QWidget> window = frame->GetWindow();
    const size_t frames = LfApp()->LiveFrameWindows().size();
    // The parent goes and takes the frame's window with it: the
    // application resets the frame's handle and the manager lets it go.
    parent.reset();
    ASSERT_TRUE(window.isNull());
    EXPECT_FALSE(LfApp()->IsFrameValid(frame));
    EXPECT_EQ(frame->GetEntityRep(), nullptr);
    EXPECT_EQ(LfApp()->LiveFrameWindows().size(), frames - 1);
    // The next request makes a new frame under its own parent.
    QWidget other;
    LcWidgetPreview *again = nullptr;
    LcFrameWindow *made = manager->GetAppPreview(&again, &other);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(LfApp()->IsFrameValid(made));
    EXPECT_EQ(made->GetWindow()->parentWidget(), &other);
    EXPECT_EQ(LfApp()->LiveFrameWindows().size(), frames);
}
