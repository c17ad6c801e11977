#include "TkScriptKernel.h"

#include "progress/LcOpDummyProgress.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"

namespace
{
std::string Narrow(const unsigned short *text)
{
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(text, &out);
    return out.GetString() ? out.GetString() : "";
}

// Keeps the kernel's reports; a password prompt is declined.
class ReportingProgress : public LcOpDummyProgress
{
public:
    explicit ReportingProgress(std::vector<std::string> *reports) : m_reports(reports) {}
    int ProgressError(int, const unsigned short *message, int) override
    {
        if (message && *message)
            m_reports->push_back(Narrow(message));
        return 1;
    }
    // The publish information is taken as read; a password cannot be asked.
    int ProgressPublished(const LcOaPublishAttribute *, LcUWideStringBuffer *password) override
    {
        return password ? 0 : 1;
    }

private:
    std::vector<std::string> *m_reports;
};
} // namespace

// No avatars: nothing shows them.
TkScriptKernel::TkScriptKernel() : LcOpKernelEx(nullptr, 0) {}

TkScriptKernel::~TkScriptKernel() = default;

int TkScriptKernel::Open(const unsigned short *name)
{
    m_reports.clear();
    ReportingProgress progress(&m_reports);
    return LoadFile(name, &progress);
}

int TkScriptKernel::Save(const unsigned short *name)
{
    m_reports.clear();
    ReportingProgress progress(&m_reports);
    return SaveFile(name, &progress);
}
