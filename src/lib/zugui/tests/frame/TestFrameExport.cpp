// The frame's image export command over a real review: its dialog and the
// file dialog answered as a user answers them, the picture written at the
// size and passes chosen, and its pixels those of the export plug-in's own
// off-screen render of the same view.
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <cmath>

#include "FrameTestKit.h"
#include "TkTestCommandOutput.h"
#include "export/LcOmBmpFile.h"
#include "export/LcOmImageExportDialog.h"
#include "export/LcOmImageExportPlugin.h"
#include "plugindb/LcOpDB.h"
#include "string/LcUWideString.h"
#include "view/ViewTestKit.h"

namespace
{

using frametest::FrameFixture;

class FrameExport : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        if (HasFatalFailure())
            return;
        const std::string plant = m_folder + "/plant.tkd";
        ASSERT_EQ(viewtest::WriteReview(plant, 2000, {{"North"}}), "");
        const std::u16string name = viewtest::U16(plant);
        ASSERT_EQ(m_document->LoadFile(viewtest::W(name), nullptr), 0);
        ASSERT_EQ(LcOpDB::LoadPlugin(new LcOmBmpFormatPlugin, LcOpDB::eLOAD_DEFAULT), 1);
        m_export = new LcOmImageExportPlugin;
        ASSERT_EQ(LcOpDB::LoadPlugin(m_export, LcOpDB::eLOAD_DEFAULT), 1);
    }

    LcOmImageExportPlugin *m_export = nullptr;
};

// Mean difference per channel of two pictures of one size.
double MeanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (a.width() * a.height() * 3.0);
}

TEST_F(FrameExport, TheCommandWritesThePictureTheUserChose)
{
    LcOmFrame *frame = MakeFrame();
    frame->show();
    QApplication::processEvents();
    m_export->EditSettings().SetWidth(640);
    m_export->EditSettings().SetHeight(480);
    m_export->EditSettings().SetAntiAliasPasses(4);
    m_export->EditSettings().SetFormatPlugin("zupvbmp");
    const std::string path = m_folder + "/view.bmp";

    // The dialogs are answered as they come up: the settings as set, then
    // the file.
    std::vector<std::string> answered;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *settings = dynamic_cast<LcOmImageExportDialog *>(modal)) {
            answered.push_back("settings");
            settings->OnOK();
        } else if (auto *files = qobject_cast<QFileDialog *>(modal)) {
            answered.push_back("file");
            // The dialog may still put its own selection into the name
            // field once its folder listing arrives: the field gets the
            // name too.
            files->selectFile(QString::fromStdString(path));
            if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(QString::fromStdString(path));
            QMetaObject::invokeMethod(files, "accept");
        }
    });
    answer.start(10);
    ASSERT_EQ(frame->GetRouter()->Route(LcOmFrame::kCmdExportImage), 1);
    answer.stop();
    EXPECT_EQ(answered, (std::vector<std::string>{"settings", "file"}));
    EXPECT_EQ(TkTestCommandOutput("identify -format '%m %wx%h' '" + path + "'"), "BMP3 640x480");

    // The plug-in's own render of the view, with the same choices.
    const std::string direct = m_folder + "/direct.bmp";
    LcOaPropertyVector options;
    m_export->GetCurrentOptions(&options);
    const LcUWideString name(viewtest::W(viewtest::U16(direct)));
    ASSERT_EQ(
        m_export->Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, m_document.get(), nullptr, &name, &options),
        LcOpPluginEnum::eEXPORT_OK);
    const QImage written(QString::fromStdString(path));
    const QImage expected(QString::fromStdString(direct));
    ASSERT_EQ(written.size(), QSize(640, 480));
    ASSERT_EQ(expected.size(), QSize(640, 480));
    EXPECT_LT(MeanDifference(written, expected), 1.0);
    // The picture shows the plant, not an empty background.
    int background = 0;
    for (int y = 0; y < 480; y += 4)
        for (int x = 0; x < 640; x += 4)
            background += written.pixel(x, y) == written.pixel(0, 0);
    EXPECT_LT(background, 160 * 120 * 98 / 100);
    std::remove(path.c_str());
    std::remove(direct.c_str());
}

TEST_F(FrameExport, ACancelledDialogWritesNothing)
{
    LcOmFrame *frame = MakeFrame();
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *settings = dynamic_cast<LcOmImageExportDialog *>(QApplication::activeModalWidget()))
            settings->reject();
    });
    answer.start(10);
    EXPECT_EQ(frame->OnExportImage(), -1);
    answer.stop();
    EXPECT_EQ(TkTestCommandOutput("ls -A '" + m_folder + "' | grep -c bmp || true"), "0\n");
}

} // namespace
