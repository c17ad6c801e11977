// The state object's members over plug-ins: creating an automation plug-in,
// running an export plug-in on a file, and the options of any plug-in.
// Plug-ins are named by their internal name (UTF-8 of the BSTR); a name the
// kernel does not know fails with 500.
#include <new>
#include <string>

#include "attribute/tkOaProperty.h"
#include "convert/LcOcomValueConvert.h"
#include "kernelex/LcOpKernelEx.h"
#include "plugin/tkPluginBinding.h"
#include "state/tkOpState.h"
#include "value/LcOaData.h"

namespace
{
// Passes plug-in requests from automation clients to the kernel and brings option values back.
// Getters run inside Read and changes inside Write, and each of these fetches the kernel within
// the wrapped lambda; creation by ProgID runs in Guard and goes to the plug-in binding instead. A
// whole option set travels as a property vector: a getter fills a fresh one and wraps it for the
// caller, a setter unwraps the caller's object and passes its vector on. A single option travels
// as a VARIANT converted to or from LcOaData.
std::string Name(BSTR text)
{
    return LcAuNarrowBstr(text);
}

// A new vector filled by `fill`; error 500 when it fails.
template <class Fill>
LcOaPropertyVector *NewOptions(Fill &&fill)
{
    auto *options = new LcOaPropertyVector;
    // The vector belongs to this function until the fill succeeds, so a refused fill has to free
    // it before the throw.
    if (!fill(options)) {
        delete options;
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    }
    return options;
}
} // namespace

HRESULT tkOpState::CreatePlugin(BSTR progid, std::int32_t *result)
{
    if (!result)
        return E_POINTER;
    *result = 0;
    return Guard([&]() -> HRESULT {
        std::string name;
        // A ProgID that cannot be converted is answered as an unregistered class; the binding is
        // not called and *result stays 0.
        if (!LcAuBstrToUtf8(progid, &name))
            return REGDB_E_CLASSNOTREG;
        return tkPluginBinding::CreatePluginByProgID(name.c_str(), result);
    });
}

HRESULT tkOpState::GetIOPluginOptions(BSTR internal_name, IDispatch **result)
{
    return Read([&]() -> HRESULT {
        LcOpKernelEx *kernel = GetKernelEx();
        LcOaPropertyVector *options = NewOptions([&](LcOaPropertyVector *out) {
            // This kernel call reports failure by a negative status, so 0 counts as success. The
            // call in get_PluginOptions reports success by a nonzero value, so the two tests
            // cannot be swapped.
            return kernel->GetExportPluginOptions(Name(internal_name).c_str(), out) >= 0;
        });
        *result = Standalone<tkOaPropertyVec>(options);
        return *result ? S_OK : E_FAIL;
    });
}

HRESULT tkOpState::DriveIOPlugin(BSTR internal_name, BSTR file_name, IDispatch *options, std::int32_t *result)
{
    return Write([&]() -> HRESULT {
        LcOpKernelEx *kernel = GetKernelEx();
        const LcOaPropertyVector *given = tkOaPropertyVec::Unwrap(options, true);
        // By COM convention a null BSTR means an empty string, so it becomes one here.
        const unsigned short empty[] = {0};
        LcUWideString file(file_name ? file_name : empty);
        // A failing export is told by its status, not as an error.
        *result =
            static_cast<std::int32_t>(kernel->ExecuteExportPlugin(Name(internal_name).c_str(), file, given));
        return S_OK;
    });
}

HRESULT tkOpState::put_PluginOptions(BSTR internal_name, IDispatch *value)
{
    return Write([&]() -> HRESULT {
        LcOpKernelEx *kernel = GetKernelEx();
        const LcOaPropertyVector *options = tkOaPropertyVec::Unwrap(value, true);
        if (!kernel->SetPluginGlobalOptions(Name(internal_name).c_str(), options))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}

HRESULT tkOpState::get_PluginOptions(BSTR internal_name, IDispatch **result)
{
    return Read([&]() -> HRESULT {
        LcOpKernelEx *kernel = GetKernelEx();
        LcOaPropertyVector *options = NewOptions([&](LcOaPropertyVector *out) {
            return kernel->GetPluginGlobalOptions(Name(internal_name).c_str(), out) != 0;
        });
        *result = Standalone<tkOaPropertyVec>(options);
        return *result ? S_OK : E_FAIL;
    });
}

HRESULT tkOpState::put_PluginOption(BSTR internal_name, BSTR option_name, VARIANT value)
{
    return Write([&]() -> HRESULT {
        LcOpKernelEx *kernel = GetKernelEx();
        LcOaData data;
        // Conversion comes first, so a VARIANT without a matching data value is refused before the
        // kernel's options are touched.
        if (!VariantToData(value, &data))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        if (!kernel->SetPluginGlobalOption(Name(internal_name).c_str(), Name(option_name).c_str(), &data))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}

HRESULT tkOpState::get_PluginOption(BSTR internal_name, BSTR option_name, VARIANT *result)
{
    return Read([&]() -> HRESULT {
        LcOpKernelEx *kernel = GetKernelEx();
        LcOaData data;
        if (!kernel->GetPluginGlobalOption(Name(internal_name).c_str(), Name(option_name).c_str(), &data))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        VariantInit(result);
        if (!DataToVariant(data, result))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        return S_OK;
    });
}
