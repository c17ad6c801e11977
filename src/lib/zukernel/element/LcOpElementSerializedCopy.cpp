/*
 * Turns an element into archive bytes and back. Capture writes through a temporary archive and
 * keeps the resulting blocks in the chain; Apply runs ReadChain over them, first on a trial
 * element and then on the real one. WriteContents and ReadContents move only the stored bytes and
 * never interpret them.
 */
#include "element/LcOpElementSerializedCopy.h"

#include "archive/LcOaArchive.h"
#include "element/LcOpElement.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "stream/LcUStreamBlockBuffer.h"

LcOpElementSerializedCopy::~LcOpElementSerializedCopy() = default;

void LcOpElementSerializedCopy::Capture(const LcOaPartition *partition, const LcOpElement *element)
{
    // Clearing first means that each early return below leaves the copy empty, not holding the
    // previous element.
    m_chain.Clear();
    if (!element)
        return;
    LcUStreamBlockBuffer buffer;
    LcOaArchive archive(&buffer);
    archive.SetAscii(0);
    archive.SetCompressed(0);
    // Being declared after the archive, the context is destroyed before it and so detaches from a
    // stream that still exists.
    LcOpElementWriteContext context(&archive, LcOpElementRWContext::eACTION_TKF, nullptr,
                                    const_cast<LcOaPartition *>(partition), nullptr);
    if (!archive.BeginWrite(0))
        return;
    element->WriteContents(&context, nullptr);
    if (!archive.EndWrite())
        return;
    // The blocks are taken only once EndWrite has succeeded, so a partly written element is never
    // kept.
    m_chain.TakeFrom(&buffer);
}

namespace
{

int ReadChain(const LcOpBlockChain &chain, LcOaPartition *partition, LcOpElement *element)
{
    LcUStreamBlockBuffer buffer;
    // The blocks are lent, not given away, which lets Apply read the same chain twice.
    chain.LendTo(&buffer);
    LcOaArchive archive(&buffer);
    LcOpElementReadContext context(archive.GetReadStream(), LcOpElementRWContext::eACTION_TKF, nullptr,
                                   partition, nullptr);
    if (!archive.BeginRead(0))
        return 0;
    element->ReadContents(&context, nullptr);
    int ok = !archive.GetReadStream()->IsError();
    // EndRead stands first in the condition so that it runs even after a stream error; with the
    // operands swapped, a failed read would skip it.
    return archive.EndRead(1) && ok;
}

} // namespace

int LcOpElementSerializedCopy::Apply(LcOaPartition *partition, LcOpElement *element) const
{
    if (!element)
        return 0;
    // Damaged bytes must not leave the element half read: they are read
    // into a fresh element of the class first.
    LcOpElement *trial = element->Clone();
    int ok = trial && ReadChain(m_chain, partition, trial);
    delete trial;
    // The real element is touched only after the trial read succeeded on the same bytes.
    return ok ? ReadChain(m_chain, partition, element) : 0;
}

void LcOpElementSerializedCopy::WriteContents(LcOpElementWriteContext *context) const
{
    if (context && context->GetStream())
        m_chain.Write(context->GetStream());
}

void LcOpElementSerializedCopy::ReadContents(LcOpElementReadContext *context)
{
    m_chain.Clear();
    if (context && context->GetStream())
        m_chain.Read(context->GetStream());
}

unsigned LcOpElementSerializedCopy::EstimateWriteSize(LcOpElementWriteContext *, void *) const
{
    return m_chain.GetSize();
}
