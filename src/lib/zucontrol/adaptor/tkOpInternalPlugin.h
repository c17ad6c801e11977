// tkOpInternalPlugin: a plug-in of the kernel's plug-in database as scripts
// see it in the state's plug-ins list: its internal and display names and its
// parameters (its options), which a script reads and sets by one-based
// index. The database owns the plug-in for the life of the process, so the
// wrapper never deletes it; tkInvalidate only forgets it, and a wrapper that
// holds none answers 500 once its lock check has passed.
//
// The wrapper shares the plug-ins list's lock (the state's writable lock of
// the moment): SetParameterData takes the scoped kernel lock and passes the
// write check there, and after a new scene every member answers 513. An
// index outside 1..NumParameters answers 507 before the plug-in is asked for
// anything else.
#pragma once

#include "ItkOpInternalPlugin.h"
#include "plugin/LcOpPlugin.h"
#include "wrapper/tkWrapper.h"

class tkOpInternalPlugin : public tkWrapper<tkOpInternalPlugin, ItkOpInternalPlugin, LcOpPlugin>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOpInternalPlugin";
    static constexpr const char *kKernelType = "LcOpPlugin";
    static constexpr bool kCopyable = false;
    static constexpr bool kNeverOwns = true;
    static void DeleteOwned(LcOpPlugin *) {}
    static const LcAuMemberTable &Table() { return kItkOpInternalPluginTable; }

    tkOpInternalPlugin() : tkWrapper(Table()) {}

    // A new wrapper of `plugin` under `lock`, not owned, handed out with one
    // reference; false when it cannot be made.
    static bool Make(LcOpPlugin *plugin, const LcOcomLockRef &lock, IDispatch **out);

    // Binds to the plug-in of a key another wrapper of a plug-in handed out,
    // under the state's permanent lock, not owned. The plug-ins list's
    // wrappers hold renewable locks, but a plug-in lives as long as the
    // plug-in database, so any live key of a plug-in that the database still
    // holds is accepted; every other key fails.
    HRESULT tkInit(std::int32_t tk_ptr, std::int32_t tk_lock) override;

    HRESULT get_NumParameters(std::int32_t *result) override;
    HRESULT GetParameterName(std::int32_t ndx, BSTR *result) override;
    HRESULT GetParameterId(std::int32_t ndx, BSTR *result) override;
    HRESULT GetParameterData(std::int32_t ndx, VARIANT *result) override;
    HRESULT SetParameterData(std::int32_t ndx, VARIANT data, VARIANT_BOOL *result) override;
    HRESULT get_InternalObjectName(BSTR *result) override;
    HRESULT get_InternalDisplayName(BSTR *result) override;

private:
    // The read prologue of this class: a valid lock, then a plug-in (500).
    LcOpPlugin *Plugin() const;
    // 507 unless 1 <= ndx <= the plug-in's parameter count.
    static void CheckParameterIndex(LcOpPlugin *plugin, std::int32_t ndx);
};
