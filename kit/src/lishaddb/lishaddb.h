// The shader database (module 155, "lishaddb"): shader classes, versioned
// shader prototypes that shader constructors define, shader instances with
// their checked argument values, the shared dictionary of argument
// definitions, and the accessors interpreted shaders read the shading
// context through.
#pragma once

#include "lisystem.h"

struct _LtShader;
typedef _LtShader *LtShader;
struct _LtShaderPrototype;
typedef _LtShaderPrototype *LtShaderPrototype;
struct RlShaderAutoSetup;
struct RlDataDictionary;

// The module entry.
LI_EXPORT LtStatus LiEntryShaderDatabase(LtNat32 query, LtData *answer);

LI_EXPORT LtStatus LiShadingDebugDump(void);

// Classes.
LI_EXPORT LtStatus LiShaderClassCreate(LtNat32 shaderClass, const char *name);
// The name of a class; none for an id that names no class.
const char *RlShaderClassName(LtNat32 shaderClass);

// Prototype construction: the pending prototype.
LI_EXPORT LtStatus LiShaderPrototypeCreate(LtNat32 shaderClass, RlCollection *names, RlCollection *parameters,
                                           RlCollection *histories, RlCollection *uniforms);
LI_EXPORT LtShaderPrototype RlShaderPrototypeGetPending(void);
LI_EXPORT LtStatus LiShaderSetEntry(LtNat32 code, const LtData *value);
LI_EXPORT LtStatus LiShaderGetEntry(LtShader shader, LtNat32 code, LtData *out);
LI_EXPORT LtStatus LiShaderUseGlobal(const char *name);
LI_EXPORT LtStatus LiShaderSetGlobalUse(LtShader shader, const char *name);
LI_EXPORT LtStatus LiShaderGetGlobalUse(LtShader shader, const char *name);
LI_EXPORT LtStatus LiShaderPrototypeSetArg(LtShaderPrototype prototype, const char *name, const LtData *index,
                                           const LtData *value);
LI_EXPORT LtStatus LiShaderPrototypeGetArg(LtShaderPrototype prototype, const char *name, const LtData *index,
                                           LtData *out);
LI_EXPORT LtStatus LiShaderPrototypeSetEntryCode(LtShaderPrototype prototype, LtNat32 code, LtNat32 kind,
                                                 const LtData *value);
LI_EXPORT LtStatus LiShaderPrototypeGetEntryCode(LtShaderPrototype prototype, LtNat32 code, LtNat32 kind,
                                                 LtData *out);
LI_EXPORT LtStatus LiShaderPrototypeCommit(LtStatus status);

// The GPU program record a prototype holds for entry code 17 of code kinds
// 2 and 3, allocated with LiAllocate and owned by the prototype: the
// program, its include libraries, and flags (bit 0: the program text and
// the kind's code-2 and code-3 texts are the prototype's too).
struct RlGpuProgram
{
    void *program;
    char **libraries;
    LtNat32 libraryCount;
    LtNat32 flags;
};
// Selector 2 or 3: the kind-2 or kind-3 program text (entry code 3); 100 or
// 101: the program of that kind's GPU program record.
LI_EXPORT LtStatus RlShaderGetOpenGLEntry(LtShader shader, LtNat32 selector, LtData *out);
// The include libraries of a kind's GPU program record.
LI_EXPORT LtStatus RlShaderGetGPUProgramInfo(LtShader shader, LtNat32 kind, LtData *out);
// A new array of the uniforms whose flags share a bit with the mask (all
// for 0) and its length; RlUniformListFree frees it.
LI_EXPORT LtStatus RlShaderUniformsCollect(LtShader shader, LtNat32 mask, RlParameter ***array,
                                           LtNat32 *count);
LI_EXPORT void RlUniformListFree(RlParameter **array);

// Registry and look-up.
LI_EXPORT LtStatus LiShaderPrototypeRegister(LtShaderPrototype prototype);
LI_EXPORT LtStatus LiShaderPrototypeUnregister(LtShaderPrototype prototype);
LI_EXPORT LtShaderPrototype LiShaderPrototypeFindFromName(LtNat32 shaderClass, const char *name);
LI_EXPORT LtShaderPrototype RlShaderPrototypeFind(LtNat32 shaderClass, const char *name);
LI_EXPORT int RlShaderPrototypeExists(LtNat32 shaderClass, const char *name);
LI_EXPORT LtStatus LiShaderGetPrototypes(LtNat32 shaderClass, LtNat32 *count, const char *const **names);
LI_EXPORT LtShaderPrototype LiShaderGetShaderPrototype(LtShader shader);
LI_EXPORT LtNat32 RlShaderPrototypeGetArgCount(LtShaderPrototype prototype);
LI_EXPORT LtNat32 RlShaderPrototypeLatestVersion(LtShaderPrototype prototype);

// Enquiry and versions.
LI_EXPORT LtStatus LiShaderPrototypeEnquire(LtShaderPrototype prototype, LtNat32 enquiry, const LtData *data,
                                            LtData *out);
LI_EXPORT LtStatus LiShaderPrototypeOverride(LtShaderPrototype prototype, LtNat32 enquiry,
                                             const LtData *data);
LI_EXPORT LtStatus RlShaderPrototypeVersionSet(LtShaderPrototype prototype, LtNat32 version);
LI_EXPORT LtStatus RlShaderPrototypeInterfaceAtVersion(LtShaderPrototype prototype, LtNat32 version,
                                                       RlCollection **out);
LI_EXPORT LtStatus RlShaderPrototypeFindHistory(LtShaderPrototype prototype, RlParameter *definition,
                                                RlCollection **out);
LI_EXPORT LtStatus LiShaderPrototypeCreateInterfaces(LtShaderPrototype prototype);
LI_EXPORT LtStatus LiShaderParameterEnquire(LtShader shader, const char *name, LtNat32 enquiry, LtData *out);
LI_EXPORT RlParameter *LiShaderArgFindFromName(LtShaderPrototype prototype, const char *name);

// Prototype records.
LI_EXPORT LtShaderPrototype LiShaderPrototypeCreateInstance(void);
LI_EXPORT LtStatus LiShaderPrototypeDestroyInstance(LtShaderPrototype prototype);

// Instances.
LI_EXPORT LtShader LiShaderCreate(LtNat32 shaderClass, const char *name);
LI_EXPORT LtStatus LiShaderDestroy(LtShader shader);
LI_EXPORT LtNat32 LiShaderIncrementReferenceCount(LtShader shader);
LI_EXPORT LtNat32 LiShaderDecrementReferenceCount(LtShader shader);
LI_EXPORT LtShader LiShaderCopy(LtShader shader);
LI_EXPORT LtStatus LiShaderReplace(LtShader shader, const char *name);
LI_EXPORT LtStatus LiShaderSetId(LtShader shader, LtNat32 id);
LI_EXPORT LtNat32 LiShaderGetId(LtShader shader);
LI_EXPORT LtStatus LiShaderEnquire(LtShader shader, LtNat32 *shaderClass, const char **name, LtNat32 *count,
                                   const char *const **names);
// result: 0 same, else different (the number of differing names when a
// list is asked for); list: the database's comparison list.
LI_EXPORT LtStatus LiShaderCompare(LtShader a, LtShader b, LtNat32 *result, const char *const **list);
LI_EXPORT void *LiShaderGetData(LtShader shader);
LI_EXPORT LtStatus LiShaderGetFlags(LtShader shader, LtNat32 word, LtNat32 *flags);
LI_EXPORT LtStatus LiShaderDebug(LtShader shader, FILE *stream);
LI_EXPORT LtStatus LiShaderSetArg(LtShader shader, const char *name, const LtData *value);
LI_EXPORT LtStatus LiShaderGetArg(LtShader shader, const char *name, LtData *out);
LI_EXPORT LtStatus LiShaderSetArgById(LtShader shader, LtNat32 id, const LtData *value);
LI_EXPORT LtStatus LiShaderGetArgById(LtShader shader, LtNat32 id, LtData *out);
LI_EXPORT LtStatus LiShaderSetPredefinedArg(LtShader shader, const char *name, const LtData *value,
                                            int *found);
LI_EXPORT LtStatus LiShaderGetPredefinedArg(LtShader shader, const char *name, LtData *out, int *found);
LI_EXPORT LtStatus LiShaderSetColour(LtShader shader, const double *colour);
LI_EXPORT LtStatus RlShaderHasArg(LtShader shader, const char *name, int *found);
LI_EXPORT LtStatus RlShaderArgGetValueByIndex(LtShader shader, LtNat32 number, LtData *out);
LI_EXPORT LtStatus RlShaderUniformGetValue(LtShader shader, LtNat32 number, LtData *out);

// Entry calls.
LI_EXPORT LtStatus LiShaderPrerender(LtShader shader);
LI_EXPORT LtStatus LiShaderPostrender(LtShader shader);
LI_EXPORT LtStatus LiShaderAliasPrerender(LtShader shader, void *alias);
LI_EXPORT LtStatus LiShaderAliasPostrender(LtShader shader, void *alias);
LI_EXPORT LtStatus LiShaderInverse(LtShader shader);
LI_EXPORT LtStatus LiShaderReset(LtShader shader);
LI_EXPORT LtStatus LiShaderExecuteEntry(LtShader shader, LtNat32 code, LtData *arguments);

// Automatic set-up.
LI_EXPORT RlShaderAutoSetup *LiShaderAutoSetupCreate(void);
LI_EXPORT LtStatus LiShaderAutoSetupDestroy(RlShaderAutoSetup *record);
LI_EXPORT LtStatus LiShaderAutoSetupSetArg(RlShaderAutoSetup *record, LtNat32 field, const LtData *value);
LI_EXPORT LtStatus LiShaderAutoSetupGetArg(RlShaderAutoSetup *record, LtNat32 field, LtData *out);
LI_EXPORT LtStatus LiShaderAutoSetupSet(RlShaderAutoSetup *record);
LI_EXPORT RlShaderAutoSetup *LiShaderAutoSetupGet(void);
LI_EXPORT LtStatus LiShaderAutoSetup(LtShader shader, RlShaderAutoSetup *record);
LI_EXPORT RlShaderAutoSetup *RlShaderAutoSetupDefault(void);
// Makes the record's screen buffer current, first making it from the
// current view's resolution times the record's scale (and rendering into
// it in mode 1); the view's resolution is left as it was.
LI_EXPORT LtStatus LiShaderAutoSetupSetBuffer(RlShaderAutoSetup *record);
LI_EXPORT LtStatus LiShaderAutoSetupResetBuffer(RlShaderAutoSetup *record);
LI_EXPORT LtStatus LiShaderAutoSetupPostProcess(LtShader shader);

// Data-block and record access for the shading module and the renderers.
LI_EXPORT LtShaderPrototype RlShaderGetShaderPrototypeFast(LtShader shader);
LI_EXPORT void *RlShaderGetDataFast(LtShader shader);
LI_EXPORT LtStatus RlShaderDataGetItem(void *data, LtNat32 kind, LtNat32 number, LtData *out);
LI_EXPORT LtStatus RlShaderDataSetItem(void *data, LtNat32 kind, LtNat32 number, const LtData *value);
LI_EXPORT LtNat32 RlShaderDataGetStateWord(void *data);
// Marks the instance unprepared, so the next reset runs its prepare entry
// again (a prepare that lacked what it needed calls it).
LI_EXPORT void RlShaderDataClearPrepared(void *data);
LI_EXPORT LtFunc *RlShaderGetEvaluationPair(LtShader shader);
LI_EXPORT LtNat32 RlShaderPrototypeTextureDataFlag(LtShader shader);
LI_EXPORT LtNat32 RlShaderPrototypeRayTraceFlag(LtShader shader);
LI_EXPORT LtNat32 RlShaderGetSlot(LtShader shader);
LI_EXPORT void RlShaderSetSlot(LtShader shader, LtNat32 slot);
LI_EXPORT LtShader RlShaderRecordDuplicate(LtShader shader);
LI_EXPORT void RlShaderRecordFree(LtShader shader);
LI_EXPORT LtNat32 RlShaderRecordSize(void);
LI_EXPORT void **RlShaderArchiveSlot(LtShader shader);
LI_EXPORT LtNat32 RlShaderChangeCountIncrement(void);
LI_EXPORT LtNat32 RlShaderChangeCountGet(void);
LI_EXPORT void RlShaderChangeCountJump(void);
LI_EXPORT void RlShaderChangeCountReset(void);

// The data dictionary.
LI_EXPORT RlDataDictionary *LiDataDictionaryGet(LtNat32 number);
LI_EXPORT LtStatus LiDataDictionaryAdd(RlDataDictionary *dictionary, RlCollection *names,
                                       RlCollection *parameters, RlCollection *histories);
LI_EXPORT LtStatus LiDataDictionaryFindDefinition(RlDataDictionary *dictionary, LtNat32 id,
                                                  RlParameter **out);
LI_EXPORT LtStatus LiDataDictionaryFindHistory(RlDataDictionary *dictionary, const char *name,
                                               RlCollection **out);
LI_EXPORT LtStatus LiDataDictionaryDestroy(RlDataDictionary *dictionary);

// The record the shading-context accessors are handed: a prototype whose
// extension entries read the variables, and the context value they get.
struct RlShaderAccessor
{
    LtShaderPrototype prototype;
    void *context;
};
typedef LtStatus (*RlShaderAccessorFunc)(void *context, void *result);
// clang-format off
#define RL_SHADER_CONTEXT_ACCESSORS(X) \
    X(Ci, 100) \
    X(Co, 101) \
    X(Cb, 102) \
    X(Ti, 103) \
    X(To, 104) \
    X(Pw, 105) \
    X(P, 106) \
    X(E, 107) \
    X(Ng, 108) \
    X(N, 109) \
    X(I, 110) \
    X(s, 111) \
    X(t, 112) \
    X(dPds, 113) \
    X(dPdt, 114) \
    X(xi, 115) \
    X(yi, 116) \
    X(xp, 117) \
    X(yp, 118) \
    X(unitI, 119) \
    X(modI, 120) \
    X(reverse, 121) \
    X(alpha, 122) \
    X(u, 123) \
    X(v, 124) \
    X(dPdu, 125) \
    X(dPdv, 126) \
    X(du, 127) \
    X(dv, 128) \
    X(ds, 129) \
    X(dt, 130) \
    X(phong_power, 131) \
    X(specular_power, 132) \
    X(kgauss, 133) \
    X(kmean, 134) \
    X(kabs, 135) \
    X(kmin, 136) \
    X(kmax, 137) \
    X(xf, 138) \
    X(yf, 139) \
    X(Fwidth, 140) \
    X(Fheight, 141) \
    X(Bi, 142) \
    X(Bo, 143) \
    X(xs, 144) \
    X(ys, 146) \
    X(inside_solid, 147) \
    X(inside_shadow, 148) \
    X(glob_kt, 149) \
    X(sample_type, 150)
// clang-format on
#define RL_DECLARE_ACCESSOR(name, code)                                                                      \
    LI_EXPORT LtStatus LiShaderContextGet##name(RlShaderAccessor *record, void *result);
RL_SHADER_CONTEXT_ACCESSORS(RL_DECLARE_ACCESSOR)
#undef RL_DECLARE_ACCESSOR

// The change counter advanced from render threads that start at once.
LI_EXPORT LtNat32 RlShaderChangeCountIncrementShared(void);

// Placeholder shaders: the "unknown" prototype of each class stands in for
// a shader whose prototype is not registered, keeping what was read of it
// (class, version, name, argument values in a fixed number of slots) in a
// saved-data record held by its argument "shader data", so that it can be
// written out again unchanged, and delegating its evaluation to a shader
// of the class (the saved one, else a default made on demand).
struct RlUnknownShaderData;
LI_EXPORT LtStatus rls_unknown_interface(void);
LI_EXPORT LtStatus rls_unknown_postprocess(void);
LI_EXPORT LtStatus rls_unknown_tone(void);
LI_EXPORT LtStatus rls_unknown_light(void);
LI_EXPORT LtStatus rls_unknown_background(void);
LI_EXPORT LtStatus rls_unknown_foreground(void);
LI_EXPORT LtStatus rls_unknown_texture_space(void);
LI_EXPORT LtStatus rls_unknown_displacement(void);
LI_EXPORT LtStatus rls_unknown_transparency(void);
LI_EXPORT LtStatus rls_unknown_reflectance(void);
LI_EXPORT LtStatus rls_unknown_colour(void);
LI_EXPORT LtShader RlUnknownShaderCreate(LtNat32 shaderClass, LtNat32 version, const char *name,
                                         LtShader saved, LtNat32 slots);
LI_EXPORT LtStatus RlUnknownShaderSetArg(LtShader shader, const char *name, const LtData *value);
LI_EXPORT LtStatus RlUnknownShaderGetArg(LtShader shader, const char *name, LtData *value);
LI_EXPORT LtStatus RlUnknownShaderEnquire(LtShader shader, LtNat32 *shaderClass, LtNat32 *version,
                                          const char **name, LtNat32 *count, const char *const **names);
LI_EXPORT LtStatus RlUnknownShaderDataFree(RlUnknownShaderData *record);
// The same calls under the names the archive and object streams reach
// them by.
LI_EXPORT LtShader RlShaderUnknownCreate(LtNat32 shaderClass, LtNat32 version, const char *name,
                                         LtShader source, LtNat32 slots);
LI_EXPORT LtStatus RlShaderUnknownGetArg(LtShader shader, const char *name, LtData *value);
LI_EXPORT LtStatus RlShaderUnknownSetArg(LtShader shader, const char *name, const LtData *value);
LI_EXPORT LtStatus RlShaderUnknownGetInfo(LtShader shader, LtNat32 *shaderClass, LtNat32 *version,
                                          const char **name, LtNat32 *count, const char *const **names);

// Shaders and materials as printable text: Base64 of the object stream of
// one (kind, object) pair, CR LF after every 72 characters. The text is
// new memory the caller frees with LiDeallocate.
struct _LtMaterial;
typedef _LtMaterial *LtMaterial;
LI_EXPORT LtStatus LiShaderExport(LtShader shader, char **text);
LI_EXPORT LtStatus LiMaterialExport(LtMaterial material, char **text);
LI_EXPORT LtShader LiShaderImport(const char *text);
LI_EXPORT LtMaterial LiMaterialImport(const char *text);

// A light-class instance's generic light record, made with the instance
// from its prototype's light data ("RLD:light data") by the shading
// module; none for another class, a prototype without light data, or
// without the shading module.
LI_EXPORT void *RlShaderGetLight(LtShader shader);

// The environment-map shaders of the render-style interface class (their
// instances answer 0x8C000A for "interface class"); "image" and "file name"
// come from data dictionary 1.
LI_EXPORT LtStatus rls_none_interface(void);
LI_EXPORT LtStatus rls_fixed_cross_map_interface(void);
LI_EXPORT LtStatus rls_infinite_cross_map_interfac(void);
LI_EXPORT LtStatus rls_sphere_map_interface(void);
LI_EXPORT LtStatus rls_fixed_cube_map_interface(void);
LI_EXPORT LtStatus rls_infinite_cube_map_interface(void);
