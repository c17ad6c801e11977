// LcOaURLDefVector: the links of a hyperlink attribute in user order, owned.
#pragma once

#include <vector>

#include "attribute/LcOaAttribute.h"
#include "hyperlink/LcOaURLDef.h"

class LcOaNameDict;
class LcOaPropertyVector;

class LcOaURLDefVector
{
public:
    LcOaURLDefVector() = default;
    LcOaURLDefVector(const LcOaURLDefVector &other) { *this = other; }
    LcOaURLDefVector &operator=(const LcOaURLDefVector &other);
    ~LcOaURLDefVector() { Clear(); }

    int Size() const { return (int)m_links.size(); }
    LcOaURLDef *Get(int i) const { return m_links[(size_t)i]; }
    // Takes the link.
    void Append(LcOaURLDef *link) { m_links.push_back(link); }
    // Takes `link` over at `index` (0 to Size()).
    void Insert(int index, LcOaURLDef *link) { m_links.insert(m_links.begin() + index, link); }
    void Clear();
    void Swap(LcOaURLDefVector &other) { m_links.swap(other.m_links); }

    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);
    // Name, link and category of every link (numbered from the second one
    // on), with the attachment points when which asks for them.
    void GetProperties(LcOaPropertyVector *out, LcOaNameDict *names, LcOaAttribute::WhichProps which) const;

    // Room reserved for a count read from a document.
    static constexpr int kMaxReserve = 100;

private:
    std::vector<LcOaURLDef *> m_links;
};
