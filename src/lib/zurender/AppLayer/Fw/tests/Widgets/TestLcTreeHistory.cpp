// The tree history: names by level, one new level per name, growth in
// steps of five.
#include "FwTestSupport.h"

#include "LcTreeHistoryTestAccess.h"
#include "Widgets/LcTreeHistory.h"

#include <string>

TEST_F(FwTest, TreeHistoryKeepsNamesAndOneLevelPerName)
{
    using A = LcTreeHistoryTestAccess;
    LcTreeHistory *history = A::Make();
    EXPECT_EQ(history->FirstVisible(), -1);
    EXPECT_EQ(A::Level(history), nullptr); // nothing to open yet
    EXPECT_EQ(A::Add(history, nullptr), 2u);
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(A::Add(history, ("item " + std::to_string(i)).c_str()), 0u);
    EXPECT_EQ(history->Count(), 12);
    EXPECT_STREQ(history->Name(11), "item 11");
    LcTreeHistory *level = A::Level(history);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(A::Level(history), nullptr); // twice in a row
    EXPECT_EQ(history->Child(11), level);
    EXPECT_EQ(history->Child(10), nullptr);
    ASSERT_EQ(A::Add(level, "inner"), 0u);
    ASSERT_NE(A::Level(level), nullptr);
    EXPECT_EQ(A::First(history, 4), 0u);
    EXPECT_EQ(history->FirstVisible(), 4);
    EXPECT_EQ(history->Name(12), nullptr);
    // Deleting frees every level below (the leak checker watches).
    delete history;
}
