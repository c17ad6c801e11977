// Routing of framework messages to windows, parents and children.
#include "FwTestSupport.h"

#include "Api/LcDialogWindow.h"
#include "Api/LfRouting.h"

#include <QCoreApplication>

namespace
{
// A user message of the general family that travels up, and one that
// travels down.
constexpr unsigned kUpUser = 0xC0100, kDownUser = 0x40100;

_LtEntity *FakeEntity(uintptr_t n)
{
    return reinterpret_cast<_LtEntity *>(n * 16);
}
} // namespace

TEST_F(FwTest, FaultsReportOncePerFault)
{
    RecordingWnd parent;
    auto *child = new RecordingWnd(&parent);
    struct Case
    {
        const char *what;
        unsigned result;
        std::vector<int> arguments;
        unsigned (*send)(void *window);
        bool nullWindow;
    };
    const Case cases[] = {
        {"entity id to a general function",
         0x40000002u,
         {2},
         [](void *w) {
             return LfSendGenMsgToWindow(w, LcFwId::LFM_SelectEntity, nullptr, nullptr, nullptr, 0);
         },
         false},
        {"general id to an entity function",
         0x40000002u,
         {2},
         [](void *w) {
             return LfSendEntityMsgToParent(w, LcFwId::LFM_Refresh, nullptr, nullptr, nullptr, nullptr, 0);
         },
         false},
        {"null window, right family",
         0x40000002u,
         {1},
         [](void *w) { return LfSendGenMsgToWindow(w, LcFwId::LFM_Refresh, nullptr, nullptr, nullptr, 0); },
         true},
        {"null window, wrong family",
         0x40000002u,
         {1, 2},
         [](void *w) { return LfSendGenMsgToParent(w, LcFwId::LFM_SetEntity, nullptr, nullptr, nullptr, 0); },
         true},
        {"children of null",
         0x40000002u,
         {1},
         [](void *w) { return LfSendGenMsgToChildren(w, LcFwId::LFM_Refresh, nullptr, nullptr, nullptr, 1); },
         true},
    };
    for (const Case &c : cases) {
        m_callBack.notices.clear();
        EXPECT_EQ(c.send(c.nullWindow ? nullptr : child), c.result) << c.what;
        ASSERT_EQ(m_callBack.notices.size(), c.arguments.size()) << c.what;
        for (std::size_t i = 0; i < c.arguments.size(); ++i) {
            EXPECT_EQ(m_callBack.notices[i].id, 8021u) << c.what;
            EXPECT_EQ(m_callBack.notices[i].argument, c.arguments[i]) << c.what;
        }
    }
    EXPECT_TRUE(parent.received.empty());
    EXPECT_TRUE(child->received.empty());
    // A window without a parent has nowhere to send an update.
    m_callBack.notices.clear();
    EXPECT_EQ(LfSendGenMsgToParent(&parent, kUpUser, nullptr, nullptr, nullptr, 0), 0x40000002u);
    EXPECT_EQ(m_callBack.Count(8021), 1);
}

TEST_F(FwTest, UpdateFromADialogControlReachesTheDialogsOwner)
{
    RecordingWnd owner, other;
    // The dialog's own parent is another window; its owner is the window it
    // was made for.
    auto *dialogWindow = new RecordingWnd(&other);
    dialogWindow->setWindowFlag(Qt::Window);
    auto *control = new RecordingWnd(dialogWindow);
    LcDialogWindow dialog;
    dialog.SetWindow(dialogWindow);
    dialog.SetOwner(&owner);
    ASSERT_EQ(LfApp()->AddDialog(&dialog), 0u);

    _LtEntity *entity = FakeEntity(1);
    owner.answer = 0x40;
    EXPECT_EQ(LfSendEntityMsgToParent(control, LcFwId::LFM_UpdateSelectEntity, nullptr, entity, nullptr,
                                      nullptr, 0),
              0x40u);
    EXPECT_EQ(dialogWindow->Count(LcFwId::LFM_UpdateSelectEntity), 1);
    EXPECT_EQ(owner.Count(LcFwId::LFM_UpdateSelectEntity), 1);
    EXPECT_EQ(other.Count(LcFwId::LFM_UpdateSelectEntity), 0);
    // A bare entity arrives as a chain of one naming it.
    EXPECT_EQ(owner.entities, std::vector<_LtEntity *>{entity});
    LfApp()->DestroyDialog(&dialog);
}

TEST_F(FwTest, AChainWinsOverABareEntity)
{
    RecordingWnd parent;
    auto *child = new RecordingWnd(&parent);
    _LtEntityRef last{FakeEntity(3), nullptr}, first{FakeEntity(2), &last};
    LfSendEntityMsgToParent(child, LcFwId::LFM_UpdateSelectEntity, &first, FakeEntity(1), nullptr, nullptr,
                            0);
    EXPECT_EQ(parent.entities, (std::vector<_LtEntity *>{FakeEntity(2), FakeEntity(3)}));
}

TEST_F(FwTest, PostedMessagesArriveLaterAndFreeTheirRecords)
{
    RecordingWnd parent;
    auto *child = new RecordingWnd(&parent);
    EXPECT_NE(LfSendGenMsgToParent(child, kUpUser, FakeEntity(5), nullptr, nullptr, 1), 0u);
    EXPECT_NE(LfSendEntityMsgToWindow(child, 0x20100, nullptr, FakeEntity(6), nullptr, nullptr, 1), 0u);
    EXPECT_TRUE(parent.received.empty());
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(parent.received, std::vector<unsigned>{kUpUser});
    EXPECT_EQ(parent.last0, FakeEntity(5));
    // A posted message to a window that dies first is dropped with its
    // record (the leak checker watches both).
    LfSendGenMsgToWindow(child, kDownUser, nullptr, nullptr, nullptr, 1);
    LfSendEntityMsgToWindow(child, 0x20100, nullptr, FakeEntity(7), nullptr, nullptr, 1);
    delete child;
    QCoreApplication::sendPostedEvents();
}

TEST_F(FwTest, ChildrenHearDirectOrDeepAndFailuresAreNotCollected)
{
    RecordingWnd root;
    auto *child = new RecordingWnd(&root);
    auto *grandchild = new RecordingWnd(child);
    child->answer = 2;
    // Direct children only: the child's own default passes a downward
    // user message on, so the grandchild hears it through the child.
    EXPECT_EQ(LfSendGenMsgToChildren(&root, kDownUser, nullptr, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(child->Count(kDownUser), 1);
    EXPECT_EQ(grandchild->Count(kDownUser), 1);
    // Deep: every descendant is sent to, and the child passes it on too.
    EXPECT_EQ(LfSendGenMsgToChildren(&root, kDownUser, nullptr, nullptr, nullptr, 1), 0u);
    EXPECT_EQ(child->Count(kDownUser), 2);
    EXPECT_EQ(grandchild->Count(kDownUser), 3);
    EXPECT_EQ(root.Count(kDownUser), 0);
}
