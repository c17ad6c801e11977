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
#pragma once

class LcOaFragment;
class LcOaNode;
class LcOaTempPath;
class LcUReadStream;

class LcOpUndoRoute
{
public:
    // Reads a stored implicit path that holds child indices only, from
    // root; 1 with route filled and the stream just past the path when every
    // index names a child of a group. 0 for a path of any other form, a
    // route that leaves the tree or a stream error: the stream then stands
    // somewhere within the path, which must be read again from its start by
    // the path search.
    static int ReadIndexRoute(LcUReadStream *stream, LcOaNode *root, LcOaTempPath *route);

    // After a route: reads the fragment's position in its geometry link and
    // answers the fragment there, as the element read context does; none for
    // a stream error, a tail that is no geometry link or a position out of
    // range.
    static LcOaFragment *FragmentAt(LcUReadStream *stream, const LcOaTempPath &route);
};
