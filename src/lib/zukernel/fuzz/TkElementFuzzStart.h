// Start-up shared by the fuzz targets that read review elements: the element
// classes a document's records name, which are the kernel's records, the
// test elements the seeds were written with and the standard elements. The
// process-wide start (malloc objects, every post taken) is the scene
// model's TkFuzzStartQuiet.
#pragma once

#include "../tests/TestElements.h"
#include "record/LcOpElementRecord.h"
#include "standard/LcOpStandardElements.h"
#include "watcher/LcOpStateWatcher.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

inline void TkFuzzStartElements()
{
    LcOpStateWatcher::Initialise();
    LcOpElementRecord::Initialise();
    TestViewElement::Initialise();
    TestCounterElement::Initialise();
    TestShadowElement::Initialise();
    TestListElement::Initialise();
    TestSerialElement::Initialise();
    LcOpStandardElements::Initialise();
}
