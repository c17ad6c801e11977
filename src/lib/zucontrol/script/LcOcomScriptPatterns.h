// LcOcomScriptPatterns: bounds the work of Lua's pattern functions for
// untrusted scripts. A pattern runs inside one C call (string.find, match,
// gmatch, gsub), where the instruction hook that stops a script never
// fires, and Lua's backtracking matcher takes time that grows as a power of
// the subject's length with every repeated item: "a*a*a*a*b" over a long
// string of a's never ends in practice.
//
// So each of the four functions is wrapped: before the match, the wrapper
// estimates the matcher's worst case from the pattern, as
//     starts * (n + 1)^repeats * 2^optionals
// where n is the subject's length, starts is 1 for a pattern anchored with
// '^' and n + 1 otherwise, repeats counts the items that match a variable
// length ('*', '+', '-', %b and back-references) and optionals the '?'
// items. A pattern whose estimate passes kPatternBudget is refused with the
// error "pattern too complex for a subject of N bytes". Plain finds
// (string.find with its fourth argument true) are not patterns and pass.
#pragma once

#include <cstddef>

struct lua_State;

class LcOcomScriptPatterns
{
public:
    // A few seconds of matching at worst on a current machine; lets the
    // usual patterns ("^%s*(.-)%s*$", "(%w+)=(%w+)") through on lines of
    // hundreds of bytes and single-repeat patterns on megabytes.
    static constexpr double kPatternBudget = 1.0e9;

    // The worst-case estimate of matching `pattern` against a subject of
    // `subjectLength` bytes.
    static double Estimate(const char *pattern, std::size_t length, std::size_t subjectLength);
    // Replaces find, match, gmatch and gsub of the string table (the
    // strings' own methods use the same table) by their bounded forms.
    static void Install(lua_State *L);
};
