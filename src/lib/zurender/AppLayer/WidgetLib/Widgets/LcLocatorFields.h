#pragma once
// LcLocatorFields: the six coordinate fields of the light locators, the
// light's position x, y, z and its target x, y, z, each with an edit and a
// drag thumb. A value that the user types or drags is rounded to three
// significant digits; the other five keep the exact values read from the
// light, so editing one coordinate never moves the others. Only an edit
// whose text the user changed is taken in: the text shown for an exact
// value (which may show fewer digits) reads back as that exact value.
//
// Numbers are shown and read in the C locale. A typed text that is no
// finite number is refused: the field shows its value again.
#include "lisystem.h"

#include <QString>

class QLineEdit;
class QWidget;
class LcThumbEdit;
struct LtThumbReport;
struct _LtEntity;

class LcLocatorFields
{
public:
    // The light's position and target variables (value type 42, three
    // doubles).
    static constexpr LtNat32 kPositionVariable = 0x8048, kTargetVariable = 0x8049;
    static constexpr LtNat32 kPointType = 42;
    // How values are shown: the shortest text that reads back exactly, or
    // with two decimals.
    enum Format
    {
        kExact,
        kTwoDecimals
    };

    explicit LcLocatorFields(Format format) : m_format(format) {}

    // Rounds to three significant digits, as printing with "%.2e" and
    // reading back does.
    static double Round(double value);
    QString Text(double value) const;

    // Makes the six edits (ids edits[i]) and thumbs (ids thumbs[i]) in
    // parent; the thumbs' sub-range 0.01 to 10 at the given resolution.
    void Create(QWidget *parent, const unsigned *editIds, const unsigned *thumbIds, unsigned resolution,
                int resizeImage);
    QLineEdit *Edit(int i) const { return m_edit[i]; }
    LcThumbEdit *Thumb(int i) const { return m_thumb[i]; }
    double Value(int i) const { return m_value[i]; }
    void SetValue(int i, double v) { m_value[i] = v; }
    bool PositionKnown() const { return m_positionKnown != 0; }
    bool TargetKnown() const { return m_targetKnown != 0; }

    // The edits show the values.
    void Show();
    // Takes in the edits whose text changed: true when a value changed.
    bool Pull();
    // A thumb report (0xC00CE's message, thumb and record): true when a
    // coordinate changed or a thumb that is none of the six moved, that is
    // when the light is to be written.
    bool OnThumb(unsigned message, const void *thumb, const LtThumbReport *report);

    // Reads the position and target (exactly) and the known flags; the
    // status of the target's read.
    LtStatus ReadLight(_LtEntity *light);
    // Writes the known variables; the kit statuses ORed.
    LtStatus WriteLight(_LtEntity *light) const;

private:
    Format m_format;
    double m_value[6] = {0, 0, 0, 0, 0, 0};
    QString m_shown[6];
    QLineEdit *m_edit[6] = {};
    LcThumbEdit *m_thumb[6] = {};
    int m_positionKnown = 1;
    int m_targetKnown = 1;
    int m_dragging = 0;
    double m_step = 0;
    int m_pressX = 0;
    int m_lastX = 0;
};
