// Configuration shared by the write and read streams: options, format,
// filters, user data, the error state, the configuration line and the set-up
// and tear-down of the chain of filters and sink.
#include "stream/LcUStream.h"

#include <cstdarg>

#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamFilter.h"
#include "stream/LcUStreamFormat.h"
#include "stream/LcUStreamSink.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"

namespace
{
// Keeps the settings of a stream and runs the life cycle of its chain of filters and sink.
// Settings and user data belong to each stream, while the component and the table of taken user
// data slots are shared by all of them. InitChain begins the members and links them behind
// m_chain_head, and ClearChain undoes both. Failures go through Fail, which stores the error id in
// the stream and posts a message under the shared component.
LcUComponent s_stream_component;
// Marks which indices are taken, for all streams together. The pointers themselves are in each
// stream's m_user_data, so one registered index can be used on every stream.
int s_user_data_taken[LcUStream::eNUM_USER_DATA];
} // namespace

LcUStream::LcUStream(LcUStreamSink *sink) : m_sink(sink) {}

LcUStream::~LcUStream() = default;

int LcUStream::Initialise()
{
    if (s_stream_component.Initialise("LcUStream", "LcUStream.cpp")) {
        // The other components are started only when the component's own Initialise returns
        // non-zero, and Terminate ends them in reverse order under the matching condition.
        LcUError::Initialise();
        LcUString::Initialise();
        LcUStreamSink::Initialise();
        for (int &taken : s_user_data_taken)
            taken = 0;
    }
    return 1;
}

int LcUStream::Terminate()
{
    if (s_stream_component.Terminate()) {
        LcUStreamSink::Terminate();
        LcUString::Terminate();
        LcUError::Terminate();
    }
    return 1;
}

int LcUStream::IsInitialised()
{
    return s_stream_component.IsInitialised();
}

int LcUStream::RegisterUserData()
{
    for (int i = 0; i < eNUM_USER_DATA; ++i) {
        if (!s_user_data_taken[i]) {
            s_user_data_taken[i] = 1;
            return i;
        }
    }
    return -1;
}

void LcUStream::UnregisterUserData(int index)
{
    // This frees the index only. Pointers stored under it stay in the streams and are visible to
    // whoever registers the same index next.
    if (index >= 0 && index < eNUM_USER_DATA)
        s_user_data_taken[index] = 0;
}

void LcUStream::SetFormat(const LcUStreamFormat *format)
{
    // Name and version are copied from the format, so a name or version set separately before this
    // call is overwritten. GetConfig writes the stored name, not the one the format reports.
    m_format = format;
    m_format_name = format ? format->GetName() : nullptr;
    m_format_version = format ? format->GetVersion() : 0;
}

void LcUStream::PopActiveFilter()
{
    if (!m_active_filters.empty())
        m_active_filters.pop_back();
}

void LcUStream::SetActiveFilter(int index, LcUStreamFilter *filter)
{
    if (index >= 0 && index < GetNumActiveFilters())
        m_active_filters[(size_t)index] = filter;
}

LcUStreamFilter *LcUStream::GetActiveFilter(int index) const
{
    return index >= 0 && index < GetNumActiveFilters() ? m_active_filters[(size_t)index] : nullptr;
}

void LcUStream::SetUserData(int index, void *data)
{
    if (index >= 0 && index < eNUM_USER_DATA)
        m_user_data[index] = data;
}

void *LcUStream::GetUserData(int index) const
{
    return index >= 0 && index < eNUM_USER_DATA ? m_user_data[index] : nullptr;
}

// Writes the options in the order ReadConfigLine expects, so the two must change together. An
// ASCII stream with the other defaults, no format and no filters gives "#LcUStream-V1.1 ascii
// double release utf8 linull" and a line feed.
LcUString LcUStream::GetConfig() const
{
    LcUStringBuffer line;
    line.SetString("#LcUStream-V1.1 ");
    line.Append(m_ascii ? "ascii " : "binary ");
    line.Append(m_double ? "double " : "single ");
    line.Append(m_debug ? "debug " : "release ");
    if (m_wide_string_encoding == eUTF8)
        line.Append("utf8 ");
    else if (m_wide_string_encoding == eMULTI)
        line.Append("C ");
    line.Append(m_format_name ? m_format_name : "linull");
    for (LcUStreamFilter *filter : m_active_filters) {
        line.Append(" ");
        line.Append(filter ? filter->GetName() : "");
    }
    line.Append("\n");
    return LcUString(line.GetString());
}

void LcUStream::CopyConfig(const LcUStream &other)
{
    // Copying a stream onto itself would change nothing, so it returns at once.
    if (this == &other)
        return;
    m_format = other.m_format;
    m_format_name = other.m_format_name;
    m_format_version = other.m_format_version;
    // Only the pointers are copied, so both streams then refer to the same filter objects.
    m_active_filters = other.m_active_filters;
    m_ascii = other.m_ascii;
    m_double = other.m_double;
    m_debug = other.m_debug;
    m_wide_string_encoding = other.m_wide_string_encoding;
    for (int i = 0; i < eNUM_USER_DATA; ++i)
        m_user_data[i] = other.m_user_data[i];
}

void LcUStream::PostError(int severity, ErrorId id, const void *data, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    LcUError::PostV(severity, &s_stream_component, (int)id, data, format, args);
    va_end(args);
}

void LcUStream::Fail(ErrorId id, const void *data, const char *message)
{
    // The id is recorded even when there is no message to post. A later failure replaces an
    // earlier one, so GetError gives the most recent.
    m_error = id;
    // Passing the text through "%s" keeps a percent sign in it from being read as a conversion.
    if (message)
        PostError(id == eWRITE_FLUSH_FAILED ? LcUError::eWARNING : LcUError::eDEBUG, id, data, "%s", message);
}

// The casts take this object to be a write stream when writing is set and a read stream otherwise,
// so the flag must match the real class.
int LcUStream::InitChain(int writing, int withSink)
{
    m_chain_head = nullptr;
    int count = GetNumActiveFilters();
    for (int i = 0; i < count; ++i) {
        LcUStreamFilter *filter = m_active_filters[(size_t)i];
        int ok = filter && (writing ? filter->WriteBegin(static_cast<const LcUWriteStream *>(this))
                                    : filter->ReadBegin(static_cast<const LcUReadStream *>(this)));
        if (!ok) {
            Fail(writing ? eWRITE_BEGIN_FAILED : eREAD_BEGIN_FAILED, filter,
                 writing ? "WriteBegin failed" : "ReadBegin failed");
            // Only the filters before the failed one have begun, so only these are ended. If the
            // third filter fails, i is 2 and filters 0 and 1 are ended.
            for (int j = 0; j < i; ++j)
                writing ? m_active_filters[(size_t)j]->WriteEnd() : m_active_filters[(size_t)j]->ReadEnd();
            return 0;
        }
    }
    if (withSink) {
        int ok = m_sink && (writing ? m_sink->WriteBegin(static_cast<const LcUWriteStream *>(this))
                                    : m_sink->ReadBegin(static_cast<const LcUReadStream *>(this)));
        if (!ok) {
            Fail(writing ? eWRITE_BEGIN_FAILED : eREAD_BEGIN_FAILED, m_sink,
                 writing ? "WriteBegin failed" : "ReadBegin failed");
            for (int j = 0; j < count; ++j)
                writing ? m_active_filters[(size_t)j]->WriteEnd() : m_active_filters[(size_t)j]->ReadEnd();
            return 0;
        }
    }
    // Linking waits until every begin has succeeded, so a failed set-up leaves no links behind.
    // With two filters the first passes to the second and the second to m_sink, which is linked
    // even when withSink is 0.
    for (int i = 0; i < count; ++i)
        m_active_filters[(size_t)i]->SetSink(
            i + 1 < count ? static_cast<LcUStreamSink *>(m_active_filters[(size_t)i + 1]) : m_sink);
    // Without filters the sink itself is the head, so data goes straight to it.
    m_chain_head = count > 0 ? static_cast<LcUStreamSink *>(m_active_filters[0]) : m_sink;
    return 1;
}

int LcUStream::ClearChain(int writing, int withSink)
{
    int ok = 1;
    // All links are removed before the first end call, so no filter still has a successor set here
    // while it or another is being ended.
    for (LcUStreamFilter *filter : m_active_filters)
        if (filter)
            filter->SetSink(nullptr);
    m_chain_head = nullptr;
    for (LcUStreamFilter *filter : m_active_filters) {
        if (filter && !(writing ? filter->WriteEnd() : filter->ReadEnd())) {
            Fail(writing ? eWRITE_END_FAILED : eREAD_END_FAILED, filter,
                 writing ? "WriteEnd failed" : "ReadEnd failed");
            // A failed end does not stop the loop: the remaining filters and the sink must still
            // be ended, and the result only remembers that something failed.
            ok = 0;
        }
    }
    if (withSink && m_sink && !(writing ? m_sink->WriteEnd() : m_sink->ReadEnd())) {
        Fail(writing ? eWRITE_END_FAILED : eREAD_END_FAILED, m_sink,
             writing ? "WriteEnd failed" : "ReadEnd failed");
        ok = 0;
    }
    return ok;
}
