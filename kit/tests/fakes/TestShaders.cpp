#include "TestShaders.h"
#include "FakeShaderConstructors.h"

#include "sn_stlay.h"
#include "ss_entry.h"

#include "limemman.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{

LtStatus DataCreated(void *)
{
    ++TestShadersLive();
    ++TestShadersMade();
    return 0;
}

LtStatus DataDestroyed(void *)
{
    --TestShadersLive();
    return 0;
}

LtStatus Define(LtNat32 shaderClass, const char *name, LtNat32 version,
                const std::vector<TestShaderParameter> &parameters, const std::vector<LtNat32> &history,
                const std::vector<const char *> &uniforms, const std::vector<struct FakeShaderEntry> &entries)
{
    // Only a running database takes definitions, of the classes it holds:
    // a refused construction would leave its names history over.
    if (LiModuleIsInitialised(155, 0) != 0 || !RlShaderClassName(shaderClass))
        return 18;
    FakeShaderDefinition definition{.shaderClass = shaderClass, .name = name};
    definition.versions = history.empty() ? std::vector<LtNat32>{version} : history;
    const LtNat32 earliest = definition.versions.front();
    for (const TestShaderParameter &p : parameters) {
        LtData fallback = p.fallback;
        fallback.type = p.type;
        definition.arguments.push_back(
            {.name = p.name, .fallback = fallback, .flags = p.flags, .version = earliest});
    }
    for (const char *uniform : uniforms)
        definition.uniforms.push_back({.name = uniform, .fallback = RlDataReal(0), .version = earliest});
    // Entries 5 and 6 count the instances' data blocks: the live shaders.
    definition.entries = {{5, reinterpret_cast<LtFunc>(DataCreated)},
                          {6, reinterpret_cast<LtFunc>(DataDestroyed)}};
    definition.entries.insert(definition.entries.end(), entries.begin(), entries.end());
    return FakeShaderConstruct(definition);
}

LtData Colour(double r, double g, double b)
{
    LtData d{};
    d.type = LtTypeColour;
    d.value.v[0] = r;
    d.value.v[1] = g;
    d.value.v[2] = b;
    return d;
}

} // namespace

LtShaderPrototype TestShaderDefine(LtNat32 shaderClass, const char *name, LtNat32 version,
                                   const std::vector<TestShaderParameter> &parameters,
                                   const std::vector<LtNat32> &history,
                                   const std::vector<const char *> &uniforms,
                                   const std::vector<struct FakeShaderEntry> &entries)
{
    // A class of its own (an interface class, say) is created first.
    if (!RlShaderClassName(shaderClass) && (shaderClass < 0x50000 || shaderClass > 0x5FFFF))
        LiShaderClassCreate(shaderClass, "test class");
    // The database would register a second prototype of a class and name
    // beside the first, which look-ups keep finding: a test that defines
    // one twice gets none.
    if (RlShaderPrototypeExists(shaderClass, name) ||
        Define(shaderClass, name, version, parameters, history, uniforms, entries) != 0)
        return nullptr;
    return RlShaderPrototypeFind(shaderClass, name);
}

LtStatus TestShaderGpuTextSet(LtShaderPrototype prototype, LtNat32 kind, const char *text)
{
    LtData held{};
    if (LtStatus status = LiShaderPrototypeGetEntryCode(prototype, 17, kind, &held))
        return status;
    if (!held.value.ptr) {
        auto *gpu = static_cast<RlGpuProgram *>(LiAllocate(sizeof(RlGpuProgram)));
        if (!gpu)
            return 0x20000006;
        *gpu = RlGpuProgram{nullptr, nullptr, 0, 1};
        const LtData value = RlDataPointer(gpu);
        if (LtStatus status = LiShaderPrototypeSetEntryCode(prototype, 17, kind, &value)) {
            LiDeallocate(gpu);
            return status;
        }
    }
    LtData old{};
    LiShaderPrototypeGetEntryCode(prototype, 3, kind, &old);
    auto *copy = static_cast<char *>(LiAllocate(std::strlen(text) + 1));
    if (!copy)
        return 0x20000006;
    std::strcpy(copy, text);
    const LtData value = RlDataPointer(copy);
    LtStatus status = LiShaderPrototypeSetEntryCode(prototype, 3, kind, &value);
    LiDeallocate(status ? copy : old.value.ptr);
    return status;
}

LtStatus TestShaderDefinePlaceholders()
{
    struct Constructor
    {
        LtNat32 shaderClass;
        LtStatus (*make)();
    };
    static const Constructor kFamily[] = {
        {0x50001, rls_unknown_colour},        {0x50002, rls_unknown_reflectance},
        {0x50003, rls_unknown_transparency},  {0x50004, rls_unknown_displacement},
        {0x50005, rls_unknown_texture_space}, {0x50006, rls_unknown_foreground},
        {0x50007, rls_unknown_background},    {0x50008, rls_unknown_light},
        {0x5000C, rls_unknown_tone},          {0x440001, rls_unknown_postprocess},
        {0x8C0001, rls_unknown_interface}};
    LtStatus status = 0;
    for (const Constructor &c : kFamily)
        if (RlShaderClassName(c.shaderClass) && !RlShaderPrototypeExists(c.shaderClass, "unknown"))
            status |= c.make();
    return status;
}

LtStatus TestShaderDefineDefaults()
{
    const LtData white = Colour(1, 1, 1);
    const LtData none = RlDataPointer(nullptr);
    const LtData empty = RlDataText("");
    auto real = [](double d) { return RlDataReal(d, LtTypeFloat); };
    const std::vector<TestShaderParameter> factors = {{"ambient factor", LtTypeFloat, real(0.5)},
                                                      {"diffuse factor", LtTypeFloat, real(0.5)},
                                                      {"specular factor", LtTypeFloat, real(0.5)},
                                                      {"roughness", LtTypeFloat, real(0.1)},
                                                      {"specular colour", LtTypeColour, white}};
    constexpr LtNat32 kVersion = 0x05060300;
    const struct
    {
        LtNat32 shaderClass;
        const char *name;
        std::vector<TestShaderParameter> parameters;
    } defaults[] = {
        {0x50001, "plain", {{"colour", LtTypeColour, white}}},
        {0x50002, "plastic", factors},
        {0x50002, "matte", factors},
        {0x50003, "none", {}},
        {0x50004, "none", {}},
        {0x50005, "auto axis", {{"scale", LtTypeFloat, real(1)}}},
        {0x50008,
         "sun",
         {{"intensity", LtTypeFloat, real(1)},
          {"time", LtTypeGenericPtr, none},
          {"sky type", LtTypeGenericPtr, none}}},
        {0x50008,
         "goniometric",
         {{"intensity", LtTypeFloat, real(1)},
          {"data", LtTypeGenericPtr, none},
          {"free", LtTypeBoolean, RlDataNat32(0, LtTypeBoolean)},
          {"file name", LtTypeString, empty}}},
    };
    LtStatus status = 0;
    for (const auto &d : defaults)
        status |= Define(d.shaderClass, d.name, kVersion, d.parameters, {}, {}, {});
    // The session's own layout shaders, as the session manager's opening
    // registers them.
    return status | RlStLayoutShaderRegister() | RlConcatenateShaderRegister();
}

namespace
{

std::vector<LtShaderPrototype> &Made()
{
    static std::vector<LtShaderPrototype> made;
    return made;
}

// Kind-1 codes are interpreter code, which a prototype holding it as its
// program (entry 7) frees: each number is kept in a block of kit memory of
// its own, and the blocks no prototype took as its program go with the
// release.
//
// The list outlives the static destructors: a run that ends without the
// release (a fuzz target's) still reaches the blocks it handed out.
std::vector<LtNat32 *> &Blocks()
{
    static auto *blocks = new std::vector<LtNat32 *>;
    return *blocks;
}

void *CodeValue(LtNat32 kind, LtNat32 code)
{
    if (kind != 1 || code == 0)
        return reinterpret_cast<void *>(static_cast<uintptr_t>(code));
    auto *block = static_cast<LtNat32 *>(LiAllocate(sizeof(LtNat32)));
    if (block) {
        *block = code;
        Blocks().push_back(block);
    }
    return block;
}

// A block the prototype did not keep (an entry the database ignores or
// refuses) is nobody's: it goes at once.
void CodeForget(void *value)
{
    auto &blocks = Blocks();
    const auto at = std::find(blocks.begin(), blocks.end(), value);
    if (at == blocks.end())
        return;
    blocks.erase(at);
    LiDeallocate(value);
}

LtNat32 CodeNumber(LtNat32 kind, void *value)
{
    for (LtNat32 *block : Blocks())
        if (kind == 1 && value == block)
            return *block;
    return static_cast<LtNat32>(reinterpret_cast<uintptr_t>(value));
}

} // namespace

LtShaderPrototype TestShaderPrototypeMake(LtNat32 shaderClass, const char *name, LtNat32 version,
                                          const TestEntryCodes &entries)
{
    // The commit registers it and leaves it in the pending slot.
    if (Define(shaderClass, name, version, {}, {}, {}, {}) != 0)
        return nullptr;
    LtShaderPrototype p = RlShaderPrototypeGetPending();
    if (!p || LiShaderPrototypeUnregister(p) != 0)
        return nullptr;
    Made().push_back(p);
    for (const auto &[key, code] : entries) {
        void *held = CodeValue(key.second, code);
        const LtData value = RlDataPointer(held);
        const LtStatus status = LiShaderPrototypeSetEntryCode(p, key.first, key.second, &value);
        LtData kept{};
        if (status != 0 || key.first == 1 ||
            LiShaderPrototypeGetEntryCode(p, key.first, key.second, &kept) != 0 || kept.value.ptr != held)
            CodeForget(held);
        if (status != 0)
            return nullptr;
    }
    return p;
}

TestEntryCodes TestShaderEntryCodes(LtShaderPrototype prototype)
{
    TestEntryCodes codes;
    for (LtNat32 entry = 2; entry <= 15; ++entry)
        for (LtNat32 kind = 1; kind <= 3; ++kind) {
            LtData code{};
            if (LiShaderPrototypeGetEntryCode(prototype, entry, kind, &code) == 0 && code.value.ptr)
                codes[{entry, kind}] = CodeNumber(kind, code.value.ptr);
        }
    return codes;
}

void TestShaderPrototypesRelease()
{
    // A block a registered prototype holds as its program is that
    // prototype's.
    std::vector<void *> programs;
    for (LtShaderPrototype p : Made()) {
        LtData name{}, shaderClass{}, program{};
        if (LiShaderPrototypeEnquire(p, 0x9B0001, nullptr, &name) == 0 &&
            LiShaderPrototypeEnquire(p, 0x9B0002, nullptr, &shaderClass) == 0)
            if (LtShaderPrototype registered = RlShaderPrototypeFind(shaderClass.value.n32, name.value.str))
                if (LiShaderPrototypeGetEntryCode(registered, 7, 1, &program) == 0 && program.value.ptr)
                    programs.push_back(program.value.ptr);
    }
    for (LtNat32 *block : Blocks())
        if (std::find(programs.begin(), programs.end(), block) == programs.end())
            LiDeallocate(block);
    Blocks().clear();
    for (LtShaderPrototype p : Made()) {
        // Unregistering succeeds only for a registered prototype, which
        // goes back and stays the database's.
        if (LiShaderPrototypeUnregister(p) == 0)
            LiShaderPrototypeRegister(p);
        else
            LiShaderPrototypeDestroyInstance(p);
    }
    Made().clear();
}

int &TestShadersLive()
{
    static int live = 0;
    return live;
}

int &TestShadersMade()
{
    static int made = 0;
    return made;
}

LtStatus TestShaderDataDestroyed(void *data)
{
    return DataDestroyed(data);
}

std::function<void()> &TestShadersAtStart()
{
    static std::function<void()> definitions;
    return definitions;
}

namespace
{

LtStatus DefineAtStart()
{
    if (TestShadersAtStart())
        TestShadersAtStart()();
    return 0;
}

// The definitions are a fixture's: the next start runs only those set for
// it.
LtStatus Forget()
{
    TestShadersAtStart() = nullptr;
    return 0;
}

// What a plug-in library's shader constructor calls to define its
// prototype: 0, or 2 when the definition failed.
LtNat32 DefineForPlugIn(LtNat32 shaderClass, const char *name, LtNat32 version)
{
    return name && TestShaderDefine(shaderClass, name, version, {}) ? 0 : 2;
}

LtStatus CallBacks(int set, LtNat32 code, LtFunc *value)
{
    if (set || !value || code != 0xF90001)
        return 0x20000012;
    *value = reinterpret_cast<LtFunc>(DefineForPlugIn);
    return 0;
}

} // namespace

LtStatus TestShaderModuleEntry(LtNat32 query, LtData *answer)
{
    RlModuleEntry entry{};
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, 249};
    entry.initialise = DefineAtStart;
    entry.terminate = Forget;
    entry.name = "test shaders";
    entry.callBacks = CallBacks;
    return RlModuleEntryAnswer(entry, query, answer);
}
