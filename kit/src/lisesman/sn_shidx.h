// The shader index: the session manager's numbered catalogue of shader
// classes, shaders, their arguments and the enumeration and bit-field
// definitions with their values. Every entry has a 16-bit number that is
// stable across sessions; materials and other entities store the number of
// their shader, editors are built from the numbers. The index is loaded
// from a compiled file ("shaders.lob", one object of the IO manager, in an
// object stream or a tagged archive) or compiled from its text source
// ("shaders.dat" with include files). One index per process, kept in the
// session manager's state; internal to the kit except for the Li calls.
#pragma once

#include "LcTagIntShader.h"
#include "lisesman.h"

#include <cstdint>
#include <cstdio>

// Entry types; the low byte of an argument's type carries its kit type.
constexpr LtNat32 kRlShidxShader = 130;      // "SHADER", "INTERFACE"
constexpr LtNat32 kRlShidxEnumDef = 131;     // "ENUM-DEF", "BIT-DEF"
constexpr LtNat32 kRlShidxNamedValue = 132;  // a value given as "*"
constexpr LtNat32 kRlShidxClass = 641;       // "CLASS", "PROTO"
constexpr LtNat32 kRlShidxEnumValue = 645;   // "ENUM-VAL", "BIT-VAL"
constexpr LtNat32 kRlShidxFileName = 0x18A;  // "FILENAME"
constexpr LtNat32 kRlShidxEnumArg = 773;     // "ENUM"
constexpr LtNat32 kRlShidxBitfieldArg = 807; // "BITFIELD"
constexpr LtNat32 kRlShidxArgumentBit = 0x100;

// Entry flags.
constexpr LtNat32 kRlShidxInvalid = 0x0001;
constexpr LtNat32 kRlShidxDisabled = 0x0002;
constexpr LtNat32 kRlShidxNoObsoleteWarning = 0x0004;
constexpr LtNat32 kRlShidxScale = 0x0008;
constexpr LtNat32 kRlShidxUnchecked = 0x0010;
constexpr LtNat32 kRlShidxHidden = 0x0020;
constexpr LtNat32 kRlShidxMarked = 0x0080;

// Entry numbers other kit parts recognise.
constexpr LtNat32 kRlShidxLightClassEntry = 8;
constexpr LtNat32 kRlShidxGoniometric = 587;
constexpr LtNat32 kRlShidxSun = 989;
// Background shaders whose file-name arguments are searched as RPC objects
// (1465) or always searched, whatever their "image" holds (all three).
constexpr LtNat32 kRlShidxRpcObject = 1465;
constexpr LtNat32 kRlShidxFixedCubeMap = 1514;
constexpr LtNat32 kRlShidxInfiniteCubeMap = 1529;

// The first number of entries made from prototypes at run time and of
// entries made by "define" statements.
constexpr LtNat32 kRlShidxFirstDynamic = 4000;
constexpr LtNat32 kRlShidxFirstDefined = 3500;
// Entry numbers are 16 bits and the stored table size is too: a table
// never has more than 0xFFFF slots, so entry numbers run up to 65,534.
constexpr LtNat32 kRlShidxMaxTable = 0xFFFF;
// Tables grow by this many slots at a time.
constexpr LtNat32 kRlShidxGrowth = 500;

// One entry: the common head, then the fields of its kind.
struct RlShaderIndexEntry
{
    char *name;
    // Session string, made on first use (RlShaderIndexEntryLabel).
    char *label;
    uint16_t number, parent, firstChild, nextSibling, type, flags;
    // Shader entries: the cached interface class of a render-style
    // interface shader, the product number.
    LtNat32 interfaceClass;
    uint8_t product;
    // Class entries: the shader class code. Value entries: the value.
    LtNat32 code;
    // Argument entries: the typed value (the definition number of an
    // enumeration or bit-field argument), link, group, style, level, order.
    LtData data;
    uint16_t link, group;
    uint8_t style, level, order;
};

// The photometric data callbacks of the goniometric light.
typedef void *(*RlPhotometricCopyFunc)(void *data);
typedef LtStatus (*RlPhotometricFreeFunc)(void *data);

struct RlShaderIndexState
{
    char *title = nullptr;
    LtNat32 version = 0;
    LtNat32 count = 0;
    LtNat32 size = 0;
    RlShaderIndexEntry **table = nullptr;
    LtNat32 classRoot = 0, enumRoot = 0;
    LtNat32 nextDynamic = kRlShidxFirstDynamic;
    LtNat32 nextDefined = kRlShidxFirstDefined;
    // Bit 1: the compiler skips its consistency check.
    LtNat32 options = 0;
    RlPhotometricCopyFunc photometricCopy = nullptr;
    RlPhotometricFreeFunc photometricFree = nullptr;
    bool initialised = false;
};

// The index of the process; none before the session manager's state.
RlShaderIndexState *RlShaderIndex();
// The entry of a number, none for 0, an empty slot or a number beyond the
// table.
RlShaderIndexEntry *RlShaderIndexEntryGet(LtNat32 number);
// The entry's label (a session string owned by the entry), made on first
// use; none for no entry.
const char *RlShaderIndexEntryLabel(RlShaderIndexEntry *entry);
// Makes an empty entry of a type from its free list; frees one with its
// name, label and text value.
RlShaderIndexEntry *RlShaderIndexEntryMake(LtNat32 type);
void RlShaderIndexEntryFree(RlShaderIndexEntry *entry);
// Makes room for slots below `size`: 0x20000012 beyond the largest table,
// 0x20000006 when memory runs out.
LtStatus RlShaderIndexGrow(LtNat32 size);
// Walks of a sibling list: the first enabled entry from a number on, the
// next enabled one after an entry; `steps` counts the steps of one walk,
// which ends after as many steps as the table has slots.
RlShaderIndexEntry *RlShaderIndexFirstEnabled(LtNat32 number, LtNat32 *steps);
RlShaderIndexEntry *RlShaderIndexNextEnabled(const RlShaderIndexEntry *entry, LtNat32 *steps);
LtNat32 RlShaderIndexNextSibling(const RlShaderIndexEntry *entry, LtNat32 *steps);
// The first enabled child of an entry with that name.
RlShaderIndexEntry *RlShaderIndexFindChild(const RlShaderIndexEntry *parent, const char *name);
// Sets the shader database's data version to the index's and posts
// notification 51 (title, version text, entry count).
void RlShaderIndexAnnounce();
// Sorts every class's shaders by label; reverses the argument lists too
// when asked (the compiler prepends children).
void RlShaderIndexSortShaders(bool reverseArguments);
// Frees the operations' result buffers.
void RlShaderIndexOperationsFree();
// Whether an entry is an argument, and its kit type.
bool RlShaderIndexIsArgument(const RlShaderIndexEntry *entry);
LtNat32 RlShaderIndexArgumentKitType(LtNat32 type);
// The class entry of a shader class code, and the first enabled shader
// entry of that class with the prototype name; none when missing.
RlShaderIndexEntry *RlShaderIndexFindClass(LtNat32 shaderClass);
RlShaderIndexEntry *RlShaderIndexFindShader(LtNat32 shaderClass, const char *name);

// Lifecycle, in the session manager's order.
LtStatus RlShaderIndexInitialise();
LtStatus RlShaderIndexStart();
LtStatus RlShaderIndexPurge();
LtStatus RlShaderIndexTerminate();

// Loading, the file name (control 0x170010), the data version and options.
LtStatus RlShaderIndexLoad(int compile);
LtStatus RlShaderIndexSetFileName(const char *name);
char *RlShaderIndexGetFileName();
LtStatus RlShaderIndexApplyVersion(LtNat32 version);
LtStatus RlShaderIndexSetOptions(LtNat32 bits);
// Frees every entry, the table and the title.
void RlShaderIndexFree();
// Writes the index as one object of the IO manager into an open file, in
// the back end its write version chooses; reads one back into an empty
// index.
LtStatus RlShaderIndexWriteFile(FILE *file);
LtStatus RlShaderIndexReadFile(FILE *file);

// The compiler and the index's messages.
LtStatus RlShaderIndexCompile(const char *source);
LtStatus RlShaderIndexAddPrototype(LtShaderPrototype prototype, LtNat32 *number);
LtStatus RlShaderIndexRegisterPrototype(LtShaderPrototype prototype, LtNat32 flags);
// Kinds: 0 debug, 1 information, 2 warning, 3 error (answers 0x20000012).
LtStatus RlShaderIndexMessage(LtNat32 kind, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Operations by index number. Argument flags: 0x001 enumeration values as
// values, 0x002 bit fields as values, 0x004 file names in UTF-8 as
// stored, 0x008 no unit scaling, 0x010 locate file names when reading,
// 0x100 scale by the parameter's own mark and the alternate factor.
LtStatus RlShaderClassGetIndices(LtNat32 shaderClass, LtNat32 interfaceClass, LtNat32 *classFlags,
                                 LtNat32 *count, const uint16_t **indices);
LtShader RlShaderIndexCreateShader(LtNat32 shaderClass, LtNat32 index);
LtNat32 RlShaderIndexGetClass(LtNat32 index);
LtStatus RlShaderSetArgByIndex(LtShader shader, LtNat32 index, LtNat32 flags, const LtData *value);
LtStatus RlShaderQueryArgByIndex(LtShader shader, LtNat32 index, LtNat32 query, LtNat32 flags, LtData *out);
LtStatus RlShaderEnquireByIndex(LtNat32 index, LtNat32 *shaderClass, LtNat32 *flags, LtNat32 *count,
                                const uint16_t **arguments);
LtStatus RlShaderEnumGetIndices(LtNat32 index, LtNat32 *count, const uint16_t **values);
const char *RlShaderIndexGetString(LtNat32 index);
LtNat32 RlShaderStringGetIndex(const char *className, const char *shaderName, const char *argumentName);
LtStatus RlShaderIndexQuery(LtNat32 index, LtNat32 query, LtData *out);
const char *RlShaderIndexGetName(LtNat32 index);
int RlShaderIndexIsMemberOf(LtNat32 parent, LtNat32 index);
LtNat32 RlShaderEnumFindValueByName(LtNat32 index, const char *name);
LtStatus RlShaderReplaceByIndex(LtShader shader, LtNat32 index, int sameClass);
LtStatus RlShaderArgCompareWithDefault(LtShader shader, LtNat32 index, LtNat32 flags, const LtData *value,
                                       int *equal);
LtNat32 RlShaderArgFindPartnerIndex(LtShader shader, LtNat32 index, LtData *partnerDefault);
// Locates the file a file-name argument names through the session's search
// lists (search kind 0x40000 images when 0 is given), the application
// choosing one when the lists do not have it. Mode 3: the value's name is
// UTF-8, mode 4: in the session's encoding. A name found through a list is
// stored in the argument as the full path unless the session keeps names as
// given; the value then holds the path (mode 4) or the argument as stored
// (mode 3). An empty name does nothing; 0x20000012 when nothing is found
// (without a name the argument is then set to an empty text).
LtStatus RlShaderArgLocateFile(LtShader shader, const char *argument, LtData *value, int mode,
                               LtNat32 searchKind);
// A shader entry's first-use check against the shader database; false
// when the check failed (the caller disables the entry).
bool RlShaderIndexVerifyShader(RlShaderIndexEntry *shader, LtNat32 shaderClass);

// The shader database's services the index uses beyond the archive's;
// weak, since the shader database is a module of its own.
LI_EXPORT LtStatus LiShaderGetPrototypes(LtNat32 shaderClass, LtNat32 *count, const char *const **names)
    __attribute__((weak));
LI_EXPORT LtStatus LiShaderReplace(LtShader shader, const char *name) __attribute__((weak));
LI_EXPORT LtStatus LiShaderParameterEnquire(LtShader shader, const char *name, LtNat32 what, LtData *out)
    __attribute__((weak));
LI_EXPORT RlParameter *LiShaderArgFindFromName(LtShaderPrototype prototype, const char *name)
    __attribute__((weak));

// The public calls: each takes the session function lock of its own code.
LI_EXPORT LtStatus LiShaderClassGetIndices(LtNat32 shaderClass, LtNat32 interfaceClass, LtNat32 *classFlags,
                                           LtNat32 *count, const uint16_t **indices);
LI_EXPORT LtStatus LiShaderSetArgByIndex(LtShader shader, LtNat32 index, const LtData *value);
LI_EXPORT LtStatus LiShaderQueryArgByIndex(LtShader shader, LtNat32 index, LtNat32 query, LtData *out);
LI_EXPORT LtStatus LiShaderEnquireByIndex(LtNat32 index, LtNat32 *shaderClass, LtNat32 *flags, LtNat32 *count,
                                          const uint16_t **arguments);
LI_EXPORT LtStatus LiShaderEnumGetIndices(LtNat32 index, LtNat32 *count, const uint16_t **values);
LI_EXPORT const char *LiShaderIndexGetString(LtNat32 index);
LI_EXPORT LtNat32 LiShaderStringGetIndex(const char *className, const char *shaderName,
                                         const char *argumentName);
