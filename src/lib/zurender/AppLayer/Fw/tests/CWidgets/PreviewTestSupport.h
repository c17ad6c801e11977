#pragma once
// What the preview tests share: the kit's window display driver installed
// (embedded in the application's windows) beside the modules the test host
// starts, and a preview widget made through the widget register in a
// parent window, whose preview record reports what it asks of the kit.
// The kit's driver headers come before Qt's, whose "slots" they would
// read as a macro.
#include "dr_drivr.h"
#include "lidrvwin.h"

#include "FwTestSupport.h"

#include "CWidgets/LcPreview.h"
#include "CWidgets/LcPreviewWindow.h"
#include "Widgets/LcWidgetPreview.h"

#include <QCoreApplication>
#include <QWidget>

#include <string>
#include <vector>

// Installs "lidrvwin" once per process, drawing into host windows.
inline bool InstallWindowDriver()
{
    if (LiDriverFindFromName("lidrvwin"))
        return true;
    constexpr LtNat32 kEmbedded = 1;
    const LtData mode = RlDataNat32(kEmbedded, LtTypeBitfield);
    LiControlSet(kLiControlDriverMode, &mode);
    return LiInstallModule(LiEntryDriverWin) == 0 && LiSystemStart() == 0 && LiDriverFindFromName("lidrvwin");
}

class PreviewTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        ASSERT_TRUE(InstallWindowDriver());
        // Renders run on this thread: the window driver draws into widgets.
        LfApp()->SetMetrics(6, 1);
        m_parent.resize(220, 120);
        ASSERT_EQ(m_widget.Create(&m_parent, "preview", 0), 0u);
        m_control = static_cast<LcPreview *>(m_widget.GetWindow());
        ASSERT_NE(m_control, nullptr);
        m_control->setGeometry(0, 0, 200, 100);
        m_parent.show();
        ASSERT_NE(m_control->Preview(), nullptr);
        m_control->Preview()->SetObserver([this](const char *what, int a, int b, int c) {
            std::string line = what;
            line += " " + std::to_string(a);
            if (std::string(what) == "mouse")
                line += " " + std::to_string(b) + " " + std::to_string(c);
            log.push_back(line);
        });
    }
    void TearDown() override
    {
        if (LfApp()->GetRenderer())
            LfApp()->WaitForRenderer();
        LfApp()->DestroyWidget(&m_widget);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FwTest::TearDown();
    }
    // The log since the last look, one line per entry, joined by ", ".
    std::string Take()
    {
        std::string out;
        for (const std::string &line : log)
            out += (out.empty() ? "" : ", ") + line;
        log.clear();
        return out;
    }

    QWidget m_parent;
    LcWidgetPreview m_widget;
    LcPreview *m_control = nullptr;
    std::vector<std::string> log;
};
