#include "LcTwLoadProgress.h"

#include "frame/LcOmOperationProgress.h"
#include "string/LcUWideStringBuffer.h"

LcTwLoadProgress::LcTwLoadProgress(std::vector<std::string> *reports, const QString &name,
                                   std::function<void(const QString &)> shown)
    : m_reports(reports), m_name(name), m_shown(std::move(shown))
{}

QString LcTwLoadProgress::ProgressText(const QString &message, int percent)
{
    return LcOmOperationProgress::ProgressText(message, percent);
}

int LcTwLoadProgress::UpdateProgress(double overall, double)
{
    const int percent = int(overall * 100);
    LcUWideStringBuffer current;
    GetCurrentProgressMessage(&current);
    const unsigned short *wide = current.GetString();
    const QString message =
        wide && *wide ? QString::fromUtf16(reinterpret_cast<const char16_t *>(wide)) : m_name;
    const QString text = ProgressText(message, percent);
    if (percent != m_percent || text != m_text) {
        m_percent = percent;
        m_text = text;
        if (m_shown)
            m_shown(text);
    }
    return !WasCanceled();
}

int LcTwLoadProgress::ProgressPublished(const LcOaPublishAttribute *attribute, LcUWideStringBuffer *password)
{
    return m_reports.ProgressPublished(attribute, password);
}

int LcTwLoadProgress::ReportError(int code, const unsigned short *message, int flag)
{
    return m_reports.ProgressError(code, message, flag);
}
