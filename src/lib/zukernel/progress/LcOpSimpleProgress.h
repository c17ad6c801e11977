// LcOpSimpleProgress: the working progress report. It turns nested, weighted
// sub-operations into one overall fraction of the whole operation and leaves
// showing it to a subclass (UpdateProgress).
//
// Each open operation is an entry on a stack: the overall fraction where it
// begins (start), the part of the overall range it covers (span) and the
// last fraction reported within it (done). Progress(x) inside an entry puts
// the whole at start + x * span. A closing sub-operation re-bases its parent
// so that the parent's own fractions carry on from where the child left the
// whole, without a jump. Start, sub-operations, errors and the duration are
// written to the log.
#pragma once

#include "progress/LcOpProgress.h"
#include "time/LcUTime.h"

class LcOpSimpleProgress : public LcOpProgress
{
public:
    LcOpSimpleProgress() = default;
    ~LcOpSimpleProgress() override;
    LcOpSimpleProgress(const LcOpSimpleProgress &) = delete;
    LcOpSimpleProgress &operator=(const LcOpSimpleProgress &) = delete;

    int Progress(double fraction) override;
    int BeginSubOp(double fraction, const unsigned short *message) override;
    int EndSubOp(int completed) override;
    int WasCanceled() override { return m_canceled; }
    void Cancel() override { m_canceled = 1; }
    // Without a buffer 1; otherwise the password error is reported through
    // ReportError, the progress is cancelled and 0 is answered.
    int ProgressPublished(const LcOaPublishAttribute *attribute, LcUWideStringBuffer *password) override;
    int ProgressError(int code, const unsigned short *message, int flag) override;

    // Shows the state: the overall fraction and the fraction within the
    // innermost operation. Nonzero to go on, 0 to cancel.
    virtual int UpdateProgress(double overall, double fraction) = 0;

    // Opens the operation, or a sub-operation of weight 1 when one is open.
    void StartProgress(const unsigned short *message);
    // Closes the innermost operation; the seconds taken when it was the
    // outermost one, else 0.
    double EndProgress();
    void GetCurrentProgressMessage(LcUWideStringBuffer *out) const;
    int IsStarted() const { return m_innermost != nullptr; }
    int IsCanceled() const { return m_canceled; }
    void SetCanceled() { m_canceled = 1; }
    // A progress object kept from one operation to the next starts the
    // next one not cancelled.
    void ClearCanceled() { m_canceled = 0; }

    // For tests and subclasses: the position of the whole operation.
    double GetOverallFraction() const { return m_overall; }
    // The start and span of the innermost entry (0 and 0 when none).
    double GetCurrentStart() const;
    double GetCurrentSpan() const;

protected:
    // Told the current message (does nothing).
    virtual void Message(const unsigned short *message);
    // Reports an error to the user; 0 (the default) means "stop".
    virtual int ReportError(int code, const unsigned short *message, int flag);

private:
    struct Entry
    {
        Entry *m_outer;
        LcUWideString m_message;
        double m_start;
        double m_span;
        double m_done;
    };

    // UpdateProgress, cancelling when it refuses or memory is exhausted;
    // 1 when the operation goes on.
    int Update(double overall, double fraction);
    void Push(const unsigned short *message, double start, double span);
    void Pop();

    int m_canceled = 0;
    LcUTime m_start_time;
    double m_overall = 0.0;
    Entry *m_innermost = nullptr;
};
