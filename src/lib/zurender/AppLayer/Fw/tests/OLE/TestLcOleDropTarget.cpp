// The drop target: the effect tables by keys and process, dropping onto
// itself, data with half a pair, the right-button menu, effect 5, and a
// move into another process that completes only what was added.
#include "FwTestSupport.h"

#include "Utils/LfEntityHelpers.h"

#include "DropTestSupport.h"
#include "OLE/LcOleDropTarget.h"
#include "OLE/LcOleEntityKeys.h"
#include "OLE/LcOleMoveServer.h"
#include "OLE/LfOleDataSource.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QWidget>

#include <memory>
#include <string>

namespace
{
using DT = LcOleDropTarget;

// Drives the drop target of a RecordingDropControl through enter, over, leave and drop, and checks
// the effect it returns against what the control was asked to add. Effects are bits: 1 copies, 2
// moves, 4 links, and 5 is copy with link. The drag data describes three children of m_source,
// either as this process offers them or with another process id. Moves show in three places: in
// the parent an entity ends up with, in the additions the control records, and in the completions
// the fixture collects.
bool Holds(_LtEntity *parent, _LtEntity *child)
{
    for (_LtEntity *e : LfEntityChildren(parent))
        if (e == child)
            return true;
    return false;
}

// Two parents are kept so that a move can be told from a copy by who holds an entity afterwards.
// TearDown does not walk m_entities, since a test that completes moves leaves pointers to
// destroyed entities in it.
class LcOleDropTargetTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        m_source = LiEntityCreateDirectory("source", nullptr);
        m_target = LiEntityCreateDirectory("target", nullptr);
        for (const char *name : {"brick", "glass", "steel"}) {
            _LtEntity *e = LiEntityCreateDirectory(name, nullptr);
            ASSERT_EQ(LiEntitySetEntity(m_source, e, nullptr, 0x20000), 0u);
            m_entities.push_back(e);
        }
        // Prepending from the back keeps the list in the order of m_entities, so addition i
        // belongs to m_entities[i].
        for (size_t i = m_entities.size(); i-- > 0;)
            m_list = LiEntityRefPrepend(m_list, m_entities[i]);
        m_control.target = m_target;
        // Stands in for the message to the source process: it notes what would be sent and reports
        // success, so no socket is needed.
        m_control.GetDropTarget()->SetCompletionSender([this](int pid, uint64_t serial, uint32_t key) {
            m_completions.push_back({pid, serial, key});
            return true;
        });
    }
    void TearDown() override
    {
        LfReleaseCutEntities();
        LiEntityRefDestroy(m_list);
        LiEntityDestroy(m_source);
        LiEntityDestroy(m_target);
        FwTest::TearDown();
    }
    // The caller owns the result. The data of the other process differs in its process id only, so
    // its keys still name entities that live here, and a test can play the source side as well.
    std::unique_ptr<QMimeData> Data(bool same)
    {
        return std::unique_ptr<QMimeData>(same ? LfCopyEntitiesToClipboard(m_list, 0, 0)
                                               : OtherProcessData(m_list));
    }
    struct Completion
    {
        int pid;
        uint64_t serial;
        uint32_t key;
    };
    _LtEntity *m_source = nullptr, *m_target = nullptr;
    std::vector<_LtEntity *> m_entities;
    _LtEntityRef *m_list = nullptr;
    RecordingDropControl m_control;
    std::vector<Completion> m_completions;
};
} // namespace

TEST_F(LcOleDropTargetTest, TheEffectFollowsTheKeysAndTheProcess)
{
    struct Case
    {
        unsigned keys, same, other;
    };
    // Columns are the keys, the effect within one process and the effect from another. No effect
    // in the last column contains 4, as links are not made across processes: Alt gives 4 here but
    // 1 there, and Ctrl with Alt gives 5 here but 1 there.
    const Case cases[] = {
        {0, 2, 1},
        {DT::kShift, 2, 2},
        {DT::kAlt, 4, 1},
        {DT::kAlt | DT::kShift, 4, 2},
        {DT::kCtrl, 1, 1},
        {DT::kCtrl | DT::kShift, 4, 1},
        {DT::kCtrl | DT::kAlt, 5, 1},
    };
    DT *dt = m_control.GetDropTarget();
    for (const bool same : {true, false}) {
        auto data = Data(same);
        for (const Case &c : cases) {
            const unsigned keys = c.keys | DT::kLButton;
            EXPECT_EQ(dt->OnDragEnter(data.get(), keys, {}), same ? c.same : c.other)
                << same << " " << c.keys;
            EXPECT_EQ(dt->SameProcess(), same);
            // Moving on with the same keys must give the same answer as entering.
            EXPECT_EQ(dt->OnDragOver(data.get(), keys, {}), same ? c.same : c.other) << same << " " << c.keys;
            dt->OnDragLeave();
        }
    }
    // Seven key combinations for each of the two kinds of data, with one leave passed on to the
    // control each time.
    EXPECT_EQ(m_control.leaves, 14);
}

TEST_F(LcOleDropTargetTest, UnacceptedEffectsFallBack)
{
    // Move not taken becomes link; link not taken becomes copy; copy not
    // taken is no effect.
    struct Case
    {
        unsigned accepted, keys, effect;
    };
    // The fallback runs one way only. With 1 alone accepted, a plain drag wants 2, tries 4, and
    // ends at 1. With 6 accepted, Ctrl wants 1, which is the end of the chain, so the result is 0
    // although move and link are both free.
    const Case cases[] = {
        {DT::kLButton | 4 | 1, 0, 4}, // copy and link: the move links
        {1, 0, 1},                    // copy alone: the move copies
        {2 | 4, DT::kCtrl, 0},        // no copy: Ctrl gives nothing
        {1 | 2, DT::kAlt, 1},         // no link: Alt copies
    };
    auto data = Data(true);
    for (const Case &c : cases) {
        m_control.m_acceptedEffects = c.accepted & 7;
        EXPECT_EQ(m_control.GetDropTarget()->OnDragEnter(data.get(), c.keys | DT::kLButton, {}), c.effect)
            << c.accepted << " " << c.keys;
        m_control.GetDropTarget()->OnDragLeave();
    }
}

TEST_F(LcOleDropTargetTest, OntoItselfInOneProcessNothingHappensUnlessCtrl)
{
    auto data = Data(true);
    // The target is now brick, one of the dragged entities. Keys that give an effect on another
    // target, such as 4 for Alt or 5 for Ctrl with Alt, must give 0 here.
    m_control.target = m_entities[0];
    DT *dt = m_control.GetDropTarget();
    for (const unsigned keys :
         {0u, DT::kShift, DT::kAlt, DT::kCtrl | DT::kAlt, DT::kCtrl | DT::kShift | DT::kAlt}) {
        EXPECT_EQ(dt->OnDragEnter(data.get(), keys | DT::kLButton, {}), 0u) << keys;
        dt->OnDragLeave();
    }
    // From another process the same entity is a new one: it drops.
    auto other = Data(false);
    m_control.target = m_target;
    EXPECT_EQ(dt->OnDragEnter(other.get(), DT::kLButton, {}), 1u);
    dt->OnDragLeave();
}

TEST_F(LcOleDropTargetTest, HalfAPairIsNotRecognised)
{
    auto full = Data(true);
    for (const char *format : {LcOleMimeData::kObjectFormat, LcOleMimeData::kHeaderFormat}) {
        QMimeData half;
        half.setData(QString::fromLatin1(format), full->data(QString::fromLatin1(format)));
        DT *dt = m_control.GetDropTarget();
        EXPECT_EQ(dt->OnDragEnter(&half, DT::kLButton, {}), 0u) << format;
        EXPECT_FALSE(dt->Recognised());
        // A drop is tried even though enter answered 0, to show that the drop itself also adds
        // nothing.
        EXPECT_EQ(dt->OnDrop(&half, 1, DT::kLButton, {}), 0u);
        EXPECT_TRUE(m_control.added.empty());
    }
    // The older pair is read when the current one is absent.
    QMimeData older;
    // The bytes are those of the current pair under the older format names, so this checks which
    // formats are looked up and not the older layout.
    older.setData(QString::fromLatin1(LcOleMimeData::kOlderObjectFormat),
                  full->data(QString::fromLatin1(LcOleMimeData::kObjectFormat)));
    older.setData(QString::fromLatin1(LcOleMimeData::kOlderHeaderFormat),
                  full->data(QString::fromLatin1(LcOleMimeData::kHeaderFormat)));
    EXPECT_EQ(m_control.GetDropTarget()->OnDragEnter(&older, DT::kLButton | DT::kCtrl, {}), 1u);
    m_control.GetDropTarget()->OnDragLeave();
}

TEST_F(LcOleDropTargetTest, DamagedDragDataDropsNothing)
{
    QMimeData damaged;
    // The object data claims 2^32-1 objects and has none, and the headers are one byte shorter
    // than the count they should begin with.
    damaged.setData(QString::fromLatin1(LcOleMimeData::kObjectFormat), QByteArray("\xFF\xFF\xFF\xFF", 4));
    damaged.setData(QString::fromLatin1(LcOleMimeData::kHeaderFormat), QByteArray(3, '\0'));
    DT *dt = m_control.GetDropTarget();
    EXPECT_EQ(dt->OnDragEnter(&damaged, DT::kLButton, {}), 0u);
    // Both formats are present, so the pair counts as recognised although neither half can be
    // read. With half a pair this is false.
    EXPECT_TRUE(dt->Recognised());
    EXPECT_EQ(dt->OnDrop(&damaged, 1, DT::kLButton, {}), 0u);
    EXPECT_TRUE(m_control.added.empty());
}

TEST_F(LcOleDropTargetTest, ARightButtonDropOffersOnlyWhatTheOwnerTakes)
{
    DT *dt = m_control.GetDropTarget();
    std::vector<std::vector<unsigned>> offered;
    unsigned answer = DT::kMenuCancel;
    // The chooser holds answer by reference, so setting the variable later changes the next choice
    // without installing it again.
    dt->SetMenuChooser([&](const std::vector<unsigned> &commands, QPoint) {
        offered.push_back(commands);
        return answer;
    });
    auto data = Data(true);
    // Only copy: no menu, a copy.
    m_control.m_acceptedEffects = 1;
    dt->OnDragEnter(data.get(), DT::kRButton, {});
    EXPECT_EQ(dt->OnDrop(data.get(), 0, DT::kRButton, {}), 1u);
    EXPECT_TRUE(offered.empty());
    ASSERT_EQ(m_control.added.size(), 3u);
    EXPECT_EQ(LfEntityName(m_control.added[0].entity), "brick");
    EXPECT_NE(m_control.added[0].entity, m_entities[0]);
    // Every addition but the last carries kMoreFollow, which tells the control that the same drop
    // goes on. The third has the bare effect.
    EXPECT_EQ(m_control.added[0].flags, 1u | DT::kMoreFollow);
    EXPECT_EQ(m_control.added[2].flags, 1u);

    // Everything: the menu, and its cancel drops nothing.
    m_control.added.clear();
    m_control.m_acceptedEffects = 7;
    dt->OnDragEnter(data.get(), DT::kRButton, {});
    // A cancelled menu makes the drop return 0, even though the owner accepts all three effects.
    EXPECT_EQ(dt->OnDrop(data.get(), 0, DT::kRButton, {}), 0u);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0],
              (std::vector<unsigned>{DT::kMenuCopy, DT::kMenuMove, DT::kMenuLink, DT::kMenuCancel}));
    EXPECT_TRUE(m_control.added.empty());

    // From another process link is not offered; move is chosen.
    auto other = Data(false);
    answer = DT::kMenuMove;
    dt->OnDragEnter(other.get(), DT::kRButton, {});
    EXPECT_EQ(dt->OnDrop(other.get(), 0, DT::kRButton, {}), 2u);
    EXPECT_EQ(offered.back(), (std::vector<unsigned>{DT::kMenuCopy, DT::kMenuMove, DT::kMenuCancel}));
    // One completion for each entity, as all three were added and the source still has to let go
    // of them.
    EXPECT_EQ(m_completions.size(), 3u);
}

TEST_F(LcOleDropTargetTest, CopyAndLinkDropsACopyAndAMoveMovesOnce)
{
    auto data = Data(true);
    DT *dt = m_control.GetDropTarget();
    const unsigned keys = DT::kLButton | DT::kCtrl | DT::kAlt;
    ASSERT_EQ(dt->OnDragEnter(data.get(), keys, {}), 5u);
    EXPECT_EQ(dt->OnDrop(data.get(), 0, keys, {}), 5u);
    ASSERT_EQ(m_control.added.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The mask drops kMoreFollow. Though the drop reports 5, each entity is added with the
        // copy bit only, as a new entity, and the originals stay with m_source.
        EXPECT_EQ(m_control.added[i].flags & 7, 1u);
        EXPECT_NE(m_control.added[i].entity, m_entities[i]);
        EXPECT_TRUE(Holds(m_source, m_entities[i]));
    }
    // A plain drop in one process moves the sources themselves.
    m_control.added.clear();
    // Set to 0 first so that the 1 below can only come from this drop. It is 1 and not 3 for three
    // moved entities.
    LfApp()->SetMetrics(DT::kMetricMoved, 0);
    ASSERT_EQ(dt->OnDragEnter(data.get(), DT::kLButton, {}), 2u);
    EXPECT_EQ(dt->OnDrop(data.get(), 0, DT::kLButton, {}), 2u);
    EXPECT_EQ(LfApp()->GetMetrics(DT::kMetricMoved), 1);
    ASSERT_EQ(m_control.added.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Within one process the very same entities change parent, so there is nothing left for a
        // completion to remove.
        EXPECT_EQ(m_control.added[i].entity, m_entities[i]);
        EXPECT_TRUE(Holds(m_target, m_entities[i]));
    }
    EXPECT_TRUE(m_completions.empty());
}

TEST_F(LcOleDropTargetTest, AMoveIntoAnotherProcessCompletesOnlyWhatWasAdded)
{
    auto data = Data(false);
    std::vector<uint32_t> keys;
    // The keys are taken before the drop, for comparing with the completions later on.
    for (_LtEntity *e : m_entities)
        keys.push_back(LcOleEntityKeys::Instance().KeyOf(e));
    // The second addition fails: its source must stay.
    m_control.refuse = {false, true, false};
    DT *dt = m_control.GetDropTarget();
    ASSERT_EQ(dt->OnDragEnter(data.get(), DT::kLButton | DT::kShift, {}), 2u);
    EXPECT_EQ(dt->OnDrop(data.get(), 0, DT::kLButton | DT::kShift, {}), 2u);
    ASSERT_EQ(m_control.added.size(), 3u);
    // Across processes even a move adds with the copy effect, since the entities dropped were
    // newly made from the data. The originals go only when their completions arrive.
    for (const auto &a : m_control.added)
        EXPECT_EQ(a.flags & 7, 1u);
    // All three additions were tried, but the refused one sends nothing. A completion for it would
    // destroy the source of an entity that was never added.
    ASSERT_EQ(m_completions.size(), 2u);
    EXPECT_EQ(m_completions[0].key, keys[0]);
    EXPECT_EQ(m_completions[1].key, keys[2]);
    EXPECT_NE(m_completions[0].pid, LcOleEntityKeys::ProcessId());
    // At the source, each completion destroys its entity once.
    for (const Completion &c : m_completions)
        EXPECT_EQ(LcOleMoveServer::Complete(c.key), 1);
    for (const Completion &c : m_completions)
        EXPECT_EQ(LcOleMoveServer::Complete(c.key), 0);
    EXPECT_FALSE(LcOleEntityKeys::IsLive(m_entities[0]));
    EXPECT_TRUE(LcOleEntityKeys::IsLive(m_entities[1]));
    EXPECT_FALSE(LcOleEntityKeys::IsLive(m_entities[2]));
    EXPECT_EQ(LcOleMoveServer::Complete(0xFFFFFF00u), 0);
}

TEST_F(LcOleDropTargetTest, SynthesizedEventsReachTheDropTarget)
{
    QWidget window;
    window.resize(100, 100);
    m_control.RegisterDropTarget(&window);
    auto data = Data(true);
    // The modifiers come from each event in turn: Ctrl gives a copy on entering, none gives a move
    // on the way, and Ctrl on the drop makes it a copy again.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data.get(),
                          Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDragMoveEvent move(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data.get(),
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    EXPECT_EQ(move.dropAction(), Qt::MoveAction);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data.get(),
                    Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(m_control.added.size(), 3u);
    // Three entities are added, but the control hears of the drop itself once.
    EXPECT_EQ(m_control.drops, 1);
    // The window is local and goes at the end of this test, while m_control belongs to the fixture
    // and outlives it, so the two are parted first.
    m_control.RevokeDropTarget();
}
