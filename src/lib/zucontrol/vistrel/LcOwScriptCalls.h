// LcOwScriptCalls: the calls of the materials-lighting module that the
// control's material and shader objects make. The control does not link the
// module: the module exports this one table (the C function
// ZurenderScriptCalls), and LcOwScriptModule finds it in the loaded module.
// Without the module there is no table, and the objects over the module's
// element are not listed.
//
// Every call is safe with null arguments: it answers its failure value.
// Materials are the module's own (LcOwMaterial), made and freed here only.
// Kit entities (_LtEntity) are those of the rendering kit, which the
// control never touches itself.
#pragma once

#include <cstdint>

class LcOaExGeometry;
class LcOaNode;
class LcOpState;
class LcOwMaterial;
class LcOwMaterialMappingElement;
class LcOwVistrelElement;
struct _LtEntity;

// One typed value of a shader argument as the kit keeps it: the kit's type
// code and the field its type uses (text lives until the next call of the
// table on the same thread).
struct LcOwScriptValue
{
    std::uint32_t type = 0;
    std::int32_t integer = 0;
    double real = 0;
    double triple[3] = {0, 0, 0};
    const char *text = nullptr;
};

// The kit's type codes of shader arguments.
enum LcOwScriptValueType : std::uint32_t
{
    eSCRIPT_INTEGER = 1,
    eSCRIPT_REAL = 3,
    eSCRIPT_ENUM = 5,
    eSCRIPT_BOOLEAN = 6,
    eSCRIPT_COLOUR = 7,
    eSCRIPT_VECTOR = 8,
    eSCRIPT_POINT = 9,
    eSCRIPT_STRING = 10,
};

extern "C" {

struct LcOwScriptCalls
{
    // sizeof(LcOwScriptCalls) of the module's build; a table of another
    // size is not used.
    std::uint32_t size;

    // Materials.
    LcOwMaterial *(*MaterialNew)();
    void (*MaterialDelete)(LcOwMaterial *material);
    // The material's kit entity, made from its description when needed.
    _LtEntity *(*MaterialEntity)(LcOwMaterial *material);
    // A new material holding a copy of source's entity under source's name.
    LcOwMaterial *(*MaterialCopy)(LcOwMaterial *source);
    // A new material with a new kit material named name.
    LcOwMaterial *(*MaterialCreate)(const char *name);
    // The entity's name as a new kit string (StringFree); null without one.
    char *(*MaterialName)(LcOwMaterial *material);
    // Renames entity and material; 1 on success.
    int (*MaterialSetName)(LcOwMaterial *material, const char *name);
    // The last child of the material's entity of that kit shader class
    // (0x50005: the texture space); null when none.
    _LtEntity *(*MaterialFindShader)(LcOwMaterial *material, std::uint32_t shaderClass);
    // The shader children of the material's entity (at most max of them);
    // their count.
    int (*MaterialShaders)(LcOwMaterial *material, _LtEntity **out, int max);
    // Binds shader into the material's entity; the kit status (0 success).
    std::uint32_t (*MaterialBind)(LcOwMaterial *material, _LtEntity *shader);

    // Entities and strings.
    void (*EntityDestroy)(_LtEntity *entity);
    _LtEntity *(*EntityCopy)(_LtEntity *entity, const char *name);
    char *(*EntityName)(_LtEntity *entity);
    void (*StringFree)(char *text);

    // Shaders. The shader of the entity: its class, type name, argument
    // count and names (kit-owned); 0 on success.
    std::uint32_t (*ShaderDescribe)(_LtEntity *entity, std::uint32_t *shaderClass, const char **typeName,
                                    std::uint32_t *count, const char *const **names);
    // "colour", "reflectance", …; null for a class without one.
    const char *(*ShaderClassString)(std::uint32_t shaderClass);
    // The argument's kit index in the kit's shader table; 0 when none.
    std::uint32_t (*ShaderArgumentIndex)(const char *classString, const char *typeName, const char *argument);
    // Reads and writes one argument of the entity's shader; 0 on success.
    std::uint32_t (*ArgumentRead)(_LtEntity *entity, std::uint32_t index, LcOwScriptValue *value);
    std::uint32_t (*ArgumentWrite)(_LtEntity *entity, std::uint32_t index, const LcOwScriptValue *value);
    // Whether a text a script gives a shader's file name is one the module's
    // file-name rules take (a local path, or a URL it may fetch).
    int (*FileNameAllowed)(const char *name);
    // A new shader entity named name of the kind (0 colour … 6 background)
    // and type name; null when the kit has no such shader.
    _LtEntity *(*ShaderCreate)(int kind, const char *typeName, const char *name);

    // The element of a state; null when the state has none and make is 0,
    // or when it cannot be made.
    LcOwVistrelElement *(*Element)(LcOpState *state, int make);
    LcOwMaterialMappingElement *(*ElementMappings)(LcOwVistrelElement *element);
    int (*ElementMaterialCount)(LcOwVistrelElement *element);
    LcOwMaterial *(*ElementMaterial)(LcOwVistrelElement *element, int index);
    // The stored mapping kind of the geometry's texture space; -1 when none.
    int (*ElementTextureSpace)(LcOwVistrelElement *element, const LcOaExGeometry *geometry);
    // The background's kit entity (made from its description when needed).
    _LtEntity *(*ElementBackground)(LcOwVistrelElement *element);
    int (*HasTextureCoordinates)(const LcOaNode *node);

    // The element's committed edits; 1 when committed.
    int (*DeltaAddMaterial)(LcOpState *state, _LtEntity *entity);
    int (*DeltaRemoveMaterial)(LcOpState *state, _LtEntity *entity);
    int (*DeltaEditMaterial)(LcOpState *state, const char *name, _LtEntity *entity);
    int (*DeltaRenameMaterial)(LcOpState *state, const char *oldName, const char *newName);
    int (*DeltaChangeBackground)(LcOpState *state, _LtEntity *entity);
    int (*DeltaAddTextureSpaceMapping)(LcOpState *state, const LcOaExGeometry *geometry, int mapping);

    // The module runtime's material repository; null without a runtime.
    _LtEntity *(*Repository)();
    // The repository's first material matching requested (UTF-8; a
    // backslash splits a folder head from a name tail); null when none.
    _LtEntity *(*RepositoryFind)(_LtEntity *repository, const char *requested);
};

// The module's one table.
const LcOwScriptCalls *ZurenderScriptCalls();
}
