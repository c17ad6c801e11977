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

namespace
{

LcOpTkdDocument *Start()
{
    TkdStartBoxClasses();
    LcOpSelection::Initialise();
    LcOpCollidorElement::Initialise();
    auto *doc = new LcOpTkdDocument;
    if (TkdFillBoxes(doc, 3, 2) != 1)
        std::abort();
    return doc;
}

int Results(const LcOpCollidorElement &element)
{
    int n = 0;
    for (int i = 0; i < element.GetTests().Size(); ++i)
        n += element.GetTests()[i]->m_results.Size();
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static LcOpTkdDocument *doc = Start();
    LcOaPartition *model = doc->GetPartition();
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
