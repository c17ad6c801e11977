// Transforms in the object stream: every kind written and read back with
// its type word and matrix bit for bit, classes found by name, and
// damaged objects answering 2 with the transform left the identity.
#include "TransformStoredForms.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

constexpr LtNat32 kObject = 0xF0001 | kObjectPointer;

void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = i * 2654435761u;
}

class TransformStreamTest : public TransformModuleTest
{
protected:
    void SetUp() override
    {
        TransformModuleTest::SetUp();
        ASSERT_EQ(RlObjectCallBackSet(0x700003, AsFunc(FixedSeeds)), 0u);
    }
    void TearDown() override
    {
        RlObjectCallBackSet(0x700003, nullptr);
        TransformModuleTest::TearDown();
    }

    // Keeps a stream as a seed of the stored-transform fuzz target when
    // the folder is named.
    static void Keep(const Bytes &bytes, const std::string &name)
    {
        if (const char *dir = std::getenv("ZURTKIT_XFORM_SEED_DIR"))
            std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char *>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
    }
};

Matrix MatrixOf(LtTransform t)
{
    Matrix m{};
    EXPECT_EQ(LiTransformGetMatrix(t, m.data()), 0u);
    return m;
}

void ExpectSame(LtTransform read, LtTransform written, const std::string &what, bool matrices)
{
    ASSERT_NE(read, nullptr) << what;
    EXPECT_EQ(LiTransformGetType(read), LiTransformGetType(written)) << what;
    EXPECT_EQ(read->transformClass, written->transformClass) << what;
    if (matrices) {
        const Matrix a = MatrixOf(read), b = MatrixOf(written);
        EXPECT_EQ(std::memcmp(a.data(), b.data(), sizeof a), 0) << what;
    }
    EXPECT_EQ(MemberCount(read), MemberCount(written)) << what;
    RlListNode *m = read->transformClass->kind == kRlXformKindList ? RlListChain(read) : nullptr;
    RlListNode *n = written->transformClass->kind == kRlXformKindList ? RlListChain(written) : nullptr;
    for (; m && n; m = m->next, n = n->next)
        EXPECT_EQ(LiTransformGetType(m->member), LiTransformGetType(n->member)) << what;
}

TEST_F(TransformStreamTest, EveryKindComesBackAsWritten)
{
    LtTransformClass c = PlacementClass("test:placement");
    Placement placement;
    placement.Translate(4, 5, 6);
    const double axis[3] = {1, 1, 0}, centre[3] = {0.5, 0, 2}, move[3] = {0.1, -0.2, 0.3};
    const Matrix projective{1, 0, 0, 0.25, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};

    struct Case
    {
        const char *name;
        LtTransform (*make)(LtTransformClass, Placement *);
    } cases[] = {
        {"identity", [](LtTransformClass, Placement *) { return LiTransformCreate(); }},
        {"translation",
         [](LtTransformClass, Placement *) {
             LtTransform t = LiTransformCreate();
             const double v[3] = {1.5, -2.25, 1e-3};
             LiTransformTranslate(t, v);
             return t;
         }},
        {"rotation-scale-mirror",
         [](LtTransformClass, Placement *) {
             LtTransform t = LiTransformCreate();
             const double axis[3] = {1, 1, 0}, centre[3] = {0.5, 0, 2}, n[3] = {0, 0, 1};
             LiTransformRotateAxis(t, centre, axis, 33);
             LiTransformScale(t, 1, 2, 0.5);
             LiTransformMirror(t, centre, n);
             return t;
         }},
        {"projective",
         [](LtTransformClass, Placement *) {
             const Matrix m{1, 0, 0, 0.25, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
             return LiTransformDefine(m.data());
         }},
        {"procedural", [](LtTransformClass c, Placement *p) { return LiTransformCreateProcedural(c, p); }},
        {"list",
         [](LtTransformClass c, Placement *p) {
             LtTransform t = LiTransformCreateProcedural(c, p);
             const double z[3] = {0, 0, 1}, v[3] = {0, 3, 0};
             LiTransformRotateAxis(t, nullptr, z, 45);
             LtTransform step = LiTransformCreate();
             LiTransformTranslate(step, v);
             LiTransformScale(step, 2, 1, 1);
             LiTransformConcatenate(t, step);
             LiTransformDestroy(step);
             return t;
         }},
    };
    (void)axis, (void)centre, (void)move, (void)projective;
    for (const Case &k : cases) {
        LtTransform written = k.make(c, &placement);
        ASSERT_NE(written, nullptr) << k.name;
        Bytes bytes = StreamWrite(written);
        Keep(bytes, k.name);
        LtStatus status = 1;
        LtTransform read = StreamRead(bytes, &status);
        EXPECT_EQ(status, 0u) << k.name;
        // A procedural transform's class is found by name; its user data
        // is not stored, so the class's callbacks are not called for it
        // (its matrix is refused, its placement the identity cache).
        ASSERT_NE(read, nullptr) << k.name;
        RlListNode single{read, nullptr};
        bool procedural = false;
        for (RlListNode *n = MemberCount(read) ? RlListChain(read) : &single; n; n = n->next) {
            if (n->member->transformClass->kind != kRlXformKindProcedural)
                continue;
            procedural = true;
            EXPECT_EQ(n->member->transformClass, &c->base) << k.name;
            auto *data = static_cast<RlProceduralData *>(n->member->data);
            EXPECT_EQ(data->user, nullptr) << k.name;
            EXPECT_TRUE(data->stored) << k.name;
        }
        const int updatesBefore = placement.updates;
        EXPECT_EQ(LiTransformUpdate(read), 1u) << k.name;
        EXPECT_EQ(placement.updates, updatesBefore) << k.name << ": no callback without user data";
        const std::array<double, 3> at{0.25, -4, 8};
        EXPECT_EQ(Moved(read, at), Moved(written, at)) << k.name;
        ExpectSame(read, written, k.name, !procedural);
        EXPECT_EQ(StreamWrite(read), bytes) << k.name << ": written again, the same bytes";
        RlTransformRelease(read);
        LiTransformDestroy(written);
    }
    LiTransformClassDestroy(c);
}

TEST_F(TransformStreamTest, ClassesAreFoundByNameNewestFirst)
{
    ExpectClassFoundByNameNewestFirst(StreamWrite, StreamRead);
}

// What a forging writer puts in place of a transform's own content.
struct Forgery
{
    LtNat32 word;
    Matrix matrix;
    int members;        // list members written, each a translation
    bool self;          // the list names itself among its members
    bool twice = false; // the members are one transform named again and again
};
Forgery g_forgery;

// Forges the outermost object only; the transforms inside it are written
// as translations, except that a self-naming list is a member that names
// itself.
LtStatus ForgeWrite(LtNat32, LtNat32, void *object, RlObjectStream *s)
{
    static int depth = 0;
    RlObjectType *outer = RlObjectTypeFind(0xF0001);
    void *none = nullptr;
    if (depth > 0 && g_forgery.self) {
        LtNat32 list = 0x23;
        return RlObjectWrite(outer, 2, &list, s) | RlObjectWrite(outer, kObject, &object, s) |
               RlObjectWrite(outer, kObject, &none, s);
    }
    if (depth > 0) {
        LtNat32 linear = 0x21;
        Matrix m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        m[12] = depth;
        return RlObjectWrite(outer, 2, &linear, s) | RlObjectWrite(outer, 19, m.data(), s);
    }
    LtStatus status = RlObjectWrite(outer, 2, &g_forgery.word, s);
    switch (g_forgery.word & 3) {
    case 1:
        return status | RlObjectWrite(outer, 19, g_forgery.matrix.data(), s);
    case 3: {
        ++depth;
        const int members = g_forgery.members + (g_forgery.self ? 1 : 0);
        LtTransform shared = LiTransformCreate();
        for (int i = 0; i < members; ++i) {
            LtTransform member = g_forgery.twice ? shared : LiTransformCreate();
            status |= RlObjectWrite(outer, kObject, &member, s);
            if (member != shared)
                LiTransformDestroy(member);
        }
        LiTransformDestroy(shared);
        --depth;
        return status | RlObjectWrite(outer, kObject, &none, s);
    }
    default:
        return status;
    }
}

TEST_F(TransformStreamTest, DamagedObjectsAnswerTwoAndLeaveTheIdentity)
{
    const Matrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Matrix singular = identity, notFinite = identity, projective = identity;
    singular[0] = 0;
    notFinite[5] = std::nan("");
    projective[3] = 0.5;
    struct Case
    {
        const char *name;
        Forgery forgery;
        LtStatus status;
        LtNat32 type; // of what was read
    } cases[] = {
        {"singular matrix", {0x21, singular, 0, false}, 2, 0},
        {"matrix not finite", {0x21, notFinite, 0, false}, 2, 0},
        {"identity with a word", {0x20, identity, 0, false}, 2, 0},
        {"list without members", {0x23, identity, 0, false}, 2, 0},
        {"list holding itself", {0x23, identity, 0, true}, 2, 0},
        {"list over the cap", {0x23, identity, kRlXformListSizeCap + 1, false}, 2, 0},
        // A level the matrix does not have is raised to the matrix's own.
        {"similarity claimed for a projective matrix", {0x21, projective, 0, false}, 0, 0x81},
        {"destroyed bit stored", {0x4021, identity, 0, false}, 0, 0x21},
        {"list of two", {0x23, identity, 2, false}, 0, 0x23},
    };
    ASSERT_NE(RlObjectTypeFind(0xF0001), nullptr);
    for (const Case &c : cases) {
        g_forgery = c.forgery;
        ASSERT_EQ(RlObjectTypeSetWriteFunc(0xF0001, ForgeWrite, nullptr), 0u);
        LtTransform any = LiTransformCreate();
        Bytes bytes = StreamWrite(any);
        LiTransformDestroy(any);
        RlObjectRegistryTerminate();
        ASSERT_EQ(RlTransformStreamStart(), 0u);
        Keep(bytes, std::string("damaged-") + std::to_string(&c - cases));
        LtStatus status = 1;
        LtTransform read = StreamRead(bytes, &status);
        EXPECT_EQ(status & ~kObjectSkipped, c.status) << c.name;
        ASSERT_NE(read, nullptr) << c.name;
        EXPECT_EQ(LiTransformGetType(read), c.type) << c.name;
        EXPECT_EQ(read->flags & kLiTransformDestroyed, 0u) << c.name;
        RlTransformRelease(read);
    }
    EXPECT_EQ(TransformRecordsInUse(0xF0001), 0) << "nothing read is left behind";
}

} // namespace

namespace
{

// A member the stream names again is held once more, by reference, whether
// the list is read or skipped over; releasing the list gives every record
// back.
TEST_F(TransformStreamTest, MembersNamedAgainAreSharedWithAReferenceEach)
{
    const Matrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    g_forgery = {0x23, identity, 3, false, true};
    ASSERT_EQ(RlObjectTypeSetWriteFunc(0xF0001, ForgeWrite, nullptr), 0u);
    LtTransform any = LiTransformCreate();
    Bytes bytes = StreamWrite(any);
    LiTransformDestroy(any);
    RlObjectRegistryTerminate();
    ASSERT_EQ(RlTransformStreamStart(), 0u);
    Keep(bytes, "shared-members");
    const int before = TransformRecordsInUse(0xF0001);

    LtStatus status = 1;
    LtTransform read = StreamRead(bytes, &status);
    ASSERT_EQ(status, 0u);
    ASSERT_EQ(MemberCount(read), 3);
    RlListNode *first = RlListChain(read);
    EXPECT_EQ(first->member, first->next->member);
    EXPECT_EQ(first->member, first->next->next->member);
    EXPECT_EQ(first->member->references, 3);
    EXPECT_EQ(TransformRecordsInUse(0xF0001), before + 2);
    RlTransformRelease(read);
    EXPECT_EQ(TransformRecordsInUse(0xF0001), before);

    // Skipped over: the stream adds no references then, the list takes its
    // own, and nothing is freed twice.
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamRead);
    RlObjectStreamSetMemory(s, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
    ASSERT_EQ(RlObjectStreamHeader(s), 0u);
    EXPECT_EQ(RlObjectStreamSkipToEnd(s), 0u);
    RlObjectStreamClose(s, false);
}

} // namespace

namespace
{

// A damaged stream whose innermost list member is numbered 0 fails to read
// it, and later names object 0 again while the stream skips to its end.
// Objects are numbered from 2, so 0 must be refused: filed under the number
// that means "not filed", the failed member's entry stayed and the skip
// handed out the record its list had already given back (a crash in the
// release of the second list). Read as the fuzz target reads it, the stream
// fails and leaves no record behind.
TEST_F(TransformStreamTest, AStreamNamingObjectZeroFailsAndGivesEveryRecordBack)
{
    std::ifstream in(std::string(ZURTKIT_SOURCE_DIR) +
                         "/src/lixform/fuzz/corpus/FuzzTransformStream/object-numbered-zero",
                     std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    const int before = TransformRecordsInUse(0xF0001);
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamRead);
    RlObjectStreamSetMemory(s, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
    ASSERT_EQ(RlObjectStreamHeader(s), 0u);
    LtTransform t = nullptr;
    EXPECT_EQ(LiDataObjectRead(kObject, &t, s) & 2, 2u);
    // The outermost transform stays, the identity, as for any damaged one.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(LiTransformGetType(t), 0u);
    RlObjectStreamSkipToEnd(s);
    RlObjectStreamClose(s, false);
    RlTransformRelease(t);
    EXPECT_EQ(TransformRecordsInUse(0xF0001), before);
}

} // namespace
