// The depth pass's scene as kit meshes, and the wrap of LiExecute that sees
// each depth render.
#include "DepthPass.h"
#include "ModelStateFixture.h"
#include "ligeom.h"
#include "liview.h"
#include "sn_prim.h"

#include <cmath>

namespace
{

// Intercepts one action of LiExecute, records the current view, hands the described shapes over as
// the render list, and then lets the real render run. Tests and wrap share one static record
// holding the wanted scene and the renders seen. A second static keeps the meshes built from that
// scene, so they are rebuilt only when the shapes differ. Other action codes pass straight
// through.
constexpr LtNat32 kDepthRender = 0x200003;
constexpr LtNat32 kInterrupted = 0x40;
// A plane's square and a sphere's facets.
constexpr double kPlaneHalfSide = 500;
constexpr int kSphereAround = 32, kSphereDown = 16;

struct Built
{
    std::vector<DepthShape> scene;
    std::vector<LtPrimitive> meshes;
    LtReference *list = nullptr;
    bool valid = false;
};

Built &TheBuilt()
{
    static Built built;
    return built;
}

// Exact comparison, order included. All six numbers count, even those a sphere leaves unused, so a
// change there also causes a rebuild.
bool Same(const std::vector<DepthShape> &a, const std::vector<DepthShape> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind)
            return false;
        for (int k = 0; k < 3; ++k)
            if (a[i].a[k] != b[i].a[k] || a[i].b[k] != b[i].b[k])
                return false;
    }
    return true;
}

// One mesh of quads or triangles over the points.
LtPrimitive Mesh(const std::vector<double> &points, const std::vector<LtNat32> &counts,
                 const std::vector<LtNat32> &indices)
{
    const LtNat32 ids[1] = {LI_PROP_VERT_WORLD};
    const double *data[1] = {points.data()};
    return LiPrimitiveCreateMesh(static_cast<LtNat32>(counts.size()), nullptr, counts.data(), indices.data(),
                                 1, ids, data);
}

LtPrimitive PlaneMesh(const DepthShape &s)
{
    // The normal may have any length but zero, since it is divided by its length here.
    double n[3] = {s.b[0], s.b[1], s.b[2]};
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double &v : n)
        v /= l;
    // Two axes across the plane.
    const double helper[3] = {std::fabs(n[0]) < 0.9 ? 1.0 : 0.0, std::fabs(n[0]) < 0.9 ? 0.0 : 1.0, 0};
    // The helper is the x axis unless the normal lies close to it, which keeps this cross product
    // away from zero. For n = (0, 0, 1), u = (0, -1, 0) and w = (1, 0, 0); u × w gives n again, so
    // the corners run counterclockwise seen from the normal's side.
    double u[3] = {helper[1] * n[2] - helper[2] * n[1], helper[2] * n[0] - helper[0] * n[2],
                   helper[0] * n[1] - helper[1] * n[0]};
    const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double &v : u)
        v /= lu;
    const double w[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    std::vector<double> points;
    for (const auto &c : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}})
        for (int k = 0; k < 3; ++k)
            points.push_back(s.a[k] + kPlaneHalfSide * (c.first * u[k] + c.second * w[k]));
    return Mesh(points, {4}, {0, 1, 2, 3});
}

LtPrimitive BoxMesh(const DepthShape &s)
{
    std::vector<double> points;
    // Bits 0, 1 and 2 of the corner number pick the maximum in x, y and z: corner 5 is (max x, min
    // y, max z).
    for (int corner = 0; corner < 8; ++corner) {
        points.push_back(corner & 1 ? s.b[0] : s.a[0]);
        points.push_back(corner & 2 ? s.b[1] : s.a[1]);
        points.push_back(corner & 4 ? s.b[2] : s.a[2]);
    }
    // Each group of four is one face, wound so that its normal points out of the box.
    const std::vector<LtNat32> indices = {0, 2, 3, 1, 4, 5, 7, 6, 0, 1, 5, 4,
                                          2, 6, 7, 3, 0, 4, 6, 2, 1, 3, 7, 5};
    return Mesh(points, std::vector<LtNat32>(6, 4), indices);
}

LtPrimitive SphereMesh(const DepthShape &s)
{
    std::vector<double> points;
    // Both poles are full rings of coinciding points, giving 17 × 32 = 544 points and 512 quads.
    for (int j = 0; j <= kSphereDown; ++j) {
        const double theta = M_PI * j / kSphereDown;
        for (int i = 0; i < kSphereAround; ++i) {
            const double phi = 2 * M_PI * i / kSphereAround;
            points.push_back(s.a[0] + s.b[0] * std::sin(theta) * std::cos(phi));
            points.push_back(s.a[1] + s.b[0] * std::sin(theta) * std::sin(phi));
            points.push_back(s.a[2] + s.b[0] * std::cos(theta));
        }
    }
    std::vector<LtNat32> counts, indices;
    for (int j = 0; j < kSphereDown; ++j)
        for (int i = 0; i < kSphereAround; ++i) {
            // The modulo closes the ring: for j = 0, i = 31 the quad is 31, 63, 32, 0.
            const LtNat32 a = j * kSphereAround + i, b = j * kSphereAround + (i + 1) % kSphereAround;
            counts.push_back(4);
            indices.insert(indices.end(), {a, a + kSphereAround, b + kSphereAround, b});
        }
    return Mesh(points, counts, indices);
}

void Release(Built &b)
{
    // The shared render list is cleared only if it still points at this list, so it never keeps a
    // destroyed one and another owner's list stays.
    if (TestRenderList() == reinterpret_cast<RlGenericReference *>(b.list))
        TestRenderList() = nullptr;
    // The list goes before the meshes it was created from.
    if (b.list)
        LiPrimitiveReferenceDestroy(b.list, 0);
    b.list = nullptr;
    for (LtPrimitive p : b.meshes)
        LiPrimitiveDestroy(p);
    b.meshes.clear();
    b.scene.clear();
    b.valid = false;
}

// The record's scene as the render list, built again when it changed.
LtStatus HandOver()
{
    Built &b = TheBuilt();
    const std::vector<DepthShape> &scene = DepthPass().scene;
    if (!b.valid || !Same(b.scene, scene)) {
        Release(b);
        for (const DepthShape &s : scene) {
            LtPrimitive p = s.kind == DepthShape::Plane ? PlaneMesh(s)
                            : s.kind == DepthShape::Box ? BoxMesh(s)
                                                        : SphereMesh(s);
            if (!p)
                return 0x20000006;
            b.meshes.push_back(p);
        }
        b.list = LiPrimitiveListCreate(static_cast<LtNat32>(b.meshes.size()), b.meshes.data());
        // An empty scene may have no list; that is not an error.
        if (!b.list && !b.meshes.empty())
            return 0x20000006;
        // Set only after everything was built, so a failed attempt is released and retried at the
        // next render.
        b.scene = scene;
        b.valid = true;
    }
    // Done on reuse too, as the render list may have been changed since.
    TestRenderList() = reinterpret_cast<RlGenericReference *>(b.list);
    return 0;
}

} // namespace

DepthPassRecord &DepthPass()
{
    static DepthPassRecord record;
    return record;
}

void DepthPassReset()
{
    // The cached meshes are separate from the record, so clearing the record alone would leave
    // them alive.
    Release(TheBuilt());
    DepthPass() = DepthPassRecord{};
}

extern "C" {
// With --wrap the linker sends calls of LiExecute to __wrap_LiExecute and resolves
// __real_LiExecute to the kit's own; C linkage keeps both names unmangled.
LtStatus __real_LiExecute(LtNat32 code);
LtStatus __wrap_LiExecute(LtNat32 code);
}

LtStatus __wrap_LiExecute(LtNat32 code)
{
    if (code != kDepthRender)
        return __real_LiExecute(code);
    DepthPassRecord &record = DepthPass();
    DepthRenderSeen seen{};
    double aspect = 0;
    // A failing view query returns its status at once, with nothing recorded or rendered.
    if (LtStatus status = LiViewGetPinhole(nullptr, seen.eye, seen.at, seen.up, &seen.projection, &seen.size))
        return status;
    if (LtStatus status = LiViewGetResolution(nullptr, &seen.width, &seen.height, &aspect))
        return status;
    if (LtStatus status = LiViewGetClipping(nullptr, &seen.nearClip, &seen.farClip))
        return status;
    // Pushed before rendering, so the size is this render's number: the first is 1, and
    // interruptAt 0 never matches.
    record.renders.push_back(seen);
    // A nonzero answer skips the hand-over and the render, yet the call stays recorded and can
    // still raise the interrupt.
    LtStatus status = record.answer;
    if (status == 0)
        status = HandOver();
    if (status == 0)
        status = __real_LiExecute(code);
    // The interrupt comes during the render: the renderer itself does not
    // see it, the caller finds it raised afterwards.
    if (record.interruptAt == record.renders.size())
        if (RlShadingContext *c = RlShadingContextGet(); c && c->interruptFlags)
            *c->interruptFlags |= kInterrupted;
    return status;
}
