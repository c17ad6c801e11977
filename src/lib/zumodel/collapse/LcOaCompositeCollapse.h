// LcOaCompositeCollapse: rewrites the composite groups of a partition
// (groups that file readers mark as one object of the source model made of
// several pieces) so that each becomes one geometry node, or a few: pieces
// that share their transform, material and priority are gathered under one
// multi-geometry node that draws them as one geometry.
//
// A composite is left as it is when it cannot be collapsed without changing
// what is drawn: a transform below another inside it, a child shared with
// other groups, or pieces nested deeper than a run path can be. The rewrite
// works on the graph alone, so it runs before the partition's first update:
// a partition that has run paths or a runtime hierarchy is not touched.
#pragma once

class LcOaPartition;

class LcOaCompositeCollapse
{
public:
    // Collapses every composite group below partition; multiGeometryName is
    // the class name of the multi-geometry nodes made. Returns the number of
    // composite groups that were replaced or restructured (0 when the
    // partition is null or already updated).
    static int CollapseCompositeObjects(LcOaPartition *partition, const char *multiGeometryName);

    // The class name the scene's first update gives the nodes it makes.
    static constexpr const char *kDefaultMultiGeometryName = "zupqel_collapse_composite_part";
};
