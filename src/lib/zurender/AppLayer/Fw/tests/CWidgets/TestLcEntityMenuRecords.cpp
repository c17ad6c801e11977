// A widget's own records in the right-click menu of the tree and the list:
// their entries and ids, enabling by their enable function, a choice (also
// inside a record's sub-menu) reaching the record's select function with
// its own id, the menu prompts, and the clean-up that leaves the popup and
// the sub-menu as they were.
#include "FwTestSupport.h"

#include "CWidgets/LcEntityMenu.h"
#include "CWidgets/LcEntityMenuRecords.h"
#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcTreeCtrl.h"
#include "Utils/LfAppHelpers.h"
#include "Utils/LfEntityHelpers.h"
#include "sn_api.h"

#include <QMenu>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// What the record functions were called with, in call order. It is replaced by an empty one before
// each menu whose calls are checked.
struct Calls
{
    std::vector<int> selected, enabled;
    std::vector<_LtEntity *> targets;
    std::vector<const _rclickmenu *> cleaned;
    void *control = nullptr;
};
// Global because the menu calls plain function pointers, which cannot carry a reference to the
// fixture.
Calls g_calls;

// Notes the first entity of the chain, or null for an empty chain, so selected and targets stay
// equal in length. Of the controls, the latest one is kept.
void Select(int id, _LtEntityRef *reference, void *control)
{
    g_calls.selected.push_back(id);
    g_calls.targets.push_back(reference ? reference->entity : nullptr);
    g_calls.control = control;
}

// Record 9 is greyed; every other is enabled.
int Enable(int id, _LtEntityRef *, void *)
{
    // The question is noted even for the greyed record, so the tests can see that all three were
    // asked and in which order. A non-zero answer greys the entry.
    g_calls.enabled.push_back(id);
    return id == 9 ? 1 : 0;
}

void Cleanup(_rclickmenu *record, void *)
{
    // Keeps the record's address, which the test compares with the elements of its own array.
    g_calls.cleaned.push_back(record);
}

// Builds a record from its own id and its text. A sub-menu switches to the mask that announces it;
// the remaining fields stay zero. The text and the sub-menu are borrowed and must outlive the
// record.
LtMenuItemInfo Item(unsigned id, const char *text, QMenu *sub = nullptr)
{
    LtMenuItemInfo item{};
    item.cbSize = LtMenuItemInfo::kRecordSize;
    item.fMask = sub ? LtMenuItemInfo::kMaskIdTypeSubMenu : LtMenuItemInfo::kMaskIdType;
    item.wID = id;
    item.hSubMenu = sub;
    item.dwTypeData = text;
    return item;
}

// Three records: a plain one (own id 7), a greyed one (9) and one with a
// sub-menu holding entry 3 (12).
struct Records
{
    // The third record points at this member, so a Records object must stay where it was built;
    // the fixture holds it on the heap.
    QMenu sub;
    _rclickmenu array[3];
    Records()
    {
        // The entry's id 3 is kept in the action's data.
        sub.addAction(QStringLiteral("inner"))->setData(3u);
        array[0] = {Item(7, "Mark"), Select, Enable, Cleanup};
        // This record has no clean-up function, so a menu built from the three reports two
        // clean-ups.
        array[1] = {Item(9, "Greyed"), Select, Enable, nullptr};
        array[2] = {Item(12, "More", &sub), Select, Enable, Cleanup};
    }
};
// Lets Hand find the records of the running test. SetUp points it at them and TearDown clears it
// before they are deleted.
Records *g_records = nullptr;

// Hands out the address of the array and its length. The fixture keeps ownership, so nothing is
// copied here.
unsigned Hand(_rclickmenu **out, void *)
{
    *out = g_records->array;
    return 3;
}

std::set<unsigned> Ids(QMenu *popup)
{
    std::set<unsigned> out;
    for (QAction *action : popup->actions())
        if (!action->isSeparator())
            out.insert(LcEntityMenu::CommandOf(action));
    return out;
}

class LcEntityMenuRecordsTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        g_calls = Calls{};
        m_records = std::make_unique<Records>();
        g_records = m_records.get();
        m_root = LiEntityCreateDirectory("root", nullptr);
        m_dir = LiEntityCreateDirectory("dir", nullptr);
        LiEntitySetEntity(m_root, m_dir, nullptr, 0x20000);
        m_parent = std::make_unique<RecordingWnd>();
        m_parent->resize(300, 300);
    }
    void TearDown() override
    {
        // The controls go first, since they still hold Hand and show entities under the root. The
        // records and the root follow once nothing uses them.
        m_parent.reset();
        g_records = nullptr;
        m_records.reset();
        LiEntityDestroy(m_root);
        FwTest::TearDown();
    }
    std::unique_ptr<Records> m_records;
    _LtEntity *m_root = nullptr, *m_dir = nullptr;
    std::unique_ptr<RecordingWnd> m_parent;
};
} // namespace

TEST_F(LcEntityMenuRecordsTest, RecordsJoinTheMenuReachTheirSelectFunctionAndLeaveItClean)
{
    auto *tree = new LcTreeCtrl(m_parent.get());
    auto *list = new LcListCtrl(m_parent.get());
    tree->setGeometry(0, 0, 300, 150);
    list->setGeometry(0, 150, 300, 150);
    m_parent->show();
    for (LcMsgMap *control : std::initializer_list<LcMsgMap *>{tree, list}) {
        control->LFM_ModifyStyle(0, control == tree ? LcTreeCtrl::kRootHidden : 0);
        control->LFM_SetActive(1, 0);
        control->LFM_SetEntity(m_root, 1);
        // Gives the control the function that supplies its records, asked for when a menu opens.
        control->LFM_ModifyControl(LcTreeCtrl::kRClickMenuFuncControl, reinterpret_cast<void *>(&Hand), 0);
    }
    ASSERT_NE(tree->FindItem(m_dir), nullptr);
    ASSERT_GE(list->FindItem(m_dir), 0);
    // The list needs a selected item for its menu to have a target; the tree takes its target from
    // the clicked position.
    list->item(list->FindItem(m_dir))->setSelected(true);
    const QPoint onTree = tree->visualItemRect(tree->FindItem(m_dir)).center();
    // Opens the control's menu with a runner that first lets the caller inspect the popup and then
    // picks the given id. The return value of the right click is passed on.
    auto open = [&](LcMsgMap *control, unsigned choice, std::function<void(QMenu *)> look) {
        LcEntityMenu::Runner runner = [&, choice](QMenu *popup, QPoint) {
            look(popup);
            return choice;
        };
        if (control == tree) {
            tree->SetMenuRunner(runner);
            return tree->OnRclick(onTree);
        }
        list->SetMenuRunner(runner);
        return list->OnRclick(QPoint(1, 1));
    };

    for (LcMsgMap *control : std::initializer_list<LcMsgMap *>{tree, list}) {
        const char *which = control == tree ? "tree" : "list";
        g_calls = Calls{};
        std::string prompt(64, '\0');
        int promptAnswer = -1, otherAnswer = -1;
        std::string tiny(3, 'x');
        int tinyAnswer = -1;
        open(control, LcEntityMenuRecords::kFirstId, [&](QMenu *popup) {
            // An entry's id is 11500 plus its place in the array, so own ids 7, 9 and 12 appear as
            // 11500, 11501 and 11502, and 7 itself must not.
            const std::set<unsigned> ids = Ids(popup);
            for (unsigned id : {11500u, 11501u, 11502u})
                EXPECT_TRUE(ids.count(id)) << which << " " << id;
            EXPECT_FALSE(ids.count(7u)) << which;
            EXPECT_TRUE(LcEntityMenu::Find(popup, 11500)->isEnabled()) << which;
            EXPECT_FALSE(LcEntityMenu::Find(popup, 11501)->isEnabled()) << which;
            // The sub-menu's entry carries its id moved up by 11500.
            EXPECT_TRUE(LcEntityMenuRecords::MenuItemContainsID(popup, 11503)) << which;
            EXPECT_FALSE(LcEntityMenuRecords::MenuItemContainsID(popup, 3)) << which;
            // The prompt hook answers the records' texts, cut to the buffer.
            LtStatusMessageHook hook = LfGetStatusMessageHook();
            ASSERT_NE(hook, nullptr) << which;
            promptAnswer = hook(11500, prompt.data(), 64);
            // Writes to the second half of the buffer, so "Mark" in the first half stays intact.
            // The id 11503 belongs to an entry inside the sub-menu and not to a record, hence the
            // refusal checked below.
            otherAnswer = hook(11503, prompt.data() + 32, 32);
            // Three characters leave room for two letters and the terminator, so "More" comes back
            // as "Mo".
            tinyAnswer = hook(11502, tiny.data(), 3);
        });
        EXPECT_EQ(promptAnswer, 0) << which;
        EXPECT_STREQ(prompt.c_str(), "Mark") << which;
        EXPECT_EQ(otherAnswer, 0x40000002) << which;
        EXPECT_EQ(tinyAnswer, 0) << which;
        EXPECT_STREQ(tiny.c_str(), "Mo") << which;
        EXPECT_EQ(g_calls.enabled, (std::vector<int>{7, 9, 12})) << which;
        // The chosen 11500 is turned back into the record's own id 7.
        EXPECT_EQ(g_calls.selected, std::vector<int>{7}) << which;
        EXPECT_EQ(g_calls.targets, std::vector<_LtEntity *>{m_dir}) << which;
        EXPECT_EQ(g_calls.control, static_cast<void *>(control->Window())) << which;
        // Clean-up for the records that have one; the hook and the
        // sub-menu's ids are as they were.
        EXPECT_EQ(g_calls.cleaned,
                  (std::vector<const _rclickmenu *>{&m_records->array[0], &m_records->array[2]}))
            << which;
        // The hook exists just while the menu is open, and the sub-menu's entry is back from 11503
        // to 3. A shift left in place would add up with each opening.
        EXPECT_EQ(LfGetStatusMessageHook(), nullptr) << which;
        EXPECT_EQ(LcEntityMenu::CommandOf(m_records->sub.actions().front()), 3u) << which;

        // A choice inside the sub-menu reaches the record with its own id.
        g_calls = Calls{};
        open(control, 11503, [](QMenu *) {});
        EXPECT_EQ(g_calls.selected, std::vector<int>{12}) << which;
        // An id no record holds reaches none.
        g_calls = Calls{};
        open(control, 11520, [](QMenu *) {});
        EXPECT_TRUE(g_calls.selected.empty()) << which;
    }
}

TEST_F(LcEntityMenuRecordsTest, AMenuWithoutRecordsShowsOnlyTheStandardCommands)
{
    auto *tree = new LcTreeCtrl(m_parent.get());
    tree->setGeometry(0, 0, 300, 300);
    m_parent->show();
    tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden);
    tree->LFM_SetActive(1, 0);
    tree->LFM_SetEntity(m_root, 1);
    std::set<unsigned> ids;
    tree->SetMenuRunner([&](QMenu *popup, QPoint) {
        ids = Ids(popup);
        // Returning 0 means that nothing was chosen.
        return 0u;
    });
    tree->OnRclick(tree->visualItemRect(tree->FindItem(m_dir)).center());
    // An empty set would let the loop below pass without checking anything.
    ASSERT_FALSE(ids.empty());
    for (unsigned id : ids) {
        EXPECT_LT(id, LcEntityMenuRecords::kFirstId);
        EXPECT_NE(id, LcEntityMenu::kHidden);
    }
    EXPECT_TRUE(g_calls.enabled.empty());
}

TEST_F(LcEntityMenuRecordsTest, AMalformedRecordIsLeftOutButStillCleanedUp)
{
    QMenu popup;
    // Differs from kRecordSize, which makes the first record malformed.
    m_records->array[0].item.cbSize = 12;
    _LtEntityRef *targets = LiEntityRefPrepend(nullptr, m_dir);
    {
        // The object is built directly on a bare popup. The block ends its life early, so that
        // what its destructor undoes can be checked while the popup still exists.
        LcEntityMenuRecords records(&popup, m_records->array, 3, targets, nullptr, 8017);
        // The remaining records keep the ids of their places: 11501 and 11502 do not move down to
        // fill the gap.
        EXPECT_EQ(Ids(&popup), (std::set<unsigned>{11501, 11502}));
        // Its id still reaches its select function.
        EXPECT_TRUE(records.Dispatch(11500));
        EXPECT_EQ(g_calls.selected, std::vector<int>{7});
    }
    EXPECT_TRUE(popup.actions().isEmpty());
    // Records 0 and 2 have a clean-up function, and record 0 counts although it was not shown.
    EXPECT_EQ(g_calls.cleaned.size(), 2u);
    LiEntityRefDestroy(targets);
}
