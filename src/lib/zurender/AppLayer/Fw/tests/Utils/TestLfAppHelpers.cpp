// The status-message hook (a control's own prompts come first) and the
// base window behind a window object.
#include "Api/LcFrameWindow.h"
#include "Api/LcWidget.h"
#include "CWidgets/LcCWndContainer.h"
#include "FrameWnd/LcFrameWnd.h"
#include "FwTestSupport.h"
#include "Utils/LfAppHelpers.h"
#include "Utils/LfCommandPrompt.h"
#include "Utils/LfStrings.h"

#include <QCoreApplication>
#include <cstring>

namespace
{
int OwnPrompts(int id, char *buffer, int size)
{
    if (id != 1049)
        return 2;
    std::strncpy(buffer, "Own status\nOwn tip", static_cast<std::size_t>(size));
    return 0;
}
} // namespace

TEST_F(FwTest, AStatusHookGivesItsOwnPromptsFirst)
{
    const QString kitStatus = LfCommandStatusText(1049);
    const QString kitOther = LfCommandStatusText(1050);
    EXPECT_EQ(LfSetStatusMessageHook(OwnPrompts), nullptr);
    EXPECT_EQ(LfGetStatusMessageHook(), OwnPrompts);
    EXPECT_EQ(LfCommandStatusText(1049), "Own status");
    EXPECT_EQ(LfCommandToolTipText(1049), "Own tip");
    // Commands the hook does not fill keep the kit's prompt.
    EXPECT_EQ(LfCommandStatusText(1050), kitOther);
    // A small buffer is still terminated.
    char small[5];
    EXPECT_EQ(LfAfxLoadString(1049, small, sizeof small), 1049);
    EXPECT_STREQ(small, "Own ");
    EXPECT_EQ(LfSetStatusMessageHook(nullptr), OwnPrompts);
    EXPECT_EQ(LfCommandStatusText(1049), kitStatus);
}

TEST_F(FwTest, TheBaseWindowOfAFrameOrAContainerIsFound)
{
    auto *frameWnd = new LcFrameWnd(0);
    LcFrameWindow frame;
    frame.SetWindow(frameWnd);
    ASSERT_EQ(LfApp()->AddFrame(&frame), 0u);
    EXPECT_EQ(LfGetBaseWnd(frameWnd), static_cast<LcBaseWnd *>(frameWnd));

    QWidget parent;
    LcWidget container(40), plain(41);
    container.SetWindow(new LcCWndContainer(LcCWndContainer::kDefaultStyle, &parent));
    container.SetBaseType(12);
    plain.SetWindow(new LcCWndContainer(LcCWndContainer::kDefaultStyle, &parent));
    ASSERT_EQ(LfApp()->AddWidget(&container), 0u);
    ASSERT_EQ(LfApp()->AddWidget(&plain), 0u);
    EXPECT_EQ(LfGetBaseWnd(container.GetWindow()), dynamic_cast<LcBaseWnd *>(container.GetWindow()));
    // A widget of another family, or a window the framework does not know.
    EXPECT_EQ(LfGetBaseWnd(plain.GetWindow()), nullptr);
    QWidget stranger;
    EXPECT_EQ(LfGetBaseWnd(&stranger), nullptr);
    EXPECT_EQ(LfGetBaseWnd(nullptr), nullptr);
    LfApp()->DestroyFrame(&frame);
    LfApp()->DestroyWidget(&container);
    LfApp()->DestroyWidget(&plain);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
