// The main window's placement record: exactly ten numbers or nothing, and
// what the settings store holds after a write.
#include <gtest/gtest.h>

#include "LcAmWindowPlacement.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"

namespace
{

// The rows fix the limits of the fields as well as their count. The first is unsigned 32-bit:
// 4294967295 passes, 4294967296 and -1 do not. The coordinates are signed 32-bit: 2147483647 and
// -2147483648 pass, 2147483648 does not.
TEST(WindowPlacement, ParsesExactlyTenNumbersInRange)
{
    struct Case
    {
        const char *text;
        bool ok;
    } cases[] = {
        {"0,1,-1,-1,-1,-1,10,20,810,620", true},
        {"2,3,-32000,-32000,-1,-1,-5,-6,100,200", true},
        {"4294967295,1,2147483647,-2147483648,0,0,0,0,1,1", true},
        {"0,1,-1,-1,-1,-1,10,20,810", false},       // nine
        {"0,1,-1,-1,-1,-1,10,20,810,620,7", false}, // eleven
        {"0,1,-1,-1,-1,-1,10,20,810,abc", false},   // text
        {"0,1,-1,-1,-1,-1,10,20,810,620x", false},  // trailing text
        {"0,1,-1,-1,-1,-1,10,20,810,620,", false},  // trailing comma
        {"0,1,-1,-1,-1,-1,10,20,,620", false},      // empty field
        {" 0,1,-1,-1,-1,-1,10,20,810,620", false},  // space
        {"0,1,-1,-1,-1,-1,10, 20,810,620", false},  // space
        {"0,+1,-1,-1,-1,-1,10,20,810,620", false},  // sign
        {"-1,1,-1,-1,-1,-1,10,20,810,620", false},  // negative unsigned
        {"4294967296,1,-1,-1,-1,-1,10,20,810,620", false},
        {"0,1,-1,-1,-1,-1,2147483648,20,810,620", false},
        {"0,1,-1,-1,-1,-1,1.5,20,810,620", false},
        {"", false},
    };
    for (const Case &c : cases) {
        LcAmWindowPlacement p;
        // A marker that no row contains. Most refused rows hold a valid 10 for this field ahead of
        // their fault, so a parser storing numbers as it went would leave 10 here.
        p.left = 77;
        EXPECT_EQ(p.Parse(c.text), c.ok) << c.text;
        if (!c.ok) {
            // A refused text changes nothing.
            EXPECT_EQ(p.left, 77) << c.text;
        }
    }
}

TEST(WindowPlacement, FieldsReadBackInTheirOrder)
{
    LcAmWindowPlacement p;
    // All ten numbers differ, so two fields swapped in parsing cannot go unnoticed.
    ASSERT_TRUE(p.Parse("2,3,-4,-5,6,7,10,20,810,620"));
    EXPECT_EQ(p.flags, 2u);
    EXPECT_EQ(p.showCmd, 3u);
    EXPECT_EQ(p.minX, -4);
    EXPECT_EQ(p.minY, -5);
    EXPECT_EQ(p.maxX, 6);
    EXPECT_EQ(p.maxY, 7);
    EXPECT_EQ(p.left, 10);
    EXPECT_EQ(p.top, 20);
    EXPECT_EQ(p.right, 810);
    EXPECT_EQ(p.bottom, 620);
    EXPECT_EQ(p.Format(), "2,3,-4,-5,6,7,10,20,810,620");
}

TEST(WindowPlacement, WrittenToTheSettingsStoreAndReadBack)
{
    // Only five fields are set; the zero flags and the four -1 in the stored text below come from
    // the defaults.
    LcAmWindowPlacement p;
    p.showCmd = LcAmWindowPlacement::kNormal;
    p.left = -12;
    p.top = 34;
    p.right = 1000;
    p.bottom = 700;
    WriteWindowPlacement(p);
    LcUStringBuffer stored;
    // Read as raw text under the user's settings, because a round trip alone would also pass if
    // writer and reader shared the same mistake.
    LcUSysRegistry::GetString("Tarnwick Amberly SR\\MainFrm", "WindowPos", "", &stored,
                              LcUSysRegistry::eUser);
    EXPECT_STREQ(stored.GetString(), "0,1,-1,-1,-1,-1,-12,34,1000,700");
    LcAmWindowPlacement read;
    ASSERT_TRUE(ReadWindowPlacement(&read));
    // Comparing the formatted texts covers all ten fields at once.
    EXPECT_EQ(read.Format(), p.Format());

    // A damaged value is not read at all.
    LcUSysRegistry::SetString("Tarnwick Amberly SR\\MainFrm", "WindowPos", "0,1,-1,-1,-1,-1,-12,34,1000",
                              LcUSysRegistry::eUser);
    EXPECT_FALSE(ReadWindowPlacement(&read));
    // An empty value is refused like the nine numbers before it, not taken as a default placement.
    LcUSysRegistry::SetString("Tarnwick Amberly SR\\MainFrm", "WindowPos", "", LcUSysRegistry::eUser);
    EXPECT_FALSE(ReadWindowPlacement(&read));
}

} // namespace
