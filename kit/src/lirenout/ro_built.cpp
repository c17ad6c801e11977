// The built-in channels: colour bytes (1), the template an application's
// channel starts from (2), the depth along the view axis (3) and the index
// of the material seen (4). Their lines fill the channel's buffer and go to
// the driver's extra image channel when the channel has a driver kind.
#include "ro_state.h"

#include "lidriver.h"
#include "lidrvepx.h"
#include "ligeom.h"
#include "lishader.h"
#include "liview.h"
#include "rn_std.h"
#include "sh_pipe.h"

#include "dr_drivr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

namespace
{

// Supplies the callbacks that RlOutputChannelDefaults installs on a channel according to its
// identifier. In a render, begin prepares the channel's data word and chooses the driver kind,
// LineBegin sizes and empties the buffer, the pixel callback appends one element per sample,
// LineEnd passes the row on, and end frees the data word. Depth and material keep an allocated
// object in that word and give the driver pointers into it, so end has to come after the driver's
// image is closed. RlOutputChannelRelease frees what is left when a channel is destroyed.
constexpr LtNat32 kGeometryUnits = 0x20005, kGeometryUserUnit = 0x20004;
// Numbers start at 1 and must fit the legend's 16-bit field; 0 is left for a pixel without a known
// material.
constexpr LtNat32 kMaterialLimit = 65535;
// Expansion of groups and instances, recursively, as a renderer expands.
constexpr LtNat32 kExpandAll = 0x6;
// kDepthLimit is the farthest value a surface can get. The one value above it marks a pixel
// without a surface, so the two cannot be confused.
constexpr LtNat32 kDepthLimit = 0xFFFFFFFE, kNoDepth = 0xFFFFFFFF;
constexpr char kMaterialNameFormat[] = "%s%u";
constexpr char kMaterialNamePrefix[] = "Rayloom EPix material ";

// The depth channel's data word: the record the driver takes, and what a
// pixel needs to turn a position into a depth value.
struct DepthData
{
    // The driver receives the address of this record, so the object has to stay in place until
    // DepthEnd.
    RlEpxViewRecord record{};
    double from[3]{}, axis[3]{};
    double nearDistance = 0, scale = 0;
};

// The material channel's data word: the index of every material of the
// render, and the legend the driver takes (newest first) with its names.
struct MaterialData
{
    std::unordered_map<const void *, LtNat32> index;
    RlEpxLegendEntry *legend = nullptr;
    // Legend entries point into these strings, so the vector must not change once the pointers
    // have been taken.
    std::vector<std::string> names;
};

LtStatus LineBegin(LtOutputChannel c, LtInt32, LtInt32 y, LtInt32 width, LtInt32)
{
    // A negative width counts as 0. A line of 640 pixels at 4 bytes needs 2560 bytes; inserts
    // beyond the capacity are refused, so the size has to be set before the first pixel.
    const LtNat32 bytes = LtNat32(std::max(width, 0)) * c->elementSize;
    LtStatus status = LiOutputBufferSetSize(&c->buffer, bytes);
    LiOutputBufferReset(&c->buffer);
    c->lineRow = y;
    return status;
}

LtStatus LineEnd(LtOutputChannel c)
{
    // NoPixel leaves the buffer empty and a render without materials has element size 0, so
    // neither sends a line.
    if (!c->buffer.used || c->block.kind == kRlChannelNoDriver || !c->elementSize)
        return 0;
    const LtInt32 width = c->block.x1 - c->block.x0 + 1;
    return LiDriverImageExt(nullptr, c->driverImage, c->block.x0, c->lineRow, LtNat32(width), 1,
                            c->buffer.data);
}

// The byte the scan-line output writes for a component, so the colour
// page equals the plain render: a negative component (a subtracting light)
// is black rather than a wrapped byte, above 1 is full.
unsigned char ColourByte(double v)
{
    return RlStandardByte(v);
}

LtStatus ColourPixel(LtOutputChannel c, RlShaderGlobals *g)
{
    const unsigned char rgb[3] = {ColourByte(g->Co[0]), ColourByte(g->Co[1]), ColourByte(g->Co[2])};
    return LiOutputBufferInsert(&c->buffer, rgb, 3);
}

LtStatus ColourBegin(LtOutputChannel, LtOutputImageBlock *block)
{
    block->kind = RL_EPX_COLOUR;
    block->extra = nullptr;
    return 0;
}

LtStatus TemplateBegin(LtOutputChannel, LtOutputImageBlock *)
{
    // The block is left alone: its kind stays at the kRlChannelNoDriver set by creation and by
    // EndChannel, and the lines go no further than the buffer.
    return 0;
}

LtStatus NoPixel(LtOutputChannel, RlShaderGlobals *)
{
    return 0;
}

LtStatus NoEnd(LtOutputChannel, LtOutputImageBlock *)
{
    return 0;
}

const double *ViewVector(LtNat32 parameter)
{
    // A refused parameter gives null, so DepthBegin tests every result before reading through it.
    LtData value{};
    if (LiViewParamGet(parameter, &value) != 0)
        return nullptr;
    return static_cast<const double *>(value.value.ptr);
}

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Unit(double *v)
{
    const double n = std::sqrt(Dot(v, v));
    // A zero vector is left as it is instead of being divided by zero.
    if (n > 0)
        for (int i = 0; i < 3; ++i)
            v[i] /= n;
}

// The length unit of the record from the geometry module's unit control.
void Units(RlEpxViewRecord &r)
{
    LtData units{};
    const LtNat32 code = LiControlGet(kGeometryUnits, &units) == 0 ? units.value.n32 : 0;
    static constexpr struct
    {
        LtNat32 code;
        double factor;
    } kTable[] = {{7, 1.0}, {8, 1.0}, {4, 0.9144}, {5, 1.609344}, {2, 1.0},
                  {3, 1.0}, {4, 1.0}, {5, 1.0},    {4, 1.0}};
    // The control's code is the row number: code 2 gives unit 4 with factor 0.9144. An unreadable
    // control counts as code 0, and a code of 9 or more gives unit 4 with factor 1.
    r.last = code < 9 ? kTable[code].code : 4;
    r.range[2] = code < 9 ? kTable[code].factor : 1.0;
    // Code 8 takes its factor from a second control, which may answer in single or double
    // precision, so the type picks the union member. If that control fails, the table's 1.0 stays.
    if (code == 8) {
        LtData user{};
        if (LiControlGet(kGeometryUserUnit, &user) == 0)
            r.range[2] = user.type == LtTypeFloat ? double(user.value.single) : user.value.d;
    }
}

// The point of an image pixel on the image plane, relative to the viewer
// and in the record's axes.
bool Corner(LtInt32 x, LtInt32 y, const DepthData &d, const double *origin, double *out)
{
    // Needs d.from, d.axis and the record's vectors 1 to 3 to be filled in already. False means
    // the pixel's line has no usable meeting point with the plane.
    const int32_t pixel[2] = {x, y};
    double at[3], along[3];
    if (LiViewProjectImageToWorld(pixel, at, along) != 0)
        return false;
    const double *n = d.axis;
    const double facing = Dot(along, n);
    // The negated test refuses a NaN as well as a line parallel to the plane, for which the
    // division below has no useful result.
    if (!(std::fabs(facing) > 1e-300))
        return false;
    double toPlane[3];
    for (int i = 0; i < 3; ++i)
        toPlane[i] = origin[i] - at[i];
    // Steps along the line to the plane through origin. With axis (0,0,1), at.z = 0, along.z = 0.5
    // and origin.z = 2, t is 2 / 0.5 = 4.
    const double t = Dot(toPlane, n) / facing;
    double relative[3];
    for (int i = 0; i < 3; ++i)
        relative[i] = at[i] + t * along[i] - d.from[i];
    for (int k = 0; k < 3; ++k)
        out[k] = Dot(relative, d.record.vectors[1 + k]);
    return true;
}

LtStatus DepthBegin(LtOutputChannel c, LtOutputImageBlock *block)
{
    // The driver kind and c->data are set only after the last step that can fail, so a refused
    // begin leaves no new object for DepthEnd to free.
    block->kind = kRlChannelNoDriver;
    block->extra = nullptr;
    LtData kind{};
    const double *from = ViewVector(36), *axes = ViewVector(29), *normal = ViewVector(42),
                 *direction = ViewVector(39), *origin = ViewVector(27), *nearD = ViewVector(40),
                 *farD = ViewVector(41);
    if (LiViewParamGet(11, &kind) != 0 || !kind.value.ptr || !from || !axes || !normal || !direction ||
        !origin || !nearD || !farD)
        return kRlOutputBad;
    auto *d = new (std::nothrow) DepthData;
    if (!d)
        return kRlOutputNoMemory;
    RlEpxViewRecord &r = d->record;
    r.perspective = *static_cast<const LtInt32 *>(kind.value.ptr) != 2 ? 1 : 0;
    std::memcpy(d->from, from, sizeof d->from);
    std::memcpy(r.vectors[0], from, sizeof r.vectors[0]);
    for (int i = 0; i < 3; ++i) {
        r.vectors[1][i] = axes[i];
        // The second axis goes into the record reversed: (0,1,0) becomes (0,-1,0). The corners
        // below are measured along the reversed axis too.
        r.vectors[2][i] = -axes[3 + i];
        r.vectors[3][i] = normal[i];
    }
    for (int k = 1; k <= 3; ++k)
        Unit(r.vectors[k]);
    // Copied after the normalisation, so that a dot product with it is a distance in world units.
    std::memcpy(d->axis, r.vectors[3], sizeof d->axis);
    // The view direction is stored by its components along the record's own three axes, not in
    // world coordinates.
    for (int k = 0; k < 3; ++k)
        r.vectors[4][k] = Dot(direction, r.vectors[1 + k]);
    Unit(r.vectors[4]);
    if (!Corner(block->x0, block->y0, *d, origin, r.vectors[5]) ||
        !Corner(block->x1, block->y1, *d, origin, r.vectors[6])) {
        delete d;
        return kRlOutputBad;
    }
    r.range[0] = *nearD;
    r.range[1] = *farD;
    Units(r);
    d->nearDistance = *nearD;
    const double span = *farD - *nearD;
    // Maps near to 0 and far to kDepthLimit: with near 1 and far 5, a point at depth 3 gets half
    // the range, 2147483647. If far is not beyond near the scale is 0 and every surface gets depth
    // 0.
    d->scale = span > 0 ? double(kDepthLimit) / span : 0;
    c->data = d;
    block->kind = RL_EPX_DEPTH;
    block->extra = &d->record;
    return 0;
}

LtStatus DepthPixel(LtOutputChannel c, RlShaderGlobals *g)
{
    const auto *d = static_cast<const DepthData *>(c->data);
    LtNat32 value = kNoDepth;
    if (d && g->prim) {
        const double *p = g->Pw ? g->Pw : g->storagePw;
        double relative[3];
        for (int i = 0; i < 3; ++i)
            relative[i] = p[i] - d->from[i];
        // A point in front of the near plane or beyond the far one (a clip
        // tolerance) keeps to the range instead of wrapping.
        const double v = std::floor((Dot(relative, d->axis) - d->nearDistance) * d->scale + 0.5);
        // The limits are compared as doubles before the cast, because converting an out-of-range
        // double to an integer is undefined. The negated test also sends a NaN to 0.
        value = !(v > 0) ? 0 : v >= double(kDepthLimit) ? kDepthLimit : LtNat32(v);
    }
    return LiOutputBufferInsert(&c->buffer, &value, 4);
}

LtStatus DepthEnd(LtOutputChannel c, LtOutputImageBlock *)
{
    delete static_cast<DepthData *>(c->data);
    // Clearing the word lets this run again from RlOutputChannelRelease with nothing left to
    // delete.
    c->data = nullptr;
    return 0;
}

void FreeMaterials(MaterialData *m)
{
    if (!m)
        return;
    // The entries are linked by plain pointers and have to be deleted one by one; the names go
    // with the table itself.
    for (RlEpxLegendEntry *e = m->legend; e;) {
        RlEpxLegendEntry *next = e->next;
        delete e;
        e = next;
    }
    delete m;
}

unsigned char AverageByte(double v)
{
    // Rounds to nearest and clamps: 0.5 gives 127.5 + 0.5 = 128, and a negative component gives 0.
    return static_cast<unsigned char>(std::clamp(std::trunc(v * 255 + 0.5), 0.0, 255.0));
}

LtStatus AddMaterial(MaterialData *m, LtMaterial material)
{
    // No material and a material already numbered both count as success, so the caller can pass
    // duplicates freely and the first meeting decides the number.
    if (!material || m->index.count(material))
        return 0;
    const LtNat32 number = LtNat32(m->index.size()) + 1;
    auto *e = new (std::nothrow) RlEpxLegendEntry{};
    if (!e)
        return kRlOutputNoMemory;
    double colour[3] = {0, 0, 0};
    LiMaterialGetAverageColour(material, colour);
    // The cast loses nothing, because MaterialBegin refuses a new material once kMaterialLimit are
    // numbered.
    e->number = uint16_t(number);
    e->red = AverageByte(colour[0]);
    e->green = AverageByte(colour[1]);
    e->blue = AverageByte(colour[2]);
    const char *own = nullptr;
    LiMaterialGetName(nullptr, material, &own);
    std::string name;
    if (own && *own) {
        name = own;
    } else {
        // A material without a name gets the prefix followed by its number, which fits the 64
        // bytes with room to spare.
        char text[64];
        std::snprintf(text, sizeof text, kMaterialNameFormat, kMaterialNamePrefix, number);
        name = text;
    }
    // If the second insertion fails, the index is one ahead of the names; the caller answers the
    // error by freeing the whole table.
    try {
        m->index.emplace(material, number);
        m->names.push_back(std::move(name));
    } catch (const std::bad_alloc &) {
        delete e;
        return kRlOutputNoMemory;
    }
    // The entry is linked only after both containers have taken the material, so the failure path
    // above can delete it alone.
    e->next = m->legend;
    m->legend = e;
    return 0;
}

LtStatus MaterialBegin(LtOutputChannel c, LtOutputImageBlock *block)
{
    block->kind = RL_EPX_MATERIAL;
    block->extra = nullptr;
    // Stays 0 if no material is found; LineBegin, MaterialPixel and LineEnd then handle empty
    // lines without special cases.
    c->elementSize = 0;
    RlGenericReference *ring = reinterpret_cast<RlGenericReference *>(LiPrimitiveListGet());
    if (!ring)
        return 0;
    auto *m = new (std::nothrow) MaterialData;
    if (!m)
        return kRlOutputNoMemory;
    // The materials of the list's primitives, then of what groups and
    // instances expand to: the surfaces the render shades are those.
    LtReference *expanded = LiPrimitiveReferenceExpand(LiPrimitiveListGet(), kExpandAll);
    LtStatus status = 0;
    for (RlGenericReference *walk : {ring, reinterpret_cast<RlGenericReference *>(expanded)}) {
        // The list is a ring, so the walk starts after the handle and stops on coming back to its
        // first node. A null expansion is skipped.
        RlGenericReference *first = walk ? walk->next : nullptr;
        RlGenericReference *node = first;
        while (node && !status) {
            LtMaterial material =
                node->data ? LiPrimitiveGetMaterial(static_cast<_LtPrimitive *>(node->data)) : nullptr;
            // Only a material not yet numbered can hit the limit; the 65536th different one fails
            // the channel's begin.
            if (material && !m->index.count(material) && m->index.size() >= kMaterialLimit)
                status = kRlOutputBad;
            else
                status = AddMaterial(m, material);
            node = node->next;
            if (node == first)
                break;
        }
    }
    // The expansion is given back before any return, also when the walk stopped on an error.
    if (expanded)
        LiPrimitiveReferenceContract(expanded);
    if (status || m->index.empty()) {
        FreeMaterials(m);
        return status;
    }
    // The legend's names live with the table.
    size_t i = m->names.size();
    // The legend runs newest first and the names oldest first, so the index counts down: with
    // three materials the head, number 3, gets names[2]. The pointers wait until the last
    // push_back, since growth can move the strings.
    for (RlEpxLegendEntry *e = m->legend; e; e = e->next)
        e->name = m->names[--i].c_str();
    c->data = m;
    block->extra = m->legend;
    // With 255 materials the highest number still fits a byte; from 256 on each pixel takes two.
    c->elementSize = m->index.size() < 256 ? 1 : 2;
    return 0;
}

LtStatus MaterialPixel(LtOutputChannel c, RlShaderGlobals *g)
{
    const auto *m = static_cast<const MaterialData *>(c->data);
    if (!c->elementSize || !m)
        return 0;
    LtNat32 number = 0;
    if (g->prim) {
        // The primitive's own material is tried first, then the one in the shader globals. If
        // neither is in the table the pixel stays 0.
        auto found = m->index.find(LiPrimitiveGetMaterial(static_cast<_LtPrimitive *>(g->prim)));
        if (found == m->index.end())
            found = m->index.find(g->material);
        if (found != m->index.end())
            number = found->second;
    }
    if (c->elementSize == 1) {
        const unsigned char byte = static_cast<unsigned char>(number);
        return LiOutputBufferInsert(&c->buffer, &byte, 1);
    }
    const uint16_t word = static_cast<uint16_t>(number);
    return LiOutputBufferInsert(&c->buffer, &word, 2);
}

LtStatus MaterialEnd(LtOutputChannel c, LtOutputImageBlock *)
{
    FreeMaterials(static_cast<MaterialData *>(c->data));
    c->data = nullptr;
    return 0;
}

} // namespace

void RlOutputChannelDefaults(RlOutputChannel *c)
{
    static constexpr LtNat32 kKinds[] = {0, 4, 1, 2};
    // An application's own identifier gets no defaults and has to be given its callbacks before it
    // can be registered.
    if (c->id < 1 || c->id > 4)
        return;
    c->kindNumber = kKinds[c->id - 1];
    c->lineBegin = LineBegin;
    c->lineEnd = LineEnd;
    switch (c->id) {
    case kRlChannelColour:
        c->elementSize = 3;
        c->pixel = ColourPixel;
        c->begin = ColourBegin;
        c->end = NoEnd;
        break;
    case kRlChannelTemplate:
        c->elementSize = 4;
        c->pixel = NoPixel;
        c->begin = TemplateBegin;
        c->end = NoEnd;
        break;
    case kRlChannelDepth:
        c->elementSize = 4;
        c->pixel = DepthPixel;
        c->begin = DepthBegin;
        c->end = DepthEnd;
        break;
    default:
        // A provisional size that lets LiOutputChannelRegister accept the channel; MaterialBegin
        // sets the real one for each render.
        c->elementSize = 1;
        c->pixel = MaterialPixel;
        c->begin = MaterialBegin;
        c->end = MaterialEnd;
    }
}

void RlOutputChannelRelease(RlOutputChannel *c)
{
    // The data word is freed only while the built-in end callback is still installed; with another
    // one in its place the word may belong to the application.
    if (c->id == kRlChannelDepth && c->end == DepthEnd)
        DepthEnd(c, &c->block);
    else if (c->id == kRlChannelMaterial && c->end == MaterialEnd)
        MaterialEnd(c, &c->block);
}
