#pragma once
// LcCustomiseQTVR: the modal dialog in which the user sets how a QuickTime
// VR movie is rendered: the pan and tilt ranges, the angles the movie
// opens at and the frame counts along each axis. Letters cannot be typed;
// whenever an edit loses the focus every value is held to its range (pan
// 0 to 360, tilt -90 to 90, counts 1 to 1000), an edit that had to be held
// is rewritten, and all eight reach the caller at once.
//
// RunOnKitControls is how the render panels use it: it reads the kit's
// eight movie controls, runs the dialog and writes them back only after
// OK, so Cancel leaves the kit as it was.
#include "Utils/LcToolTip.h"

#include <QDialog>

class QFont;
class QLineEdit;

class LcCustomiseQTVR : public QDialog, public LcToolTip
{
public:
    static constexpr unsigned kTemplate = 611;
    // The edits, in the order of the kit controls 0x500001 to 0x500008.
    static constexpr unsigned kEdits[8] = {50062, 50065, 50061, 50060, 50063, 50066, 50067, 50064};

    LcCustomiseQTVR(QWidget *parent, const QFont *font);
    ~LcCustomiseQTVR() override;

    // Runs the dialog on the caller's values (pan start, end, initial,
    // columns, tilt start, end, initial, rows): the modal result.
    int Run(double *panStart, double *panEnd, double *panInitial, int *panFrames, double *tiltStart,
            double *tiltEnd, double *tiltInitial, int *tiltFrames);
    // Reads the kit's movie controls, runs the dialog and writes all eight
    // back on OK: the modal result.
    static int RunOnKitControls(QWidget *parent, const QFont *font);

    // Fills the edits from the caller's values (the dialog's start).
    void Init();
    // Reads every edit, holds each value to its range and stores it.
    void Validate();

    QLineEdit *Edit(unsigned index) const { return index < 8 ? m_edits[index] : nullptr; }

private:
    const QFont *m_font = nullptr;
    QLineEdit *m_edits[8] = {};
    double *m_angles[6] = {};
    int *m_frames[2] = {};
};
