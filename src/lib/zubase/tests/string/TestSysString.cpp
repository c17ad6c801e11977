// The platform string layer: collation and the user's number settings.

#include "StringTestUtil.h"

#include "platform/LcUSysString.h"

namespace
{

// Checks the platform layer's collation, lengths and number settings. Comparisons return -1, 0 or
// 1 in the ordered cases, and a null text has length 0. The number settings are copied into an
// array of the caller, whose size is passed along and must leave room for the terminator.
TEST_F(StringTest, SysStringCollationGivesSigns)
{
    EXPECT_EQ(LcUSysString::Strcmp("abc", "abc"), 0);
    EXPECT_EQ(LcUSysString::Strcmp("abc", "abd"), -1);
    EXPECT_EQ(LcUSysString::Strcmp("abd", "abc"), 1);
    EXPECT_EQ(LcUSysString::Stricmp("ÄBC", "äbc"), 0);
    EXPECT_EQ(LcUSysString::MultiStricmp("ÄBC", "äbc"), 0);
    EXPECT_EQ(LcUSysString::MultiStrcmp("abc", "abd"), -1);
    // Texts that are not UTF-8 still compare as different.
    EXPECT_NE(LcUSysString::Stricmp("\xFF", "\xFE"), 0);
    EXPECT_NE(LcUSysString::MultiStrcmp("\xFF", "\xFE"), 0);
    Wide a = W(u"Straße"), b = W(u"STRASSE"), c = W(u"straße");
    EXPECT_EQ(LcUSysString::WideStricmp(a.data(), c.data()), 0);
    EXPECT_NE(LcUSysString::WideStrcmp(a.data(), b.data()), 0);
    // The length is in units, and ß is one unit.
    EXPECT_EQ(LcUSysString::WideStrlen(a.data()), 6);
    EXPECT_EQ(LcUSysString::WideStrlen(nullptr), 0);
    EXPECT_EQ(LcUSysString::Strlen(nullptr), 0);
}

TEST_F(StringTest, NumberSettingsAreCopiedWithinTheCallersSize)
{
    // If nothing were written, the start value would pass the length checks, so the return value
    // is asserted first.
    char point[5] = "xxxx";
    ASSERT_EQ(LcUSysString::GetLocalizedDecimalPoint(point, sizeof(point)), 1);
    size_t n = std::strlen(point);
    EXPECT_GE(n, 1u);
    EXPECT_LE(n, 4u);
    // Too small a buffer is refused and left terminated, never overrun.
    char tiny[1] = {'z'};
    EXPECT_EQ(LcUSysString::GetLocalizedDecimalPoint(tiny, 1), 0);
    EXPECT_EQ(tiny[0], 0);
    EXPECT_EQ(LcUSysString::GetLocalizedDecimalPoint(nullptr, 5), 0);
    char sep[5];
    EXPECT_EQ(LcUSysString::GetLocalizedThousandSep(sep, sizeof(sep)), 1);
    EXPECT_LE(std::strlen(sep), 4u);
    // -1 is within the accepted range, so callers must allow for a negative count.
    int places = LcUSysString::GetLocalizedDecimalPlaces();
    EXPECT_GE(places, -1);
    EXPECT_LE(places, 20);
}

} // namespace
