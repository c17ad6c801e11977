// Printing the review view: the page scaled and the view fitted into it, a
// whole job to a PDF file read back with poppler's tools and compared with
// what the screen shows, a printer that cannot scale pictures, and the
// print preview, whose repaints draw the picture only once.

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TkTestRunProgram.h"
#include "ViewTestKit.h"
#include "app/LcOmMessageBox.h"
#include "desktop/DesktopTestHost.h"
#include "offscreen/LcOmDIBViewer.h"
#include "view/LcOmPrintInfo.h"
#include "view/LcOmRenderWnd.h"
#include "window/LcOmWindow.h"
#include "../DisplayWait.h"

namespace
{

using viewtest::TestFrame;

TEST(ViewPrintFit, ThePageIsScaledToItsLongestSideThenTheViewIsFittedAndCentred)
{
    // A page whose longest side is over 2048 is brought down to 2048 and the other side follows in
    // proportion; a smaller page is left as it is. For 9921 x 14031 the height becomes 2048 and
    // the width 9921 × 2048 / 14031 = 1448.09, kept as 1448.
    const struct
    {
        QSize page, scaled;
    } pages[] = {
        {QSize(4000, 3000), QSize(2048, 1536)}, {QSize(2000, 1500), QSize(2000, 1500)},
        {QSize(3000, 4000), QSize(1536, 2048)}, {QSize(3000, 3000), QSize(2048, 2048)},
        {QSize(2048, 2048), QSize(2048, 2048)}, {QSize(9921, 14031), QSize(1448, 2048)},
    };
    for (const auto &c : pages)
        EXPECT_EQ(LcOmView::ScalePage(c.page), c.scaled) << c.page.width() << " x " << c.page.height();

    // The view keeps its ratio, fills one side of the page and is centred along the other. 400 x
    // 300 on a square of 2048 takes the full width and a height of 2048 × 300 / 400 = 1536, so
    // half of the spare 512 lies above it: y is 256.
    const struct
    {
        QSize view, page;
        QRect fitted;
    } fits[] = {
        {QSize(400, 300), QSize(2048, 1536), QRect(0, 0, 2048, 1536)},
        {QSize(400, 300), QSize(2048, 2048), QRect(0, 256, 2048, 1536)},
        {QSize(300, 400), QSize(2048, 1536), QRect(448, 0, 1152, 1536)},
        // Integer arithmetic: 777 × 1536 / 1000 is 1193.5, kept as 1193,
        // and half the spare 855 is 427.
        {QSize(777, 1000), QSize(2048, 1536), QRect(427, 0, 1193, 1536)},
        // Nothing to keep the ratio of.
        {QSize(0, 300), QSize(2048, 1536), QRect()},
        {QSize(400, 0), QSize(2048, 1536), QRect()},
        {QSize(400, 300), QSize(0, 0), QRect()},
    };
    for (const auto &c : fits)
        EXPECT_EQ(LcOmView::FitInto(c.view, c.page), c.fitted)
            << c.view.width() << " x " << c.view.height() << " into " << c.page.width() << " x "
            << c.page.height();
}

// The plant's background, (0.10, 0.12, 0.16), as 8-bit channels; a pixel
// this far from it in some channel shows the model.
constexpr int kBackground[3] = {26, 31, 41};
// The distance must be exceeded, not just reached: a red of 50 is still background, 51 is model.
constexpr int kModelDistance = 24;

// One channel out of range is enough. White paper passes this test too, so a printed page has to
// be cropped to its picture before it is asked about.
bool IsModel(QRgb pixel)
{
    return std::abs(qRed(pixel) - kBackground[0]) > kModelDistance ||
           std::abs(qGreen(pixel) - kBackground[1]) > kModelDistance ||
           std::abs(qBlue(pixel) - kBackground[2]) > kModelDistance;
}

// All three channels must be nearly white. The limit below 255 also takes slightly tinted pixels
// as paper.
bool IsPaper(QRgb pixel)
{
    return qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240;
}

// The model's pixels of image scaled to a small common size.
std::vector<bool> ModelMask(const QImage &image, QSize size)
{
    // The ratio is ignored on purpose: two pictures of different pixel sizes land on the same
    // grid, so their masks can be compared cell by cell.
    const QImage small = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    std::vector<bool> mask;
    // Row by row, so the cell at (x, y) has index y × width + x in each mask of the same size.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            mask.push_back(IsModel(small.pixel(x, y)));
    return mask;
}

// The tests' frame, which keeps what the view tells it of the preview.
class PrintFrame : public TestFrame
{
public:
    using TestFrame::TestFrame;
    // Records the calls in order, so a test can tell a preview still open, {1}, from one opened
    // and closed again, {1, 0}.
    void SetPrintPreview(int on) override { m_preview.push_back(on); }
    std::vector<int> m_preview;
};

// A print viewer that counts the frames it draws.
class CountingPrintViewer : public LcOmDIBViewer
{
public:
    using LcOmDIBViewer::LcOmDIBViewer;
    // Counts first and then draws as the base does, so the picture is the same as without the
    // counter.
    int StartFrame() override
    {
        ++m_frames;
        return LcOmDIBViewer::StartFrame();
    }
    int m_frames = 0;
};

// Hands out counting viewers and notes how often one was asked for. m_made is a plain pointer that
// this class neither deletes nor clears when the view drops its viewer, so read it while the job
// or preview is still running.
class CountingView : public LcOmView
{
public:
    using LcOmView::LcOmView;
    LcOmDIBViewer *CreatePrintViewer(LcNvNavDriver *driver) override
    {
        // Counted before the refusal is looked at, so a request answered with null counts as well.
        ++m_viewers;
        m_made = m_refuse ? nullptr : new CountingPrintViewer(100, 100, GetDocument(), driver);
        return m_made;
    }
    CountingPrintViewer *m_made = nullptr;
    int m_viewers = 0;
    // Makes none, as a view that cannot.
    bool m_refuse = false;
};

class ViewPrint : public viewtest::ViewFixture
{
protected:
    // The message scripts capture vectors local to a test body, which are gone by now. The script
    // is removed before the base tears down the rest, so that no late message can reach them.
    void TearDown() override
    {
        LcOmMessageBox::SetScript(nullptr);
        viewtest::ViewFixture::TearDown();
    }

    // The plant in a frame of ours over a counting view, shown, created,
    // with its first picture finished.
    void OpenPlant()
    {
        const std::string path = m_folder.Path() + "/plant.tkd";
        ASSERT_EQ(viewtest::WriteReview(path, 20000, {}), "");
        m_document = std::make_unique<LcOmDoc>();
        const std::u16string name = viewtest::U16(path);
        ASSERT_EQ(m_document->LoadFile(viewtest::W(name), nullptr), 0);
        m_view = new CountingView(m_document.get());
        auto frame = std::make_unique<PrintFrame>(m_document.get(), m_view);
        // Taken before the move below, which leaves the local pointer empty; m_frame then holds
        // the frame and m_print_frame is a second, typed way to it.
        m_print_frame = frame.get();
        m_frame = std::move(frame);
        m_frame->move(0, 0);
        m_frame->resize(640, 480);
        m_frame->show();
        // The creation steps are called by hand, in this order and after the frame is shown; the
        // wait comes last because it needs the viewer and the render window.
        ASSERT_EQ(View()->OnCreate(), 0);
        View()->OnInitialUpdate();
        WaitForPicture();
    }

    // Until the on-screen picture is complete; the minute's guard only
    // ends a hang.
    void WaitForPicture()
    {
        View()->RequestRedraw(2);
        int round = 0;
        // The state is believed only after more than 20 rounds of event handling, so that a moment
        // of rest before the requested redraw gets going is not taken for its end. Then no redraw
        // bits and no area waiting for a repaint may be left.
        for (const QDeadlineTimer guard(60000); !guard.hasExpired(); ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (round > 20 && Viewer()->GetRedrawBits() == 0 &&
                View()->GetRenderWnd()->GetWindow()->GetUpdateRegion().IsEmpty())
                break;
        }
        // Tells a finished picture from a loop that ran into the guard.
        ASSERT_EQ(Viewer()->GetRedrawBits(), 0u);
    }

    // The path to keep an image under, or an empty string when the variable is unset; callers save
    // only for a non-empty name. The folder must exist already, as saving an image does not create
    // it.
    std::string KeepName(const char *name) const
    {
        const char *keep = std::getenv("TK_KEEP_SCREENSHOTS");
        return keep ? std::string(keep) + "/" + name : std::string();
    }

    // Plain pointers beside the base's own members, for reaching the counters, the refusal switch
    // and the recorded preview calls.
    CountingView *m_view = nullptr;
    PrintFrame *m_print_frame = nullptr;
};

TEST_F(ViewPrint, APrintedPdfHasOnePageWhoseModelLiesWhereTheScreenShowsIt)
{
    OpenPlant();
    int w = 0, h = 0;
    Viewer()->GetWindowSize(&w, &h);
    ASSERT_GT(w, 100);
    ASSERT_GT(h, 100);

    // What the user sees: the render window on the screen.
    const std::string shotPath = m_folder.Path() + "/screen.png";
    displaywait::Sync();
    // The shot is taken by a separate program and covers the whole root window, so the view's part
    // has to be cut out of it below.
    ASSERT_EQ(viewertest::RunProgram({"import", "-window", "root", shotPath}), 0);
    const QImage shot = QImage(QString::fromStdString(shotPath)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    // The render rectangle is relative to the view; adding the view's origin on the screen turns
    // it into a position within the shot.
    const QRect render = View()->GetRenderRect().translated(View()->mapToGlobal(QPoint(0, 0)));
    ASSERT_EQ(render.size(), QSize(w, h));
    const QImage screen = shot.copy(render);
    if (const std::string keep = KeepName("printed-screen.png"); !keep.empty())
        screen.save(QString::fromStdString(keep));

    const std::string pdf = m_folder.Path() + "/page.pdf";
    {
        // The printer lives in a block of its own, so it is destroyed before the tools below read
        // the file.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setPageOrientation(QPageLayout::Landscape);
        ASSERT_EQ(View()->RunPrintJob(&printer, 1), 1);
    }
    // The job's picture was drawn once at the size that fits the scaled
    // page, and its viewer is gone with the job.
    EXPECT_EQ(View()->GetPrintViewer(), nullptr);
    ASSERT_EQ(m_view->m_viewers, 1);

    std::string info;
    ASSERT_EQ(TkTestRunProgram({"pdfinfo", pdf}, &info), 0);
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // Six is the length of "Pages:"; atoi skips the blanks that follow and stops after the number.
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 1) << info;

    const std::string stem = m_folder.Path() + "/page";
    // With -singlefile the output is the stem plus ".png", without a page number, which is the
    // name read back below.
    ASSERT_EQ(TkTestRunProgram({"pdftoppm", "-r", "60", "-png", "-singlefile", pdf, stem}), 0);
    const QImage page = QImage(QString::fromStdString(stem + ".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    if (const std::string keep = KeepName("printed-page.png"); !keep.empty())
        page.save(QString::fromStdString(keep));

    // The picture is the part of the page that is not paper; it keeps the
    // view's ratio.
    QRect picture;
    // Uniting one-pixel rectangles grows the bounding box of everything that is not paper; the
    // null rectangle at the start adds nothing to it.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (!IsPaper(page.pixel(x, y)))
                picture |= QRect(x, y, 1, 1);
    ASSERT_FALSE(picture.isEmpty()) << "the page is blank";
    EXPECT_NEAR(double(picture.width()) / picture.height(), double(w) / h, 0.02);
    // Landscape A4 at 60 dots per inch is about 702 × 496; the picture
    // fills the printable height or width.
    EXPECT_GT(picture.width(), page.width() * 3 / 4);

    const QImage printed = page.copy(picture);
    std::vector<int> colours;
    // Every third pixel in both directions is enough to count colours; the mask drops the alpha
    // byte, so that it cannot make equal colours differ.
    for (int y = 0; y < printed.height(); y += 3)
        for (int x = 0; x < printed.width(); x += 3)
            colours.push_back(int(printed.pixel(x, y) & 0xFFFFFF));
    // Sorting must come first, since unique removes only neighbouring duplicates.
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    EXPECT_GT(colours.size(), 10u) << "the printed picture is of one colour";

    // The model covers the same part of the picture as of the screen.
    const QSize common(80, 60);
    const std::vector<bool> printedMask = ModelMask(printed, common), screenMask = ModelMask(screen, common);
    int both = 0, either = 0, onPage = 0;
    // Counts the cells that are model in both masks and in at least one; their ratio is 1 for
    // equal shapes and falls with any shift, stretch or mirroring. 900 shared of 1000 gives 0.9
    // and passes, 840 of 1000 does not.
    for (size_t i = 0; i < printedMask.size(); ++i) {
        both += printedMask[i] && screenMask[i];
        either += printedMask[i] || screenMask[i];
        onPage += printedMask[i];
    }
    // The grid has 80 × 60 = 4800 cells, so more than 240 must show the model; otherwise two
    // nearly empty masks could agree by chance.
    EXPECT_GT(onPage, int(printedMask.size()) / 20) << "the picture shows no model";
    // Keeps the division below from a zero divisor.
    ASSERT_GT(either, 0);
    EXPECT_GT(double(both) / either, 0.85) << both << " of " << either;

    // And in the same colours: the background in the picture's top left
    // corner, where the model is not, has red and blue in their places.
    auto corner = [](const QImage &image) {
        // Set in by a twentieth of each side, which keeps the patch off the picture's edge, where
        // scaling may mix in paper.
        const QRect patch(image.width() / 20, image.height() / 20, 10, 10);
        double sum[3] = {0, 0, 0};
        for (int y = patch.top(); y <= patch.bottom(); ++y)
            for (int x = patch.left(); x <= patch.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                sum[0] += qRed(p);
                sum[1] += qGreen(p);
                sum[2] += qBlue(p);
            }
        const double n = double(patch.width()) * patch.height();
        return std::vector<double>{sum[0] / n, sum[1] / n, sum[2] / n};
    };
    // With red and blue swapped the background would read 41, 31, 26, which is 15 off in two
    // channels and well outside the tolerance of 6.
    const std::vector<double> printedCorner = corner(printed), screenCorner = corner(screen);
    for (size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(printedCorner[c], kBackground[c], 6.0) << "channel " << c;
        EXPECT_NEAR(screenCorner[c], kBackground[c], 6.0) << "channel " << c;
    }
}

TEST_F(ViewPrint, APrinterThatCanScaleNoPictureIsNamedInTheMessageAndNothingIsPrinted)
{
    OpenPlant();
    // The message text is supplied here, with %s as the place where the printer's name is
    // expected.
    const desktoptest::ResourceSet strings({{LcOmView::kIdsCannotStretch, "%s cannot print pictures."}});
    std::vector<QString> messages;
    LcOmMessageBox::SetScript([&](const QString &text, unsigned) {
        messages.push_back(text);
        return 1;
    });
    // Either capability alone is enough to print; the job is refused when both are absent.
    const struct
    {
        unsigned caps;
        bool refused;
    } cases[] = {
        {0, true},
        {LcOmPrintInfo::eCAN_STRETCH_BLOCKS, false},
        {LcOmPrintInfo::eCAN_STRETCH_DIB, false},
        {LcOmPrintInfo::eCAN_STRETCH_BLOCKS | LcOmPrintInfo::eCAN_STRETCH_DIB, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "capabilities " << c.caps);
        messages.clear();
        const std::string pdf = m_folder.Path() + "/caps.pdf";
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        LcOmPrintInfo info(&printer);
        // Overwrites what was found for the printer, before the first printing call, so that both
        // calls below work with the capabilities under test.
        info.m_raster_caps = c.caps;
        // For a PDF printer the output file serves as its name, and that is the name the message
        // must show.
        EXPECT_EQ(info.m_printer_name, QString::fromStdString(pdf));
        View()->OnBeginPrinting(nullptr, &info);
        View()->OnPrint(nullptr, &info);
        if (c.refused) {
            EXPECT_EQ(messages,
                      std::vector<QString>{QString::fromStdString(pdf) + " cannot print pictures."});
            EXPECT_EQ(info.m_continue_printing, 0);
            EXPECT_EQ(View()->GetPrintViewer(), nullptr);
            EXPECT_EQ(View()->IsPrinted(), 0);
        } else {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(info.m_continue_printing, 1);
            ASSERT_NE(View()->GetPrintViewer(), nullptr);
            EXPECT_EQ(View()->IsPrinted(), 1);
        }
        // Called after a refusal too; in both cases no print viewer may be left behind.
        View()->OnEndPrinting(nullptr, &info);
        EXPECT_EQ(View()->GetPrintViewer(), nullptr);
    }
}

// The print dialog's answer, scripted: cancel prints nothing; OK prints
// where the dialog set the printer to.
struct DialogAnswer
{
    // Returned as the dialog's result: 0 for cancel, 1 for OK.
    int answer;
    std::string file;
    int shown = 0;
};

int AnswerDialog(QPrinter *printer, void *data)
{
    // data is the pointer given to SetPrintDialogScript, so the DialogAnswer must outlive the
    // script's registration.
    auto *answer = static_cast<DialogAnswer *>(data);
    ++answer->shown;
    // The printer is set up even when the answer is cancel, so a job run by mistake would leave a
    // file for the test to find.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(answer->file));
    return answer->answer;
}

TEST_F(ViewPrint, ThePrintCommandPrintsWhereTheDialogSaysAndNothingWhenItIsCancelled)
{
    OpenPlant();
    for (int answer : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "answer " << answer);
        // Each answer gets its own file name, so the cancelled round cannot be confused with the
        // printed one.
        DialogAnswer dialog{answer, m_folder.Path() + "/dialog" + std::to_string(answer) + ".pdf"};
        LcOmView::SetPrintDialogScript(&AnswerDialog, &dialog);
        // The result is 1 for a cancelled dialog as well: it says that the command was handled,
        // not that something was printed.
        EXPECT_EQ(View()->OnCmdMsg(LcOmView::eID_FILE_PRINT), 1);
        // dialog ends with this pass of the loop, so the script pointing at it is removed first.
        LcOmView::SetPrintDialogScript(nullptr, nullptr);
        EXPECT_EQ(dialog.shown, 1);
        EXPECT_EQ(View()->GetPrintViewer(), nullptr);
        if (!answer) {
            EXPECT_FALSE(std::filesystem::exists(dialog.file));
            continue;
        }
        std::string info;
        ASSERT_EQ(TkTestRunProgram({"pdfinfo", dialog.file}, &info), 0);
        const size_t pages = info.find("Pages:");
        ASSERT_NE(pages, std::string::npos) << info;
        EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 1) << info;
    }
    // While no job runs, the print commands are enabled.
    for (unsigned id :
         {LcOmView::eID_FILE_PRINT, LcOmView::eID_FILE_PRINT_DIRECT, LcOmView::eID_FILE_PRINT_PREVIEW}) {
        LcOmCmdUI ui(id);
        ASSERT_EQ(View()->OnUpdateCmdUI(&ui), 1) << id;
        // Both flags are needed: the view must have set the state itself, and set it to enabled.
        EXPECT_TRUE(ui.m_enable_set && ui.m_enabled) << id;
    }
}

TEST_F(ViewPrint, AJobWithoutAPictureToPrintSaysWhyAndLeavesNoFile)
{
    OpenPlant();
    std::vector<QString> messages;
    LcOmMessageBox::SetScript([&](const QString &text, unsigned) {
        messages.push_back(text);
        return 1;
    });
    // The view makes no print viewer.
    m_view->m_refuse = true;
    const std::string pdf = m_folder.Path() + "/stopped.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    EXPECT_EQ(View()->RunPrintJob(&printer, 1), 0);
    EXPECT_EQ(messages,
              std::vector<QString>{"The page cannot be printed: no picture of the view can be made."});
    EXPECT_EQ(View()->GetPrintViewer(), nullptr);
    // The refused request is counted too, so this shows that the job asked once and did not try
    // again.
    EXPECT_EQ(m_view->m_viewers, 1);
    EXPECT_FALSE(std::filesystem::exists(pdf));

    // A printer that cannot be opened is named, and the job's viewer goes.
    m_view->m_refuse = false;
    // The next comparison is with the whole list, so the first job's message must go.
    messages.clear();
    // The folder "missing" is not created, so the file cannot be opened for writing.
    const std::string nowhere = m_folder.Path() + "/missing/page.pdf";
    printer.setOutputFileName(QString::fromStdString(nowhere));
    EXPECT_EQ(View()->RunPrintJob(&printer, 1), 0);
    EXPECT_EQ(messages,
              std::vector<QString>{QString::fromStdString("The printer " + nowhere + " cannot be opened.")});
    // The second job did make a viewer although its printer could not be opened, which is why its
    // removal is checked next.
    EXPECT_EQ(m_view->m_viewers, 2);
    EXPECT_EQ(View()->GetPrintViewer(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(ViewPrint, RepaintingThePreviewDrawsThePictureOnlyTheFirstTime)
{
    OpenPlant();
    // The counts start at -1, a value no real count has, so a callback that did not run cannot
    // pass for a good result.
    int paints = 0, framesWhileOpen = -1, viewersWhileOpen = -1;
    std::vector<int> flagWhileOpen;
    bool found = false, timedOut = false;
    const QDeadlineTimer guard(60000);
    // The preview is modal and its command returns only after the dialog closes, so whatever is to
    // be seen while it is open must be looked at from this timer.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (guard.hasExpired()) {
                timedOut = true;
                poll.stop();
            }
            return;
        }
        // Stopped before the dialog is worked on, so that events handled during the repaints
        // cannot enter this callback a second time.
        poll.stop();
        found = true;
        auto *preview = dialog->findChild<QPrintPreviewWidget *>();
        // Connected once the dialog is already open, so paints counts the repaints from here on
        // and not an earlier first one.
        QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter *) { ++paints; });
        if (preview) {
            // Twice at another zoom, as a user zooming in and out.
            preview->setZoomFactor(2.0);
            preview->updatePreview();
            preview->setZoomFactor(0.5);
            preview->updatePreview();
        }
        // Read before the dialog is closed, because the viewer behind m_made goes away with the
        // preview.
        framesWhileOpen = m_view->m_made ? m_view->m_made->m_frames : -1;
        viewersWhileOpen = m_view->m_viewers;
        flagWhileOpen = m_print_frame->m_preview;
        // Ends the modal loop and lets the command below return.
        dialog->reject();
    });
    poll.start();
    ASSERT_EQ(View()->OnCmdMsg(LcOmView::eID_FILE_PRINT_PREVIEW), 1);
    poll.stop();
    ASSERT_FALSE(timedOut) << "the preview did not open";
    ASSERT_TRUE(found);
    // A lower bound: each updatePreview asks for one paint, and Qt may add more of its own. What
    // matters is that the frame count below stays at 1 all the same.
    EXPECT_GE(paints, 2);
    EXPECT_EQ(viewersWhileOpen, 1);
    EXPECT_EQ(framesWhileOpen, 1);
    // While the preview is open the frame has been told of its start and not yet of its end; the
    // closing 0 appears in the next check.
    EXPECT_EQ(flagWhileOpen, std::vector<int>{1});
    EXPECT_EQ(m_print_frame->m_preview, (std::vector<int>{1, 0}));
    EXPECT_EQ(View()->GetPrintViewer(), nullptr);
}

} // namespace
