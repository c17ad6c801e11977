// Feeds arbitrary bytes to the interference element's reader as a document
// carries its chunk, over a small model of boxes in two groups. The reader
// must take the chunk or leave the element empty, never crash; a chunk it
// takes must write again and read back to the same number of tests and
// results, every result link one of the model's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "TkdTestBoxes.h"
#include "document/LcOpTkdDocument.h"
#include "element/LcOpCollidorElement.h"
#include "error/LcUError.h"
#include "fuzz/TkCollidorElementStream.h"
#include "selection/LcOpSelection.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

namespace
{

// Made before the first input and freed at exit, so that the leak checks
// see neither its making nor its keeping as an input's.
LcOpTkdDocument *g_doc = nullptr;

void Stop()
{
    delete g_doc;
    g_doc = nullptr;
    LcOpCollidorElement::Terminate();
    LcOpSelection::Terminate();
    TkdEndBoxClasses();
}

int Results(const LcOpCollidorElement &element)
{
    int n = 0;
    for (int i = 0; i < element.GetTests().Size(); ++i)
        n += element.GetTests()[i]->m_results.Size();
    return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TkFuzzStartQuiet();
    TkdStartBoxClasses();
    LcOpSelection::Initialise();
    LcOpCollidorElement::Initialise();
    g_doc = new LcOpTkdDocument;
    if (TkdFillBoxes(g_doc, 3, 2) != 1)
        std::abort();
    std::atexit(Stop);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_doc)
        LLVMFuzzerInitialize(nullptr, nullptr);
    LcOaPartition *model = g_doc->GetPartition();
    LcOpCollidorElement element;
    if (!TkCollidorElementRead(data, size, model, &element) || element.GetTests().Size() == 0)
        return 0;
    const std::vector<unsigned char> again = TkCollidorElementWrite(element, model);
    if (again.empty())
        std::abort();
    LcOpCollidorElement back;
    if (!TkCollidorElementRead(again.data(), again.size(), model, &back) ||
        back.GetTests().Size() != element.GetTests().Size() || Results(back) != Results(element))
        std::abort();
    return 0;
}
