// Text conversions and numbered resource strings of the desktop layer.
#include "text/LcOmWin32BasicString.h"

#include <atomic>
#include <vector>

#include "error/LcUComponent.h"
#include "resource/LcUResource.h"
#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmResourceModule.h"

namespace
{

LcUComponent s_component;
std::atomic<const LcOmResourceModule *> s_resource_module{nullptr};

} // namespace

void LcOmWin32SetGResourceHandle(const LcOmResourceModule *module)
{
    // Only the pointer is exchanged atomically; the module behind it is neither copied nor owned
    // here.
    s_resource_module.store(module);
}

const LcOmResourceModule *LcOmWin32GetGResourceHandle()
{
    return s_resource_module.load();
}

int LcOmWin32BasicString::Initialise()
{
    // The two dependencies start only when the component reports that this call has to start them,
    // strings first. Terminate stops them under the matching test and in reverse order.
    if (s_component.Initialise("LcOmWin32BasicString", nullptr)) {
        LcUString::Initialise();
        LcUResource::Initialise();
    }
    return s_component.IsInitialised();
}

int LcOmWin32BasicString::Terminate()
{
    if (s_component.Terminate()) {
        LcUResource::Terminate();
        LcUString::Terminate();
    }
    return s_component.IsInitialised();
}

int LcOmWin32BasicString::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOmWin32BasicString::GetComponent()
{
    return &s_component;
}

void LcOmWin32BasicString::SetFromTCHAR(LcUString *out, const char *text)
{
    if (out)
        out->SetString(text);
}

void LcOmWin32BasicString::SetFromTCHAR(LcUStringBuffer *out, const char *text)
{
    if (out)
        out->SetString(text);
}

void LcOmWin32BasicString::SetFromTCHAR(LcUWideString *out, const char *text)
{
    if (!out)
        return;
    // The conversion writes into a buffer object, so the result passes through a temporary. A null
    // text is handed on as null, not as the empty buffer, so null and empty stay distinct.
    LcUWideStringBuffer wide;
    LcUString::ExtractWideString(text, &wide);
    out->SetString(text ? wide.GetString() : nullptr);
}

void LcOmWin32BasicString::SetFromTCHAR(LcUWideStringBuffer *out, const char *text)
{
    if (!out)
        return;
    // Null is settled before the conversion, so out ends as a null string and not as an empty one.
    if (!text) {
        out->SetString(nullptr);
        return;
    }
    LcUString::ExtractWideString(text, out);
}

LcUString LcOmWin32BasicString::StringFromTCHAR(const char *text)
{
    return LcUString(text);
}

LcUWideString LcOmWin32BasicString::WideStringFromTCHAR(const char *text)
{
    LcUWideString out;
    SetFromTCHAR(&out, text);
    return out;
}

void LcOmWin32BasicString::UTF8FromTCHAR(LcUStringBuffer *out, const char *text)
{
    if (!out)
        return;
    LcUWideStringBuffer wide;
    SetFromTCHAR(&wide, text);
    LcUWideString::ExtractUTF8String(wide.GetString(), out);
}

int LcOmWin32BasicString::CopyResString(const LcOmResourceModule *module, unsigned id, unsigned short *buffer,
                                        int capacity)
{
    if (!buffer || capacity < 1)
        return 0;
    // The terminator is written before the lookup, so an absent module or string still leaves the
    // caller a valid empty text.
    buffer[0] = 0;
    const unsigned short *text = module ? module->FindString(id) : nullptr;
    if (!text)
        return 0;
    int n = 0;
    // One unit is held back for the terminator: a capacity of 50 takes at most 49 units, and a
    // capacity of 1 takes none.
    while (n < capacity - 1 && text[n]) {
        buffer[n] = text[n];
        ++n;
    }
    buffer[n] = 0;
    return n;
}

int LcOmWin32BasicString::LoadResString(unsigned id, LcUWideStringBuffer *out)
{
    return LoadResString(LcOmWin32GetGResourceHandle(), id, out);
}

int LcOmWin32BasicString::LoadResString(const LcOmResourceModule *module, unsigned id,
                                        LcUWideStringBuffer *out)
{
    if (!out)
        return 0;
    std::vector<unsigned short> buffer;
    int capacity = kLoadStep;
    int length = 0;
    for (;;) {
        // Each round copies the string again from its start into a cleared, larger buffer. A
        // string of 120 units gives 49 of 50, then 99 of 100, then 120 of 150, which is below 149
        // and ends the loop. A string of exactly 49 units needs a second round, because its first
        // copy looks the same as a cut one.
        buffer.assign(size_t(capacity), 0);
        length = CopyResString(module, id, buffer.data(), capacity);
        // A copy that fills the buffer may have been cut short.
        if (length < capacity - 1)
            break;
        capacity += kLoadStep;
    }
    // An absent string arrives here with length 0 after the first round, which sets out to an
    // empty text.
    out->SetString(buffer.data(), length);
    return length;
}
