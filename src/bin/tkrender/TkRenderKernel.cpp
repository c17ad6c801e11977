#include "TkRenderKernel.h"

#include "partition/LcOaPartition.h"
#include "progress/LcOpDummyProgress.h"
#include "standard/LcOpSpeedElement.h"
#include "state/LcOpAutoLock.h"

namespace
{

// UTF-16 as UTF-8.
std::string Narrow(const unsigned short *text)
{
    std::string out;
    for (const unsigned short *p = text; p && *p; ++p) {
        unsigned c = *p;
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        if (c < 0x80)
            out += (char)c;
        else if (c < 0x800) {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | (c >> 18));
            out += (char)(0x80 | ((c >> 12) & 0x3F));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Keeps the load's reports; a password prompt is declined.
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

TkRenderKernel::TkRenderKernel(LcOaViewer *viewer) : LcOpKernel(viewer) {}

int TkRenderKernel::Open(const unsigned short *name)
{
    m_reports.clear();
    ReportingProgress progress(&m_reports);
    return LoadFile(name, &progress);
}

unsigned TkRenderKernel::GetTriangles() const
{
    const LcOaPartition *root = GetPartition();
    return root ? root->GetNumTris() : 0;
}

void TkRenderKernel::SetFrameBudget(double seconds)
{
    const int index = LcOpElement::FindElement(LcOpSpeedElement::kClassName);
    LcOpAutoLock lock(LcOpElement::GetClass(index), this, 0);
    if (auto *speed = static_cast<LcOpSpeedElement *>(EditElement(index, lock)))
        speed->SetTargetFrameTime(seconds);
}
