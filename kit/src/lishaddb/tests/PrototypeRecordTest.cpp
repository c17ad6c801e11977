// Shader prototypes as archive records: a prototype with locale names,
// parameters, uniforms and GPU programs of kinds 2 and 3 is written and
// read back to an equal prototype; the include lines of a GPU program text
// give its libraries; damaged, cut and misplaced records give their errors.
#include "LcArchiveValue.h"
#include "LcDataSourceMemory.h"
#include "LcElementFrame.h"
#include "LcTagAttributes.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "ShaderDbFixture.h"
#include "TestShaders.h"
#include "licrypto.h"
#include "limemman.h"
#include "lirlaio.h"
#include "sd_vars.h"
#include "ss_param.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{

char *Owned(const char *text)
{
    auto *copy = static_cast<char *>(LiAllocate(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

class PrototypeRecordTest : public ShaderDbTest
{
protected:
    void InstallMore() override
    {
        ASSERT_EQ(LiInstallModule(LiEntryCrypto), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryRLAIO), 0u);
    }
    // The prototype under test: locale names, two parameters, a uniform, a
    // kind-2 text under entry 3 and a kind-3 GPU program record with two
    // include libraries.
    static LtShaderPrototype MakeVelvet()
    {
        RlParameter *tint = nullptr;
        LtData white{};
        white.type = LtTypeColour;
        white.value.v[0] = white.value.v[1] = white.value.v[2] = 1;
        EXPECT_EQ(
            FakeShaderConstruct({.shaderClass = 0x50002,
                                 .name = "velvet",
                                 .versions = {0x07050000},
                                 .arguments = {{"sheen", RlDataReal(0.25, LtTypeFloat), 0x1, 0x07050000, 12},
                                               {"tint", white, 0x1, 0x07050000, 13, &tint}},
                                 .uniforms = {{"pile", RlDataNat32(3, LtTypeNat32), 0x1, 0, 2}}}),
            0u);
        LtShaderPrototype p = RlShaderPrototypeFind(0x50002, "velvet");
        EXPECT_NE(p, nullptr);
        for (auto [locale, name] : {std::pair{"deu", "Samt"}, {"fra", "velours"}}) {
            const LtData index = RlDataText(locale), value = RlDataText(name);
            EXPECT_EQ(LiShaderPrototypeSetArg(p, "RLD:locale name", &index, &value), 0u);
        }
        // Kind 2: an owning GPU record and the program text under entry 3.
        auto *two = static_cast<RlGpuProgram *>(LiAllocate(sizeof(RlGpuProgram)));
        *two = RlGpuProgram{nullptr, nullptr, 0, 1};
        LtData value = RlDataPointer(two);
        EXPECT_EQ(LiShaderPrototypeSetEntryCode(p, 17, 2, &value), 0u);
        value = RlDataPointer(Owned("!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n"));
        EXPECT_EQ(LiShaderPrototypeSetEntryCode(p, 3, 2, &value), 0u);
        // Kind 3: libraries a and b, and a program.
        auto *three = static_cast<RlGpuProgram *>(LiAllocate(sizeof(RlGpuProgram)));
        auto **libraries = static_cast<char **>(LiAllocate(3 * sizeof(char *)));
        libraries[0] = Owned("a");
        libraries[1] = Owned("b");
        libraries[2] = nullptr;
        *three = RlGpuProgram{Owned("void main() { gl_FragColor = vec4(1.0); }\n"), libraries, 2, 1};
        value = RlDataPointer(three);
        EXPECT_EQ(LiShaderPrototypeSetEntryCode(p, 17, 3, &value), 0u);
        return p;
    }
    // Everything the record carries, as text.
    static std::string Dump(LtShaderPrototype p)
    {
        std::ostringstream out;
        out << std::hex << p->shaderClass << " " << p->version << " " << p->name << "\n";
        for (RlGenericReference *r = p->locales; r; r = r->next == p->locales ? nullptr : r->next) {
            auto *pair = static_cast<RlShaderLocaleName *>(r->data);
            out << "locale " << pair->locale << "=" << pair->name << "\n";
        }
        for (RlCollection *c : {p->parameters, p->uniforms}) {
            LtNat32 n = 0;
            if (c)
                LiCollectionGetCount(c, 0, &n);
            for (LtNat32 i = 0; i < n; ++i) {
                void *e = nullptr;
                LiCollectionGetElement(c, 0, i, &e);
                auto *d = static_cast<RlParameter *>(e);
                out << "arg " << d->name << " type " << d->type << " bits " << d->typeBits << " uid "
                    << d->uid << " version " << d->version;
                if (d->defaultValue)
                    out << " default " << d->defaultValue->value.v[0] << "," << d->defaultValue->value.n32;
                out << "\n";
            }
        }
        for (LtNat32 kind = 2; kind <= 3; ++kind) {
            RlEntryCodeRecord *record = nullptr;
            RlShaderPrototypeEntryCodeRecord(p, kind, &record);
            if (!record)
                continue;
            if (auto *text = static_cast<const char *>(RlEntryCodeValue(record, 3)))
                out << "kind " << kind << " text " << text << "\n";
            if (auto *gpu = static_cast<RlGpuProgram *>(RlEntryCodeValue(record, 17))) {
                out << "kind " << kind << " program "
                    << (gpu->program ? static_cast<const char *>(gpu->program) : "(none)") << " libraries";
                for (LtNat32 i = 0; i < gpu->libraryCount; ++i)
                    out << " " << gpu->libraries[i];
                out << "\n";
            }
        }
        return out.str();
    }
    static LtStatus Write(LtShaderPrototype p, std::vector<unsigned char> *bytes)
    {
        auto create = reinterpret_cast<LcDataSource *(*)(int)>(LiCallBackGet(0x960438));
        auto write =
            reinterpret_cast<LtStatus (*)(LcDataSource *, const RlArchiveValue *)>(LiCallBackGet(0x960436));
        auto data =
            reinterpret_cast<LtNat32 (*)(LcDataSourceMemory *, const void **)>(LiCallBackGet(0x96043A));
        auto release = reinterpret_cast<LcDataSource *(*)(LcDataSource *)>(LiCallBackGet(0x96043B));
        LcDataSource *stream = create(0);
        RlArchiveValue value;
        value.code = 0x9B0001;
        value.value = p;
        LtStatus status = write(stream, &value);
        const void *at = nullptr;
        LtNat32 length = data(static_cast<LcDataSourceMemory *>(stream), &at);
        bytes->assign(static_cast<const unsigned char *>(at),
                      static_cast<const unsigned char *>(at) + length);
        release(stream);
        return status;
    }
    static LtStatus Read(const std::vector<unsigned char> &bytes, RlArchiveValue *value)
    {
        auto create = reinterpret_cast<LcDataSource *(*)(int)>(LiCallBackGet(0x960438));
        auto attach = reinterpret_cast<LtStatus (*)(LcDataSourceMemory *, const void *, LtNat32)>(
            LiCallBackGet(0x960439));
        auto read = reinterpret_cast<LtStatus (*)(LcDataSource *, RlArchiveValue *)>(LiCallBackGet(0x960435));
        auto release = reinterpret_cast<LcDataSource *(*)(LcDataSource *)>(LiCallBackGet(0x96043B));
        LcDataSource *stream = create(0);
        attach(static_cast<LcDataSourceMemory *>(stream), bytes.data(), static_cast<LtNat32>(bytes.size()));
        LtStatus status = read(stream, value);
        release(stream);
        return status;
    }
};

TEST_F(PrototypeRecordTest, APrototypeRoundTripsToAnEqualDump)
{
    LtShaderPrototype p = MakeVelvet();
    ASSERT_NE(p, nullptr);
    const std::string dump = Dump(p);
    ASSERT_NE(dump.find("kind 3 program void main()"), std::string::npos) << dump;
    ASSERT_NE(dump.find("locale fra=velours"), std::string::npos) << dump;
    std::vector<unsigned char> bytes;
    ASSERT_EQ(Write(p, &bytes), 0u);
    RlArchiveValue value;
    ASSERT_EQ(Read(bytes, &value), 0u);
    ASSERT_EQ(value.code, 0x9B0001);
    auto *back = static_cast<LtShaderPrototype>(value.value);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, p);
    EXPECT_EQ(Dump(back), dump);
    // The read prototype works: its interfaces are built and it makes
    // shaders with the parameters' defaults once registered under a name
    // of its own.
    const LtData renamed = RlDataText("velvet read");
    ASSERT_EQ(LiShaderPrototypeSetArg(back, "RLD:name", nullptr, &renamed), 0u);
    ASSERT_EQ(LiShaderPrototypeRegister(back), 0u);
    LtShader shader = LiShaderCreate(0x50002, "velvet read");
    ASSERT_NE(shader, nullptr);
    LtData sheen{};
    ASSERT_EQ(LiShaderGetArg(shader, "sheen", &sheen), 0u);
    EXPECT_DOUBLE_EQ(sheen.value.d, 0.25);
    LiShaderDestroy(shader);
}

TEST_F(PrototypeRecordTest, IncludeLinesGiveTheLibraries)
{
    struct Case
    {
        const char *what;
        const char *text;
        LtStatus status;
        std::vector<std::string> libraries;
        const char *program;
    };
    const Case cases[] = {
        {"two lines, the second without its semicolon",
         "#liincludelib \"a\";\n#liincludelib\t\"b\"\nvoid main() {}\n",
         0,
         {"a", "b"},
         "void main() {}\n"},
        {"include lines and blanks only", "#liincludelib \"a\";\n \t\n", 0, {"a"}, nullptr},
        {"no include line", "MOV r0, r1;", 0, {}, "MOV r0, r1;"},
        {"blanks only", " \n\t", 0, {}, nullptr},
        {"a name without quotes", "#liincludelib a;\nvoid main() {}", 0x40000002, {}, nullptr},
        {"a quote never closed", "#liincludelib \"a;\nvoid main() {}", 0x40000002, {}, nullptr},
        {"a second line without quotes", "#liincludelib \"a\";\n#liincludelib b\n", 0x40000002, {}, nullptr},
    };
    for (const Case &c : cases) {
        RlGpuProgram gpu{Owned("old"), nullptr, 0, 1};
        EXPECT_EQ(RlShaderGpuProgramParse(&gpu, c.text), c.status) << c.what;
        std::vector<std::string> libraries;
        for (LtNat32 i = 0; i < gpu.libraryCount; ++i)
            libraries.push_back(gpu.libraries[i]);
        EXPECT_EQ(libraries, c.libraries) << c.what;
        if (c.program)
            EXPECT_STREQ(static_cast<const char *>(gpu.program), c.program) << c.what;
        else
            EXPECT_EQ(gpu.program, nullptr) << c.what;
        for (LtNat32 i = 0; i < gpu.libraryCount; ++i)
            LiDeallocate(gpu.libraries[i]);
        LiDeallocate(gpu.libraries);
        LiDeallocate(gpu.program);
    }
}

// A record read by hand: the element with its attributes under a parent.
struct Reading
{
    LcElementFrame parent, element;
    explicit Reading(LtNat32 code, LcElementFrame *above = nullptr)
    {
        element.parent = above ? above : &parent;
        element.tag = RlArchiveTagFind(code);
        element.attributes = new LcTagAttributes;
    }
    ~Reading()
    {
        delete element.attributes;
        if (parent.values) {
            parent.values->FreeValues();
            delete parent.values;
        }
    }
    void Set(LtNat32 number, const LtData &value)
    {
        EXPECT_EQ(RlArchiveAttributeSet(element.attributes, number, &value, 0), 0u);
    }
};

TEST_F(PrototypeRecordTest, ARecordWithoutVersionOrNameIsDropped)
{
    struct Case
    {
        const char *what;
        bool version;
        bool name;
        LtStatus begin;
    };
    const Case cases[] = {
        {"no name", true, false, 2}, {"no version", false, true, 2}, {"both", true, true, 0}};
    for (const Case &c : cases) {
        Reading r(0x9B0001);
        ASSERT_NE(r.element.tag, nullptr);
        r.Set(1, RlDataNat32(0x50002, LtTypeEnum));
        if (c.version)
            r.Set(2, RlDataNat32(7, LtTypeEnum));
        if (c.name)
            r.Set(3, RlDataText("velvet"));
        EXPECT_EQ(r.element.tag->ReadBegin(&r.element), c.begin) << c.what;
        // A failed record ends with its failure and hands nothing up; the
        // half-made prototype is released (the sanitizer sees a leak).
        EXPECT_EQ(r.element.tag->ReadEnd(&r.element, c.begin ? c.begin : 2), 2u) << c.what;
        EXPECT_EQ(r.parent.values ? r.parent.values->Count() : 0u, 0u) << c.what;
    }
}

TEST_F(PrototypeRecordTest, LocaleNamesAndMethodsOutsideAPrototypeAnswer2)
{
    for (LtNat32 code : {0x9B0002u, 0x9B0003u}) {
        Reading r(code);
        ASSERT_NE(r.element.tag, nullptr);
        r.Set(1, code == 0x9B0003 ? RlDataText("deu") : RlDataNat32(2, LtTypeEnum));
        r.Set(2, code == 0x9B0003 ? RlDataText("Samt") : RlDataNat32(3, LtTypeEnum));
        EXPECT_EQ(r.element.tag->ReadEnd(&r.element, 0), 2u) << std::hex << code;
    }
}

TEST_F(PrototypeRecordTest, CutAndDamagedRecordsHandNothingOut)
{
    LtShaderPrototype p = MakeVelvet();
    std::vector<unsigned char> bytes;
    ASSERT_EQ(Write(p, &bytes), 0u);
    ASSERT_GT(bytes.size(), 64u);
    int refused = 0;
    for (size_t cut = 1; cut < bytes.size(); cut += 3) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        RlArchiveValue value;
        const LtStatus status = Read(part, &value);
        // A cut stream never gives a prototype with a failure, nor a
        // success without one.
        if (status != 0) {
            ++refused;
            EXPECT_EQ(value.value, nullptr) << cut;
        }
        if (value.value && value.code == 0x9B0001)
            LiShaderPrototypeDestroyInstance(static_cast<LtShaderPrototype>(value.value));
        else if (value.value)
            LcValueRing::FreeValue(value);
    }
    EXPECT_GT(refused, 0);
}

TEST_F(PrototypeRecordTest, AnInterpretedProgramWithoutTheInterpreterIsNotWritten)
{
    LtShaderPrototype p = MakeVelvet();
    void *program = LiAllocate(16);
    std::memset(program, 0x5A, 16);
    const LtData value = RlDataPointer(program);
    ASSERT_EQ(LiShaderPrototypeSetEntryCode(p, 7, 1, &value), 0u);
    std::vector<unsigned char> bytes;
    EXPECT_EQ(Write(p, &bytes) & 2, 2u);
}

} // namespace
