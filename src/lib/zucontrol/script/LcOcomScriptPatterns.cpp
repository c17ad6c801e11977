/*
 * Swaps four functions of Lua's string table for closures that each carry the original as an
 * upvalue. A call through such a closure lands in Bounded, which lets Estimate work out a cost
 * from the pattern text and the subject's length, then either raises a Lua error or passes the
 * arguments on to the original. Estimate keeps no state and needs no Lua state, so it can be
 * called on its own.
 */
#include "script/LcOcomScriptPatterns.h"

#include <cmath>
#include <initializer_list>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace
{
// Skips a character class "[...]" starting at p (p points at '['); answers
// the position after its closing ']' or `end` when it has none.
const char *SkipSet(const char *p, const char *end)
{
    ++p;
    if (p < end && *p == '^')
        ++p;
    // A ']' right at the start belongs to the set.
    if (p < end && *p == ']')
        ++p;
    while (p < end && *p != ']') {
        // '%' takes the next character with it, so an escaped ']' does not close the set. For
        // "[^]%]]x" the scan passes '^', the leading ']' and "%]", stops at the last ']' and
        // answers the position of 'x'.
        if (*p == '%' && p + 1 < end)
            ++p;
        ++p;
    }
    return p < end ? p + 1 : end;
}

// The bounded function: upvalue 1 is the original. `plainArg` is the index
// of the argument that makes a find plain (0 for none).
int Bounded(lua_State *L, int plainArg)
{
    if (plainArg && lua_toboolean(L, plainArg)) {
        // A plain find: straight through.
    } else if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
        // Numbers count too, because Lua's string functions accept them as text. An argument of
        // another type skips the estimate and reaches the original, which raises its usual
        // argument error.
        std::size_t subject = 0;
        std::size_t length = 0;
        lua_tolstring(L, 1, &subject);
        const char *pattern = (lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER)
                                  ? lua_tolstring(L, 2, &length)
                                  : nullptr;
        if (pattern &&
            LcOcomScriptPatterns::Estimate(pattern, length, subject) > LcOcomScriptPatterns::kPatternBudget)
            return luaL_error(L, "pattern too complex for a subject of %d bytes", static_cast<int>(subject));
    }
    const int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    // The original goes below its n arguments. lua_call removes them all, so whatever is on the
    // stack afterwards is the result list and its height is the result count.
    lua_insert(L, 1);
    lua_call(L, n, LUA_MULTRET);
    return lua_gettop(L);
}

int BoundedFind(lua_State *L)
{
    return Bounded(L, 4);
}
int BoundedOther(lua_State *L)
{
    return Bounded(L, 0);
}
} // namespace

double LcOcomScriptPatterns::Estimate(const char *pattern, std::size_t length, std::size_t subjectLength)
{
    const char *p = pattern;
    const char *end = pattern + length;
    const double n = static_cast<double>(subjectLength) + 1.0;
    bool anchored = false;
    if (p < end && *p == '^') {
        anchored = true;
        ++p;
    }
    int repeats = 0;
    int optionals = 0;
    while (p < end) {
        bool single = true; // an item that a quantifier may follow
        switch (*p) {
        case '(':
        case ')':
            ++p;
            single = false;
            break;
        case '%':
            if (p + 1 >= end) {
                p = end;
                single = false;
            } else if (p[1] == 'b') {
                ++repeats;
                p += 4;
                single = false;
            } else if (p[1] == 'f') {
                p += 2;
                // A frontier matches a position and consumes nothing, so it adds no repeat.
                p = (p < end && *p == '[') ? SkipSet(p, end) : end;
                single = false;
            } else if (p[1] >= '0' && p[1] <= '9') {
                ++repeats;
                p += 2;
                single = false;
            } else {
                p += 2;
            }
            break;
        case '[':
            p = SkipSet(p, end);
            break;
        case '$':
            ++p;
            single = p < end; // '$' at the end anchors
            break;
        default:
            ++p;
            break;
        }
        if (single && p < end) {
            if (*p == '*' || *p == '+' || *p == '-') {
                ++repeats;
                ++p;
            } else if (*p == '?') {
                ++optionals;
                ++p;
            }
        }
    }
    // "a*a*a*a*b" has four repeats and no anchor, which gives (n + 1)^5: 62 bytes make 63^5, about
    // 0.99e9, and pass, while 63 bytes make 64^5, about 1.07e9, and are refused.
    const double starts = anchored ? 1.0 : n;
    return starts * std::pow(n, repeats) * std::pow(2.0, optionals);
}

void LcOcomScriptPatterns::Install(lua_State *L)
{
    lua_getglobal(L, LUA_STRLIBNAME);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    struct Entry
    {
        const char *name;
        lua_CFunction bounded;
    };
    for (const Entry &e : {Entry{"find", BoundedFind}, Entry{"match", BoundedOther},
                           Entry{"gmatch", BoundedOther}, Entry{"gsub", BoundedOther}}) {
        lua_getfield(L, -1, e.name);
        // Takes the original off the stack as upvalue 1, the place Bounded reads it from.
        lua_pushcclosure(L, e.bounded, 1);
        lua_setfield(L, -2, e.name);
    }
    lua_pop(L, 1);
}
