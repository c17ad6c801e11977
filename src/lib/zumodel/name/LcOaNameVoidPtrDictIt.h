// LcOaNameVoidPtrDictIt: walks the entries of a name dictionary in bucket
// order; an iterator whose position is empty is at the end.
#pragma once

#include <cstddef>
#include <unordered_map>

class LcOaName;
class LcOaNameVoidPtrDict;

class LcOaNameVoidPtrDictIt
{
public:
    LcOaNameVoidPtrDictIt() = default;
    LcOaNameVoidPtrDictIt(const LcOaNameVoidPtrDictIt &other) = default;
    LcOaNameVoidPtrDictIt &operator=(const LcOaNameVoidPtrDictIt &other) = default;

    int IsValid() const { return m_key != nullptr; }
    LcOaName *GetKey() const { return m_key; }
    void *GetValue() const { return m_value; }
    void Next();

private:
    friend class LcOaNameVoidPtrDict;
    typedef const void *TablePtr;
    LcOaNameVoidPtrDictIt(const LcOaNameVoidPtrDict *dict);
    // Moves to the first entry at or after (bucket, position).
    void Seek(size_t bucket, size_t position);

    const LcOaNameVoidPtrDict *m_dict = nullptr;
    size_t m_bucket = 0;
    size_t m_position = 0;
    LcOaName *m_key = nullptr;
    void *m_value = nullptr;
};
