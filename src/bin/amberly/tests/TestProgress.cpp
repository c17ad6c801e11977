// The progress of a long open in the main window's status bar: what the
// control reports while the kernel loads reaches the message pane, and the
// idle text comes back at the end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStatusBar>

#include "AmberlyTestKit.h"
#include "LcAmDoc.h"
#include "LcAmMainFrame.h"
#include "LcAmView.h"
#include "viewer/LcOmViewer.h"

namespace
{

// Every reading of the viewers' clock is a second later, so each progress
// report after the first comes past the control's delay before its strip
// (and the status bar) shows, however fast the machine loads.
std::int64_t SteppingClock(void *data)
{
    return *static_cast<std::int64_t *>(data) += 1000;
}

TEST(StatusBar, ALongOpenShowsItsProgressAndThenTheIdleText)
{
    ASSERT_TRUE(amberlytest::StartDisplay());
    amberlytest::Scratch folder;
    const std::string path = folder / "long plant.tkd";
    ASSERT_EQ(amberlytest::WriteReview(path, 20000), "");

    LcAmDoc *doc = new LcAmDoc(nullptr);
    {
        LcAmMainFrame frame(doc);
        ASSERT_TRUE(frame.Create());
        frame.show();
        QCoreApplication::processEvents();
        const QString idle = frame.statusBar()->currentMessage();
        // What the pane said, in order.
        std::vector<std::string> said;
        bool opened = false;
        QObject::connect(frame.statusBar(), &QStatusBar::messageChanged,
                         [&](const QString &text) { said.push_back(text.toStdString()); });
        auto viewsOwn = frame.GetActiveView()->GetControl().m_on_file_open;
        frame.GetActiveView()->GetControl().m_on_file_open = [&, viewsOwn] {
            opened = true;
            viewsOwn();
        };
        std::int64_t now = 100000;
        LcOmViewer::SetTickClock(SteppingClock, &now);
        doc->SetPathName(QString::fromStdString(path), QStringLiteral("long plant.tkd"));
        frame.GetActiveView()->OnUpdate();
        for (int i = 0; i < 5 && !opened; ++i)
            QCoreApplication::processEvents();
        LcOmViewer::SetTickClock(nullptr, nullptr);
        ASSERT_TRUE(opened);
        ASSERT_GE(said.size(), 2u);
        // Progress texts name the document and a percentage from 1 to 100;
        // between the kernel's steps and at the end the idle text is back.
        int progress = 0;
        for (std::size_t i = 0; i < said.size(); ++i) {
            const std::string &text = said[i];
            if (text == idle.toStdString())
                continue;
            const auto open = text.rfind(" ("), close = text.rfind("%)");
            ASSERT_NE(open, std::string::npos) << text;
            ASSERT_EQ(close, text.size() - 2) << text;
            const int percent = std::atoi(text.c_str() + open + 2);
            EXPECT_GE(percent, 1) << text;
            EXPECT_LE(percent, 100) << text;
            EXPECT_NE(text.find("long plant.tkd"), std::string::npos) << text;
            ++progress;
        }
        EXPECT_GT(progress, 0);
        EXPECT_EQ(said.back(), idle.toStdString());
        EXPECT_EQ(frame.statusBar()->currentMessage(), idle);
    }
    doc->Release();
    QCoreApplication::processEvents();
}

} // namespace
