#include "comments/LcOmCommentPattern.h"

// Cell (q, r) of a row for subject position i holds the answer of the walk
// that stands at subject position i and pattern position q having matched
// something (r = 1) or nothing yet (r = 0). Row i needs row i + 1 and the
// cells to its right in the same row (the walk's recursion at a star starts
// afresh one pattern place further on), so each row is filled from the end
// of the pattern towards its start.
int LcOmCommentPattern::Match(const std::u32string &subject, const std::u32string &pattern)
{
    if (pattern.size() == 1 && pattern[0] == U'*')
        return 1;
    const size_t n = subject.size();
    const size_t m = pattern.size();
    const size_t cells = 2 * (m + 1);
    if (m_next.size() < cells) {
        m_next.resize(cells);
        m_row.resize(cells);
    }
    m_trailing_stars.assign(m + 1, 1);
    for (size_t q = m; q-- > 0;)
        m_trailing_stars[q] = pattern[q] == U'*' && m_trailing_stars[q + 1];

    auto at = [](std::vector<unsigned char> &row, size_t q, int r) -> unsigned char & {
        return row[2 * q + size_t(r)];
    };

    // The subject used up: what is left of the pattern must be stars, and
    // something must have matched before.
    for (size_t q = 0; q <= m; ++q)
        for (int r = 0; r < 2; ++r)
            at(m_next, q, r) = (q < m) ? (r && m_trailing_stars[q]) : r;
    m_steps += m + 1;

    for (size_t i = n; i-- > 0;) {
        const char32_t s = subject[i];
        // The pattern used up with subject left: no match.
        at(m_row, m, 0) = at(m_row, m, 1) = 0;
        for (size_t q = m; q-- > 0;) {
            ++m_steps;
            const char32_t c = pattern[q];
            if (c == U'?' || c == s) {
                at(m_row, q, 0) = at(m_row, q, 1) = at(m_next, q + 1, 1);
            } else if (c != U'*') {
                at(m_row, q, 0) = at(m_row, q, 1) = 0;
            } else if (q + 1 == m) {
                // A last star answers what matched so far.
                at(m_row, q, 0) = 0;
                at(m_row, q, 1) = 1;
            } else {
                const char32_t after = pattern[q + 1];
                const int rest = (after == U'?' || after == s) && at(m_row, q + 1, 0);
                // Otherwise the star takes the subject character.
                at(m_row, q, 0) = rest || at(m_next, q, 0);
                at(m_row, q, 1) = rest || at(m_next, q, 1);
            }
        }
        m_row.swap(m_next);
    }
    return at(m_next, 0, 0);
}
