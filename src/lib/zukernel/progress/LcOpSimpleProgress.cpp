/*
 * Maps the fractions of nested operations onto one overall fraction by means of a stack of
 * entries. StartProgress pushes the outermost entry, BeginSubOp and EndSubOp push and pop those
 * inside it, and EndProgress pops the outermost one. Between them Progress moves m_overall within
 * the innermost entry. m_canceled latches: once set, Progress reports nothing more until
 * StartProgress opens a new outermost operation or ClearCanceled is called.
 */
#include "progress/LcOpSimpleProgress.h"

#include "error/LcUError.h"
#include "paging/LcUPage.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// A wide text in the log's multibyte form ("" for none).
const char *ToLog(const unsigned short *text, LcUStringBuffer *buffer)
{
    if (!text || !LcUWideString::ExtractMultiString(text, buffer) || buffer->IsNull())
        return "";
    return buffer->GetString();
}

} // namespace

LcOpSimpleProgress::~LcOpSimpleProgress()
{
    while (m_innermost)
        Pop();
}

void LcOpSimpleProgress::Push(const unsigned short *message, double start, double span)
{
    Entry *entry = new Entry{m_innermost, LcUWideString(message), start, span, 0.0};
    m_innermost = entry;
}

void LcOpSimpleProgress::Pop()
{
    Entry *entry = m_innermost;
    m_innermost = entry->m_outer;
    delete entry;
}

int LcOpSimpleProgress::Update(double overall, double fraction)
{
    // UpdateProgress comes first, so the display is refreshed even when memory has run out.
    if (UpdateProgress(overall, fraction) && !LcUPage::IsOutOfMemory())
        return 1;
    m_canceled = 1;
    return 0;
}

double LcOpSimpleProgress::GetCurrentStart() const
{
    return m_innermost ? m_innermost->m_start : 0.0;
}

double LcOpSimpleProgress::GetCurrentSpan() const
{
    return m_innermost ? m_innermost->m_span : 0.0;
}

void LcOpSimpleProgress::StartProgress(const unsigned short *message)
{
    m_working_filename = LcUWideString();
    // Inside an open operation this only nests: weight 1.0 claims all that is left, a cancelled
    // state is not cleared and the clock is not restarted.
    if (m_innermost) {
        BeginSubOp(1.0, message);
        return;
    }
    m_start_time.MakeTimeOfDay();
    m_overall = 0.0;
    LcUStringBuffer log;
    LcUError::Log("Progress Start: %s\n", ToLog(message, &log));
    Push(message, 0.0, 1.0);
    Message(message);
    m_canceled = 0;
    // Memory that ran out before this operation (a page-out while idle, an
    // allocation of another task) whose report nobody took is no reason to
    // cancel it: the pager starts the operation's account afresh, and a
    // shortage that lasts latches again while the operation runs.
    LcUPage::ClearOutOfMemory();
    Update(0.0, 0.0);
}

int LcOpSimpleProgress::Progress(double x)
{
    if (m_canceled)
        return 0;
    // With no operation open there is no range to map onto, so the call just says go on.
    if (!m_innermost)
        return 1;
    // Anything not at least 0 (NaN included) counts as 0.
    if (!(x >= 0.0))
        x = 0.0;
    else if (x > 1.0)
        x = 1.0;
    m_overall = m_innermost->m_start + x * m_innermost->m_span;
    m_innermost->m_done = x;
    if (UpdateProgress(m_overall, x) && !LcUPage::IsOutOfMemory()) {
        m_canceled = 0;
        return 1;
    }
    m_canceled = 1;
    return 0;
}

int LcOpSimpleProgress::BeginSubOp(double f, const unsigned short *message)
{
    if (!m_innermost)
        return !m_canceled;
    if (!message)
        message = m_innermost->m_message.GetString();
    // The fraction weighs what is left of the entry, not its whole span: at 0.5 in the range 0 to
    // 1, f = 0.5 gives the child 0.5 to 0.75. The entry is pushed even when cancelled, so that the
    // matching EndSubOp pops the right one.
    double left = m_innermost->m_start + m_innermost->m_span - m_overall;
    Push(message, m_overall, f * left);
    if (!m_canceled) {
        LcUStringBuffer log;
        LcUError::Log("Progress BeginSubOp: (%g) %s\n", m_overall, ToLog(message, &log));
        Message(message);
        Update(m_overall, 0.0);
    }
    return !m_canceled;
}

int LcOpSimpleProgress::EndSubOp(int completed)
{
    // The outermost entry is left for EndProgress, so a surplus EndSubOp cannot close the whole
    // operation.
    if (!m_innermost || !m_innermost->m_outer)
        return !m_canceled;
    // A child that did not complete gives its range back: the whole returns to where the child
    // began.
    m_overall = m_innermost->m_start + (completed ? m_innermost->m_span : 0.0);
    Pop();
    if (!m_canceled) {
        Entry *entry = m_innermost;
        if (completed) {
            double e = entry->m_start + entry->m_span;
            double d = entry->m_done;
            if (d < 1.0) {
                // Solves b + d * (e - b) = m_overall for a new start b. With d = 0.5, e = 1 and
                // the whole at 0.75, b is 0.5, so a repeated Progress(0.5) yields 0.75 again. The
                // test on d avoids dividing by zero, and the strict bounds keep the span above 0.
                double b = (m_overall - d * e) / (1.0 - d);
                if (entry->m_start < b && b < e) {
                    entry->m_start = b;
                    entry->m_span = e - b;
                }
            }
        }
        LcUError::Log("Progress EndSubOp: (%g)\n", m_overall);
        Message(entry->m_message.GetString());
        Update(m_overall, entry->m_done);
    }
    return !m_canceled;
}

double LcOpSimpleProgress::EndProgress()
{
    if (!m_innermost)
        return 0.0;
    if (m_innermost->m_outer) {
        EndSubOp(1);
        return 0.0;
    }
    double seconds = LcUTime::GetTimeOfDay() - m_start_time;
    LcUError::Log("Progress End: Took %g seconds\n", seconds);
    Pop();
    return seconds;
}

void LcOpSimpleProgress::GetCurrentProgressMessage(LcUWideStringBuffer *out) const
{
    if (out)
        out->SetString(m_innermost ? m_innermost->m_message.GetString() : nullptr);
}

int LcOpSimpleProgress::ProgressPublished(const LcOaPublishAttribute *, LcUWideStringBuffer *password)
{
    if (!password)
        return 1;
    LcUWideStringBuffer text;
    GetPasswordText(&text);
    ReportError(0, text.GetString(), 1);
    // Cancels whatever ReportError answered, so later Progress calls answer 0 as well.
    m_canceled = 1;
    return 0;
}

int LcOpSimpleProgress::ProgressError(int code, const unsigned short *message, int flag)
{
    LcUStringBuffer log;
    LcUError::Log("Progress Error: (%d) %s\n", code, ToLog(message, &log));
    if (!ReportError(code, message, flag))
        m_canceled = 1;
    return !m_canceled;
}

void LcOpSimpleProgress::Message(const unsigned short *) {}

int LcOpSimpleProgress::ReportError(int, const unsigned short *, int)
{
    return 0;
}
