// The Lua binding. Lua reports errors with longjmp, so no function here
// calls a Lua function that may raise while a C++ object with a destructor
// or an owned VARIANT is alive: work is done in plain helpers that clean up
// and hand back a status, and the error is raised after.
#include "lua/LcAuLua.h"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "dispatch/LcAuEnumVariant.h"
#include "dispatch/LcAuMemberTable.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuSafeArray.h"
#include "variant/LcAuVariant.h"

bool LcAuLuaRefused(lua_State *L, const LcAuMemberTable &table, DISPID id)
{
    LcAuLua *self = *static_cast<LcAuLua **>(lua_getextraspace(L));
    return self->m_filter && self->m_filter(self->m_filter_context, table, id);
}

namespace
{
// Instructions between two looks at the limit.
constexpr int kHookStep = 1000;

// The error of a script past its time, into `out`.
void FormatTimeMessage(double limit, char *out, std::size_t size)
{
    std::snprintf(out, size, "time limit reached: the script ran more than %g s of processor time", limit);
}

void FormatInstructionMessage(std::uint64_t limit, char *out, std::size_t size)
{
    std::snprintf(out, size, "instruction limit reached: the script ran more than %llu instructions",
                  static_cast<unsigned long long>(limit));
}
} // namespace

// Gives a new coroutine the count hook the limits want (the watchdog
// cannot reach it): a stop makes every instruction fail, and any limit
// has it looked at every kHookStep instructions.
void LcAuLuaHookThread(lua_State *L, lua_State *thread)
{
    LcAuLua *self = *static_cast<LcAuLua **>(lua_getextraspace(L));
    if (!thread)
        return;
    if (self->IsStopping())
        lua_sethook(thread, &LcAuLua::CountHook, LUA_MASKCOUNT, 1);
    else if (self->m_limit || self->m_time_limit > 0)
        lua_sethook(thread, &LcAuLua::CountHook, LUA_MASKCOUNT, kHookStep);
}

// Raises the error of a stop or of the time limit when either holds, for
// library functions that loop in C.
void LcAuLuaCheckStop(lua_State *L)
{
    LcAuLua *self = *static_cast<LcAuLua **>(lua_getextraspace(L));
    if (self->m_interrupt.load())
        LcAuLua::RaiseStop(L, "script stopped");
    if (self->m_time_up.load()) {
        char text[128];
        FormatTimeMessage(self->m_time_limit, text, sizeof text);
        LcAuLua::RaiseStop(L, text);
    }
}

namespace
{
constexpr const char *kObjectMeta = "LcAuObject";
constexpr const char *kErrorMeta = "LcAuError";
constexpr const char *kIndexedMeta = "LcAuIndexed";
constexpr const char *kEnumMeta = "LcAuEnum";
// Most bytes of a script's name that an error message repeats: a script
// may index an object with a string of any length.
constexpr std::size_t kMaxNameShown = 64;
// Looks at the limit between two readings of the processor clock: a
// reading costs about as much as a thousand instructions, so one in 16
// keeps the cost near 1 % while a plain loop still stops within a few
// hundredths of a millisecond of its time.
constexpr int kClockSteps = 16;
// How often the watchdog reads the clock while a call runs: a library call
// goes at most this much past the time limit before it is told to stop.
constexpr std::chrono::milliseconds kWatchdogPeriod{20};
// Elements table.move, insert and remove shift between two looks at a stop.
constexpr lua_Integer kShiftStep = 1024;
// Deepest nesting of tables turned into arrays (and arrays into tables).
constexpr int kMaxDepth = 8;
// Most arguments a script may pass to one member.
constexpr int kMaxArgs = 16;
// Most elements of a table passed as an array.
constexpr lua_Unsigned kMaxArrayElements = 1u << 20;

struct Box
{
    IDispatch *object;
};

IDispatch *ToObject(lua_State *L, int index)
{
    Box *b = static_cast<Box *>(luaL_testudata(L, index, kObjectMeta));
    return b ? b->object : nullptr;
}

// Pushes the error value of a failed member: a table with description,
// code and source.
void PushAutomationError(lua_State *L, const std::string &description, HRESULT code,
                         const std::string &source)
{
    lua_createtable(L, 0, 3);
    lua_pushlstring(L, description.data(), description.size());
    lua_setfield(L, -2, "description");
    lua_pushinteger(L, static_cast<lua_Integer>(static_cast<std::uint32_t>(code)));
    lua_setfield(L, -2, "code");
    lua_pushlstring(L, source.data(), source.size());
    lua_setfield(L, -2, "source");
    luaL_setmetatable(L, kErrorMeta);
}

int ErrorToString(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushliteral(L, "description");
    lua_rawget(L, 1);
    lua_pushliteral(L, "code");
    lua_rawget(L, 1);
    const char *d = lua_tostring(L, -2);
    lua_Integer c = lua_tointeger(L, -1);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(c));
    lua_pushfstring(L, "%s (0x%s)", d ? d : "", hex);
    return 1;
}

// The text of an error value, as tostring gives it.
int ErrorText(lua_State *L)
{
    luaL_tolstring(L, 1, nullptr);
    return 1;
}

bool ArrayToTable(lua_State *L, SAFEARRAY *a, int depth);
void PushEnumerator(lua_State *L, IEnumVARIANT *items);

bool PushValue(lua_State *L, const VARIANT &v, int depth)
{
    if (depth > kMaxDepth)
        return false;
    if (v.vt & VT_BYREF) {
        VARIANT plain;
        VariantInit(&plain);
        VARTYPE t = v.vt & ~VT_BYREF;
        if (!v.byref)
            return false;
        if (t == VT_VARIANT)
            return PushValue(L, *v.pvarVal, depth + 1);
        plain.vt = t;
        switch (t) {
        case VT_I2:
            plain.iVal = *v.piVal;
            break;
        case VT_I4:
            plain.lVal = *v.plVal;
            break;
        case VT_R4:
            plain.fltVal = *v.pfltVal;
            break;
        case VT_R8:
        case VT_DATE:
            plain.dblVal = *v.pdblVal;
            break;
        case VT_BOOL:
            plain.boolVal = *v.pboolVal;
            break;
        case VT_BSTR:
            plain.bstrVal = *v.pbstrVal;
            break;
        default:
            return false;
        }
        return PushValue(L, plain, depth + 1);
    }
    if (v.vt & VT_ARRAY)
        return ArrayToTable(L, v.parray, depth + 1);
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
        lua_pushnil(L);
        return true;
    case VT_I2:
        lua_pushinteger(L, v.iVal);
        return true;
    case VT_I4:
    case VT_ERROR:
        lua_pushinteger(L, v.lVal);
        return true;
    case VT_UI1:
        lua_pushinteger(L, v.bVal);
        return true;
    case VT_R4:
        lua_pushnumber(L, v.fltVal);
        return true;
    case VT_R8:
    case VT_DATE:
        lua_pushnumber(L, v.dblVal);
        return true;
    case VT_BOOL:
        lua_pushboolean(L, v.boolVal != 0);
        return true;
    case VT_BSTR: {
        std::string s = LcAuNarrowBstr(v.bstrVal);
        lua_pushlstring(L, s.data(), s.size());
        return true;
    }
    case VT_DISPATCH:
        if (!v.pdispVal)
            lua_pushnil(L);
        else
            LcAuLua::PushObject(L, v.pdispVal);
        return true;
    case VT_UNKNOWN: {
        void *p = nullptr;
        if (!v.punkVal) {
            lua_pushnil(L);
            return true;
        }
        if (FAILED(v.punkVal->QueryInterface(IID_IDispatch, &p))) {
            // An enumerator becomes the function that walks it.
            if (FAILED(v.punkVal->QueryInterface(IID_IEnumVARIANT, &p)))
                return false;
            PushEnumerator(L, static_cast<IEnumVARIANT *>(p));
            static_cast<IEnumVARIANT *>(p)->Release();
            return true;
        }
        LcAuLua::PushObject(L, static_cast<IDispatch *>(p));
        static_cast<IDispatch *>(p)->Release();
        return true;
    }
    default:
        return false;
    }
}

bool ArrayToTable(lua_State *L, SAFEARRAY *a, int depth)
{
    if (!a || a->cDims != 1 || depth > kMaxDepth)
        return false;
    std::uint32_t n = a->rgsabound[0].cElements;
    lua_createtable(L, static_cast<int>(n < 1024 ? n : 1024), 0);
    for (std::uint32_t i = 0; i < n; ++i) {
        VARIANT e;
        VariantInit(&e);
        char *p = static_cast<char *>(a->pvData) + std::size_t(i) * a->cbElements;
        if (a->vt == VT_VARIANT) {
            e = *reinterpret_cast<VARIANT *>(p);
        } else {
            e.vt = a->vt;
            std::memcpy(&e.lVal, p, a->cbElements);
        }
        if (!PushValue(L, e, depth + 1)) {
            lua_pop(L, 1);
            return false;
        }
        lua_rawseti(L, -2, lua_Integer(i) + 1);
    }
    return true;
}

bool ToValue(lua_State *L, int index, VARIANT *out, int depth)
{
    VariantInit(out);
    switch (lua_type(L, index)) {
    case LUA_TNIL:
    case LUA_TNONE:
        return true;
    case LUA_TBOOLEAN:
        out->vt = VT_BOOL;
        out->boolVal = lua_toboolean(L, index) ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    case LUA_TNUMBER:
        if (lua_isinteger(L, index)) {
            lua_Integer i = lua_tointeger(L, index);
            if (i >= INT32_MIN && i <= INT32_MAX) {
                out->vt = VT_I4;
                out->lVal = static_cast<std::int32_t>(i);
                return true;
            }
        }
        out->vt = VT_R8;
        out->dblVal = lua_tonumber(L, index);
        return true;
    case LUA_TSTRING: {
        std::size_t n = 0;
        const char *s = lua_tolstring(L, index, &n);
        BSTR b = nullptr;
        if (!LcAuUtf8ToBstr(s, n, &b))
            return false;
        out->vt = VT_BSTR;
        out->bstrVal = b;
        return true;
    }
    case LUA_TUSERDATA: {
        IDispatch *d = ToObject(L, index);
        if (!d)
            return false;
        d->AddRef();
        out->vt = VT_DISPATCH;
        out->pdispVal = d;
        return true;
    }
    case LUA_TTABLE: {
        // A sequence becomes an array of VARIANTs with lower bound 0.
        if (depth >= kMaxDepth)
            return false;
        index = lua_absindex(L, index);
        lua_Unsigned n = lua_rawlen(L, index);
        if (n > kMaxArrayElements)
            return false;
        SAFEARRAY *a = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<std::uint32_t>(n));
        if (!a)
            return false;
        for (lua_Unsigned i = 0; i < n; ++i) {
            lua_rawgeti(L, index, lua_Integer(i) + 1);
            bool ok = ToValue(L, -1, static_cast<VARIANT *>(a->pvData) + i, depth + 1);
            lua_pop(L, 1);
            if (!ok) {
                SafeArrayDestroy(a);
                return false;
            }
        }
        out->vt = VT_ARRAY | VT_VARIANT;
        out->parray = a;
        return true;
    }
    default:
        return false;
    }
}

// What a call left for the Lua side: a status, its values and the error.
struct CallOutcome
{
    HRESULT hr = S_OK;
    VARIANT values[kMaxArgs + 1];
    int count = 0;
    std::string description;
    std::string source;
    HRESULT code = 0;
    const char *member = "?";
};

// The name the member table gives identifier `id`, for messages.
const char *MemberName(const LcAuMemberTable *table, DISPID id)
{
    for (unsigned i = 0; table && i < table->GetCount(); ++i)
        if (table->GetMember(i).id == id)
            return table->GetMember(i).name;
    return id == DISPID_VALUE ? "default member" : "?";
}

// How many indexes a property takes before its value: those of its put
// when that takes more than the value, else the arguments its get cannot
// do without. 0 for a plain property or a method.
int IndexCount(const LcAuMemberTable *table, DISPID id)
{
    const LcAuMember *put = table ? table->Find(id, DISPATCH_PROPERTYPUT) : nullptr;
    if (put && put->paramCount > 1)
        return static_cast<int>(put->paramCount) - 1;
    const LcAuMember *get = table ? table->Find(id, DISPATCH_PROPERTYGET) : nullptr;
    int required = 0;
    for (unsigned i = 0; get && i < get->paramCount; ++i)
        if (!(get->params[i].flags & (kLcAuOptional | kLcAuOut)))
            ++required;
    return required;
}

// "argument 2 of 'Scale'", "index 1 of 'PluginOption'" or "the value
// given to 'Name'": argument `argument` (from 0) of `given`.
std::string ArgumentText(const char *name, std::uint16_t flags, int argument, int given)
{
    const std::string quoted = std::string("'") + name + "'";
    if (!(flags & DISPATCH_PROPERTYPUT))
        return "argument " + std::to_string(argument + 1) + " of " + quoted;
    if (argument == given - 1)
        return "the value given to " + quoted;
    return "index " + std::to_string(argument + 1) + " of " + quoted;
}

// The description of a failure that Invoke answered without an error
// report of the member's own. `argument` is the argument (from 0) of the
// `passed` that Invoke named, or -1; `given` how many the script gave.
std::string FailureText(HRESULT hr, const char *name, std::uint16_t flags, int argument, int passed,
                        int given, const LcAuMember *member)
{
    const std::string quoted = std::string("'") + name + "'";
    const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
    const std::string which = argument >= 0 ? ArgumentText(name, flags, argument, passed) : std::string();
    switch (hr) {
    case DISP_E_TYPEMISMATCH:
        return which.empty() ? "an argument of " + quoted + " has the wrong type"
                             : which + " has the wrong type";
    case DISP_E_PARAMNOTOPTIONAL:
        return which.empty() ? quoted + " misses an argument it needs" : which + " may not be left out";
    case DISP_E_OVERFLOW:
        return which.empty() ? "an argument of " + quoted + " is out of range" : which + " is out of range";
    case DISP_E_BADPARAMCOUNT: {
        if (!member)
            return quoted + " takes another number of arguments";
        unsigned least = 0;
        for (unsigned i = 0; i < member->paramCount; ++i)
            if (!(member->params[i].flags & (kLcAuOptional | kLcAuOut)))
                least = i + 1;
        std::string takes = least == member->paramCount
                                ? std::to_string(least)
                                : std::to_string(least) + " to " + std::to_string(member->paramCount);
        return quoted + " takes " + takes + (member->paramCount == 1 ? " argument, " : " arguments, ") +
               std::to_string(given) + " given";
    }
    case DISP_E_MEMBERNOTFOUND:
        return quoted + (put                         ? " cannot be set"
                         : (flags & DISPATCH_METHOD) ? " cannot be called"
                                                     : " cannot be read");
    default:
        return "the call of " + quoted + " failed";
    }
}

// Calls member `id` of `object` with the Lua values at first..last; fills
// `outcome` with the result and the out arguments. Raises nothing and
// allocates nothing in Lua: whatever the member sets off (an event whose
// handler runs script code) runs under the script's limits.
void CallMember(lua_State *L, IDispatch *object, DISPID id, std::uint16_t flags, int first, int last,
                CallOutcome *outcome)
{
    const LcAuMemberTable *table = object->GetTypeInfo();
    const LcAuMember *member = table ? table->Find(id, flags) : nullptr;
    outcome->member = member ? member->name : MemberName(table, id);
    int n = last - first + 1;
    if (n < 0)
        n = 0;
    if (n > kMaxArgs) {
        outcome->hr = DISP_E_BADPARAMCOUNT;
        outcome->description = std::string("too many arguments for '") + outcome->member + "'";
        return;
    }
    VARIANT given[kMaxArgs];      // the values, first argument first
    VARIANT passed[kMaxArgs + 1]; // what Invoke sees, last argument first
    for (auto &v : given)
        VariantInit(&v);
    // Out arguments of the table not given by the script still come back.
    int count = n;
    if (member && !(flags & DISPATCH_PROPERTYPUT))
        for (unsigned i = n; i < member->paramCount && i < unsigned(kMaxArgs); ++i)
            if (member->params[i].flags & kLcAuOut)
                count = int(i) + 1;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        bool isOut = member && unsigned(i) < member->paramCount && (member->params[i].flags & kLcAuOut);
        if (i < n && lua_isnil(L, first + i) && !isOut) {
            given[i].vt = VT_ERROR;
            given[i].scode = DISP_E_PARAMNOTFOUND;
        } else if (i < n && !ToValue(L, first + i, &given[i], 0)) {
            ok = false;
            outcome->description = ArgumentText(outcome->member, flags, i, count) + " has no automation form";
            outcome->hr = DISP_E_TYPEMISMATCH;
        }
        VARIANT &p = passed[count - 1 - i];
        VariantInit(&p);
        if (isOut) {
            p.vt = VT_BYREF | VT_VARIANT;
            p.pvarVal = &given[i];
        } else {
            p = given[i];
        }
    }
    if (ok) {
        DISPID putId = DISPID_PROPERTYPUT;
        DISPPARAMS dp = {passed, (flags & DISPATCH_PROPERTYPUT) ? &putId : nullptr, unsigned(count),
                         (flags & DISPATCH_PROPERTYPUT) ? 1u : 0u};
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO info;
        std::memset(&info, 0, sizeof info);
        constexpr unsigned kNoArgument = ~0u;
        unsigned argErr = kNoArgument;
        HRESULT hr = object->Invoke(id, flags, &dp, &result, &info, &argErr);
        if (hr == DISP_E_EXCEPTION) {
            outcome->description = LcAuNarrowBstr(info.bstrDescription);
            if (outcome->description.empty())
                outcome->description = std::string("the call of '") + outcome->member + "' failed";
            outcome->source = LcAuNarrowBstr(info.bstrSource);
            outcome->code = info.scode;
            outcome->hr = hr;
            SysFreeString(info.bstrDescription);
            SysFreeString(info.bstrSource);
        } else if (FAILED(hr)) {
            outcome->hr = hr;
            outcome->code = hr;
            // Invoke names an argument by its place in what it was passed,
            // last argument first.
            const int argument = argErr < unsigned(count) ? count - 1 - int(argErr) : -1;
            outcome->description = FailureText(hr, outcome->member, flags, argument, count, n, member);
        } else {
            if (member && member->result != VT_EMPTY)
                outcome->values[outcome->count++] = result;
            else
                VariantClear(&result);
            for (int i = 0; i < count; ++i)
                if (member && unsigned(i) < member->paramCount && (member->params[i].flags & kLcAuOut)) {
                    outcome->values[outcome->count++] = given[i];
                    VariantInit(&given[i]);
                }
        }
    }
    for (auto &v : given)
        VariantClear(&v);
}

// Run protected: pushes the values of the outcome (argument 1), or its
// error value.
int PushOutcomeValues(lua_State *L)
{
    const CallOutcome *outcome = static_cast<const CallOutcome *>(lua_touserdata(L, 1));
    if (FAILED(outcome->hr)) {
        PushAutomationError(L, outcome->description, outcome->code ? outcome->code : outcome->hr,
                            outcome->source);
        return 1;
    }
    luaL_checkstack(L, outcome->count + 1, nullptr);
    for (int i = 0; i < outcome->count; ++i)
        if (!PushValue(L, outcome->values[i], 0))
            return luaL_error(L, "a result of '%s' has no Lua form", outcome->member);
    return outcome->count;
}

// Pushes the outcome's values, or its error value, and frees the outcome.
// Answers how many values it pushed, or -1 with the error value on top for
// the caller to raise. Raises nothing itself.
int PushOutcome(lua_State *L, CallOutcome *outcome)
{
    const int top = lua_gettop(L);
    int status;
    {
        // Off while the binding copies the results, so that the copies
        // cannot fail half-way; the scope lives in a function Lua cannot
        // leave by an error, so the limit always comes back.
        LcAuLua::MemoryLimitScope off(*static_cast<LcAuLua **>(lua_getextraspace(L)), false);
        lua_pushcfunction(L, PushOutcomeValues);
        lua_pushlightuserdata(L, outcome);
        status = lua_pcall(L, 1, LUA_MULTRET, 0);
    }
    const bool failed = status != LUA_OK || FAILED(outcome->hr);
    for (int i = 0; i < outcome->count; ++i)
        VariantClear(&outcome->values[i]);
    delete outcome;
    return failed ? -1 : lua_gettop(L) - top;
}

// Pushes the outcome's values (freeing them) or raises its error.
int Finish(lua_State *L, CallOutcome *outcome)
{
    const int pushed = PushOutcome(L, outcome);
    if (pushed < 0)
        return lua_error(L);
    return pushed;
}

// Calls a member and pushes its values or raises its error.
int Call(lua_State *L, IDispatch *object, DISPID id, std::uint16_t flags, int first, int last)
{
    CallOutcome *outcome = new CallOutcome;
    CallMember(L, object, id, flags, first, last, outcome);
    return Finish(L, outcome);
}

// The bound method closure: upvalue 1 the object, upvalue 2 the id, 3 flags.
int CallBound(lua_State *L)
{
    IDispatch *object = ToObject(L, lua_upvalueindex(1));
    DISPID id = static_cast<DISPID>(lua_tointeger(L, lua_upvalueindex(2)));
    std::uint16_t flags = static_cast<std::uint16_t>(lua_tointeger(L, lua_upvalueindex(3)));
    int first = 1;
    // obj:Method(…) passes the object itself first.
    if (lua_rawequal(L, 1, lua_upvalueindex(1)))
        first = 2;
    if (!object)
        return luaL_error(L, "object released");
    return Call(L, object, id, flags, first, lua_gettop(L));
}

DISPID LookUp(lua_State *L, IDispatch *object, int keyIndex)
{
    std::size_t n = 0;
    const char *name = lua_tolstring(L, keyIndex, &n);
    if (!name || lua_type(L, keyIndex) != LUA_TSTRING)
        return DISPID_UNKNOWN;
    const LcAuMemberTable *table = object->GetTypeInfo();
    return table ? table->IdOfName(name, n) : DISPID_UNKNOWN;
}

// Raises "no member 'X'", repeating at most kMaxNameShown bytes of a long
// name (a script may index with a string of any length).
int RaiseNoMember(lua_State *L, int keyIndex)
{
    const int type = lua_type(L, keyIndex);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return luaL_error(L, "no member named by a %s", luaL_typename(L, keyIndex));
    std::size_t n = 0;
    const char *name = lua_tolstring(L, keyIndex, &n);
    if (n <= kMaxNameShown)
        return luaL_error(L, "no member '%s'", name);
    // Cut at the start of a UTF-8 sequence.
    std::size_t shown = kMaxNameShown;
    while (shown > 0 && (static_cast<unsigned char>(name[shown]) & 0xC0) == 0x80)
        --shown;
    lua_pushlstring(L, name, shown);
    return luaL_error(L, "no member '%s...' (a name of %I bytes)", lua_tostring(L, -1),
                      static_cast<lua_Integer>(n));
}

// Raises the refusal of a member the host keeps from scripts; `name` is
// the name the script used.
int CheckRefused(lua_State *L, IDispatch *object, DISPID id, const char *name)
{
    const LcAuMemberTable *table = object->GetTypeInfo();
    if (table && LcAuLuaRefused(L, *table, id))
        return luaL_error(L, "member '%s' is refused to scripts", name);
    return 0;
}

// An indexed property as a value: obj.Prop[i] reads it, obj.Prop[i] = v
// writes it, obj.Prop[i][j] for two indexes, and obj:Prop(i) still reads
// it. User value 1 is the object, 2 onwards the indexes given so far.
struct Indexed
{
    DISPID id;
    int bound;
    int indexes;
};

// Pushes a new property value of the object at `objectIndex`, no index
// given yet.
void PushIndexed(lua_State *L, int objectIndex, DISPID id, int indexes)
{
    objectIndex = lua_absindex(L, objectIndex);
    Indexed *p = static_cast<Indexed *>(lua_newuserdatauv(L, sizeof(Indexed), 1 + indexes));
    p->id = id;
    p->bound = 0;
    p->indexes = indexes;
    luaL_setmetatable(L, kIndexedMeta);
    lua_pushvalue(L, objectIndex);
    lua_setiuservalue(L, -2, 1);
}

// Pushes the property value at 1 with the value at `keyIndex` as one more
// index.
void PushExtended(lua_State *L, int keyIndex)
{
    const Indexed *from = static_cast<const Indexed *>(lua_touserdata(L, 1));
    Indexed *p = static_cast<Indexed *>(lua_newuserdatauv(L, sizeof(Indexed), 1 + from->indexes));
    *p = *from;
    p->bound = from->bound + 1;
    luaL_setmetatable(L, kIndexedMeta);
    for (int i = 1; i <= from->bound + 1; ++i) {
        lua_getiuservalue(L, 1, i);
        lua_setiuservalue(L, -2, i);
    }
    lua_pushvalue(L, keyIndex);
    lua_setiuservalue(L, -2, 1 + p->bound);
}

// Calls the property of the value at 1 with its indexes, then the values
// at first..last.
int CallIndexed(lua_State *L, std::uint16_t flags, int first, int last)
{
    const Indexed *p = static_cast<const Indexed *>(luaL_checkudata(L, 1, kIndexedMeta));
    const int given = last >= first ? last - first + 1 : 0;
    if (!lua_checkstack(L, p->bound + given + 2))
        return luaL_error(L, "too many arguments");
    lua_getiuservalue(L, 1, 1);
    IDispatch *object = ToObject(L, -1);
    if (!object)
        return luaL_error(L, "object released");
    const int base = lua_gettop(L) + 1;
    for (int i = 1; i <= p->bound; ++i)
        lua_getiuservalue(L, 1, 1 + i);
    for (int i = first; i <= last; ++i)
        lua_pushvalue(L, i);
    return Call(L, object, p->id, flags, base, lua_gettop(L));
}

const char *IndexedName(lua_State *L, const Indexed *p)
{
    lua_getiuservalue(L, 1, 1);
    IDispatch *object = ToObject(L, -1);
    lua_pop(L, 1);
    return MemberName(object ? object->GetTypeInfo() : nullptr, p->id);
}

int IndexedIndex(lua_State *L)
{
    const Indexed *p = static_cast<const Indexed *>(luaL_checkudata(L, 1, kIndexedMeta));
    if (p->bound + 1 < p->indexes) {
        PushExtended(L, 2);
        return 1;
    }
    return CallIndexed(L, DISPATCH_PROPERTYGET, 2, 2);
}

int IndexedNewIndex(lua_State *L)
{
    const Indexed *p = static_cast<const Indexed *>(luaL_checkudata(L, 1, kIndexedMeta));
    if (p->bound + 1 != p->indexes)
        return luaL_error(L, "'%s' takes %d %s before its value", IndexedName(L, p), p->indexes,
                          p->indexes == 1 ? "index" : "indexes");
    CallIndexed(L, DISPATCH_PROPERTYPUT, 2, 3);
    return 0;
}

// prop(…) and obj:Prop(…) read the property with the indexes given.
int IndexedCall(lua_State *L)
{
    const Indexed *p = static_cast<const Indexed *>(luaL_checkudata(L, 1, kIndexedMeta));
    int first = 2;
    lua_getiuservalue(L, 1, 1);
    if (p->bound == 0 && lua_gettop(L) > 2 && lua_rawequal(L, 2, -1))
        first = 3;
    IDispatch *object = ToObject(L, -1);
    lua_pop(L, 1);
    const LcAuMemberTable *table = object ? object->GetTypeInfo() : nullptr;
    const std::uint16_t flags =
        table && table->Find(p->id, DISPATCH_PROPERTYGET) ? DISPATCH_PROPERTYGET : DISPATCH_METHOD;
    return CallIndexed(L, flags, first, lua_gettop(L));
}

int IndexedToString(lua_State *L)
{
    const Indexed *p = static_cast<const Indexed *>(luaL_checkudata(L, 1, kIndexedMeta));
    lua_pushfstring(L, "indexed property '%s'", IndexedName(L, p));
    return 1;
}

int ObjectIndex(lua_State *L)
{
    IDispatch *object = ToObject(L, 1);
    DISPID id = object ? LookUp(L, object, 2) : DISPID_UNKNOWN;
    if (id == DISPID_UNKNOWN)
        return RaiseNoMember(L, 2);
    CheckRefused(L, object, id, lua_tostring(L, 2));
    const LcAuMemberTable *table = object->GetTypeInfo();
    const LcAuMember *get = table->Find(id, DISPATCH_PROPERTYGET);
    const int indexes = IndexCount(table, id);
    if (get && indexes == 0)
        return Call(L, object, id, DISPATCH_PROPERTYGET, 1, 0);
    if (indexes > 0 && indexes < kMaxArgs) {
        PushIndexed(L, 1, id, indexes);
        return 1;
    }
    // A method: a function to call.
    lua_pushvalue(L, 1);
    lua_pushinteger(L, id);
    lua_pushinteger(L, get ? DISPATCH_PROPERTYGET : DISPATCH_METHOD);
    lua_pushcclosure(L, CallBound, 3);
    return 1;
}

int ObjectNewIndex(lua_State *L)
{
    IDispatch *object = ToObject(L, 1);
    DISPID id = object ? LookUp(L, object, 2) : DISPID_UNKNOWN;
    if (id == DISPID_UNKNOWN)
        return RaiseNoMember(L, 2);
    CheckRefused(L, object, id, lua_tostring(L, 2));
    const LcAuMemberTable *table = object->GetTypeInfo();
    const LcAuMember *put = table ? table->Find(id, DISPATCH_PROPERTYPUT) : nullptr;
    if (put && put->paramCount > 1) {
        luaL_Buffer form;
        luaL_buffinit(L, &form);
        for (unsigned i = 1; i < put->paramCount; ++i)
            luaL_addstring(&form, "[index]");
        luaL_pushresult(&form);
        return luaL_error(L, "'%s' takes %d %s before its value: write obj.%s%s = value", put->name,
                          int(put->paramCount) - 1, put->paramCount == 2 ? "index" : "indexes", put->name,
                          lua_tostring(L, -1));
    }
    Call(L, object, id, DISPATCH_PROPERTYPUT, 3, 3);
    return 0;
}

int ObjectCall(lua_State *L)
{
    IDispatch *object = ToObject(L, 1);
    if (!object)
        return luaL_error(L, "object released");
    CheckRefused(L, object, DISPID_VALUE, "(default)");
    const LcAuMemberTable *table = object->GetTypeInfo();
    std::uint16_t flags =
        table && table->Find(DISPID_VALUE, DISPATCH_METHOD) ? DISPATCH_METHOD : DISPATCH_PROPERTYGET;
    return Call(L, object, DISPID_VALUE, flags, 2, lua_gettop(L));
}

// The identifier of a collection's Count, or DISPID_UNKNOWN for an object
// that is no collection (a Count get without arguments and an Item get,
// the default member, with one).
DISPID CountOf(IDispatch *object)
{
    const LcAuMemberTable *table = object ? object->GetTypeInfo() : nullptr;
    const DISPID count = table ? table->IdOfName("Count", 5) : DISPID_UNKNOWN;
    const LcAuMember *get = count != DISPID_UNKNOWN ? table->Find(count, DISPATCH_PROPERTYGET) : nullptr;
    const LcAuMember *item = table ? table->Find(DISPID_VALUE, DISPATCH_PROPERTYGET) : nullptr;
    if (!get || get->paramCount != 0 || !item || item->paramCount != 1)
        return DISPID_UNKNOWN;
    return count;
}

// #coll: the collection's Count.
int ObjectLen(lua_State *L)
{
    IDispatch *object = ToObject(L, 1);
    const DISPID count = CountOf(object);
    if (count == DISPID_UNKNOWN)
        return luaL_error(L, "%s has no length (it is no collection)", luaL_tolstring(L, 1, nullptr));
    return Call(L, object, count, DISPATCH_PROPERTYGET, 1, 0);
}

// The iterator of pairs(coll): the position after argument 2 and its item,
// nothing past the end. The count is read at each step, so that removing
// items while walking ends the walk early rather than failing.
int PairsNext(lua_State *L)
{
    IDispatch *object = ToObject(L, 1);
    const DISPID countId = CountOf(object);
    if (countId == DISPID_UNKNOWN)
        return luaL_error(L, "object released");
    const lua_Integer position = luaL_checkinteger(L, 2) + 1;
    CallOutcome *count = new CallOutcome;
    CallMember(L, object, countId, DISPATCH_PROPERTYGET, 1, 0, count);
    if (FAILED(count->hr))
        return Finish(L, count);
    const lua_Integer n = count->count > 0 && count->values[0].vt == VT_I4 ? count->values[0].lVal : 0;
    VariantClear(&count->values[0]);
    delete count;
    if (position > n || position > INT32_MAX)
        return 0;
    lua_pushinteger(L, position);
    const int pushed = Call(L, object, DISPID_VALUE, DISPATCH_PROPERTYGET, lua_gettop(L), lua_gettop(L));
    return pushed + 1;
}

// pairs(coll): its positions from 1 and their items.
int ObjectPairs(lua_State *L)
{
    if (CountOf(ToObject(L, 1)) == DISPID_UNKNOWN)
        return luaL_error(L, "%s has no items (it is no collection)", luaL_tolstring(L, 1, nullptr));
    lua_pushcfunction(L, PairsNext);
    lua_pushvalue(L, 1);
    lua_pushinteger(L, 0);
    return 3;
}

// An enumerator (what _NewEnum answers) in Lua: a function that gives the
// next item on each call and nil at the end, as `for item in coll._NewEnum
// do … end` wants. Upvalue 1 holds the enumerator.
struct EnumBox
{
    IEnumVARIANT *items;
};

int EnumNext(lua_State *L)
{
    EnumBox *box = static_cast<EnumBox *>(luaL_checkudata(L, lua_upvalueindex(1), kEnumMeta));
    if (!box->items) {
        lua_pushnil(L);
        return 1;
    }
    CallOutcome *outcome = new CallOutcome;
    outcome->member = "_NewEnum";
    VariantInit(&outcome->values[0]);
    std::uint32_t fetched = 0;
    const HRESULT hr = box->items->Next(1, &outcome->values[0], &fetched);
    if (FAILED(hr)) {
        outcome->hr = hr;
        outcome->description = "the enumerator failed";
    } else if (fetched == 1) {
        outcome->count = 1;
    } else {
        // The end, for good: let go of the enumerator at once.
        VariantClear(&outcome->values[0]);
        delete outcome;
        box->items->Release();
        box->items = nullptr;
        lua_pushnil(L);
        return 1;
    }
    return Finish(L, outcome);
}

int EnumGc(lua_State *L)
{
    EnumBox *box = static_cast<EnumBox *>(luaL_checkudata(L, 1, kEnumMeta));
    if (box->items) {
        box->items->Release();
        box->items = nullptr;
    }
    return 0;
}

// Pushes the iterator over `items` (adding a reference).
void PushEnumerator(lua_State *L, IEnumVARIANT *items)
{
    EnumBox *box = static_cast<EnumBox *>(lua_newuserdatauv(L, sizeof(EnumBox), 0));
    box->items = nullptr;
    luaL_setmetatable(L, kEnumMeta);
    items->AddRef();
    box->items = items;
    lua_pushcclosure(L, EnumNext, 1);
}

int ObjectGc(lua_State *L)
{
    Box *b = static_cast<Box *>(luaL_checkudata(L, 1, kObjectMeta));
    if (b->object) {
        b->object->Release();
        b->object = nullptr;
    }
    return 0;
}

int ObjectToString(lua_State *L)
{
    IDispatch *object = ToObject(L, 1);
    const LcAuMemberTable *table = object ? object->GetTypeInfo() : nullptr;
    lua_pushfstring(L, "%s object", table ? table->GetName() : "automation");
    return 1;
}

// Lua runs an xpcall message handler, and finalizers, with hooks off, so
// neither the instruction limit nor a stop could end one that loops. Here
// xpcall calls its handler after the protected call has unwound, hooks on;
// an error in the handler becomes the result.
int SafeXpcall(lua_State *L)
{
    const int n = lua_gettop(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushvalue(L, 1);
    for (int i = 3; i <= n; ++i)
        lua_pushvalue(L, i);
    if (lua_pcall(L, n > 2 ? n - 2 : 0, LUA_MULTRET, 0) == LUA_OK) {
        // The results follow the arguments; `true` goes before them.
        const int results = lua_gettop(L) - n;
        lua_pushboolean(L, 1);
        lua_insert(L, -(results + 1));
        return results + 1;
    }
    // The handler with the error value, protected.
    lua_pushvalue(L, 2);
    lua_insert(L, -2);
    lua_pcall(L, 1, 1, 0);
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
}

// setmetatable without finalizers: Lua runs __gc with hooks off.
int SafeSetmetatable(lua_State *L)
{
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        if (lua_rawget(L, 2) != LUA_TNIL)
            return luaL_error(L, "finalizers (__gc) are not available to scripts");
        lua_pop(L, 1);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// `load` that takes text only, whatever mode the script asks for.
int TextOnlyLoad(lua_State *L)
{
    std::size_t n = 0;
    const char *s = lua_tolstring(L, 1, &n);
    if (!s || lua_type(L, 1) != LUA_TSTRING) {
        lua_pushnil(L);
        lua_pushliteral(L, "load takes a text");
        return 2;
    }
    const char *name = luaL_optstring(L, 2, "=(load)");
    if (luaL_loadbufferx(L, s, n, name, "t") != LUA_OK) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    if (!lua_isnoneornil(L, 4)) {
        lua_pushvalue(L, 4);
        if (!lua_setupvalue(L, -2, 1))
            lua_pop(L, 1);
    }
    return 1;
}
// The table functions that shift elements loop in C over a count the script
// gives (a length of 2^61 is easy to make with a few keys), without a VM
// instruction or an allocation, so neither the hook nor the allocator could
// end them. These forms do what Lua's own do and look at a stop every
// kShiftStep elements. Access through metamethods is kept: the checks
// follow Lua's, a table or a value whose metatable has what the access
// needs.
enum TableAccess
{
    kRead = 1,
    kWrite = 2,
    kLength = 4
};

bool HasField(lua_State *L, const char *key)
{
    lua_pushstring(L, key);
    return lua_rawget(L, -2) != LUA_TNIL;
}

void CheckTable(lua_State *L, int arg, int access)
{
    if (lua_type(L, arg) == LUA_TTABLE)
        return;
    int n = 1;
    if (lua_getmetatable(L, arg) && (!(access & kRead) || (++n, HasField(L, "__index"))) &&
        (!(access & kWrite) || (++n, HasField(L, "__newindex"))) &&
        (!(access & kLength) || (++n, HasField(L, "__len")))) {
        lua_pop(L, n);
        return;
    }
    luaL_checktype(L, arg, LUA_TTABLE);
}

// t[to] = t[from] for `count` elements, upwards or downwards.
void Shift(lua_State *L, int source, int target, lua_Integer from, lua_Integer to, lua_Integer count,
           bool downwards)
{
    for (lua_Integer i = 0; i < count; ++i) {
        if ((i + 1) % kShiftStep == 0)
            LcAuLuaCheckStop(L);
        const lua_Integer k = downwards ? count - 1 - i : i;
        lua_geti(L, source, from + k);
        lua_seti(L, target, to + k);
    }
}

int TableInsert(lua_State *L)
{
    CheckTable(L, 1, kRead | kWrite | kLength);
    const lua_Integer end = luaL_intop(+, luaL_len(L, 1), 1); // the first empty element
    lua_Integer pos = end;
    switch (lua_gettop(L)) {
    case 2:
        break;
    case 3:
        pos = luaL_checkinteger(L, 2);
        luaL_argcheck(L, lua_Unsigned(pos) - 1u < lua_Unsigned(end), 2, "position out of bounds");
        Shift(L, 1, 1, pos, pos + 1, end - pos, true);
        break;
    default:
        return luaL_error(L, "wrong number of arguments to 'insert'");
    }
    lua_seti(L, 1, pos);
    return 0;
}

int TableRemove(lua_State *L)
{
    CheckTable(L, 1, kRead | kWrite | kLength);
    const lua_Integer size = luaL_len(L, 1);
    lua_Integer pos = luaL_optinteger(L, 2, size);
    if (pos != size)
        luaL_argcheck(L, lua_Unsigned(pos) - 1u <= lua_Unsigned(size), 2, "position out of bounds");
    lua_geti(L, 1, pos);
    if (pos < size) {
        Shift(L, 1, 1, pos + 1, pos, size - pos, false);
        pos = size;
    }
    lua_pushnil(L);
    lua_seti(L, 1, pos);
    return 1;
}

int TableMove(lua_State *L)
{
    const lua_Integer f = luaL_checkinteger(L, 2);
    const lua_Integer e = luaL_checkinteger(L, 3);
    const lua_Integer t = luaL_checkinteger(L, 4);
    const int tt = !lua_isnoneornil(L, 5) ? 5 : 1;
    CheckTable(L, 1, kRead);
    CheckTable(L, tt, kWrite);
    if (e >= f) {
        luaL_argcheck(L, f > 0 || e < LUA_MAXINTEGER + f, 3, "too many elements to move");
        const lua_Integer n = e - f + 1;
        luaL_argcheck(L, t <= LUA_MAXINTEGER - n + 1, 4, "destination wrap around");
        const bool overlapping = !(t > e || t <= f || (tt != 1 && !lua_compare(L, 1, tt, LUA_OPEQ)));
        Shift(L, 1, tt, f, t, n, overlapping);
    }
    lua_pushvalue(L, tt);
    return 1;
}

// string.rep, which loops n times even when every copy is empty (no
// allocation stops that): an empty result is answered at once, the rest
// goes to Lua's own (upvalue 1), whose single allocation the limits bound.
int StringRep(lua_State *L)
{
    std::size_t length = 0, separator = 0;
    luaL_checklstring(L, 1, &length);
    const lua_Integer n = luaL_checkinteger(L, 2);
    luaL_optlstring(L, 3, "", &separator);
    if (n <= 0 || (length == 0 && (separator == 0 || n == 1))) {
        lua_pushliteral(L, "");
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// coroutine.create and coroutine.wrap, whose threads get the count hook:
// a thread has a hook of its own, which it takes from its creator, and the
// watchdog reaches only the main thread, so without it a coroutine that
// loops would not see the time limit or a stop. Upvalue 1 is Lua's own;
// the thread of a wrap is the first upvalue of the function it gives.
int CoroutineCreate(lua_State *L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    LcAuLuaHookThread(L, lua_tothread(L, -1));
    return 1;
}

int CoroutineWrap(lua_State *L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    if (lua_getupvalue(L, -1, 1)) {
        LcAuLuaHookThread(L, lua_tothread(L, -1));
        lua_pop(L, 1);
    }
    return 1;
}

// Puts the bounded forms in place of Lua's own.
void ReplaceLibraryFunctions(lua_State *L)
{
    lua_getglobal(L, LUA_TABLIBNAME);
    static const luaL_Reg table[] = {
        {"insert", TableInsert}, {"remove", TableRemove}, {"move", TableMove}, {nullptr, nullptr}};
    luaL_setfuncs(L, table, 0);
    lua_pop(L, 1);
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_getfield(L, -1, "rep");
    lua_pushcclosure(L, StringRep, 1);
    lua_setfield(L, -2, "rep");
    lua_pop(L, 1);
    if (lua_getglobal(L, LUA_COLIBNAME) == LUA_TTABLE) {
        lua_getfield(L, -1, "create");
        lua_pushcclosure(L, CoroutineCreate, 1);
        lua_setfield(L, -2, "create");
        lua_getfield(L, -1, "wrap");
        lua_pushcclosure(L, CoroutineWrap, 1);
        lua_setfield(L, -2, "wrap");
    }
    lua_pop(L, 1);
}
} // namespace

void *LcAuLua::Allocate(void *ud, void *block, std::size_t oldSize, std::size_t newSize)
{
    LcAuLua *self = static_cast<LcAuLua *>(ud);
    // Lua passes the block's type instead of a size for a new block.
    std::size_t old = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        self->m_memory_used -= old;
        return nullptr;
    }
    if (self->m_memory_counts && newSize > old &&
        ((self->m_memory_limit && self->m_memory_used - old + newSize > self->m_memory_limit) ||
         (self->IsStopping() && !self->m_raising)))
        return nullptr;
    void *p = std::realloc(block, newSize);
    if (p)
        self->m_memory_used = self->m_memory_used - old + newSize;
    return p;
}

LcAuLua::LcAuLua()
{
    // Made here, not in the initialiser list: the allocator reads the memory
    // figures, which are set only once every member is initialised.
    m_state = lua_newstate(&LcAuLua::Allocate, this);
    if (!m_state)
        return;
    lua_State *L = m_state;
    static const luaL_Reg libs[] = {{LUA_GNAME, luaopen_base},       {LUA_COLIBNAME, luaopen_coroutine},
                                    {LUA_TABLIBNAME, luaopen_table}, {LUA_STRLIBNAME, luaopen_string},
                                    {LUA_MATHLIBNAME, luaopen_math}, {LUA_UTF8LIBNAME, luaopen_utf8}};
    for (const luaL_Reg &lib : libs) {
        luaL_requiref(L, lib.name, lib.func, 1);
        lua_pop(L, 1);
    }
    // No file access and no bytecode.
    for (const char *name : {"dofile", "loadfile"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_pushcfunction(L, TextOnlyLoad);
    lua_setglobal(L, "load");
    lua_pushcfunction(L, SafeXpcall);
    lua_setglobal(L, "xpcall");
    lua_getglobal(L, "setmetatable");
    lua_pushcclosure(L, SafeSetmetatable, 1);
    lua_setglobal(L, "setmetatable");
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
    lua_pop(L, 1);
    ReplaceLibraryFunctions(L);

    luaL_newmetatable(L, kObjectMeta);
    static const luaL_Reg objectMeta[] = {{"__index", ObjectIndex},       {"__newindex", ObjectNewIndex},
                                          {"__call", ObjectCall},         {"__gc", ObjectGc},
                                          {"__tostring", ObjectToString}, {"__len", ObjectLen},
                                          {"__pairs", ObjectPairs},       {nullptr, nullptr}};
    luaL_setfuncs(L, objectMeta, 0);
    lua_pushliteral(L, "automation object");
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 1);
    luaL_newmetatable(L, kIndexedMeta);
    static const luaL_Reg indexedMeta[] = {{"__index", IndexedIndex},
                                           {"__newindex", IndexedNewIndex},
                                           {"__call", IndexedCall},
                                           {"__tostring", IndexedToString},
                                           {nullptr, nullptr}};
    luaL_setfuncs(L, indexedMeta, 0);
    lua_pushliteral(L, "indexed property");
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 1);
    luaL_newmetatable(L, kEnumMeta);
    lua_pushcfunction(L, EnumGc);
    lua_setfield(L, -2, "__gc");
    lua_pushliteral(L, "enumerator");
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 1);
    luaL_newmetatable(L, kErrorMeta);
    lua_pushcfunction(L, ErrorToString);
    lua_setfield(L, -2, "__tostring");
    lua_pushliteral(L, "automation error");
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 1);

    *static_cast<LcAuLua **>(lua_getextraspace(L)) = this;
}

LcAuLua::MemoryLimitScope::MemoryLimitScope(LcAuLua *lua, bool counts)
    : m_lua(lua), m_saved(lua->m_memory_counts)
{
    lua->m_memory_counts = counts;
}

LcAuLua::MemoryLimitScope::~MemoryLimitScope()
{
    m_lua->m_memory_counts = m_saved;
}

LcAuLua::~LcAuLua()
{
    if (m_watchdog.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_watch_lock);
            m_watch_quit = true;
        }
        m_watch_wake.notify_all();
        m_watchdog.join();
    }
    if (m_state)
        lua_close(m_state);
}

int LcAuLua::RaiseStop(lua_State *L, const char *text)
{
    LcAuLua *self = *static_cast<LcAuLua **>(lua_getextraspace(L));
    // The text is made while the allocator would refuse the script growth;
    // without it the error would be a bare memory error.
    self->m_raising = true;
    luaL_where(L, 1);
    lua_pushstring(L, text);
    lua_concat(L, 2);
    self->m_raising = false;
    return lua_error(L);
}

void LcAuLua::CountHook(lua_State *L, lua_Debug *)
{
    LcAuLua *self = *static_cast<LcAuLua **>(lua_getextraspace(L));
    LcAuLuaCheckStop(L);
    self->m_used += kHookStep;
    if (self->m_limit && self->m_used > self->m_limit) {
        // From here on every instruction fails, so that a script cannot
        // catch the error with pcall and go on.
        lua_sethook(L, &LcAuLua::CountHook, LUA_MASKCOUNT, 1);
        char text[128];
        FormatInstructionMessage(self->m_limit, text, sizeof text);
        RaiseStop(L, text);
    }
    if (self->m_time_limit > 0 && ++self->m_hooks_since_clock >= kClockSteps) {
        self->m_hooks_since_clock = 0;
        if (self->ReadClock() - self->m_time_start > self->m_time_limit) {
            self->TripTime();
            LcAuLuaCheckStop(L);
        }
    }
}

void LcAuLua::ArmHook()
{
    if (!m_state)
        return;
    // A count hook makes every instruction slower (about twice as slow for
    // plain loops), so the time limit alone leaves the counting to the
    // watchdog, and uses the hook only where there is no watchdog.
    if (IsStopping())
        lua_sethook(m_state, &LcAuLua::CountHook, LUA_MASKCOUNT, 1);
    else if (m_limit || (m_time_limit > 0 && !m_watchdog.joinable()))
        lua_sethook(m_state, &LcAuLua::CountHook, LUA_MASKCOUNT, kHookStep);
    else
        lua_sethook(m_state, nullptr, 0, 0);
}

void LcAuLua::SetInstructionLimit(std::uint64_t count)
{
    m_limit = count;
    ArmHook();
}

void LcAuLua::SetTimeLimit(double seconds)
{
    {
        std::lock_guard<std::mutex> lock(m_watch_lock);
        m_time_limit = seconds > 0 ? seconds : 0;
    }
    ArmHook();
}

void LcAuLua::SetClock(ProcessorClock clock, void *context)
{
    std::lock_guard<std::mutex> lock(m_watch_lock);
    m_clock = clock;
    m_clock_context = context;
}

double LcAuLua::ThreadClock(void *context)
{
    timespec now;
    if (clock_gettime(static_cast<LcAuLua *>(context)->m_thread_clock, &now) != 0)
        return 0;
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double LcAuLua::ReadClock()
{
    return m_clock ? m_clock(m_clock_context) : ThreadClock(this);
}

void LcAuLua::TripTime()
{
    m_time_up.store(true);
    // Safe from another thread, as in Interrupt.
    if (m_state)
        lua_sethook(m_state, &LcAuLua::CountHook, LUA_MASKCOUNT, 1);
}

void LcAuLua::Watch()
{
    std::unique_lock<std::mutex> lock(m_watch_lock);
    while (!m_watch_quit) {
        if (!m_watch_armed || m_time_up.load() || m_time_limit <= 0) {
            m_watch_wake.wait(lock);
            continue;
        }
        // Read under the lock, so that a new call cannot start between
        // the reading and the trip.
        if (ReadClock() - m_time_start > m_time_limit)
            TripTime();
        else
            m_watch_wake.wait_for(lock, kWatchdogPeriod);
    }
}

void LcAuLua::Interrupt()
{
    m_interrupt.store(true);
    // Setting a hook is safe from another thread: Lua reads the mask
    // atomically and checks the hook before it calls it.
    if (m_state)
        lua_sethook(m_state, &LcAuLua::CountHook, LUA_MASKCOUNT, 1);
}

void LcAuLua::ResetInstructionCount()
{
    m_used = 0;
    m_hooks_since_clock = 0;
    bool watch = false;
    {
        std::lock_guard<std::mutex> lock(m_watch_lock);
        if (!m_clock)
            pthread_getcpuclockid(pthread_self(), &m_thread_clock);
        m_time_start = ReadClock();
        m_time_up.store(false);
        m_watch_armed = m_time_limit > 0;
        watch = m_watch_armed;
    }
    if (watch && !m_watchdog.joinable()) {
        // Without a thread (none can be made) the hook alone keeps the
        // limit, which a long library call may overrun.
        try {
            m_watchdog = std::thread(&LcAuLua::Watch, this);
        } catch (...) {
        }
    }
    ArmHook();
    if (watch)
        m_watch_wake.notify_all();
}

void LcAuLua::EndCall()
{
    std::lock_guard<std::mutex> lock(m_watch_lock);
    m_watch_armed = false;
}

std::string LcAuLua::GetLimitMessage() const
{
    char text[128];
    if (m_time_up.load())
        FormatTimeMessage(m_time_limit, text, sizeof text);
    else if (IsLimitReached())
        FormatInstructionMessage(m_limit, text, sizeof text);
    else
        return std::string();
    return text;
}

void LcAuLua::ClearInterrupt()
{
    m_interrupt.store(false);
    ArmHook();
}

bool LcAuLua::SetGlobal(const char *name, IDispatch *object)
{
    if (!m_state || !name)
        return false;
    if (object)
        PushObject(m_state, object);
    else
        lua_pushnil(m_state);
    lua_setglobal(m_state, name);
    return true;
}

bool LcAuLua::Run(const char *script, std::size_t length, const char *chunkName)
{
    m_error.clear();
    m_error_code = 0;
    ResetInstructionCount();
    if (!m_state || !script) {
        m_error = "no script";
        return false;
    }
    lua_State *L = m_state;
    int status = luaL_loadbufferx(L, script, length, chunkName, "t");
    if (status == LUA_OK) {
        MemoryLimitScope counts(this, true);
        status = lua_pcall(L, 0, 0, 0);
    }
    EndCall();
    if (status == LUA_OK)
        return true;
    // Only an error of the binding carries a code.
    if (lua_type(L, -1) == LUA_TTABLE && lua_getmetatable(L, -1)) {
        luaL_getmetatable(L, kErrorMeta);
        const bool ours = lua_rawequal(L, -1, -2);
        lua_pop(L, 2);
        if (ours) {
            lua_pushliteral(L, "code");
            lua_rawget(L, -2);
            m_error_code = static_cast<HRESULT>(static_cast<std::uint32_t>(lua_tointeger(L, -1)));
            lua_pop(L, 1);
        }
    }
    // The message is made in protected mode: a script's error value may
    // have a __tostring that fails or never ends.
    lua_pushcfunction(L, ErrorText);
    lua_insert(L, -2);
    if (lua_pcall(L, 1, 1, 0) == LUA_OK && lua_type(L, -1) == LUA_TSTRING)
        m_error = lua_tostring(L, -1);
    else
        m_error = "error value without a text";
    lua_pop(L, 1);
    // A library call stopped by the time limit ends with a memory error:
    // the limit is the cause.
    if (IsTimeLimitReached() && m_error.find("time limit reached") == std::string::npos)
        m_error = GetLimitMessage();
    return false;
}

void LcAuLua::PushObject(lua_State *L, IDispatch *object)
{
    Box *b = static_cast<Box *>(lua_newuserdatauv(L, sizeof(Box), 0));
    b->object = nullptr;
    luaL_setmetatable(L, kObjectMeta);
    object->AddRef();
    b->object = object;
}

bool LcAuLua::PushVariant(lua_State *L, const VARIANT &value)
{
    return PushValue(L, value, 0);
}

bool LcAuLua::ToVariant(lua_State *L, int index, VARIANT *out)
{
    return ToValue(L, index, out, 0);
}
