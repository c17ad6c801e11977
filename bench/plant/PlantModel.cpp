#include "PlantModel.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "PlantShape.h"
#include "hierarchy/LcOcStaticGroup.h"
#include "hierarchy/LcOcStaticLeaf.h"
#include "hierarchy/LcOgStaticHierarchyBuilder.h"
#include "strip/LcOgTriMeshOut.h"
#include "strip/ZuglTriStripSet.h"
#include "trimesh/LcOgTriMesh.h"
#include "trimesh/LcOgTriMeshAlg.h"
#include "trimesh/LcOgTriMeshBuilder.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglNormalSet3f.h"

namespace
{

// The runtime hierarchy's node callbacks: a builder leaf becomes a static
// leaf of shapes, an inner node a static group.
class RuntimeBuilder : public LcOgStaticHierarchyBuilder
{
public:
    explicit RuntimeBuilder(int threshold) : LcOgStaticHierarchyBuilder(threshold) {}

    void *BeginNode(int count, void *first, int is_leaf) override
    {
        LcOcStaticBase *node = is_leaf ? static_cast<LcOcStaticBase *>(new LcOcStaticLeaf)
                                       : static_cast<LcOcStaticBase *>(new LcOcStaticGroup);
        node->BeginSet(count);
        node->PartSet(0, static_cast<LcOcBaseTraversable *>(first));
        ++m_nodes;
        return node;
    }
    void SetChild(void *node, void *child, int index) override
    {
        static_cast<LcOcStaticBase *>(node)->PartSet(index, static_cast<LcOcBaseTraversable *>(child));
    }
    void *EndNode(void *node) override
    {
        static_cast<LcOcStaticBase *>(node)->EndSet();
        return node;
    }

    unsigned m_nodes = 0;
};

// Skips blanks; returns the position of the next token.
const char *SkipBlanks(const char *p, const char *end)
{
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
                if (r.ec != std::errc() || idx[k] < 1 || size_t(idx[k]) * 3 > positions.size()) {
                    ok = false;
                    break;
                }
                p = r.ptr;
                while (p < end && *p != ' ' && *p != '\t' && *p != '\n')
                    ++p; // texture and normal indices are not used
            }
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
    if (lengths.empty())
        return;

    // One drawn vertex per mesh point; normals averaged over the faces.
    const int *vindex = mesh.GetVIndex();
    const LcLPos3f *points = mesh.GetPoint3f();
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
            if (k & 1)
                std::swap(a, b);
            const LcLPos3f &pa = points[used[a]];
            const LcLVec3f n = (points[used[b]] - pa).Cross(points[used[c]] - pa);
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
            ++tris;
        }
        start += length;
    }

    ZuglCoordSet3f *coords = new ZuglCoordSet3f;
    ZuglNormalSet3f *normal_set = new ZuglNormalSet3f;
    coords->Coord().SetNum(int(used.size()));
    normal_set->Normal().SetNum(int(used.size()));
    Item item;
    item.m_box.MakeEmpty();
    for (size_t i = 0; i < used.size(); ++i) {
        const LcLPos3f &p = points[used[i]];
        coords->Coord().Set(int(i), ZuglVec3f(float(p[0]), float(p[1]), float(p[2])));
        const double len = normals[i].Length();
        const LcLVec3f n = len > 0.0 ? normals[i] * (1.0 / len) : LcLVec3f(0, 0, 1);
        normal_set->Normal().Set(int(i), ZuglVec3f(float(n[0]), float(n[1]), float(n[2])));
        item.m_box.ExtendBy(p);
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
    set->Ref();
    item.m_tris = tris;
    item.m_strips = set;
    m_box.ExtendBy(item.m_box);
    m_tris += tris;
    m_strip_count += lengths.size();
    m_items.push_back(item);
}

LcOcTraversable *PlantModel::BuildHierarchy(int split_threshold, PlantContext *context, unsigned *nodes) const
{
    RuntimeBuilder builder(split_threshold);
    builder.Begin();
    for (const Item &item : m_items) {
        PlantShape *shape = new PlantShape(item.m_box, item.m_tris, item.m_strips, context);
        builder.Append(item.m_box, item.m_tris, shape);
    }
    LcLBox3f box;
    unsigned count = 0;
    void *root = builder.End(&box, &count);
    *nodes = builder.m_nodes;
    LcOcTraversable *result = static_cast<LcOcTraversable *>(root);
    if (result)
        result->Update();
    return result;
}
