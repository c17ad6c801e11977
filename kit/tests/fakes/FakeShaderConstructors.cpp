/*
 * Turns a FakeShaderDefinition into the run of database calls that builds one shader prototype and
 * commits it; the named constructors only describe their shader and pass it on. The calls after
 * LiShaderPrototypeCreate work on the pending prototype, so they must stay between the create and
 * the commit. Statuses are gathered by OR-ing, and the commit is made whatever they are, since it
 * also empties the pending slot.
 */
#include "FakeShaderConstructors.h"
#include "limemman.h"

#include <cstring>

namespace
{

// FakeShaderDb.cpp reads these elements through its own DefinedRecord, so the order and sizes of
// the fields must stay the same in both.
struct NameRecord
{
    uint32_t tag;
    uint32_t shaderClass;
    char *name;
    uint32_t version;
};

char *Copy(const char *text)
{
    // LiAllocate rather than new, because FreeDefinedRecord releases the name with LiDeallocate.
    // The extra byte holds the terminating zero.
    auto *copy = static_cast<char *>(LiAllocate(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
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

LtStatus FakeShaderConstruct(const FakeShaderDefinition &def)
{
    LtStatus status = 0;
    RlCollection *names = LiHistoryCreate();
    for (LtNat32 version : def.versions) {
        // Each record carries its own copy of the name, as each is later freed together with its
        // name.
        auto *record = static_cast<NameRecord *>(LiAllocate(sizeof(NameRecord)));
        *record = NameRecord{0x1120, def.shaderClass, Copy(def.name), version};
        status |= LiHistoryAddElement(names, record);
    }
    RlCollection *parameters = nullptr, *histories = nullptr;
    std::vector<RlParameter *> made;
    if (!def.arguments.empty()) {
        parameters = LiCollectionCreate("_params");
        for (const FakeShaderArg &a : def.arguments) {
            RlParameter *p = nullptr;
            status |= LiParameterCreate(a.flags, a.fallback.type, a.application, a.name, &a.fallback,
                                        a.version, a.id, &p);
            made.push_back(p);
            if (a.made)
                *a.made = p;
        }
        status |= LiCollectionAddList(parameters, static_cast<LtNat32>(made.size()),
                                      reinterpret_cast<void **>(made.data()));
    }
    if (!def.histories.empty()) {
        histories = LiCollectionCreate("_histories");
        for (const auto &positions : def.histories) {
            RlCollection *history = LiParameterHistoryCreate();
            // Positions index made, which follows the order of def.arguments: {0, 2} gives one
            // history of the first and third definitions. They must be below the number of
            // arguments.
            for (size_t at : positions)
                status |= LiParameterHistoryAddVersion(history, made[at]);
            status |= LiCollectionAddElement(histories, history);
        }
    }
    RlCollection *uniforms = nullptr;
    if (!def.uniforms.empty()) {
        uniforms = LiCollectionCreate("_uniforms");
        for (const FakeShaderArg &a : def.uniforms) {
            RlParameter *p = nullptr;
            status |= LiParameterCreate(a.flags | 0x100, a.fallback.type, a.application, a.name, &a.fallback,
                                        a.version, a.id, &p);
            status |= LiCollectionAddElement(uniforms, p);
        }
    }
    // Created only once all the pieces were made without error. The prototype then takes over
    // names, which a failed commit or FakeShaderDbClear frees.
    if (status == 0)
        status = LiShaderPrototypeCreate(def.shaderClass, names, parameters, histories, uniforms);
    for (const char *global : def.globals)
        status |= LiShaderUseGlobal(global);
    if (status == 0) {
        LtData flags = RlDataPointer(def.defaultFlags);
        status |=
            LiShaderPrototypeSetArg(RlShaderPrototypeGetPending(), "RLD:default flags", nullptr, &flags);
    }
    for (const FakeShaderEntry &e : def.entries) {
        LtData function{};
        function.type = LtTypeFunc;
        function.value.func = e.function;
        status |= LiShaderSetEntry(e.code, &function);
    }
    // A forced status replaces the gathered one, so a test can have a sound definition refused: a
    // nonzero status makes the commit drop the pending prototype.
    return LiShaderPrototypeCommit(def.forceStatus ? def.status : status);
}

LtStatus FakeShaderPlain()
{
    return FakeShaderConstruct(
        {.shaderClass = 0x50001, .name = "plain", .arguments = {{"colour", Colour(1, 1, 1)}}});
}

LtStatus FakeShaderMatte()
{
    // The third initialiser is the flags, so "reflectance kt" gets 0x5 while the other arguments
    // keep the default 0x1.
    return FakeShaderConstruct({.shaderClass = 0x50002,
                                .name = "matte",
                                .arguments = {{"ambient", RlDataReal(0.1, LtTypeFloat)},
                                              {"diffuse", RlDataReal(0.9, LtTypeFloat)},
                                              {"reflectance kt", RlDataReal(0, LtTypeFloat), 0x1 | 0x4}}});
}

LtStatus FakeShaderPlastic()
{
    return FakeShaderConstruct({.shaderClass = 0x50002,
                                .name = "plastic",
                                .arguments = {{"ambient", RlDataReal(0.1, LtTypeFloat)},
                                              {"diffuse", RlDataReal(0.75, LtTypeFloat)},
                                              {"specular", RlDataReal(0.5, LtTypeFloat)},
                                              {"roughness", RlDataReal(0.1, LtTypeFloat)},
                                              {"specular colour", Colour(1, 1, 1)},
                                              {"reflectance kt", RlDataReal(0, LtTypeFloat), 0x1 | 0x4}},
                                .globals = {"raytrace"}});
}

LtStatus FakeShaderNone()
{
    // With no arguments, histories or uniforms, the create is given null for all three
    // collections.
    return FakeShaderConstruct({.shaderClass = 0x50003, .name = "none"});
}
