#pragma once
// CSizingControlBarCF: a sizing dock bar whose gripper, while docked, is drawn
// as a window caption: a band shading from the caption colour to its gradient
// colour, the bar's title and the close button. The colours are the active
// ones while the keyboard focus is inside the bar, else the inactive ones.

#include <QColor>
#include <QFont>
#include <QString>

#include "bars/CSizingControlBarG.h"

class CSizingControlBarCF : public CSizingControlBarG
{
public:
    // Slices the band's shading is drawn in.
    static constexpr int kGradientSlices = 64;

    CSizingControlBarCF();
    ~CSizingControlBarCF() override;

    // Re-reads whether the focus is inside the bar; repaints the caption when
    // that changed. Runs on every focus change too.
    virtual void OnUpdateCmdUI(QWidget *target, int disableIfNoHandler);
    void NcPaintGripper(QPainter &painter, const QRect &strip) override;

    // The caption band in strip coordinates.
    QRect CaptionBand() const;
    // The font of the caption's title.
    QFont CaptionFont() const;
    // Start and end colours of an active or inactive caption, and its text colour.
    void GetCaptionColours(int active, QColor *start, QColor *end, QColor *text) const;
    // The colour of slice i of the band's shading.
    static QColor SliceColour(const QColor &start, const QColor &end, int i);

    int IsActive() const { return m_bActive; }
    const QString &GetCaptionFace() const { return m_captionFace; }
    static int GetCaptionOffset();

protected:
    void changeEvent(QEvent *event) override;

private:
    int m_bActive = 0;
    QString m_captionFace;
};
