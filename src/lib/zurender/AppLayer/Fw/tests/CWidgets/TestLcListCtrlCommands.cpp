// The entity list's commands: a cut dims its items until another program
// sets the clipboard (which keeps its data), a same-process cut and paste
// moves, a paste of another process's cut reports only what was added,
// and the list's drags leave the clipboard alone and never move with the
// right button.
#include "FwTestSupport.h"

#include "Utils/LfEntityHelpers.h"

#include "../OLE/DropTestSupport.h"
#include "CWidgets/LcListCtrl.h"
#include "OLE/LcOleEntityKeys.h"
#include "OLE/LfOleDataSource.h"
#include "sn_api.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <memory>

namespace
{
// Adds what the list offers, except the entries it is told to refuse.
class AddingParent : public RecordingWnd
{
public:
    using RecordingWnd::RecordingWnd;
    unsigned LFM_UpdateAddEntity(_LtEntity *parent, _LtEntity *entity) override
    {
        // The index counts every offer, refused ones too, so refuse lines up with the order in
        // which the list hands over its entities. Offers beyond the end of refuse are accepted,
        // which makes an empty vector accept everything.
        const size_t index = adds++;
        if (index < refuse.size() && refuse[index])
            return 2;
        // Only bit 2 of the driver's status counts as failure here. Masking it gives the caller
        // either 0 or the same 2 that a refusal returns.
        return LiEntitySetEntity(parent, entity, nullptr, 0x20000) & 2;
    }
    size_t adds = 0;
    std::vector<bool> refuse;
};

// Each test starts with three entities under m_root, an empty m_other to paste into, and an active
// list that shows m_root. m_all is a separate reference chain over the same three entities and is
// what the tests cut or copy.
class LcListCtrlCommandsTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        m_root = LiEntityCreateDirectory("library", nullptr);
        m_other = LiEntityCreateDirectory("elsewhere", nullptr);
        for (const char *name : {"brick", "glass", "steel"}) {
            _LtEntity *e = LiEntityCreateDirectory(name, nullptr);
            ASSERT_EQ(LiEntitySetEntity(m_root, e, nullptr, 0x20000), 0u);
            m_entities.push_back(e);
        }
        // Prepending puts each new reference in front, so the vector is walked backwards to leave
        // the chain in the order brick, glass, steel. The refusal test depends on this order when
        // it matches refused positions to keys.
        for (size_t i = m_entities.size(); i-- > 0;)
            m_all = LiEntityRefPrepend(m_all, m_entities[i]);
        m_parent = std::make_unique<AddingParent>();
        m_parent->resize(300, 300);
        m_list = new LcListCtrl(m_parent.get());
        m_list->setGeometry(0, 0, 300, 300);
        m_parent->show();
        m_list->LFM_SetActive(1, 0);
        m_list->LFM_SetEntity(m_root, 1);
        // The sender is replaced by one that only records the key and reports success, so the
        // completions of a paste can be compared without a second process to receive them.
        m_list->SetCompletionSender([this](int, uint64_t, uint32_t key) {
            m_completions.push_back(key);
            return true;
        });
    }
    void TearDown() override
    {
        // The parent window owns the list, so this also deletes m_list. The window, the cut state
        // and the clipboard are cleared before the entities they can refer to are destroyed.
        m_parent.reset();
        LfReleaseCutEntities();
        QGuiApplication::clipboard()->clear();
        LiEntityRefDestroy(m_all);
        LiEntityDestroy(m_root);
        LiEntityDestroy(m_other);
        FwTest::TearDown();
    }
    int CutItems() const
    {
        int n = 0;
        for (int i = 0; i < m_list->count(); ++i)
            n += m_list->IsCutItem(i);
        return n;
    }
    _LtEntity *m_root = nullptr, *m_other = nullptr;
    std::vector<_LtEntity *> m_entities;
    _LtEntityRef *m_all = nullptr;
    std::unique_ptr<AddingParent> m_parent;
    LcListCtrl *m_list = nullptr;
    std::vector<uint32_t> m_completions;
};
} // namespace

TEST_F(LcListCtrlCommandsTest, AnotherProgramsClipboardUndimsTheCutAndStays)
{
    ASSERT_EQ(m_list->EditCut(m_all), 0u);
    EXPECT_EQ(CutItems(), 3);
    // Setting text in this process plays the part of the other program. No event loop runs before
    // the next check, so the items must already count as undimmed when setText returns.
    QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));
    EXPECT_EQ(CutItems(), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("from another program"));
    // A copy marks nothing.
    ASSERT_EQ(m_list->EditCopy(m_all), 0u);
    EXPECT_EQ(CutItems(), 0);
}

TEST_F(LcListCtrlCommandsTest, CutAndPasteInOneProcessMovesAndEmptiesTheClipboard)
{
    ASSERT_EQ(m_list->EditCut(m_all), 0u);
    EXPECT_EQ(m_list->PasteEntity(m_other), 0u);
    EXPECT_EQ(LfEntityChildren(m_other).size(), 3u);
    EXPECT_TRUE(LfEntityChildren(m_root).empty());
    // An emptied clipboard may give a null pointer or a data object without formats, so both are
    // accepted.
    const QMimeData *left = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!left || left->formats().isEmpty());
    // Nothing left to paste.
    EXPECT_EQ(m_list->PasteEntity(m_root), 0u);
    // The count covers the cut and both pastes, so the second paste, which finds nothing, must not
    // raise another 8003 callback.
    EXPECT_EQ(m_callBack.Count(8003), 1);
}

TEST_F(LcListCtrlCommandsTest, CopyAndPasteInOneProcessAddsCopies)
{
    ASSERT_EQ(m_list->EditCopy(m_all), 0u);
    EXPECT_EQ(m_list->PasteEntity(m_other), 0u);
    const std::vector<_LtEntity *> copies = LfEntityChildren(m_other);
    ASSERT_EQ(copies.size(), 3u);
    // Copies carry the same names as their sources, so they are told apart by address: none of the
    // new children may be one of the original pointers.
    for (_LtEntity *copy : copies)
        EXPECT_EQ(std::count(m_entities.begin(), m_entities.end(), copy), 0);
    EXPECT_EQ(LfEntityChildren(m_root).size(), 3u);
}

TEST_F(LcListCtrlCommandsTest, APastedCutFromAnotherProcessReportsOnlyWhatWasAdded)
{
    // The keys are read in chain order before the paste, so keys[i] belongs to the i-th entity
    // offered to the parent.
    std::vector<uint32_t> keys;
    for (_LtEntity *e : m_entities)
        keys.push_back(LcOleEntityKeys::Instance().KeyOf(e));
    // The bytes another process's cut offers: its window key set.
    QByteArray full, headers;
    ASSERT_EQ(LcObject::Write(m_all, false, 1, &full), LcObject::eOK);
    ASSERT_EQ(LcObject::Write(m_all, true, 1, &headers), LcObject::eOK);
    // The offset adds up to 26, so the byte changed below is number 29. Exclusive-or with 0x40
    // always yields a different value, whatever the byte held, and both buffers get the same
    // change so that they still agree with each other.
    constexpr int kPidAt = 4 + 14 + 4 + 4;
    for (QByteArray *bytes : {&full, &headers})
        (*bytes)[kPidAt + 3] = static_cast<char>((*bytes)[kPidAt + 3] ^ 0x40);
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(LcOleMimeData::kObjectFormat), full);
    data->setData(QString::fromLatin1(LcOleMimeData::kHeaderFormat), headers);
    // The clipboard takes ownership of data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(data);

    // Offers 0 and 2 are added and offer 1 is refused. That leaves two children in m_other and
    // completions for keys[0] and keys[2] only, while the paste as a whole still returns 0.
    m_parent->refuse = {false, true, false};
    EXPECT_EQ(m_list->PasteEntity(m_other), 0u);
    EXPECT_EQ(LfEntityChildren(m_other).size(), 2u);
    EXPECT_EQ(m_completions, (std::vector<uint32_t>{keys[0], keys[2]}));
    // The cut is done: the clipboard is emptied.
    const QMimeData *left = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!left || left->formats().isEmpty());
}

TEST_F(LcListCtrlCommandsTest, DragsLeaveTheClipboardAndTheRightButtonNeverMoves)
{
    std::vector<Qt::DropActions> offered;
    // The runner stands in for the blocking system drag. It takes ownership of the data, notes the
    // allowed actions and claims a move each time, even when a move was not among them.
    m_list->SetDragRunner([&](QMimeData *data, Qt::DropActions allowed) {
        offered.push_back(allowed);
        EXPECT_TRUE(data->hasFormat(QString::fromLatin1(LcOleMimeData::kHeaderFormat)));
        EXPECT_TRUE(m_list->IsSourceDrag());
        delete data;
        return Qt::MoveAction;
    });
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    const QPoint at = m_list->visualItemRect(m_list->item(0)).center();
    QTest::mousePress(m_list->viewport(), Qt::RightButton, {}, at);
    // The move is built by hand so that it has the right button held while its own button is
    // NoButton, as move events do. Its ten pixels match Qt's default start distance for a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(10, 0)),
                     m_list->viewport()->mapToGlobal(QPointF(at + QPoint(10, 0))), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(m_list->viewport(), &move);
    QTest::mouseRelease(m_list->viewport(), Qt::RightButton, {}, at + QPoint(10, 0));
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_FALSE(offered[0] & Qt::MoveAction);
    EXPECT_TRUE(offered[0] & Qt::CopyAction);
    // The source flag was true inside the runner and must be down again once the drag has
    // returned.
    EXPECT_FALSE(m_list->IsSourceDrag());
    // A left drag may move; the runner's move destroys nothing here.
    m_list->DoADragDrop(m_entities[0], 7);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_TRUE(offered[1] & Qt::MoveAction);
    EXPECT_TRUE(LcOleEntityKeys::IsLive(m_entities[0]));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}
