// The generate and restore passes: plane groups, the texture frame of a
// group, its face-on render into a file of the module's driver, and the
// texture copies that replace the source primitives until the restore.
//
// Texture files are made only inside the folder the base name names: a
// base name with a ".." part is refused, a name that exists is skipped
// rather than truncated, and a file is created new (never through a
// symbolic link) or not at all.
#include "tx_state.h"

#include "dr_drivr.h"
#include "ge_model.h"
#include "ligeom.h"
#include "ligeops.h"
#include "lishaddb.h"
#include "lishader.h"
#include "liview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_set>

namespace
{

constexpr LtStatus kRefused = 0x40000012, kFailed = 0x40000002, kNoMemory = 0x40000006;
constexpr LtStatus kTooLarge = 0x20000002, kSourcesGone = 0x20000000;
constexpr LtNat32 kFullPass = 0x200002;
constexpr LtNat32 kExpandFlag = 0x200, kExpansionFlag = 0x400;
// What an expansion marks its results with: made by it, and made inside or
// outside a pass; a walk that lets go of retained results destroys those.
constexpr LtNat32 kExpansionMarks = kExpansionFlag | 0x2000000 | 0x4000000;
// Expansion through to base primitives.
constexpr LtNat32 kExpandRecursive = 0x4;
constexpr LtNat32 kColourClass = 0x50001, kReflectanceClass = 0x50002;
constexpr LtNat32 kDriverFile = 0x1A000D, kDriverExtension = 0x1A0003, kDriverName = 0x1A0001;
constexpr LtNat32 kWarning = 0x20000000, kError = 0x40000000;
constexpr double kSameNormal = 1e-5, kLargestSize = 1e8;
constexpr double kLargestSide = 16384, kLargestTexture = 64.0 * 1024 * 1024;
// How many names that exist are passed over before the pass gives up.
constexpr LtNat32 kNameAttempts = 100000;

using Vec = std::array<double, 3>;

Vec Sub(const Vec &a, const Vec &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double Dot(const Vec &a, const Vec &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec Cross(const Vec &a, const Vec &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec Add(const Vec &a, const Vec &b, double s)
{
    return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]};
}

void Diagnostic(LtStatus severity, LtNat32 message, const char *text = nullptr, const char *more = nullptr)
{
    LiDiagnosticBegin(severity, message, kRlTexGenModule);
    if (text)
        LiDiagnosticString(text);
    if (more)
        LiDiagnosticString(more);
    LiDiagnosticEnd();
}

std::vector<void *> Polygons(LtPrimitive p)
{
    std::vector<void *> out;
    std::unordered_set<void *> seen;
    for (void *poly = RlModelFirst(p, LI_PROP_PRIM_POLYS); poly && seen.insert(poly).second;
         poly = RlModelNext(p, poly, LI_PROP_POLY_NEXT))
        out.push_back(poly);
    return out;
}

std::vector<void *> Corners(LtPrimitive p, void *poly)
{
    std::vector<void *> out;
    RlGenericReference *ring = RlPolygonRing(p, poly);
    if (!ring || !ring->next)
        return out;
    RlGenericReference *n = ring->next;
    do {
        out.push_back(n->data);
        n = n->next;
    } while (n && n != ring->next && out.size() < 100000);
    return out;
}

bool Position(LtPrimitive p, void *vertex, Vec *out)
{
    LtData value{};
    if (LiVertexGetProperty(p, vertex, LI_PROP_VERT_WORLD, &value) != 0 || !value.value.ptr)
        return false;
    std::memcpy(out->data(), value.value.ptr, sizeof(Vec));
    return true;
}

Vec Normal(LtPrimitive p, void *poly)
{
    double plane[4] = {0, 0, 0, 0};
    RlPolygonPlaneRead(p, poly, plane);
    return {plane[0], plane[1], plane[2]};
}

// The groups of a primitive's polygons by plane normal (indices into its
// polygon ring), and each group's normal.
struct Groups
{
    std::vector<std::vector<size_t>> members;
    std::vector<Vec> normals;
};

Groups PlaneGroups(LtPrimitive p)
{
    Groups g;
    const std::vector<void *> polys = Polygons(p);
    for (size_t i = 0; i < polys.size(); ++i) {
        const Vec n = Normal(p, polys[i]);
        size_t k = 0;
        while (k < g.normals.size() && !(std::fabs(1 - Dot(n, g.normals[k])) < kSameNormal))
            ++k;
        if (k == g.normals.size()) {
            g.normals.push_back(n);
            g.members.emplace_back();
        }
        g.members[k].push_back(i);
    }
    return g;
}

bool Flat(LtPrimitive p)
{
    const LtNat32 type = LiPrimitiveGetFlags(p) & 0xF;
    return type == LI_PRIM_TYPE_POLYGON || type == LI_PRIM_TYPE_MESH;
}

// Groups, instances and procedural primitives stand for the primitives
// their expansion makes; their flat members are baked.
bool Compound(LtPrimitive p)
{
    const LtNat32 type = LiPrimitiveGetFlags(p) & 0xF;
    return type == LI_PRIM_TYPE_GROUP || type == LI_PRIM_TYPE_INSTANCE || type == LI_PRIM_TYPE_PROCEDURAL;
}

bool NeedsConversion(RlTexGenContext *c, LtPrimitive p)
{
    if (const RlTexGenState *s = RlTexGenStateOf(p))
        return s->state != 0x660001 && s->state != kRlTexGenConvertedKept && s->state != kRlTexGenExtraGroup;
    (void)c;
    return Flat(p) || Compound(p);
}

double Size(LtPrimitive p)
{
    double b[6];
    if (LiPrimitiveGetBounds(p, b) != 0)
        return 0;
    double size = 1;
    for (int k = 0; k < 3; ++k) {
        const double e = b[2 * k + 1] - b[2 * k];
        size *= e > 0 ? e : 1;
    }
    return std::isfinite(size) ? size : 0;
}

// The frame of a texture copy: centre, axes and extents.
struct Frame
{
    Vec centre{}, d{}, a{}, n{};
    double e1 = 0, e2 = 0;
    bool made = false;
};

Frame TextureFrame(LtPrimitive copy, const Vec &normal)
{
    Frame f;
    f.n = normal;
    double longest = -1;
    Vec first{}, second{};
    std::vector<Vec> points;
    for (void *poly : Polygons(copy)) {
        const std::vector<void *> corners = Corners(copy, poly);
        std::vector<Vec> at(corners.size());
        for (size_t i = 0; i < corners.size(); ++i)
            if (!Position(copy, corners[i], &at[i]))
                return f;
        for (size_t i = 0; i < at.size(); ++i) {
            const Vec &from = at[i], &to = at[(i + 1) % at.size()];
            const Vec e = Sub(to, from);
            const double length = std::sqrt(Dot(e, e));
            if (length >= longest) {
                longest = length;
                first = from;
                second = to;
            }
            points.push_back(from);
        }
    }
    if (!(longest > 0))
        return f;
    const Vec e = Sub(second, first);
    f.d = {e[0] / longest, e[1] / longest, e[2] / longest};
    f.a = Cross(f.n, f.d);
    double leastD = 0, greatestD = 0, leastA = 0, greatestA = 0;
    for (const Vec &p : points) {
        const Vec r = Sub(p, second);
        leastD = std::min(leastD, Dot(r, f.d));
        greatestD = std::max(greatestD, Dot(r, f.d));
        leastA = std::min(leastA, Dot(r, f.a));
        greatestA = std::max(greatestA, Dot(r, f.a));
    }
    f.e1 = std::fabs(greatestD) + std::fabs(leastD);
    f.e2 = std::fabs(greatestA) + std::fabs(leastA);
    f.centre = Add(Add(second, f.d, f.e1 / 2 + leastD), f.a, f.e2 / 2 + leastA);
    f.made = true;
    return f;
}

LtNat32 PowerOfTwo(LtNat32 v)
{
    LtNat32 p = 1;
    while (p < v && p < 0x80000000u)
        p <<= 1;
    return p;
}

bool HasParentPart(const std::string &name)
{
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string DriverText(_LtDriver *driver, LtNat32 code)
{
    LtData value{};
    if (driver && LiDriverGetControl(driver, code, &value) == 0 && value.type == LtTypeString &&
        value.value.str)
        return value.value.str;
    return {};
}

// The saved view, list and driver of a render, put back on every path.
struct Saved
{
    Vec eye{}, at{}, up{};
    LtNat32 projection = 0;
    double dimension = 0;
    LtNat32 width = 0, height = 0;
    double aspect = 1;
    double nearDistance = 0, farDistance = 0;
    LtReference *list = nullptr;
    _LtDriver *driver = nullptr;
};

void Restore(RlTexGenContext *c, const Saved &s)
{
    LiViewSetPinhole(nullptr, s.eye.data(), s.at.data(), s.up.data(), s.projection, s.dimension);
    LiViewSetResolution(nullptr, s.width, s.height, s.aspect);
    LiViewSetClipping(nullptr, s.nearDistance, s.farDistance);
    LiPrimitiveListSet(s.list);
    _LtDriver *back = s.driver;
    if (DriverText(back, kDriverName) == "lidrvmul") {
        Diagnostic(kWarning, 901);
        if (c->initialDriver) {
            back = c->initialDriver;
            Diagnostic(kWarning, 902, DriverText(back, kDriverName).c_str());
        } else {
            back = LiDriverGet();
            Diagnostic(kWarning, 903, DriverText(back, kDriverName).c_str());
        }
    }
    if (back)
        LiDriverSet(back);
    LiSystemUpdate();
}

// Renders one group's texture copy into a new file; `tooSmall` when the
// group gets no texture.
LtStatus Render(RlTexGenContext *c, LtPrimitive copy, const Frame &f, std::string *name, bool *tooSmall)
{
    *tooSmall = false;
    const double h = c->texelSize > 0 ? c->texelSize : std::min(f.e1, f.e2) / double(c->subdivisions);
    if (!(h > 0) || h > f.e1 || h > f.e2) {
        *tooSmall = true;
        return 0;
    }
    const double columns = std::ceil(f.e1 / h), rows = std::ceil(f.e2 / h);
    // A texture wider or taller than the image drivers write, or one that
    // could not be held, is not attempted: the pass stops for lack of
    // memory instead of rendering for ever.
    if (!(columns <= kLargestSide && rows <= kLargestSide && columns * rows <= kLargestTexture))
        return kNoMemory;
    LtNat32 width = LtNat32(columns), height = LtNat32(rows);
    if (c->powerOfTwo) {
        width = PowerOfTwo(width);
        height = PowerOfTwo(height);
        if (width > kLargestSide || height > kLargestSide)
            return kNoMemory;
    }
    if (uint64_t{width} * height < c->minimumPixels) {
        *tooSmall = true;
        return 0;
    }
    Saved s;
    LiViewGetPinhole(nullptr, s.eye.data(), s.at.data(), s.up.data(), &s.projection, &s.dimension);
    LiViewGetResolution(nullptr, &s.width, &s.height, &s.aspect);
    LiViewGetClipping(nullptr, &s.nearDistance, &s.farDistance);
    s.list = LiPrimitiveListGet();
    s.driver = LiDriverGet();
    FILE *file = nullptr;
    LtStatus status = RlTexGenFileOpen(c, name, &file);
    if (status)
        return status;
    const Vec eye = Add(f.centre, f.n, 1.0);
    status |= LiViewSetResolution(nullptr, width, height, double(height) * f.e1 / (double(width) * f.e2));
    status |= LiViewSetPinhole(nullptr, eye.data(), f.centre.data(), f.a.data(), 1, std::min(f.e1, f.e2));
    status |= LiViewAutoClipping(nullptr);
    LtPrimitive alone[1] = {copy};
    LtReference *list = LiPrimitiveListCreate(1, alone);
    if (!list)
        status |= kNoMemory;
    if (!(status & 2)) {
        LiPrimitiveListSet(list);
        const LtData open = RlDataPointer(file);
        status |= LiDriverSetControl(c->driver, kDriverFile, &open) | LiDriverSet(c->driver);
        status |= LiSystemUpdate();
        if (!(status & 2))
            status |= LiExecute(kFullPass);
        const LtData none = RlDataPointer(nullptr);
        LiDriverSetControl(c->driver, kDriverFile, &none);
    }
    std::fclose(file);
    Restore(c, s);
    if (list)
        LiPrimitiveReferenceDestroy(list, 0);
    if (status & 2)
        std::remove(name->c_str());
    return status & 2 ? status : 0;
}

// Keeps only the polygons of one group in a copy and relinks its ring.
void KeepGroup(LtPrimitive copy, const std::vector<size_t> &members)
{
    const std::vector<void *> polys = Polygons(copy);
    std::vector<void *> kept;
    std::vector<bool> keep(polys.size(), false);
    for (size_t i : members)
        if (i < polys.size())
            keep[i] = true;
    for (size_t i = 0; i < polys.size(); ++i)
        if (keep[i])
            kept.push_back(polys[i]);
    RlModelSetLink(copy, copy->record, LI_PROP_PRIM_POLYS, kept.empty() ? nullptr : kept.front());
    for (size_t i = 0; i < kept.size(); ++i)
        RlModelSetLink(copy, kept[i], LI_PROP_POLY_NEXT, kept[(i + 1) % kept.size()]);
    for (size_t i = 0; i < polys.size(); ++i)
        if (!keep[i])
            LiPolygonDestroy(copy, polys[i]);
}

void DestroyMaterial(LtMaterial m)
{
    if (!m)
        return;
    for (LtNat32 cls : {kColourClass, kReflectanceClass})
        if (LtShader s = LiMaterialGetShader(m, cls)) {
            LiMaterialSetShader(m, nullptr);
            (void)s;
        }
    LiMaterialDestroy(m);
}

std::vector<RlGenericReference *> Entries(RlGenericReference *ring)
{
    std::vector<RlGenericReference *> out;
    if (!ring || !ring->next)
        return out;
    std::unordered_set<RlGenericReference *> seen;
    for (RlGenericReference *n = ring->next; n && seen.insert(n).second; n = n->next)
        out.push_back(n);
    return out;
}

// The state of a primitive the pass made; for a texture copy (a file
// named) also its texture coordinates and the material that reads the file.
LtStatus Attach(RlTexGenContext *c, LtPrimitive copy, const Frame &f, const std::string &file, void *source,
                LtNat32 state)
{
    auto *record = new (std::nothrow) RlTexGenState{source, state, nullptr};
    if (!record)
        return kNoMemory;
    try {
        c->records.insert(record);
    } catch (const std::bad_alloc &) {
        delete record;
        return kNoMemory;
    }
    const LtData value = RlDataPointer(record);
    LtStatus status = LiPrimitiveSetProperty(copy, c->stateProperty, &value);
    if (file.empty()) {
        if (status & 2)
            record->state = kRlTexGenFailed;
        return status & 2 ? kFailed : 0;
    }
    std::unordered_set<void *> done;
    for (void *poly : Polygons(copy))
        for (void *v : Corners(copy, poly)) {
            Vec p{};
            if (!done.insert(v).second || !Position(copy, v, &p))
                continue;
            const Vec r = Sub(p, f.centre);
            double uv[2] = {(Dot(r, f.d) + f.e1 / 2) / f.e1, (f.e2 / 2 - Dot(r, f.a)) / f.e2};
            const LtData coords = RlDataPointer(uv);
            status |= LiVertexSetProperty(copy, v, LI_PROP_VERT_TEXCOORDS, &coords);
        }
    LtMaterial m = LiMaterialCreate();
    LtShader image = m ? LiShaderCreate(kColourClass, "wrapped image") : nullptr;
    if (!m || !image) {
        LiMaterialDestroy(m);
        record->state = kRlTexGenFailed;
        return status | kNoMemory;
    }
    const LtData text = RlDataText(file.c_str());
    status |= LiShaderSetArg(image, "file name", &text);
    status |= LiMaterialSetShaderByPrototype(m, kReflectanceClass, "constant");
    status |= LiMaterialSetShader(m, image);
    LiShaderDestroy(image);
    status |= LiPrimitiveSetMaterial(copy, m);
    status |= LiPrimitiveSetTextureSpace(copy, nullptr);
    record->material = m;
    if (status & 2)
        record->state = kRlTexGenFailed;
    return status & 2 ? kFailed : 0;
}

// A primitive the conversion made: a texture copy with its frame and file,
// or (no file) a copy of a member of a compound kept as it is.
struct Made
{
    LtPrimitive copy;
    Frame frame;
    std::string file;
};

// Destroys what a conversion made; with files, removes them too.
void Discard(std::vector<Made> *made, bool files)
{
    for (const Made &m : *made) {
        if (files && !m.file.empty())
            std::remove(m.file.c_str());
        LiPrimitiveDestroy(m.copy);
    }
    made->clear();
}

// The contents of the primitives made from work: its own, the texture
// coordinates and the state.
LtContents CopyContents(RlTexGenContext *c, LtPrimitive work)
{
    const LtNat32 ids[2] = {LI_PROP_VERT_TEXCOORDS, c->stateProperty};
    return LiContentsUnion(LiPrimitiveGetContents(work), 2, ids);
}

// A copy that no walk takes for an expansion's own result: a copy of an
// expansion's member keeps its marks, and the renderer that draws it
// would destroy it when it lets go of what it retained.
LtPrimitive CopyOf(LtPrimitive work, LtContents contents)
{
    LtPrimitive copy = LiPrimitiveCopy(work, contents);
    if (copy)
        LiPrimitiveSetFlags(copy, LiPrimitiveGetFlags(copy) & ~kExpansionMarks);
    return copy;
}

// Renders each plane group of one flat primitive (placed, no transform of
// its own) into its texture copy. When a group fails or is too small,
// nothing is kept: `tooSmall`, or the error with the files removed.
LtStatus Bake(RlTexGenContext *c, LtPrimitive work, std::vector<Made> *made, bool *tooSmall)
{
    made->clear();
    const Groups groups = PlaneGroups(work);
    c->polygons = LtNat32(Polygons(work).size());
    c->groups = LtNat32(groups.members.size());
    const bool mesh = (LiPrimitiveGetFlags(work) & 0xF) == LI_PRIM_TYPE_MESH;
    c->subdivisions = mesh ? LtNat32(std::floor(std::sqrt(std::max(double(c->polygons) + 1, 100.0)))) : 10;
    LtContents contents = CopyContents(c, work);
    LtStatus status = 0;
    *tooSmall = groups.members.empty();
    for (size_t k = 0; k < groups.members.size() && !status && !*tooSmall; ++k) {
        LtPrimitive copy = CopyOf(work, contents);
        if (!copy) {
            status = kNoMemory;
            break;
        }
        made->push_back({copy, {}, {}});
        if (groups.members.size() > 1)
            KeepGroup(copy, groups.members[k]);
        // A mesh copy is simplified in place into fewer, larger polygons,
        // which are then no longer marked triangulated unless the copy is a
        // single triangle.
        if (mesh) {
            LiPrimitiveSimplifyMesh(copy, 0);
            LtData vertices{};
            if (LiPrimitiveGetProperty(copy, LI_PROP_PRIM_NVERTS, &vertices) != 0 || vertices.value.n32 != 3)
                LiPrimitiveSetFlags(copy, LiPrimitiveGetFlags(copy) & ~0x80u);
        }
        Frame f = TextureFrame(copy, groups.normals[k]);
        if (!f.made) {
            *tooSmall = true;
            break;
        }
        if (c->square)
            f.e1 = f.e2 = std::max(f.e1, f.e2);
        if (c->maximumExtent > 0 && (f.e1 > c->maximumExtent || f.e2 > c->maximumExtent)) {
            status = kTooLarge;
            break;
        }
        made->back().frame = f;
        status = Render(c, copy, f, &made->back().file, tooSmall);
    }
    if (status || *tooSmall)
        Discard(made, status != 0);
    return status;
}

// Puts what a conversion made in the list: the first in the source's
// entry, the others appended as extra primitives; the source is kept for
// the restore or destroyed.
LtStatus Place(RlTexGenContext *c, RlGenericReference **ring, RlGenericReference *entry, LtPrimitive source,
               std::vector<Made> &made)
{
    LtStatus status = 0;
    for (size_t k = 0; k < made.size() && !status; ++k) {
        const bool first = k == 0;
        const LtNat32 state = first
                                  ? (c->destroySources ? kRlTexGenConvertedDestroyed : kRlTexGenConvertedKept)
                                  : kRlTexGenExtraGroup;
        status = Attach(c, made[k].copy, made[k].frame, made[k].file,
                        first && !c->destroySources ? source : nullptr, state);
        if (!made[k].file.empty())
            try {
                c->fileNames.push_back(made[k].file);
            } catch (const std::bad_alloc &) {
                status |= kNoMemory;
            }
        if (first) {
            entry->data = made[k].copy;
        } else {
            RlGenericReference *added = LiGenericReferenceCreate(made[k].copy);
            if (!added) {
                LiPrimitiveDestroy(made[k].copy);
                status |= kNoMemory;
                continue;
            }
            *ring = LiGenericReferenceAppend(*ring, added);
        }
    }
    if (c->destroySources)
        LiPrimitiveDestroy(source);
    return status;
}

// Converts the flat primitive of one list entry.
LtStatus Convert(RlTexGenContext *c, RlGenericReference **ring, RlGenericReference *entry)
{
    auto *source = static_cast<LtPrimitive>(entry->data);
    if (const RlTexGenState *s = RlTexGenStateOf(source); s && s->state == kRlTexGenConvertedDestroyed)
        return kRefused;
    LtPrimitive work = source;
    LtReference *expansion = nullptr;
    if (LiPrimitiveGetFlags(source) & kExpandFlag) {
        expansion = LiPrimitiveExpand(source, nullptr, 0);
        RlGenericReference *first = expansion ? RlRing(expansion)->next : nullptr;
        if (!first || !first->data)
            return kFailed;
        work = static_cast<LtPrimitive>(first->data);
        LiPrimitiveSetFlags(work, LiPrimitiveGetFlags(work) & ~kExpansionFlag);
    }
    std::vector<Made> made;
    bool tooSmall = false;
    LtStatus status = Bake(c, work, &made, &tooSmall);
    if (!status && !tooSmall)
        status = Place(c, ring, entry, source, made);
    if (expansion)
        LiPrimitiveReferenceDestroy(expansion, 1);
    return status;
}

// Lets go of an expansion: what it made goes, members it handed out as
// they are (a group's own) stay.
void Release(LtReference *expansion)
{
    for (RlGenericReference *n : Entries(RlRing(expansion)))
        if (n->data)
            LiPrimitiveContract(static_cast<LtPrimitive>(n->data));
    LiPrimitiveReferenceDestroy(expansion, 0);
}

// Converts the compound of one list entry through its expansion to base
// primitives, as the renderers expand it: every flat member is baked, and
// the compound's entry then holds those texture copies and a copy of each
// other member (a flat one too small for a texture among them) in place
// of the compound. A compound without a member to bake stays as it is;
// `flat` says whether it had flat members.
LtStatus ConvertCompound(RlTexGenContext *c, RlGenericReference **ring, RlGenericReference *entry, bool *flat)
{
    auto *source = static_cast<LtPrimitive>(entry->data);
    *flat = false;
    if (const RlTexGenState *s = RlTexGenStateOf(source); s && s->state == kRlTexGenConvertedDestroyed)
        return kRefused;
    LtReference *expansion = LiPrimitiveExpand(source, nullptr, kExpandRecursive);
    if (!expansion)
        return 0;
    std::vector<Made> all;
    LtStatus status = 0;
    bool baked = false;
    for (RlGenericReference *n : Entries(RlRing(expansion))) {
        auto *member = static_cast<LtPrimitive>(n->data);
        if (!member)
            continue;
        if (Flat(member)) {
            *flat = true;
            std::vector<Made> made;
            bool tooSmall = false;
            if ((status = Bake(c, member, &made, &tooSmall)) != 0)
                break;
            if (!tooSmall) {
                baked = true;
                all.insert(all.end(), made.begin(), made.end());
                continue;
            }
        }
        LtPrimitive copy = CopyOf(member, CopyContents(c, member));
        if (!copy) {
            status = kNoMemory;
            break;
        }
        all.push_back({copy, {}, {}});
    }
    if (status || !baked)
        Discard(&all, status != 0);
    else
        status = Place(c, ring, entry, source, all);
    Release(expansion);
    return status;
}


// Takes one entry out of a ring known by its last entry; the ring's new
// handle (none when it held only that entry).
RlGenericReference *RemoveEntry(RlGenericReference *ring, RlGenericReference *entry)
{
    RlGenericReference *before = entry;
    while (before->next != entry)
        before = before->next;
    RlGenericReference *rest = before == entry ? nullptr : before;
    if (rest)
        before->next = entry->next;
    if (ring == entry)
        ring = rest;
    entry->next = entry;
    LiGenericReferenceDestroy(entry, nullptr);
    return ring;
}

} // namespace

RlTexGenState *RlTexGenStateOf(void *primitive)
{
    RlTexGenContext *c = RlTexGenContextGet();
    if (!c || !primitive)
        return nullptr;
    LtData value{};
    if (LiPrimitiveGetProperty(static_cast<LtPrimitive>(primitive), c->stateProperty, &value) != 0 ||
        !value.value.ptr)
        return nullptr;
    // Pointer properties keep a key of the object they name.
    auto *r = static_cast<RlTexGenState *>(RlGeomKeyObjectAt(value.value.ptr, kRlKeyGeneric));
    return r && c->records.count(r) ? r : nullptr;
}

LtStatus RlTexGenFileOpen(RlTexGenContext *c, std::string *name, FILE **file)
{
    *file = nullptr;
    if (HasParentPart(c->baseName))
        return kRefused;
    const std::string extension = DriverText(c->driver, kDriverExtension);
    for (LtNat32 attempt = 0; attempt < kNameAttempts; ++attempt) {
        const LtNat32 number = c->fileCounter + 1;
        const int digits =
            int(std::to_string(number).size()) - 1 >= 3 ? int(std::to_string(number).size()) - 1 : 3;
        char format[32];
        std::snprintf(format, sizeof format, "%%s%%0%dd%%s", digits);
        char text[4096];
        const int n =
            std::snprintf(text, sizeof text, format, c->baseName.c_str(), int(number), extension.c_str());
        if (n < 0 || size_t(n) >= sizeof text)
            return kRefused;
        ++c->fileCounter;
        struct stat st;
        if (lstat(text, &st) == 0)
            continue;
        const int fd = ::open(text, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            Diagnostic(kError, 916, text);
            return kFailed;
        }
        *file = fdopen(fd, "wb");
        if (!*file) {
            ::close(fd);
            ::unlink(text);
            return kNoMemory;
        }
        *name = text;
        c->lastFileName = text;
        return 0;
    }
    Diagnostic(kError, 916, c->baseName.c_str());
    return kFailed;
}

LtStatus RlTexGenGenerateRun()
{
    RlTexGenContext *c = RlTexGenContextGet();
    if (!c)
        return kRefused;
    auto *ring = RlRing(LiPrimitiveListGet());
    if (!ring)
        return kRefused;
    if (!c->driver) {
        Diagnostic(kError, 972);
        return kRefused;
    }
    if (c->primitiveLimit && c->converted >= c->primitiveLimit)
        return 0;
    LtStatus status = 0;
    const std::vector<RlGenericReference *> entries = Entries(ring);
    auto visit = [&](RlGenericReference *e) {
        auto *p = static_cast<LtPrimitive>(e->data);
        if (!p || !NeedsConversion(c, p))
            return false;
        // A compound counts when it has flat members.
        bool counts = true;
        status = Flat(p) || RlTexGenStateOf(p) ? Convert(c, &ring, e) : ConvertCompound(c, &ring, e, &counts);
        if (counts)
            ++c->converted;
        return counts;
    };
    if (!c->primitiveLimit || c->listOrder) {
        for (RlGenericReference *e : entries) {
            visit(e);
            if (status || (c->primitiveLimit && c->converted >= c->primitiveLimit))
                break;
        }
    } else {
        std::vector<bool> picked(entries.size(), false);
        for (size_t round = 0; round < 2 * entries.size() && !status && c->converted < c->primitiveLimit;
             ++round) {
            size_t best = entries.size();
            double bestSize = 0;
            for (size_t i = 0; i < entries.size(); ++i) {
                if (picked[i] || !entries[i]->data)
                    continue;
                const double size = Size(static_cast<LtPrimitive>(entries[i]->data));
                if (size > bestSize && size <= kLargestSize) {
                    bestSize = size;
                    best = i;
                }
            }
            if (best == entries.size())
                break;
            picked[best] = true;
            visit(entries[best]);
        }
    }
    LiPrimitiveListSet(reinterpret_cast<LtReference *>(ring));
    return status;
}

void RlTexGenRelease(RlTexGenContext *c)
{
    for (RlTexGenState *r : c->records) {
        DestroyMaterial(static_cast<LtMaterial>(r->material));
        delete r;
    }
    c->records.clear();
}

LtStatus RlTexGenRestoreRun()
{
    RlTexGenContext *c = RlTexGenContextGet();
    if (!c)
        return kRefused;
    auto *ring = RlRing(LiPrimitiveListGet());
    LtNat32 others = 0;
    for (RlGenericReference *e : Entries(ring)) {
        auto *p = static_cast<LtPrimitive>(e->data);
        RlTexGenState *s = RlTexGenStateOf(p);
        if (!s) {
            continue;
        }
        if (s->state != kRlTexGenConvertedKept && s->state != kRlTexGenExtraGroup) {
            ++others;
            continue;
        }
        auto *material = static_cast<LtMaterial>(s->material);
        void *source = s->source;
        LiPrimitiveDestroy(p);
        if (source) {
            e->data = source;
        } else {
            ring = RemoveEntry(ring, e);
        }
        DestroyMaterial(material);
    }
    LtStatus status = 0;
    // Copies whose sources were destroyed stay: the restore cannot bring
    // those sources back, and says so.
    if (c->destroySources) {
        Diagnostic(kWarning, 899);
        status |= kSourcesGone;
    }
    if (others) {
        LiDiagnosticBegin(kWarning, 900, kRlTexGenModule);
        LiDiagnosticNat32(others);
        LiDiagnosticEnd();
    }
    // The records of copies whose sources are gone stay with their
    // materials until the module ends; the others go.
    for (auto it = c->records.begin(); it != c->records.end();) {
        if ((*it)->state == kRlTexGenConvertedDestroyed && (*it)->material) {
            ++it;
            continue;
        }
        delete *it;
        it = c->records.erase(it);
    }
    c->unknownStates = others;
    c->fileCounter = 0;
    c->converted = 0;
    c->subdivisions = c->polygons = c->groups = 0;
    c->fileNames.clear();
    c->lastFileName.clear();
    LiPrimitiveListSet(reinterpret_cast<LtReference *>(ring));
    return status;
}
