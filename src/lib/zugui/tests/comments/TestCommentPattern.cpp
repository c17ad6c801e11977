// The find-comments wildcard match: the same answers as the walk that
// backtracks at every star (written out below as the reference) on every
// short pattern and subject over a small alphabet, and a cost that grows
// with |pattern| x |subject|, counted, where the backtracking walk grows
// with the subject's length to the power of the stars.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "comments/LcOmCommentPattern.h"

namespace
{

// The backtracking walk, step by step as the bar's matching rules give it.
bool Reference(const std::u32string &s, size_t j, const std::u32string &p, size_t q)
{
    if (p.size() - q == 1 && p[q] == U'*')
        return true;
    bool result = false;
    while (j < s.size() && q < p.size()) {
        const char32_t c = p[q];
        if (c == U'?' || c == s[j]) {
            result = true;
            ++j;
            ++q;
        } else if (c != U'*') {
            return false;
        } else {
            if (q + 1 == p.size())
                return result;
            if ((p[q + 1] == U'?' || p[q + 1] == s[j]) && Reference(s, j, p, q + 1))
                return true;
            ++j;
        }
    }
    if (j == s.size() && q < p.size()) {
        for (size_t k = q; k < p.size(); ++k)
            if (p[k] != U'*')
                return false;
        return result;
    }
    if (q == p.size() && j < s.size())
        return false;
    return result;
}

// Every text of up to max characters over the alphabet.
std::vector<std::u32string> AllTexts(const std::u32string &alphabet, size_t max)
{
    std::vector<std::u32string> texts{U""};
    for (size_t at = 0; at < texts.size(); ++at)
        if (texts[at].size() < max)
            for (char32_t c : alphabet)
                texts.push_back(texts[at] + c);
    return texts;
}

std::u32string U32(const char *text)
{
    std::u32string out;
    for (; *text; ++text)
        out.push_back(char32_t(static_cast<unsigned char>(*text)));
    return out;
}

TEST(CommentPattern, AnswersAsTheBacktrackingWalkOnEveryShortCase)
{
    LcOmCommentPattern matcher;
    const std::vector<std::u32string> patterns = AllTexts(U"ab*?", 5);
    const std::vector<std::u32string> subjects = AllTexts(U"ab*", 5);
    int matches = 0;
    for (const std::u32string &p : patterns)
        for (const std::u32string &s : subjects) {
            const int expected = Reference(s, 0, p, 0) ? 1 : 0;
            matches += expected;
            if (matcher.Match(s, p) != expected) {
                ADD_FAILURE() << "pattern \"" << std::string(p.begin(), p.end()) << "\" subject \""
                              << std::string(s.begin(), s.end()) << "\" expected " << expected;
                return;
            }
        }
    // Both answers occur many times, so the comparison says something.
    EXPECT_GT(matches, 10000);
}

TEST(CommentPattern, KnownAnswersIncludingTheWalksOwnRules)
{
    const struct
    {
        const char *pattern;
        const char *subject;
        int match;
    } cases[] = {
        {"a*c", "abc", 1},
        {"a*c", "ac", 1},
        {"a?c", "abc", 1},
        {"a?c", "ac", 0},
        {"*", "", 1},
        {"*", "anything", 1},
        {"a*b*", "axy", 0},
        {"a*b*", "abc", 1},
        {"*b", "aab", 1},
        {"*b", "aba", 0},
        // Stars that never meet a matching character match nothing.
        {"**", "ab", 0},
        {"a**", "a", 1},
        // A star of the subject meets the pattern's star as itself.
        {"a*c", "a*xc", 0},
        {"a*c", "a*c", 1},
        {"", "", 0},
        {"", "a", 0},
    };
    LcOmCommentPattern matcher;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.subject);
        EXPECT_EQ(matcher.Match(U32(c.subject), U32(c.pattern)), c.match);
        EXPECT_EQ(Reference(U32(c.subject), 0, U32(c.pattern), 0), c.match != 0);
    }
}

TEST(CommentPattern, ManyStarsCostPatternTimesSubject)
{
    const std::u32string pattern = U32("*a*a*a*a*a*a*a*a*b");
    LcOmCommentPattern matcher;
    // Short enough for the reference, the same answers.
    for (size_t n : {8u, 12u, 16u}) {
        const std::u32string subject(n, U'a');
        EXPECT_EQ(matcher.Match(subject, pattern), 0);
        EXPECT_EQ(matcher.Match(subject + U"b", pattern), 1);
        EXPECT_TRUE(Reference(subject + U"b", 0, pattern, 0));
    }
    // A long body: at most one table cell per pair of places.
    for (size_t n : {1000u, 100000u}) {
        const std::u32string subject(n, U'a');
        matcher.ResetSteps();
        EXPECT_EQ(matcher.Match(subject, pattern), 0);
        EXPECT_LE(matcher.GetSteps(), std::uint64_t(pattern.size() + 1) * (n + 1));
        matcher.ResetSteps();
        EXPECT_EQ(matcher.Match(subject + U"b", pattern), 1);
        EXPECT_LE(matcher.GetSteps(), std::uint64_t(pattern.size() + 1) * (n + 2));
    }
}

} // namespace
