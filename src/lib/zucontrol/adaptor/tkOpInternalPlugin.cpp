/*
 * Lets a script read and set one kernel plug-in. Reading members go through Plugin(), which checks
 * the shared lock before looking at the kernel pointer; SetParameterData makes the same two checks
 * on a scoped write lock of its own. Failures are thrown as LcOcomErr inside Guard, except in
 * tkInit, which catches for itself. Script indexes start at 1 and kernel indexes at 0, so
 * CheckParameterIndex runs first and each kernel call then takes ndx - 1.
 */
#include "adaptor/tkOpInternalPlugin.h"

#include "convert/LcOcomValueConvert.h"
#include "plugindb/LcOpDB.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "value/LcOaData.h"

namespace
{

// SysAllocString gives null for null, so a missing text is swapped for an empty one and the caller
// gets an empty BSTR.
BSTR Wide(const unsigned short *text)
{
    return SysAllocString(text ? text : reinterpret_cast<const unsigned short *>(u""));
}

BSTR FromUtf8(const char *text)
{
    LcAuWideText wide = LcAuWiden(text ? text : "");
    return SysAllocStringLen(wide.data(), static_cast<unsigned>(wide.size()));
}

} // namespace

bool tkOpInternalPlugin::Make(LcOpPlugin *plugin, const LcOcomLockRef &lock, IDispatch **out)
{
    if (!out)
        return false;
    *out = nullptr;
    tkOpInternalPlugin *made = nullptr;
    if (CreateInstance(&made) != S_OK || !made)
        return false;
    made->Attach(plugin, lock, false);
    *out = static_cast<ItkOpInternalPlugin *>(made);
    return true;
}

HRESULT tkOpInternalPlugin::tkInit(std::int32_t tk_ptr, std::int32_t)
{
    try {
        // The cast to unsigned keeps the key's bits: a key that a script holds as -1 is looked up
        // as 4294967295.
        auto *plugin =
            static_cast<LcOpPlugin *>(FindObject(static_cast<std::uint32_t>(tk_ptr), kKernelType, false));
        // The pointer is only compared with the database's entries here, never followed. A key
        // that finds nothing leaves `held` false and ends in E_FAIL.
        bool held = false;
        for (int i = 0; plugin && i < LcOpDB::GetNumPlugins() && !held; ++i)
            held = LcOpDB::GetPlugin(i) == plugin;
        const LcOcomLockRef &permanent = GetLockRef().PermanentLockRef();
        if (!held || !permanent.GetLock())
            return E_FAIL;
        // A copy, so that the lock passed to Attach does not hang on a reference obtained through
        // this wrapper while it is being rebound.
        LcOcomLockRef keep(permanent);
        PreAttach(plugin);
        Attach(plugin, keep, false);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

LcOpPlugin *tkOpInternalPlugin::Plugin() const
{
    GetLockRef().Check(LcOcomLock::eCHECK_READ);
    if (!GetKernel())
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return GetKernel();
}

void tkOpInternalPlugin::CheckParameterIndex(LcOpPlugin *plugin, std::int32_t ndx)
{
    // With three parameters 1 to 3 pass, while 0 and 4 throw; with none, every index throws.
    if (ndx < 1 || ndx > plugin->GetNumParameters())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
}

HRESULT tkOpInternalPlugin::get_NumParameters(std::int32_t *result)
{
    return Guard([&] {
        *result = Plugin()->GetNumParameters();
        return S_OK;
    });
}

HRESULT tkOpInternalPlugin::GetParameterName(std::int32_t ndx, BSTR *result)
{
    return Guard([&] {
        LcOpPlugin *plugin = Plugin();
        CheckParameterIndex(plugin, ndx);
        // GetParameter returns the name and fills in the value by the same call; only the name is
        // wanted here.
        LcOaData unused;
        *result = Wide(plugin->GetParameter(ndx - 1, &unused));
        return S_OK;
    });
}

HRESULT tkOpInternalPlugin::GetParameterId(std::int32_t ndx, BSTR *result)
{
    return Guard([&] {
        LcOpPlugin *plugin = Plugin();
        CheckParameterIndex(plugin, ndx);
        LcUStringBuffer id;
        plugin->GetParameterId(ndx - 1, &id);
        *result = FromUtf8(id.GetString());
        return S_OK;
    });
}

HRESULT tkOpInternalPlugin::GetParameterData(std::int32_t ndx, VARIANT *result)
{
    return Guard([&] {
        LcOpPlugin *plugin = Plugin();
        CheckParameterIndex(plugin, ndx);
        LcOaData value;
        plugin->GetParameter(ndx - 1, &value);
        // Converted into a local first, so a failed conversion leaves the caller's value
        // untouched.
        VARIANT converted;
        VariantInit(&converted);
        if (!DataToVariant(value, &converted)) {
            VariantClear(&converted);
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        }
        // Should the caller's value not clear, it stays as it was and the
        // member still succeeds.
        if (SUCCEEDED(VariantClear(result)))
            *result = converted;
        else
            VariantClear(&converted);
        return S_OK;
    });
}

HRESULT tkOpInternalPlugin::SetParameterData(std::int32_t ndx, VARIANT data, VARIANT_BOOL *result)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        write.Check(LcOcomLock::eCHECK_WRITE);
        if (!GetKernel())
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        LcOpPlugin *plugin = GetKernel();
        CheckParameterIndex(plugin, ndx);
        // The index is checked before the value, so a call wrong in both reports the index. A
        // value that does not convert throws before SetParameter, leaving the parameter alone; a
        // refusal by the plug-in itself is S_OK with VARIANT_FALSE.
        LcOaData value;
        if (!VariantToData(data, &value))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        *result = plugin->SetParameter(ndx - 1, value) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkOpInternalPlugin::get_InternalObjectName(BSTR *result)
{
    return Guard([&] {
        *result = FromUtf8(Plugin()->GetName());
        return S_OK;
    });
}

HRESULT tkOpInternalPlugin::get_InternalDisplayName(BSTR *result)
{
    return Guard([&] {
        LcUWideStringBuffer name;
        Plugin()->GetDisplayName(&name);
        *result = Wide(name.GetString());
        return S_OK;
    });
}
