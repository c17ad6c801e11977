/*
 * Turns the fields of a test shader into assembler text, has it assembled into an image, and lets
 * tests see what the loaded module did. The generated bodies call Log, which appends to the one
 * list that VmTestLog hands out, so VmTestLogRegister belongs before a module with logging bodies
 * is loaded. Globals are looked up by name through the machine's callbacks on each read or write,
 * and no handle is kept between calls.
 */
#include "VmTestShader.h"
#include "VmAsm.h"
#include "limemman.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr LtNat32 kInitialise = kVmTestInitialise;
constexpr LtNat32 kTerminate = kVmTestTerminate;

LtStatus Log(LtData *arguments, void *call, LtData *result)
{
    const auto *c = static_cast<const RlVmCall *>(call);
    result->type = 0;
    result->value.n32 = 0;
    // The count is checked before arguments[0] is read; a call without arguments logs nothing.
    if (!c || c->count < 1)
        return 0x20000012;
    LtNat32 id = arguments[0].value.n32;
    VmTestLog().push_back(id == kInitialise  ? "$initialise"
                          : id == kTerminate ? "$terminate"
                                             : std::to_string(id));
    return 0;
}

std::string Body(LtNat32 id, bool faults, bool log)
{
    std::string body;
    // Native 0 is test_log because Code writes that import first; with logging on, further imports
    // therefore count from 1, and with it off from 0. Pop drops the call's status, so the function
    // still stops with the 0 pushed last.
    if (log)
        body = "  NativeArgsClear.476\n  NativeArgConst.482 " + std::to_string(id) +
               "\n  CallNative.475 0\n  Pop.115\n";
    if (faults)
        body += "  PushInt.117 1\n  PushInt.117 0\n  Div.274\n";
    return body + "  PushInt.117 0\n  Stop.112\n";
}

} // namespace

const void *VmTestShader::Code()
{
    auto Faults = [&](LtNat32 id) {
        return std::find(faulting.begin(), faulting.end(), id) != faulting.end();
    };
    std::string text = log ? "import test_log\n" : "";
    for (const std::string &name : imports)
        text += "import " + name + "\n";
    if (!constant.empty())
        text += "constant " + constant + "\n";
    for (const std::string &name : globals)
        text += "global " + name + " 0\n";
    for (LtNat32 n = 0; n <= 8; ++n) {
        text += "function f" + std::to_string(n) + " 1 ";
        auto own = bodies.find(n);
        // A body of its own wins over functions, faulting and log, which are not consulted for
        // that number. Its text must end in a line break, as "end" is appended directly.
        if (own != bodies.end())
            text += "16\n" + own->second + "end\n";
        else if (std::find(functions.begin(), functions.end(), n) == functions.end())
            text += "absent\n";
        else
            text += "16\n" + Body(n, Faults(n), log) + "end\n";
    }
    text += "function $initialise 1 16\n" + Body(kInitialise, Faults(kInitialise), log) + "end\n";
    text += "function $terminate 1 16\n" + Body(kTerminate, Faults(kTerminate), log) + "end\n";
    std::string error;
    image.clear();
    // At least 16 bytes are needed so that the cut for broken below never lengthens the image.
    if (!VmAssemble(text, image, error) || image.size() < 16)
        return nullptr;
    // Names with a space: the image holds any bytes.
    for (const std::string &name : globals)
        if (name.find('~') != std::string::npos) {
            // One character replaces one, so the name keeps its length and nothing after it in the
            // image moves.
            std::string spaced = name;
            std::replace(spaced.begin(), spaced.end(), '~', ' ');
            auto at = std::search(image.begin(), image.end(), name.begin(), name.end());
            if (at != image.end())
                std::copy(spaced.begin(), spaced.end(), at);
        }
    if (broken) {
        image.resize(16);
        const uint32_t length = 16;
        std::memcpy(image.data(), &length, 4);
    }
    return image.data();
}

void *VmTestShader::CodeBlock()
{
    if (!Code())
        return nullptr;
    void *block = LiAllocate(image.size());
    if (block)
        std::memcpy(block, image.data(), image.size());
    return block;
}

LtStatus VmTestLogRegister()
{
    auto add = reinterpret_cast<LtStatus (*)(const char *, RlVmStub)>(LiCallBackGet(0x9A0014));
    return add ? add("test_log", Log) : 0x20000012;
}

std::vector<std::string> &VmTestLog()
{
    static std::vector<std::string> log;
    return log;
}

namespace
{

void *GlobalOf(void *module, const std::string &name)
{
    auto byName = reinterpret_cast<LtStatus (*)(void *, const char *, void **)>(LiCallBackGet(0x9A000A));
    void *handle = nullptr;
    if (!byName || byName(module, name.c_str(), &handle) != 0)
        return nullptr;
    return handle;
}

} // namespace

LtData VmTestGlobal(void *module, const std::string &name)
{
    auto get = reinterpret_cast<LtStatus (*)(void *, LtData *)>(LiCallBackGet(0x9A000F));
    LtData value{};
    void *handle = GlobalOf(module, name);
    if (!handle || !get || get(handle, &value) != 0)
        return LtData{};
    return value;
}

LtStatus VmTestGlobalSet(void *module, const std::string &name, const LtData &value)
{
    auto set = reinterpret_cast<LtStatus (*)(void *, const LtData *)>(LiCallBackGet(0x9A0010));
    void *handle = GlobalOf(module, name);
    // An unknown name and a missing callback both answer 2.
    if (!handle || !set)
        return 2;
    return set(handle, &value);
}
