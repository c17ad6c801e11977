// The shader database's records and its per-context state. Internal to the
// module.
#pragma once

#include "lishaddb.h"
#include "ss_param.h"

#include <atomic>
#include <initializer_list>

// The interpreter's gate for interpreted entries (the plug-in module's;
// its header declares the database's functions in an older form).
LI_EXPORT LtStatus LiRunTimeInterpCallFunction(const void *code, LtNat32 kind, const LtData *arguments,
                                               LtData *output);

inline constexpr LtNat32 kRlShaderDbModule = 155;
// The tag every definition record starts with.
inline constexpr LtNat32 kRlDefinitionTag = 0x1120;
inline constexpr LtNat32 kRlEntryCodeTag = 0x1000;
inline constexpr LtNat32 kRlShaderVersion = 0x07040300;
inline constexpr LtNat32 kRlLightClass = 0x50008;
inline constexpr LtNat32 kRlVertexClass = 0x5000F;
inline constexpr LtNat32 kRlDictionaryClass = 0x5000D;
inline constexpr LtNat32 kRlClassCount = 25;
inline constexpr LtNat32 kRlBuiltInClasses = 15;
inline constexpr LtNat32 kRlCompareRoom = 32;
// The state word while values are carried across versions.
inline constexpr LtNat32 kRlCarrying = 0x582;

// Parameter flag bits the database acts on.
inline constexpr LtNat32 kRlParamOwned = 0x1;
inline constexpr LtNat32 kRlParamOlder = 0x2;
inline constexpr LtNat32 kRlParamHidden = 0x4;
inline constexpr LtNat32 kRlParamWithdrawn = 0x8;

// An element of a prototype's names history.
struct RlShaderNameRecord
{
    uint32_t tag;
    uint32_t shaderClass;
    char *name;
    uint32_t version;
};

// The prototype as of one version.
struct RlShaderInterface
{
    uint32_t tag;
    uint32_t shaderClass;
    const char *name;
    uint32_t version;
    RlCollection *parameters;
    LtFunc upgrade;
    void *upgradeCode;
    LtNat32 visibleCount;
    const char **visibleNames;
    // Where each visible argument's value lives in an instance's argument
    // array: the position of its definition among the prototype's
    // parameters.
    LtNat32 *visiblePositions;
};

// The entry codes that a code-kind record holds, in its order.
inline constexpr LtNat32 kRlEntryCodeOrder[] = {9, 7, 5, 11, 13, 14, 15, 10, 12, 2, 3, 8, 4, 6, 17};
inline constexpr LtNat32 kRlEntryCodeCount = 15;

struct RlEntryCodeRecord
{
    uint32_t tag;
    uint32_t kind;
    void *values[kRlEntryCodeCount];
};

// The compiled entries a prototype holds, in slot order.
inline constexpr LtNat32 kRlCompiledOrder[] = {9, 5, 11, 13, 14, 15, 10, 2, 3, 4, 6};
inline constexpr LtNat32 kRlCompiledCount = 11;
inline constexpr LtNat32 kRlAccessorCount = 50;

struct RlShaderLocaleName
{
    char *locale;
    char *name;
};

struct _LtShaderPrototype
{
    uint32_t tag;
    uint32_t shaderClass;
    const char *name;
    uint32_t version;
    RlShaderInterface *current;
    RlCollection *parameters;
    RlCollection *histories;
    RlCollection *uniforms;
    RlCollection *names;
    RlCollection *interfaces;
    LtNat32 rayTrace;
    LtNat32 textureData;
    LtNat32 globalCount;
    uint8_t *globalUse;
    LtFunc compiled[kRlCompiledCount];
    LtFunc accessors[kRlAccessorCount];
    RlCollection *entryCodes;
    LtFunc evaluation[2];
    RlGenericReference *locales;
    LtNat32 defaultFlags[8];
    int32_t defaultMode;
    LtNat32 lightData[3];
    LtNat32 references;
    void *archive;
    // A verified interpreted program read from an archive (its first word
    // its length), kept only to be written again: it is held apart from the
    // entry codes, so nothing makes, evaluates or calls into it.
    void *archivedProgram;
};

// An instance's data block.
struct RlShaderData
{
    LtNat32 argumentCount;
    LtNat32 uniformCount;
    LtNat32 instanceCount;
    LtData *arguments;
    LtData *uniforms;
    LtData *instance;
    LtNat32 flags[8];
    LtNat32 state;
    int32_t defaultMode;
    LtNat32 interpreted;
};

struct _LtShader
{
    _LtShaderPrototype *prototype;
    void *data;
    LtNat32 references;
    LtNat32 slot;
    LtNat32 id;
    LtNat32 textureData;
    LtNat32 version;
    void *archive;
    // A light-class instance's generic light record, made with it from its
    // prototype's light data by the shading module (none without one).
    void *light;
};

struct RlShaderAutoSetup
{
    void *buffer;
    double scale;
    LtNat32 mode;
    LtNat32 keep;
    LtShader style;
};

struct RlDataDictionary
{
    _LtShaderPrototype *head;
    LtNat32 number;
};

struct RlShaderClassRecord
{
    RlCollection *prototypes;
    LtNat32 count;
    const char **names;
    // Prototypes a later registration of the same name replaced: shaders
    // made from them and references taken before keep using them, so they
    // stay until the database ends.
    RlCollection *retired;
};

struct RlShaderClassEntry
{
    LtNat32 id;
    const char *name;
    RlShaderClassRecord *record;
};

class LcUnknownElement;
typedef LcUnknownElement *(*RlArchiveReleaseFunc)(LcUnknownElement *handle);
typedef LtStatus (*RlAutoSetupTestFunc)(void);

// The database state of a kit context (context record 155).
struct RlShaderDbState
{
    // The kit's pending status word, which render workers read and set too.
    std::atomic<LtStatus> *pendingStatus;
    RlFreeList *instanceList;
    RlFreeList *prototypeList;
    RlFreeList *interfaceList;
    const char **compareList;
    LtNat32 checkMode;
    RlShaderAutoSetup *currentSetup;
    RlShaderAutoSetup builtInSetup;
    LtNat32 nextId;
    LtNat32 changeCount;
    _LtShaderPrototype *pending;
    LtNat32 registered;
    RlShaderClassEntry classes[kRlClassCount];
    LtNat32 version;
    LtNat32 control3;
    RlDataDictionary *dictionary;
    // Hooks from the kit's callback table.
    RlAutoSetupTestFunc setupTest;
    LtFunc postProcessSet;
    LtFunc postProcessGet;
    RlArchiveReleaseFunc archiveRelease;
    char *buffer;
    size_t bufferSize;
};

// The state of the calling thread's context; none outside the module's life.
RlShaderDbState *RlShaderDb();
// Reads the hooks and the pending-status pointer into a state.
void RlShaderDbReadHooks(RlShaderDbState *state);
// The class table entry of a class, or none.
RlShaderClassEntry *RlShaderClassFind(RlShaderDbState *state, LtNat32 shaderClass);
bool RlIsPrototype(const _LtShaderPrototype *prototype);
// Whether the prototype is held by its class, in the look-ups or retired.
bool RlShaderPrototypeIsRegistered(_LtShaderPrototype *prototype);

// Diagnostics of module 155: each argument is an int, a text or a pointer.
struct RlShaderDiagArg
{
    enum Kind
    {
        Int,
        Nat,
        Text,
        Pointer
    } kind;
    int32_t i = 0;
    const char *text = nullptr;
    void *pointer = nullptr;
    RlShaderDiagArg(int32_t v) : kind(Int), i(v) {}
    RlShaderDiagArg(LtNat32 v, bool natural) : kind(natural ? Nat : Int), i(static_cast<int32_t>(v)) {}
    RlShaderDiagArg(const char *t) : kind(Text), text(t) {}
    RlShaderDiagArg(void *p) : kind(Pointer), pointer(p) {}
};
LtStatus RlShaderPost(LtStatus status, LtNat32 message,
                      std::initializer_list<RlShaderDiagArg> arguments = {});

// Prototype internals the instances use.
LtStatus RlShaderPrototypeEntryCodeRecord(_LtShaderPrototype *prototype, LtNat32 kind,
                                          RlEntryCodeRecord **out);
void *RlEntryCodeValue(const RlEntryCodeRecord *record, LtNat32 code);
LtFunc RlShaderCompiledEntry(const _LtShaderPrototype *prototype, LtNat32 code);
RlShaderInterface *RlShaderLatestInterface(_LtShaderPrototype *prototype);
// The position of a definition among the prototype's parameters.
bool RlShaderParameterPosition(_LtShaderPrototype *prototype, RlParameter *definition, LtNat32 *position);
// Builds a prototype from its collections as LiShaderPrototypeCreate does,
// for any class (the dictionary's included).
LtStatus RlShaderPrototypeBuild(LtNat32 shaderClass, RlCollection *names, RlCollection *parameters,
                                RlCollection *histories, RlCollection *uniforms);
void RlShaderDictionaryTerminate(RlShaderDbState *state);
// Destroys an automatic set-up record's screen buffer, when it has one.
void RlShaderAutoSetupFreeBuffer(RlShaderAutoSetup *record);
LtStatus RlShaderDbRegisterInterpreter();
const struct RlVmTableRow *RlShaderDbInterpreterTable(size_t *count);

// The shader globals' name table: its length, and the index and
// texture-space mark of a name (false when no global has it).
LtNat32 RlShaderGlobalCount();
bool RlShaderGlobalFind(const char *name, LtNat32 *index, bool *texture);

// Gives a copy of a placeholder a saved-data record of its own.
LtStatus RlUnknownShaderCopyRecord(LtShader source, LtShader copy);
// Defines the ShaderPrototype, LocaleName and Method archive records once
// the archive module is there (database start).
LtStatus RlShaderPrototypeRecordsRegister();
// Reads the text form of a GPU program record (include lines, then the
// program) into the record; 0x40000002 for an include line without its
// quoted name.
LtStatus RlShaderGpuProgramParse(RlGpuProgram *gpu, const char *text);
