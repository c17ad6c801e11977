// LcOpDiffDetail: the differences of one matched pair of items, the item in
// the first compared branch and its counterpart in the second, in the order
// the comparison found them.
#pragma once

#include <vector>

#include "compare/LcOpDiffInfo.h"

class LcOaPathLink;
class LcUWideStringBuffer;

class LcOpDiffDetail
{
public:
    LcOpDiffDetail() = default;
    LcOpDiffDetail(const LcOaPathLink *first, const LcOaPathLink *second) : m_first(first), m_second(second)
    {}
    LcOpDiffDetail(const LcOpDiffDetail &other) = default;
    LcOpDiffDetail &operator=(const LcOpDiffDetail &other) = default;
    ~LcOpDiffDetail() = default;

    const LcOaPathLink *GetFirstPath() const { return m_first; }
    const LcOaPathLink *GetSecondPath() const { return m_second; }
    void SetPaths(const LcOaPathLink *first, const LcOaPathLink *second)
    {
        m_first = first;
        m_second = second;
    }
    const std::vector<LcOpDiffInfo> &GetInfos() const { return m_infos; }
    int GetNumInfos() const { return (int)m_infos.size(); }
    void ClearInfos() { m_infos.clear(); }

    bool operator==(const LcOpDiffDetail &other) const;
    bool operator!=(const LcOpDiffDetail &other) const { return !(*this == other); }

    // Appends a difference (null texts taken as empty) and answers whether
    // the pair now has at least limit differences.
    int AddInfo(int limit, LcOpDiffInfo::DiffType type, const unsigned short *name,
                const unsigned short *value);
    // The same, named by the text of an 8-bit key (the key itself when the
    // string tables lack it; no name for a null key).
    int AddInfo(int limit, LcOpDiffInfo::DiffType type, const char *nameKey, const unsigned short *value);
    int HasMaxInfo(int limit) const { return (int)m_infos.size() >= limit; }

    // One line per difference: type name, " ", name, ":  ", value, "\n".
    void FormatInfo(LcUWideStringBuffer *out) const;

private:
    const LcOaPathLink *m_first = nullptr;
    const LcOaPathLink *m_second = nullptr;
    std::vector<LcOpDiffInfo> m_infos;
};
