// The compression record of a stream for the data sets.
#include "vertex/ZuglStreamCompress.h"

#include "compress/ZuglStreamContext.h"
#include "node/ZuglDB.h"

const ZuglCompress &ZuglStreamCompress(LcUStream *stream)
{
    static const ZuglCompress s_plain;
    ZuglStreamContext *context = ZuglDB::GetStreamContext(stream);
    return context ? context->GetCompress() : s_plain;
}
