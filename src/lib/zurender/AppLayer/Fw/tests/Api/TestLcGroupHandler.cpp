// The group handler: which members hear a message that arrives through one
// of them, the membership codes, the message lists, and what is left in the
// members' window parts when the group goes.
#include "FwTestSupport.h"

#include "Api/LcDialogWindow.h"
#include "Api/LcGroupHandler.h"
#include "Api/LcWidget.h"
#include "CWidgets/LcBaseWnd.h"
#include "DialogTestSupport.h"
#include "Utils/LfAppHelpers.h"

#include <memory>
#include <string>
#include <vector>

class LcGroupHandlerTestAccess
{
public:
    static unsigned Set(LcGroupHandler &g, LcBaseWindow *c, std::vector<unsigned> ids)
    {
        return g.SetContainerMessages(c, ids.data(), static_cast<unsigned>(ids.size()));
    }
    static unsigned Append(LcGroupHandler &g, LcBaseWindow *c, std::vector<unsigned> ids)
    {
        return g.AppendContainerMessages(c, ids.data(), static_cast<unsigned>(ids.size()));
    }
    static unsigned Remove(LcGroupHandler &g, LcBaseWindow *c, std::vector<unsigned> ids)
    {
        return g.RemoveContainerMessages(c, ids.data(), static_cast<unsigned>(ids.size()));
    }
    // The member's list; "none" when it has none, "no member" when the
    // container is not one.
    static std::string List(LcGroupHandler &g, const LcBaseWindow *c)
    {
        LcGroupHandler::Member *m = g.Find(c);
        if (!m)
            return "no member";
        if (!m->messages)
            return "none";
        std::string text;
        for (unsigned id : *m->messages)
            text += (text.empty() ? "" : " ") + std::to_string(id);
        return text;
    }
};

namespace
{
// A modeless dialog whose own handler writes what reaches it into a log
// shared by the group's members.
class MemberDialog : public LcDialogWindow
{
public:
    MemberDialog(const char *name, std::vector<std::string> &log) : m_name(name), m_log(log) {}
    unsigned OnUpdateMessage(unsigned message, long) override
    {
        m_log.push_back(m_name + " message " + std::to_string(message));
        return 0;
    }
    unsigned OnDeleteEntity(_LtEntity *) override
    {
        m_log.push_back(m_name + " delete");
        return 0;
    }
    unsigned OnUpdateToolBars() override
    {
        m_log.push_back(m_name + " tool bars");
        return 0;
    }
    _LtEntityRef *GetEntity() override { return &m_chain; }
    _LtEntityRef m_chain{nullptr, nullptr};

private:
    std::string m_name;
    std::vector<std::string> &m_log;
};

class GroupTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        a = std::make_unique<MemberDialog>("A", log);
        b = std::make_unique<MemberDialog>("B", log);
        ASSERT_EQ(a->Create(nullptr, "A", LcDialogWindow::kModeless), 0u);
        ASSERT_EQ(b->Create(nullptr, "B", LcDialogWindow::kModeless), 0u);
    }
    void TearDown() override
    {
        a.reset();
        b.reset();
        FlushDeletes();
        FwTest::TearDown();
    }
    LcHandler *PartGroup(LcBaseWindow &container)
    {
        LcBaseWnd *part = LfGetBaseWnd(container.GetWindow());
        return part ? part->GetGroupHandler() : nullptr;
    }
    std::vector<std::string> log;
    std::unique_ptr<MemberDialog> a, b;
};

_LtEntity *FakeEntity()
{
    return reinterpret_cast<_LtEntity *>(uintptr_t{0x1230});
}
} // namespace

TEST_F(GroupTest, AMessageReachesItsOwnContainerAndTheMembersThatHearAll)
{
    LcGroupHandler group;
    EXPECT_EQ(group.GetEntity(), nullptr) << "no message has come yet";
    EXPECT_EQ(group.GetSelectedEntity(), nullptr);
    ASSERT_EQ(group.AddContainer(a.get(), LcGroupHandler::kInstall | LcGroupHandler::kAlways), 0u);
    ASSERT_EQ(group.AddContainer(b.get(), LcGroupHandler::kInstall), 0u);
    EXPECT_EQ(PartGroup(*a), &group);
    EXPECT_EQ(PartGroup(*b), &group);

    struct Case
    {
        const char *through;
        LcBaseWindow *container;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"B", b.get(), {"B message 77", "A message 77"}},
        {"A", a.get(), {"A message 77"}},
    };
    for (const Case &c : cases) {
        log.clear();
        EXPECT_EQ(c.container->UpdateMessage(77, 0), 0u) << c.through;
        EXPECT_EQ(log, c.heard) << "through " << c.through;
        EXPECT_EQ(group.GetOwner(), c.container->GetWindow()) << c.through;
    }
    // The query goes to the owner's own handler: the message came through A.
    EXPECT_EQ(group.GetEntity(), &a->m_chain);

    // An entity operation asked of the group goes to the first member (B,
    // the newest) only when it qualifies: with A the owner it does not, so
    // nobody deletes; with B the owner B does.
    log.clear();
    EXPECT_EQ(group.OnDeleteEntity(FakeEntity()), 0u);
    EXPECT_TRUE(log.empty()) << log.front();
    b->UpdateMessage(1, 0);
    log.clear();
    group.OnDeleteEntity(FakeEntity());
    EXPECT_EQ(log, (std::vector<std::string>{"B delete"}));
    // A delete message that comes through a window is a message like any:
    // the receiving container and the members that hear all dispatch it.
    log.clear();
    _LtEntityRef one{FakeEntity(), nullptr};
    a->UpdateDeleteEntity(&one);
    EXPECT_EQ(log, (std::vector<std::string>{"A delete"}));

    // The standard bars reach every member whatever the owner.
    log.clear();
    group.OnUpdateToolBars();
    EXPECT_EQ(log, (std::vector<std::string>{"B tool bars", "A tool bars"}));

    group.RemoveContainer(a.get());
    group.RemoveContainer(b.get());
}

TEST_F(GroupTest, MembershipAnswers)
{
    LcGroupHandler group;
    EXPECT_EQ(group.AddContainer(nullptr, 1), 0x40000002u);
    ASSERT_EQ(group.AddContainer(a.get(), 0), 0u);
    EXPECT_EQ(PartGroup(*a), nullptr) << "without flag 1 nothing is installed";
    // A second add leaves the entry, but flag 1 still installs the group.
    EXPECT_EQ(group.AddContainer(a.get(), LcGroupHandler::kInstall), 0x20000002u);
    EXPECT_EQ(PartGroup(*a), &group);
    log.clear();
    b->UpdateMessage(5, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"B message 5"})) << "B is outside the group";
    a->UpdateMessage(5, 0);
    EXPECT_EQ(log.size(), 2u) << "A's entry kept flags 0, and A is the owner";

    // Removing a container that is not a member still clears its part.
    LcGroupHandler other;
    ASSERT_EQ(other.AddContainer(b.get(), LcGroupHandler::kInstall), 0u);
    EXPECT_EQ(group.RemoveContainer(b.get()), 0u);
    EXPECT_EQ(PartGroup(*b), nullptr);
    EXPECT_EQ(group.RemoveContainer(nullptr), 0u);

    // A list widget has no framework window part: nothing is added.
    QWidget parent;
    LcWidget list{5};
    ASSERT_EQ(list.Create(&parent, "List", 0), 0u);
    EXPECT_EQ(group.AddContainer(&list, LcGroupHandler::kInstall), 0u);
    EXPECT_EQ(group.AddContainer(&list, LcGroupHandler::kInstall), 0u) << "the first add made no entry";
    EXPECT_EQ(LcGroupHandlerTestAccess::List(group, &list), "no member");

    group.RemoveContainer(a.get());
    LfApp()->DestroyWidget(&list);
}

TEST_F(GroupTest, TheMessageListsKeepEachIdOnce)
{
    LcGroupHandler group;
    using Access = LcGroupHandlerTestAccess;
    EXPECT_EQ(Access::Set(group, a.get(), {1}), 0x40000002u) << "no member list yet";
    ASSERT_EQ(group.AddContainer(a.get(), 0), 0u);
    EXPECT_EQ(Access::Set(group, b.get(), {1}), 0x40000002u) << "no such member";
    EXPECT_EQ(Access::Set(group, nullptr, {1}), 0x40000002u);
    struct Step
    {
        const char *what;
        unsigned (*op)(LcGroupHandler &, LcBaseWindow *, std::vector<unsigned>);
        std::vector<unsigned> ids;
        std::string list;
    };
    const Step steps[] = {
        {"set skips duplicates", Access::Set, {3, 4, 3}, "3 4"},
        {"append adds the new ones", Access::Append, {4, 9}, "3 4 9"},
        {"remove takes some out", Access::Remove, {3, 12}, "4 9"},
        {"set replaces", Access::Set, {7}, "7"},
        {"remove of the last releases", Access::Remove, {7}, "none"},
        {"append makes the list", Access::Append, {2}, "2"},
        {"append of none releases", Access::Append, {}, "none"},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(s.op(group, a.get(), s.ids), 0u) << s.what;
        EXPECT_EQ(Access::List(group, a.get()), s.list) << s.what;
    }
}

TEST_F(GroupTest, ADestroyedGroupLeavesNoMemberPointingAtIt)
{
    {
        LcGroupHandler group;
        ASSERT_EQ(group.AddContainer(a.get(), LcGroupHandler::kInstall | LcGroupHandler::kAlways), 0u);
        ASSERT_EQ(group.AddContainer(b.get(), LcGroupHandler::kInstall), 0u);
    }
    EXPECT_EQ(PartGroup(*a), nullptr);
    EXPECT_EQ(PartGroup(*b), nullptr);
    log.clear();
    b->UpdateMessage(8, 0);
    a->UpdateMessage(9, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"B message 8", "A message 9"}));

    LcGroupHandler keeper;
    {
        LcGroupHandler group;
        ASSERT_EQ(group.AddContainer(a.get(), LcGroupHandler::kInstall), 0u);
        ASSERT_EQ(keeper.AddContainer(a.get(), LcGroupHandler::kInstall), 0u);
    }
    EXPECT_EQ(PartGroup(*a), &keeper) << "the part that another group took stays with it";
    keeper.RemoveContainer(a.get());
}

TEST_F(GroupTest, AMemberThatDiesBeforeTheGroupIsSkipped)
{
    LcGroupHandler group;
    ASSERT_EQ(group.AddContainer(a.get(), LcGroupHandler::kInstall | LcGroupHandler::kAlways), 0u);
    ASSERT_EQ(group.AddContainer(b.get(), LcGroupHandler::kInstall | LcGroupHandler::kAlways), 0u);
    b.reset();
    for (bool flushed : {false, true}) {
        if (flushed)
            FlushDeletes();
        log.clear();
        a->UpdateMessage(3, 0);
        group.OnUpdateToolBars();
        EXPECT_EQ(log, (std::vector<std::string>{"A message 3", "A tool bars"})) << "flushed " << flushed;
    }
    group.RemoveContainer(a.get());
}
