// The host callback handler's defaults that make kit objects or open a
// dialog: the remote object needs its module, a session view comes even
// without a session, and a cancelled colour dialog gives back the opening
// colour at eight bits a channel.
#include "FwTestSupport.h"

#include "Api/LcCallBackHandler.h"
#include "sn_api.h"

#include <QApplication>
#include <QColorDialog>
#include <QTimer>

TEST_F(FwTest, CallBackDefaultsMakeKitObjects)
{
    LcCallBackHandler handler;
    // The remote-call module does not run in this process.
    ASSERT_NE(LiModuleIsInitialised(147, 0), 0u);
    EXPECT_EQ(handler.NewRPCObject(nullptr), nullptr);
    // No session is current here: the session view gets a new view.
    ASSERT_EQ(LiSessionGet(), nullptr);
    _LtEntity *view = handler.NewSessionView(nullptr);
    ASSERT_NE(view, nullptr);
    LtData type{};
    EXPECT_EQ(LiEntityGetVariable(view, 0x8001, &type) & 2, 0u);
    LiEntityDestroy(view);
}

TEST_F(FwTest, ACancelledColourDialogGivesTheOpeningColourAtEightBits)
{
    LcCallBackHandler handler;
    struct Case
    {
        double in[3];
        double out[3];
    };
    // 0.5 * 255 = 127.5 and 0.25 * 255 = 63.75 truncate; out of range clamps.
    const Case cases[] = {
        {{0.5, 0.25, 1.0}, {127 / 255.0, 63 / 255.0, 1.0}},
        {{-0.2, 1.7, 0.999}, {0.0, 1.0, 254 / 255.0}},
    };
    for (const Case &c : cases) {
        QTimer::singleShot(0, [] {
            if (auto *dialog = dynamic_cast<QColorDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        double out[3] = {-1, -1, -1};
        EXPECT_EQ(handler.SelectColour(nullptr, c.in, out), 0u);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(out[i], c.out[i]) << i;
    }
}
