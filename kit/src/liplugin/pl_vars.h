// The plug-in module's context record and the helpers its files share.
#pragma once

#include "liplugin.h"

#include <initializer_list>

namespace plugin
{

constexpr LtNat32 kModule = 148;
constexpr LtNat32 kSeverityInfo = 0x8000000;
constexpr LtNat32 kSeverityWarning = 0x10000000;
constexpr LtNat32 kSeverityError = 0x20000000;
// Plug-in record words.
enum PlugInWord
{
    kClass = 0,
    kType = 1,
    kName = 2,
    kVersion = 3,
    kRequired = 4,
    kLevel = 5,
    kDestructor = 8,
    kData = 9,
    kTag = 10,
    kMultithread = 11,
    kPrecision = 12,
    kHandle = 13,
    kElement = 14,
    kCount = 15
};
// Handler record words.
enum HandlerWord
{
    kHClass = 0,
    kHEnabled = 1,
    kHVersion = 2,
    kHBlock = 3,
    kHRequired = 4,
    kHLevel = 5,
    kHInitialise = 6,
    kHTag = 11
};

// Told of every plug-in record about to be destroyed, so that lists kept
// outside this module (the importer database) drop it first.
typedef void (*ForgetFunc)(RlPlugIn *plugIn);

struct State
{
    LtBoolean on;
    RlFreeList *plugIns;
    RlFreeList *handlers;
    RlBinaryTree *tree;
    RlGenericReference *own;
    RlGenericReference *loaded;
    char *directory;
    ForgetFunc forget;
};

State *Current();

// Posts message number of this module with its arguments.
struct Arg
{
    LtNat32 type;
    uintptr_t word;
    const char *text;
};
inline Arg Text(const char *text)
{
    return {LtTypeString, 0, text};
}
inline Arg Word(LtNat32 word)
{
    return {LtTypeNat32, word, nullptr};
}
void Post(LtNat32 severity, LtNat32 number, std::initializer_list<Arg> args);

// The plug-in's name, or fallback when it has none.
const char *NameOr(RlPlugIn *plugIn, const char *fallback);
// Creates the kit's handlers of classes 3 and 6 (pl_handl).
LtStatus CreateOwnHandlers(State *state);

} // namespace plugin

// The importer database asks to hear of destroyed plug-in records.
void RlPlugInSetForget(plugin::ForgetFunc forget);
