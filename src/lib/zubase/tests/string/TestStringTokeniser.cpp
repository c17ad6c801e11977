// Splitting texts into tokens.

#include "StringTestUtil.h"

#include "string/LcUStringBuffer.h"
#include "string/LcUStringTokeniser.h"
#include "string/LcUWideStringTokeniser.h"

namespace
{

// Splits texts with the 8-bit and UTF-16 tokenisers and compares the tokens with one shared table.
// A caller loops on MoreTokens and NextToken; the position is kept in the tokeniser object, so a
// copy goes on independently from where it was made. These tests do not use the StringTest
// fixture, so they start and stop the string component themselves.
struct TokenCase
{
    const char *name;
    const char *text;
    const char *separators; // null: the default white space
    // When 1, adjacent separators enclose an empty token and a leading one follows an empty token,
    // but a trailing one adds nothing: ",a" gives two tokens, "a," gives one.
    int emptyTokens;
    // When 1, separators between a pair of ", ' or ` belong to the token, and the quote characters
    // stay in it. Another kind of quote inside is plain text.
    int quotes;
    std::vector<std::string> tokens;
};

const TokenCase kCases[] = {
    {"default separators", "  x  y ", nullptr, 0, 1, {"x", "y"}},
    {"quotes keep separators", "a \"b c\" d", nullptr, 0, 1, {"a", "\"b c\"", "d"}},
    {"separator in quotes", "k=\"a b\"", "=", 0, 1, {"k", "\"a b\""}},
    {"apostrophe and back-quote", "'x y' `p q`", nullptr, 0, 1, {"'x y'", "`p q`"}},
    {"other quote inside", "\"it's here\" z", nullptr, 0, 1, {"\"it's here\"", "z"}},
    {"quotes off", "a \"b c\"", nullptr, 0, 0, {"a", "\"b", "c\""}},
    {"empty tokens", "a,,b", ",", 1, 1, {"a", "", "b"}},
    {"no empty token at the end", "a,", ",", 1, 1, {"a"}},
    {"empty token at the start", ",a", ",", 1, 1, {"", "a"}},
    {"empty tokens off", ",a,,b,", ",", 0, 1, {"a", "b"}},
    {"empty text", "", nullptr, 0, 1, {}},
    {"empty text, empty tokens on", "", ",", 1, 1, {}},
    {"only separators", " \t\r\n\f", nullptr, 0, 1, {}},
    {"unclosed quote takes the rest", "a \"b c", nullptr, 0, 1, {"a", "\"b c"}},
    {"multi-byte text", "größe;weiß", ";", 0, 1, {"größe", "weiß"}},
};

TEST(StringTokeniserTest, TokenTable)
{
    LcUString::Initialise();
    // Started after LcUString and stopped before it, in reverse order.
    LcUStringTokeniser::Initialise();
    for (const TokenCase &c : kCases) {
        SCOPED_TRACE(c.name);
        {
            // The inner blocks destroy the tokenisers and buffers before the Terminate calls.
            LcUStringTokeniser t = c.separators
                                       ? LcUStringTokeniser(c.text, c.separators, c.emptyTokens, c.quotes)
                                       : LcUStringTokeniser(c.text, " \t\n\r\f", c.emptyTokens, c.quotes);
            std::vector<std::string> got;
            // No row has more than three tokens; the limit ends a loop in which MoreTokens keeps
            // answering yes.
            while (t.MoreTokens() && got.size() < 20)
                got.push_back(std::string(t.NextToken().GetString()));
            EXPECT_EQ(got, c.tokens);
            // Reading past the end gives an empty text, not null.
            LcUStringBuffer after = t.NextToken();
            EXPECT_FALSE(after.IsNull());
            EXPECT_EQ(after.GetLength(), 0);
        }
        {
            LcUWideStringBuffer text, separators;
            text.SetFromUTF8String(c.text);
            separators.SetFromUTF8String(c.separators ? c.separators : " \t\n\r\f");
            LcUWideStringTokeniser t(text, separators, c.emptyTokens, c.quotes);
            std::vector<std::string> got;
            while (t.MoreTokens() && got.size() < 20) {
                LcUStringBuffer b;
                // The table is UTF-8, so UTF-16 tokens are converted back before comparing.
                LcUWideString::ExtractUTF8String(t.NextToken(), &b);
                got.push_back(std::string(b.GetString()));
            }
            EXPECT_EQ(got, c.tokens);
        }
    }
    LcUStringTokeniser::Terminate();
    LcUString::Terminate();
}

TEST(StringTokeniserTest, DefaultConstructorAndCopies)
{
    LcUString::Initialise();
    {
        LcUStringTokeniser t("one two\tthree");
        EXPECT_STREQ(t.NextToken(), "one");
        // Taken after "one", so both objects return "two" next; running the copy to its end leaves
        // "three" for t.
        LcUStringTokeniser copy(t);
        EXPECT_STREQ(t.NextToken(), "two");
        EXPECT_STREQ(copy.NextToken(), "two");
        EXPECT_STREQ(copy.NextToken(), "three");
        EXPECT_FALSE(copy.MoreTokens());
        EXPECT_TRUE(t.MoreTokens());

        LcUStringTokeniser none(nullptr);
        EXPECT_FALSE(none.MoreTokens());
        EXPECT_EQ(none.NextToken().GetLength(), 0);

        Wide w = W(u"α β");
        LcUWideStringTokeniser wt(w.data());
        EXPECT_EQ(Units(wt.NextToken().GetString()), Units(W(u"α")));
        EXPECT_EQ(Units(wt.NextToken().GetString()), Units(W(u"β")));
        EXPECT_FALSE(wt.MoreTokens());
    }
    LcUString::Terminate();
}

} // namespace
