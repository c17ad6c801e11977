// The Open URL dialog's list of earlier addresses and what OK keeps, and
// the program's window while the server of an Open URL hangs.
#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>

#include "AmberlyTestKit.h"
#include "LcAmOpenURLDlg.h"
#include "LoopbackHttpServer.h"

namespace
{

TEST(OpenURLHistory, NewestFirstAndAnAddressThatBeginsAListedOneIsLeftOut)
{
    struct Case
    {
        QStringList history; // oldest first
        QStringList listed;
    } cases[] = {
        {{}, {}},
        {{"http://a/x.tkd"}, {"http://a/x.tkd"}},
        {{"http://a/x.tkd", "http://b/y.tkd"}, {"http://b/y.tkd", "http://a/x.tkd"}},
        // The same address twice is listed once.
        {{"http://a/x.tkd", "http://a/x.tkd"}, {"http://a/x.tkd"}},
        // A, then a longer B that begins with A in other letters: only B.
        {{"http://host/m", "HTTP://HOST/m.tkd"}, {"HTTP://HOST/m.tkd"}},
        // B, then the shorter A: both, A first, as no listed item begins with B.
        {{"HTTP://HOST/m.tkd", "http://host/m"}, {"http://host/m", "HTTP://HOST/m.tkd"}},
        {{"a", "b", "a"}, {"a", "b"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LcAmOpenURLDlg::ListItems(c.history), c.listed) << c.history.join(' ').toStdString();
}

TEST(OpenURLDialog, OkKeepsANonEmptyAddressInTheRunsHistory)
{
    ASSERT_TRUE(amberlytest::StartDisplay());
    LcAmOpenURLDlg::History().clear();
    {
        LcAmOpenURLDlg dialog;
        EXPECT_EQ(dialog.GetCombo()->count(), 0);
        dialog.GetCombo()->setEditText(QStringLiteral("http://127.0.0.1:1/a.tkd"));
        dialog.accept();
        EXPECT_EQ(dialog.m_url, QStringLiteral("http://127.0.0.1:1/a.tkd"));
    }
    {
        // An empty address opens nothing and is not kept.
        LcAmOpenURLDlg dialog;
        dialog.GetCombo()->setEditText(QString());
        dialog.accept();
        EXPECT_TRUE(dialog.m_url.isEmpty());
    }
    {
        LcAmOpenURLDlg dialog;
        dialog.GetCombo()->setEditText(QStringLiteral("http://127.0.0.1:1/a.tkd"));
        dialog.accept();
    }
    {
        // Cancel keeps nothing.
        LcAmOpenURLDlg dialog;
        dialog.GetCombo()->setEditText(QStringLiteral("http://elsewhere/b.tkd"));
        dialog.reject();
    }
    EXPECT_EQ(LcAmOpenURLDlg::History(), QStringList({QStringLiteral("http://127.0.0.1:1/a.tkd"),
                                                      QStringLiteral("http://127.0.0.1:1/a.tkd")}));
    LcAmOpenURLDlg dialog;
    ASSERT_EQ(dialog.GetCombo()->count(), 1);
    EXPECT_EQ(dialog.GetCombo()->itemText(0), QStringLiteral("http://127.0.0.1:1/a.tkd"));
    LcAmOpenURLDlg::History().clear();
}

} // namespace

// Open URL of a server that hangs, at the size query or once the first
// blocks are asked for: while it holds the request the window repaints and
// a drag turns the model shown, and Escape ends the open, which says it was
// cancelled and leaves that model (as turned) and its title in the window.
TEST(OpenURLWhileTheServerHangs, ADragTurnsTheShownModelAndEscapeCancelsTheOpen)
{
    ASSERT_TRUE(amberlytest::StartDisplay());
    amberlytest::Scratch folder;
    const std::string shown = folder / "shown.tkd";
    const std::string served = folder / "served.tkd";
    ASSERT_EQ(amberlytest::WriteReview(shown, 20000), "");
    ASSERT_EQ(amberlytest::WriteReview(served, 20000, {}, LcNvViewPoint::eEXAMINE, 90), "");
    struct Case
    {
        const char *what;
        int answeredFirst; // requests for the document answered before it hangs
    };
    // The open asks for the size twice before the reader asks a third time.
    for (const Case &c : {Case{"size query", 0}, Case{"first blocks", 3}}) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server(amberlytest::ReadFile(served));
        ASSERT_TRUE(server.Start());
        server.FreezeAfter(c.answeredFirst);
        amberlytest::Viewer viewer(folder);
        ASSERT_TRUE(viewer.Start({shown}));
        const std::string title = "^shown.tkd - Tarnwick Amberly SR$";
        const std::string window = viewer.MainWindow(title);
        ASSERT_FALSE(window.empty()) << viewer.Errors();
        const QRect frame = amberlytest::WindowGeometry(window);
        // The middle of the view, and its left part, which a message box
        // in the middle leaves free.
        const QRect view(frame.x() + frame.width() / 4, frame.y() + frame.height() / 4, frame.width() / 2,
                         frame.height() / 2);
        const QRect left(frame.x() + 8, frame.y() + frame.height() / 4, frame.width() / 5,
                         frame.height() / 2);
        auto stable = [&](const char *name) {
            QImage last, shot;
            amberlytest::WaitFor([&] {
                shot = amberlytest::Screenshot(folder / name);
                const bool done = !shot.isNull() && !last.isNull() && amberlytest::Colours(shot, view) > 50 &&
                                  amberlytest::DifferentPixels(last, shot, view) == 0;
                last = shot;
                return done;
            });
            return shot;
        };
        const QImage before = stable("before.png");

        amberlytest::Xdo({"windowfocus", "--sync", window});
        amberlytest::Xdo({"key", "--clearmodifiers", "alt+f"});
        amberlytest::Xdo({"key", "u"});
        std::string dialog;
        ASSERT_TRUE(amberlytest::WaitFor([&] {
            dialog = amberlytest::Xdo({"search", "--onlyvisible", "--name", "^Open URL$"});
            return !dialog.empty();
        }));
        dialog = dialog.substr(0, dialog.find('\n'));
        // Where the dialog was, the view must be drawn again once it closes.
        const QRect hole = amberlytest::WindowGeometry(dialog).intersected(view);
        ASSERT_FALSE(hole.isEmpty());
        amberlytest::Xdo({"windowfocus", "--sync", dialog});
        amberlytest::Xdo({"type", server.Url()});
        amberlytest::Xdo({"key", "Return"});
        ASSERT_TRUE(amberlytest::WaitFor([&] { return server.HeldRequests() > 0; }));

        // The guard is far shorter than the server's stall limit: a window
        // that waits without its events would turn only after the open.
        const std::string cx = std::to_string(view.center().x()), cy = std::to_string(view.center().y());
        amberlytest::Xdo({"mousemove", "--sync", cx, cy});
        amberlytest::Xdo({"mousedown", "1"});
        for (int step = 1; step <= 6; ++step)
            amberlytest::Xdo({"mousemove", "--sync", std::to_string(view.center().x() + 25 * step),
                              std::to_string(view.center().y() + 5 * step)});
        amberlytest::Xdo({"mouseup", "1"});
        // A click where the drag ended stops the spin a quick drag starts.
        amberlytest::Xdo({"mousedown", "1"});
        amberlytest::Xdo({"mouseup", "1"});
        // Turned: the view changed outside the dialog's place, which a
        // window that does not repaint leaves as it was.
        EXPECT_TRUE(amberlytest::WaitFor(
            [&] {
                const QImage now = amberlytest::Screenshot(folder / "turning.png");
                return !now.isNull() && amberlytest::DifferentPixels(before, now, view) -
                                                amberlytest::DifferentPixels(before, now, hole) >
                                            2000;
            },
            40))
            << "the view turned while the server held the request";
        ASSERT_TRUE(viewer.Running());
        const QImage turned = stable("turned.png");
        EXPECT_GT(amberlytest::Colours(turned, hole), 20) << "the dialog's place was drawn again";
        // The program writes each message it shows on standard error too.
        const auto told = [&] { return viewer.Errors().find("amberly: ") != std::string::npos; };
        EXPECT_FALSE(told()) << "the open still waits: " << viewer.Errors();

        amberlytest::Xdo({"windowfocus", "--sync", window});
        amberlytest::Xdo({"key", "Escape"});
        // The open ends with its message.
        EXPECT_TRUE(amberlytest::WaitFor(told)) << viewer.Errors();
        EXPECT_NE(viewer.Errors().find("cancelled"), std::string::npos) << viewer.Errors();
        EXPECT_TRUE(viewer.Running());
        EXPECT_FALSE(viewer.MainWindow(title).empty());
        // The view is drawn again once the message is up: wait until it
        // holds still rather than take it mid-frame.
        const QImage after = stable("after.png");
        ASSERT_FALSE(after.isNull());
        // How much of the model the left part shows depends on how far the
        // drag turned it; once the open is cancelled it shows as much again.
        EXPECT_GE(amberlytest::Colours(after, left), std::min(20, amberlytest::Colours(turned, left)));
        EXPECT_LT(amberlytest::DifferentPixels(turned, after, left), left.width() * left.height() / 100);
        server.Thaw();
    }
}
