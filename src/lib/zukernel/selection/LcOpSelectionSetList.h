// LcOpSelectionSetList: the document's selection sets in user order; it
// owns them and copies are deep.
#pragma once

#include "container/LcUOwnPtrVector.h"
#include "selection/LcOpSelectionSet.h"

class LcUXMLStream;

class LcOpSelectionSetList : public LcUOwnPtrVector<LcOpSelectionSet>
{
public:
    LcOpSelectionSetList() = default;
    LcOpSelectionSetList(const LcOpSelectionSetList &other) = default;
    LcOpSelectionSetList &operator=(const LcOpSelectionSetList &other) = default;

    enum SortBy
    {
        eSORT_NAME = 0,
        eSORT_TIME = 1,
        eSORT_AUTHOR = 2
    };

    // A stable sort by name or author (ignoring case) or by time; any other
    // key leaves the order as it is.
    void Sort(SortBy by, int ascending);
    // A name no set has: base itself when free, else with the format's
    // qualifier and a counter.
    int MakeUniqueName(LcUWideStringBuffer *out, const unsigned short *base,
                       const unsigned short *format) const;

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
    // Element "selectionsets". Only searches over the whole model (search
    // mode "all") are written, in list order; explicit sets and searches
    // limited to a selection have no XML form. Reading appends each
    // "selectionset" child to the sets already held; another child is
    // skipped with the warning "Invalid selection set type found".
    void SerialiseXML(LcUXMLStream *stream);
    // The handler an owner registers for its "selectionsets" child.
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *list);
    static void newsetCallback(LcUXMLStream *stream, const unsigned short *name, void *list);

    // Sets read from one "selectionsets" element at most; a document that
    // holds more is cut there with a warning, so that a small document
    // cannot make the reader allocate without bound.
    static constexpr int kMaxXMLSets = 65536;

    void AddWritePathTK3(LcOaPathMap *map, LcUWriteStream *stream, LcOpState *state) const;
    void WriteContentsTK3(LcUWriteStream *stream, int useRedundantBits, const LcOaPathMap *map) const;
    void ReadContentsTK3(LcUReadStream *stream, LcOaPartition *partition, unsigned version,
                         const LcOaPathMap *map);
};
