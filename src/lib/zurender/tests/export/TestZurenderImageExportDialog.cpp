// The export dialog's widgets under Qt's offscreen platform, in a child
// process of their own: a format renames the file, keeping the view's
// aspect makes the width follow a typed height, and the plug-in's dialog
// step takes what OK confirmed and nothing on Cancel.
#include "ZurenderQtChild.h"
#include "ZurenderTestSupport.h"

#include "export/ReZodImageExportPlugin.h"
#include "export/ZurenderExportFormats.h"
#include "export/ZurenderImageExportDialog.h"

#include "CWidgets/LcCustomiseQTVR.h"

#include "registry/LcUSysRegistry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <string>

namespace
{

// Looks a child up by type and object name together, the name being the decimal text of the
// control's id. It gives null when no child matches both, so an id paired with the wrong widget
// class also finds nothing.
template <typename T>
T *Control(QWidget *dialog, int id)
{
    return dialog->findChild<T *>(QString::number(id));
}

// The body reports through the string it returns, and the expectations are then checked on that
// text after the run, not inside the body.
std::string RunWithWidgets(const std::function<std::string()> &body)
{
    return RunWithQtApplication(body);
}

TEST(ZurenderImageExportDialogTest, ControlsFollowTheRules)
{
    const std::string text = RunWithWidgets([] {
        ZurenderImageExportDialog dialog(800, 600, "/r/room.jpg", 640, 480, ZurenderExportFormats::eJPEG);
        auto *file = Control<QLineEdit>(&dialog, ZurenderImageExportDialog::eFILE_NAME);
        auto *width = Control<QLineEdit>(&dialog, ZurenderImageExportDialog::eWIDTH);
        auto *height = Control<QLineEdit>(&dialog, ZurenderImageExportDialog::eHEIGHT);
        auto *format = Control<QComboBox>(&dialog, ZurenderImageExportDialog::eFORMAT);
        auto *size = Control<QComboBox>(&dialog, ZurenderImageExportDialog::eSIZE_MODE);
        if (!file || !width || !height || !format || !size)
            return std::string("controls missing");
        std::string out = std::to_string(format->count()) + " formats; ";
        // The enum value serves as the combo box row, so the rows must stay in the order of the
        // format enum.
        format->setCurrentIndex(ZurenderExportFormats::eTIFF);
        out += file->text().toStdString() + "; ";
        size->setCurrentIndex(ZurenderImageExportChoice::eSIZE_KEEP_ASPECT);
        height->setText("300");
        // Qt's setText does not emit textEdited, which stands for typing by the user, so the
        // signal is sent by hand to make the width follow.
        emit height->textEdited("300");
        // The 800 by 600 view gives 300 * 800 / 600 = 400, and the trailing 0 shows that the width
        // field is disabled.
        out += width->text().toStdString() + " " + std::to_string(width->isEnabled()) + "; ";
        // The printer format takes no file, and with no printer set OK is disabled too, hence "0
        // 0".
        format->setCurrentIndex(ZurenderExportFormats::ePRINTER);
        out +=
            std::to_string(file->isEnabled()) + " " +
            std::to_string(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled());
        return out;
    });
    EXPECT_EQ(text, "12 formats; /r/room.tif; 400 0; 0 0");
}

TEST(ZurenderImageExportDialogTest, DialogStepTakesWhatOkConfirmed)
{
    const std::string text = RunWithWidgets([] {
        std::string out;
        for (auto button : {QDialogButtonBox::Cancel, QDialogButtonBox::Ok}) {
            // Written again on each pass, so the value read back at the end shows what this pass
            // did: still 2 after Cancel, 3 after OK.
            LcUSysRegistry::SetInt32("Vistrel", "Export File Type", ZurenderExportFormats::eJPEG, 11);
            ReZodImageExportPlugin plugin;
            plugin.SetFileName("/r/room.jpg");
            plugin.EditSettings().SetWidth(256);
            plugin.EditSettings().SetFormatPlugin("lidrvjpg");
            // Dialog blocks in its own event loop, so the clicks must be queued before the call;
            // the zero timer fires once that loop runs and the dialog is the active modal widget.
            QTimer::singleShot(0, [button] {
                QWidget *modal = QApplication::activeModalWidget();
                if (!modal)
                    return;
                Control<QComboBox>(modal, ZurenderImageExportDialog::eFORMAT)
                    ->setCurrentIndex(ZurenderExportFormats::eBITMAP);
                auto *width = Control<QLineEdit>(modal, ZurenderImageExportDialog::eWIDTH);
                // No textEdited is sent here, yet after OK the settings hold 320: the text in the
                // field is enough.
                width->setText("320");
                modal->findChild<QDialogButtonBox *>()->button(button)->click();
            });
            const int answer = plugin.Dialog(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, nullptr);
            out += std::to_string(answer) + " " + plugin.GetFileName() + " " +
                   std::to_string(plugin.GetFormatIndex()) + " " +
                   std::to_string(plugin.GetSettings().GetWidth()) + " " +
                   plugin.GetSettings().GetFormatPlugin() + " stored " +
                   std::to_string(LcUSysRegistry::GetInt32("Vistrel", "Export File Type", -1, 11)) + "\n";
        }
        return out;
    });
    // Cancel leaves the name, format, width, driver and stored type as they were set; OK replaces
    // all five.
    EXPECT_EQ(text, "0 /r/room.jpg 2 256 lidrvjpg stored 2\n1 /r/room.bmp 3 320 lidrvbmp stored 3\n");
}

// Choosing the object movie brings the movie settings dialog after OK: its
// cancel cancels the dialog step, its OK confirms it.
TEST(ZurenderImageExportDialogTest, AnObjectMovieAsksForItsCameraGrid)
{
    const std::string text = RunWithWidgets([] {
        std::string out;
        // Outlives the loop: a settings timer that found no settings dialog
        // may still be queued.
        std::string seen;
        for (auto button : {QDialogButtonBox::Cancel, QDialogButtonBox::Ok}) {
            ReZodImageExportPlugin plugin;
            plugin.SetFileName("/r/room.jpg");
            plugin.EditSettings().SetWidth(256);
            // Reset on each pass, so that a settings dialog that fails to appear cannot pass on
            // the text of the pass before.
            seen = "no movie settings";
            QTimer::singleShot(0, [button, &seen] {
                QWidget *modal = QApplication::activeModalWidget();
                if (!modal)
                    return;
                Control<QComboBox>(modal, ZurenderImageExportDialog::eFORMAT)
                    ->setCurrentIndex(ZurenderExportFormats::eOBJECT_MOVIE);
                // The movie settings come up once the export dialog is gone.
                QTimer::singleShot(0, [button, &seen] {
                    // The cast tells the movie settings from any other modal widget that may be
                    // active when the timer fires.
                    auto *settings = dynamic_cast<LcCustomiseQTVR *>(QApplication::activeModalWidget());
                    if (!settings)
                        return;
                    seen = "movie settings";
                    settings->findChild<QDialogButtonBox *>()->button(button)->click();
                });
                // The export dialog is confirmed on both passes; only the movie settings get the
                // varying button. The click comes after the inner timer is queued, since the
                // settings dialog then blocks inside the same Dialog call.
                modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            });
            const int answer = plugin.Dialog(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, nullptr);
            out += seen + " " + std::to_string(answer) + " " + plugin.GetFileName() + "\n";
        }
        return out;
    });
    // The name is room.mov even where the answer is 0: cancelling the movie settings does not undo
    // the name already taken from the export dialog.
    EXPECT_EQ(text, "movie settings 0 /r/room.mov\nmovie settings 1 /r/room.mov\n");
}

} // namespace
