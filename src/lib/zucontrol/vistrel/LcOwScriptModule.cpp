#include "vistrel/LcOwScriptModule.h"

#include <dlfcn.h>

#include <atomic>

#include "error/LcOcomErr.h"

namespace
{

constexpr const char *kModuleFile = "libzurender.so";
constexpr const char *kTableName = "ZurenderScriptCalls";

std::atomic<const LcOwScriptCalls *> s_calls{nullptr};

} // namespace

const LcOwScriptCalls *LcOwScriptModule::Calls()
{
    if (const LcOwScriptCalls *known = s_calls.load())
        return known;
    // Only a module already mapped (RTLD_NOLOAD): the control never maps
    // code itself. Modules stay mapped for the life of the process, so the
    // handle is kept.
    void *module = dlopen(kModuleFile, RTLD_NOW | RTLD_NOLOAD);
    if (!module)
        return nullptr;
    auto table = reinterpret_cast<const LcOwScriptCalls *(*)()>(dlsym(module, kTableName));
    const LcOwScriptCalls *calls = table ? table() : nullptr;
    if (!calls || calls->size != sizeof(LcOwScriptCalls))
        return nullptr;
    s_calls.store(calls);
    return calls;
}

const LcOwScriptCalls &LcOwScriptModule::Require()
{
    const LcOwScriptCalls *calls = Calls();
    if (!calls)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return *calls;
}
