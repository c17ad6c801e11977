// LcOpImplicitSelection: the content of a selection set: an explicit list
// of paths, or a search kept as a find specification whose result is
// cached in the paths. A content with at least one condition is a search;
// setting paths clears the search, setting a search marks the cached paths
// stale.
#pragma once

#include "find/LcOpFindSpec.h"
#include "selection/LcOpSelection.h"
#include "state/LcOpPluginEnum.h"

class LcOpElementClass;
class LcOpState;
class LcOpStateEvent;
class LcOpStateWatcher;
class LcUXMLStream;

class LcOpImplicitSelection
{
public:
    LcOpImplicitSelection() = default;
    LcOpImplicitSelection(const LcOpImplicitSelection &other) = default;
    LcOpImplicitSelection &operator=(const LcOpImplicitSelection &other) = default;

    int IsImplicit() const { return m_find_spec.GetNumConditions() > 0; }
    // The paths as they stand (for a search: the cache, valid or not).
    const LcOpSelection &GetExplicitSelection() const { return m_selection; }
    LcOpSelection *EditExplicitSelection();
    void SetExplicitSelection(const LcOpSelection &selection);
    const LcOpFindSpec &GetImplicitFindSpec() const { return m_find_spec; }
    LcOpFindSpec *EditImplicitFindSpec();
    void SetImplicitFindSpec(const LcOpFindSpec &spec);
    // The caller holds the search's result already: the cache is valid.
    void SetImplicitFindSpec(const LcOpFindSpec &spec, const LcOpSelection &result);
    int IsCacheValid() const { return m_cache_valid; }
    // The paths; a search whose cache is stale is run first on the state.
    // A cancelled search answers what it found so far, once: its cache
    // stays stale so that the next call searches again. Without a state a
    // stale search answers its old paths.
    const LcOpSelection &GetSelection(LcOpState *state) const;
    void InvalidateCache() const { m_cache_valid = 0; }

    // An explicit and a search content are never equal; explicit ones
    // compare their paths, searches their find specifications.
    bool operator==(const LcOpImplicitSelection &other) const;
    bool operator!=(const LcOpImplicitSelection &other) const { return !(*this == other); }

    // Explicit: the paths follow the model. Search: its find selection
    // does; a validation drops the cached paths.
    void UpdateModel(LcOpModelAction *action);

    // What invalidates searches: changes of the parts 0x30020000, and of
    // the node-attribute overrides element.
    static unsigned GetInvalidateParts();
    static unsigned IsNotifyInvalidate(unsigned parts, LcOpPluginEnum::Access access);
    static void AddWatch(LcOpStateWatcher *watcher);
    static int CanNotifyElementInvalidate(LcOpState *state, const LcOpElementClass *elementClass,
                                          unsigned parts, LcOpPluginEnum::Access access);
    int IsNotifyElementInvalidate(LcOpState *state, const LcOpElementClass *elementClass, unsigned parts,
                                  LcOpPluginEnum::Access access) const;
    static int CanNotifyEventInvalidate(LcOpState *state, const LcOpStateEvent *event,
                                        LcOpPluginEnum::Access access);
    int IsNotifyEventInvalidate(LcOpState *state, const LcOpStateEvent *event,
                                LcOpPluginEnum::Access access) const;

    // Enum 0 and the paths, or Enum 1 and the find specification (a
    // search's cache is never written). Another kind sets error 16.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream, unsigned version);

    // The child element "findspec" (the search); explicit paths have no XML
    // form. Reading leaves the cached paths stale.
    void SerialiseContentsXML(LcUXMLStream *stream);

    // The third-version layout: below format version 5 the paths alone
    // (with a state a stale search is run first; without one it writes
    // none); from 5 the kind and the paths or the
    // search's old form.
    void AddWritePathTK3(LcOaPathMap *map, LcUWriteStream *stream, LcOpState *state) const;
    void WriteContentsTK3(LcUWriteStream *stream, int useRedundantBits, const LcOaPathMap *map,
                          LcOpState *state) const;
    void ReadContentsTK3(LcUReadStream *stream, LcOaPartition *partition, unsigned version,
                         const LcOaPathMap *map);

private:
    void WriteContentsAsSelection(LcUWriteStream *stream, int useRedundantBits, const LcOaPathMap *map,
                                  LcOpState *state) const;
    void ReadContentsAsSelection(LcUReadStream *stream, LcOaPartition *partition, unsigned version,
                                 const LcOaPathMap *map);

    // For a search: the cache of its result, filled by GetSelection.
    mutable LcOpSelection m_selection;
    LcOpFindSpec m_find_spec;
    mutable int m_cache_valid = 0;
};
