// tkPluginsColl: the extension objects of the running system as scripts
// list them, filled once when the state object hands the list out: outside
// the embeddable control the review's interference element first (when the
// interference modules are there), then one object per plug-in of the
// kernel's plug-in database, in database order.
// An automation plug-in is listed as its own automation object, a user
// selection-tree plug-in as its tree plug-in wrapper and every other
// plug-in as an internal plug-in wrapper; the wrappers share the list's
// lock, the state's writable lock of the moment, so a new document ends
// them (513). The list is read-only in content: every editing member
// answers 506.
#pragma once

#include "ItkPluginsColl.h"
#include "collection/tkCollImpl.h"

class LcOpState;

class tkPluginsColl : public tkCollImpl<tkPluginsColl, ItkPluginsColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkPluginsCollTable; }

    // A new list over `state` under `lock`, filled at once; the result is
    // the fill's (E_FAIL when an item cannot be made).
    static HRESULT Make(LcOpState *state, const LcOcomLockRef &lock, IDispatch **result);

protected:
    HRESULT FillItems() override;
};
