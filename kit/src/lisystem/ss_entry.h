// What a kit module's entry answers to the system's numbered queries, and
// the one function that fills an answer from that description. Each
// module's entry function describes itself once and hands every query to
// RlModuleEntryAnswer.
#pragma once

#include "lisystem.h"

// The build text the kit's release modules report for query 11.
inline constexpr const char kRlKitBuildText[] = "KIVO 7.41.25 (release)   Built for intel\\nt4\\msoft60";

// A numeric answer with the type code it is given under; LtTypeNull when
// the module does not answer. An LtTypeInt32 answer fills the signed value,
// any other type the unsigned one.
struct RlEntryNumber
{
    LtTypeCode type = LtTypeNull;
    LtNat32 value = 0;
};

// A module's answers, one member per query (the number in each comment).
// An empty function or text, or a number without a type, answers
// LtTypeNull, as does every query not listed here.
struct RlModuleEntry
{
    LtControlSetFunc controlSet = nullptr; // 1
    LtControlGetFunc controlGet = nullptr; // 2
    RlEntryNumber interfaceVersion{};      // 3
    RlEntryNumber number{};                // 4
    LtStepFunc initialise = nullptr;       // 5
    const char *name = nullptr;            // 6
    LtExecuteFunc execute = nullptr;       // 8
    LtStepFunc terminate = nullptr;        // 9
    LtStepFunc start = nullptr;            // 10
    const char *text = nullptr;            // 11
    LtCallBackFunc callBacks = nullptr;    // 12
    RlEntryNumber version{};               // 13
    const char *tag = nullptr;             // 14
    RlEntryNumber buildTime{};             // 15
    RlEntryNumber multithreaded{};         // 16
};

// Fills answer for query from entry; always 0. A LtTypeNull answer sets
// only the type and leaves the value as it was.
LtStatus RlModuleEntryAnswer(const RlModuleEntry &entry, LtNat32 query, LtData *answer);

// True while LiControlSet reads a control only to check the type of the
// value given against it: a getter whose answer is a new allocation (which
// that read would leak) answers its type alone then.
bool RlControlReadForType();

// The update that follows a callback change (LiCallBackSet, a module's own
// slot store): the modules fetch their kept functions again. It runs only
// where LiSystemUpdate may run (the application thread, no other thread in
// the kit); elsewhere, as on a farm worker setting up its own relays in its
// own context, the change stands and nothing else happens, so no diagnostic
// reaches the application from a thread it does not expect it on.
LtStatus RlSystemUpdateAfterChange();
