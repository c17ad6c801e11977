// LcOpTkdGeomRemap: the renumbering of geometry while a published document
// is written. Every distinct geometry gets a new id, counted from 1 in the
// order in which the writer meets it: a stored geometry is known by its
// page file and its id there, one held only in memory by its address. Two
// references to the same geometry get the same new id; the same id in two
// page files names two geometries.
//
// When a save fails, the reverse lookup gives every new id back its old
// page file and id (none for geometry that had no stored copy), so that the
// references can be put back as they were.
//
// Page files are told apart by their order of first appearance, not by
// adding ids to a running base: an id beyond a page file's entries can
// never be taken for another page file's geometry.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "container/LcUPtrIdTable.h"

class LcUPageFile;

class LcOpTkdGeomRemap
{
public:
    LcOpTkdGeomRemap() = default;

    // 1 when the geometry is new (it then gets the next id); 0 when known
    // or for id 0 or no page file.
    int AddPaged(const LcUPageFile *file, unsigned id);
    int AddMemory(const void *geometry);
    // The new id, 0 when unknown.
    unsigned LookupPaged(const LcUPageFile *file, unsigned id) const;
    unsigned LookupMemory(const void *geometry) const;

    // Builds the reverse lookup; Reverse needs it.
    void BuildReverse();
    // 1 for a new id handed out: *file and *id are the old page file and id,
    // or null and 0 for geometry that had no stored copy. 0 for any other id.
    int Reverse(unsigned newId, const LcUPageFile **file, unsigned *id) const;

    // How many new ids were handed out.
    unsigned GetCount() const { return m_next - 1; }
    // The page files in order of first appearance.
    const std::vector<const LcUPageFile *> &GetPageFiles() const { return m_files; }

private:
    // (ordinal of the page file, id there).
    using Key = std::pair<unsigned, unsigned>;

    std::unordered_map<const LcUPageFile *, unsigned> m_file_ordinals;
    std::vector<const LcUPageFile *> m_files;
    std::map<Key, unsigned> m_paged;
    // Geometry held in memory by its address: one probe per reference.
    LcUPtrIdTable m_memory;
    unsigned m_next = 1;
    // New id - 1 → key, or no key (ordinal 0) for memory geometry.
    std::vector<Key> m_reverse;
};
