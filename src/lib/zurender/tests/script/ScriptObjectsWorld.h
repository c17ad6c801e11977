// The script objects' tests: the element's tests' small review (a geometry
// node g, a box without texture coordinates) with the control's lock set,
// the element object over it, a path object to g, and Lua run over them
// with helpers that name the automation error a call raised.
#pragma once

#include "element/VistrelElementTestKit.h"

#include "find/tkOpFindSpec.h"
#include "error/LcOcomErr.h"
#include "lock/LcOcomLockSet.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuSafeArray.h"
#include "variant/LcAuVariant.h"
#include "lua/LcAuLua.h"
#include "path/LcOaPathLink.h"
#include "vistrel/tkOwVistrelElement.h"

#include <string>
#include <utility>
#include <vector>

namespace scripttest
{

// What every script starts with: code(f, ...) answers the automation error
// code a call raised (0 when it succeeded, the message of another error),
// check and eq collect failures, which the script's end reports.
constexpr const char *kPrelude = R"(
local texts = {[500] = 'Unspecific', [503] = 'Read only', [504] = 'Lock failed', [505] = 'Invalid object',
  [506] = 'Not implemented', [507] = 'Invalid index', [508] = 'Invalid argument', [510] = "Object not 'New'",
  [513] = 'Object status invalidated'}
function code(f, ...)
  local ok, e = pcall(f, ...)
  if ok then return 0 end
  if type(e) ~= 'table' then return tostring(e) end
  for c, t in pairs(texts) do
    if e.description == '<<Tarnwick Error - ' .. t .. '>>' then return c end
  end
  return 'other: ' .. tostring(e.description)
end
fails = {}
function check(c, m) if not c then fails[#fails + 1] = m end end
function eq(a, b, m)
  if a ~= b then fails[#fails + 1] = m .. ': ' .. tostring(a) .. ' ~= ' .. tostring(b) end
end
)";
constexpr const char *kEpilogue = "\nif #fails > 0 then error(table.concat(fails, '\\n')) end\n";

// One call through Invoke: its result, the automation error code it raised
// (0 for none) and its value.
struct Call
{
    HRESULT hr = S_OK;
    int code = 0;
    LcAuVariant value;
};

// Invoke by name with positional arguments given first first.
inline Call Invoke(IDispatch *object, const char *name, std::uint16_t flags,
                   std::vector<LcAuVariant> args = {})
{
    Call r;
    if (!object) {
        r.hr = E_POINTER;
        return r;
    }
    std::u16string wide(name, name + std::char_traits<char>::length(name));
    const OLECHAR *names[] = {reinterpret_cast<const OLECHAR *>(wide.c_str())};
    DISPID id = DISPID_UNKNOWN;
    if (object->GetIDsOfNames(names, 1, &id) != S_OK) {
        r.hr = DISP_E_UNKNOWNNAME;
        return r;
    }
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    const bool isPut = flags == DISPATCH_PROPERTYPUT;
    DISPPARAMS dp = {reversed.data(), isPut ? &put : nullptr, unsigned(reversed.size()), isPut ? 1u : 0u};
    EXCEPINFO info = {};
    r.hr = object->Invoke(id, flags, &dp, isPut ? nullptr : &r.value, &info, nullptr);
    if (r.hr == DISP_E_EXCEPTION) {
        r.hr = info.scode;
        const std::string description = LcAuNarrowBstr(info.bstrDescription);
        for (int code = 500; code <= 513; ++code)
            if (const char *text = LcOcomModuleErrorString(code); text && description == text)
                r.code = code;
    }
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    return r;
}
inline Call Get(IDispatch *object, const char *name, std::vector<LcAuVariant> args = {})
{
    return Invoke(object, name, DISPATCH_PROPERTYGET, std::move(args));
}
inline Call Put(IDispatch *object, const char *name, std::vector<LcAuVariant> args)
{
    return Invoke(object, name, DISPATCH_PROPERTYPUT, std::move(args));
}
inline Call Method(IDispatch *object, const char *name, std::vector<LcAuVariant> args = {})
{
    return Invoke(object, name, DISPATCH_METHOD, std::move(args));
}
// The object of a VT_DISPATCH or VT_UNKNOWN value (one reference).
inline LcAuPtr<IDispatch> Object(const VARIANT &v)
{
    IDispatch *d = nullptr;
    if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal)
        v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&d));
    return LcAuPtr<IDispatch>::Adopt(d);
}
inline LcAuVariant Dispatch(IDispatch *object)
{
    LcAuVariant v;
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    if (object)
        object->AddRef();
    return v;
}
// A one-dimensional array of doubles with the lower bound.
inline LcAuVariant Doubles(std::vector<double> values, std::int32_t lower, VARTYPE vt = VT_R8)
{
    LcAuVariant v;
    SAFEARRAY *a = SafeArrayCreateVector(vt, lower, static_cast<std::uint32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (vt == VT_R8)
            static_cast<double *>(a->pvData)[i] = values[i];
        else if (vt == VT_I4)
            static_cast<std::int32_t *>(a->pvData)[i] = static_cast<std::int32_t>(values[i]);
        else if (vt == VT_VARIANT) {
            VARIANT &e = static_cast<VARIANT *>(a->pvData)[i];
            e.vt = VT_R8;
            e.dblVal = values[i];
        }
    }
    v.vt = VT_ARRAY | vt;
    v.parray = a;
    return v;
}
// The doubles of an array value and its lower bound, "bounds lo..hi: a b c".
inline std::string ShowArray(const VARIANT &v)
{
    if (v.vt != (VT_ARRAY | VT_R8) || !v.parray)
        return "not an array of doubles";
    std::int32_t lo = 0, hi = 0;
    SafeArrayGetLBound(v.parray, 1, &lo);
    SafeArrayGetUBound(v.parray, 1, &hi);
    std::string text = std::to_string(lo) + ".." + std::to_string(hi) + ":";
    for (std::int32_t i = 0; i <= hi - lo; ++i) {
        char n[32];
        std::snprintf(n, sizeof n, " %g", static_cast<const double *>(v.parray->pvData)[i]);
        text += n;
    }
    return text;
}

class ScriptWorld : public vistreltest::World
{
public:
    ScriptWorld() { InstallLockSet(&kernel); }
    LcOcomLockSet &Locks() { return *LcOcomLockSet::Of(&kernel); }

    // The element object as the plug-ins collection makes it.
    LcAuPtr<IDispatch> ElementObject() { return tkOwVistrelElement::Make(&kernel, Locks().GetWritable()); }
    // A path object to g (read-only, as find results are).
    LcAuPtr<IDispatch> PathToG()
    {
        IDispatch *made = nullptr;
        tkMakePathObject(model.m_partition ? Geometry()->GetFirstInstance() : nullptr, Locks().GetReadOnly(),
                         &made);
        return LcAuPtr<IDispatch>::Adopt(made);
    }
    // A path object to the group a.
    LcAuPtr<IDispatch> PathTo(const LcOaPathLink *link)
    {
        IDispatch *made = nullptr;
        tkMakePathObject(link, Locks().GetReadOnly(), &made);
        return LcAuPtr<IDispatch>::Adopt(made);
    }

    // Runs the script with the globals; "" when it ran and every check held,
    // else the failures.
    static std::string Run(const std::vector<std::pair<const char *, IDispatch *>> &globals,
                           const std::string &script)
    {
        LcAuLua lua;
        for (const auto &g : globals)
            lua.SetGlobal(g.first, g.second);
        if (!lua.Run(std::string(kPrelude) + script + kEpilogue))
            return lua.GetError();
        return "";
    }
};

} // namespace scripttest
