// Transforms stored and read back in both of the kit's back ends, the
// tagged archive behind the IO manager and the object stream: every kind
// comes back with its type word and with the matrix numpy's product of its
// steps gives; damaged archive records answer 2 and leave nothing behind.
#include "../../lirlaio/tests/CallerStore.h"
#include "LcTagManager.h"
#include "TkXmlTextParser.h"
#include "TransformStoredForms.h"
#include "TransformTestFixture.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "lirlaio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr LtNat32 kTransformKind = 0xF0001;
constexpr LtNat32 kStreamObject = 0xF0001 | kObjectPointer;

void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = i * 2654435761u;
}

class TransformArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryCrypto), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryRLAIO), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryIOManager), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(LiModuleIsInitialised(150, 0), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiCallBackSet(0x960002, reinterpret_cast<LtFunc>(StoreRead)), 0u);
        ASSERT_EQ(LiCallBackSet(0x960001, reinterpret_cast<LtFunc>(StoreWrite)), 0u);
        ASSERT_EQ(LiCallBackSet(0x960003, reinterpret_cast<LtFunc>(StoreSeek)), 0u);
        // Pages compressed, not enciphered: an enciphered page starts from
        // a random vector (a plain one is padded with random bytes), and the
        // same transform must give the same bytes.
        ASSERT_EQ(SetControl(0x960402, 2), 0u);
        RlObjectRegistryTerminate();
        ASSERT_EQ(TransformStep(5), 0u);
        ASSERT_EQ(TransformStep(10), 0u);
        ASSERT_EQ(RlObjectCallBackSet(0x700003, AsFunc(FixedSeeds)), 0u);
    }
    void TearDown() override
    {
        RlObjectCallBackSet(0x700003, nullptr);
        EXPECT_EQ(TransformStep(9), 0u);
        RlObjectRegistryTerminate();
        RlArchiveTagManagerDestroy();
        LiSystemTerminate();
    }

    // An archive holding the transforms, in order.
    static Bytes ArchiveWrite(std::initializer_list<LtTransform> transforms, LtStatus expect = 0)
    {
        CallerStore store;
        EXPECT_EQ(LiObjectOpen(&store, 2), 0u);
        for (LtTransform t : transforms) {
            LtObject object{};
            object.kind = kTransformKind;
            object.value.ptr = t;
            object.byPointer = 1;
            EXPECT_EQ(LiObjectWrite(&store, &object), expect);
        }
        EXPECT_EQ(LiObjectClose(&store), 0u);
        return store.bytes;
    }

    // The first object of the archive; *status gets the read's answer,
    // which is 0x7FFFFFFF when the object read is no transform (*kind
    // gets its kind).
    static LtTransform ArchiveRead(const Bytes &bytes, LtStatus *status, LtNat32 *kind = nullptr)
    {
        CallerStore store;
        store.bytes = bytes;
        LtTransform t = nullptr;
        *status = LiObjectOpen(&store, 1);
        if (*status == 0) {
            LtObject object{};
            *status = LiObjectRead(&store, &object);
            if (kind)
                *kind = object.kind;
            if (*status == 0 && object.kind == kTransformKind)
                t = static_cast<LtTransform>(object.value.ptr);
            else if (*status == 0)
                *status = 0x7FFFFFFF;
        }
        LiObjectClose(&store);
        return t;
    }

    static LtStatus SetControl(LtNat32 code, LtNat32 value)
    {
        LtData d{};
        EXPECT_EQ(LiControlGet(code, &d), 0u);
        d.value.n32 = value;
        return LiControlSet(code, &d);
    }

    // Keeps an archive of the transform as a seed of the archived-transform
    // fuzz target when the folder is named: in plain pages of 256 bytes, so
    // that a mutation reaches the records rather than the page codec.
    static void Keep(LtTransform t, std::string name)
    {
        const char *dir = std::getenv("ZURTKIT_XFORM_ARCHIVE_SEED_DIR");
        if (!dir)
            return;
        std::replace(name.begin(), name.end(), ' ', '-');
        EXPECT_EQ(SetControl(0x960402, 0), 0u);
        EXPECT_EQ(SetControl(0x960404, 8), 0u);
        const Bytes bytes = ArchiveWrite({t});
        EXPECT_EQ(SetControl(0x960402, 2), 0u);
        EXPECT_EQ(SetControl(0x960404, 16), 0u);
        std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

// ---- numpy's products ---------------------------------------------------------

// Steps, one a line: "T x y z" translate, "R ax ay az degrees" rotate
// about an axis through the origin, "S sx sy sz" scale, "M px py pz nx ny
// nz" mirror in a plane, "P m00 .. m33" a matrix; an empty line ends a
// transform. The script prints, for each transform, the product of its
// steps' matrices in row-vector form (points on the left), 16 values.
const char *kProductScript = R"(
import sys, math, numpy as np
from transforms3d.axangles import axangle2mat
def step(f):
    m = np.eye(4)
    v = [float(x) for x in f[1:]]
    if f[0] == 'T':
        m[3, :3] = v
    elif f[0] == 'R':
        m[:3, :3] = axangle2mat(v[:3], math.radians(v[3])).T
    elif f[0] == 'S':
        m[:3, :3] = np.diag(v)
    elif f[0] == 'M':
        n = np.array(v[3:]) / np.linalg.norm(v[3:])
        m[:3, :3] = np.eye(3) - 2 * np.outer(n, n)
        m[3, :3] = 2 * np.dot(v[:3], n) * n
    else:
        m = np.array(v).reshape(4, 4)
    return m
product = np.eye(4)
for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        print(' '.join(repr(x) for x in product.ravel()))
        product = np.eye(4)
    else:
        product = product @ step(f)
)";

std::vector<Matrix> NumpyProducts(const std::string &steps)
{
    std::string folder = ::testing::TempDir() + "/zurtkit-xform-archive-XXXXXX";
    if (!mkdtemp(folder.data()))
        return {};
    std::ofstream(folder + "/steps.txt") << steps;
    std::ofstream(folder + "/product.py") << kProductScript;
    int rc = -1;
    std::istringstream out(
        RunCommand("/usr/bin/python3 " + folder + "/product.py " + folder + "/steps.txt", &rc));
    std::remove((folder + "/steps.txt").c_str());
    std::remove((folder + "/product.py").c_str());
    rmdir(folder.c_str());
    EXPECT_EQ(rc, 0);
    std::vector<Matrix> products;
    Matrix m{};
    while (out >> m[0]) {
        for (int i = 1; i < 16; ++i)
            out >> m[i];
        products.push_back(m);
    }
    return products;
}

// Applies one step line to the transform through the constructors.
void Apply(LtTransform t, const std::string &line)
{
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    std::vector<double> v;
    for (double x; in >> x;)
        v.push_back(x);
    if (kind == "T") {
        ASSERT_EQ(LiTransformTranslate(t, v.data()), 0u);
    } else if (kind == "R") {
        ASSERT_EQ(LiTransformRotateAxis(t, nullptr, v.data(), v[3]), 0u);
    } else if (kind == "S") {
        ASSERT_EQ(LiTransformScale(t, v[0], v[1], v[2]), 0u);
    } else if (kind == "M") {
        ASSERT_EQ(LiTransformMirror(t, v.data(), v.data() + 3), 0u);
    } else {
        LtTransform p = LiTransformDefine(v.data());
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(LiTransformConcatenate(t, p), 0u);
        LiTransformDestroy(p);
    }
}

void ExpectNear(const Matrix &got, const Matrix &want, const std::string &what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12 * (1 + std::fabs(want[i]))) << what << " [" << i << "]";
}

TEST_F(TransformArchiveTest, EveryKindComesBackWithNumpysProductInBothBackEnds)
{
    LtTransformClass c = PlacementClass("test:placement");
    Placement placement;
    placement.Translate(4, 5, 6);
    // Each case: its steps; a procedural transform heads the steps of the
    // list cases, and reads back with the identity as its placement (its
    // user data is not stored), which the product leaves out.
    const struct
    {
        const char *name;
        bool procedural;
        std::vector<std::string> steps;
    } cases[] = {
        {"identity", false, {}},
        {"translation", false, {"T 1.5 -2.25 0.001"}},
        {"rotation-scale-mirror",
         false,
         {"R 1 1 0 33", "S 1 2 0.5", "M 0.5 0 2 0 0.6 0.8", "T 0.1 -0.2 0.3"}},
        {"uniform-scale-rotation", false, {"S 3 3 3", "R 0 0 1 -120", "T 7 0 -1"}},
        {"projective", false, {"P 1 0 0 0.25 0 1 0 0 0 0 1 0 0 0 0 2", "T 1 2 3"}},
        {"procedural", true, {}},
        {"list-of-two", true, {"R 0 0 1 45"}},
        {"list-of-three", true, {"R 0 1 0 -30", "T 0 3 0", "S 2 1 1"}},
    };
    std::string steps;
    for (const auto &k : cases) {
        for (const std::string &s : k.steps)
            steps += s + "\n";
        steps += "\n";
    }
    const std::vector<Matrix> products = NumpyProducts(steps);
    ASSERT_EQ(products.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &k = cases[i];
        LtTransform written = k.procedural ? LiTransformCreateProcedural(c, &placement) : LiTransformCreate();
        ASSERT_NE(written, nullptr);
        for (const std::string &s : k.steps)
            Apply(written, s);
        if (!k.procedural)
            ExpectNear(MatrixOf(written), products[i], std::string(k.name) + " as built");
        const Bytes archive = ArchiveWrite({written});
        Keep(written, k.name);
        for (const char *backEnd : {"archive", "stream"}) {
            const std::string what = std::string(k.name) + " through the " + backEnd;
            LtStatus status = 1;
            LtTransform read = std::string(backEnd) == "archive" ? ArchiveRead(archive, &status)
                                                                 : StreamRead(StreamWrite(written), &status);
            ASSERT_EQ(status, 0u) << what;
            ASSERT_NE(read, nullptr) << what;
            EXPECT_EQ(LiTransformGetType(read), LiTransformGetType(written)) << what;
            EXPECT_EQ(read->transformClass->kind, written->transformClass->kind) << what;
            EXPECT_EQ(MemberCount(read), MemberCount(written)) << what;
            if (k.procedural) {
                // A read procedural transform refuses its matrix (no user
                // data came with it) and places points at the identity, so
                // a list holding one is checked through points.
                RlListNode single{read, nullptr};
                EXPECT_EQ((MemberCount(read) ? RlListChain(read) : &single)->member->transformClass, &c->base)
                    << what;
                for (const std::array<double, 3> &p : {std::array<double, 3>{1, 2, 3}, {-0.5, 4, 0.25}}) {
                    const Matrix &m = products[i];
                    const std::array<double, 3> got = Moved(read, p);
                    for (int j = 0; j < 3; ++j)
                        EXPECT_NEAR(got[j], p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j],
                                    1e-12)
                            << what;
                }
            } else {
                ExpectNear(MatrixOf(read), products[i], what);
            }
            if (std::string(backEnd) == "archive") {
                EXPECT_EQ(ArchiveWrite({read}), archive) << what << ": written again, the same bytes";
            }
            RlTransformRelease(read);
        }
        LiTransformDestroy(written);
    }
    EXPECT_EQ(TransformRecordsInUse(0xF0001), 0);
    EXPECT_EQ(TransformRecordsInUse(0xF0005), 0);
    LiTransformClassDestroy(c);
}

// A list by hand, whose members may be lists themselves or one transform
// twice (the concatenation makes neither).
LtTransform ListOf(std::initializer_list<LtTransform> members)
{
    RlListNode *head = nullptr, **tail = &head;
    for (LtTransform m : members) {
        auto *node = static_cast<RlListNode *>(LiFreeListAllocate(g_rlXformClasses->listNodes));
        *node = RlListNode{m, nullptr};
        ++m->references;
        *tail = node;
        tail = &node->next;
    }
    return RlTransformAllocate(&g_rlXformClasses->listClass, head, 0);
}

LtTransform Translation(double x)
{
    LtTransform t = LiTransformCreate();
    const double v[3] = {x, 0, 0};
    LiTransformTranslate(t, v);
    return t;
}

TEST_F(TransformArchiveTest, AMemberNamedTwiceIsOneTransformHeldTwice)
{
    LtTransform step = Translation(2);
    LtTransform list = ListOf({step, step});
    const Bytes archive = ArchiveWrite({list});
    LtStatus status = 1;
    LtTransform read = ArchiveRead(archive, &status);
    ASSERT_EQ(status, 0u);
    ASSERT_EQ(MemberCount(read), 2);
    RlListNode *first = RlListChain(read);
    EXPECT_EQ(first->member, first->next->member);
    EXPECT_EQ(first->member->references, 2);
    EXPECT_EQ(read->references, 1);
    EXPECT_EQ(Moved(read, {0, 0, 0}), (std::array<double, 3>{4, 0, 0}));
    RlTransformRelease(read);
    RlTransformRelease(list);
    LiTransformDestroy(step);
    EXPECT_EQ(TransformRecordsInUse(0xF0001), 0);
}

TEST_F(TransformArchiveTest, ListsNestOnlyToTheDepthCap)
{
    for (const int depth : {kRlXformListDepthCap, kRlXformListDepthCap + 1}) {
        LtTransform inner = Translation(1);
        for (int level = 0; level < depth; ++level) {
            LtTransform outer = ListOf({inner});
            RlTransformRelease(inner);
            inner = outer;
        }
        const Bytes archive = ArchiveWrite({inner});
        Keep(inner, "nested-" + std::to_string(depth));
        LtStatus status = 1;
        LtNat32 kind = 0;
        LtTransform read = ArchiveRead(archive, &status, &kind);
        if (depth <= kRlXformListDepthCap) {
            EXPECT_EQ(status, 0u) << depth;
            EXPECT_EQ(Moved(read, {0, 0, 0}), (std::array<double, 3>{1, 0, 0})) << depth;
        } else {
            // The record fails (2) and the archive holds no object for it.
            EXPECT_EQ(status, 0x7FFFFFFFu) << depth;
            EXPECT_EQ(kind, 9u) << depth;
            EXPECT_EQ(read, nullptr) << depth;
        }
        RlTransformRelease(read);
        RlTransformRelease(inner);
        EXPECT_EQ(TransformRecordsInUse(0xF0001), 0) << depth;
        EXPECT_EQ(TransformRecordsInUse(0xF0005), 0) << depth;
    }
}

// Shared references let a shallow object hold a deep list: in one stream,
// a list of depth 15, then a list holding it, then a list holding that, each
// naming the one before by reference. The third is one level too deep.
TEST_F(TransformArchiveTest, AStreamCannotDeepenAListThroughReferences)
{
    LtTransform deep = Translation(1);
    for (int level = 0; level < kRlXformListDepthCap - 1; ++level) {
        LtTransform outer = ListOf({deep});
        RlTransformRelease(deep);
        deep = outer;
    }
    LtTransform at16 = ListOf({deep});
    LtTransform at17 = ListOf({at16});
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamWrite);
    ASSERT_EQ(RlObjectStreamHeader(s), 0u);
    for (LtTransform t : {deep, at16, at17})
        ASSERT_EQ(LiDataObjectWrite(kStreamObject, &t, s), 0u);
    ASSERT_EQ(RlObjectStreamWriteEnd(s), 0u);
    Bytes bytes(RlObjectStreamBuffer(s), RlObjectStreamBuffer(s) + RlObjectStreamLength(s));
    RlObjectStreamClose(s, true);
    if (const char *dir = std::getenv("ZURTKIT_XFORM_SEED_DIR"))
        std::ofstream(std::string(dir) + "/deepened-by-reference", std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    s = RlObjectStreamCreate(kObjectStreamRead);
    RlObjectStreamSetMemory(s, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
    ASSERT_EQ(RlObjectStreamHeader(s), 0u);
    LtTransform read[3] = {};
    const LtStatus expected[3] = {0, 0, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(LiDataObjectRead(kStreamObject, &read[i], s), expected[i]) << i;
        ASSERT_NE(read[i], nullptr) << i;
    }
    RlObjectStreamClose(s, false);
    EXPECT_EQ(MemberCount(read[1]), 1);
    EXPECT_EQ(RlListChain(read[1])->member, read[0]) << "named by reference";
    EXPECT_EQ(read[2]->transformClass->kind, kRlXformKindIdentity) << "left the identity";
    EXPECT_EQ(Moved(read[1], {0, 0, 0}), (std::array<double, 3>{1, 0, 0}));
    for (LtTransform t : read)
        RlTransformRelease(t);
    for (LtTransform t : {deep, at16, at17})
        RlTransformRelease(t);
    EXPECT_EQ(TransformRecordsInUse(0xF0001), 0);
    EXPECT_EQ(TransformRecordsInUse(0xF0005), 0);
}

TEST_F(TransformArchiveTest, DamagedRecordsAnswerTwoAndLeaveNothing)
{
    struct Case
    {
        const char *name;
        // Makes the transform to write, damaging it or the classes' records
        // as the case says; the second function puts things back.
        LtTransform (*make)();
        void (*restore)();
    } cases[] = {
        {"linear without its data record",
         [] {
             g_rlXform->linearClass.archiveClass = -1;
             return Translation(3);
         },
         [] { g_rlXform->linearClass.archiveClass = 0xF0002; }},
        {"list without its data record",
         [] {
             g_rlXformClasses->listClass.archiveClass = -1;
             LtTransform step = Translation(3);
             LtTransform list = ListOf({step});
             RlTransformRelease(step);
             return list;
         },
         [] { g_rlXformClasses->listClass.archiveClass = 0xF0003; }},
        {"singular matrix",
         [] {
             LtTransform t = Translation(3);
             for (int i = 0; i < 4; ++i)
                 RlLinear(t)->matrix[4 + i] = 0;
             return t;
         },
         [] {}},
        {"matrix not finite",
         [] {
             LtTransform t = Translation(3);
             RlLinear(t)->matrix[13] = std::nan("");
             return t;
         },
         [] {}},
        {"list over the size cap",
         [] {
             LtTransform step = Translation(0.5);
             LtTransform list = ListOf({step});
             RlListNode *last = RlListChain(list);
             for (int i = 1; i <= kRlXformListSizeCap; ++i) {
                 auto *node = static_cast<RlListNode *>(LiFreeListAllocate(g_rlXformClasses->listNodes));
                 *node = RlListNode{step, nullptr};
                 ++step->references;
                 last = last->next = node;
             }
             RlTransformRelease(step);
             return list;
         },
         [] {}},
    };
    for (const Case &k : cases) {
        LtTransform written = k.make();
        const Bytes archive = ArchiveWrite({written});
        Keep(written, std::string("damaged-") + k.name);
        k.restore();
        LtStatus status = 1;
        LtNat32 kind = 0;
        LtTransform read = ArchiveRead(archive, &status, &kind);
        // The record fails (2), so the archive's reader hands up nothing
        // for it: the first object is the end (kind 9).
        EXPECT_EQ(status, 0x7FFFFFFFu) << k.name;
        EXPECT_EQ(kind, 9u) << k.name;
        EXPECT_EQ(read, nullptr) << k.name;
        RlTransformRelease(written);
        EXPECT_EQ(TransformRecordsInUse(0xF0001), 0) << k.name;
        EXPECT_EQ(TransformRecordsInUse(0xF0002), 0) << k.name;
        EXPECT_EQ(TransformRecordsInUse(0xF0005), 0) << k.name;
    }
}

TEST_F(TransformArchiveTest, AnUnregisteredClassReadsAsTheIdentityMarkedInvalid)
{
    ExpectClassFoundByNameNewestFirst(
        [](LtTransform t) { return ArchiveWrite({t}); },
        [](const Bytes &bytes, LtStatus *status) { return ArchiveRead(bytes, status); },
        [](LtTransform gone) { Keep(gone, "unregistered-class"); });
}

// A text archive of a transform with content no tag here interprets: the
// read transform keeps it, writes it again with its own record, and hands
// it back to the archive when it goes.
TEST_F(TransformArchiveTest, ContentNoTagInterpretsIsKeptAndWrittenAgain)
{
    ASSERT_EQ(SetControl(0x960401, 1), 0u);
    for (LtNat32 code : {0x960001u, 0x960002u, 0x960003u})
        ASSERT_EQ(LiCallBackSet(code, nullptr), 0u);
    ASSERT_EQ(TkXmlParserInstall(), 0u);
    auto write = [](LtTransform t) {
        FILE *stream = std::tmpfile();
        EXPECT_EQ(LiObjectOpen(stream, 2), 0u);
        LtObject object{};
        object.kind = kTransformKind;
        object.value.ptr = t;
        object.byPointer = 1;
        EXPECT_EQ(LiObjectWrite(stream, &object), 0u);
        EXPECT_EQ(LiObjectClose(stream), 0u);
        std::fflush(stream);
        std::string text(static_cast<size_t>(std::ftell(stream)), '\0');
        std::rewind(stream);
        EXPECT_EQ(std::fread(text.data(), 1, text.size(), stream), text.size());
        std::fclose(stream);
        return text;
    };
    LtTransform t = Translation(2);
    std::string text = write(t);
    LiTransformDestroy(t);
    const size_t open = text.find("<Transform");
    ASSERT_NE(open, std::string::npos) << text;
    const size_t body = text.find('>', open);
    ASSERT_NE(body, std::string::npos) << text;
    text.insert(body + 1, "<LtString>kept note</LtString>");

    FILE *stream = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), stream);
    std::rewind(stream);
    ASSERT_EQ(LiObjectOpen(stream, 1), 0u);
    LtObject object{};
    ASSERT_EQ(LiObjectRead(stream, &object), 0u) << text;
    ASSERT_EQ(object.kind, kTransformKind) << text;
    EXPECT_EQ(LiObjectClose(stream), 0u);
    std::fclose(stream);
    auto *read = static_cast<LtTransform>(object.value.ptr);
    EXPECT_EQ(Moved(read, {0, 0, 0}), (std::array<double, 3>{2, 0, 0}));
    EXPECT_NE(read->archiveWord, nullptr);
    const std::string again = write(read);
    EXPECT_NE(again.find("kept note"), std::string::npos) << again;
    EXPECT_NE(again.find("<TransformLinear"), std::string::npos) << again;
    RlTransformRelease(read);
    EXPECT_EQ(TransformRecordsInUse(0xF0001), 0);
}

} // namespace
