// The shader tags: shaders and materials of the shader database written as
// "Shader" and "Material" elements come back with their arguments; only
// arguments that differ from their defaults are written; archived versions
// newer than this program, and prototypes it lacks, give placeholders that
// keep every argument and write back byte for byte. The kit runs with the
// real shading module and standard set (the materials, "matte", the "none"
// shaders and the placeholders are theirs); "tagged" is the test's own
// colour prototype, with arguments of every kind the writer treats apart.
#include "../../../licrypto/tests/CryptoTestSupport.h"
#include "ShaderCount.h"
#include "ShaderNames.h"
#include "../../../lisesman/tests/images/ShadingSessionTest.h"
#include "TestShaders.h"
#include "lishader.h"
#include "LcBinCodec.h"
#include "LcDataSourceMemory.h"
#include "LcElementFrame.h"
#include "LcObjectReader.h"
#include "LcObjectWriter.h"
#include "LcPager.h"
#include "LcRootElement.h"
#include "LcTagAttrValue.h"
#include "LcTagAttributes.h"
#include "LcTagIntShader.h"
#include "LcTagManager.h"
#include "LcWriter.h"
#include "lirlaio.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

class ShaderTags : public ShadingSessionTest
{
protected:
    void SetUp() override
    {
        m_live = KitShadersLive();
        ShadingSessionTest::SetUp();
        RecordDiagnostics();
        ASSERT_NE(RlArchiveTagManagerGet(), nullptr);
        tagged = TestShaderDefine(0x50001, "tagged", 0x07040000,
                                  {{"count", LtTypeNat32, RlDataNat32(1, LtTypeNat32)},
                                   {"label", LtTypeString, RlDataText("")},
                                   {"path", LtTypeString, RlDataText("")},
                                   {"stamp", LtTypeNat32, RlDataNat32(0, LtTypeNat32), 0x1 | 0x40},
                                   {"hidden", LtTypeNat32, RlDataNat32(0, LtTypeNat32), 0x1 | 0x4}},
                                  {0x05060300, 0x07040000});
        ASSERT_NE(tagged, nullptr);
    }
    void TearDown() override
    {
        ShadingSessionTest::TearDown();
        EXPECT_EQ(KitShadersLive(), m_live);
    }
    LtShaderPrototype tagged = nullptr;
    int m_live = 0;
};

// Records the elements begun, by code, with the attribute set of each.
class RecordingWriter : public LcWriter
{
public:
    RecordingWriter() : LcWriter(nullptr, RlArchiveTagManagerGet()) {}
    LtStatus WriteHeader() override { return 0; }
    LtStatus BeginElement(LtNat32 codeWord, LcTagAttributes *attributes) override
    {
        std::string line = std::to_string(codeWord & 0xFFFFFF);
        if (attributes && attributes->Get(4) && attributes->Get(4)->Value().type == LtTypeString)
            line += std::string(" ") + attributes->Get(4)->Value().value.str;
        else if (attributes && attributes->Get(4))
            line += " " + std::to_string(attributes->Get(4)->Value().value.n32);
        begun.push_back(line);
        return LcWriter::BeginElement(codeWord, attributes);
    }
    std::vector<std::string> begun;
};

std::vector<std::string> Written(void *value, LtNat32 code)
{
    RecordingWriter writer;
    EXPECT_EQ(RlArchiveTagFind(code)->WriteElement(code, &writer, value, 0, 0), 0u);
    return writer.begun;
}

Bytes Archive(void *value, LtNat32 code)
{
    auto *source = new LcDataSourceMemory;
    {
        LcObjectWriter writer;
        RlArchiveBinaryOptions plainPages;
        plainPages.pageFlags = 0;
        EXPECT_EQ(writer.Start(source, plainPages), 0u);
        EXPECT_EQ(writer.BeginRoot(), 0u);
        EXPECT_EQ(writer.Write(value, code), 0u);
        EXPECT_EQ(writer.EndRoot(), 0u);
    }
    Bytes bytes(source->Buffer()->Data(), source->Buffer()->Data() + source->Buffer()->Length());
    source->Release();
    return bytes;
}

// The element bytes of an archive, from its pages (pages are padded, so
// whole archives are not compared).
Bytes ElementStream(const Bytes &archive)
{
    auto *source = new LcDataSourceMemory;
    source->Buffer()->Write(archive.data(), static_cast<LtNat32>(archive.size()));
    Bytes out;
    if (source->OpenForReading() == 0 && source->InputKindTest() && source->Pager()->ReadHeader() == 0) {
        unsigned char word[4];
        source->Read(word, 4);
        LtNat32 length = LcBinCodec::Get32(word);
        source->Pager()->SetFirstPageStart(5 + source->Pager()->HeaderLength() + 4 + length, true);
        source->Pager()->GoToPage(0);
        unsigned char b;
        while (source->Pager()->Read(&b, 1) == 0)
            out.push_back(b);
    }
    source->Release();
    return out;
}

void *ReadOne(const Bytes &archive, LtNat32 code, LtStatus expected = 0)
{
    auto *in = new LcDataSourceMemory;
    in->Buffer()->Write(archive.data(), static_cast<LtNat32>(archive.size()));
    LcObjectReader reader;
    EXPECT_EQ(reader.Start(in), 0u);
    EXPECT_EQ(reader.Run(nullptr), expected);
    RlArchiveValue result = reader.TakeResult();
    reader.Stop();
    in->Release();
    void *back = nullptr;
    if (result.code == 0xFFFFFC && result.value) {
        auto *root = static_cast<LcRootElement *>(result.value);
        if (root->Count() == 1) {
            RlArchiveValue v = root->Next();
            EXPECT_EQ(v.code, int32_t(code));
            back = v.value;
        }
    }
    LcValueRing::FreeValue(result);
    return back;
}

TEST_F(ShaderTags, OnlyArgumentsThatDifferFromTheirDefaultsAreWritten)
{
    LtShader shader = LiShaderCreate(0x50001, "tagged");
    // "stamp" is always written; "hidden" never, whatever it holds.
    ASSERT_EQ(LiShaderSetArg(shader, "hidden", &(const LtData &)RlDataNat32(9, LtTypeNat32)), 0u);
    EXPECT_EQ(Written(shader, 64), std::vector<std::string>({"64", "67 0"}));
    const LtData five = RlDataNat32(5, LtTypeNat32);
    ASSERT_EQ(LiShaderSetArg(shader, "count", &five), 0u);
    // A value equal to the default is not written either.
    const LtData empty = RlDataText("");
    ASSERT_EQ(LiShaderSetArg(shader, "label", &empty), 0u);
    // Parameters are listed by name: count, hidden, label, path, stamp.
    EXPECT_EQ(Written(shader, 64), std::vector<std::string>({"64", "67 5", "67 0"}));
    LiShaderDestroy(shader);
}

TEST_F(ShaderTags, ShaderRoundTripsWithPathsInSlashesAndTheVersionPutBack)
{
    LtShader shader = LiShaderCreate(0x50001, "tagged");
    const LtData five = RlDataNat32(5, LtTypeNat32), label = RlDataText("brick"),
                 path = RlDataText("C:\\maps\\brick.png");
    ASSERT_EQ(LiShaderSetArg(shader, "count", &five), 0u);
    ASSERT_EQ(LiShaderSetArg(shader, "label", &label), 0u);
    ASSERT_EQ(LiShaderSetArg(shader, "path", &path), 0u);
    EXPECT_EQ(Written(shader, 64),
              std::vector<std::string>({"64", "67 5", "67 brick", "67 C:/maps/brick.png", "67 0"}));
    // The caller's text is left as it was.
    LtData held{};
    ASSERT_EQ(LiShaderGetArg(shader, "path", &held), 0u);
    EXPECT_STREQ(held.value.str, "C:\\maps\\brick.png");
    auto back = static_cast<LtShader>(ReadOne(Archive(shader, 64), 64));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(LiShaderGetShaderPrototype(back), tagged);
    LtData got{};
    ASSERT_EQ(LiShaderGetArg(back, "count", &got), 0u);
    EXPECT_EQ(got.value.n32, 5u);
    ASSERT_EQ(LiShaderGetArg(back, "label", &got), 0u);
    EXPECT_STREQ(got.value.str, "brick");
    ASSERT_EQ(LiShaderGetArg(back, "path", &got), 0u);
    EXPECT_STREQ(got.value.str, "C:/maps/brick.png");
    // Read under the archived version, then put back.
    EXPECT_EQ(ShaderPrototypeVersion(tagged), 0x07040000u);
    LiShaderDestroy(back);
    LiShaderDestroy(shader);
}

// A "Shader" element being read, with the attributes given.
struct Reading
{
    LcElementFrame parent, element;
    Reading(LtNat32 *version, LtNat32 shaderClass, const char *name)
    {
        element.parent = &parent;
        element.tag = RlArchiveTagFind(64);
        element.attributes = new LcTagAttributes;
        if (version) {
            LtData v = RlDataNat32(*version, LtTypeEnum);
            EXPECT_EQ(RlArchiveAttributeSet(element.attributes, 1, &v, 0), 0u);
        }
        if (shaderClass) {
            LtData c = RlDataNat32(shaderClass, LtTypeEnum);
            EXPECT_EQ(RlArchiveAttributeSet(element.attributes, 2, &c, 0), 0u);
        }
        if (name) {
            LtData n = RlDataText(name);
            EXPECT_EQ(RlArchiveAttributeSet(element.attributes, 3, &n, 0), 0u);
        }
    }
    ~Reading()
    {
        delete element.attributes;
        if (parent.values) {
            parent.values->FreeValues();
            delete parent.values;
        }
    }
    LtShader HandedUp() const
    {
        return parent.values && parent.values->Head()
                   ? static_cast<LtShader>(parent.values->Head()->record.value)
                   : nullptr;
    }
};

TEST_F(ShaderTags, ArchivedVersionChoosesRealShaderOrPlaceholder)
{
    LtNat32 v0 = 0x07040300, v1 = 0x07040301;
    struct Case
    {
        const char *what;
        LtNat32 *version;
        const char *name;
        bool real;
        LtNat32 overriddenTo;
    } cases[] = {
        {"no version: the first format's", nullptr, "tagged", true, 0x05060300},
        {"the newest known version", &v0, "tagged", true, 0x07040300},
        {"a newer version", &v1, "tagged", false, 0x07040301},
        {"an unknown prototype", &v0, "velvet", false, 0},
    };
    for (const Case &c : cases) {
        Reading r(c.version, 0x50001, c.name);
        LcTagIntBase *tag = r.element.tag;
        ASSERT_EQ(tag->ReadBegin(&r.element), 0u) << c.what;
        EXPECT_EQ(tag->ReadEnd(&r.element, 0), 0u) << c.what;
        LtShader shader = r.HandedUp();
        ASSERT_NE(shader, nullptr) << c.what;
        EXPECT_EQ(ShaderPrototypeName(shader), c.real ? "tagged" : "unknown") << c.what;
        if (!c.real) {
            EXPECT_EQ(ShaderPlaceholder(shader).name, c.name);
            EXPECT_EQ(ShaderPlaceholder(shader).shaderClass, 0x50001u);
        }
        // Whatever version the read was made under, the prototype's is put
        // back.
        EXPECT_EQ(ShaderPrototypeVersion(tagged), 0x07040000u) << c.what;
    }
}

TEST_F(ShaderTags, ShaderWithoutClassOrNameFails)
{
    LtNat32 v = 0x07040000;
    for (int missing = 0; missing < 2; ++missing) {
        Reading r(&v, missing == 0 ? 0 : 0x50001, missing == 1 ? nullptr : "tagged");
        EXPECT_EQ(r.element.tag->ReadBegin(&r.element), 2u);
        EXPECT_EQ(r.element.tag->ReadEnd(&r.element, 2), 2u);
        EXPECT_EQ(r.HandedUp(), nullptr);
    }
}

TEST_F(ShaderTags, PlaceholderKeepsItsArgumentsAndWritesBackTheSameBytes)
{
    LtShader placeholder = RlShaderUnknownCreate(0x50002, 0x07050000, "velvet", nullptr, 2);
    const LtData sheen = RlDataNat32(12, LtTypeNat32), pile = RlDataText("deep");
    ASSERT_EQ(RlShaderUnknownSetArg(placeholder, "sheen", &sheen), 0u);
    ASSERT_EQ(RlShaderUnknownSetArg(placeholder, "pile", &pile), 0u);
    const Bytes first = Archive(placeholder, 64);
    auto back = static_cast<LtShader>(ReadOne(first, 64));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ShaderPlaceholder(back).name, "velvet");
    EXPECT_EQ(ShaderPlaceholder(back).shaderClass, 0x50002u);
    EXPECT_EQ(ShaderPlaceholder(back).version, 0x07050000u);
    LtData got{};
    ASSERT_EQ(RlShaderUnknownGetArg(back, "sheen", &got), 0u);
    EXPECT_EQ(got.value.n32, 12u);
    ASSERT_EQ(RlShaderUnknownGetArg(back, "pile", &got), 0u);
    EXPECT_STREQ(got.value.str, "deep");
    const Bytes elements = ElementStream(first);
    EXPECT_GT(elements.size(), 40u);
    EXPECT_EQ(Hex(ElementStream(Archive(back, 64))), Hex(elements));
    LiShaderDestroy(back);
    LiShaderDestroy(placeholder);
}

TEST_F(ShaderTags, ArgChildValuesWithAGroupIdArePassedOver)
{
    LtNat32 v = 0x07040000;
    Reading shader(&v, 0x50001, "tagged");
    ASSERT_EQ(shader.element.tag->ReadBegin(&shader.element), 0u);
    LcElementFrame arg;
    arg.parent = &shader.element;
    arg.tag = RlArchiveTagFind(67);
    arg.attributes = new LcTagAttributes;
    LtData name = RlDataText("count");
    ASSERT_EQ(RlArchiveAttributeSet(arg.attributes, 1, &name, 0), 0u);
    arg.values = new LcValueRing;
    for (LtNat32 word : {7u, 8u}) {
        LtData *d = LiDataCreate();
        *d = RlDataNat32(word, LtTypeNat32);
        RlArchiveValue record;
        record.code = 2;
        record.value = d;
        record.group = word == 7 ? 1 : 0;
        ASSERT_NE(arg.values->Append(record), nullptr);
    }
    EXPECT_EQ(arg.tag->ReadEnd(&arg, 0), 0u);
    // The group 1 value is left where it was; the group 0 value is taken.
    EXPECT_EQ(arg.values->Head()->record.code, 2);
    EXPECT_EQ(arg.values->Head()->next->record.code, -1);
    arg.values->FreeValues();
    delete arg.values;
    delete arg.attributes;
    EXPECT_EQ(shader.element.tag->ReadEnd(&shader.element, 0), 0u);
    LtShader built = shader.HandedUp();
    ASSERT_NE(built, nullptr);
    LtData got{};
    ASSERT_EQ(LiShaderGetArg(built, "count", &got), 0u);
    EXPECT_EQ(got.value.n32, 8u);
}

// A material of the shading module starts with "plain", "matte" and a
// "none" transparency and displacement: those two are never written.
TEST_F(ShaderTags, MaterialWritesItsShadersOtherThanNone)
{
    LtMaterial material = LiMaterialCreate();
    LtShader colour = LiShaderCreate(0x50001, "tagged");
    const LtData three = RlDataNat32(3, LtTypeNat32);
    ASSERT_EQ(LiShaderSetArg(colour, "count", &three), 0u);
    LtShader clear = LiShaderCreate(0x50003, "none");
    ASSERT_EQ(LiMaterialSetShader(material, colour), 0u);
    ASSERT_EQ(LiMaterialSetShader(material, clear), 0u);
    LiShaderDestroy(colour);
    LiShaderDestroy(clear);
    // The colour with its count and stamp, then the matte with nothing
    // that differs from its defaults.
    EXPECT_EQ(Written(material, 65), std::vector<std::string>({"65", "64", "67 3", "67 0", "64"}));
    auto back = static_cast<LtMaterial>(ReadOne(Archive(material, 65), 65));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(LiMaterialGetShader(back, 0x50001), nullptr);
    EXPECT_EQ(LiShaderGetShaderPrototype(LiMaterialGetShader(back, 0x50001)), tagged);
    LtData got{};
    ASSERT_EQ(LiShaderGetArg(LiMaterialGetShader(back, 0x50001), "count", &got), 0u);
    EXPECT_EQ(got.value.n32, 3u);
    EXPECT_EQ(ShaderPrototypeName(LiMaterialGetShader(back, 0x50002)), "matte");
    // Not read: the material read back has the transparency it starts with.
    EXPECT_EQ(ShaderPrototypeName(LiMaterialGetShader(back, 0x50003)), "none");
    LiMaterialDestroy(back);

    // "none" shaders and no texture space add no children.
    LtMaterial bare = LiMaterialCreate();
    LtShader none = LiShaderCreate(0x50004, "none");
    ASSERT_EQ(LiMaterialSetShader(bare, none), 0u);
    LiShaderDestroy(none);
    EXPECT_EQ(Written(bare, 65), std::vector<std::string>({"65", "64", "64"}));
    LiMaterialDestroy(bare);
    LiMaterialDestroy(material);
}

TEST_F(ShaderTags, NewerShaderWithoutOlderFormIsReplacedOrRefused)
{
    // A prototype newer than the archive's first format with no older
    // version: class 0x50002 writes "matte" instead; class 0x50005 has no
    // replacement and nothing is written.
    TestShaderDefine(0x50002, "satin", 0x07050000, {}, {0x07050000});
    TestShaderDefine(0x50005, "cube", 0x07050000, {}, {0x07050000});
    LtShader satin = LiShaderCreate(0x50002, "satin");
    auto *attributes = new LcTagAttributes;
    RecordingWriter writer;
    EXPECT_EQ(RlArchiveTagFind(64)->Write(&writer, satin, attributes), 0u);
    ASSERT_NE(attributes->Get(3), nullptr);
    EXPECT_STREQ(attributes->Get(3)->Value().value.str, "matte");
    EXPECT_EQ(attributes->Get(1)->Value().value.n32, 0x05060300u);
    delete attributes;
    LtShader cube = LiShaderCreate(0x50005, "cube");
    attributes = new LcTagAttributes;
    RecordingWriter none;
    EXPECT_EQ(RlArchiveTagFind(64)->Write(&none, cube, attributes), 2u);
    EXPECT_TRUE(none.begun.empty());
    delete attributes;
    LiShaderDestroy(satin);
    LiShaderDestroy(cube);
}

} // namespace
