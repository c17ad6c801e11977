// LcOpFindValueCache: the values one property of one category takes in the
// model, kept as their one-line text forms (distinct, and in the order
// LcOaData::Collate gives them).
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "findcache/LcOpFindCacheBase.h"
#include "string/LcUWideStringBuffer.h"
#include "value/LcOaData.h"

class LcOaNode;
class LcOpUserPropertyData;

class LcOpFindValueCache : public LcOpFindCacheBase
{
public:
    LcOpFindValueCache(LcOpState *state, LcOpFindCacheBase *parent, const LcOaName *name,
                       LcOaData::Type type);
    ~LcOpFindValueCache() override;

    // The storage type of the property that made the cache.
    LcOaData::Type GetPropertyType() const { return m_type; }
    int GetNumData() const { return (int)m_sorted.size(); }
    // The value at that sorted position; none out of range.
    void GetData(int index, LcOaData *out) const;
    // Whether the value occurs.
    int Find(const LcOaData &value) const;
    // Also forgets the values.
    void Invalidate() override;
    // Keeps the values; the next validation walks again.
    void InvalidatePartial() override;

    // A change of user-defined properties: see LcOpFindCache::Notify.
    void Notify(const LcOpUserPropertyData &data);
    // Adds the values of the item at the end of path; whether one was new.
    int Rescan(const LcOaPathLink *path);

protected:
    void BeginValidate(LcOpFindContext *context) override;
    int ValidateStep(LcOpFindContext *context) override;
    void EndValidate(LcOpFindContext *context) override;

private:
    void Sort();
    int Step(LcOpFindContext *context);

    LcOaData::Type m_type;
    std::unordered_set<std::u16string> m_values;
    std::vector<std::u16string> m_sorted;
    std::unordered_set<const LcOaNode *> m_visited;
    LcUWideStringBuffer m_text;
};
