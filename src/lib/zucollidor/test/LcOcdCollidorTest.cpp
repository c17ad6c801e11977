/*
 * Runs an interference test and streams it with its results. Run resolves both selections, gathers
 * each selected link once into an Item and a mesh of world triangles, and lets LcOcdCollider
 * search the two sets of indexes. Each hit becomes a result, which takes over the review data of
 * the previous run's result for the same ordered pair of links. Items, meshes, sets and hits share
 * one numbering, so items and meshes must grow together. A custom test's plug-in can refuse pairs
 * during the search and again afterwards, and is shown each pair that remains.
 */
#include "test/LcOcdCollidorTest.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <map>
#include <utility>
#include <vector>

#include "compute/LcOcdCollider.h"
#include "compute/LcOcdMesh.h"
#include "fragment/LcOaFragment.h"
#include "geometry/ZuglGeometry.h"
#include "geometry/ZuglSimplePrimitives.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "plugin/LcOpCollidorPlugin.h"
#include "plugindb/LcOpDB.h"
#include "result/LcOcdPartitionCollidorResult.h"
#include "state/LcOpState.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "transform/LcLTransform3f.h"

namespace
{

// Defaults of a new test: a hard test with a clearance of one hundredth of
// a unit and touch tolerances to match, should the user switch type.
constexpr double kDefaultTolerance = 0.01;
constexpr double kDefaultRelTouch = 0.01;
constexpr double kDefaultAbsTouch = 0.001;

// Reasonable upper bounds on what a document may claim; larger counts are
// damage, refused before anything is made for them.
constexpr unsigned kMaxResults = 1u << 24;

std::int64_t SystemNow()
{
    return (std::int64_t)std::time(nullptr);
}

// One clock serves all tests in the process. It is atomic so that SetClock can replace it while
// another thread calls Now.
std::atomic<LcOcdCollidorTest::Clock> s_clock{&SystemNow};

// Collects a fragment's triangles in world coordinates.
class WorldTriangles : public ZuglSimplePrimitives
{
public:
    // The mesh is borrowed and must outlive this object, while the matrix is copied.
    WorldTriangles(LcOcdMesh *mesh, const LcLTransform3f &toWorld) : m_mesh(mesh), m_to_world(toWorld) {}
    void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b, const ZuglSimpleVertex &c) override
    {
        m_mesh->AddTriangle(World(a), World(b), World(c));
    }

private:
    LcLPos3f World(const ZuglSimpleVertex &v) const
    {
        return LcLPos3f(v.m_coord.x, v.m_coord.y, v.m_coord.z) * m_to_world;
    }
    LcOcdMesh *m_mesh;
    LcLTransform3f m_to_world;
};

// One item of a run: its link, its first fragment (what plug-ins are shown)
// and its triangles.
struct Item
{
    LcOaPathLink *link = nullptr;
    LcOaFragment *first = nullptr;
};

void Gather(LcOaPathLink *link, LcOcdMesh *mesh, LcOaFragment **first)
{
    // A link can stand for several fragment paths. The triangles of all their fragments go into
    // the one mesh, so the item is tested as a whole.
    for (LcOaPathLink::ImplicitFragPathIt it = link->GetImplicitFragPathBegin(); it.IsValid(); ++it)
        for (int i = 0; i < it->GetNumFragments(); ++i) {
            auto *fragment = static_cast<LcOaFragment *>(it->GetFragment(i));
            if (!fragment)
                continue;
            const ZuglGeometry *geometry = fragment->Geometry();
            if (!geometry)
                continue;
            // Set only by a fragment that has geometry, so an item without any leaves it null;
            // Run's pair filter checks for that before it calls the plug-in.
            if (!*first)
                *first = fragment;
            LcLTransform3f toWorld;
            fragment->GetLocalToWorldMatrix(&toWorld);
            WorldTriangles sink(mesh, toWorld);
            geometry->GenerateSimplePrimitives(&sink);
        }
    // Ignore keys: the group is the item's parent, the layer the item's
    // ancestor just below the model's root, the partition the root itself.
    const LcOaPathLink *head = link->GetHeadLink();
    // The keys are link addresses used as plain numbers, so they identify something only while the
    // links live and mean nothing from one session to the next.
    mesh->m_partition = (std::uint64_t)(std::uintptr_t)head;
    mesh->m_group = (std::uint64_t)(std::uintptr_t)link->GetParent();
    const LcOaPathLink *layer = link;
    // Climbs until the parent is the root. For a link at root / floor / room / chair, the layer is
    // floor, the group is room and the partition is root; for a link directly below the root, the
    // layer is the link itself.
    while (layer->GetParent() && layer->GetParent() != head)
        layer = layer->GetParent();
    // The root link has no layer below it to name, so its key is 0.
    mesh->m_layer = layer != head ? (std::uint64_t)(std::uintptr_t)layer : 0;
}

// The plug-in a custom test names, when it is an interference-test one.
LcOpCollidorPlugin *CustomPlugin(const LcUWideString &name)
{
    if (name.IsEmpty())
        return nullptr;
    LcUStringBuffer utf8;
    LcUWideString::ExtractUTF8String(name.GetString(), &utf8);
    if (!utf8.GetString())
        return nullptr;
    // The cast gives null both when no plug-in has that name and when the one found is of another
    // kind, so callers need only one check.
    return dynamic_cast<LcOpCollidorPlugin *>(LcOpDB::GetPluginByName(utf8.GetString()));
}

} // namespace

LcOcdCollidorTest::LcOcdCollidorTest()
    : m_tolerance(kDefaultTolerance), m_rel_touch_tolerance(kDefaultRelTouch),
      m_abs_touch_tolerance(kDefaultAbsTouch)
{
    static const unsigned short kName[] = {'T', 'e', 's', 't', 0};
    m_name = kName;
}

LcOcdCollidorTest::LcOcdCollidorTest(const LcOcdCollidorTest &other) = default;
LcOcdCollidorTest &LcOcdCollidorTest::operator=(const LcOcdCollidorTest &other) = default;
LcOcdCollidorTest::~LcOcdCollidorTest() = default;

void LcOcdCollidorTest::SetClock(Clock clock)
{
    // A null clock brings the system clock back, so s_clock always holds something Now can call.
    s_clock = clock ? clock : &SystemNow;
}

std::int64_t LcOcdCollidorTest::Now()
{
    return s_clock.load()();
}

void LcOcdCollidorTest::ClearResults()
{
    m_results.Clear();
}

void LcOcdCollidorTest::RemoveResolved()
{
    // Goes from the end to the start, because an erase shifts the entries behind it and a forward
    // loop would step over the next one.
    for (int i = m_results.Size() - 1; i >= 0; --i)
        if (m_results[i] && m_results[i]->m_status == LcOcdTestResult::eRESOLVED)
            m_results.Erase(m_results.Begin() + i);
}

void LcOcdCollidorTest::Changed()
{
    m_modified = 1;
    // A test still marked eNEW keeps that status when it is changed; any other status becomes
    // eOLD, until Run sets eOK.
    if (m_status != eNEW)
        m_status = eOLD;
}

int LcOcdCollidorTest::GetNumNewResults() const
{
    int n = 0;
    for (int i = 0; i < m_results.Size(); ++i)
        if (m_results[i] && m_results[i]->m_status == LcOcdTestResult::eNEW)
            ++n;
    return n;
}

int LcOcdCollidorTest::Run(LcOpState *state)
{
    if (!state)
        return 0;
    // Must come before the resolved selections are read below, since those are what the items are
    // gathered from.
    m_selection1.ResolveSelection(state);
    m_selection2.ResolveSelection(state);

    // Items: each selected link once, whichever sets hold it.
    std::vector<Item> items;
    std::vector<LcOcdMesh> meshes;
    std::map<const LcOaPathLink *, int> index;
    auto add = [&](const LcOpSelection &selection, std::vector<int> *set) {
        for (int i = 0; i < selection.GetNumPaths(); ++i) {
            auto *link = const_cast<LcOaPathLink *>(selection.GetPath(i));
            if (!link)
                continue;
            // The emplace changes nothing for a link already known and yields its earlier index. A
            // link held by both selections thus gets one mesh, and the same number goes into set1
            // and set2.
            auto [at, fresh] = index.emplace(link, (int)items.size());
            if (fresh) {
                items.push_back({link, nullptr});
                meshes.emplace_back();
                // These pointers are good for this call only: the next link's push_back or
                // emplace_back may move the vectors' storage.
                Gather(link, &meshes.back(), &items.back().first);
            }
            set->push_back(at->second);
        }
    };
    std::vector<int> set1, set2;
    add(m_selection1.GetResolvedSelection(), &set1);
    add(m_selection2.GetResolvedSelection(), &set2);

    LcOcdCollider::Settings settings;
    settings.type = m_test_type;
    settings.tolerance = m_tolerance;
    settings.touch = m_abs_touch_tolerance;
    if (m_rel_touch) {
        // Relative to the size of the larger of the model's items.
        double size = 0.0;
        // Takes the longest box side among all items of both sets and skips empty boxes, which
        // have no usable extent. With a longest side of 20 and a relative tolerance of 0.01, the
        // touch distance is 0.2.
        for (const LcOcdMesh &mesh : meshes)
            for (int k = 0; k < 3; ++k)
                if (!mesh.GetBox().IsEmpty())
                    size = std::max(size, mesh.GetBox().GetMax()[k] - mesh.GetBox().GetMin()[k]);
        settings.touch = m_rel_touch_tolerance * size;
    }
    // Only the three rules named here reach the collider; other bits in the stored value are
    // masked off.
    settings.ignore = (unsigned)(m_ignore_rules & (eIGNORE_LAYER | eIGNORE_PARTITION | eIGNORE_GROUP));
    settings.self1 = m_self_intersect1 != 0;
    settings.self2 = m_self_intersect2 != 0;
    // ReadContents accepts any number as the type, so one outside the known range is run as a hard
    // test.
    if (settings.type < eHARD || settings.type > eCUSTOM)
        settings.type = eHARD;

    // Stays null for other types and for a name that leads to no interference plug-in. The run
    // then goes on with the collider alone, which is why each use below checks it.
    LcOpCollidorPlugin *custom = settings.type == eCUSTOM ? CustomPlugin(m_custom_test_name) : nullptr;
    LcOcdCollider::PairFilter filter;
    if (custom && (custom->GetCapBits() & LcOpPlugin::eCAP_COLLIDOR_IGNORE)) {
        // Returns true for a pair the plug-in wants ignored. A pair in which either item has no
        // fragment is never put to the plug-in, which is handed fragments.
        filter = [&](int a, int b) {
            return items[(size_t)a].first && items[(size_t)b].first &&
                   custom->Ignore(items[(size_t)a].first, items[(size_t)b].first, state) != 0;
        };
    }
    // Comes before the search because the filter already calls the plug-in during it. Nothing
    // returns between here and EndTest, so the two calls stay paired.
    if (custom)
        custom->BeginTest();
    LcOcdCollider collider(&meshes);
    const std::vector<LcOcdCollider::Hit> hits = collider.Run(set1, set2, settings, filter);

    // The previous run's results by the pair of items they join.
    std::map<std::pair<const void *, const void *>, LcOcdTestResult *> previous;
    LcUOwnPtrVector<LcOcdTestResult> old;
    // Takes the earlier results out of m_results, which is filled afresh below. The map holds
    // plain pointers into old, so old must live until the loop over the hits is done. Results that
    // no hit matches are freed with it.
    old.Swap(m_results);
    // For two old results with the same pair, the map keeps the first. A result whose links have
    // become null cannot match, since items always have a link.
    for (int i = 0; i < old.Size(); ++i)
        if (old[i])
            previous.emplace(std::make_pair((const void *)old[i]->m_path1, (const void *)old[i]->m_path2),
                             old[i]);

    // Read once, so all new results of a run carry the same creation time.
    const std::int64_t now = Now();
    int number = 0;
    for (const LcOcdCollider::Hit &hit : hits) {
        const Item &a = items[(size_t)hit.first], &b = items[(size_t)hit.second];
        LcOcdPartitionCollidorResult pair;
        pair.m_fragment1 = a.first;
        pair.m_fragment2 = b.first;
        pair.m_path1 = a.link;
        pair.m_path2 = b.link;
        pair.m_pos1 = hit.point1;
        pair.m_pos2 = hit.point2;
        pair.m_distance = hit.distance;
        pair.m_box = meshes[(size_t)hit.first].GetBox().Intersection(meshes[(size_t)hit.second].GetBox());
        // Items that are near but do not overlap have no common box, so the two nearest points
        // span one instead. If the items end at x = 1 and begin at x = 1.005, the box runs from 1
        // to 1.005 along x.
        if (pair.m_box.IsEmpty()) {
            pair.m_box = LcLBox3f();
            pair.m_box.ExtendBy(hit.point1);
            pair.m_box.ExtendBy(hit.point2);
        }
        // This second check sees the finished pair, with points, distance and box, which the
        // filter could not offer. A refused pair makes no result and uses up no number.
        if (custom && (custom->GetCapBits() & LcOpPlugin::eCAP_COLLIDOR_IGNORE_SLOW) &&
            custom->Ignore2(&pair, state))
            continue;
        if (custom)
            custom->Result(&pair, state);
        auto *result = new LcOcdTestResult;
        auto kept = previous.find({a.link, b.link});
        if (kept != previous.end()) {
            // The same interference again: its review data stays.
            *result = *kept->second;
        } else {
            char text[32];
            // The number is the pair's place among this run's accepted pairs, counting those with
            // a kept name: if the first pair was known before and the second is new, the new one
            // is "Interference 2".
            std::snprintf(text, sizeof text, "Interference %d", number + 1);
            result->m_name.SetFromUTF8String(text);
            result->m_created_time = now;
        }
        // Written for new and kept results alike, so a copied result holds its old name, status
        // and comments but this run's geometry.
        result->m_distance = hit.distance;
        result->m_path1 = a.link;
        result->m_path2 = b.link;
        result->m_pos1 = hit.point1;
        result->m_pos2 = hit.point2;
        result->m_box = pair.m_box;
        // The vector owns the result only if the push succeeds; otherwise it is still ours to
        // free.
        if (!m_results.PushBackOwn(result))
            delete result;
        ++number;
    }
    if (custom)
        custom->EndTest();
    // A run that finds no interference is also a success, with an empty result list. Only a null
    // state makes Run answer 0.
    m_status = eOK;
    return 1;
}

void LcOcdCollidorTest::UpdateModel(LcOpModelAction *action)
{
    m_selection1.UpdateModel(action);
    m_selection2.UpdateModel(action);
    for (int i = 0; i < m_results.Size(); ++i)
        if (m_results[i])
            m_results[i]->UpdateModel(action);
}

void LcOcdCollidorTest::WriteContents(LcUWriteStream *stream) const
{
    // The order here is the stored form, and ReadContents must follow it field by field. The
    // result count goes last of the test's own fields, just ahead of the results.
    stream->WriteWideString(m_name.GetString());
    stream->WriteInt32(m_test_type);
    stream->WriteInt32(m_status);
    stream->WriteInt32(m_modified);
    m_selection1.WriteContents(stream);
    stream->WriteInt32(m_self_intersect1);
    m_selection2.WriteContents(stream);
    stream->WriteInt32(m_self_intersect2);
    stream->WriteDouble(m_tolerance);
    stream->WriteInt32(m_rel_touch);
    stream->WriteDouble(m_rel_touch_tolerance);
    stream->WriteDouble(m_abs_touch_tolerance);
    stream->WriteWideString(m_custom_test_name.GetString());
    stream->WriteInt32((int)m_ignore_rules);
    stream->WriteNat32((unsigned)m_results.Size());
    for (int i = 0; i < m_results.Size(); ++i)
        m_results[i]->WriteContents(stream);
}

int LcOcdCollidorTest::ReadContents(LcUReadStream *stream, unsigned version)
{
    // Fields are overwritten as they are read, so after an answer of 0 the test is only partly
    // filled and the caller should discard it.
    LcUWideStringBuffer text;
    stream->ReadWideString(&text);
    m_name = text.GetString();
    m_test_type = stream->ReadInt32();
    m_status = stream->ReadInt32();
    m_modified = stream->ReadInt32();
    m_selection1.ReadContents(stream, 0);
    m_self_intersect1 = stream->ReadInt32();
    m_selection2.ReadContents(stream, 0);
    m_self_intersect2 = stream->ReadInt32();
    m_tolerance = stream->ReadDouble();
    m_rel_touch = stream->ReadInt32();
    m_rel_touch_tolerance = stream->ReadDouble();
    m_abs_touch_tolerance = stream->ReadDouble();
    stream->ReadWideString(&text);
    m_custom_test_name = text.GetString();
    m_ignore_rules = stream->ReadInt32();
    const unsigned count = stream->ReadNat32();
    // The error state is checked along with the count, because a number read from a failed stream
    // says nothing. The limit itself, 16777216 results, is still accepted.
    if (stream->IsError() || count > kMaxResults)
        return 0;
    m_results.Clear();
    // Each result is made only once the one before it read cleanly, so a
    // count past the end costs no more than the bytes that are there.
    for (unsigned i = 0; i < count; ++i) {
        auto *result = new LcOcdTestResult;
        result->ReadContents(stream, version);
        // On a failed read or push the result never reached the vector, so it is deleted here;
        // those pushed before it stay owned by m_results.
        if (stream->IsError() || !m_results.PushBackOwn(result)) {
            delete result;
            return 0;
        }
    }
    return 1;
}

extern "C" LcOcdCollidorTest *LcOcdCollidorTestCreate()
{
    // The C name lets a caller look the function up in a library loaded late. It returns null when
    // there is no memory for the object, and the caller owns what it gets.
    return new (std::nothrow) LcOcdCollidorTest;
}
