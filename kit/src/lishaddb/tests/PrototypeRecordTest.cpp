// Shader prototypes as archive records: a prototype with locale names,
// parameters, uniforms and GPU programs of kinds 2 and 3 is written and
// read back to an equal prototype; the include lines of a GPU program text
// give its libraries; damaged, cut and misplaced records give their errors.
// Interpreted programs are kept only once the machine verifies them, are
// written again unchanged, and never run.
#include "LcArchiveValue.h"
#include "LcDataSourceMemory.h"
#include "LcElementFrame.h"
#include "LcTagAttributes.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "ShaderDbFixture.h"
#include "TestShaders.h"
#include "VmAsm.h"
#include "VmTestShader.h"
#include "licrypto.h"
#include "liplgdb.h"
#include "liplugin.h"
#include "limemman.h"
#include "lirlaio.h"
#include "livm.h"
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

// The prototype's archived program: the bytes its length word counts.
std::vector<uint8_t> Program(LtShaderPrototype p)
{
    if (!p->archivedProgram)
        return {};
    uint32_t length = 0;
    std::memcpy(&length, p->archivedProgram, 4);
    const auto *bytes = static_cast<const uint8_t *>(p->archivedProgram);
    return std::vector<uint8_t>(bytes, bytes + length);
}

// A kind-1 Method record whose field 32 holds program, read by hand
// under a ShaderPrototype record: the Method's status; the program the
// prototype kept goes to kept. The prototype record then ends with that
// status, as the archive ends it.
LtStatus ReadMethod(const std::vector<uint8_t> &program, std::vector<uint8_t> *kept)
{
    Reading prototype(0x9B0001);
    prototype.Set(1, RlDataNat32(0x50002, LtTypeEnum));
    prototype.Set(2, RlDataNat32(0x07050000, LtTypeEnum));
    prototype.Set(3, RlDataText("velvet"));
    EXPECT_EQ(prototype.element.tag->ReadBegin(&prototype.element), 0u);
    Reading method(0x9B0002, &prototype.element);
    method.Set(1, RlDataNat32(1, LtTypeEnum));
    method.Set(2, RlDataNat32(7, LtTypeEnum));
    LcValueRing values;
    LtData *field = LiDataCreate();
    field->type = 47;
    field->value.arr.count = static_cast<LtNat32>(program.size());
    field->value.arr.elements = program.empty() ? nullptr : LiAllocate(program.size());
    if (!program.empty())
        std::memcpy(field->value.arr.elements, program.data(), program.size());
    RlArchiveValue record;
    record.code = 112;
    record.group = 32;
    record.value = field;
    values.Append(record);
    method.element.values = &values;
    const LtStatus status = method.element.tag->ReadEnd(&method.element, 0);
    method.element.values = nullptr;
    // Whatever the Method did not take goes with the ring.
    values.FreeValues();
    prototype.element.status |= status;
    const LtStatus ended = prototype.element.tag->ReadEnd(&prototype.element, prototype.element.status);
    kept->clear();
    LcValueRing *handed = prototype.parent.values;
    if (ended & 2) {
        EXPECT_TRUE(!handed || handed->Count() == 0);
    } else if (handed && handed->Head()) {
        *kept = Program(static_cast<LtShaderPrototype>(handed->Head()->record.value));
    }
    return status;
}

TEST_F(PrototypeRecordTest, AnInterpretedProgramWithoutTheMachineIsDropped)
{
    // Nothing can verify it: the record is dropped with 2.
    std::vector<uint8_t> kept;
    EXPECT_EQ(ReadMethod({8, 0, 0, 0, 1, 2, 3, 4}, &kept), 2u);
    EXPECT_TRUE(kept.empty());
}

// Interpreted programs in prototype records, with the machine and the
// interpreter's gate installed: a program the writer wrote is read back as
// the prototype's archived program and written again to the same bytes; a
// damaged one drops the record; an archived program never runs.
class ArchivedProgramTest : public PrototypeRecordTest
{
protected:
    void InstallMore() override
    {
        PrototypeRecordTest::InstallMore();
        VmTestLog().clear();
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryPlugIn), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryPlugInDataBase), 0u);
    }
    void SetUp() override
    {
        PrototypeRecordTest::SetUp();
        ASSERT_EQ(VmTestLogRegister(), 0u);
    }
    void TearDown() override
    {
        PrototypeRecordTest::TearDown();
        EXPECT_EQ(RlVmModulesLoaded(), 0u);
    }
    // "velvet" with program (a block of kit memory it takes) as its kind-1
    // program under entries 7 (the one written, run when a shader is made)
    // and 8 (run when it is destroyed), written out.
    static std::vector<unsigned char> Written(void *program)
    {
        LtShaderPrototype p = MakeVelvet();
        const LtData value = RlDataPointer(program);
        for (LtNat32 entry : {7u, 8u})
            EXPECT_EQ(LiShaderPrototypeSetEntryCode(p, entry, 1, &value), 0u) << entry;
        std::vector<unsigned char> bytes;
        EXPECT_EQ(Write(p, &bytes), 0u);
        return bytes;
    }
    static void *Block(const std::vector<uint8_t> &image)
    {
        void *block = LiAllocate(image.size());
        std::memcpy(block, image.data(), image.size());
        return block;
    }
    static std::vector<uint8_t> Image(const std::string &text)
    {
        std::vector<uint8_t> image;
        std::string error;
        EXPECT_TRUE(VmAssemble(text, image, error)) << error;
        return image;
    }
    VmTestShader code{.globals = {"base_colour"}, .functions = {0, 1, 2, 3, 4, 5, 6, 7, 8}};
};

TEST_F(ArchivedProgramTest, AProgramReadIsWrittenAgainByteForByte)
{
    ASSERT_NE(code.Code(), nullptr);
    const std::vector<uint8_t> image = code.image;
    const std::vector<unsigned char> first = Written(code.CodeBlock());
    RlArchiveValue value;
    ASSERT_EQ(Read(first, &value), 0u);
    auto *back = static_cast<LtShaderPrototype>(value.value);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Program(back), image);
    // Reading verified the program and ran none of it.
    EXPECT_EQ(RlVmModulesLoaded(), 0u);
    EXPECT_TRUE(VmTestLog().empty());
    // Written again and read back: the same program bytes, and the rest of
    // the record as before. (Streams are enciphered under a fresh page key,
    // so the streams themselves differ.)
    std::vector<unsigned char> second;
    ASSERT_EQ(Write(back, &second), 0u);
    RlArchiveValue again;
    ASSERT_EQ(Read(second, &again), 0u);
    auto *twice = static_cast<LtShaderPrototype>(again.value);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(Program(twice), image);
    EXPECT_EQ(Dump(twice), Dump(back));
    LiShaderPrototypeDestroyInstance(twice);
    LiShaderPrototypeDestroyInstance(back);
}

TEST_F(ArchivedProgramTest, AShaderOfAnArchivedProgramNeverRunsIt)
{
    const std::vector<unsigned char> bytes = Written(code.CodeBlock());
    // The program runs where it is an entry code: the log sees it.
    LtShader live = LiShaderCreate(0x50002, "velvet");
    ASSERT_NE(live, nullptr);
    ASSERT_FALSE(VmTestLog().empty()) << "the live program ran at creation";
    LiShaderDestroy(live);
    VmTestLog().clear();

    RlArchiveValue value;
    ASSERT_EQ(Read(bytes, &value), 0u);
    auto *back = static_cast<LtShaderPrototype>(value.value);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->archivedProgram, nullptr);
    // No entry code of any kind holds it.
    for (LtNat32 entry : kRlEntryCodeOrder) {
        LtData out{};
        ASSERT_EQ(LiShaderPrototypeGetEntryCode(back, entry, 1, &out), 0u) << entry;
        EXPECT_EQ(out.value.ptr, nullptr) << entry;
    }
    const LtData renamed = RlDataText("velvet read");
    ASSERT_EQ(LiShaderPrototypeSetArg(back, "RLD:name", nullptr, &renamed), 0u);
    ASSERT_EQ(LiShaderPrototypeRegister(back), 0u);
    LtShader shader = LiShaderCreate(0x50002, "velvet read");
    ASSERT_NE(shader, nullptr);
    const LtData sheen = RlDataReal(0.75, LtTypeFloat);
    EXPECT_EQ(LiShaderSetArg(shader, "sheen", &sheen), 0u);
    LtShader copy = LiShaderCopy(shader);
    ASSERT_NE(copy, nullptr);
    LtData arguments[4] = {};
    for (LtNat32 entry = 1; entry <= 6; ++entry)
        LiShaderExecuteEntry(shader, entry, arguments);
    EXPECT_EQ(LiShaderDestroy(copy), 0u);
    EXPECT_EQ(LiShaderDestroy(shader), 0u);
    EXPECT_EQ(VmTestLog(), std::vector<std::string>{}) << "archived byte code ran";
    EXPECT_EQ(RlVmModulesLoaded(), 0u);
}

TEST_F(ArchivedProgramTest, ADamagedProgramDropsTheRecord)
{
    // A module the loader reads but the verifier refuses (a pop with
    // nothing on the stack), one importing a native the machine lacks, one
    // cut short; fields shorter than a length word, and length words that
    // disagree with the bytes the field holds (the loader is never handed
    // those: it would read past the field).
    const std::vector<uint8_t> underflow =
        Image("function main 1 16\n  Pop.115\n  PushInt.117 0\n  Stop.112\nend\n");
    const std::vector<uint8_t> missing =
        Image("import no_such_native\nfunction main 1 16\n  PushInt.117 0\n  Stop.112\nend\n");
    VmTestShader cut{.functions = {2}, .broken = true};
    ASSERT_NE(cut.Code(), nullptr);
    ASSERT_NE(code.Code(), nullptr);
    const std::vector<uint8_t> good = code.image;
    auto relength = [&](uint32_t length) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data(), &length, 4);
        return bytes;
    };
    const uint32_t size = static_cast<uint32_t>(good.size());
    struct Case
    {
        const char *what;
        std::vector<uint8_t> program;
        LtStatus status;
        size_t loaderNotices;
        const char *missingImport;
    };
    const Case cases[] = {
        {"failing verification", underflow, kRlVmFailed, 1, nullptr},
        {"an import the machine lacks", missing, kRlVmFailed, 1, "no_such_native"},
        {"an image cut short", cut.image, kRlVmFailed, 1, nullptr},
        {"no bytes", {}, kRlVmFailed, 0, nullptr},
        {"three bytes", {3, 0, 0}, kRlVmFailed, 0, nullptr},
        {"a length word one past the bytes", relength(size + 1), kRlVmFailed, 0, nullptr},
        {"a length word one short of the bytes", relength(size - 1), kRlVmFailed, 0, nullptr},
        {"a length word far past the bytes", relength(0x7FFFFFF0u), kRlVmFailed, 0, nullptr},
        {"a length word of 0", relength(0), kRlVmFailed, 0, nullptr},
        {"the image as written", good, 0, 0, nullptr},
    };
    for (const Case &c : cases) {
        Recorded().clear();
        std::vector<uint8_t> kept;
        EXPECT_EQ(ReadMethod(c.program, &kept), c.status) << c.what;
        EXPECT_EQ(kept, c.status ? std::vector<uint8_t>{} : c.program) << c.what;
        EXPECT_EQ(RecordedWith(1368).size(), c.loaderNotices) << c.what;
        EXPECT_EQ(Texts(1369), c.missingImport ? c.missingImport : "diagnostics: 0") << c.what;
        EXPECT_EQ(RlVmModulesLoaded(), 0u) << c.what;
        EXPECT_TRUE(VmTestLog().empty()) << c.what;
    }
    // Through a whole stream: the record is dropped (the archive reads on
    // past a failed record) with the loader's notice, and hands nothing out.
    const std::vector<unsigned char> bytes = Written(Block(underflow));
    Recorded().clear();
    RlArchiveValue value;
    Read(bytes, &value);
    EXPECT_EQ(value.value, nullptr);
    EXPECT_EQ(RecordedWith(1368).size(), 1u);
    EXPECT_EQ(RlVmModulesLoaded(), 0u);
}

} // namespace
