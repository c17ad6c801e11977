// The window-event handler list: list order, the first taker ends the walk
// (the right button, the context menu, the first look at an event), every
// handler hears of a size change, and a handler may leave while asked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/LcOmWin32HandlerVector.h"

namespace
{

// Records each call in the shared journal under its name; consumes what
// take says.
class JournalHandler : public LcOmWin32Handler
{
public:
    // The journal is borrowed and has to outlive the handler. Handlers in one test share it, so
    // its order is the order of the calls across all of them.
    JournalHandler(std::string name, std::vector<std::string> *journal, int take)
        : m_name(std::move(name)), m_journal(journal), m_take(take)
    {}

    // An entry reads name, event, then the numbers: flags 2 at 10, 20 for handler "a" is written
    // "a:r2,10,20".
    int OnRButtonDown(LcOpKernelViewer *, unsigned flags, int x, int y) override
    {
        m_journal->push_back(m_name + ":r" + std::to_string(flags) + "," + std::to_string(x) + "," +
                             std::to_string(y));
        return m_take;
    }
    int OnContextMenu(LcOpKernelViewer *, LcOmWindow *, int x, int y) override
    {
        m_journal->push_back(m_name + ":menu" + std::to_string(x) + "," + std::to_string(y));
        return m_take;
    }
    // A size change has no return value, so m_take plays no part here and the handler cannot end
    // the walk.
    void OnSize(LcOpKernelViewer *, unsigned type, int cx, int cy) override
    {
        m_journal->push_back(m_name + ":size" + std::to_string(type) + "," + std::to_string(cx) + "x" +
                             std::to_string(cy));
    }
    int PreTranslateMessage(LcOpKernelViewer *, QEvent *) override
    {
        m_journal->push_back(m_name + ":pre");
        return m_take;
    }

    std::string m_name;
    std::vector<std::string> *m_journal;
    int m_take;
};

TEST(Win32HandlerVector, TheFirstTakerStopsTheWalkAndEveryHandlerHearsOfASize)
{
    std::vector<std::string> journal;
    // The first handler takes everything it can, so "b" may appear in the journal for the size
    // change alone.
    JournalHandler first("a", &journal, 1), second("b", &journal, 0);
    LcOmWin32HandlerVector list;
    list.AddHandler(&first);
    list.AddHandler(&second);

    EXPECT_EQ(list.OnRButtonDown(nullptr, 2, 10, 20), 1);
    EXPECT_EQ(list.OnContextMenu(nullptr, nullptr, 5, 6), 1);
    EXPECT_EQ(list.PreTranslateMessage(nullptr, nullptr), 1);
    list.OnSize(nullptr, 0, 640, 480);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:r2,10,20", "a:menu5,6", "a:pre", "a:size0,640x480",
                                                 "b:size0,640x480"}));
}

TEST(Win32HandlerVector, WithoutATakerEveryHandlerIsAskedInOrderAndTheAnswerIsZero)
{
    std::vector<std::string> journal;
    JournalHandler first("a", &journal, 0), second("b", &journal, 0);
    LcOmWin32HandlerVector list;
    // An empty list answers 0. Nothing is journalled for this call, which is why the expected
    // journal starts with the later one.
    EXPECT_EQ(list.OnRButtonDown(nullptr, 0, 1, 1), 0);
    list.AddHandler(&first);
    list.AddHandler(&second);
    EXPECT_EQ(list.OnRButtonDown(nullptr, 0, 1, 1), 0);
    EXPECT_EQ(list.PreTranslateMessage(nullptr, nullptr), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:r0,1,1", "b:r0,1,1", "a:pre", "b:pre"}));
}

TEST(Win32HandlerVector, RemoveTakesOutTheFirstOccurrenceOnlyAndIgnoresAnAbsentHandler)
{
    std::vector<std::string> journal;
    JournalHandler a("a", &journal, 0), b("b", &journal, 0);
    LcOmWin32HandlerVector list;
    list.AddHandler(&a);
    list.AddHandler(&b);
    // The same handler may be in the list twice. Removing it once turns a, b, a into b, a; had the
    // last occurrence gone, the order would be a, b.
    list.AddHandler(&a);
    list.RemoveHandler(&a);
    ASSERT_EQ(list.GetNumHandlers(), 2);
    EXPECT_EQ(list.GetHandler(0), &b);
    EXPECT_EQ(list.GetHandler(1), &a);
    JournalHandler stranger("s", &journal, 0);
    // Neither an unknown handler nor a null one may change the list, so the count stays 2.
    list.RemoveHandler(&stranger);
    list.RemoveHandler(nullptr);
    EXPECT_EQ(list.GetNumHandlers(), 2);
}

// A tool that closes itself and its neighbour when it sees a size change.
class LeavingHandler : public LcOmWin32Handler
{
public:
    LeavingHandler(LcOmWin32HandlerVector *list, std::vector<std::string> *journal)
        : m_list(list), m_journal(journal)
    {}
    void OnSize(LcOpKernelViewer *, unsigned, int, int) override
    {
        m_journal->push_back("leaving");
        // The list is changed here while it is still walking its handlers. Reading m_neighbour
        // after leaving is fine because the list does not own the handler; it lives in the test.
        m_list->RemoveHandler(this);
        m_list->RemoveHandler(m_neighbour);
    }
    LcOmWin32HandlerVector *m_list;
    std::vector<std::string> *m_journal;
    LcOmWin32Handler *m_neighbour = nullptr;
};

TEST(Win32HandlerVector, AHandlerLeavingWhileAskedNeitherSkipsNorRepeatsAndTheGoneAreNotAsked)
{
    std::vector<std::string> journal;
    LcOmWin32HandlerVector list;
    LeavingHandler leaving(&list, &journal);
    JournalHandler gone("gone", &journal, 0), last("last", &journal, 0);
    // The list shrinks from leaving, gone, last to just last during the first call. A walk that
    // simply stepped on to index 1 would miss "last", and a walk over an untouched copy would
    // still call "gone". The journal rules out both.
    leaving.m_neighbour = &gone;
    list.AddHandler(&leaving);
    list.AddHandler(&gone);
    list.AddHandler(&last);
    list.OnSize(nullptr, 2, 3, 4);
    EXPECT_EQ(journal, (std::vector<std::string>{"leaving", "last:size2,3x4"}));
    EXPECT_EQ(list.GetNumHandlers(), 1);
}

} // namespace
