// Feeds arbitrary input to the readers of file sets and cached models'
// validity data: the scene set (its models, units and vectors at any
// document version), the validity record and one cross-reference. Each must
// read or refuse the input without a crash, a hang or a leak. The input's
// layout is TkSceneFuzz.h's.
#include <cstddef>
#include <cstdint>

#include "TkSceneFuzz.h"
#include "scene/LcOpScene.h"
#include "value/LcOaData.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

namespace
{

int Start()
{
    TkFuzzStartQuiet();
    LcOaData::Initialise();
    LcOpScene::Initialise();
    LcOpSceneSet::Initialise();
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    TkSceneFuzzRead(data, size);
    return 0;
}
