// Shader texts and prototype records of any bytes, as documents carry
// them: the first byte chooses between importing the rest as an exported
// shader's text and reading it as an object stream (ShaderPrototype,
// LocaleName, Method and ArgDef records, shaders and placeholders).
// Whatever is read is destroyed again; nothing may crash, hang or leak.
//
// The kit's machine is installed, so the interpreted programs of Method
// records go through its loader and verifier.
//
// With SHADER_RECORD_SEEDS set to a folder, the first run writes the seeds
// there: the text of an exported shader, the record of a prototype with
// locale names, parameters, a uniform and GPU programs of kinds 2 and 3, and
// the record of a prototype with an interpreted program.
#include "LcArchiveValue.h"
#include "LcDataSourceMemory.h"
#include "LcValueRing.h"
#include "TestShaders.h"
#include "VmAsm.h"
#include "licrypto.h"
#include "limemman.h"
#include "lirlaio.h"
#include "lishaddb.h"
#include "livm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

LtStatus Quiet(LtStatus, LtNat32, LtNat32, LtNat32, const LtData *)
{
    return 0;
}

struct Stream
{
    LcDataSource *(*create)(int);
    LtStatus (*attach)(LcDataSourceMemory *, const void *, LtNat32);
    LtStatus (*read)(LcDataSource *, RlArchiveValue *);
    LtStatus (*write)(LcDataSource *, const RlArchiveValue *);
    LtNat32 (*data)(LcDataSourceMemory *, const void **);
    LcDataSource *(*release)(LcDataSource *);
};

Stream Calls()
{
    return Stream{
        reinterpret_cast<LcDataSource *(*)(int)>(LiCallBackGet(0x960438)),
        reinterpret_cast<LtStatus (*)(LcDataSourceMemory *, const void *, LtNat32)>(LiCallBackGet(0x960439)),
        reinterpret_cast<LtStatus (*)(LcDataSource *, RlArchiveValue *)>(LiCallBackGet(0x960435)),
        reinterpret_cast<LtStatus (*)(LcDataSource *, const RlArchiveValue *)>(LiCallBackGet(0x960436)),
        reinterpret_cast<LtNat32 (*)(LcDataSourceMemory *, const void **)>(LiCallBackGet(0x96043A)),
        reinterpret_cast<LcDataSource *(*)(LcDataSource *)>(LiCallBackGet(0x96043B))};
}

void WriteFile(const std::string &path, const void *bytes, size_t length, unsigned char first)
{
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&first, 1, 1, f);
        std::fwrite(bytes, 1, length, f);
        std::fclose(f);
    }
}

void WriteRecord(const char *folder, const char *file, LtShaderPrototype p)
{
    Stream s = Calls();
    LcDataSource *stream = s.create(0);
    RlArchiveValue value;
    value.code = 0x9B0001;
    value.value = p;
    if (s.write(stream, &value) == 0) {
        const void *bytes = nullptr;
        LtNat32 length = s.data(static_cast<LcDataSourceMemory *>(stream), &bytes);
        WriteFile(std::string(folder) + "/" + file, bytes, length, 1);
    }
    s.release(stream);
}

// A prototype of its own with a small interpreted program, so the other
// seeds' shaders stay compiled ones.
void WriteProgramSeed(const char *folder)
{
    LtShaderPrototype p = TestShaderDefine(0x50002, "woven", 0x07040000,
                                           {{"sheen", LtTypeFloat, RlDataReal(0.5, LtTypeFloat)}});
    std::vector<uint8_t> image;
    std::string error;
    if (!p || !VmAssemble("global base_colour 0\nfunction f0 1 16\n  PushInt.117 1\n  Stop.112\nend\n"
                          "function $initialise 1 16\n  PushInt.117 0\n  Stop.112\nend\n",
                          image, error))
        return;
    void *program = LiAllocate(image.size());
    if (!program)
        return;
    std::memcpy(program, image.data(), image.size());
    const LtData value = RlDataPointer(program);
    if (LiShaderPrototypeSetEntryCode(p, 7, 1, &value) != 0) {
        LiDeallocate(program);
        return;
    }
    WriteRecord(folder, "prototype-program-record", p);
}

void WriteSeeds(const char *folder)
{
    LtShader shader = LiShaderCreate(0x50002, "velvet");
    const LtData sheen = RlDataReal(0.125, LtTypeFloat), label = RlDataText("deep pile");
    LiShaderSetArg(shader, "sheen", &sheen);
    LiShaderSetArg(shader, "label", &label);
    char *text = nullptr;
    if (LiShaderExport(shader, &text) == 0 && text)
        WriteFile(std::string(folder) + "/shader-text", text, std::strlen(text), 0);
    LiDeallocate(text);
    LiShaderDestroy(shader);

    LtShaderPrototype p = RlShaderPrototypeFind(0x50002, "velvet");
    for (auto [locale, name] : {std::pair{"deu", "Samt"}, {"fra", "velours"}}) {
        const LtData index = RlDataText(locale), value = RlDataText(name);
        LiShaderPrototypeSetArg(p, "RLD:locale name", &index, &value);
    }
    TestShaderGpuTextSet(p, 2, "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n");
    TestShaderGpuTextSet(p, 3, "void main() {}\n");
    WriteRecord(folder, "prototype-record", p);
    WriteProgramSeed(folder);
    Stream s = Calls();
    LcDataSource *stream = nullptr;
    RlArchiveValue value;
    // A placeholder's stream, which the reader routes to the placeholder.
    LtShader placeholder = RlUnknownShaderCreate(0x50001, 0x07050000, "lost", nullptr, 2);
    const LtData count = RlDataNat32(3), name = RlDataText("kept");
    RlUnknownShaderSetArg(placeholder, "count", &count);
    RlUnknownShaderSetArg(placeholder, "name", &name);
    stream = s.create(0);
    value.code = 64;
    value.value = placeholder;
    if (s.write(stream, &value) == 0) {
        const void *bytes = nullptr;
        LtNat32 length = s.data(static_cast<LcDataSourceMemory *>(stream), &bytes);
        WriteFile(std::string(folder) + "/placeholder-stream", bytes, length, 1);
    }
    s.release(stream);
    LiShaderDestroy(placeholder);
}

bool Start()
{
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryShaderDatabase, LiEntryVirtualMachine})
        if (LiInstallModule(entry) != 0)
            return false;
    if (LiSystemStart() != 0 || LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(Quiet)) != 0)
        return false;
    if (!TestShaderDefine(0x50002, "velvet", 0x07040000,
                          {{"sheen", LtTypeFloat, RlDataReal(0.5, LtTypeFloat)},
                           {"label", LtTypeString, RlDataText("")}}) ||
        !TestShaderDefine(0x50001, "plain", 0x07040000, {}) || TestShaderDefinePlaceholders() != 0)
        return false;
    if (const char *folder = std::getenv("SHADER_RECORD_SEEDS"))
        WriteSeeds(folder);
    return true;
}

void Destroy(RlArchiveValue &value)
{
    if (!value.value)
        return;
    if (value.code == 0x9B0001)
        LiShaderPrototypeDestroyInstance(static_cast<LtShaderPrototype>(value.value));
    else if (value.code == 64)
        LiShaderDestroy(static_cast<LtShader>(value.value));
    else
        LcValueRing::FreeValue(value);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!Start())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0) {
        const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
        if (LtShader shader = LiShaderImport(text.c_str()))
            LiShaderDestroy(shader);
        return 0;
    }
    Stream s = Calls();
    LcDataSource *stream = s.create(0);
    if (!stream)
        return 0;
    RlArchiveValue value;
    if (s.attach(static_cast<LcDataSourceMemory *>(stream), data + 1, static_cast<LtNat32>(size - 1)) == 0)
        s.read(stream, &value);
    s.release(stream);
    Destroy(value);
    return 0;
}
