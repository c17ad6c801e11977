/*
 * Finds the pairs of meshes that meet, come near or duplicate each other. Run takes the ordered
 * pairs from CandidatePairs, offers each to the caller's filter and hands the rest to Narrow,
 * which decides and fills the hit. Margin links the two phases: boxes are grown by the distance
 * the narrow test may accept, so near pairs survive the sweep. Trees are made through ModelOf and
 * kept by mesh index for the collider's life, so the meshes must outlive it and stay unchanged.
 */
#include "compute/LcOcdCollider.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/collision.h>
#include <fcl/narrowphase/distance.h>

namespace
{

// A duplicate's vertices may differ by this much relative to the item's
// size (rounding of stored coordinates) and still count as the same shape.
constexpr double kDuplicateRelative = 1.0e-6;

} // namespace

// What is cached for one mesh. A null bvh with built set means that the mesh has no triangles or
// that FCL did not accept it.
struct LcOcdCollider::Model
{
    std::shared_ptr<fcl::BVHModel<fcl::OBBRSSd>> bvh;
    bool built = false;
    bool hashed = false;
    std::uint64_t hash = 0;
};

// The pointer is borrowed and the cache is sized here once, so meshes appended later would have no
// slot. Null gives a collider that finds nothing.
LcOcdCollider::LcOcdCollider(const std::vector<LcOcdMesh> *meshes) : m_meshes(meshes)
{
    m_models.resize(meshes ? meshes->size() : 0);
}

// Defined here because Model is complete only in this source file, and destroying the unique_ptr
// elements needs the complete type.
LcOcdCollider::~LcOcdCollider() = default;

// Negative distances count as 0. A hard test needs no margin, since triangles that meet lie in
// boxes that overlap.
double LcOcdCollider::Margin(const Settings &settings)
{
    switch (settings.type) {
    case eHARD_CONSERVATIVE:
        return std::max(0.0, settings.touch);
    case eCLEARANCE:
        return std::max(0.0, settings.tolerance);
    default:
        return 0.0;
    }
}

// Returns the cached entry, building the tree on first use. The index is not checked here, so
// callers must pass one in range.
LcOcdCollider::Model *LcOcdCollider::ModelOf(int index)
{
    std::unique_ptr<Model> &slot = m_models[(size_t)index];
    if (!slot)
        slot = std::make_unique<Model>();
    if (!slot->built) {
        // Set before the attempt, so a mesh that yields no tree is not tried again on every pair.
        slot->built = true;
        const LcOcdMesh &mesh = (*m_meshes)[(size_t)index];
        if (mesh.GetNumTriangles() > 0) {
            const std::vector<double> &c = mesh.GetCoords();
            std::vector<fcl::Vector3d> points;
            std::vector<fcl::Triangle> triangles;
            points.reserve(c.size() / 3);
            triangles.reserve(c.size() / 9);
            for (size_t v = 0; v + 2 < c.size(); v += 3)
                points.emplace_back(c[v], c[v + 1], c[v + 2]);
            // Vertices are not shared between triangles: triangle 2 uses points 6, 7 and 8, which
            // come from coordinates 18 to 26.
            for (size_t t = 0; t < c.size() / 9; ++t)
                triangles.emplace_back(t * 3, t * 3 + 1, t * 3 + 2);
            auto bvh = std::make_shared<fcl::BVHModel<fcl::OBBRSSd>>();
            // FCL needs these calls in this order, and endModel builds the tree. If any step
            // fails, bvh stays null and Narrow reports no hit for the item.
            if (bvh->beginModel((int)triangles.size(), (int)points.size()) == fcl::BVH_OK &&
                bvh->addSubModel(points, triangles) == fcl::BVH_OK && bvh->endModel() == fcl::BVH_OK)
                slot->bvh = bvh;
        }
    }
    return slot.get();
}

int LcOcdCollider::BuildModels(const std::vector<int> &indexes)
{
    int built = 0;
    for (int i : indexes)
        if (m_meshes && i >= 0 && i < (int)m_meshes->size() && ModelOf(i)->bvh)
            ++built;
    return built;
}

std::vector<std::pair<int, int>> LcOcdCollider::CandidatePairs(const std::vector<int> &set1,
                                                               const std::vector<int> &set2,
                                                               const Settings &settings) const
{
    const int count = m_meshes ? (int)m_meshes->size() : 0;
    // Membership of every item: bit 1 in set 1, bit 2 in set 2.
    std::vector<unsigned char> member((size_t)count, 0);
    for (int i : set1)
        if (i >= 0 && i < count)
            member[(size_t)i] |= 1;
    for (int i : set2)
        if (i >= 0 && i < count)
            member[(size_t)i] |= 2;
    // Items in either set take part once, even if listed twice; items with an empty box have no
    // extent to sweep and are left out.
    std::vector<int> order;
    for (int i = 0; i < count; ++i)
        if (member[(size_t)i] && !(*m_meshes)[(size_t)i].GetBox().IsEmpty())
            order.push_back(i);
    const double margin = Margin(settings);
    auto lo = [&](int i) { return (*m_meshes)[(size_t)i].GetBox().GetMin()[0]; };
    // Equal starts are ordered by index, which makes the sweep order fully determined.
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return lo(a) < lo(b) || (lo(a) == lo(b) && a < b); });

    // An item may be in both sets. With a in both (3) and b in set 1 (1), the first check already
    // holds, so the pair is wanted even with both self flags off.
    auto wanted = [&](int a, int b) {
        const unsigned ma = member[(size_t)a], mb = member[(size_t)b];
        if (((ma & 1) && (mb & 2)) || ((ma & 2) && (mb & 1)))
            return true;
        if (settings.self1 && (ma & 1) && (mb & 1))
            return true;
        return settings.self2 && (ma & 2) && (mb & 2);
    };
    // A key of 0 means the item is in no such group, so two zeros do not count as a match.
    auto ignored = [&](int a, int b) {
        const LcOcdMesh &x = (*m_meshes)[(size_t)a], &y = (*m_meshes)[(size_t)b];
        if ((settings.ignore & eIGNORE_LAYER) && x.m_layer && x.m_layer == y.m_layer)
            return true;
        if ((settings.ignore & eIGNORE_PARTITION) && x.m_partition && x.m_partition == y.m_partition)
            return true;
        return (settings.ignore & eIGNORE_GROUP) && x.m_group && x.m_group == y.m_group;
    };
    auto overlap = [&](int a, int b) {
        const LcLBox3f &x = (*m_meshes)[(size_t)a].GetBox(), &y = (*m_meshes)[(size_t)b].GetBox();
        // The margin is added once per axis, so it is the largest gap allowed between the boxes.
        // With 0.5, boxes ending at 1.0 and starting at 1.05 pass. The strict comparison lets
        // touching boxes pass too.
        for (int k = 0; k < 3; ++k)
            if (x.GetMin()[k] > y.GetMax()[k] + margin || y.GetMin()[k] > x.GetMax()[k] + margin)
                return false;
        return true;
    };

    std::vector<std::pair<int, int>> pairs;
    // Sweep along x: the active list holds items whose grown x range may
    // still reach the next item's start.
    std::vector<int> active;
    for (int b : order) {
        const double start = lo(b);
        size_t keep = 0;
        // Compacts the list in place. Starts only increase, so an item that cannot reach this one
        // cannot reach any later one and may be dropped for good.
        for (int a : active)
            if ((*m_meshes)[(size_t)a].GetBox().GetMax()[0] + margin >= start)
                active[keep++] = a;
        active.resize(keep);
        for (int a : active) {
            if (!wanted(a, b) || ignored(a, b) || !overlap(a, b))
                continue;
            pairs.emplace_back(std::min(a, b), std::max(a, b));
        }
        // Added only after the comparisons, so an item never meets itself.
        active.push_back(b);
    }
    // The sweep finds pairs in x order; sorting by index gives Run its documented order of hits.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

// Writes to hit even when it returns false, so the contents count only on true. Both indexes must
// be in range.
bool LcOcdCollider::Narrow(int first, int second, const Settings &settings, Hit *hit)
{
    ++m_narrow_tests;
    hit->first = first;
    hit->second = second;
    const LcOcdMesh &x = (*m_meshes)[(size_t)first], &y = (*m_meshes)[(size_t)second];
    if (settings.type == eDUPLICATE) {
        const LcLBox3f &bx = x.GetBox(), &by = y.GetBox();
        double size = 1.0;
        for (int k = 0; k < 3; ++k)
            size = std::max(size, std::fabs(bx.GetMax()[k] - bx.GetMin()[k]));
        // Without a tolerance the allowance follows the first item's longest side, taken as at
        // least 1: a side of 50 gives 0.00005.
        const double quantum = settings.tolerance > 0.0 ? settings.tolerance : kDuplicateRelative * size;
        for (int k = 0; k < 3; ++k)
            if (std::fabs(bx.GetMin()[k] - by.GetMin()[k]) > quantum ||
                std::fabs(bx.GetMax()[k] - by.GetMax()[k]) > quantum)
                return false;
        if (x.GetNumTriangles() != y.GetNumTriangles())
            return false;
        Model *mx = ModelOf(first), *my = ModelOf(second);
        for (auto [m, mesh] : {std::pair{mx, &x}, std::pair{my, &y}})
            if (!m->hashed) {
                m->hash = mesh->ShapeHash(quantum);
                m->hashed = true;
            }
        if (mx->hash != my->hash)
            return false;
        hit->distance = 0.0;
        hit->point1 = bx.GetCenter();
        hit->point2 = by.GetCenter();
        return true;
    }
    Model *mx = ModelOf(first), *my = ModelOf(second);
    if (!mx->bvh || !my->bvh)
        return false;
    // The meshes already hold world coordinates, so neither tree needs a transform.
    const fcl::Transform3d identity = fcl::Transform3d::Identity();
    // One contact is enough to prove a meeting, and the second argument asks for its position.
    fcl::CollisionRequestd request(1, true);
    fcl::CollisionResultd result;
    if (fcl::collide(mx->bvh.get(), identity, my->bvh.get(), identity, request, result) > 0) {
        const fcl::Contactd &contact = result.getContact(0);
        hit->distance = 0.0;
        hit->point1 = LcLPos3f(contact.pos[0], contact.pos[1], contact.pos[2]);
        hit->point2 = hit->point1;
        return true;
    }
    fcl::DistanceRequestd drequest(true);
    fcl::DistanceResultd dresult;
    const double d = fcl::distance(mx->bvh.get(), identity, my->bvh.get(), identity, drequest, dresult);
    hit->distance = std::max(0.0, d);
    hit->point1 =
        LcLPos3f(dresult.nearest_points[0][0], dresult.nearest_points[0][1], dresult.nearest_points[0][2]);
    hit->point2 =
        LcLPos3f(dresult.nearest_points[1][0], dresult.nearest_points[1][1], dresult.nearest_points[1][2]);
    // The touch limit is inclusive and the clearance limit is not: a gap of exactly 0.5 hits with
    // a touch of 0.5 but not with a clearance of 0.5. The second clearance condition keeps
    // touching items a hit when the tolerance is 0.
    switch (settings.type) {
    case eHARD_CONSERVATIVE:
        return hit->distance <= std::max(0.0, settings.touch);
    case eCLEARANCE:
        return hit->distance < settings.tolerance || hit->distance <= 0.0;
    default:
        // Hard and custom: triangles that touch meet.
        return hit->distance <= 0.0;
    }
}

std::vector<LcOcdCollider::Hit> LcOcdCollider::Run(const std::vector<int> &set1, const std::vector<int> &set2,
                                                   const Settings &settings, const PairFilter &filter)
{
    std::vector<Hit> hits;
    if (!m_meshes)
        return hits;
    for (const auto &[a, b] : CandidatePairs(set1, set2, settings)) {
        // The filter may be empty, so it is checked before the call. It sees only broad-phase
        // survivors, with the smaller index first.
        if (filter && filter(a, b))
            continue;
        Hit hit;
        if (Narrow(a, b, settings, &hit))
            hits.push_back(hit);
    }
    return hits;
}
