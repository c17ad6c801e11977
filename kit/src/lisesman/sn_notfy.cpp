// Session notifications and the session trace.
#include "sn_notfy.h"
#include "sn_vars.h"

#include <cstdarg>
#include <cstdio>

namespace
{

RlSessionTraceSink g_traceSink = nullptr;

} // namespace

void RlSessionTraceSetSink(RlSessionTraceSink sink)
{
    g_traceSink = sink;
}

LtStatus RlSessionTrace(void *, const char *format, ...)
{
    if (!g_traceSink || !format)
        return 0;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    g_traceSink(text);
    return 0;
}

LtStatus RlSessionNotifyInitialise()
{
    return 0;
}

LtStatus RlSessionNotifyPurge()
{
    return 0;
}

LtStatus RlSessionNotifyTerminate()
{
    return 0;
}

LtStatus RlSessionNotifyHookProgress()
{
    return 0;
}

LtStatus RlSessionSetMessageHandler(void *, LtFunc handler)
{
    if (g_snState)
        g_snState->messageHandler = handler;
    return 0;
}

LtFunc RlSessionGetMessageHandler(void *)
{
    return g_snState ? g_snState->messageHandler : nullptr;
}

int RlSessionNotifyDispatch(void *session, LtNat32 kind, LtNat32 number, LtData *response,
                            const LtData *arguments, LtNat32 count)
{
    auto handler = reinterpret_cast<RlMessageHandler>(RlSessionGetMessageHandler(nullptr));
    if (!handler || (kind & 0x2000000))
        return 0;
    if (response)
        response->type = 0;
    return handler(session, kind & 0xFFFFFF, number, nullptr, response, arguments, count);
}
