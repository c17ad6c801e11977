#pragma once
// LcCustomisePrinter: the modal dialog in which the user places the
// rendered image on the printer page. It works on a print context: it
// shows a scaled preview of the page, its printable area and the image,
// takes the image's margins and size in inches or millimetres, fits or
// centres it, sets the print quality (the divisor the image is rendered
// smaller by) and runs the page setup of the printer. OK writes the image
// rectangle and the divisor back into the context; Cancel puts back the
// divisor the context had.
//
// Lengths are kept in metres. When the printable area changes (another
// printer or paper) the image is scaled by the larger change of the two
// axes, keeps its own proportions and the relative place of its centre.
#include "Utils/LcToolTip.h"

#include <QDialog>
#include <QRect>

class LcPrintContext;
struct LtPrintDeviceMode;
class QComboBox;
class QFont;
class QLabel;
class QLineEdit;
class QSlider;

class LcCustomisePrinter : public QDialog, public LcToolTip
{
public:
    static constexpr unsigned kTemplate = 625;
    enum : unsigned
    {
        kOk = 50030,
        kCancel = 50031,
        kSetup = 50032,
        kOutputSize = 50033,
        kTop = 50034,
        kFitHeight = 50035,
        kUnit = 50037,
        kLeft = 50039,
        kFitWidth = 50040,
        kWidth = 50042,
        kCentreHorizontally = 50043,
        kHeight = 50045,
        kCentreVertically = 50046,
        kQuality = 50048,
        kPreview = 50052
    };

    LcCustomisePrinter(QWidget *parent, const QFont *font);
    ~LcCustomisePrinter() override;

    // Runs the dialog on context (not null): the modal result.
    int Run(LcPrintContext *context, int hideQuality);
    // The dialog's start on context, without running it.
    void Init(LcPrintContext *context, int hideQuality);

    // The steps the controls run.
    void Recompute(int initialise);
    void Display();
    void TakeTypedValue(unsigned edit);
    void FitWidth();
    void FitHeight();
    void CentreHorizontally();
    void CentreVertically();
    void SetQualityPosition(int position);
    void Ok();
    void Cancel();
    // Runs the page setup of the context's printer; on OK takes the
    // printer as TakePrinter does. The setup dialog's result.
    int PrinterSetup();
    // Takes a new printer's device mode: the page is measured on it, the
    // image kept in printer pixels when the page changed, then recomputed.
    void TakePrinter(const LtPrintDeviceMode &mode);

    // The unit lengths are shown in: 0 inches, 1 millimetres (shared by all
    // these dialogs while the program runs).
    static int Unit();
    static void SetUnit(int unit);

    // The image and printable area in metres, and the preview's rectangles.
    double ImageLeft() const { return m_left; }
    double ImageTop() const { return m_top; }
    double ImageWidth() const { return m_width; }
    double ImageHeight() const { return m_height; }
    double PrintableWidth() const { return m_printableWidth; }
    double PrintableHeight() const { return m_printableHeight; }
    int QualityPosition() const { return m_quality; }
    const QRect &PageRect() const { return m_pageRect; }
    const QRect &PrintableRect() const { return m_printableRect; }
    const QRect &ImageRect() const { return m_imageRect; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void ReadPage();
    int Resolution() const;
    double ToMetres(double pixels) const;
    double ToPixels(double metres) const;
    QLineEdit *EditOf(unsigned id) const;

    const QFont *m_font = nullptr;
    LcPrintContext *m_context = nullptr;
    int m_hideQuality = 0;
    int m_quality = 2;
    int m_savedDivisor = 1;
    int m_updating = 0;
    double m_printableWidth = 0, m_printableHeight = 0;
    double m_pageWidth = 0, m_pageHeight = 0;
    double m_previousPrintableWidth = 0, m_previousPrintableHeight = 0;
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    double m_pageHeightPixels = 0;
    double m_scaleX = 0, m_scaleY = 0;
    QRect m_pageRect, m_printableRect, m_imageRect;

    QLabel *m_outputSize = nullptr;
    QLineEdit *m_edits[4] = {};
    QComboBox *m_unit = nullptr;
    QSlider *m_slider = nullptr;
    QWidget *m_preview = nullptr;
};
