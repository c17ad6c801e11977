// LcOpUndoRoute: reads the stored route of an undo record's fragment or node
// without the general path search. The undo records store a route by the
// child index of each node alone, and for such a path the search's first
// probe at every level is the stored index, which it accepts, as no other
// feature is stored to compare: when every stored index names a child of a
// group, the route of those children is what the search finds, exactly.
// Only the paths where some index names no child (the model lost children
// since the record was written) need the search, which then goes on through
// the other children. Reading an undo step of many items thus costs a walk
// down the stored indices per item instead of a search per item.
//
// A replay writes, for each item it restores, the item's route again into
// the record of the opposite direction. Where the route was just read by its
// indices and each index is the first place its child stands in its group
// (always so in a group that holds each child once), the search would write
// the very indices read: they are copied, and only routes into groups that
// hold a child twice, or items that moved, are searched again. Whether the
// route is the fragment's link's own and each index a first place is found
// while the route is read, where the link is walked anyway, and holds for
// the writing while no group's children changed in between.
#pragma once

#include <cstdint>
#include <vector>

#include "path/LcOaTempPath.h"

class LcOaFragPath;
class LcOaFragment;
class LcOaNode;
class LcUReadStream;
class LcUWriteStream;

class LcOpUndoRoute
{
public:
    // A route read by its child indices, kept from the reading of a record
    // to the writing of the record that replaces it: the nodes from root,
    // the index read before each node after the first, and the item the
    // record names (none when its route was searched).
    struct Stored
    {
        LcOaTempPath m_nodes;
        std::vector<int> m_indices;
        const void *m_target = nullptr;
        // The fragment's link, when the route is that link's own from a head
        // without parent and each group on it holds each child once (each
        // index read is the first place its child stands), else none; and
        // the next children stamp at the reading (LcOaGroup): while it
        // stays, both still hold.
        const LcOaFragPath *m_link = nullptr;
        std::uint64_t m_stamp = 0;
    };

    // Reads a stored implicit path that holds child indices only, from
    // root; 1 with route filled and the stream just past the path when every
    // index names a child of a group. 0 for a path of any other form, a
    // route that leaves the tree or a stream error: the stream then stands
    // somewhere within the path, which must be read again from its start by
    // the path search. With indices, they are the indices read, one a node
    // after the first.
    static int ReadIndexRoute(LcUReadStream *stream, LcOaNode *root, LcOaTempPath *route,
                              std::vector<int> *indices = nullptr);

    // After a route: reads the fragment's position in its geometry link and
    // answers the fragment there, as the element read context does; none for
    // a stream error, a tail that is no geometry link or a position out of
    // range.
    static LcOaFragment *FragmentAt(LcUReadStream *stream, const LcOaTempPath &route);
    // A fragment's stored route: ReadIndexRoute into route's nodes and
    // indices and, when it answers 1, FragmentAt for them, whose fragment
    // becomes the target; ReadIndexRoute's answer. The target is none for 0
    // and for a position that names no fragment. Notes whether the route is
    // the fragment's link's own (m_link, m_stamp).
    static int ReadFragRoute(LcUReadStream *stream, LcOaNode *root, Stored *route);

    // Writes what the element write context's WriteFragImplicit writes for
    // fragment (its route by child indices alone and its position in its
    // link) from a stored route, when that route is the fragment's link's
    // own from its head and each stored index is the first place its child
    // stands; 1 then. 0, with nothing written, when the route cannot be
    // copied so: the caller writes the path the usual way. What the reading
    // noted of the route (m_link, m_stamp) stands for the checks while it
    // still holds.
    static int WriteFragRoute(LcUWriteStream *stream, const LcOaFragment *fragment, const Stored &route);
};
