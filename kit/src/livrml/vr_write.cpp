// The VRML writer: the header with its camera and shape hints, one
// separator for each polygon or mesh primitive of the expanded primitive
// list, and the trailer. Text goes to the module's stream, or to the
// current driver's text output when there is none.
//
// A stream that refuses text (a full disk) makes the write answer 2; the
// trailer is still attempted, so a later reader sees as much as the disk
// took. Numbers are written with std::to_chars as "%.5g" would write them
// in the C locale.
#include "vr_state.h"

#include "dr_drivr.h"
#include "ge_model.h"
#include "ligeom.h"
#include "lishader.h"
#include "liview.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

constexpr LtStatus kBad = 2;
constexpr LtStatus kNoMemory = 6;
constexpr LtNat32 kInterrupted = 0x40;
constexpr LtNat32 kPropFirstPolygon = 262;
constexpr LtNat32 kPropFirstVertex = 266;
constexpr LtNat32 kPropPolygonNext = 516;
constexpr LtNat32 kPropVertexTexCoords = 1034;
constexpr LtNat32 kColourShaderClass = 0x50001;
constexpr LtNat32 kExpandPlain = 2, kExpandNormals = 10;
constexpr double kDegreesToRadians = 0.017453292519943295;
// Entries of a coordinate, colour or normal list on one line.
constexpr int kEntriesPerLine = 4;
// A ring that has not come round after this many nodes is damaged.
constexpr size_t kRingLimit = size_t(1) << 28;

struct Vec
{
    double x = 0, y = 0, z = 0;
};
Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(double s, Vec a)
{
    return {s * a.x, s * a.y, s * a.z};
}
double Dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec Unit(Vec a)
{
    const double l = std::sqrt(Dot(a, a));
    return l > 0 ? (1.0 / l) * a : a;
}

struct Quat
{
    double x = 0, y = 0, z = 0, w = 1;
};
Quat operator*(Quat a, Quat b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
Quat AxisAngle(Vec axis, double angle)
{
    const double s = std::sin(angle / 2);
    return {s * axis.x, s * axis.y, s * axis.z, std::cos(angle / 2)};
}

// The text sink: the stream or the driver's text output, and whether any
// piece was refused.
class Out
{
public:
    explicit Out(RlVrmlState &s) : m_s(s) {}

    void Put(const std::string &text) { Put(text.c_str(), text.size()); }
    void Put(const char *text) { Put(text, std::strlen(text)); }
    void Put(const char *text, size_t n)
    {
        if (n == 0)
            return;
        if (m_s.stream) {
            if (std::fwrite(text, 1, n, m_s.stream) != n)
                m_failed = true;
            return;
        }
        // The driver's text output takes terminated texts.
        if (text[n] == '\0') {
            if (LiDriverTextOutput(nullptr, text) != 0)
                m_failed = true;
        } else {
            Put(std::string(text, n));
        }
    }
    // 2 when anything written so far was refused (buffered text included).
    LtStatus Finish()
    {
        if (m_s.stream && (std::fflush(m_s.stream) != 0 || std::ferror(m_s.stream)))
            m_failed = true;
        return m_failed ? kBad : 0;
    }
    bool Interrupted() const
    {
        return ((m_s.statusWord ? *m_s.statusWord : m_s.ownWord).load() & kInterrupted) != 0;
    }
    RlVrmlState &State() { return m_s; }

private:
    RlVrmlState &m_s;
    bool m_failed = false;
};

// One number as "%.5g" writes it in the C locale.
std::string Number(double v)
{
    char text[48];
    const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 5).ptr;
    return std::string(text, end);
}

std::string Triple(const double *v)
{
    return Number(v[0]) + " " + Number(v[1]) + " " + Number(v[2]);
}

// Four entries a line, each followed by ", ", every line opened by four
// tabs; a last line that is not full is ended too.
class ListWriter
{
public:
    explicit ListWriter(Out &out) : m_out(out) {}
    void Entry(const std::string &text)
    {
        if (m_onLine == 0)
            m_out.Put("\t\t\t\t");
        m_out.Put(text);
        m_out.Put(", ");
        if (++m_onLine == kEntriesPerLine) {
            m_out.Put("\n");
            m_onLine = 0;
        }
    }
    void End()
    {
        if (m_onLine != 0)
            m_out.Put("\n");
        m_onLine = 0;
    }

private:
    Out &m_out;
    int m_onLine = 0;
};

// The vertex ring of the primitive from its first vertex, each once.
LtStatus VertexRing(LtPrimitive p, std::vector<void *> &ring)
{
    void *first = RlModelFirst(p, kPropFirstVertex);
    if (!first)
        return kBad;
    std::unordered_set<void *> seen;
    for (void *v = first; v && ring.size() < kRingLimit && seen.insert(v).second;
         v = RlModelNext(p, v, LI_PROP_VERT_NEXT))
        ring.push_back(v);
    return 0;
}

// The polygons from the first one, through their next links, each once.
std::vector<void *> PolygonList(LtPrimitive p, void *first)
{
    std::vector<void *> out;
    std::unordered_set<void *> seen;
    for (void *poly = first; poly && out.size() < kRingLimit && seen.insert(poly).second;
         poly = RlModelNext(p, poly, kPropPolygonNext))
        out.push_back(poly);
    return out;
}

// The vertices a polygon's reference ring names, in ring order (the ring
// is known by its last node).
std::vector<void *> Corners(LtPrimitive p, void *polygon)
{
    std::vector<void *> out;
    RlGenericReference *last = RlPolygonRing(p, polygon);
    if (!last)
        return out;
    RlGenericReference *n = last->next;
    do {
        out.push_back(n->data);
        n = n->next;
    } while (n && n != last->next && out.size() < kRingLimit);
    return out;
}

// The doubles a vertex property stores, or none when its layout has no
// room for it.
const double *VertexDoubles(LtPrimitive p, void *v, LtNat32 id)
{
    LtData d{};
    if (LiVertexGetProperty(p, v, id, &d) != 0 || d.type != LtTypeGenericPtr)
        return nullptr;
    return static_cast<const double *>(d.value.ptr);
}

std::string Escaped(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

void WriteCamera(Out &out)
{
    double eye[3], at[3], up[3], dimension = 0;
    LtNat32 projection = 0;
    if (LiViewGetPinhole(LiViewGet(), eye, at, up, &projection, &dimension) != 0)
        return;
    const Vec e{eye[0], eye[1], eye[2]}, t{at[0], at[1], at[2]};
    const Vec d = Unit(t - e);
    Vec u = Unit(Vec{up[0], up[1], up[2]});
    u = Unit(u - Dot(u, d) * d);
    Quat q1;
    if (d.x * d.x + d.y * d.y >= 1e-6)
        q1 = AxisAngle(Unit(Vec{d.y, -d.x, 0}), std::acos(std::clamp(-d.z, -1.0, 1.0)));
    else if (d.z > 0)
        q1 = Quat{0, 1, 0, 0};
    const Quat r4 = q1 * Quat{0, 1, 0, 0} * Quat{-q1.x, -q1.y, -q1.z, q1.w};
    const Vec r{r4.x, r4.y, r4.z};
    Vec axis = Cross(r, u);
    if (Dot(axis, axis) < 1e-6)
        axis = Cross(Vec{1, 0, 0}, u);
    if (Dot(axis, axis) < 1e-6)
        axis = Cross(Vec{0, 1, 0}, u);
    const Quat q2 = AxisAngle(Unit(axis), std::acos(std::clamp(Dot(r, u), -1.0, 1.0)));
    const Quat q = q2 * q1;
    const double half = std::acos(std::clamp(q.w, -1.0, 1.0));
    const double s = std::sin(half);
    const double a[3] = {std::fabs(s) >= 1e-6 ? q.x / s : 1.0, std::fabs(s) >= 1e-6 ? q.y / s : 0.0,
                         std::fabs(s) >= 1e-6 ? q.z / s : 0.0};
    out.Put(projection == 1 ? "\tOrthographicCamera {\n" : "\tPerspectiveCamera {\n");
    out.Put("\t\tposition " + Triple(eye) + "\n");
    out.Put("\t\torientation " + Triple(a) + "  " + Number(2 * half) + "\n");
    // An orthographic view's dimension is its size in world units, which
    // is the camera's height.
    if (projection == 1)
        out.Put("\t\theight " + Number(dimension) + "\n");
    else
        out.Put("\t\theightAngle " + Number(dimension * kDegreesToRadians) + "\n");
    out.Put("\t}\n");
}

void WriteHeader(Out &out)
{
    out.Put("#VRML V1.0 ascii\n");
    out.Put("#Written via Rayloom VRML output module\n\n");
    out.Put("Separator {\n\tMaterialBinding {\n\t\tvalue PER_VERTEX_INDEXED\n\t}\n\n");
    if (out.State().camera)
        WriteCamera(out);
    out.Put("\tShapeHints {\n");
    out.Put(out.State().unknownOrdering ? "\t\tvertexOrdering UNKNOWN_ORDERING\n"
                                        : "\t\tvertexOrdering COUNTERCLOCKWISE\n");
    out.Put("\t\tfaceType CONVEX\n\t\tshapeType SOLID\n\t}\n\n");
}

// Texture nodes when the colour shader is a wrapped image with a file
// name; true (textured) when the first vertex has texture coordinates.
bool WriteTexture(Out &out, LtPrimitive p, const std::vector<void *> &vertices)
{
    LtShader shader = LiMaterialGetShader(LiPrimitiveGetMaterial(p), kColourShaderClass);
    if (!shader)
        return false;
    LtNat32 shaderClass = 0, count = 0;
    const char *type = nullptr;
    const char *const *names = nullptr;
    if (LiShaderEnquire(shader, &shaderClass, &type, &count, &names) != 0 || !type ||
        std::strcmp(type, "wrapped image") != 0)
        return false;
    LtData file{};
    if (LiShaderGetArg(shader, "file name", &file) != 0 || !file.value.str)
        return false;
    out.Put("\t\tTexture2 {\n\t\t\tfilename \"" + Escaped(out.State().prefix + file.value.str) +
            "\"\n\t\t}\n\n");
    if (!VertexDoubles(p, vertices.front(), kPropVertexTexCoords))
        return false;
    out.Put("\t\tTextureCoordinate2 {\n\t\t\tpoint [\n");
    ListWriter list(out);
    for (void *v : vertices) {
        // A later vertex without coordinates writes 0 0.
        const double *t = VertexDoubles(p, v, kPropVertexTexCoords);
        list.Entry(Number(t ? t[0] : 0) + " " + Number(1 - (t ? t[1] : 1)));
    }
    list.End();
    out.Put("\t\t\t]\n\t\t}\n\n");
    return true;
}

double Clamped(double c)
{
    return c > 1 ? 1 : (c >= 0 ? c : 0);
}

LtStatus WriteMaterial(Out &out, LtPrimitive p, void *firstPolygon, const std::vector<void *> &vertices,
                       bool textured)
{
    out.Put("\t\tMaterial {\n\t\t\tambientColor [ 0 0 0 ]\n\t\t\tdiffuseColor [ 0 0 0 ]\n"
            "\t\t\tspecularColor [ 0 0 0 ]\n");
    if (textured) {
        out.Put("\t\t\temissiveColor [ 1 1 1 ]\n");
    } else {
        out.Put("\t\t\temissiveColor [\n");
        if (LtStatus st = LiShadingInitialisePolygon(p, firstPolygon))
            return st;
        ListWriter list(out);
        for (void *v : vertices) {
            double colour[3] = {0, 0, 0};
            if (LiVertexShade(p, v) == 0)
                if (const RlShaderGlobals *g = LiShaderGetGlobals())
                    std::copy(g->Co, g->Co + 3, colour);
            if (LtVrmlVertexColourFunc hook = out.State().colourHook) {
                const double in[3] = {colour[0], colour[1], colour[2]};
                hook(in, colour);
            }
            const double c[3] = {Clamped(colour[0]), Clamped(colour[1]), Clamped(colour[2])};
            list.Entry(Triple(c));
        }
        list.End();
        out.Put("\t\t\t]\n");
    }
    out.Put("\t\t\tshininess [ 0 ]\n\t\t}\n\n");
    return 0;
}

LtStatus WriteNormals(Out &out, LtPrimitive p, const std::vector<void *> &vertices)
{
    out.Put("\t\tNormal {\n\t\t\tvector [\n");
    ListWriter list(out);
    for (void *v : vertices) {
        const double *n = VertexDoubles(p, v, LI_PROP_VERT_NORMAL);
        if (!n)
            return kBad;
        list.Entry(Triple(n));
    }
    list.End();
    out.Put("\t\t\t]\n\t\t}\n\n");
    return 0;
}

// One list of face lines: the first line after three tabs, every other
// after four, each polygon's indices as "%d," and its end as "-1,\n".
void WriteFaceList(Out &out, const char *opening, const std::vector<LtInt32> &slots)
{
    RlVrmlState &s = out.State();
    out.Put(opening);
    bool first = true;
    s.line.clear();
    for (LtInt32 index : slots) {
        if (s.line.empty())
            s.line = first ? "\t\t\t" : "\t\t\t\t";
        char text[16];
        const auto end = std::to_chars(text, text + sizeof text, index).ptr;
        s.line.append(text, end);
        s.line += ',';
        if (index == -1) {
            s.line += '\n';
            out.Put(s.line);
            s.line.clear();
            first = false;
        }
    }
    out.Put("\t\t\t]\n\n");
}

LtStatus WriteFaceSet(Out &out, LtPrimitive p, void *firstPolygon, const std::vector<void *> &vertices,
                      bool textured)
{
    out.Put("\t\tIndexedFaceSet {\n");
    std::vector<LtInt32> slots;
    try {
        // The index of every vertex in the ring, looked up once a corner.
        std::unordered_map<void *, LtInt32> index;
        index.reserve(vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i)
            index.emplace(vertices[i], LtInt32(i));
        for (void *poly : PolygonList(p, firstPolygon)) {
            for (void *v : Corners(p, poly)) {
                auto found = index.find(v);
                slots.push_back(found == index.end() ? 0 : found->second);
            }
            slots.push_back(-1);
        }
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    WriteFaceList(out, "\t\t\tcoordIndex [\n", slots);
    WriteFaceList(out, "\t\t\tmaterialIndex [\n", slots);
    if (out.State().normals)
        WriteFaceList(out, "\t\t\tnormalIndex [\n", slots);
    if (textured)
        WriteFaceList(out, "\t\t\ttextureCoordIndex [\n", slots);
    out.Put("\t\t}\n\n");
    return 0;
}

LtStatus WriteNodes(Out &out, LtPrimitive p, void *firstPolygon)
{
    std::vector<void *> vertices;
    out.Put("\t\tCoordinate3 {\n\t\t\tpoint [\n");
    if (LtStatus st = VertexRing(p, vertices))
        return st;
    ListWriter list(out);
    for (void *v : vertices) {
        const double *w = VertexDoubles(p, v, LI_PROP_VERT_WORLD);
        if (!w)
            return kBad;
        list.Entry(Triple(w));
    }
    list.End();
    out.Put("\t\t\t]\n\t\t}\n\n");
    const bool textured = out.State().textures && WriteTexture(out, p, vertices);
    if (LtStatus st = WriteMaterial(out, p, firstPolygon, vertices, textured))
        return st;
    if (out.State().normals)
        if (LtStatus st = WriteNormals(out, p, vertices))
            return st;
    return WriteFaceSet(out, p, firstPolygon, vertices, textured);
}

LtStatus WritePrimitive(Out &out, LtPrimitive p)
{
    void *first = RlModelFirst(p, kPropFirstPolygon);
    if (!first)
        return 0;
    out.Put("\tSeparator {\n\t\trenderCulling ON\n");
    LtStatus status = 0;
    try {
        status = WriteNodes(out, p, first);
    } catch (const std::bad_alloc &) {
        status = kNoMemory;
    }
    out.Put("\t}\n");
    return status;
}

} // namespace

LtStatus RlVrmlWriteScene(RlVrmlState &state)
{
    LtReference *list = LiPrimitiveListGet();
    if (!list)
        return 0;
    LtReference *expanded = LiPrimitiveReferenceExpand(list, state.normals ? kExpandNormals : kExpandPlain);
    LiShadingInitialiseImage(2);
    LiShadingInitialiseLights();
    Out out(state);
    WriteHeader(out);
    LtStatus result = 0;
    if (auto *last = reinterpret_cast<RlGenericReference *>(expanded)) {
        RlGenericReference *n = last->next;
        size_t visited = 0;
        do {
            auto *p = static_cast<LtPrimitive>(n->data);
            if (p && !out.Interrupted()) {
                const LtNat32 type = LiPrimitiveGetFlags(p) & 0xF;
                if (type == LI_PRIM_TYPE_POLYGON || type == LI_PRIM_TYPE_MESH)
                    result = WritePrimitive(out, p);
            }
            n = n->next;
        } while (result == 0 && n && n != last->next && ++visited < kRingLimit);
    }
    LiShadingTerminateLights();
    LiShadingTerminateImage(0);
    if (expanded)
        LiPrimitiveReferenceContract(expanded);
    out.Put("}\n\n");
    const LtStatus written = out.Finish();
    return result ? result : written;
}
