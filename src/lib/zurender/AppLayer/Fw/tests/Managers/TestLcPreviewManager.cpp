// The shared preview: a window with the shared-preview style refreshes
// through the application's preview frame; while the frame type cannot be
// made the frame is null, the host is asked nothing and the refresh
// reports the failure, and a window without the style refreshes itself.
#include "../CWidgets/PreviewTestSupport.h"

#include "Api/LcFrameWindow.h"
#include "Api/LcHandler.h"
#include "Managers/LcPreviewManager.h"

namespace
{
// The host: records the frames it is asked to set up.
class PreviewHost : public RecordingCallBack
{
public:
    unsigned ConfigureAppPreview(LcFrameWindow *frame, LcWidgetPreview *, int) override
    {
        frames.push_back(frame);
        return 0;
    }
    std::vector<LcFrameWindow *> frames;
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

TEST_F(FwTest, TheSharedPreviewNeedsItsFrameAndOtherWindowsRefreshThemselves)
{
    PreviewHost host;
    LfApp()->SetCallBackHandler(&host);
    ASSERT_NE(LfApp()->GetPreviewManager(), nullptr);
    QWidget parent;
    LcWidget shared(11), own(11);
    RefreshWnd sharedWindow(&parent), ownWindow(&parent);
    shared.SetWindow(&sharedWindow);
    shared.SetStyle(LcPreviewManager::kSharedPreview);
    own.SetWindow(&ownWindow);
    const int frames = static_cast<int>(LfApp()->LiveFrameWindows().size());

    LcWidgetPreview *preview = reinterpret_cast<LcWidgetPreview *>(1);
    EXPECT_EQ(LfApp()->GetPreviewManager()->GetAppPreview(&preview, nullptr), nullptr);
    EXPECT_EQ(preview, nullptr);
    EXPECT_EQ(LcHandler::Refresh(&shared, 0, 0), 0x40000002u);
    EXPECT_TRUE(host.frames.empty());
    EXPECT_EQ(sharedWindow.refreshes, 0);
    EXPECT_EQ(static_cast<int>(LfApp()->LiveFrameWindows().size()), frames);

    EXPECT_EQ(LcHandler::Refresh(&own, 0, 0), 0u);
    EXPECT_EQ(ownWindow.refreshes, 1);
    EXPECT_EQ(LcHandler::Refresh(nullptr, 0, 0), 0x40000002u);
    LfApp()->SetCallBackHandler(&m_callBack);
}
