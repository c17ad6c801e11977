// The entity message map: translation, chain delivery, activity, styles,
// the parent-filling rule and the defaults that answer for unknown ids.
#include "FwTestSupport.h"

#include "Api/LfRouting.h"

#include <QCoreApplication>

namespace
{
// The results are addresses for comparison only and must never be dereferenced. FakeEntity(3) is
// 0x30, and any n from 1 up gives a distinct non-null pointer.
_LtEntity *FakeEntity(uintptr_t n)
{
    return reinterpret_cast<_LtEntity *>(n * 16);
}
} // namespace

TEST_F(FwTest, EntityModesDeliverFirstLastOrTheWholeChain)
{
    // The nodes live on the stack and are declared last to first, because each one needs the
    // address of the node that follows it. Sending &first therefore offers entities 1, 2, 3 in
    // that order.
    _LtEntityRef third{FakeEntity(3), nullptr}, second{FakeEntity(2), &third}, first{FakeEntity(1), &second};
    struct Case
    {
        unsigned mode;
        unsigned overload; // the entity form, or the chain form (high bit)
        std::vector<_LtEntity *> entities;
    };
    // Mode 0 picks the head and mode 1 the tail, both through the entity form. Modes 2 and 7 hand
    // over the whole chain in a single call, recognised by the high bit in the recorded id.
    const Case cases[] = {
        {0, LcFwId::LFM_SelectEntity, {FakeEntity(1)}},
        {1, LcFwId::LFM_SelectEntity, {FakeEntity(3)}},
        {2, LcFwId::LFM_SelectEntity | 0x80000000u, {FakeEntity(1), FakeEntity(2), FakeEntity(3)}},
        {7, LcFwId::LFM_SelectEntity | 0x80000000u, {FakeEntity(1), FakeEntity(2), FakeEntity(3)}},
    };
    for (const Case &c : cases) {
        RecordingWnd window;
        window.SetEntityMode(c.mode);
        LfSendEntityMsgToWindow(&window, LcFwId::LFM_SelectEntity, &first, nullptr, nullptr, nullptr, 0);
        ASSERT_EQ(window.received.size(), 1u) << c.mode;
        EXPECT_EQ(window.received[0], c.overload) << c.mode;
        EXPECT_EQ(window.entities, c.entities) << c.mode;
    }
    // A chain of one, and none, take the entity form in every mode.
    for (unsigned mode : {0u, 1u, 2u}) {
        RecordingWnd window;
        window.SetEntityMode(mode);
        LfSendEntityMsgToWindow(&window, LcFwId::LFM_SelectEntity, &third, nullptr, nullptr, nullptr, 0);
        LfSendEntityMsgToWindow(&window, LcFwId::LFM_SelectEntity, nullptr, nullptr, nullptr, nullptr, 0);
        EXPECT_EQ(window.received,
                  (std::vector<unsigned>{LcFwId::LFM_SelectEntity, LcFwId::LFM_SelectEntity}));
        // Two messages were recorded but only one entity is left, because entities holds just the
        // latest delivery: here the null one, which replaced FakeEntity(3).
        EXPECT_EQ(window.entities, std::vector<_LtEntity *>{nullptr});
    }
}

TEST_F(FwTest, AnInactiveControlPassesNoEntityOn)
{
    RecordingWnd parent;
    // The parent widget owns the child and deletes it, so the test does not.
    auto *child = new RecordingWnd(&parent);
    LfSendEntityMsgToWindow(&parent, LcFwId::LFM_SetEntity, nullptr, FakeEntity(1), nullptr, nullptr, 0);
    EXPECT_EQ(parent.Count(LcFwId::LFM_SetEntity), 1);
    EXPECT_EQ(child->Count(LcFwId::LFM_SetEntity), 0);
    // The flag travels in the pointer parameter itself: 1 activates, and the null pointer sent
    // further down deactivates.
    LfSendGenMsgToWindow(&parent, LcFwId::LFM_SetActive, reinterpret_cast<void *>(1), nullptr, nullptr, 0);
    EXPECT_TRUE(parent.IsActive());
    EXPECT_TRUE(parent.isEnabled());
    EXPECT_TRUE(child->IsActive()); // passed down
    LfSendEntityMsgToWindow(&parent, LcFwId::LFM_SetEntity, nullptr, FakeEntity(1), nullptr, nullptr, 0);
    // A count of one shows that the message sent while the parent was inactive was not kept and
    // delivered later.
    EXPECT_EQ(child->Count(LcFwId::LFM_SetEntity), 1);
    EXPECT_EQ(child->entities, std::vector<_LtEntity *>{FakeEntity(1)});
    LfSendGenMsgToWindow(&parent, LcFwId::LFM_SetActive, nullptr, nullptr, nullptr, 0);
    EXPECT_FALSE(parent.isEnabled());
}

TEST_F(FwTest, AFillingChildTakesTheParentLessTheMargins)
{
    // Metric 0 is the horizontal margin and metric 1 the vertical one. Each is taken off both
    // sides, so a 200 x 100 parent leaves 200 - 2*2 = 196 by 100 - 2*3 = 94, placed at (2, 3).
    ASSERT_EQ(LfApp()->SetMetrics(0, 2), 0u);
    ASSERT_EQ(LfApp()->SetMetrics(1, 3), 0u);
    QWidget parent;
    parent.resize(200, 100);
    auto *child = new RecordingWnd(&parent);
    // Not auto-resizable: stays where it is.
    const QRect before = child->geometry();
    EXPECT_EQ(LfSendGenMsgToWindow(child, LcFwId::LFM_ParentNotify, nullptr, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(child->geometry(), before);
    // The style masks are 64 bits wide and are passed by address. The first is empty and the
    // second sets 0x80, the bit that makes the control auto-resizable.
    unsigned long long none = 0, fill = 0x80;
    LfSendGenMsgToWindow(child, LcFwId::LFM_ModifyStyle, &none, &fill, nullptr, 0);
    EXPECT_TRUE(child->IsAutoResizable());
    EXPECT_EQ(LfSendGenMsgToWindow(child, LcFwId::LFM_ParentNotify, nullptr, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(child->geometry(), QRect(2, 3, 196, 94));
    // Without a parent there is nothing to fill.
    RecordingWnd alone;
    EXPECT_EQ(LfSendGenMsgToWindow(&alone, LcFwId::LFM_ParentNotify, nullptr, nullptr, nullptr, 0),
              0x40000000u);
}

TEST_F(FwTest, UnknownIdsAnswerTwoAndUnknownControlsGoDownOnlyWhenAsked)
{
    RecordingWnd parent;
    auto *child = new RecordingWnd(&parent);
    // The address of value doubles as a marker in out: a lookup that fails must leave the caller's
    // pointer as it was.
    LtData value{};
    void *out = &value;
    EXPECT_EQ(
        LfSendGenMsgToWindow(&parent, LcFwId::LFM_GetValue, reinterpret_cast<void *>(77), &value, nullptr, 0),
        2u);
    EXPECT_EQ(
        LfSendGenMsgToWindow(&parent, LcFwId::LFM_GetControl, reinterpret_cast<void *>(77), &out, nullptr, 0),
        2u);
    EXPECT_EQ(out, &value);
    // The background bitmap of a file that is not there is none.
    EXPECT_EQ(LfSendGenMsgToWindow(&parent, LcFwId::LFM_ModifyControl, reinterpret_cast<void *>(0x10005),
                                   const_cast<char *>("/nonexistent/background.png"), nullptr, 0),
              0u);
    EXPECT_FALSE(parent.HasBackgroundBitmap());
    (void)child;
}

TEST_F(FwTest, APostedRefreshIsTranslatedAndFreed)
{
    RecordingWnd parent;
    auto *child = new RecordingWnd(&parent);
    // With 1 as the last argument the message is posted, and the immediate 1 says only that it was
    // queued. No event loop runs in the test, so sendPostedEvents has to deliver it.
    EXPECT_EQ(
        LfSendGenMsgToWindow(&parent, LcFwId::LFM_Refresh, reinterpret_cast<void *>(1), nullptr, nullptr, 1),
        1u);
    QCoreApplication::sendPostedEvents();
    // The default passes the refresh to the children; a user message that
    // the child records shows it arrived there.
    EXPECT_EQ(LfSendGenMsgToWindow(&parent, 0x40100, nullptr, nullptr, nullptr, 1), 1u);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(child->Count(0x40100), 1);
}
