// Feeds arbitrary input to the two readers of rule lists, the rules file
// and the XML form: each must read or refuse the input without a crash, a
// hang or a leak. The input's layout is TkRulesFuzz.h's.
#include <cstddef>
#include <cstdint>

#include "TkRulesFuzz.h"
#include "document/LcXLibrary.h"
#include "rule/LcOpRulePlugin.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

namespace
{

int Start()
{
    TkFuzzStartQuiet();
    LcXLibrary::Initialise();
    LcOpRulePlugin::Initialise();
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    TkRulesFuzzRead(data, size);
    return 0;
}
