// LcOcdCollider: the interference computation over a set of items.
//
// A broad phase sorts the items' world boxes (grown by the test's margin)
// along x and sweeps them, so only items whose boxes overlap are looked at:
// n log n plus the number of overlapping pairs. The narrow phase builds one
// bounding-volume tree (oriented boxes with swept spheres) per item on first
// need and asks FCL whether two items' triangles meet (hard), how near they
// come (clearance, touch), or compares quantised shapes (duplicates).
//
// Which pairs are tested: every item of set 1 against every item of set 2,
// each set against itself when its self flag is set; an item is never
// tested against itself and a pair is tested once whatever the order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "compute/LcOcdMesh.h"
#include "vector/LcLVecTypes.h"

class LcOcdCollider
{
public:
    // The test types, with the numbers documents and scripts use.
    enum Type
    {
        eHARD = 0,              // the triangles meet (touching counts)
        eHARD_CONSERVATIVE = 1, // the triangles come within the touch tolerance
        eCLEARANCE = 2,         // the triangles come nearer than the tolerance
        eDUPLICATE = 3,         // the same shape at the same place
        eCUSTOM = 4             // hard, each pair then judged by a plug-in
    };

    // Ignore-rule bits of the items' keys.
    enum Ignore : unsigned
    {
        eIGNORE_LAYER = 2,
        eIGNORE_PARTITION = 4,
        eIGNORE_GROUP = 8
    };

    struct Settings
    {
        int type = eHARD;
        double tolerance = 0.0; // clearance distance
        double touch = 0.0;     // touch distance of the conservative test
        unsigned ignore = 0;    // Ignore bits
        bool self1 = false;
        bool self2 = false;
    };

    // One interfering pair: item indexes as given, the nearest distance
    // (0 for meeting triangles) and a point on each item where it is
    // reached.
    struct Hit
    {
        int first = -1;
        int second = -1;
        double distance = 0.0;
        LcLPos3f point1;
        LcLPos3f point2;
    };

    // Returns nonzero to drop a pair before the narrow phase.
    using PairFilter = std::function<bool(int first, int second)>;

    explicit LcOcdCollider(const std::vector<LcOcdMesh> *meshes);
    ~LcOcdCollider();
    LcOcdCollider(const LcOcdCollider &) = delete;
    LcOcdCollider &operator=(const LcOcdCollider &) = delete;

    // Tests set1 and set2 (indexes into the meshes; out-of-range indexes are
    // skipped) and returns the hits ordered by (first, second).
    std::vector<Hit> Run(const std::vector<int> &set1, const std::vector<int> &set2, const Settings &settings,
                         const PairFilter &filter = PairFilter());

    // The candidate pairs of the broad phase alone, ordered; for tests and
    // measurements.
    std::vector<std::pair<int, int>> CandidatePairs(const std::vector<int> &set1,
                                                    const std::vector<int> &set2,
                                                    const Settings &settings) const;

    // Builds the trees of the given items now (otherwise each is built on
    // first need); the number of items that have one.
    int BuildModels(const std::vector<int> &indexes);

    // Item pairs the narrow phase looked at so far, for measurements.
    std::uint64_t GetNarrowTests() const { return m_narrow_tests; }

    // The margin the broad phase grows boxes by for a test's settings.
    static double Margin(const Settings &settings);

private:
    struct Model;
    Model *ModelOf(int index);
    bool Narrow(int first, int second, const Settings &settings, Hit *hit);

    const std::vector<LcOcdMesh> *m_meshes;
    std::vector<std::unique_ptr<Model>> m_models;
    std::uint64_t m_narrow_tests = 0;
};
