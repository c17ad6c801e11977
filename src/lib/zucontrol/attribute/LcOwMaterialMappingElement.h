// LcOwMaterialMappingElement: what the automation model needs of the
// materials element of a review: its table of material mappings (a
// material mapped to one instance of an item, by path link, or to every
// instance of a node), its materials looked up by name, and the element's
// own edits that add or remove one mapping as one delta (locked, notified
// and undoable as every element change). The materials element implements
// it; scripts reach the table through tkOwMaterialMappingsColl.
#pragma once

#include <memory>
#include <vector>

#include "LcOwMaterialMapping.h"

class LcOaNode;
class LcOaPathLink;
class LcOpElement;
class LcOpState;
class LcUStringBuffer;

class LcOwMaterialMappingElement
{
public:
    virtual ~LcOwMaterialMappingElement() = default;

    // The review element itself: its class is what a direct change locks.
    virtual LcOpElement *GetMappingElement() = 0;
    // Entries of the mapping table, one-instance and all-instances alike.
    virtual int GetNumMappings() const = 0;
    // One new record per entry: the one-instance entries first, then the
    // all-instances entries, each in the table's order.
    virtual void GetMappings(std::vector<std::unique_ptr<LcOwMaterialMapping>> *out) const = 0;
    // The first material in list order whose name compares equal to `name`
    // under the locale's collation; null when none does.
    virtual LcOwMaterial *FindMaterialHandle(const char *name) const = 0;
    // The material's name (8-bit), its rendering entity made present first.
    virtual void GetMaterialName(LcOwMaterial *material, LcUStringBuffer *out) const = 0;
    // Empties the table at once, not as a delta; the caller holds the
    // element's write lock.
    virtual void RemoveAllMappings() = 0;
    // Maps the material called `name` to `link` (one instance) or `node`
    // (all instances), one of them null, as one committed delta; 0 when no
    // material has the name or the edit was refused.
    virtual int DeltaAddMappingImpl(LcOpState *state, const char *name, const LcOaPathLink *link,
                                    const LcOaNode *node) = 0;
    // Removes the mapping of `mapping`'s link, or of its node when it has no
    // link, as one committed delta; 0 when refused.
    virtual int DeltaRemoveMapping(LcOpState *state, const char *name,
                                   const LcOwMaterialMapping &mapping) = 0;
};
