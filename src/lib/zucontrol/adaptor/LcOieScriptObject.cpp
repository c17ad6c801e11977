/*
 * Lets native callers invoke a Lua table through IDispatch. Create finds the table among the
 * globals and builds a ScriptObject, which pins it in the Lua registry and makes a Facet for each
 * interface name it recognises. The facets share the owner's reference count and send Invoke to
 * ScriptObject::Call, which pushes the arguments, runs the function and spreads its results over
 * the result and the out arguments. Deref reads by-reference arguments on the way in, and Store
 * writes them on the way out.
 */
#include "adaptor/LcOieScriptObject.h"

#include <cstring>
#include <string>
#include <vector>

#include <lua.hpp>

#include "ItkCollidorPlugin.h"
#include "ItkExportPlugin.h"
#include "ItkOpSelectionTreeInterface.h"
#include "ItkPlugin.h"
#include "ItkPropertyPlugin.h"
#include "ItkPropertyPlugin2.h"
#include "ItkSelectionTreePlugin.h"
#include "ItkVistrelPlugin.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "errorinfo/LcAuSupportErrorInfo.h"
#include "lua/LcAuLua.h"
#include "script/tkScriptParser.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

namespace
{

// The interfaces a script's table may implement.
const LcAuMemberTable *const kKnownTables[] = {&kItkPluginTable,
                                               &kItkExportPluginTable,
                                               &kItkCollidorPluginTable,
                                               &kItkPropertyPluginTable,
                                               &kItkPropertyPlugin2Table,
                                               &kItkVistrelPluginTable,
                                               &kItkSelectionTreePluginTable,
                                               &kItkOpSelectionTreeInterfaceTable};

// The match is exact, case included. An unknown name gives null, which the constructor treats as
// an entry to skip.
const LcAuMemberTable *TableNamed(const char *name)
{
    for (const LcAuMemberTable *t : kKnownTables)
        if (std::strcmp(t->GetName(), name) == 0)
            return t;
    return nullptr;
}

// A plain view of what a by-reference argument points at (nothing is
// copied or owned).
VARIANT Deref(const VARIANT &a)
{
    VARIANT v;
    VariantInit(&v);
    // The returned view must not go to VariantClear: a string or object in it still belongs to the
    // argument.
    if (!(a.vt & VT_BYREF))
        return a;
    const VARTYPE t = a.vt & ~VT_BYREF;
    switch (t) {
    case VT_VARIANT:
        return *a.pvarVal;
    case VT_I4:
        v.lVal = *a.plVal;
        break;
    case VT_I2:
        v.iVal = *a.piVal;
        break;
    case VT_R8:
    case VT_DATE:
        v.dblVal = *a.pdblVal;
        break;
    case VT_R4:
        v.fltVal = *a.pfltVal;
        break;
    case VT_BOOL:
        v.boolVal = *a.pboolVal;
        break;
    case VT_BSTR:
        v.bstrVal = *a.pbstrVal;
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        v.punkVal = *a.ppunkVal;
        break;
    // Other types come back as VT_EMPTY, because vt is only set after the switch.
    default:
        return v;
    }
    v.vt = t;
    return v;
}

// Moves `value` into where a by-reference argument points, converted to its
// type; false when it does not convert.
bool Store(VARIANT &target, VARIANT &value)
{
    const VARTYPE t = target.vt & ~VT_BYREF;
    if (t == VT_VARIANT) {
        // The old content is released before the bitwise move. Emptying `value` afterwards leaves
        // one owner, so the caller's later VariantClear frees nothing.
        VariantClear(target.pvarVal);
        *target.pvarVal = value;
        VariantInit(&value);
        return true;
    }
    VARIANT converted;
    VariantInit(&converted);
    // Converting into a temporary first means that a failed conversion leaves the target
    // untouched.
    if (FAILED(VariantChangeType(&converted, &value, 0, t)))
        return false;
    switch (t) {
    case VT_I4:
        *target.plVal = converted.lVal;
        break;
    case VT_I2:
        *target.piVal = converted.iVal;
        break;
    case VT_R8:
    case VT_DATE:
        *target.pdblVal = converted.dblVal;
        break;
    case VT_R4:
        *target.pfltVal = converted.fltVal;
        break;
    case VT_BOOL:
        *target.pboolVal = converted.boolVal;
        break;
    case VT_BSTR:
        // The target owns its old string, so that is freed first. `converted` is then emptied, or
        // the clear below would free the string just handed over.
        SysFreeString(*target.pbstrVal);
        *target.pbstrVal = converted.bstrVal;
        VariantInit(&converted);
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        // The target's old reference is dropped and the one in `converted` moves over without an
        // AddRef, which is why `converted` is emptied next.
        if (*target.ppunkVal)
            (*target.ppunkVal)->Release();
        *target.ppunkVal = converted.punkVal;
        VariantInit(&converted);
        break;
    default:
        VariantClear(&converted);
        return false;
    }
    VariantClear(&converted);
    return true;
}

// Owns the facets and the one reference count they share. It lives until the last reference taken
// through a facet or through ISupportErrorInfo is released.
class ScriptObject : public ISupportErrorInfo, protected LcAuRefCounted
{
public:
    // The most interfaces one table may list.
    static constexpr lua_Integer kMaxInterfaces = 16;

    // Takes the table on top of L's stack (popped).
    ScriptObject(tkScriptParser *parser, lua_State *L) : m_parser(parser), m_state(L)
    {
        static_cast<IDispatch *>(m_parser)->AddRef();
        // Raw reads throughout: nothing of the script's (a metatable) runs
        // outside a protected call.
        lua_pushstring(L, "interfaces");
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, -1));
            // Entries past the sixteenth are ignored: of 20 names, indexes 1 to 16 are read.
            for (lua_Integer i = 1; i <= n && i <= kMaxInterfaces; ++i) {
                // lua_tostring gives null for an entry that is neither a string nor a number. Such
                // entries and unknown names are skipped without an error, so a mixed list still
                // yields facets for the names that are known.
                lua_rawgeti(L, -1, i);
                if (const char *name = lua_tostring(L, -1))
                    if (const LcAuMemberTable *t = TableNamed(name))
                        m_facets.push_back(new Facet(this, t));
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
        // Pops the table and keeps it from being collected, even if the script later assigns
        // something else to the global name. Call looks fields up in this same table each time, so
        // later changes to its fields do take effect.
        m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }

    // The constructor reports no failure, so code that builds an object checks this and releases
    // it when there are no facets. ToVariant relies on the check before it takes m_facets.front().
    bool HasFacets() const { return !m_facets.empty(); }

    // IUnknown and IDispatch give the first facet whichever facet was asked, so comparing IUnknown
    // pointers identifies the object, as COM requires. A plug-in interface gives its own facet,
    // because dispatch ids are resolved against that facet's table.
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid == IID_ISupportErrorInfo)
            *out = static_cast<ISupportErrorInfo *>(this);
        else if ((iid == IID_IUnknown || iid == IID_IDispatch) && !m_facets.empty())
            *out = static_cast<IDispatch *>(m_facets.front());
        else
            for (Facet *f : m_facets)
                if (f->m_table->GetIID() == iid)
                    *out = static_cast<IDispatch *>(f);
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return AddRefImpl(); }
    std::uint32_t Release() override
    {
        std::uint32_t n = ReleaseImpl();
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        for (Facet *f : m_facets)
            if (f->m_table->GetIID() == iid)
                return S_OK;
        return S_FALSE;
    }

private:
    // Pairs the owner with the member table that gives dispatch ids their meaning. The owner
    // pointer carries no reference: the owner deletes its facets, so a counted pointer back would
    // keep it alive forever.
    struct Facet : IDispatch
    {
        Facet(ScriptObject *owner, const LcAuMemberTable *table) : m_owner(owner), m_table(table) {}
        HRESULT QueryInterface(REFIID iid, void **out) override { return m_owner->QueryInterface(iid, out); }
        std::uint32_t AddRef() override { return m_owner->AddRef(); }
        std::uint32_t Release() override { return m_owner->Release(); }
        HRESULT GetIDsOfNames(const OLECHAR *const *names, unsigned count, DISPID *ids) override
        {
            return m_table->GetIDsOfNames(names, count, ids);
        }
        HRESULT Invoke(DISPID id, std::uint16_t flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *,
                       unsigned *) override
        {
            return m_owner->Call(*m_table, id, flags, params, result);
        }
        const LcAuMemberTable *GetTypeInfo() const override { return m_table; }

        ScriptObject *m_owner;
        const LcAuMemberTable *m_table;
    };

    ~ScriptObject() override
    {
        for (Facet *f : m_facets)
            delete f;
        // A registry index means something only in the state that issued it, so it is given back
        // only if the parser still runs that state. The parser is released afterwards, since that
        // may end the state.
        if (lua_State *L = m_parser->GetLuaState(); L == m_state)
            luaL_unref(L, LUA_REGISTRYINDEX, m_ref);
        static_cast<IDispatch *>(m_parser)->Release();
    }

    // The converted form of the Lua value at `index`: a table that lists
    // interfaces becomes an object of its own.
    bool ToVariant(lua_State *L, int index, VARIANT *out)
    {
        VariantInit(out);
        if (lua_istable(L, index)) {
            lua_pushstring(L, "interfaces");
            // With a relative index the pushed key moves the table one slot further from the top,
            // so -1 becomes -2. A positive index is unaffected.
            lua_rawget(L, index < 0 ? index - 1 : index);
            const bool isObject = lua_istable(L, -1);
            lua_pop(L, 1);
            if (isObject) {
                // The constructor pops the table it is given, so it gets a copy and the caller's
                // slot stays as it was.
                lua_pushvalue(L, index);
                auto *object = new ScriptObject(m_parser, L);
                if (!object->HasFacets()) {
                    object->Release();
                    return false;
                }
                out->vt = VT_DISPATCH;
                // The reference from construction passes to the variant, hence no AddRef. Clearing
                // the variant gives it up.
                out->pdispVal = static_cast<IDispatch *>(object->m_facets.front());
                return true;
            }
        }
        return LcAuLua::ToVariant(L, index, out);
    }

    HRESULT Fail(const LcAuMemberTable &table, const std::string &text)
    {
        LcAuErrorInfo info;
        info.guid = table.GetIID();
        info.source = LcAuWiden("tkScriptParser");
        info.description = LcAuWiden(text.c_str());
        info.hr = DISP_E_EXCEPTION;
        LcAuSetErrorInfo(&info);
        return DISP_E_EXCEPTION;
    }

    HRESULT Call(const LcAuMemberTable &table, DISPID id, std::uint16_t flags, DISPPARAMS *params,
                 VARIANT *result)
    {
        // Once the parser has closed or replaced its Lua state the call is refused, because m_ref
        // belongs to the old state.
        lua_State *L = m_parser->GetLuaState();
        if (!L || L != m_state)
            return E_UNEXPECTED;
        const LcAuMember *row = table.Find(id, flags ? flags : DISPATCH_METHOD);
        if (!row)
            return DISP_E_MEMBERNOTFOUND;
        const unsigned n = params ? params->cArgs : 0;
        // The count must match exactly, out arguments included, since the loops below index
        // row->params and rgvarg with the same n.
        if (n != row->paramCount || (params && params->cNamedArgs))
            return DISP_E_BADPARAMCOUNT;
        const int top = lua_gettop(L);
        if (!lua_checkstack(L, int(n) + 4))
            return E_OUTOFMEMORY;
        if (lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref) != LUA_TTABLE) {
            lua_settop(L, top);
            return E_UNEXPECTED;
        }
        // A raw read: a metatable of the script's must not run here, outside
        // the protected call.
        lua_pushstring(L, row->name);
        const int type = lua_rawget(L, -2);
        HRESULT hr = S_OK;
        int results = 0;
        if (type == LUA_TFUNCTION) {
            int pushed = 0;
            for (unsigned i = 0; i < n; ++i) {
                if (!(row->params[i].flags & kLcAuIn))
                    continue;
                // Automation passes arguments in reverse: with three, i = 0 reads rgvarg[2] and i
                // = 2 reads rgvarg[0]. The function gets them in declared order.
                VARIANT arg = Deref(params->rgvarg[n - 1 - i]);
                // A value that cannot be pushed becomes nil, so the arguments after it keep their
                // positions.
                if (!LcAuLua::PushVariant(L, arg))
                    lua_pushnil(L);
                ++pushed;
            }
            // The table's slot, just below the function. With an empty stack at entry and two
            // arguments, the table is at 1, the function at 2 and the arguments at 3 and 4, so
            // base is 4 - 2 - 1 = 1 and the results start at 2.
            const int base = lua_gettop(L) - pushed - 1;
            std::string text;
            if (!m_parser->CallFunction(pushed, LUA_MULTRET, &text)) {
                lua_settop(L, top);
                return Fail(table, text);
            }
            results = lua_gettop(L) - base;
            // The results sit from base + 1 up.
            int next = base + 1;
            // The first value belongs to the member's result even when the caller gave no place
            // for it, so `next` moves on either way. For a member with a result and two out
            // arguments, returning 7, 8, 9 gives result 7 and out arguments 8 and 9.
            if (row->result != VT_EMPTY && results > 0) {
                if (result) {
                    VARIANT v;
                    if (ToVariant(L, next, &v)) {
                        VariantClear(result);
                        if (row->result == VT_VARIANT)
                            *result = v;
                        else if (FAILED(VariantChangeType(result, &v, 0, row->result)))
                            hr = DISP_E_TYPEMISMATCH;
                        // A VT_VARIANT result took over the value itself, so clearing `v` would
                        // free it. Other results hold a converted copy, and the original is freed
                        // here.
                        if (row->result != VT_VARIANT)
                            VariantClear(&v);
                    }
                }
                ++next;
            }
            // Stops when the Lua values run out, so out arguments without a value keep what they
            // had. Surplus values go with the final lua_settop.
            for (unsigned i = 0; i < n && next <= base + results; ++i) {
                if (!(row->params[i].flags & kLcAuOut))
                    continue;
                VARIANT &target = params->rgvarg[n - 1 - i];
                VARIANT v;
                if (ToVariant(L, next++, &v)) {
                    if ((target.vt & VT_BYREF) && !Store(target, v))
                        hr = DISP_E_TYPEMISMATCH;
                    VariantClear(&v);
                }
            }
        } else if (type != LUA_TNIL && row->kind == DISPATCH_PROPERTYGET && result) {
            // A plain field answers a property get only. A nil field, or a plain value reached in
            // another way, ends in DISP_E_MEMBERNOTFOUND.
            VARIANT v;
            if (ToVariant(L, -1, &v)) {
                VariantClear(result);
                if (FAILED(VariantChangeType(result, &v, 0, row->result)))
                    hr = DISP_E_TYPEMISMATCH;
                VariantClear(&v);
            }
        } else {
            hr = DISP_E_MEMBERNOTFOUND;
        }
        lua_settop(L, top);
        // A mismatch does not stop the loop above: the remaining out arguments are still filled
        // before the error is reported.
        if (hr == DISP_E_TYPEMISMATCH)
            return Fail(table, std::string(row->name) + ": a result of the wrong type");
        return hr;
    }

    tkScriptParser *m_parser;
    // Kept only for comparison with the parser's current state.
    lua_State *m_state;
    int m_ref = LUA_NOREF;
    // Owned, in the order of the script's list. The first one stands for the object's identity.
    std::vector<Facet *> m_facets;
};

} // namespace

HRESULT LcOieScriptObject::Create(tkScriptParser *parser, const char *name, IDispatch **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    lua_State *L = parser ? parser->GetLuaState() : nullptr;
    if (!L)
        return E_UNEXPECTED;
    const int top = lua_gettop(L);
    lua_pushglobaltable(L);
    lua_pushstring(L, name ? name : "");
    if (!name || lua_rawget(L, -2) != LUA_TTABLE) {
        lua_settop(L, top);
        return E_INVALIDARG;
    }
    auto *object = new ScriptObject(parser, L);
    // The constructor took the script's table off the stack; this removes the globals table
    // beneath it.
    lua_settop(L, top);
    if (!object->HasFacets()) {
        object->Release();
        return E_INVALIDARG;
    }
    // QueryInterface adds the caller's reference and Release gives up the one from construction,
    // which leaves exactly one.
    return object->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(out)) == S_OK
               ? (object->Release(), S_OK)
               : (object->Release(), E_FAIL);
}
