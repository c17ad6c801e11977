// The shader tags: a shader of the shader database is a "Shader" element
// naming its prototype by class and name, with the prototype version its
// arguments were set under and one "Arg" child per argument that differs
// from its default; a material is a "Material" element with its shaders as
// children. A shader whose prototype is missing, or newer than this program
// knows, is read as a placeholder that keeps its class, name, version and
// arguments, so that writing it again loses nothing.
//
// The shader database belongs to a kit module the archive does not link;
// its services are weak here.
#pragma once

#include "LcTagIntBase.h"

struct _LtShader;
typedef _LtShader *LtShader;
struct _LtShaderPrototype;
typedef _LtShaderPrototype *LtShaderPrototype;
struct _LtMaterial;
typedef _LtMaterial *LtMaterial;

#define LC_WEAK __attribute__((weak))
LI_EXPORT LtShader LiShaderCreate(LtNat32 shaderClass, const char *name) LC_WEAK;
LI_EXPORT LtShader LiShaderCopy(LtShader shader) LC_WEAK;
// Switches the shader to the prototype of that name in its class, the
// arguments at the prototype's defaults.
LI_EXPORT LtStatus LiShaderReplace(LtShader shader, const char *name) LC_WEAK;
// The difference is 0 when the shaders are equal; the list, when asked
// for, names the arguments that differ.
LI_EXPORT LtStatus LiShaderCompare(LtShader a, LtShader b, LtNat32 *difference,
                                   const char *const **list) LC_WEAK;
LI_EXPORT LtStatus LiShaderDestroy(LtShader shader) LC_WEAK;
LI_EXPORT LtStatus LiShaderGetArg(LtShader shader, const char *name, LtData *value) LC_WEAK;
LI_EXPORT LtStatus LiShaderSetArg(LtShader shader, const char *name, const LtData *value) LC_WEAK;
LI_EXPORT LtStatus LiShaderEnquire(LtShader shader, LtNat32 *shaderClass, const char **name, LtNat32 *count,
                                   const char *const **names) LC_WEAK;
LI_EXPORT LtStatus LiShaderGetFlags(LtShader shader, LtNat32 word, LtNat32 *flags) LC_WEAK;
// Answers the new reference count.
LI_EXPORT LtNat32 LiShaderIncrementReferenceCount(LtShader shader) LC_WEAK;
LI_EXPORT LtShaderPrototype LiShaderGetShaderPrototype(LtShader shader) LC_WEAK;
LI_EXPORT LtShaderPrototype LiShaderPrototypeFindFromName(LtNat32 shaderClass, const char *name) LC_WEAK;
// 0x9B0001 name (text), 0x9B0002 class, 0x9B0003 version (LtEnum),
// 0x9B0004 parameter collection and 0x9B0006 version history (pointers).
LI_EXPORT LtStatus LiShaderPrototypeEnquire(LtShaderPrototype prototype, LtNat32 what, const LtData *data,
                                            LtData *value) LC_WEAK;
LI_EXPORT LtStatus LiShaderPrototypeOverride(LtShaderPrototype prototype, LtNat32 what,
                                             const LtData *value) LC_WEAK;
// Where a shader keeps what the archive preserved of its element (the
// archive's release callback frees it with the shader).
LI_EXPORT void **RlShaderArchiveSlot(LtShader shader) LC_WEAK;
LI_EXPORT LtShader RlShaderUnknownCreate(LtNat32 shaderClass, LtNat32 version, const char *name,
                                         LtShader source, LtNat32 slots) LC_WEAK;
LI_EXPORT LtStatus RlShaderUnknownGetArg(LtShader shader, const char *name, LtData *value) LC_WEAK;
LI_EXPORT LtStatus RlShaderUnknownSetArg(LtShader shader, const char *name, const LtData *value) LC_WEAK;
LI_EXPORT LtStatus RlShaderUnknownGetInfo(LtShader shader, LtNat32 *shaderClass, LtNat32 *version,
                                          const char **name, LtNat32 *count,
                                          const char *const **names) LC_WEAK;
// Shader reference lists: rings of nodes, each {next node, shader}; the
// list is its first node.
struct LtShaderReference
{
    LtShaderReference *next;
    LtShader shader;
};
LI_EXPORT LtShaderReference *LiShaderReferenceCreate(LtShader shader) LC_WEAK;
LI_EXPORT LtShaderReference *LiShaderReferenceAppend(LtShaderReference *list,
                                                     LtShaderReference *node) LC_WEAK;
LI_EXPORT LtMaterial LiMaterialCreate() LC_WEAK;
LI_EXPORT LtMaterial LiMaterialCopy(LtMaterial material) LC_WEAK;
LI_EXPORT LtStatus LiMaterialSetShaderByPrototype(LtMaterial material, LtNat32 shaderClass,
                                                  const char *name) LC_WEAK;
LI_EXPORT LtStatus LiMaterialSetColour(LtMaterial material, const double *colour) LC_WEAK;
// None removes the material's texture space.
LI_EXPORT LtStatus LiMaterialSetTextureSpace(LtMaterial material, LtShader space) LC_WEAK;
LI_EXPORT LtStatus LiMaterialDestroy(LtMaterial material) LC_WEAK;
LI_EXPORT LtStatus LiMaterialIncrementReferenceCount(LtMaterial material) LC_WEAK;
LI_EXPORT LtStatus LiMaterialSetShader(LtMaterial material, LtShader shader) LC_WEAK;
LI_EXPORT LtShader LiMaterialGetShader(LtMaterial material, LtNat32 shaderClass) LC_WEAK;
LI_EXPORT LtShader LiMaterialGetTextureSpace(LtMaterial material) LC_WEAK;
// The primitive model's default contents and contents of given properties.
struct _LtContents;
typedef _LtContents *LtContents;
LI_EXPORT LtContents LiContentsGetDefault() LC_WEAK;
LI_EXPORT LtStatus LiContentsSetDefault(LtContents contents) LC_WEAK;
LI_EXPORT LtContents LiContentsMatch(LtNat32 count, const LtNat32 *properties) LC_WEAK;
#undef LC_WEAK

typedef LtStatus (*RlShaderGetArgFunc)(LtShader shader, const char *name, LtData *value);

// The value of an "Arg" element when writing.
struct RlArchiveShaderArg
{
    LtShader shader;
    const char *prototypeName;
    const char *argumentName;
    RlShaderGetArgFunc get;
};

class LcTagIntShader : public LcTagIntBase
{
public:
    static constexpr LtNat32 kCode = 64;
    static constexpr LtNat32 kFirstVersion = 0x05060300, kLastVersion = 0x07040300;
    LcTagIntShader();
    LtStatus ReadBegin(LcElementFrame *element) override;
    LtStatus ReadEnd(LcElementFrame *element, LtStatus elementStatus) override;
    LtStatus Write(LcWriter *writer, void *value, LcTagAttributes *attributes) override;
    void ValueFree(RlArchiveValue *record) override;
    void *ValueShare(RlArchiveValue *record) override;
    bool SharesByHold() const override { return true; }
    LtStatus PreservedExchange(RlArchiveValue *record, int store, LcUnknownElement **io) override;

    LtStatus WriteForVersion(LcWriter *writer, LcTagAttributes *attributes, LtShader shader);
    LtStatus WriteShader(LcWriter *writer, LcTagAttributes *attributes, LtShaderPrototype prototype,
                         LtShader shader);
    static LtStatus DefaultShaderFor(LtShader shader, LtShaderPrototype prototype, LtShader *replacement,
                                     LtShaderPrototype *replacementPrototype);
    static int ArgNeedsWriting(LtShader shader, RlParameter *parameter, const char *name);
    // The earliest version of the prototype's version history.
    static LtStatus EarliestVersion(LtShaderPrototype prototype, LtNat32 *version);
};

class LcTagIntMaterial : public LcTagIntBase
{
public:
    static constexpr LtNat32 kCode = 65;
    LcTagIntMaterial();
    LtStatus ReadBegin(LcElementFrame *element) override;
    LtStatus ReadEnd(LcElementFrame *element, LtStatus elementStatus) override;
    LtStatus Write(LcWriter *writer, void *value, LcTagAttributes *attributes) override;
    void ValueFree(RlArchiveValue *record) override;
    void *ValueShare(RlArchiveValue *record) override;
    bool SharesByHold() const override { return true; }
};

class LcTagIntShaderArg : public LcTagIntBase
{
public:
    static constexpr LtNat32 kCode = 67;
    LcTagIntShaderArg();
    LtStatus ReadBegin(LcElementFrame *element) override { return element ? 0 : 0x20000012; }
    LtStatus ReadEnd(LcElementFrame *element, LtStatus elementStatus) override;
    LtStatus Write(LcWriter *writer, void *value, LcTagAttributes *attributes) override;
};
