// The declaration every compiled shader of the set makes, and the one
// constructor that turns a declaration into a registered prototype: its
// names record, its argument list (dictionary definitions shared or
// cloned, definitions of its own with their constraints), the histories
// of arguments that changed between versions, its uniforms, the globals it
// uses, its default flags, its entries and its GPU text. Each shader's
// source only states its declaration; the steps and their statuses are
// here once.
#pragma once

#include "lishslte.h"

#include <span>

// A range the constraint check applies to each component alike: a bound
// that is off is still stored, as -1e20 or 1e20.
struct RlStRange
{
    double minimum, maximum;
    bool hasMinimum, hasMaximum;
};
constexpr double kRlStUnbounded = 1e20;
constexpr RlStRange RlStAtLeast(double minimum)
{
    return {minimum, kRlStUnbounded, true, false};
}
constexpr RlStRange RlStBetween(double minimum, double maximum)
{
    return {minimum, maximum, true, true};
}
constexpr RlStRange kRlStOpen{-kRlStUnbounded, kRlStUnbounded, false, false};

enum class RlStKind
{
    // The dictionary's definition, cloned when it is older than version.
    Dictionary,
    // A copy of the dictionary's definition with an id, default and
    // version of the shader's own.
    Clone,
    // A definition the shader makes, with its own constraints.
    Own,
};

struct RlStArgument
{
    RlStKind kind;
    // The dictionary id (Dictionary, Clone) or the shader's id (Own).
    LtNat32 id;
    // Clone: the new id (0 keeps the dictionary's). Own: unused.
    LtNat32 newId = 0;
    // Own: the name, flags and default. Clone: a default of type Null keeps
    // the dictionary's, and a name (none keeps the dictionary's) its own.
    const char *name = nullptr;
    LtData fallback{};
    // Own: the type of a definition without a default (fallback of type
    // Null); unused otherwise.
    LtNat32 type = 0;
    LtNat32 flags = 0x1;
    // Own: the definition's version. Dictionary: the version asked for.
    // Clone: the clone's version.
    LtNat32 version = kRlVersion60;
    const RlStRange *limits = nullptr;
    const RlStRange *second = nullptr;
    // Own: the allowed values (an enumeration's list, or one bit mask) as
    // limits or second range, in place of a range.
    std::span<const LtNat32> limitValues{};
    std::span<const LtNat32> secondValues{};
    // Own: the auxiliary value stored with the definition (enquiry 22).
    LtNat32 auxiliary = 0;
};

struct RlStUniform
{
    const char *name;
    LtNat32 type;
    LtNat32 flags;
    LtNat32 gpuType = 0;
    // The value every new instance starts with; a Null type starts it at a
    // zero value of the uniform's type.
    LtData fallback{};
};

// One argument history: the positions of its definitions, newest first
// (two or three of them).
constexpr size_t kRlStNoArgument = ~size_t{0};
struct RlStHistory
{
    size_t newer, older;
    size_t oldest = kRlStNoArgument;
};

typedef LtStatus (*RlStEvaluateFunc)(LtShaderPrototype prototype, struct RlShaderGlobals *globals,
                                     void *data);
typedef LtStatus (*RlStDataFunc)(void *data);

// A conversion (entry 16) of one interface version: it carries the values
// at the older definitions' places over to the newer ones.
struct RlStConversion
{
    RlStDataFunc function;
    LtNat32 version;
};

struct RlStDeclaration
{
    LtNat32 shaderClass;
    const char *name;
    LtNat32 version;
    std::span<const RlStArgument> arguments{};
    std::span<const RlStHistory> histories{};
    std::span<const RlStUniform> uniforms{};
    std::span<const char *const> globals{};
    LtNat32 defaultFlags[8] = {};
    // Post-process shaders: the mode "RLD:default mode" holds (none when 0).
    LtInt32 defaultMode = 0;
    RlStEvaluateFunc evaluate = nullptr;
    // Entry 3, the evaluation under the full ray tracer, when it differs
    // from entry 2.
    RlStEvaluateFunc evaluateFull = nullptr;
    RlStDataFunc prepare = nullptr;
    RlStDataFunc setFlags = nullptr;
    RlStDataFunc release = nullptr;
    const char *gpuText = nullptr;
    // Lights: the three words of the light data (kind, type code, sample
    // grouping); a light has no evaluate entries and declares its entries
    // in the light order. Pre-render and post-render entries, when it has
    // them.
    const LtNat32 *lightData = nullptr;
    RlStDataFunc prerender = nullptr;
    RlStDataFunc postrender = nullptr;
    // Tones: the inverse entry (14), on the current shading globals, and
    // the automatic set-up entry (15), with the current set-up record.
    RlStDataFunc inverse = nullptr;
    RlStDataFunc autoSetup = nullptr;
    // Conversions, set after the other entries in the order given.
    std::span<const RlStConversion> conversions{};
    // The GPU record (entry code 17): the text of the shader's own GPU
    // functions its fragment calls (constant data, none without), and the
    // OpenGL renderer's libraries it calls, copied into the record.
    const char *gpuFunctions = nullptr;
    std::span<const char *const> gpuLibraries{};
};

// Builds, declares and commits the prototype; answers the commit's status
// (0 when it was registered).
LtStatus RlStConstruct(const RlStDeclaration &declaration);

// The default flags of every shader unless its declaration says otherwise.
#define RL_ST_DEFAULT_FLAGS                                                                                  \
    {                                                                                                        \
        0, 0, 4, 0x440023, 0, 0, 0, 0                                                                        \
    }

// Argument values and uniforms of an instance's data, by index.
double RlStReal(void *data, LtNat32 index);
void RlStColour(void *data, LtNat32 index, double *out);
// A point or vector argument, taken as RlStColour takes a colour.
void RlStTriple(void *data, LtNat32 index, double *out);
double RlStUniformReal(void *data, LtNat32 index);
void RlStUniformTriple(void *data, LtNat32 index, double *out);
void RlStSetReal(void *data, LtNat32 kind, LtNat32 index, double value);
void RlStSetInt(void *data, LtNat32 index, LtInt32 value);
void RlStSetTriple(void *data, LtNat32 index, LtNat32 type, const double *value);
void RlStSetFlagSet(void *data, LtNat32 set, LtNat32 value);
LtNat32 RlStFlagSet(void *data, LtNat32 set);
// The four-component point the uniforms of the GPU parameters hold.
constexpr LtNat32 kRlStTypeHPoint = 31;
// Uniform kind of RlStSetReal; arguments are kind 1.
constexpr LtNat32 kRlStArgument = 1, kRlStUniform = 2;

// The whole-number exponent of e: trunc(e) or trunc(e) + 1 when e lies
// within 0.01 of it, else 0 (the shading state then raises to e itself).
LtInt32 RlStWholeExponent(double e);
// The exponent 1 / roughness, or 1000 for a roughness too small to invert.
double RlStRoughnessExponent(double roughness);

// Shared entries: a prepare or release that has nothing to do.
LtStatus RlStNothing(void *data);
// An evaluate entry that leaves every global as the shading state put it.
LtStatus RlStEvaluateNothing(LtShaderPrototype prototype, struct RlShaderGlobals *globals, void *data);
