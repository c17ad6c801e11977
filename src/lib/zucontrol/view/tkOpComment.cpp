/*
 * Creates comments and exposes their body, user and date. CreateStandalone gets the value from
 * NewComment and hands it to a fresh wrapper as its owner. Strings pass through Text in both
 * directions, so a null one becomes the empty text. Dates are converted between VARIANT and
 * time_t, and a failed conversion becomes an error thrown inside Guard.
 */
#include "view/tkOpComment.h"

#include <ctime>

#include "convert/LcOcomValueConvert.h"
#include "kernel/LcOpKernel.h"

namespace
{
const unsigned short kEmpty[] = {0};

// A BSTR as the kernel's text: a null BSTR is the empty text.
const unsigned short *Text(const unsigned short *value)
{
    return value ? value : kEmpty;
}
} // namespace

LcOpComment *tkOpComment::NewComment(LcOpState *state)
{
    auto *kernel = dynamic_cast<LcOpKernel *>(state);
    // The id is drawn before the allocation, so it is used up even when the allocation then fails.
    std::uint64_t id = kernel ? kernel->GetNextCommentId(1) : 0;
    return new (std::nothrow) LcOpComment(id);
}

HRESULT tkOpComment::CreateStandalone(LcOpState *state, const LcOcomLockRef &permanent, tkOpComment **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    LcOpComment *value = NewComment(state);
    if (!value)
        return E_OUTOFMEMORY;
    HRESULT hr = CreateInstance(out);
    if (hr != S_OK) {
        // The wrapper does not own the value before Attach, so it would leak if it were not freed
        // here.
        delete value;
        return hr;
    }
    (*out)->Attach(value, permanent, true);
    return S_OK;
}

HRESULT tkOpComment::put_Body(BSTR value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write)->SetBody(Text(value));
        return S_OK;
    });
}

HRESULT tkOpComment::get_Body(BSTR *result)
{
    return Guard([&] {
        // A null body must go through Text, because SysAllocString answers null for null instead
        // of an allocated empty string.
        const unsigned short *body = ReadKernel()->GetBody();
        *result = SysAllocString(Text(body));
        return S_OK;
    });
}

HRESULT tkOpComment::put_User(BSTR value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write)->SetUser(Text(value));
        return S_OK;
    });
}

HRESULT tkOpComment::get_User(BSTR *result)
{
    return Guard([&] {
        const unsigned short *user = ReadKernel()->GetUser();
        *result = SysAllocString(Text(user));
        return S_OK;
    });
}

HRESULT tkOpComment::put_Date(VARIANT value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpComment *comment = WriteKernel(write);
        std::time_t time = 0;
        // Converted before SetTime, so a rejected value leaves the stored time untouched.
        if (!VariantDateToTime(value, &time))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        comment->SetTime(static_cast<long>(time));
        return S_OK;
    });
}

HRESULT tkOpComment::get_Date(VARIANT *result)
{
    return Guard([&] {
        std::time_t time = static_cast<std::time_t>(ReadKernel()->GetTime());
        VariantInit(result);
        if (!TimeToVariantDate(&time, result))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}
