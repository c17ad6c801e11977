// LcOieCall: one call of a plug-in's member through IDispatch::Invoke, by
// the member's name in the interface's member table.
//
// The adaptors call plug-ins late-bound rather than through the interface's
// C++ members, so that any automation object serves: a C++ object built on
// the member table, or a script's object (LcOieScriptObject) that has no
// C++ members at all. Arguments are added first to last; an out argument
// points at the caller's storage and is filled only when the plug-in
// succeeds. Strings and objects that come back belong to the caller.
//
//     VARIANT_BOOL flag = VARIANT_FALSE;
//     HRESULT hr = LcOieCall(plugin, kItkPluginTable, "iActivate").Out(&flag).Invoke();
#pragma once

#include "dispatch/LcAuMemberTable.h"

class LcOieCall
{
public:
    LcOieCall(IDispatch *object, const LcAuMemberTable &table, const char *member);
    ~LcOieCall();
    LcOieCall(const LcOieCall &) = delete;
    LcOieCall &operator=(const LcOieCall &) = delete;

    LcOieCall &In(std::int32_t value);
    LcOieCall &InBool(VARIANT_BOOL value);
    // Borrowed: the caller keeps the text and the object. A VARIANT is
    // copied.
    LcOieCall &In(BSTR text);
    LcOieCall &In(IDispatch *object);
    LcOieCall &In(const VARIANT &value);

    LcOieCall &Out(std::int32_t *value);
    LcOieCall &Out(VARIANT_BOOL *value);
    LcOieCall &Out(BSTR *text);
    LcOieCall &Out(IDispatch **object);
    LcOieCall &Out(VARIANT *value);

    // The plug-in's answer; E_FAIL for a member the table does not have or a
    // call with more arguments than one call can carry. Whatever the plug-in
    // throws stops here: the answer is then DISP_E_EXCEPTION and Threw is
    // true, so no exception of a plug-in ever unwinds through the kernel.
    HRESULT Invoke(VARIANT *result = nullptr);
    bool Threw() const { return m_threw; }

private:
    static constexpr unsigned kMaxArgs = 8;
    VARIANT &Next();

    IDispatch *m_object;
    const LcAuMemberTable &m_table;
    const char *m_member;
    VARIANT m_args[kMaxArgs];
    unsigned m_count = 0;
    bool m_overflow = false;
    bool m_threw = false;
    unsigned m_owned = 0; // arguments the call copied and frees
};
