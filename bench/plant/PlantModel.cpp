/*
 * Turns an OBJ text into drawable items and hangs them in a scene partition. Reading gathers
 * positions for the whole file and triangles for the current object; each finished object is
 * meshed, stripped, given smooth normals and recentred on its own box. The item then owns one
 * reference to its strips until they are released or the model dies. Building a partition only
 * works from strips still held, so it has to come after reading and before the release. The
 * libraries must have been started before anything is read, since stripping relies on them.
 */
#include "PlantModel.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "PlantItemNode.h"
#include "attribute/LcOaTransform.h"
#include "error/LcUError.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaExGroup.h"
#include "strip/LcOgTriMeshOut.h"
#include "strip/ZuglTriStripSet.h"
#include "time/LcUTime.h"
#include "trimesh/LcOgTriMesh.h"
#include "trimesh/LcOgTriMeshAlg.h"
#include "trimesh/LcOgTriMeshBuilder.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglNormalSet3f.h"
#include "viewer/LcOaViewer.h"

namespace
{

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

} // namespace

void PlantModel::StartLibraries()
{
    LcUError::Initialise();
    // Installed before the other libraries start, so anything they post while initialising already
    // goes to this handler.
    LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
    LcUTime::Initialise();
    LcOaViewer::Initialise();
    LcOaTransform::Initialise();
    LcOgTriMeshBuilder::Initialise();
    LcOgTriMeshOut::Initialise();
}

namespace
{

// Items per group of the scene graph: consecutive items of the plant lie
// side by side, as the objects of one file section would.
const int kItemsPerGroup = 64;

// Skips blanks; returns the position of the next token.
const char *SkipBlanks(const char *p, const char *end)
{
    // Stops at a newline, so a line with too few numbers fails in from_chars, which skips no
    // leading whitespace itself.
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    return p;
}

} // namespace

PlantModel::~PlantModel()
{
    for (Item &item : m_items)
        if (item.m_strips)
            item.m_strips->Unref();
}

// Collects one object's triangles at a time and passes them to AddItem when the next object begins
// or the file ends. Items finished before a malformed line stay in the model even though the
// result is false.
bool PlantModel::Read(const std::string &path, std::string *error)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot open " + path;
        return false;
    }
    m_box.MakeEmpty();
    std::vector<float> positions;
    std::vector<int> triangles;
    bool in_item = false;
    bool ok = true;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        const char *end = line + std::strlen(line);
        const char *p = line;
        if (p[0] == 'o' && (p[1] == ' ' || p[1] == '\n')) {
            if (in_item && !triangles.empty())
                AddItem(positions, triangles);
            // Only the triangles are reset. OBJ indices count vertices from the start of the file,
            // so positions must keep growing across objects.
            triangles.clear();
            in_item = true;
        } else if (p[0] == 'v' && p[1] == ' ') {
            p += 2;
            for (int k = 0; k < 3; ++k) {
                p = SkipBlanks(p, end);
                float v = 0.0f;
                const auto r = std::from_chars(p, end, v);
                if (r.ec != std::errc()) {
                    ok = false;
                    break;
                }
                positions.push_back(v);
                p = r.ptr;
            }
        } else if (p[0] == 'f' && p[1] == ' ') {
            p += 2;
            int idx[3];
            for (int k = 0; k < 3; ++k) {
                p = SkipBlanks(p, end);
                const auto r = std::from_chars(p, end, idx[k]);
                // Indices start at 1 and must name a vertex already read. With 4 vertices there
                // are 12 floats: index 4 passes (12 > 12 is false), index 5 is refused (15 > 12).
                // Negative, relative indices are refused too.
                if (r.ec != std::errc() || idx[k] < 1 || size_t(idx[k]) * 3 > positions.size()) {
                    ok = false;
                    break;
                }
                p = r.ptr;
                while (p < end && *p != ' ' && *p != '\t' && *p != '\n')
                    ++p; // texture and normal indices are not used
            }
            // The inner break left only the corner loop; this one keeps a partly read face out of
            // the triangles.
            if (!ok)
                break;
            for (int k = 0; k < 3; ++k)
                triangles.push_back(idx[k] - 1);
        }
        if (!ok)
            break;
    }
    std::fclose(f);
    if (!ok) {
        *error = "malformed vertex or face in " + path;
        return false;
    }
    // No further object line follows the last item, so it is closed here.
    if (!triangles.empty())
        AddItem(positions, triangles);
    return true;
}

void PlantModel::AddItem(const std::vector<float> &positions, const std::vector<int> &triangles)
{
    auto at = [&](int i) { return LcLPos3f(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]); };
    LcOgTriMesh mesh;
    LcOgTriMeshBuilder builder(0.0);
    builder.Begin(&mesh, int(triangles.size()));
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        builder.AddTriangle(at(triangles[t]), at(triangles[t + 1]), at(triangles[t + 2]));
    builder.End(0);
    LcOgTriMeshAlg alg(&mesh);
    alg.GenerateVEqualId();
    std::vector<int> vertices, lengths;
    LcOgTriMeshOut::GenerateTriStrips(&mesh, vertices, lengths);
    // An object that yields no strips adds no item, so item numbers can fall behind the object
    // numbers of the file.
    if (lengths.empty())
        return;

    // One drawn vertex per mesh point; normals averaged over the faces.
    const int *vindex = mesh.GetVIndex();
    const LcLPos3f *points = mesh.GetPoint3f();
    // Maps a mesh point to its drawn vertex, -1 until first met. Strip corners on points 7, 3, 7
    // give used = {7, 3} and indices 0, 1, 0.
    std::vector<int> slot(mesh.GetPointCapacity(), -1);
    std::vector<int> used;
    std::vector<int> indices(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const int point = vindex[vertices[i]];
        if (slot[point] < 0) {
            slot[point] = int(used.size());
            used.push_back(point);
        }
        indices[i] = slot[point];
    }
    std::vector<LcLVec3f> normals(used.size(), LcLVec3f(0, 0, 0));
    unsigned tris = 0;
    size_t start = 0;
    for (int length : lengths) {
        for (int k = 0; k + 2 < length; ++k) {
            int a = indices[start + k], b = indices[start + k + 1];
            const int c = indices[start + k + 2];
            // Winding alternates along a strip: corners 0 1 2 3 stand for triangles (0, 1, 2) and
            // (2, 1, 3). Without the swap every second normal would point the other way and cancel
            // its neighbours.
            if (k & 1)
                std::swap(a, b);
            const LcLPos3f &pa = points[used[a]];
            const LcLVec3f n = (points[used[b]] - pa).Cross(points[used[c]] - pa);
            // The cross product is left unnormalised; its length is twice the triangle's area, so
            // larger faces weigh more in the average.
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
            ++tris;
        }
        start += length;
    }

    Item item;
    item.m_box.MakeEmpty();
    for (int point : used)
        item.m_box.ExtendBy(points[point]);
    const LcLPos3f &lo = item.m_box.GetMin();
    const LcLPos3f &hi = item.m_box.GetMax();
    item.m_offset = LcLVec3f((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2);

    ZuglCoordSet3f *coords = new ZuglCoordSet3f;
    ZuglNormalSet3f *normal_set = new ZuglNormalSet3f;
    coords->Coord().SetNum(int(used.size()));
    normal_set->Normal().SetNum(int(used.size()));
    for (size_t i = 0; i < used.size(); ++i) {
        const LcLPos3f &p = points[used[i]];
        // Subtracting before the conversion to float means only the distance from the box centre
        // is converted. For a box from 10 to 14 the offset is 12, and a point at 13 is stored as
        // 1.
        coords->Coord().Set(int(i), ZuglVec3f(float(p[0] - item.m_offset[0]), float(p[1] - item.m_offset[1]),
                                              float(p[2] - item.m_offset[2])));
        const double len = normals[i].Length();
        // Faces without area or with opposing normals can sum to zero; a fixed direction avoids
        // dividing by that length.
        const LcLVec3f n = len > 0.0 ? normals[i] * (1.0 / len) : LcLVec3f(0, 0, 1);
        normal_set->Normal().Set(int(i), ZuglVec3f(float(n[0]), float(n[1]), float(n[2])));
    }
    ZuglTriStripSet *set = new ZuglTriStripSet;
    set->StripLength().SetNum(int(lengths.size()));
    for (size_t i = 0; i < lengths.size(); ++i)
        set->StripLength().Set(int(i), lengths[i]);
    set->StripIndices().SetNum(int(indices.size()));
    for (size_t i = 0; i < indices.size(); ++i)
        set->StripIndices().Set(int(i), indices[i]);
    set->SetCoordSet(coords);
    set->SetNormalSet(normal_set);
    // This is the item's own reference. Copying an Item copies the bare pointer without counting,
    // so the push_back below leaves exactly one to give back.
    set->Ref();
    item.m_tris = tris;
    item.m_strips = set;
    m_box.ExtendBy(item.m_box);
    m_tris += tris;
    m_strip_count += lengths.size();
    m_items.push_back(item);
}

void PlantModel::ReleaseStrips()
{
    for (Item &item : m_items)
        if (item.m_strips) {
            item.m_strips->Unref();
            // Cleared so that the destructor, a second call and MakePartition all pass over this
            // item.
            item.m_strips = nullptr;
        }
}

LcOaPartition *PlantModel::MakePartition() const
{
    LcOaPartition *partition = new LcOaPartition;
    partition->Ref();
    LcOaExGroup *group = nullptr;
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Tested before the strips are, so group is set even when the first item of a block is
        // skipped. 130 items make groups of 64, 64 and 2.
        if (i % kItemsPerGroup == 0) {
            group = new LcOaExGroup;
            partition->AddChild(group);
        }
        const Item &item = m_items[i];
        // The node's constructor calls Ref on the pointer at once, so a released item must not
        // reach it.
        if (!item.m_strips)
            continue;
        group->AddChild(new PlantItemNode(item.m_strips, item.m_offset));
    }
    return partition;
}
