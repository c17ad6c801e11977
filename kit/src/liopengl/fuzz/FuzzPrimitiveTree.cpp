// Random primitive trees drawn into a 64 x 64 framebuffer: instances nested
// up to 200 deep with transforms of any matrix (determinant 0, reflections,
// NaN, huge entries), procedural primitives (fine or coarse) expanding into
// such subtrees, meshes whose polygons have 0 to 6 corners at any position
// (NaN, infinities, 1e300), in any display-list mode, the second frame
// sometimes in another driver context. Every draw
// must answer a status of the drawing's own, and the frame must leave no
// OpenGL error behind.
#include "../tests/OpenGLFixture.h"
#include "ge_model.h"
#include "ligeops.h"
#include "ligeom.h"
#include "limemman.h"
#include "liopengl.h"
#include "lixform.h"
#include "og_prim.h"
#include "og_state.h"
#include "xf_procl.h"

#include <GL/gl.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

// Mesa's software rasteriser keeps a block it allocates while it draws some
// of these polygons whole (GL_POLYGON, corners at any position): the block
// is Mesa's, not ours, and Mesa's driver has no symbols to name a narrower
// frame, so the leak checker ignores allocations made inside that driver,
// as the renderer's test program does.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:swrast_dri.so\n";
}

namespace
{

constexpr int kMostLevels = 200;
constexpr int kMostPrimitives = 400;
constexpr int kMostCorners = 6;
// The statuses a drawing may answer: refusals, a record that cannot be
// made, an interruption, and the kit's failure bits.
constexpr LtStatus kDrawingStatuses = 0x2 | 0x4 | 0x40 | 0x20000000 | 0x100 | 0x10;

LtStatus Quiet(LtStatus, LtNat32, LtNat32, LtNat32, const LtData *)
{
    return 0;
}

// The procedural class of the trees: its data is the list of primitives
// its expansion answers.
LtReference *ExpandMembers(LtPrimitive, void *data, LtContents, LtNat32)
{
    const auto *members = static_cast<const std::vector<LtPrimitive> *>(data);
    LtReference *ring = nullptr;
    for (LtPrimitive m : *members)
        ring = LiPrimitiveReferenceAppend(ring, LiPrimitiveReferenceCreate(m));
    return ring;
}

struct Reader
{
    const uint8_t *data;
    size_t size;
    uint8_t Byte()
    {
        if (!size)
            return 0;
        --size;
        return *data++;
    }
    // A value of a document: mostly small, sometimes not a number, infinite
    // or huge.
    double Value()
    {
        const uint8_t b = Byte();
        switch (b) {
        case 250:
            return std::numeric_limits<double>::quiet_NaN();
        case 251:
            return std::numeric_limits<double>::infinity();
        case 252:
            return -1e300;
        case 253:
            return 1e300;
        case 254:
            return 0;
        default:
            return (b - 125) / 100.0;
        }
    }
};

struct Kit
{
    GlTestContext gl;
    bool haveGl = false;
    bool ready = false;
    LtProceduralClass procedural = nullptr;
    Kit()
    {
        std::string reason;
        haveGl = gl.Create(64, 64, &reason);
        if (!haveGl) {
            std::fprintf(stderr, "no OpenGL here: %s\n", reason.c_str());
            return;
        }
        // The kit the renderer's tests run on (the OpenGL driver in mode 2),
        // with the stand-in of the geometry operators.
        FakeOGLDrvReset();
        LiSystemInitialise();
        for (LtEntryFunc entry : {LiEntryMemory, LiEntryShaderDatabase, LiEntryVirtualMachine})
            LiInstallModule(entry);
        opengltest::InstallShading();
        for (LtEntryFunc entry :
             {LiEntryGeometry, LiEntryTransforms, LiEntryView, LiEntrySuperLiteShaders,
              opengltest::TestShadersEntry, LiEntryGeometryOperators, LiEntryOGLDrv, LiEntryOpenGL})
            LiInstallModule(entry);
        if (LiSystemStart() != 0 || !RlOpenGLStateGet())
            return;
        LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(Quiet));
        RlOpenGLStateGet()->lightingMode = 0;
        procedural = LiProceduralClassCreate();
        ready = RlOpenGLPrimitiveWorkCreate() == 0 && procedural &&
                LiProceduralClassSetCallBack(procedural, 3, reinterpret_cast<LtFunc>(ExpandMembers)) == 0;
    }
};

struct Tree
{
    Reader in;
    LtProceduralClass procedural;
    std::vector<LtPrimitive> made;
    std::vector<LtTransform> transforms;
    // The member lists of the procedural primitives (stable addresses).
    std::deque<std::vector<LtPrimitive>> expansions;

    LtPrimitive Mesh()
    {
        LtPrimitive p = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(3), 3);
        if (!p)
            return nullptr;
        made.push_back(p);
        std::vector<void *> vertices;
        const int count = in.Byte() % 12;
        for (int i = 0; i < count; ++i) {
            void *v = LiVertexCreate(p);
            if (!v)
                break;
            if (double *w = RlModelDoubles(p, v, LI_PROP_VERT_WORLD))
                for (int k = 0; k < 3; ++k)
                    w[k] = in.Value();
            vertices.push_back(v);
        }
        if (!vertices.empty()) {
            RlVertexRingInsert(p, vertices[0]);
            for (size_t i = vertices.size(); i-- > 1;)
                RlVertexRingInsert(p, vertices[i]);
        }
        void *last = nullptr;
        const int polygons = in.Byte() % 8;
        for (int f = 0; f < polygons; ++f) {
            void *polygon = LiPolygonCreate(p);
            if (!polygon)
                break;
            const int corners = in.Byte() % (kMostCorners + 1);
            LtReference *ring = nullptr;
            for (int c = 0; c < corners && !vertices.empty(); ++c)
                ring = LiVertexReferenceAppend(
                    ring, LiVertexReferenceCreate(vertices[in.Byte() % vertices.size()]));
            if (ring)
                RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring);
            RlPolygonRingInsert(p, polygon, last);
            LiPolygonResetProperty(p, polygon, LI_PROP_POLY_PLANE);
            last = polygon;
        }
        return p;
    }

    LtPrimitive Instance(std::vector<LtPrimitive> members)
    {
        LtReference *ring = LiPrimitiveListCreate(LtNat32(members.size()), members.data());
        LtPrimitive p = LiPrimitiveCreateInstance(ring);
        if (!p)
            return nullptr;
        made.push_back(p);
        Place(p);
        return p;
    }

    // A procedural primitive expanding into the members, at the fine or
    // the coarse level.
    LtPrimitive Procedural(std::vector<LtPrimitive> members)
    {
        expansions.push_back(std::move(members));
        LtPrimitive p = LiPrimitiveCreateProcedural(procedural, &expansions.back());
        if (!p)
            return nullptr;
        made.push_back(p);
        if (in.Byte() & 1)
            LiPrimitiveSetFlags(p, LiPrimitiveGetFlags(p) | 0x10000000);
        Place(p);
        return p;
    }

    // Sometimes a transform for the primitive.
    void Place(LtPrimitive p)
    {
        if (in.Byte() & 1) {
            double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            const uint8_t shape = in.Byte() % 4;
            if (shape == 0) {
                for (double &v : m)
                    v = in.Value();
            } else if (shape == 1) {
                // A scale of any factor on each axis: 0 makes it singular,
                // a negative one reflects.
                for (int k = 0; k < 3; ++k)
                    m[5 * k] = in.Value();
            } else if (shape == 2) {
                m[12] = in.Value(), m[13] = in.Value(), m[14] = in.Value();
            } else {
                // Two equal rows: determinant 0.
                m[0] = m[4] = in.Value();
                m[1] = m[5] = in.Value();
            }
            if (LtTransform t = LiTransformDefine(m)) {
                transforms.push_back(t);
                LiPrimitiveSetTransform(p, t);
            }
        }
    }

    LtPrimitive Node(int depth)
    {
        if (made.size() >= kMostPrimitives)
            return nullptr;
        const uint8_t op = in.Byte();
        if (depth >= kMostLevels || op % 4 == 0 || !in.size)
            return Mesh();
        if (op % 4 == 1) {
            // A chain of single-member levels.
            LtPrimitive p = Mesh();
            const int levels = 1 + in.Byte() % kMostLevels;
            for (int i = 0; p && i < levels && depth + i < kMostLevels; ++i)
                p = Instance({p});
            return p;
        }
        std::vector<LtPrimitive> members;
        const int count = 1 + in.Byte() % 3;
        for (int i = 0; i < count; ++i)
            if (LtPrimitive child = Node(depth + 1))
                members.push_back(child);
        if (members.empty())
            return Mesh();
        return op & 0x10 ? Procedural(members) : Instance(members);
    }

    ~Tree()
    {
        for (auto p = made.rbegin(); p != made.rend(); ++p)
            LiPrimitiveDestroy(*p);
        for (LtTransform t : transforms)
            LiTransformDestroy(t);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Kit kit;
    if (!kit.haveGl)
        return 0;
    // With OpenGL there, a kit that cannot draw is a fault of its own.
    if (!kit.ready)
        __builtin_trap();
    Tree tree{{data, size}, kit.procedural, {}, {}, {}};
    RlOpenGLState *s = RlOpenGLStateGet();
    s->displayListMode = tree.in.Byte() % 4;
    s->forceVertexArrays = tree.in.Byte() & 1;
    const bool otherContext = tree.in.Byte() & 1;
    const LtInt32 context = s->currentContext;
    LtPrimitive root = tree.Node(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int frame = 0; frame < 2 && root; ++frame) {
        // Lists of another driver context are dropped and made again.
        if (frame == 1 && otherContext)
            s->currentContext = context + 1;
        const LtStatus status = LiOpenGLPrimitiveRender(root);
        if (status & ~kDrawingStatuses)
            __builtin_trap();
    }
    s->currentContext = context;
    if (glGetError() != GL_NO_ERROR)
        __builtin_trap();
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    if (depth != 1 || glIsEnabled(GL_NORMALIZE))
        __builtin_trap();
    return 0;
}
