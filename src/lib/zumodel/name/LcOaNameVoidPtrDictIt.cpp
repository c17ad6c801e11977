// Bucket-order walk over a name dictionary.
#include "name/LcOaNameVoidPtrDictIt.h"

#include "name/LcOaNameVoidPtrDict.h"

// Walks the hash table by a bucket number and a position in that bucket, caching the key and value
// found there. Construction and Next both end in Seek, and a null key marks the end. Entering or
// removing names during a walk can shift positions.
LcOaNameVoidPtrDictIt::LcOaNameVoidPtrDictIt(const LcOaNameVoidPtrDict *dict) : m_dict(dict)
{
    Seek(0, 0);
}

void LcOaNameVoidPtrDictIt::Next()
{
    if (m_key)
        Seek(m_bucket, m_position + 1);
}

void LcOaNameVoidPtrDictIt::Seek(size_t bucket, size_t position)
{
    m_key = nullptr;
    m_value = nullptr;
    if (!m_dict)
        return;
    const LcOaNameVoidPtrDict::Table &table = m_dict->m_table;
    // With bucket sizes 0 and 2, the walk gives (1,0), then (1,1), and then ends.
    for (; bucket < table.bucket_count(); ++bucket, position = 0) {
        if (position >= table.bucket_size(bucket))
            continue;
        auto it = table.begin(bucket);
        for (size_t i = 0; i < position; ++i)
            ++it;
        m_bucket = bucket;
        m_position = position;
        m_key = it->first;
        m_value = it->second;
        return;
    }
}
