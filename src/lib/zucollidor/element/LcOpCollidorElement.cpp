/*
 * Saves a document's interference tests as one chunk and loads them again. The chunk is a magic
 * number, a version, a count and then each test's own contents; WriteContents and ReadTests must
 * agree on that order. ReadContents turns a failed read into a warning and an empty list, so a bad
 * chunk does not stop the document from loading.
 */
#include "element/LcOpCollidorElement.h"

#include "action/LcOpModelAction.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"

namespace
{

// Names this class as the source of the warnings it posts, and guards Initialise and Terminate.
LcUComponent s_component;

// A document claiming more tests than this is damaged.
constexpr std::uint32_t kMaxTests = 1u << 20;

} // namespace

const unsigned short *LcOpCollidorElement::ClassUserName()
{
    // Static, so the returned pointer stays valid after the call.
    static constexpr LcUWideLiteral kUserName(u"Interference tests");
    return kUserName;
}

LcOpCollidorElement::~LcOpCollidorElement() = default;

void LcOpCollidorElement::CopyFrom(const LcOpElement *other)
{
    // The type is compared before the cast; a null, identical or differently typed source leaves
    // the tests as they are.
    if (other && other != this && other->GetTypeData() == GetTypeData())
        m_tests = static_cast<const LcOpCollidorElement *>(other)->m_tests;
}

void LcOpCollidorElement::WriteContents(LcOpElementWriteContext *context, void *) const
{
    LcUWriteStream *stream = context->GetStream();
    stream->WriteNat32(kMagic);
    stream->WriteNat32(kVersion);
    stream->WriteNat32((unsigned)m_tests.Size());
    for (int i = 0; i < m_tests.Size(); ++i)
        m_tests[i]->WriteContents(stream);
}

// Returns 1 with all tests read, or 0 with the list empty and why set to a fixed text. On success
// why is not touched.
int LcOpCollidorElement::ReadTests(LcUReadStream *stream, LcUOwnPtrVector<LcOcdCollidorTest> *tests,
                                   const char **why)
{
    tests->Clear();
    const std::uint32_t magic = stream->ReadNat32();
    const std::uint32_t version = stream->ReadNat32();
    // Checked before either value is used, so a truncated stream is reported as such and not as a
    // wrong magic number.
    if (stream->IsError()) {
        *why = "cut short";
        return 0;
    }
    if (magic != kMagic) {
        *why = "not an interference-test chunk";
        return 0;
    }
    if (version == 0 || version > kVersion) {
        *why = "written by a newer version";
        return 0;
    }
    const std::uint32_t count = stream->ReadNat32();
    // The limit is 1048576 and is applied before any test is allocated, so a damaged count cannot
    // drive the loop.
    if (stream->IsError() || count > kMaxTests) {
        *why = stream->IsError() ? "cut short" : "too many tests";
        return 0;
    }
    // A test is made only once the one before it read cleanly.
    for (std::uint32_t i = 0; i < count; ++i) {
        auto *test = new LcOcdCollidorTest;
        // The checks run left to right, so a test joins the list only after a clean read. Until
        // PushBackOwn succeeds this function owns the test and must delete it.
        if (!test->ReadContents(stream, 0) || stream->IsError() || !tests->PushBackOwn(test)) {
            delete test;
            // Drops the tests read so far as well: the caller gets all of them or none.
            tests->Clear();
            *why = stream->IsError() ? "cut short or damaged" : "a count beyond reason";
            return 0;
        }
    }
    return 1;
}

void LcOpCollidorElement::ReadContents(LcOpElementReadContext *context, void *)
{
    LcUReadStream *stream = context->GetStream();
    const char *why = "";
    if (ReadTests(stream, &m_tests, &why))
        return;
    // The chunk is skipped, not the document: the rest of this chunk's
    // stream is never read, and the document's other chunks have streams of
    // their own.
    stream->SetError(LcUStream::eNO_ERROR);
    LcUError::Post(LcUError::eWARNING, &s_component, "Skipping the interference tests of this document (%s)",
                   why);
}

void LcOpCollidorElement::UpdateModel(LcOpModelAction *action)
{
    for (int i = 0; i < m_tests.Size(); ++i)
        if (m_tests[i])
            m_tests[i]->UpdateModel(action);
}

// The services below are set up only when s_component.Initialise returns nonzero; an early return
// still reports success.
int LcOpCollidorElement::Initialise()
{
    if (!s_component.Initialise("LcOpCollidorElement", ""))
        return 1;
    LcUError::Initialise();
    LcOpElement::Initialise();
    LcOpElementT<LcOpCollidorElement>::Initialise();
    return 1;
}

int LcOpCollidorElement::Terminate()
{
    if (!s_component.Terminate())
        return 1;
    // Undoes Initialise in reverse order, so the element type goes before the base and the error
    // service it was set up after.
    LcOpElementT<LcOpCollidorElement>::Terminate();
    LcOpElement::Terminate();
    LcUError::Terminate();
    return 1;
}

LcUComponent *LcOpCollidorElement::GetComponent()
{
    return &s_component;
}
