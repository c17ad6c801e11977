// Feeds arbitrary input to the readers of the shadow and override elements:
// node overrides, moved items and overridden appearances applied to a small
// model, hyperlink and property overrides, their undo deltas, the model
// placement delta, and element records of the shadows. Each must read or
// refuse the input without a crash, a hang or a leak. The input's layout
// is TkOverrideFuzz.h's.
#include <cstddef>
#include <cstdint>

#include "TkOverrideFuzz.h"
#include "hyperlink/LcOaURLAttribute.h"
#include "shadow/LcOpShadowElements.h"
#include "watcher/LcOpStateWatcher.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

namespace
{

// The model's meshes, made once: every input reads against the same boxes.
const shadowtest::BoxResults *s_boxes = nullptr;

int Start()
{
    TkFuzzStartQuiet();
    LcOpStateWatcher::Initialise();
    LcOpElementRecord::Initialise();
    LcOaURLAttribute::Initialise();
    LcOpShadowElements::Initialise();
    LcOpHyperlinksOverrideElement::Initialise();
    LcOpPropertyOverrideElement::Initialise();
    s_boxes = new shadowtest::BoxResults;
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    TkOverrideFuzzRead(data, size, s_boxes);
    return 0;
}
