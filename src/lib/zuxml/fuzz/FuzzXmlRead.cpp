// Fuzz target: any bytes as an XML document, read with the descriptions of a
// record that binds every kind of value. The reader must refuse or accept
// each input cleanly, never crash, hang or leak.

#include <cstddef>
#include <cstdint>

#include "document/LcXLibrary.h"
#include "document/LcXReader.h"
#include "error/LcUError.h"
#include "../tests/document/XMLTestRecord.h"

namespace
{

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = [] {
        LcUError::Initialise();
        LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
        LcUError::SetConsoleEnable(0);
        LcXLibrary::Initialise();
        return 1;
    }();
    (void)started;

    LcXReader reader;
    reader.SetMaxSize(1 << 20);
    if (reader.ReadMemory(reinterpret_cast<const char *>(data), size)) {
        XMLTestRecord record;
        record.SerialiseXML(&reader);
    }
    return 0;
}
