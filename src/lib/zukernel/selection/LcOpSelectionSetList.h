// LcOpSelectionSetList: the document's selection sets in user order; it
// owns them and copies are deep.
#pragma once

#include "container/LcUOwnPtrVector.h"
#include "selection/LcOpSelectionSet.h"

class LcOpSelectionSetList : public LcUOwnPtrVector<LcOpSelectionSet>
{
public:
    LcOpSelectionSetList() = default;
    LcOpSelectionSetList(const LcOpSelectionSetList &other) = default;
    LcOpSelectionSetList &operator=(const LcOpSelectionSetList &other) = default;

    void UpdateModel(LcOpModelAction *action);
    // Marks the searches' caches stale: all of them, or those a change of
    // an element class or an event concerns.
    void InvalidateCache() const;
    void InvalidateCache(LcOpState *state, const LcOpStateEvent *event, LcOpPluginEnum::Access access) const;
    void InvalidateCache(LcOpState *state, const LcOpElementClass *elementClass, unsigned parts,
                         LcOpPluginEnum::Access access) const;

    // Int32 count, then each set; reading stops at a stream error.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream, unsigned version);
    void AddWritePathTK3(LcOaPathMap *map, LcUWriteStream *stream, LcOpState *state) const;
    void WriteContentsTK3(LcUWriteStream *stream, int useRedundantBits, const LcOaPathMap *map) const;
    void ReadContentsTK3(LcUReadStream *stream, LcOaPartition *partition, unsigned version,
                         const LcOaPathMap *map);
};
