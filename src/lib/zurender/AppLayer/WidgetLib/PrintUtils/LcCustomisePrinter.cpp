/*
 * Runs a modal dialog that places an image on a printed page. Init reads page and image from a
 * print context in pixels; the dialog then works in metres, and Ok converts back to pixels. An
 * edit or button changes a margin or size, then calls Recompute, which fits the image into the
 * printable area and lays out the preview, and then Display, which rewrites the controls from the
 * results. While code fills the controls m_updating is set, so that their signals are not taken
 * for user input.
 */
#include "PrintUtils/LcCustomisePrinter.h"

#include "PrintUtils/LcPrintContext.h"
#include "PrintUtils/LfDialogNumber.h"
#include "PrintUtils/LfNotifyText.h"
#include "PrintUtils/LfPrinterLength.h"
#include "SubWidgets/LfNumberText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfTexts.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kInchesPerMetre = 39.37007874015748;
constexpr double kMetresPerInch = 0.0254, kMetresPerMillimetre = 0.001;
// The slider's positions and the divisors they stand for.
constexpr int kDivisors[3] = {4, 2, 1};
// The preview leaves this many pixels right of the page for its shadow.
constexpr int kShadowRoom = 25;
// The chosen unit, 0 for inches and 1 for millimetres, which is also its index in m_unit. It is
// shared by the dialogs of this class and outlives them; SetUnit turns any number but 1 into 0, so
// it stays a valid index.
int g_unit = 0;

// The edits in the order of m_edits.
constexpr unsigned kEditIds[4] = {LcCustomisePrinter::kTop, LcCustomisePrinter::kLeft,
                                  LcCustomisePrinter::kWidth, LcCustomisePrinter::kHeight};
struct Caption
{
    unsigned id;
    int text;
};
// Table order is row order: the first four labels stand beside the edits of kEditIds, the next two
// beside the unit list and the slider. Reordering one table means reordering the other.
constexpr Caption kCaptions[] = {{50036, 9481}, {50038, 9482}, {50041, 9484}, {50044, 9486},
                                 {50047, 9488}, {50049, 9489}, {50050, 9490}, {50051, 9491}};
struct Button
{
    unsigned id;
    int text;
};
constexpr Button kButtons[] = {{LcCustomisePrinter::kOk, 9476},
                               {LcCustomisePrinter::kCancel, 9477},
                               {LcCustomisePrinter::kSetup, 9478},
                               {LcCustomisePrinter::kFitHeight, 9480},
                               {LcCustomisePrinter::kFitWidth, 9483},
                               {LcCustomisePrinter::kCentreHorizontally, 9485},
                               {LcCustomisePrinter::kCentreVertically, 9487}};
constexpr unsigned kTipped[] = {50052, 50037, 50034, 50035, 50039, 50040, 50042, 50043,
                                50045, 50048, 50050, 50051, 50032, 50030, 50031};

// A ratio's distance from no change: its excess over 1 above 1, itself
// otherwise.
double ChangeFigure(double ratio)
{
    return ratio > 1 ? ratio - 1 : ratio;
}
} // namespace

LcCustomisePrinter::LcCustomisePrinter(QWidget *parent, const QFont *font) : QDialog(parent), m_font(font)
{
    auto *grid = new QGridLayout(this);
    m_preview = new QFrame(this);
    m_preview->setMinimumSize(220, 220);
    LfSetControlId(m_preview, kPreview);
    grid->addWidget(m_preview, 0, 2, 8, 1);
    int row = 0;
    for (const Caption &c : kCaptions) {
        auto *label = new QLabel(this);
        LfSetControlId(label, c.id);
        grid->addWidget(label, row++, 0);
    }
    for (int i = 0; i < 4; ++i) {
        m_edits[i] = new QLineEdit(this);
        LfSetControlId(m_edits[i], kEditIds[i]);
        grid->addWidget(m_edits[i], i, 1);
        const unsigned id = kEditIds[i];
        // The id is captured by value, since the loop is long over when the handler runs.
        connect(m_edits[i], &QLineEdit::editingFinished, this, [this, id] { TakeTypedValue(id); });
    }
    m_unit = new QComboBox(this);
    LfSetControlId(m_unit, kUnit);
    grid->addWidget(m_unit, 4, 1);
    m_slider = new QSlider(Qt::Horizontal, this);
    LfSetControlId(m_slider, kQuality);
    m_slider->setRange(0, 2);
    grid->addWidget(m_slider, 5, 1);
    m_outputSize = new QLabel(this);
    LfSetControlId(m_outputSize, kOutputSize);
    // row is 8 here, one past the last caption; the seven buttons follow in rows 9 and 10, four to
    // a row.
    grid->addWidget(m_outputSize, row, 0, 1, 2);
    int column = 0;
    for (const Button &b : kButtons) {
        auto *button = new QPushButton(this);
        // In a dialog Return would press an auto-default button, so finishing an edit with Return
        // could trigger one of these.
        button->setAutoDefault(false);
        LfSetControlId(button, b.id);
        grid->addWidget(button, row + 1 + column / 4, column % 4);
        ++column;
    }
    auto click = [this](unsigned id, void (LcCustomisePrinter::*handler)()) {
        connect(static_cast<QPushButton *>(LfControl(this, id)), &QPushButton::clicked, this, handler);
    };
    click(kOk, &LcCustomisePrinter::Ok);
    click(kCancel, &LcCustomisePrinter::Cancel);
    click(kFitHeight, &LcCustomisePrinter::FitHeight);
    click(kFitWidth, &LcCustomisePrinter::FitWidth);
    click(kCentreHorizontally, &LcCustomisePrinter::CentreHorizontally);
    click(kCentreVertically, &LcCustomisePrinter::CentreVertically);
    // PrinterSetup returns an int and so does not fit the handler type that click takes.
    connect(static_cast<QPushButton *>(LfControl(this, kSetup)), &QPushButton::clicked, this,
            [this] { PrinterSetup(); });
    connect(m_unit, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_updating || index < 0)
            return;
        g_unit = index;
        Display();
    });
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) { SetQualityPosition(position); });
}

LcCustomisePrinter::~LcCustomisePrinter() = default;

int LcCustomisePrinter::Unit()
{
    return g_unit;
}

void LcCustomisePrinter::SetUnit(int unit)
{
    g_unit = unit == 1 ? 1 : 0;
}

// The context is kept by pointer and is read and written while the dialog runs, so it must live
// until exec returns.
int LcCustomisePrinter::Run(LcPrintContext *context, int hideQuality)
{
    if (!context)
        return QDialog::Rejected;
    Init(context, hideQuality);
    return exec();
}

void LcCustomisePrinter::Init(LcPrintContext *context, int hideQuality)
{
    LcResourceScope scope;
    m_context = context;
    m_hideQuality = hideQuality;
    ToolTipCreate(this);
    setWindowTitle(LfNotifyText(9475));
    for (const Caption &c : kCaptions)
        static_cast<QLabel *>(LfControl(this, c.id))->setText(LfNotifyText(c.text));
    for (const Button &b : kButtons)
        static_cast<QPushButton *>(LfControl(this, b.id))->setText(LfNotifyText(b.text));
    // clear and the first addItem both change the current index. Without the guard the handler
    // would set g_unit to 0 and the remembered unit would be lost.
    m_updating = 1;
    m_unit->clear();
    m_unit->addItem(LfNotifyText(8630));
    m_unit->addItem(LfNotifyText(8631));
    m_updating = 0;
    if (m_hideQuality) {
        m_slider->setEnabled(false);
        m_slider->hide();
        for (unsigned id : {50049u, 50050u, 50051u}) {
            LfControl(this, id)->setEnabled(false);
            LfControl(this, id)->hide();
        }
    }
    m_previousPrintableWidth = m_previousPrintableHeight = 0;
    Recompute(1);
    Display();
    // Kept for Cancel. Display has moved the slider by now, but under m_updating, so the context
    // still holds the divisor it came with.
    m_savedDivisor = m_context ? m_context->GetQualityDivisor() : 1;
    for (unsigned id : kTipped)
        ToolTipAddTool(LfControl(this, id), LfGetWidgetHelpString(75, static_cast<int>(id)));
    if (m_font)
        LfSetDialogFont(this, m_font, 1);
}

int LcCustomisePrinter::Resolution() const
{
    // Without a context or device mode a default mode is used, so the conversions still have a
    // resolution to work with.
    static const LtPrintDeviceMode kNoMode;
    const LtPrintDeviceMode *mode = m_context ? m_context->GetDeviceMode() : nullptr;
    return PrinterResolution(mode ? *mode : kNoMode, m_pageHeightPixels);
}

double LcCustomisePrinter::ToMetres(double pixels) const
{
    return PrinterLengthToMetres(Resolution(), pixels);
}

double LcCustomisePrinter::ToPixels(double metres) const
{
    return PrinterLengthToPixels(Resolution(), metres);
}

// Reads the page from the context and keeps the last printable size as the previous one, which is
// how Recompute notices a new page. A call without a page change makes both sizes equal.
void LcCustomisePrinter::ReadPage()
{
    m_previousPrintableWidth = m_printableWidth;
    m_previousPrintableHeight = m_printableHeight;
    const double pageW = m_context ? m_context->GetPageWidth() : 0;
    const double pageH = m_context ? m_context->GetPageHeight() : 0;
    const double offX = m_context ? m_context->GetPhysicalOffsetX() : 0;
    const double offY = m_context ? m_context->GetPhysicalOffsetY() : 0;
    // This must be set before the first ToMetres below, because Resolution passes it on to
    // PrinterResolution.
    m_pageHeightPixels = pageH;
    m_pageWidth = ToMetres(pageW);
    m_pageHeight = ToMetres(pageH);
    // The offset is taken off twice, so the margin on the far side counts as equal to the near
    // one.
    m_printableWidth = ToMetres(pageW - 2 * offX);
    m_printableHeight = ToMetres(pageH - 2 * offY);
}

// Brings image and preview in line with the page. With initialise set, the image is first read
// from the context; otherwise the members hold the user's latest change. The image is then carried
// over from the previous printable area, limited to the present one, and turned into preview
// rectangles.
void LcCustomisePrinter::Recompute(int initialise)
{
    ReadPage();
    const double pw = m_printableWidth, ph = m_printableHeight;
    if (initialise) {
        if (m_context && m_context->GetImageWidth() != 0 && m_context->GetImageHeight() != 0) {
            m_width = ToMetres(m_context->GetImageWidth());
            m_height = ToMetres(m_context->GetImageHeight());
            m_top = ToMetres(m_context->GetImageOffsetY());
            m_left = ToMetres(m_context->GetImageOffsetX());
            // A margin beyond the page falls back to a quarter, and then the size is cut to the
            // room left. With a printable height of 0.28, a top of 0.30 becomes 0.07 and a height
            // of 0.25 becomes 0.21.
            if (m_top > ph)
                m_top = ph / 4;
            if (m_top + m_height > ph)
                m_height = ph - m_top;
            if (m_left > pw)
                m_left = pw / 4;
            if (m_left + m_width > pw)
                m_width = pw - m_left;
        } else {
            // Without an image size the image takes the middle half of the printable area in each
            // direction.
            m_width = pw / 2;
            m_height = ph / 2;
            m_left = pw / 4;
            m_top = ph / 4;
        }
    }
    const int divisor = m_context ? m_context->GetQualityDivisor() : 1;
    // The inverse of kDivisors: 1 gives position 2, 2 gives 1, and any other divisor counts as 4
    // and gives 0.
    m_quality = divisor == 1 ? 2 : divisor == 2 ? 1 : 0;

    // The image's own proportions, which every rescaling below keeps.
    const double aspect = m_height > 0 && m_width > 0 ? m_width / m_height : 1.0;
    const double oldW = m_previousPrintableWidth, oldH = m_previousPrintableHeight;
    // Zero means that there was no earlier page to carry the image over from. After a plain edit
    // old and new sizes are equal, so nothing is rescaled, the centre stays, and only the limits
    // below have an effect.
    if (oldW != 0 && oldH != 0) {
        const double oldLeft = m_left, oldTop = m_top, oldWidth = m_width, oldHeight = m_height;
        // A plain exchange of width and height (a turned page) is no change
        // of size.
        if ((pw != oldW && pw != oldH) || (ph != oldH && ph != oldW)) {
            const double rx = pw / oldW, ry = ph / oldH;
            if (ChangeFigure(rx) >= ChangeFigure(ry)) {
                m_width *= rx;
                m_height = m_width / aspect;
            } else {
                m_height *= ry;
                m_width = m_height * aspect;
            }
        }
        // The image's centre keeps its relative place. If a 0.2 by 0.3 area grows to 0.3 by 0.45,
        // an image 0.1 wide at left 0.05 becomes 0.15 wide; its centre moves from 0.1 to 0.15 and
        // its left to 0.075.
        m_left = std::max(0.0, pw * (oldLeft + oldWidth / 2) / oldW - m_width / 2);
        m_top = std::max(0.0, ph * (oldTop + oldHeight / 2) / oldH - m_height / 2);
        // An image that sticks out is first moved back towards the edge; it is cut only if it is
        // larger than the printable area itself.
        if (m_left + m_width > pw)
            m_left = std::max(0.0, pw - m_width);
        if (m_top + m_height > ph)
            m_top = std::max(0.0, ph - m_height);
        if (m_left + m_width > pw)
            m_width = pw - m_left;
        if (m_top + m_height > ph)
            m_height = ph - m_top;
    }
    // The block above leaves no negative margin, so this serves the case where it was skipped. The
    // image is enlarged or shrunk to the tighter side and centred: 0.1 by 0.1 on 0.2 by 0.3
    // becomes 0.2 by 0.2 with top 0.05 and left 0.
    if (m_top < 0 || m_left < 0) {
        if (m_width > 0 && m_height > 0 && ph / m_height >= pw / m_width) {
            m_width = pw;
            m_height = m_width / aspect;
        } else {
            m_height = ph;
            m_width = m_height * aspect;
        }
        m_top = (ph - m_height) / 2;
        m_left = (pw - m_width) / 2;
    }

    // The preview: the page as large as fits a square as wide as the frame
    // less the shadow's room, centred in the frame.
    const QRect frame = m_preview->geometry();
    // A frame 220 wide gives a side of 195; a page of 0.21 by 0.297 then becomes 137 by 195
    // pixels.
    const int side = std::max(0, frame.width() - kShadowRoom);
    int w = side, h = side;
    if (m_pageWidth > 0 && m_pageHeight > 0) {
        if (m_pageWidth > m_pageHeight)
            h = static_cast<int>(side * m_pageHeight / m_pageWidth);
        else
            w = static_cast<int>(side * m_pageWidth / m_pageHeight);
    }
    m_pageRect = QRect(frame.left() + (frame.width() - w) / 2, frame.top() + (frame.height() - h) / 2, w, h);
    // Half the difference between page and printable size is the margin on one side, scaled here
    // to preview pixels.
    const int insetX = m_pageWidth > 0 ? static_cast<int>((m_pageWidth - pw) / 2 * w / m_pageWidth) : 0;
    const int insetY = m_pageHeight > 0 ? static_cast<int>((m_pageHeight - ph) / 2 * h / m_pageHeight) : 0;
    m_printableRect = m_pageRect.adjusted(insetX, insetY, -insetX, -insetY);
    // Preview pixels per metre, or 0 when nothing is printable, which avoids a division by zero.
    m_scaleX = pw > 0 ? m_printableRect.width() / pw : 0;
    m_scaleY = ph > 0 ? m_printableRect.height() / ph : 0;
    const int left = m_printableRect.left() + static_cast<int>(m_left * m_scaleX);
    const int top = m_printableRect.top() + static_cast<int>(m_top * m_scaleY);
    // QRect counts its bottom right corner as inside, so even an image scaled to nothing keeps one
    // pixel.
    m_imageRect = QRect(QPoint(left, top), QPoint(left + static_cast<int>(m_width * m_scaleX),
                                                  top + static_cast<int>(m_height * m_scaleY)));
    update();
}

void LcCustomisePrinter::Display()
{
    // Moving the list and the slider emits their change signals; unguarded, they would call
    // Display again or write a divisor to the context.
    m_updating = 1;
    m_unit->setCurrentIndex(g_unit);
    m_slider->setValue(m_quality);
    const double factor = g_unit == 1 ? 1000.0 : kInchesPerMetre;
    // Same order as m_edits and kEditIds.
    const double values[4] = {m_top, m_left, m_width, m_height};
    for (int i = 0; i < 4; ++i)
        m_edits[i]->setText(QString::fromStdString(LfFormatShortest(values[i] * factor, 4)));
    // With the quality controls hidden the size is shown undivided, whatever divisor the context
    // holds.
    const int divisor = m_hideQuality ? 1 : kDivisors[m_quality];
    const double dpi = Resolution();
    // A width of 0.1 metres at 600 dots per inch with divisor 2 gives 1181 pixels, the fraction
    // being cut off.
    const int outW = static_cast<int>(m_width * kInchesPerMetre * dpi / divisor);
    const int outH = static_cast<int>(m_height * kInchesPerMetre * dpi / divisor);
    m_outputSize->setText(LfNotifyText(9479) + QStringLiteral(" %1x%2").arg(outW).arg(outH));
    m_updating = 0;
}

QLineEdit *LcCustomisePrinter::EditOf(unsigned id) const
{
    for (int i = 0; i < 4; ++i)
        if (kEditIds[i] == id)
            return m_edits[i];
    return nullptr;
}

// Takes a finished edit in the current unit and stores it in metres. Text that is not a number
// changes nothing. A margin at or past the printable edge is dropped, and Display then puts the
// old value back.
void LcCustomisePrinter::TakeTypedValue(unsigned id)
{
    QLineEdit *edit = EditOf(id);
    if (!edit || m_updating)
        return;
    double value = 0;
    if (LfReadNumber(edit->text().left(256).toStdString(), value) != LtNumberRead::Number)
        return;
    value = std::max(0.0, value * (g_unit == 1 ? kMetresPerMillimetre : kMetresPerInch));
    const double pw = m_printableWidth, ph = m_printableHeight;
    switch (id) {
    case kTop:
        // A larger margin shortens the image instead of pushing it off the page: with a printable
        // height of 0.28 and an image 0.2 high, a typed top of 0.1 leaves a height of 0.18.
        if (ph > value + m_height) {
            m_top = value;
        } else if (value < ph) {
            m_top = value;
            m_height = ph - value;
        }
        break;
    case kLeft:
        if (pw > value + m_width) {
            m_left = value;
        } else if (value < pw) {
            m_left = value;
            m_width = pw - value;
        }
        break;
    case kWidth:
        // At least four printer pixels, but the room right of the left margin has the last word:
        // on a printable width of 0.2 with left 0.05, a typed 0.18 becomes 0.15.
        value = std::max(value, ToMetres(1) * 4);
        m_width = pw > value + m_left ? value : pw - m_left;
        break;
    case kHeight:
        value = std::max(value, ToMetres(1) * 4);
        m_height = ph > value + m_top ? value : ph - m_top;
        break;
    default:
        return;
    }
    Recompute(0);
    Display();
}

void LcCustomisePrinter::FitWidth()
{
    // Makes the right margin equal to the left one and leaves the height alone: a left of 0.03 on
    // 0.2 gives a width of 0.14. From the middle onwards no width would remain, so nothing
    // changes.
    if (m_left < m_printableWidth / 2)
        m_width = m_printableWidth - 2 * m_left;
    Recompute(0);
    Display();
}

void LcCustomisePrinter::FitHeight()
{
    // The same for the height, with the top margin repeated at the bottom.
    if (m_top < m_printableHeight / 2)
        m_height = m_printableHeight - 2 * m_top;
    Recompute(0);
    Display();
}

void LcCustomisePrinter::CentreHorizontally()
{
    // Only the margin moves, the size stays: a width of 0.08 on 0.2 gives a left of 0.06.
    m_left = (m_printableWidth - m_width) / 2;
    Recompute(0);
    Display();
}

void LcCustomisePrinter::CentreVertically()
{
    m_top = (m_printableHeight - m_height) / 2;
    Recompute(0);
    Display();
}

void LcCustomisePrinter::SetQualityPosition(int position)
{
    // The range check also protects the index into kDivisors.
    if (m_updating || position == m_quality || position < 0 || position > 2)
        return;
    m_quality = position;
    // The divisor reaches the context at once, not first in Ok, which is why Cancel has to put the
    // saved one back.
    if (m_context)
        m_context->SetQualityDivisor(kDivisors[position]);
    Display();
}

void LcCustomisePrinter::Ok()
{
    if (m_context) {
        // Lengths go back as pixels at the current resolution, the form in which Recompute reads
        // them.
        m_context->SetImageWidth(ToPixels(m_width));
        m_context->SetImageHeight(ToPixels(m_height));
        m_context->SetImageOffsetY(ToPixels(m_top));
        m_context->SetImageOffsetX(ToPixels(m_left));
        m_context->SetQualityDivisor(kDivisors[m_quality]);
    }
    accept();
}

void LcCustomisePrinter::Cancel()
{
    if (m_context)
        m_context->SetQualityDivisor(m_savedDivisor);
    reject();
}

int LcCustomisePrinter::PrinterSetup()
{
    if (!m_context || !m_context->GetDeviceMode())
        return QDialog::Rejected;
    // The page setup works on a temporary printer made from the context's mode; the context takes
    // over its settings only if the user accepts.
    const std::unique_ptr<QPrinter> printer = LcPrintContext::CreatePrinter(*m_context->GetDeviceMode());
    if (!printer)
        return QDialog::Rejected;
    QPageSetupDialog setup(printer.get(), this);
    const int result = setup.exec();
    if (result == QDialog::Accepted)
        TakePrinter(LcPrintContext::DeviceModeOf(*printer));
    return result;
}

void LcCustomisePrinter::TakePrinter(const LtPrintDeviceMode &mode)
{
    if (!m_context)
        return;
    m_context->SetDeviceName(mode.printerName);
    m_context->SetDeviceMode(mode);
    // The new page is measured on a scratch context, so a printer that
    // cannot be made leaves the page as it was.
    LcPrintContext measured(m_context);
    // A width still negative after measuring tells that no page was measured.
    measured.SetPageWidth(-1);
    LcPrintContext::MeasurePage(&measured);
    if (measured.GetPageWidth() >= 0) {
        if (measured.GetPageWidth() != m_context->GetPageWidth() ||
            measured.GetPageHeight() != m_context->GetPageHeight()) {
            // Pixel counts depend on the printer, so the lengths are converted again at the new
            // resolution: 4 inches are 1200 pixels at 300 dots per inch but 2400 at 600. Otherwise
            // Recompute would read the old counts as other lengths.
            const int resolution = PrinterResolution(mode, measured.GetPageHeight());
            m_context->SetImageWidth(PrinterLengthToPixels(resolution, m_width));
            m_context->SetImageHeight(PrinterLengthToPixels(resolution, m_height));
            m_context->SetImageOffsetY(PrinterLengthToPixels(resolution, m_top));
            m_context->SetImageOffsetX(PrinterLengthToPixels(resolution, m_left));
        }
        m_context->SetPageWidth(measured.GetPageWidth());
        m_context->SetPageHeight(measured.GetPageHeight());
        m_context->SetPhysicalOffsetX(measured.GetPhysicalOffsetX());
        m_context->SetPhysicalOffsetY(measured.GetPhysicalOffsetY());
        // The new page must be in the context by now. ReadPage then keeps the old printable size
        // as the previous one, and the image is carried over to the new page.
        Recompute(1);
    }
    Display();
}

// Draws the preview on the dialog itself; m_preview only reserves the place. Its geometry is in
// dialog coordinates, and so are the rectangles from Recompute. Later fills cover earlier ones, so
// the order matters: grey page, white printable area, then the image outline.
void LcCustomisePrinter::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(m_preview->geometry(), Qt::white);
    painter.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past its rectangle on the right and bottom, so growing
    // it only at the top left puts it just around the page.
    painter.drawRect(m_pageRect.adjusted(-1, -1, 0, 0));
    const QColor shadow(175, 175, 175);
    // Both strips are 5 pixels thick and start 5 pixels along, so they meet at the bottom right
    // corner like a shadow cast from the top left.
    painter.fillRect(QRect(m_pageRect.right() + 1, m_pageRect.top() + 5, 5, m_pageRect.height()), shadow);
    painter.fillRect(QRect(m_pageRect.left() + 5, m_pageRect.bottom() + 1, m_pageRect.width(), 5), shadow);
    painter.fillRect(m_pageRect, QColor(200, 200, 200));
    painter.fillRect(m_printableRect, Qt::white);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_imageRect);
}
