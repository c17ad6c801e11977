// ValueTestKit: a review state with its lock set, wrappers made under its
// locks, and calls through Invoke (by name or by id) and through Lua that
// answer the automation error code (500–513) a member reported.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error/LcOcomErr.h"
#include "lock/LcOcomLockSet.h"
#include "lock/LockTestState.h"
#include "lua/LcAuLua.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

// The code of an error description of the module's table; 0 for any other.
inline int ErrorCodeOf(const std::string &description)
{
    for (int code = 500; code <= 513; ++code) {
        const char *text = LcOcomModuleErrorString(code);
        if (text && description == text)
            return code;
    }
    return 0;
}

struct CallResult
{
    HRESULT hr = S_OK;
    int code = 0; // the automation error code, 0 on success or another failure
    std::string description;
    LcAuVariant value;
};

// Invoke with positional arguments given first first.
inline CallResult InvokeId(IDispatch *obj, DISPID id, std::uint16_t flags, std::vector<LcAuVariant> args = {})
{
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    bool isPut = flags == DISPATCH_PROPERTYPUT;
    DISPPARAMS dp = {reversed.data(), isPut ? &put : nullptr, unsigned(reversed.size()), isPut ? 1u : 0u};
    EXCEPINFO info = {};
    CallResult r;
    r.hr = obj->Invoke(id, flags, &dp, isPut ? nullptr : &r.value, &info, nullptr);
    if (r.hr == DISP_E_EXCEPTION) {
        r.hr = info.scode;
        r.description = LcAuNarrowBstr(info.bstrDescription);
        r.code = ErrorCodeOf(r.description);
    }
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    return r;
}

inline DISPID IdOf(IDispatch *obj, const char *name)
{
    std::u16string wide(name, name + std::char_traits<char>::length(name));
    const OLECHAR *names[] = {reinterpret_cast<const OLECHAR *>(wide.c_str())};
    DISPID id = DISPID_UNKNOWN;
    obj->GetIDsOfNames(names, 1, &id);
    return id;
}

inline CallResult InvokeName(IDispatch *obj, const char *name, std::uint16_t flags,
                             std::vector<LcAuVariant> args = {})
{
    DISPID id = IdOf(obj, name);
    EXPECT_NE(id, DISPID_UNKNOWN) << name;
    return InvokeId(obj, id, flags, std::move(args));
}

inline LcAuVariant Dispatch(IDispatch *obj)
{
    LcAuVariant v;
    v.vt = VT_DISPATCH;
    v.pdispVal = obj;
    if (obj)
        obj->AddRef();
    return v;
}

// A review state with its lock set.
struct ValueState
{
    LockTestState state;
    ValueState() { InstallLockSet(&state); }
    LcOcomLockSet &Set() { return *LcOcomLockSet::Of(&state); }
    const LcOcomLockRef &Permanent() { return Set().GetPermanent(); }
    const LcOcomLockRef &Writable() { return Set().GetWritable(); }
    const LcOcomLockRef &ReadOnly() { return Set().GetReadOnly(); }

    // A wrapper of class T bound to `value` under `lock`.
    template <class T>
    LcAuPtr<IDispatch> Make(typename T::KernelType *value, const LcOcomLockRef &lock, bool own)
    {
        T *w = nullptr;
        EXPECT_EQ(T::CreateInstance(&w), S_OK);
        w->Attach(value, lock, own);
        return LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(w));
    }
    // A standalone wrapper owning a copy of `value`.
    template <class T>
    LcAuPtr<IDispatch> Own(const typename T::KernelType &value)
    {
        return Make<T>(new typename T::KernelType(value), Permanent(), true);
    }
};

// Runs a Lua script; the script fails with error() or assert() when a check
// of its own fails.
inline void RunLua(const std::vector<std::pair<const char *, IDispatch *>> &globals,
                   const std::string &script)
{
    LcAuLua lua;
    for (auto &g : globals)
        lua.SetGlobal(g.first, g.second);
    // code_of answers the description of the error a call raised, "" when it
    // succeeded.
    const char *prelude = ""
                          "function code_of(f, ...)\n"
                          "  local ok, e = pcall(f, ...)\n"
                          "  if ok then return '' end\n"
                          "  assert(type(e) == 'table', tostring(e))\n"
                          "  return e.description\n"
                          "end\n";
    EXPECT_TRUE(lua.Run(std::string(prelude) + script)) << lua.GetError();
}
