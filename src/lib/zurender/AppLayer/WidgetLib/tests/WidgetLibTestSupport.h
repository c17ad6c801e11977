#pragma once
// What the library's tests share: a parent window that records every
// generic message its controls send (with the thumb wheel's report record
// copied while it lives), and a prompter that answers instead of the user.
#include "FwTestSupport.h"

#include "Api/LcPrompter.h"
#include "Api/LfWidgetLibRegister.h"
#include "SubWidgets/LcThumbEdit.h"

#include <string>
#include <vector>

struct WlMessage
{
    unsigned id;
    uintptr_t p0;
    uintptr_t p1;
    LtThumbReport report;
};

class ReportingParent : public LcCWnd
{
public:
    ReportingParent() { resize(400, 100); }
    unsigned LFM_GenUserMsg(unsigned id, void *p0, void *p1, void *p2) override
    {
        WlMessage m{id, reinterpret_cast<uintptr_t>(p0), reinterpret_cast<uintptr_t>(p1), {}};
        if (id == LcThumbEdit::kMouseReport && p2)
            m.report = *static_cast<const LtThumbReport *>(p2);
        messages.push_back(m);
        return 0;
    }
    unsigned LFM_UpdateMessage(unsigned message, long wParam) override
    {
        messages.push_back({0xC003C, message, static_cast<uintptr_t>(wParam), {}});
        return 0;
    }
    std::vector<WlMessage> Of(unsigned id) const
    {
        std::vector<WlMessage> out;
        for (const WlMessage &m : messages)
            if (m.id == id)
                out.push_back(m);
        return out;
    }
    std::vector<WlMessage> messages;
};

class RecordingPrompter : public LcPrompter
{
public:
    RecordingPrompter() { m_previous = LcPrompter::Set(this); }
    ~RecordingPrompter() override { LcPrompter::Set(m_previous); }
    int Message(QWidget *, const char *text) override
    {
        texts.emplace_back(text ? text : "");
        return 0;
    }
    std::vector<std::string> texts;

private:
    LcPrompter *m_previous;
};

// The framework started with the library registered, as the module starts
// its widget layer.
class WidgetLibTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        ASSERT_EQ(LfWidgetLibRegister(), 0u);
    }
};
