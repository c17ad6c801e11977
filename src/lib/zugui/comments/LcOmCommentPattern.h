#pragma once
// LcOmCommentPattern: the wildcard match of the find-comments bar.
//
// A pattern is matched against a subject character by character: '?' takes
// any one character, '*' any run of characters, every other character (a
// '*' in the subject included, which a '*' of the pattern takes as itself
// when the two meet) only itself. The pattern "*" alone matches everything;
// otherwise a pattern whose leading stars never reach a literal or '?' that
// matches does not match (so "**" matches no subject without a star).
//
// The answers are those of the classic walk that backtracks at every star,
// but the walk is evaluated as a table over (subject position, pattern
// position, matched-yet flag), row by row from the end of the subject, so
// the cost is O(|pattern| x |subject|) whatever the stars: a pattern such as
// "*a*a*a*a*b" against a long body no longer takes exponential time. Two
// rows of the table are kept, so memory grows with the pattern only.
//
// A matcher object keeps its rows between calls so a search over many
// comments allocates only when a longer pattern comes. Not thread-safe.

#include <cstdint>
#include <string>
#include <vector>

class LcOmCommentPattern
{
public:
    // 1 when the subject matches the pattern, else 0.
    int Match(const std::u32string &subject, const std::u32string &pattern);

    // Table cells evaluated by the matcher's calls so far: each costs a
    // constant number of character comparisons.
    std::uint64_t GetSteps() const { return m_steps; }
    void ResetSteps() { m_steps = 0; }

private:
    std::vector<unsigned char> m_next;
    std::vector<unsigned char> m_row;
    std::vector<unsigned char> m_trailing_stars;
    std::uint64_t m_steps = 0;
};
