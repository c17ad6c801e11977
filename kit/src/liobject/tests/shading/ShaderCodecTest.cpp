// Shaders, materials and shader lists in object streams, over the real
// shader database, shading module, standard set, interfaces module (its
// placeholders) and pro shaders (the goniometric light and its emission
// sets): arguments that differ from their defaults stored and read back,
// shared shaders stored once, prototypes this side lacks or knows only in
// an older version read as placeholders that write back byte for byte, the
// class default written for a reader older than the prototype, embedded
// streams in both back ends, damaged counts refused. "tagged" is the
// test's own colour prototype, with arguments of every kind the codec
// treats apart; "satin" a reflectance with no older version.
#include "../../../lirlaio/tests/CallerStore.h"
#include "../../../lisesman/tests/images/ShadingSessionTest.h"
#include "../../../lisystem/tests/KitTestFixture.h"
#include "../../ob_vars.h"
#include "../ObjectStreamSupport.h"
#include "ViewCount.h"
#include "LcDataSourceMemory.h"
#include "LcObjectReader.h"
#include "LcObjectWriter.h"
#include "LcRootElement.h"
#include "LcTagIntShader.h"
#include "LcTagIntWrappers.h"
#include "LcValueRing.h"
#include "ShaderCount.h"
#include "ShaderNames.h"
#include "TestShaders.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "lishader.h"
#include "lishpro.h"
#include "si_slist.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The values of an emission set (planes by cones).
std::vector<double> SetValues(void *set)
{
    LtNat32 planes = 0, cones = 0, flags = 0;
    const double *p = nullptr, *c = nullptr, *v = nullptr;
    if (!set || LiEmissionSetEnquire(static_cast<RlEmissionSet *>(set), &planes, &p, &cones, &c, &v, &flags))
        return {};
    return std::vector<double>(v, v + planes * cones);
}

class ShaderCodec : public ShadingSessionTest
{
protected:
    std::vector<LtEntryFunc> Modules() const override
    {
        std::vector<LtEntryFunc> modules = ShadingSessionTest::Modules();
        modules.insert(modules.end() - 1, LiEntryProShaders);
        return modules;
    }
    void SetUp() override
    {
        m_live = KitShadersLive();
        ShadingSessionTest::SetUp();
        RecordDiagnostics();
        ASSERT_EQ(LiCallBackSet(0x950002, reinterpret_cast<LtFunc>(StoreWrite)), 0u);
        ASSERT_EQ(LiCallBackSet(0x950001, reinterpret_cast<LtFunc>(StoreRead)), 0u);
        ASSERT_EQ(LiCallBackSet(0x960003, reinterpret_cast<LtFunc>(StoreSeek)), 0u);
        SetMode(2);
        tagged = TestShaderDefine(0x50001, "tagged", 0x07040000,
                                  {{"count", LtTypeNat32, RlDataNat32(1, LtTypeNat32)},
                                   {"path", LtTypeString, RlDataText("")},
                                   {"hidden", LtTypeNat32, RlDataNat32(0, LtTypeNat32), 0x1 | 0x4}},
                                  {0x07000000, 0x07040000});
        ASSERT_NE(tagged, nullptr);
        // The reflectance class's default, the kit's "matte", reaches back to
        // the first version; "satin" has no older version.
        ASSERT_NE(TestShaderDefine(0x50002, "satin", 0x07040000,
                                   {{"count", LtTypeNat32, RlDataNat32(1, LtTypeNat32)}}),
                  nullptr);
    }
    void TearDown() override
    {
        ShadingSessionTest::TearDown();
        EXPECT_EQ(KitShadersLive(), m_live);
    }
    static void SetMode(LtNat32 mode)
    {
        LtData d{};
        d.type = LtTypeEnum;
        d.value.n32 = mode;
        ASSERT_EQ(LiControlSet(0x950001, &d), 0u);
    }
    static void SetControl(LtNat32 code, LtNat32 value, LtStatus expected = 0)
    {
        LtData d{};
        d.type = LtTypeBoolean;
        d.value.n32 = value;
        EXPECT_EQ(LiControlSet(code, &d), expected);
    }
    static void SetWriteVersion(LtNat32 version)
    {
        LtData d{};
        d.type = LtTypeEnum;
        d.value.n32 = version;
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
    }
    LtShaderPrototype tagged = nullptr;
    int m_live = 0;
};

LtShader ReadShaderFrom(Written &w)
{
    LtShader back = nullptr;
    EXPECT_EQ(LiDataObjectRead(30 | kObjectPointer, &back, w.reader), 0u);
    return back;
}

LtNat32 ArgumentCount(LtShader shader)
{
    Written w([&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(30 | kObjectPointer, &shader, s), 0u); });
    // Code, length and id words, then version, class and name objects, then
    // the count: a type-2 object's code word and value.
    size_t at = FirstObject() + 12 + 8 + 8 + 8 + 4 + ShaderPrototypeName(shader).size() + 1 + 4;
    const unsigned char *forward = RlObjectStreamForward(w.reader);
    unsigned char inverse[256];
    for (int i = 0; i < 256; ++i)
        inverse[forward[i]] = static_cast<unsigned char>(i);
    LtNat32 count = 0;
    for (int i = 0; i < 4; ++i)
        count = count << 8 | inverse[w.bytes[at + i]];
    return count;
}

TEST_F(ShaderCodec, ShaderWithDefaultArgumentsStoresCountZeroAndArgumentsRoundTrip)
{
    LtShader shader = LiShaderCreate(0x50001, "tagged");
    EXPECT_EQ(ArgumentCount(shader), 0u);
    LtData count = RlDataNat32(5, LtTypeNat32), path = RlDataText("C:\\maps\\wood.jpg"),
           hidden = RlDataNat32(9, LtTypeNat32);
    ASSERT_EQ(LiShaderSetArg(shader, "count", &count), 0u);
    ASSERT_EQ(LiShaderSetArg(shader, "path", &path), 0u);
    ASSERT_EQ(LiShaderSetArg(shader, "hidden", &hidden), 0u);
    // The argument flagged as never stored stays out.
    EXPECT_EQ(ArgumentCount(shader), 2u);
    Written w([&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(30 | kObjectPointer, &shader, s), 0u); });
    LtShader back = ReadShaderFrom(w);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(LiShaderGetShaderPrototype(back), tagged);
    LtData got{};
    ASSERT_EQ(LiShaderGetArg(back, "count", &got), 0u);
    EXPECT_EQ(got.value.n32, 5u);
    ASSERT_EQ(LiShaderGetArg(back, "path", &got), 0u);
    EXPECT_STREQ(got.value.str, "C:/maps/wood.jpg");
    ASSERT_EQ(LiShaderGetArg(back, "hidden", &got), 0u);
    EXPECT_EQ(got.value.n32, 0u);
    LiShaderDestroy(back);
    LiShaderDestroy(shader);
}

TEST_F(ShaderCodec, ShaderSharedByTwoMaterialsIsStoredOnce)
{
    LtShader shader = LiShaderCreate(0x50001, "tagged");
    LtData count = RlDataNat32(3, LtTypeNat32);
    LiShaderSetArg(shader, "count", &count);
    LtMaterial a = LiMaterialCreate(), b = LiMaterialCreate();
    ASSERT_EQ(LiMaterialSetShader(a, shader), 0u);
    ASSERT_EQ(LiMaterialSetShader(b, shader), 0u);
    LiShaderDestroy(shader);
    size_t once = 0, twice = 0;
    Written w([&](RlObjectStream *s) {
        EXPECT_EQ(LiDataObjectWrite(31 | kObjectPointer, &a, s), 0u);
        once = RlObjectStreamLength(s);
        EXPECT_EQ(LiDataObjectWrite(31 | kObjectPointer, &b, s), 0u);
        twice = RlObjectStreamLength(s) - once;
    });
    // The second material holds the shader's id only: as small as the first
    // without the shader's fields.
    EXPECT_LT(twice, once - FirstObject() - 40);
    LtMaterial ra = nullptr, rb = nullptr;
    ASSERT_EQ(LiDataObjectRead(31 | kObjectPointer, &ra, w.reader), 0u);
    ASSERT_EQ(LiDataObjectRead(31 | kObjectPointer, &rb, w.reader), 0u);
    ASSERT_NE(ra, nullptr);
    ASSERT_NE(ra, rb);
    LtShader sa = LiMaterialGetShader(ra, 0x50001), sb = LiMaterialGetShader(rb, 0x50001);
    ASSERT_NE(sa, nullptr);
    EXPECT_EQ(sa, sb);
    EXPECT_EQ(LiShaderIncrementReferenceCount(sa), 3u) << "two references";
    LiShaderDecrementReferenceCount(sa);
    // The reflectance is the "matte" a material of the shading module starts
    // with.
    EXPECT_EQ(ShaderPrototypeName(LiMaterialGetShader(ra, 0x50002)), "matte");
    LiMaterialDestroy(ra);
    LiMaterialDestroy(rb);
    LiMaterialDestroy(a);
    LiMaterialDestroy(b);
}

TEST_F(ShaderCodec, UnknownPrototypeReadsAsPlaceholderAndWritesBackByteForByte)
{
    LtShaderPrototype rare = TestShaderDefine(
        0x50002, "rare", 0x07040000,
        {{"gloss", LtTypeFloat, RlDataNat32(0, LtTypeFloat)}, {"tag", LtTypeString, RlDataText("")}});
    LtShader shader = LiShaderCreate(0x50002, "rare");
    LtData gloss{};
    gloss.type = LtTypeFloat;
    gloss.value.d = 0.75;
    LtData tag = RlDataText("brushed");
    LiShaderSetArg(shader, "gloss", &gloss);
    LiShaderSetArg(shader, "tag", &tag);
    Written first(
        [&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(30 | kObjectPointer, &shader, s), 0u); });
    LiShaderDestroy(shader);
    // This side loses the prototype.
    ASSERT_EQ(LiShaderPrototypeUnregister(rare), 0u);
    LiShaderPrototypeDestroyInstance(rare);
    // Without substitution the shader cannot be read.
    LtShader back = nullptr;
    // The read fails; the stream's read status keeps the missing shader's
    // status with the skip of its arguments.
    EXPECT_EQ(LiDataObjectRead(30 | kObjectPointer, &back, first.reader), 2u);
    EXPECT_EQ(RlObjectStreamReadStatus(first.reader), 0x20000002u);
    EXPECT_EQ(back, nullptr);
    first.Open();
    // With it (the database holds the interfaces module's "unknown"
    // shaders), a placeholder.
    SetControl(0x700009, 1);
    back = ReadShaderFrom(first);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ShaderPrototypeName(back), "unknown");
    EXPECT_EQ(ShaderPlaceholder(back).name, "rare");
    Written again(
        [&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(30 | kObjectPointer, &back, s), 0u); });
    // The seeds are fixed through the hook, so the streams compare whole.
    EXPECT_EQ(again.bytes, first.bytes);
    LiShaderDestroy(back);
}

TEST_F(ShaderCodec, PrototypeVersionNewerThanKnownReadsAsPlaceholder)
{
    LtShader shader = LiShaderCreate(0x50001, "tagged");
    LtData count = RlDataNat32(4, LtTypeNat32);
    ASSERT_EQ(LiShaderSetArg(shader, "count", &count), 0u);
    const LtData newer = RlDataNat32(0x07040301, LtTypeEnum), known = RlDataNat32(0x07040000, LtTypeEnum);
    ASSERT_EQ(LiShaderPrototypeSetArg(tagged, "RLD:version", nullptr, &newer), 0u);
    // Written for a reader at least as new.
    SetWriteVersion(0x07050000);
    Written w([&](RlObjectStream *s) {
        s->writeVersion = 0x07050000;
        EXPECT_EQ(LiDataObjectWrite(30 | kObjectPointer, &shader, s), 0u);
    });
    ASSERT_EQ(LiShaderPrototypeSetArg(tagged, "RLD:version", nullptr, &known), 0u);
    LtShader back = ReadShaderFrom(w);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ShaderPrototypeName(back), "unknown");
    EXPECT_EQ(ShaderPlaceholder(back).version, 0x07040301u);
    LtData got{};
    ASSERT_EQ(RlShaderUnknownGetArg(back, "count", &got), 0u);
    EXPECT_EQ(got.value.n32, 4u);
    // The prototype's version was put back after reading.
    EXPECT_EQ(ShaderPrototypeVersion(tagged), 0x07040000u);
    LiShaderDestroy(back);
    LiShaderDestroy(shader);
}

TEST_F(ShaderCodec, OlderWriteVersionWritesACopyOrTheClassDefault)
{
    struct Case
    {
        LtNat32 writeVersion;
        const char *prototype;
        LtNat32 storedVersion;
    };
    // "tagged" reaches back to 0x07000000: the copy is written under its
    // interface in force at the write version, 0x07000000; "satin" has no
    // older version and is written as the class's default, "matte", under
    // the first version.
    for (const Case &c : {Case{0x07020300, "tagged", 0x07000000}, Case{0x07020300, "satin", 0x05060300}}) {
        SCOPED_TRACE(c.prototype);
        LtShader shader =
            LiShaderCreate(c.prototype == std::string("tagged") ? 0x50001 : 0x50002, c.prototype);
        Written w([&](RlObjectStream *s) {
            s->writeVersion = c.writeVersion;
            EXPECT_EQ(LiDataObjectWrite(30 | kObjectPointer, &shader, s), 0u);
        });
        // The stored prototype version follows the object's code, length
        // and id words and its own code word.
        const unsigned char *forward = RlObjectStreamForward(w.reader);
        unsigned char inverse[256];
        for (int i = 0; i < 256; ++i)
            inverse[forward[i]] = static_cast<unsigned char>(i);
        LtNat32 stored = 0;
        for (int i = 0; i < 4; ++i)
            stored = stored << 8 | inverse[w.bytes[FirstObject() + 16 + i]];
        EXPECT_EQ(stored, c.storedVersion);
        LtShader back = ReadShaderFrom(w);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(ShaderPrototypeName(back), std::string(c.prototype) == "satin" ? "matte" : "tagged");
        LiShaderDestroy(back);
        LiShaderDestroy(shader);
    }
    EXPECT_EQ(ShaderPrototypeVersion(tagged), 0x07040000u);
}

TEST_F(ShaderCodec, GoniometricDataArgumentCarriesItsEmissionSet)
{
    LtShader shader = LiShaderCreate(0x50008, "goniometric");
    ASSERT_NE(shader, nullptr);
    // One plane of three cones: the pro module's sets need at least three
    // cones in a single plane.
    void *set = MakeSet({0}, {0, 45, 90}, {5, 6, 7}, 0);
    ASSERT_NE(set, nullptr);
    LtData data{};
    data.type = LtTypeGenericPtr;
    data.value.ptr = set;
    ASSERT_EQ(LiShaderSetArg(shader, "data", &data), 0u);
    Written w([&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(30 | kObjectPointer, &shader, s), 0u); });
    LtShader back = ReadShaderFrom(w);
    ASSERT_NE(back, nullptr);
    LtData got{};
    ASSERT_EQ(LiShaderGetArg(back, "data", &got), 0u);
    ASSERT_NE(got.value.ptr, nullptr);
    EXPECT_NE(got.value.ptr, set);
    EXPECT_EQ(SetValues(got.value.ptr), (std::vector<double>{5, 6, 7}));
    DestroySet(got.value.ptr);
    LiShaderDestroy(back);
    LiShaderDestroy(shader);
    DestroySet(set);
}

// A shader embedded in an archive as an object stream ("EmbeddedLOB") is
// read back as a value of the "Shader" tag.
TEST_F(ShaderCodec, EmbeddedObjectStreamOfAShaderReadsAsTheShaderTag)
{
    LtShader shader = LiShaderCreate(0x50001, "tagged");
    LtData count = RlDataNat32(7, LtTypeNat32);
    LiShaderSetArg(shader, "count", &count);
    RlArchiveEmbeddedObject record{30, 0, shader};
    auto *out = new LcDataSourceMemory;
    {
        LcObjectWriter writer;
        ASSERT_EQ(writer.Start(out, RlArchiveBinaryOptions{}), 0u);
        ASSERT_EQ(writer.BeginRoot(), 0u);
        EXPECT_EQ(writer.Write(&record, 34), 0u);
        ASSERT_EQ(writer.EndRoot(), 0u);
    }
    auto *in = new LcDataSourceMemory;
    in->Buffer()->Write(out->Buffer()->Data(), out->Buffer()->Length());
    out->Release();
    LcObjectReader reader;
    ASSERT_EQ(reader.Start(in), 0u);
    EXPECT_EQ(reader.Run(nullptr), 0u);
    RlArchiveValue result = reader.TakeResult();
    reader.Stop();
    in->Release();
    auto *root = static_cast<LcRootElement *>(result.value);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->Count(), 1u);
    RlArchiveValue value = root->Next();
    EXPECT_EQ(value.code, 64);
    ASSERT_NE(value.value, nullptr);
    auto back = static_cast<LtShader>(value.value);
    EXPECT_NE(back, shader);
    LtData got{};
    ASSERT_EQ(LiShaderGetArg(back, "count", &got), 0u);
    EXPECT_EQ(got.value.n32, 7u);
    LcValueRing::FreeValue(value);
    LcValueRing::FreeValue(result);
    LiShaderDestroy(shader);
}

// An embedded object stream borrows the IO manager's byte callbacks while
// it is written and read, and gives each back end its own back, also when
// the archive's differ from the object stream's.
TEST_F(ShaderCodec, EmbeddedObjectStreamsGiveEachBackEndItsByteCallbacksBack)
{
    struct Marker
    {
        static LtStatus Read(void *, LtNat32, void *) { return 2; }
        static LtStatus Write(const void *, LtNat32, void *) { return 2; }
    };
    const LtFunc streamRead = LiCallBackGet(0x700002), streamWrite = LiCallBackGet(0x700001);
    const LtFunc archiveRead = reinterpret_cast<LtFunc>(Marker::Read);
    const LtFunc archiveWrite = reinterpret_cast<LtFunc>(Marker::Write);
    ASSERT_EQ(LiCallBackSet(0x960002, archiveRead), 0u);
    ASSERT_EQ(LiCallBackSet(0x960001, archiveWrite), 0u);
    LtShader shader = LiShaderCreate(0x50001, "tagged");
    RlArchiveEmbeddedObject record{30, 0, shader};
    auto *out = new LcDataSourceMemory;
    {
        LcObjectWriter writer;
        ASSERT_EQ(writer.Start(out, RlArchiveBinaryOptions{}), 0u);
        ASSERT_EQ(writer.BeginRoot(), 0u);
        EXPECT_EQ(writer.Write(&record, 34), 0u);
        ASSERT_EQ(writer.EndRoot(), 0u);
    }
    EXPECT_EQ(LiCallBackGet(0x960001), archiveWrite) << "after writing";
    EXPECT_EQ(LiCallBackGet(0x700001), streamWrite);
    auto *in = new LcDataSourceMemory;
    in->Buffer()->Write(out->Buffer()->Data(), out->Buffer()->Length());
    out->Release();
    LcObjectReader reader;
    ASSERT_EQ(reader.Start(in), 0u);
    EXPECT_EQ(reader.Run(nullptr), 0u);
    RlArchiveValue result = reader.TakeResult();
    reader.Stop();
    in->Release();
    EXPECT_EQ(LiCallBackGet(0x960002), archiveRead) << "after reading";
    EXPECT_EQ(LiCallBackGet(0x700002), streamRead);
    auto *root = static_cast<LcRootElement *>(result.value);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->Count(), 1u);
    RlArchiveValue value = root->Next();
    EXPECT_EQ(value.code, 64);
    LcValueRing::FreeValue(value);
    LcValueRing::FreeValue(result);
    LiShaderDestroy(shader);
    ASSERT_EQ(LiCallBackSet(0x960002, nullptr), 0u);
    ASSERT_EQ(LiCallBackSet(0x960001, nullptr), 0u);
}

// The same records written through the IO manager to either back end read
// back alike.
TEST_F(ShaderCodec, RecordsRoundTripInBothBackEnds)
{
    LtShader shader = LiShaderCreate(0x50001, "tagged");
    LtData count = RlDataNat32(11, LtTypeNat32);
    LiShaderSetArg(shader, "count", &count);
    LtMaterial material = LiMaterialCreate();
    LiMaterialSetShader(material, shader);
    LtView view = LiViewCreate();
    ASSERT_EQ(ViewSetFrom(view, {0, 0, 9}), 0u);
    ASSERT_EQ(ViewSetWidth(view, 77), 0u);
    std::vector<LtObject> records;
    LtObject word = Record(2);
    word.value.n32 = 0xC0DE;
    records.push_back(word);
    LtObject text = Record(6);
    text.value.str = "both back ends";
    records.push_back(text);
    for (auto [kind, object] : {std::pair<LtNat32, void *>{30, shader}, {31, material}, {32, view}}) {
        LtObject o = Record(kind);
        o.value.ptr = object;
        o.byPointer = 1;
        records.push_back(o);
    }
    // Values held in the record itself: a vector, bounds, a double point
    // and a matrix.
    for (auto [kind, reals] : {std::pair<LtNat32, int>{10, 3}, {13, 6}, {15, 3}, {19, 16}}) {
        LtObject o = Record(kind);
        for (int i = 0; i < reals; ++i)
            o.value.reals[i] = 0.5 * i + kind;
        records.push_back(o);
    }
    for (LtNat32 mode : {2u, 3u}) {
        SCOPED_TRACE(mode);
        SetMode(mode);
        CallerStore store = WriteRecords(records);
        EXPECT_EQ(std::string(store.bytes.begin(), store.bytes.begin() + 4), mode == 2 ? "LiOb" : "LiRL");
        ASSERT_EQ(LiObjectOpen(&store, 1), 0u);
        std::vector<LtObject> back(records.size());
        for (LtObject &o : back)
            ASSERT_EQ(LiObjectRead(&store, &o), 0u);
        EXPECT_EQ(LiObjectClose(&store), 0u);
        EXPECT_EQ(back[0].value.n32, 0xC0DEu);
        EXPECT_STREQ(back[1].value.str, "both back ends");
        auto readShader = static_cast<LtShader>(back[2].value.ptr);
        ASSERT_NE(readShader, nullptr);
        LtData got{};
        ASSERT_EQ(LiShaderGetArg(readShader, "count", &got), 0u);
        EXPECT_EQ(got.value.n32, 11u);
        auto readMaterial = static_cast<LtMaterial>(back[3].value.ptr);
        ASSERT_NE(readMaterial, nullptr);
        ASSERT_NE(LiMaterialGetShader(readMaterial, 0x50001), nullptr);
        ASSERT_EQ(LiShaderGetArg(LiMaterialGetShader(readMaterial, 0x50001), "count", &got), 0u);
        EXPECT_EQ(got.value.n32, 11u);
        auto readView = static_cast<LtView>(back[4].value.ptr);
        ASSERT_NE(readView, nullptr);
        EXPECT_EQ(ViewFrom(readView)[2], 9);
        EXPECT_EQ(ViewWidth(readView), 77u);
        for (size_t i = 5; i < records.size(); ++i) {
            EXPECT_EQ(back[i].kind, records[i].kind);
            EXPECT_EQ(back[i].byPointer, 0u);
            EXPECT_EQ(std::memcmp(back[i].value.reals, records[i].value.reals, sizeof records[i].value.reals),
                      0)
                << records[i].kind;
        }
        for (int i : {1, 2, 3, 4})
            if (LtFunc f = LiObjectGetFunc(back[size_t(i)].kind, 4))
                reinterpret_cast<void (*)(void *)>(f)(back[size_t(i)].value.ptr);
    }
    LiViewDestroy(view);
    LiMaterialDestroy(material);
    LiShaderDestroy(shader);
}

TEST_F(ShaderCodec, ShaderListKeepsItsShadersInOrder)
{
    LtShaderReference *list = nullptr;
    for (LtNat32 n : {3u, 1u, 2u}) {
        LtShader shader = LiShaderCreate(0x50001, "tagged");
        LtData count = RlDataNat32(n, LtTypeNat32);
        LiShaderSetArg(shader, "count", &count);
        list = LiShaderReferenceAppend(list, LiShaderReferenceCreate(shader));
    }
    // An entry without a shader is not stored.
    list = LiShaderReferenceAppend(list, LiShaderReferenceCreate(nullptr));
    LtShaderReference *none = nullptr;
    Written w([&](RlObjectStream *s) {
        EXPECT_EQ(LiDataObjectWrite(34, &list, s), 0u);
        EXPECT_EQ(LiDataObjectWrite(34, &none, s), 0u);
    });
    LtShaderReference *back = nullptr;
    ASSERT_EQ(LiDataObjectRead(34, &back, w.reader), 0u);
    // The ring is known by its last node: the shaders run from the node
    // after it.
    std::vector<LtNat32> counts;
    for (LtShaderReference *node = back ? back->next : nullptr; node; node = node->next) {
        LtData got{};
        EXPECT_EQ(LiShaderGetArg(node->shader, "count", &got), 0u);
        counts.push_back(got.value.n32);
        if (node == back)
            break;
    }
    EXPECT_EQ(counts, (std::vector<LtNat32>{3, 1, 2}));
    LtShaderReference *empty = reinterpret_cast<LtShaderReference *>(1);
    ASSERT_EQ(LiDataObjectRead(34, &empty, w.reader), 0u);
    EXPECT_EQ(empty, nullptr);
    LiShaderReferenceDestroy(back, 1);
    LiShaderReferenceDestroy(list, 1);
}

// A shader stored by value is handed out by LiDataObjectReadAny as the
// shader itself, not as memory holding it.
TEST_F(ShaderCodec, ShaderByValueReadsAsTheShaderItself)
{
    LtShader shader = LiShaderCreate(0x50001, "tagged");
    LtData count = RlDataNat32(6, LtTypeNat32);
    LiShaderSetArg(shader, "count", &count);
    Written w([&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(30, shader, s), 0u); });
    LtNat32 code = 0;
    void *object = nullptr;
    ASSERT_EQ(LiDataObjectReadAny(&code, &object, w.reader), 0u);
    EXPECT_EQ(code, 30u);
    ASSERT_NE(object, nullptr);
    LtData got{};
    ASSERT_EQ(LiShaderGetArg(static_cast<LtShader>(object), "count", &got), 0u);
    EXPECT_EQ(got.value.n32, 6u);
    LiShaderDestroy(static_cast<LtShader>(object));
    LiShaderDestroy(shader);
}

// The form of later writers: a mask word, then bare values of the
// arguments whose mask bit is clear.
LtStatus WriteMaskForm(LtNat32, LtNat32, void *, RlObjectStream *s)
{
    RlObjectType *outer = RlObjectTypeFind(30);
    LtNat32 version = 0x07040000, shaderClass = 0x50001, count = 4, mask = 4, word = 17;
    const char *name = "mixed";
    // In the prototype's order: count (bit 1, clear: stored), gloss (bit 2,
    // clear: stored), hidden (never stored, no bit), path (bit 4, set: its
    // default).
    return RlObjectWrite(outer, 2, &version, s) | RlObjectWrite(outer, 2, &shaderClass, s) |
           RlObjectWrite(outer, 6, &name, s) | RlObjectWrite(outer, 2, &count, s) |
           RlObjectWrite(outer, 2, &mask, s) | RlObjectStreamWriteInt32(word, s) |
           // 0.625 as an 8-byte real, most significant word first.
           RlObjectStreamWriteInt32(0x3FE40000u, s) | RlObjectStreamWriteInt32(0, s);
}

TEST_F(ShaderCodec, MaskFormOfLaterWritersIsRead)
{
    TestShaderDefine(0x50001, "mixed", 0x07040000,
                     {{"count", LtTypeNat32, RlDataNat32(1, LtTypeNat32)},
                      {"path", LtTypeString, RlDataText("default")},
                      {"hidden", LtTypeNat32, RlDataNat32(0, LtTypeNat32), 0x1 | 0x4},
                      {"gloss", LtTypeFloat, RlDataNat32(0, LtTypeFloat)}});
    LtShader shader = LiShaderCreate(0x50001, "mixed");
    ASSERT_EQ(LiObjectSetVersion(30, 3), 0u);
    ASSERT_EQ(RlObjectTypeSetWriteFunc(30, WriteMaskForm, nullptr), 0u);
    Written w([&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(30 | kObjectPointer, &shader, s), 0u); });
    LtShader back = nullptr;
    ASSERT_EQ(LiDataObjectRead(30 | kObjectPointer, &back, w.reader), 0u);
    ASSERT_NE(back, nullptr);
    LtData got{};
    ASSERT_EQ(LiShaderGetArg(back, "count", &got), 0u);
    EXPECT_EQ(got.value.n32, 17u);
    ASSERT_EQ(LiShaderGetArg(back, "gloss", &got), 0u);
    EXPECT_EQ(got.value.d, 0.625);
    ASSERT_EQ(LiShaderGetArg(back, "path", &got), 0u);
    EXPECT_STREQ(got.value.str, "default");
    LiShaderDestroy(back);
    LiShaderDestroy(shader);
}

TEST_F(ShaderCodec, DamagedArgumentCountIsRefused)
{
    LtShader shader = LiShaderCreate(0x50001, "tagged");
    LtData count = RlDataNat32(5, LtTypeNat32);
    LiShaderSetArg(shader, "count", &count);
    Written w([&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(30 | kObjectPointer, &shader, s), 0u); });
    size_t at = FirstObject() + 12 + 8 + 8 + 8 + 4 + 6 + 4;
    for (LtNat32 claimed : {0x10000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(claimed);
        ByteVector damaged = WithWord(w, at, claimed);
        LtShader back = nullptr;
        EXPECT_EQ(ReadFrom(damaged, 30 | kObjectPointer, &back), 2u);
        EXPECT_EQ(back, nullptr);
    }
    LiShaderDestroy(shader);
}

TEST_F(ShaderCodec, ColourArgumentCarriesItsBoundShaderWhenAskedFor)
{
    LtData noShader{};
    noShader.type = LtTypeShader;
    LtData grey{};
    grey.type = LtTypeColour;
    grey.value.v[0] = grey.value.v[1] = grey.value.v[2] = 0.5;
    ASSERT_NE(TestShaderDefine(0x50001, "layered", 0x07040000,
                               {{"colour", LtTypeColour, grey}, {"colour shader", LtTypeShader, noShader}}),
              nullptr);
    LtShader inner = LiShaderCreate(0x50001, "tagged");
    LtData count = RlDataNat32(7, LtTypeNat32);
    ASSERT_EQ(LiShaderSetArg(inner, "count", &count), 0u);
    LtShader shader = LiShaderCreate(0x50001, "layered");
    LtData colour = grey, held = noShader;
    colour.value.v[0] = 0.25;
    colour.value.v[2] = 0.75;
    held.value.ptr = inner;
    ASSERT_EQ(LiShaderSetArg(shader, "colour", &colour), 0u);
    ASSERT_EQ(LiShaderSetArg(shader, "colour shader", &held), 0u);
    // Bit 2 adds the bound shader after the colour, bit 1 lets a kind-52
    // value hold its shader; the binding travels only with both.
    struct Case
    {
        LtNat32 bits;
        bool carried;
        size_t extra; // bytes after the colour beyond the bits-0 stream
    };
    size_t plainLength = 0;
    for (const Case &c : {Case{0, false, 0}, Case{1, false, 0}, Case{2, false, 1}, Case{3, true, 1}}) {
        SCOPED_TRACE(c.bits);
        LtData bits = RlDataNat32(c.bits, LtTypeBitfield);
        ASSERT_EQ(LiControlSet(0x70000A, &bits), 0u);
        Written w(
            [&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(30 | kObjectPointer, &shader, s), 0u); });
        if (c.bits == 0)
            plainLength = w.bytes.size();
        else if (!c.extra)
            EXPECT_EQ(w.bytes.size(), plainLength) << "nothing follows the colour";
        else
            EXPECT_GT(w.bytes.size(), plainLength);
        LtShader back = ReadShaderFrom(w);
        ASSERT_NE(back, nullptr);
        LtData got{};
        ASSERT_EQ(LiShaderGetArg(back, "colour", &got), 0u);
        EXPECT_EQ(got.type, LtTypeColour);
        EXPECT_EQ(std::memcmp(got.value.v, colour.value.v, 3 * sizeof(double)), 0);
        ASSERT_EQ(LiShaderGetArg(back, "colour shader", &got), 0u);
        EXPECT_EQ(got.type, LtTypeShader);
        if (c.carried) {
            auto *bound = static_cast<LtShader>(got.value.ptr);
            ASSERT_NE(bound, nullptr);
            EXPECT_NE(bound, inner);
            LtNat32 difference = 1;
            ASSERT_EQ(LiShaderCompare(bound, inner, &difference, nullptr), 0u);
            EXPECT_EQ(difference, 0u);
            LtData boundCount{};
            ASSERT_EQ(LiShaderGetArg(bound, "count", &boundCount), 0u);
            EXPECT_EQ(boundCount.value.n32, 7u);
            // The shader read holds the reference the read gave.
            LiShaderDestroy(bound);
        } else {
            EXPECT_EQ(got.value.ptr, nullptr);
        }
        LiShaderDestroy(back);
    }
    // A colour at its default is stored all the same for its bound shader.
    LtShader onDefault = LiShaderCreate(0x50001, "layered");
    ASSERT_EQ(LiShaderSetArg(onDefault, "colour shader", &held), 0u);
    Written w(
        [&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(30 | kObjectPointer, &onDefault, s), 0u); });
    LtShader back = ReadShaderFrom(w);
    ASSERT_NE(back, nullptr);
    LtData got{};
    ASSERT_EQ(LiShaderGetArg(back, "colour shader", &got), 0u);
    ASSERT_NE(got.value.ptr, nullptr);
    LtNat32 difference = 1;
    ASSERT_EQ(LiShaderCompare(static_cast<LtShader>(got.value.ptr), inner, &difference, nullptr), 0u);
    EXPECT_EQ(difference, 0u);
    LiShaderDestroy(static_cast<LtShader>(got.value.ptr));
    LiShaderDestroy(back);
    LiShaderDestroy(onDefault);
    LiShaderDestroy(shader);
    LiShaderDestroy(inner);
}

// Gives an argument of a defined prototype one range of reals, both bounds
// present, as a shader library's constructor does.
void BoundArgument(LtShaderPrototype prototype, const char *name, double lower, double upper)
{
    RlParameter *parameter = LiShaderArgFindFromName(prototype, name);
    ASSERT_NE(parameter, nullptr);
    RlParamConstraint *range =
        LiParamConstraintCreate(LtTypeFloat, LiTypeGetDefaultConstraintType(LtTypeFloat));
    ASSERT_NE(range, nullptr);
    auto *bounds = static_cast<double *>(LiAllocate(2 * sizeof(double)));
    auto *present = static_cast<LtBoolean *>(LiAllocate(2 * sizeof(LtBoolean)));
    bounds[0] = lower;
    bounds[1] = upper;
    present[0] = present[1] = 1;
    LtData count = RlDataNat32(1, LtTypeNat32), pairs = RlDataPointer(bounds), flags = RlDataPointer(present);
    flags.type = 17;
    const LtData *items[] = {&count, &pairs, &flags, nullptr};
    ASSERT_EQ(LiParamConstraintModify(range, items), 0u);
    LtData constraint = RlDataPointer(range);
    ASSERT_EQ(LiParameterOverride(parameter, 4, &constraint), 0u);
}

TEST_F(ShaderCodec, RealsWithinRoundingOfABoundReadAsTheBound)
{
    LtShaderPrototype bounded = TestShaderDefine(0x50001, "bounded", 0x07040000,
                                                 {{"gloss", LtTypeFloat, RlDataReal(0.5, LtTypeFloat)},
                                                  {"free", LtTypeFloat, RlDataReal(0.5, LtTypeFloat)}});
    ASSERT_NE(bounded, nullptr);
    // A value within (|bound| + |value| + 1) x 1e-6 of a bound (1.5e-6 at
    // 0.25, 2.5e-6 at 0.75) is read as the bound. One farther off is read as
    // stored: inside the range it is kept, outside it the range refuses it
    // and the argument keeps its default.
    struct Case
    {
        double stored, read;
    };
    const Case cases[] = {
        {0.25 - 1e-6, 0.25}, {0.25 + 1e-6, 0.25},        {0.75 - 2e-6, 0.75},
        {0.75 + 2e-6, 0.75}, {0.25 + 2e-6, 0.25 + 2e-6}, {0.75 - 3e-6, 0.75 - 3e-6},
        {0.25 - 2e-6, 0.5},  {0.75 + 3e-6, 0.5},         {0.5, 0.5},
    };
    std::vector<LtShader> shaders;
    for (const Case &c : cases) {
        LtShader shader = LiShaderCreate(0x50001, "bounded");
        LtData value = RlDataReal(c.stored, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(shader, "gloss", &value), 0u);
        ASSERT_EQ(LiShaderSetArg(shader, "free", &value), 0u);
        shaders.push_back(shader);
    }
    // Bounded after the values are set, so that those outside are kept.
    BoundArgument(bounded, "gloss", 0.25, 0.75);
    LtData kind{};
    ASSERT_EQ(LiShaderParameterEnquire(shaders[0], "gloss", 0x9B0001, &kind), 0u);
    ASSERT_EQ(kind.value.n32, 1u);
    Written w([&](RlObjectStream *s) {
        for (LtShader &shader : shaders)
            EXPECT_EQ(LiDataObjectWrite(30 | kObjectPointer, &shader, s), 0u);
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        LtShader back = nullptr;
        EXPECT_EQ(LiDataObjectRead(30 | kObjectPointer, &back, w.reader), 0u);
        ASSERT_NE(back, nullptr);
        LtData gloss{}, free{};
        ASSERT_EQ(LiShaderGetArg(back, "gloss", &gloss), 0u);
        ASSERT_EQ(LiShaderGetArg(back, "free", &free), 0u);
        EXPECT_EQ(gloss.value.d, c.read);
        // An unbounded argument keeps what was stored.
        EXPECT_EQ(free.value.d, c.stored);
        LiShaderDestroy(back);
    }
    // A shader read as a placeholder keeps the stored value as it is.
    const LtData newer = RlDataNat32(0x07040301, LtTypeEnum), known = RlDataNat32(0x07040000, LtTypeEnum);
    ASSERT_EQ(LiShaderPrototypeSetArg(bounded, "RLD:version", nullptr, &newer), 0u);
    SetWriteVersion(0x07050000);
    Written late([&](RlObjectStream *s) {
        s->writeVersion = 0x07050000;
        EXPECT_EQ(LiDataObjectWrite(30 | kObjectPointer, &shaders[0], s), 0u);
    });
    ASSERT_EQ(LiShaderPrototypeSetArg(bounded, "RLD:version", nullptr, &known), 0u);
    LtShader placeholder = ReadShaderFrom(late);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(ShaderPrototypeName(placeholder), "unknown");
    LtData kept{};
    ASSERT_EQ(RlShaderUnknownGetArg(placeholder, "gloss", &kept), 0u);
    EXPECT_EQ(kept.value.d, cases[0].stored);
    LiShaderDestroy(placeholder);
    for (LtShader shader : shaders)
        LiShaderDestroy(shader);
}

} // namespace
