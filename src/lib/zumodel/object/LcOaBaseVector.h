// LcOaBaseVector: a vector of counted references to scene objects. Copies
// take a reference on every element; destruction releases them.
#pragma once

#include <cstddef>
#include <vector>

class LcOaBase;
class LcUWriteStream;
class LcUReadStream;

class LcOaBaseVector
{
public:
    // Room reserved for a count read from a stream; larger counts still read
    // all their elements, the vector growing as they arrive.
    static constexpr int kMaxReserve = 100000;

    LcOaBaseVector() = default;
    LcOaBaseVector(const LcOaBaseVector &other);
    LcOaBaseVector &operator=(const LcOaBaseVector &other);
    ~LcOaBaseVector();

    int Size() const { return (int)m_items.size(); }
    LcOaBase *Get(int i) const { return m_items[(std::size_t)i]; }
    LcOaBase *operator[](int i) const { return m_items[(std::size_t)i]; }
    // Takes a reference.
    void PushBack(LcOaBase *object);
    void Clear();
    void Reserve(int n) { m_items.reserve(n > 0 ? (std::size_t)n : 0); }
    int GetCapacity() const { return (int)m_items.capacity(); }

    // Int32 count, then every element as a reference.
    void WriteContents(LcUWriteStream *stream) const;
    // A missing element sets bad data (16) and leaves the vector empty.
    void ReadContents(LcUReadStream *stream);

private:
    std::vector<LcOaBase *> m_items;
};
