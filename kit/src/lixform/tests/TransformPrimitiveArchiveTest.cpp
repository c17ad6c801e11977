// The transform property of primitives through a real tagged archive
// behind the IO manager: the primitive's "Prim" record carries its
// transform through the property's archive hooks and reads back placing
// points as before; primitives sharing a transform share it again; a
// property without a transform reads back without one; a value of another
// kind where the transform goes fails the record and leaves nothing.
#include "../../lirlaio/tests/CallerStore.h"
#include "LcTagManager.h"
#include "TkXmlTextParser.h"
#include "TransformModuleFixture.h"
#include "ge_model.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "lirlaio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kPrimKind = 0x20001;

void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = i * 2654435761u + 7;
}

LtStatus SetControl(LtNat32 code, LtNat32 value)
{
    LtData d{};
    EXPECT_EQ(LiControlGet(code, &d), 0u);
    d.value.n32 = value;
    return LiControlSet(code, &d);
}

class TransformPrimitiveArchive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager, LiEntryGeometry})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(LiModuleIsInitialised(150, 0), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiCallBackSet(0x960002, reinterpret_cast<LtFunc>(StoreRead)), 0u);
        ASSERT_EQ(LiCallBackSet(0x960001, reinterpret_cast<LtFunc>(StoreWrite)), 0u);
        ASSERT_EQ(LiCallBackSet(0x960003, reinterpret_cast<LtFunc>(StoreSeek)), 0u);
        // Compressed pages, not enciphered ones, so that the same primitive
        // gives the same bytes.
        ASSERT_EQ(SetControl(0x960402, 2), 0u);
        ASSERT_EQ(RlObjectCallBackSet(0x700003, AsFunc(FixedSeeds)), 0u);
        // The IO manager sends every object to the archive.
        LtData mode{};
        mode.type = LtTypeEnum;
        mode.value.n32 = 3;
        ASSERT_EQ(LiControlSet(0x950001, &mode), 0u);
        ASSERT_EQ(TransformStep(5), 0u);
        ASSERT_EQ(TransformStep(10), 0u);
    }
    void TearDown() override
    {
        for (LtPrimitive p : made_)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        EXPECT_EQ(TransformRecordsInUse(0xF0001), 0) << "every reference given back";
        RlObjectCallBackSet(0x700003, nullptr);
        EXPECT_EQ(TransformStep(9), 0u);
        RlObjectRegistryTerminate();
        RlArchiveTagManagerDestroy();
        LiSystemTerminate();
    }

    LtPrimitive Keep(LtPrimitive p)
    {
        if (p)
            made_.push_back(p);
        return p;
    }
    // A mesh of one triangle.
    LtPrimitive Make()
    {
        LtPrimitive p =
            Keep(LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_MESH), LI_PRIM_TYPE_MESH));
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        const double corners[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        LtReference *ring = nullptr;
        std::vector<void *> v;
        for (const auto &corner : corners) {
            v.push_back(LiVertexCreate(p));
            EXPECT_NE(v.back(), nullptr);
            std::memcpy(RlModelDoubles(p, v.back(), LI_PROP_VERT_WORLD), corner, sizeof corner);
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v.back()));
        }
        // Each vertex joins after the entry.
        for (void *x : {v[0], v[2], v[1]})
            EXPECT_EQ(RlVertexRingInsert(p, x), 0u);
        void *polygon = LiPolygonCreate(p);
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        EXPECT_TRUE(RlModelSetLink(p, p->record, LI_PROP_PRIM_POLYS, polygon));
        EXPECT_EQ(LiPolygonResetProperty(p, polygon, LI_PROP_POLY_PLANE), 0u);
        return p;
    }

    static LtObject Object(LtPrimitive p)
    {
        LtObject object{};
        object.kind = kPrimKind;
        object.value.ptr = p;
        object.byPointer = 1;
        return object;
    }
    // One archive holding the primitives, in order.
    static Bytes Write(std::initializer_list<LtPrimitive> prims)
    {
        CallerStore store;
        EXPECT_EQ(LiObjectOpen(&store, 2), 0u);
        for (LtPrimitive p : prims) {
            LtObject object = Object(p);
            EXPECT_EQ(LiObjectWrite(&store, &object), 0u);
        }
        EXPECT_EQ(LiObjectClose(&store), 0u);
        return store.bytes;
    }
    // The primitives of the archive, up to its first other object.
    std::vector<LtPrimitive> Read(const Bytes &bytes)
    {
        CallerStore store;
        store.bytes = bytes;
        std::vector<LtPrimitive> out;
        EXPECT_EQ(LiObjectOpen(&store, 1), 0u);
        for (;;) {
            LtObject object{};
            if (LiObjectRead(&store, &object) != 0 || object.kind != kPrimKind)
                break;
            out.push_back(Keep(static_cast<LtPrimitive>(object.value.ptr)));
        }
        LiObjectClose(&store);
        return out;
    }

    static void UseText()
    {
        ASSERT_EQ(SetControl(0x960401, 1), 0u);
        for (LtNat32 code : {0x960001u, 0x960002u, 0x960003u})
            ASSERT_EQ(LiCallBackSet(code, nullptr), 0u);
        ASSERT_EQ(TkXmlParserInstall(), 0u);
    }
    static std::string TextWrite(LtPrimitive p)
    {
        FILE *stream = std::tmpfile();
        EXPECT_EQ(LiObjectOpen(stream, 2), 0u);
        LtObject object = Object(p);
        EXPECT_EQ(LiObjectWrite(stream, &object), 0u);
        EXPECT_EQ(LiObjectClose(stream), 0u);
        std::fflush(stream);
        std::string text(static_cast<size_t>(std::ftell(stream)), '\0');
        std::rewind(stream);
        EXPECT_EQ(std::fread(text.data(), 1, text.size(), stream), text.size());
        std::fclose(stream);
        return text;
    }
    // The read status and the first object of a text archive.
    LtStatus TextRead(const std::string &text, LtPrimitive *p, LtNat32 *kind)
    {
        FILE *stream = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), stream);
        std::rewind(stream);
        *p = nullptr;
        *kind = 0;
        LtStatus status = LiObjectOpen(stream, 1);
        if (status == 0) {
            LtObject object{};
            status = LiObjectRead(stream, &object);
            *kind = object.kind;
            if (status == 0 && object.kind == kPrimKind)
                *p = Keep(static_cast<LtPrimitive>(object.value.ptr));
            LiObjectClose(stream);
        }
        std::fclose(stream);
        return status;
    }

    // Keeps archives as seeds of the placed-primitive fuzz target when the
    // folder is named: binary in plain pages of 256 bytes, so that a
    // mutation reaches the records rather than the page codec.
    static const char *SeedDir() { return std::getenv("ZURTKIT_PLACED_PRIM_ARCHIVE_SEED_DIR"); }
    static void KeepSeed(std::initializer_list<LtPrimitive> prims, const std::string &name)
    {
        if (!SeedDir())
            return;
        ASSERT_EQ(SetControl(0x960402, 0), 0u);
        ASSERT_EQ(SetControl(0x960404, 8), 0u);
        const Bytes bytes = Write(prims);
        ASSERT_EQ(SetControl(0x960402, 2), 0u);
        std::ofstream(std::string(SeedDir()) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static void KeepTextSeed(std::string name, const std::string &text)
    {
        if (!SeedDir())
            return;
        std::replace(name.begin(), name.end(), ' ', '-');
        std::ofstream(std::string(SeedDir()) + "/text-" + name) << text;
    }

    // A quarter turn about z, then a move by (1, 2, 3).
    static LtTransform Placement()
    {
        LtTransform t = LiTransformCreate();
        const double axis[3] = {0, 0, 1}, v[3] = {1, 2, 3};
        EXPECT_EQ(LiTransformRotateAxis(t, nullptr, axis, 90), 0u);
        EXPECT_EQ(LiTransformTranslate(t, v), 0u);
        return t;
    }

private:
    std::vector<LtPrimitive> made_;
};

void ExpectPlacement(LtTransform t)
{
    ASSERT_NE(t, nullptr);
    const std::array<double, 3> moved = Moved(t, {1, 0, 0});
    EXPECT_NEAR(moved[0], 1, 1e-12);
    EXPECT_NEAR(moved[1], 3, 1e-12);
    EXPECT_NEAR(moved[2], 3, 1e-12);
}

TEST_F(TransformPrimitiveArchive, ThePrimitivesTransformComesBackAndWritesTheSameBytes)
{
    LtPrimitive p = Make();
    LtTransform t = Placement();
    ASSERT_EQ(LiPrimitiveSetTransform(p, t), 0u);
    LiTransformDestroy(t);
    KeepSeed({p}, "placed-triangle");
    const Bytes archive = Write({p});
    const std::vector<LtPrimitive> back = Read(archive);
    ASSERT_EQ(back.size(), 1u);
    LtTransform read = LiPrimitiveGetTransform(back[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, t);
    EXPECT_EQ(read->references, 1) << "the property's own";
    ExpectPlacement(read);
    EXPECT_EQ(LiPrimitiveGetFlags(back[0]), LiPrimitiveGetFlags(p));
    EXPECT_NE(LiPrimitiveGetFlags(back[0]) & 0x200, 0u) << "the flag of a primitive with a transform";
    EXPECT_EQ(Write({back[0]}), archive) << "written again, the same bytes";
}

// Two primitives of one archive that share a transform share the one
// read back, each holding a reference of its own.
TEST_F(TransformPrimitiveArchive, PrimitivesSharingATransformShareItAgain)
{
    LtPrimitive a = Make(), b = Make(), c = Make();
    LtTransform t = Placement(), other = Placement();
    ASSERT_EQ(LiPrimitiveSetTransform(a, t), 0u);
    ASSERT_EQ(LiPrimitiveSetTransform(b, t), 0u);
    ASSERT_EQ(LiPrimitiveSetTransform(c, other), 0u);
    LiTransformDestroy(t);
    LiTransformDestroy(other);
    KeepSeed({a, b, c}, "shared-placement");
    const std::vector<LtPrimitive> back = Read(Write({a, b, c}));
    ASSERT_EQ(back.size(), 3u);
    LtTransform ta = LiPrimitiveGetTransform(back[0]), tb = LiPrimitiveGetTransform(back[1]),
                tc = LiPrimitiveGetTransform(back[2]);
    ASSERT_NE(ta, nullptr);
    EXPECT_EQ(ta, tb);
    EXPECT_NE(ta, tc);
    EXPECT_EQ(ta->references, 2);
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->references, 1);
    ExpectPlacement(ta);
    ExpectPlacement(tc);
}

// A primitive whose layout keeps the property but holds no transform
// writes an empty value, which reads back as no transform.
TEST_F(TransformPrimitiveArchive, APropertyWithoutATransformReadsBackWithout)
{
    LtPrimitive p = Make();
    LtTransform t = Placement();
    ASSERT_EQ(LiPrimitiveSetTransform(p, t), 0u);
    ASSERT_EQ(LiPrimitiveSetTransform(p, nullptr), 0u);
    LiTransformDestroy(t);
    ASSERT_TRUE(RlModelStores(p, LI_PROP_PRIM_TRANSFORM));
    KeepSeed({p}, "no-placement");
    const std::vector<LtPrimitive> back = Read(Write({p}));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(RlModelStores(back[0], LI_PROP_PRIM_TRANSFORM));
    EXPECT_EQ(LiPrimitiveGetTransform(back[0]), nullptr);
    EXPECT_EQ(LiPrimitiveGetFlags(back[0]) & 0x200, 0u);
}

// Each case changes the transform's place in a text archive; the "Prim"
// record fails, so no primitive comes back (the first object is the end,
// kind 9) and no transform record is left behind.
TEST_F(TransformPrimitiveArchive, AnotherValueInTheTransformsPlaceFailsTheRecord)
{
    UseText();
    LtPrimitive p = Make();
    LtTransform t = Placement();
    ASSERT_EQ(LiPrimitiveSetTransform(p, t), 0u);
    LiTransformDestroy(t);
    const std::string text = TextWrite(p);
    KeepTextSeed("placed-triangle", text);
    const size_t open = text.find("<Transform\n"), close = text.find("</Transform>");
    ASSERT_NE(open, std::string::npos) << text;
    ASSERT_NE(close, std::string::npos) << text;
    const std::string transform = text.substr(open, close + std::strlen("</Transform>") - open);
    {
        LtPrimitive back = nullptr;
        LtNat32 kind = 0;
        ASSERT_EQ(TextRead(text, &back, &kind), 0u) << text;
        ASSERT_NE(back, nullptr) << text;
        ExpectPlacement(LiPrimitiveGetTransform(back));
    }
    const struct Case
    {
        const char *name;
        std::string to;
    } cases[] = {
        {"a string", "<LtString _group_id=\"0\">placement</LtString>"},
        {"a word array", "<LtNat32Array _group_id=\"0\">1 2 3</LtNat32Array>"},
        {"the transform twice", transform + transform},
    };
    for (const Case &k : cases) {
        std::string damaged = text;
        damaged.replace(open, transform.size(), k.to);
        KeepTextSeed(k.name, damaged);
        // The memory report counts any kit free list: 0x20001 is the
        // primitive pool.
        const int primitives = TransformRecordsInUse(0x20001), transforms = TransformRecordsInUse(0xF0001);
        ASSERT_GT(primitives, 0);
        LtPrimitive back = nullptr;
        LtNat32 kind = 0;
        EXPECT_EQ(TextRead(damaged, &back, &kind), 0u) << k.name;
        EXPECT_EQ(back, nullptr) << k.name << "\n" << damaged;
        EXPECT_EQ(kind, 9u) << k.name;
        EXPECT_EQ(TransformRecordsInUse(0x20001), primitives) << k.name << ": no primitive left behind";
        EXPECT_EQ(TransformRecordsInUse(0xF0001), transforms) << k.name << ": no transform left behind";
    }
}

} // namespace
