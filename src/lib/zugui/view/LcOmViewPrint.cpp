// LcOmView's printing, print preview and render window options: the page
// is the on-screen viewer's view drawn again by an off-screen viewer at a
// size that fits the page, and copied onto the page scaled.
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cstdint>

#include "app/LcOmMessageBox.h"
#include "doc/LcOmDoc.h"
#include "error/LcUError.h"
#include "imageformat/LcOpImage.h"
#include "offscreen/LcOmDIBViewer.h"
#include "progress/LcOpProgress.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"
#include "view/LcOmPrintInfo.h"
#include "view/LcOmRenderWndOptsDlg.h"
#include "view/LcOmView.h"
#include "view/LcOmViewFrame.h"
#include "view/LcOmViewViewer.h"
#include "window/LcOmWindowHandler.h"

namespace
{

// The size a print viewer is made with; every job sets its own.
constexpr int kPrintViewerSize = 100;
// A fitted picture is never larger than the scaled page, so every job's
// picture is one the off-screen viewer can make.
static_assert(LcOmView::kMaxPrintSide <= LcOmDIBViewer::kMaxImageSize);

LcOmView::PrintDialogScript s_dialog_script = nullptr;
void *s_dialog_script_data = nullptr;

QString Text(unsigned id)
{
    LcUWideStringBuffer text;
    if (!LcOmWin32BasicString::LoadResString(id, &text) || !text.GetString())
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()));
}

// The print viewer's bitmap (blue, green, red, the bottom row first, rows
// padded to 4 bytes) as an image the right way up.
QImage PictureOf(LcOmDIBViewer *viewer)
{
    const LcOpImageHeader *header = viewer->GetBitmapInfo();
    const unsigned char *bits = viewer->GetBits();
    if (!header || !bits)
        return QImage();
    const int width = int(header->GetWidth()), height = int(header->GetHeight());
    const qsizetype row = LcOpImageHeader::GetPaddedRowSize(header->GetWidth(), LcOpImageHeader::eRGB);
    return QImage(bits, width, height, row, QImage::Format_BGR888).mirrored(false, true);
}

} // namespace

QSize LcOmView::ScalePage(QSize page)
{
    int w = page.width(), h = page.height();
    if (w > h && w > kMaxPrintSide) {
        h = int(std::int64_t(h) * kMaxPrintSide / w);
        w = kMaxPrintSide;
    } else if (h >= w && h > kMaxPrintSide) {
        w = int(std::int64_t(w) * kMaxPrintSide / h);
        h = kMaxPrintSide;
    }
    return QSize(w, h);
}

QRect LcOmView::FitInto(QSize size, QSize page)
{
    const std::int64_t w = size.width(), h = size.height(), W = page.width(), H = page.height();
    // A side of 0 has no ratio to keep (and would divide by zero).
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return QRect();
    if (h * W < w * H) {
        const int fitted = int(h * W / w);
        return QRect(0, int((H - fitted) / 2), int(W), fitted);
    }
    const int fitted = int(w * H / h);
    return QRect(int((W - fitted) / 2), 0, fitted, int(H));
}

void LcOmView::SetPrintDialogScript(PrintDialogScript script, void *data)
{
    s_dialog_script = script;
    s_dialog_script_data = data;
}

LcOmDIBViewer *LcOmView::CreatePrintViewer(LcNvNavDriver *driver)
{
    return new LcOmDIBViewer(kPrintViewerSize, kPrintViewerSize, m_document, driver);
}

LcOmDIBViewer *LcOmView::MakePrintViewer()
{
    if (!m_viewer)
        return nullptr;
    LcOmDIBViewer *viewer = CreatePrintViewer(m_viewer->EditNavWnd().EditNavigator());
    if (viewer)
        viewer->SetView(m_document ? m_document->GetState() : nullptr, m_viewer, nullptr);
    return viewer;
}

void LcOmView::DeletePrintViewer()
{
    LcOmDIBViewer *viewer = m_print_viewer;
    m_print_viewer = nullptr;
    m_printed = 0;
    if (viewer) {
        viewer->EndImage();
        delete viewer;
    }
}

void LcOmView::StopPrinting(LcOmPrintInfo *info, const QString &reason)
{
    info->m_continue_printing = 0;
    if (!reason.isEmpty())
        LcOmMessageBox::Show(reason, LcUError::eMB_OK | LcUError::eMB_ICONWARNING, this);
}

int LcOmView::OnPreparePrinting(LcOmPrintInfo *info)
{
    info->SetMaxPage(1);
    if (info->m_preview || info->m_direct || !info->m_printer)
        return 1;
    int answer;
    if (s_dialog_script) {
        answer = s_dialog_script(info->m_printer, s_dialog_script_data);
    } else {
        QPrintDialog dialog(info->m_printer, this);
        dialog.setMinMax(1, info->GetMaxPage());
        answer = dialog.exec() == QDialog::Accepted ? 1 : 0;
    }
    if (answer)
        info->ReadPrinter();
    return answer;
}

void LcOmView::OnBeginPrinting(QPainter *, LcOmPrintInfo *info)
{
    if (!(info->m_raster_caps & (LcOmPrintInfo::eCAN_STRETCH_DIB | LcOmPrintInfo::eCAN_STRETCH_BLOCKS))) {
        QString text = Text(kIdsCannotStretch);
        // A host without the text still tells the user.
        if (text.isEmpty())
            text = QStringLiteral("The printer %s cannot print pictures.");
        text.replace(QStringLiteral("%s"), info->m_printer_name);
        StopPrinting(info, text);
        return;
    }
    if (!m_viewer) {
        StopPrinting(info, QString());
        return;
    }
    int w = 0, h = 0;
    m_viewer->GetWindowSize(&w, &h);
    const QRect fitted = FitInto(QSize(w, h), ScalePage(info->m_page_pixels));
    if (fitted.isEmpty()) {
        StopPrinting(info,
                     QStringLiteral("The view has no picture to print: its window or the page has no size."));
        return;
    }
    if (!m_print_viewer)
        m_print_viewer = MakePrintViewer();
    if (!m_print_viewer) {
        StopPrinting(info, QStringLiteral("The page cannot be printed: no picture of the view can be made."));
        return;
    }
    m_print_viewer->SetSize(fitted.width(), fitted.height());
    m_printed = 0;
    // A picture that cannot be made would print an empty page as if all
    // were well: the job stops with the reason instead.
    if (!m_print_viewer->BeginImage())
        StopPrinting(info, QStringLiteral("The page cannot be printed: %1")
                               .arg(QString::fromUtf8(m_print_viewer->GetErrorText())));
}

void LcOmView::OnPrint(QPainter *dc, LcOmPrintInfo *info)
{
    if (!m_print_viewer || !m_print_viewer->GetBitmap())
        return;
    if (!m_printed) {
        if (m_document)
            m_document->BeginWaitCursor();
        m_print_viewer->GLRender(static_cast<LcOpProgress *>(nullptr));
        if (m_document)
            m_document->EndWaitCursor();
        m_printed = 1;
    }
    if (!dc)
        return;
    const QRect target =
        FitInto(QSize(m_print_viewer->GetWidth(), m_print_viewer->GetHeight()), info->m_page_pixels);
    if (target.isEmpty())
        return;
    // A printer draws the bitmap itself when it can scale one; else the
    // picture goes as a scaled block of pixels. Both are the same pixels
    // here, copied by the painter.
    if (info->m_raster_caps & (LcOmPrintInfo::eCAN_STRETCH_DIB | LcOmPrintInfo::eCAN_STRETCH_BLOCKS))
        dc->drawImage(target, PictureOf(m_print_viewer));
}

void LcOmView::OnEndPrinting(QPainter *, LcOmPrintInfo *)
{
    DeletePrintViewer();
}

int LcOmView::RunPrintJob(QPrinter *printer, int direct)
{
    if (!printer)
        return 0;
    LcOmPrintInfo info(printer);
    info.m_direct = direct ? 1 : 0;
    if (!OnPreparePrinting(&info))
        return 0;
    // The job begins before the printer is opened: what begins it needs
    // only the page's size, and a job it stops then leaves no sheet and no
    // file behind (opening a file printer makes the file).
    OnBeginPrinting(nullptr, &info);
    if (!info.m_continue_printing) {
        OnEndPrinting(nullptr, &info);
        return 0;
    }
    QPainter painter;
    if (!painter.begin(printer)) {
        OnEndPrinting(nullptr, &info);
        // No printer installed leaves the default one without a name.
        const QString text =
            info.m_printer_name.isEmpty()
                ? QStringLiteral("No printer can be opened.")
                : QStringLiteral("The printer %1 cannot be opened.").arg(info.m_printer_name);
        LcOmMessageBox::Show(text, LcUError::eMB_OK | LcUError::eMB_ICONWARNING, this);
        return 0;
    }
    int printed = 0;
    for (info.m_current_page = info.m_min_page;
         info.m_continue_printing && info.m_current_page <= info.GetMaxPage(); ++info.m_current_page) {
        OnPrint(&painter, &info);
        printed = 1;
    }
    OnEndPrinting(&painter, &info);
    painter.end();
    return printed;
}

void LcOmView::OnFilePrintPreview()
{
    if (!m_viewer)
        return;
    DeletePrintViewer();
    m_print_viewer = MakePrintViewer();
    LcOmViewFrame *frame = GetFrame();
    if (frame)
        frame->SetPrintPreview(1);
    QPrinter printer(QPrinter::HighResolution);
    LcOmPrintInfo info(&printer);
    info.m_preview = 1;
    if (OnPreparePrinting(&info)) {
        QPrintPreviewDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("LcOmPrintPreview"));
        bool begun = false;
        // The preview paints its pages whenever it shows them anew; the job
        // begins with the first paint, and the picture is drawn only then.
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter *target) {
            QPainter painter(target);
            info.m_printer = target;
            info.ReadPrinter();
            if (!begun) {
                begun = true;
                OnBeginPrinting(&painter, &info);
            }
            if (info.m_continue_printing)
                OnPrint(&painter, &info);
        });
        dialog.exec();
    }
    OnEndPrinting(nullptr, &info);
    OnEndPrintPreview();
}

void LcOmView::OnEndPrintPreview()
{
    if (LcOmViewFrame *frame = GetFrame())
        frame->SetPrintPreview(0);
}

void LcOmView::OnRenderWndOpts()
{
    LcOmRenderWndOptsDlg dialog(m_render_wnd_width, m_render_wnd_height, m_render_wnd_mode, this);
    if (dialog.DoModal() != 1)
        return;
    SetRenderWndMode(dialog.m_mode, dialog.m_width, dialog.m_height);
    if (m_viewer)
        m_viewer->OnSize(LcOmWindowHandler::eSIZE_RESTORED, m_render_rect.width(), m_render_rect.height());
}

int LcOmView::OnPrintCmdMsg(unsigned id)
{
    switch (id) {
    case eID_FILE_PRINT:
    case eID_FILE_PRINT_DIRECT: {
        QPrinter printer(QPrinter::HighResolution);
        RunPrintJob(&printer, id == eID_FILE_PRINT_DIRECT);
        return 1;
    }
    case eID_FILE_PRINT_PREVIEW:
        OnFilePrintPreview();
        return 1;
    case eID_RENDER_WND_OPTS:
        OnRenderWndOpts();
        return 1;
    default:
        return 0;
    }
}

int LcOmView::OnUpdatePrintCmdUI(LcOmCmdUI *ui)
{
    switch (ui->GetID()) {
    case eID_FILE_PRINT:
    case eID_FILE_PRINT_DIRECT:
    case eID_FILE_PRINT_PREVIEW:
        // Printing draws the on-screen viewer's view, and only one job runs.
        ui->Enable(m_viewer != nullptr && m_print_viewer == nullptr);
        return 1;
    case eID_RENDER_WND_OPTS:
        ui->Enable(true);
        return 1;
    default:
        return 0;
    }
}
