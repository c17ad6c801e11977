/*
 * Sets up a chunk stream for reading scene documents and turns chunk names into chunk readers. The
 * constructor puts the format, the filter and both contexts into the configuration stream; filter
 * and contexts are members, so the destructor deletes the chunks before they go. A name for which
 * CreateElementChunk returns null stays unclaimed, and ReportUnknownChunks later logs it unless it
 * is tolerated. ReadChunkWithProgress moves a running position on, measured against a total that
 * the reader sets beforehand.
 */
#include "document/LcOpTkdReadStream.h"

#include <sys/resource.h>

#include <atomic>
#include <cstring>

#include "document/LcOpTkdElementReadChunk.h"
#include "document/LcOpTkdScenePropsReadChunk.h"
#include "document/LcOpTkdScenePropsWriteChunk.h"
#include "element/LcOpElement.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "object/LcOaBase.h"
#include "node/ZuglDB.h"
#include "scene/LcOpSceneProps.h"
#include "string/LcUStringBuffer.h"

namespace
{

LcUComponent s_component;
std::atomic<int> s_inflate_ahead{1};

const char *const kTolerated[] = {"LcChTaskTypeDefinitionsElement", "LcChAppearanceDefinitionsElement",
                                  "LcChDefaultStatusElement", "LcChGUISettingsElement"};
const char kCollidor[] = "LcOpCollidorElement";

// The names of unclaimed chunks are the file's bytes: printed through a %s
// only, and only the printable ASCII of them.
void AppendPrintable(LcUStringBuffer *out, const char *name)
{
    // A null name appends nothing. Bytes from 0x80 up fail one of the two tests whether char is
    // signed or not, so they become '?' just as a newline does.
    for (const char *p = name; p && *p; ++p) {
        char c = *p;
        out->Append((c >= 0x20 && c < 0x7F) ? c : '?');
    }
}

} // namespace

LcOpTkdReadStream::LcOpTkdReadStream(LcUChunkFile *file, LcOpSceneProps *props,
                                     LcOpElementRWContext::Action action)
    : LcUReadChunkStream(file), m_action(action), m_scene_props(props),
      m_filter(LcUZFilter::kDefaultBufferSize)
{
    // Paged is only the starting value: LcOpTkdReader::ReadDocument sets both contexts again, by
    // whether the file has a geometry chunk.
    m_gl_context.SetPaged(1);
    m_base_context.SetPaged(1);
    LcUReadStream *config = ConfigStream();
    const LcUStreamFormat *format = LcOaBase::GetStreamFormat();
    config->SetFormat(format);
    if (format)
        config->AddAvailableFormat(format);
    config->AddAvailableFilter(&m_filter);
    LcOaBase::SetBaseStreamContext(config, &m_base_context);
    ZuglDB::SetStreamContext(config, &m_gl_context);
    // A large chunk (the hierarchies, the fragments) is inflated on a
    // thread while it is parsed here. Not under a limit on the address
    // space, which the thread's stack would take from the model.
    rlimit limit;
    // A getrlimit that fails counts as a limit, so no thread is used then.
    if (s_inflate_ahead && getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY)
        SetReadThreads(1);
}

void LcOpTkdReadStream::SetInflateAhead(int on)
{
    s_inflate_ahead = on ? 1 : 0;
}

int LcOpTkdReadStream::GetInflateAhead()
{
    return s_inflate_ahead;
}

LcOpTkdReadStream::~LcOpTkdReadStream()
{
    // The chunks' streams hold the filter and the contexts.
    DeleteChunks();
    m_base_context.Clear();
    m_gl_context.Clear();
}

void LcOpTkdReadStream::SetRootPartition(LcOaPartition *root)
{
    // No reference is taken, so the caller keeps the partition alive while it is set. Member and
    // context change together and must stay equal.
    m_root = root;
    m_base_context.SetRootPartition(root);
}

LcUReadChunk *LcOpTkdReadStream::CreateChunk(const char *name)
{
    return CreateElementChunk(name);
}

LcUReadChunk *LcOpTkdReadStream::CreateElementChunk(const char *name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, LcOpTkdScenePropsWriteChunk::kName) == 0)
        return new LcOpTkdScenePropsReadChunk(this, m_scene_props);
    // The scene props chunk is matched before this test and so is claimed even without scene
    // props; element names are not.
    if (!m_scene_props)
        return nullptr;
    int index = LcOpElement::FindElement(name);
    if (index < 0)
        return nullptr;
    LcOpElement *element = m_scene_props->EditElements().RequireElement(index);
    if (!element) {
        LcUStringBuffer printable;
        AppendPrintable(&printable, name);
        LcUError::Post(LcUError::eERROR, &s_component, "Can't create element: %s", printable.GetString());
        return nullptr;
    }
    return new LcOpTkdElementReadChunk(this, name, element);
}

int LcOpTkdReadStream::IsToleratedUnknown(const char *name, std::uint64_t size)
{
    if (!name)
        return 0;
    for (const char *tolerated : kTolerated)
        if (std::strcmp(name, tolerated) == 0)
            return 1;
    // The bound is exclusive: 499 bytes go unreported, 500 are reported.
    return std::strcmp(name, kCollidor) == 0 && size < kCollidorReportSize;
}

int LcOpTkdReadStream::ReportUnknownChunks(LcUStringBuffer *text)
{
    int logged = 0;
    for (int i = 0; i < GetNumChunks(); ++i) {
        const LcUReadChunk *chunk = GetChunk(i);
        if (!chunk || !chunk->IsUnknown() ||
            IsToleratedUnknown(chunk->GetName().GetString(), chunk->GetSize()))
            continue;
        LcUStringBuffer name;
        AppendPrintable(&name, chunk->GetName().GetString());
        // The first reported name brings the heading and later ones a comma, so the line is built
        // piece by piece and ended after the loop, only if it was begun.
        const char *format = logged ? ", %s" : "Ignoring unknown chunks: %s";
        LcUError::Log(format, name.GetString() ? name.GetString() : "");
        if (text) {
            text->Append(logged ? ", " : "Ignoring unknown chunks: ");
            if (name.GetString())
                text->Append(name.GetString());
        }
        logged = 1;
    }
    if (logged) {
        LcUError::Log("\n");
        if (text)
            text->Append("\n");
    }
    return logged;
}

int LcOpTkdReadStream::ReadChunkWithProgress(int i, LcUProgress *progress)
{
    LcUReadChunk *chunk = GetChunk(i);
    if (!chunk)
        return 0;
    // With a total of 1000, a chunk of 250 bytes gets 0.25 and moves the position from 0.5 to
    // 0.75. A total of 0 gives every chunk a share of 0 instead of dividing. A failed read leaves
    // the position alone, so a repeat with another key covers the same range.
    double fraction = m_progress_total > 0.0 ? (double)chunk->GetSize() / m_progress_total : 0.0;
    int ok = ReadChunk(i, progress, m_progress_position, fraction);
    if (ok)
        m_progress_position += fraction;
    return ok;
}

int LcOpTkdReadStream::Initialise()
{
    // When the component answers 0, the modules below are left alone and the call still succeeds.
    // Terminate does the same and shuts them down in reverse order.
    if (!s_component.Initialise("LcOpQelStream", ""))
        return 1;
    LcUError::Initialise();
    LcOpElement::Initialise();
    return 1;
}

int LcOpTkdReadStream::Terminate()
{
    if (!s_component.Terminate())
        return 1;
    LcOpElement::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcOpTkdReadStream::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOpTkdReadStream::GetComponent()
{
    return &s_component;
}
