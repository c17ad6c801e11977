// LcTwLoadProgress: the progress of a document load in the review desktop.
// It keeps the kernel's reports as the command-line programs do (a password
// prompt is declined: the desktop has no password dialog) and tells how far
// the open has come as "<what is being read> (<percent>%)", each time the
// whole percent changes, to whoever shows it (the frame's message pane).
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "TkLoadReports.h"
#include "progress/LcOpSimpleProgress.h"

class LcTwLoadProgress : public LcOpSimpleProgress
{
public:
    // shown gets the progress text; name is what the text names while the
    // kernel gives no message of its own.
    LcTwLoadProgress(std::vector<std::string> *reports, const QString &name,
                     std::function<void(const QString &)> shown);

    int UpdateProgress(double overall, double fraction) override;
    int ProgressPublished(const LcOaPublishAttribute *attribute, LcUWideStringBuffer *password) override;

    // "message (percent%)".
    static QString ProgressText(const QString &message, int percent);

protected:
    // Kept, and the load goes on.
    int ReportError(int code, const unsigned short *message, int flag) override;

private:
    TkReportingProgress m_reports;
    QString m_name;
    std::function<void(const QString &)> m_shown;
    int m_percent = -1;
    QString m_text;
};
