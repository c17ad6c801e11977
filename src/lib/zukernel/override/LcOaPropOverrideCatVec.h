// LcOaPropOverrideCatVec: the user-defined property categories of one model
// item, owned; copies are deep.
#pragma once

#include <vector>

#include "override/LcOaPropOverrideCategory.h"

class LcUReadStream;
class LcUWriteStream;

class LcOaPropOverrideCatVec
{
public:
    // Categories or properties a count read from a document reserves at most.
    static constexpr int kMaxReserve = 256;

    LcOaPropOverrideCatVec() = default;
    LcOaPropOverrideCatVec(const LcOaPropOverrideCatVec &other) { *this = other; }
    LcOaPropOverrideCatVec &operator=(const LcOaPropOverrideCatVec &other);
    ~LcOaPropOverrideCatVec() { Clear(); }

    int Size() const { return (int)m_categories.size(); }
    int Empty() const { return m_categories.empty(); }
    LcOaPropOverrideCategory *Get(int i) const { return m_categories[(size_t)i]; }
    // Takes the category.
    void Append(LcOaPropOverrideCategory *category) { m_categories.push_back(category); }
    void Clear();

    // Int32 count; per category its user name (WideString), the property
    // count (Int32) and the properties.
    void WriteContents(LcUWriteStream *stream) const;
    // Replaces the categories. A damaged stream (a negative count, an error)
    // keeps the categories read whole before it and sets the stream's error.
    void ReadContents(LcUReadStream *stream);

private:
    std::vector<LcOaPropOverrideCategory *> m_categories;
};
