// The view under a modal dialog, the program running in the test process
// over a generated plant of many items: while the dialog is up, the view
// is drawn in full, where the dialog uncovers it and when the main window
// grows.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <functional>

#include "InProcessTarnwick.h"
#include "LcTwMainFrame.h"
#include "TarnwickTestKit.h"
#include "view/LcOmRenderWnd.h"
#include "view/LcOmView.h"
#include "view/LcOmViewViewer.h"
#include "window/LcOmWindow.h"

namespace
{

class ViewUnderADialog : public tarnwicktest::InProcessTarnwick
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartFolder("tarnwick-modal"));
        m_plant = m_folder + "/plant.tkd";
        ASSERT_EQ(viewtest::WriteReview(m_plant, kTriangles, {}), "");
        ASSERT_NO_FATAL_FAILURE(StartProgram(m_plant));
    }
    LcOmView *View() const { return m_frame->GetActiveOmView(); }
    // The picture is complete: nothing left to draw and no damage waiting.
    bool Settled() const
    {
        return View()->GetViewer()->GetRedrawBits() == 0 &&
               View()->GetRenderWnd()->GetWindow()->GetUpdateRegion().IsEmpty();
    }
    // Runs events until the picture is complete; false when it is not after
    // the guard, which only ends a hang.
    bool SettleView()
    {
        int round = 0;
        for (const QDeadlineTimer guard(60000); !guard.hasExpired(); ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (round > 20 && Settled())
                return true;
        }
        return false;
    }
    QRect RenderRect() const { return View()->GetRenderRect().translated(View()->mapToGlobal(QPoint(0, 0))); }
    QImage Shot(const std::string &name)
    {
        const std::string path = m_folder + "/" + name;
        const QImage screen = tarnwicktest::Screenshot(path);
        if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
            TkTestRunProgram({"cp", path, std::string(keep) + "/" + name});
        return screen;
    }

    // A plant of many items whose picture a build with the address
    // sanitizer still completes within the settling guard.
    static constexpr std::uint64_t kTriangles = 100000;
    std::string m_plant;
};

TEST_F(ViewUnderADialog, WhileAModalDialogIsUpTheViewIsDrawnAsItIsAfterIt)
{
    View()->RequestRedraw(2);
    ASSERT_TRUE(SettleView());
    ASSERT_GT(tarnwicktest::Colours(Shot("plain.png"), RenderRect()), 8) << "the plant does not show";
    // What happens under the dialog; the view's picture then is compared
    // with the one drawn once the dialog has gone.
    auto moveOff = [&](QDialog &dialog) {
        dialog.move(m_frame->frameGeometry().right() + 200, m_frame->frameGeometry().top());
        tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return !dialog.frameGeometry().intersects(RenderRect());
        });
    };
    const struct
    {
        const char *what;
        std::function<void(QDialog &)> change;
    } cases[] = {
        {"the dialog moved off the view", moveOff},
        {"the dialog moved off and the main window made larger",
         [&](QDialog &dialog) {
             moveOff(dialog);
             const QSize larger = m_frame->size() + QSize(160, 120);
             m_frame->resize(larger);
             tarnwicktest::WaitFor([&] {
                 QApplication::processEvents();
                 return m_frame->size() == larger;
             });
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDialog dialog(m_frame);
        dialog.setWindowTitle(QStringLiteral("Modal"));
        dialog.resize(RenderRect().width() / 2, RenderRect().height() / 2);
        QImage under;
        bool settled = false;
        QTimer::singleShot(0, &dialog, [&] {
            // First over the middle of the view.
            dialog.move(RenderRect().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
            tarnwicktest::WaitFor([&] {
                QApplication::processEvents();
                return dialog.windowHandle() && dialog.windowHandle()->isExposed() &&
                       dialog.frameGeometry().intersects(RenderRect());
            });
            c.change(dialog);
            settled = SettleView();
            under = Shot("under.png");
            dialog.accept();
        });
        dialog.exec();
        EXPECT_TRUE(settled) << "the picture under the dialog never completes";
        ASSERT_TRUE(SettleView());
        const QImage after = Shot("after.png");
        ASSERT_FALSE(under.isNull());
        const QRect view = RenderRect().intersected(after.rect());
        EXPECT_LT(tarnwicktest::DifferentPixels(under, after, view), view.width() * view.height() / 100)
            << "the view under the dialog is not the picture drawn after it";
    }
}

} // namespace
