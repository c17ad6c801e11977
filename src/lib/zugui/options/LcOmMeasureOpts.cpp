// The measuring options page.

#include "options/LcOmMeasureOpts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "options/LcOmColourChoice.h"
#include "options/LcOmDataExchange.h"

namespace
{

// Edits the line, snapping and colour settings of the measuring tools on working members kept
// apart from the record. Load copies a record into them, for the current values as well as for the
// defaults, and UpdateData(0) then shows them. On saving, DoDataExchange reads the controls back,
// and GetValues copies the members out. The colour is not part of that exchange: OnColor changes
// it in place.
LcOmPropertyPage *Make()
{
    return new LcOmMeasureOpts;
}

// The snap flags and their check boxes.
const struct
{
    int m_id;
    // One bit of m_snap_flags: 1 for vertices, 2 for edges and 4 for lines, so a value of 5 means
    // vertices and lines.
    int m_flag;
} kSnapBoxes[] = {
    {LcOmMeasureOpts::eIDC_SNAP_1, 1}, {LcOmMeasureOpts::eIDC_SNAP_2, 2}, {LcOmMeasureOpts::eIDC_SNAP_4, 4}};

} // namespace

const LcOmPageClass LcOmMeasureOpts::kClass("LcOmMeasureOpts", &LcOmPropertyPage::kClass, Make);

LcOmMeasureOpts::LcOmMeasureOpts() : LcOmPropertyPage(eTEMPLATE)
{
    setWindowTitle(QStringLiteral("Measure"));
}

void LcOmMeasureOpts::Load(const LcOpMeasureProps &record)
{
    m_line_thickness = record.m_line_thickness;
    m_render_style = record.m_render_style;
    // Keeps the low byte of the snap style: 0x105 becomes 5. Higher bits are not held in the page,
    // so GetValues does not write them.
    m_snap_flags = record.m_snap_style & 0xff;
    m_snap_tolerance = record.m_snap_tolerance;
    m_colour[0] = record.m_red;
    m_colour[1] = record.m_green;
    m_colour[2] = record.m_blue;
}

void LcOmMeasureOpts::SetValues(const LcOpMeasureProps &current, const LcOpMeasureProps &defaults)
{
    // Kept for the defaults button, which can then restore them without the caller.
    m_defaults = defaults;
    Load(current);
    UpdateData(0);
}

// Takes the members as they are, so edits in the controls count only after a saving exchange. A
// null out is ignored.
void LcOmMeasureOpts::GetValues(LcOpMeasureProps *out) const
{
    if (!out)
        return;
    out->m_line_thickness = m_line_thickness;
    out->m_render_style = m_render_style;
    out->m_snap_style = m_snap_flags;
    out->m_snap_tolerance = m_snap_tolerance;
    out->m_red = m_colour[0];
    out->m_green = m_colour[1];
    out->m_blue = m_colour[2];
}

void LcOmMeasureOpts::CreateControls()
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Line &thickness:"), this), 0, 0);
    layout->addWidget(LcOmWithId(new QLineEdit(this), eIDC_THICKNESS), 0, 1);
    layout->addWidget(LcOmWithId(new QSpinBox(this), eIDC_THICKNESS_SPIN), 0, 2);
    layout->addWidget(
        LcOmWithId(new QCheckBox(QStringLiteral("&Draw lines over the model"), this), eIDC_RENDER_STYLE), 1,
        0, 1, 3);
    layout->addWidget(LcOmWithId(new QCheckBox(QStringLiteral("Snap to &vertices"), this), eIDC_SNAP_1), 2, 0,
                      1, 3);
    layout->addWidget(LcOmWithId(new QCheckBox(QStringLiteral("Snap to &edges"), this), eIDC_SNAP_2), 3, 0, 1,
                      3);
    layout->addWidget(LcOmWithId(new QCheckBox(QStringLiteral("Snap to &lines"), this), eIDC_SNAP_4), 4, 0, 1,
                      3);
    layout->addWidget(new QLabel(QStringLiteral("Snap t&olerance (pixels):"), this), 5, 0);
    layout->addWidget(LcOmWithId(new QLineEdit(this), eIDC_SNAP_TOLERANCE), 5, 1);
    layout->addWidget(LcOmWithId(new QSpinBox(this), eIDC_TOLERANCE_SPIN), 5, 2);
    auto *colour = LcOmWithId(new QPushButton(QStringLiteral("&Colour..."), this), eIDC_COLOUR);
    layout->addWidget(colour, 6, 0);
    auto *defaults = LcOmWithId(new QPushButton(QStringLiteral("De&faults"), this), eIDC_DEFAULTS);
    layout->addWidget(defaults, 6, 2);
    layout->setRowStretch(7, 1);
    connect(colour, &QPushButton::clicked, this, [this] { OnColor(); });
    connect(defaults, &QPushButton::clicked, this, [this] { ResetValues(); });
    // Ties each edit to its spin box, looking both up by id, so this has to come after they are
    // added. The int casts give both pairs the same type, which the braced list needs.
    for (auto [edit, spin] : {std::pair{int(eIDC_THICKNESS), int(eIDC_THICKNESS_SPIN)},
                              std::pair{int(eIDC_SNAP_TOLERANCE), int(eIDC_TOLERANCE_SPIN)}})
        LcOmPairSpin(qobject_cast<QLineEdit *>(GetDlgItem(edit)), qobject_cast<QSpinBox *>(GetDlgItem(spin)));
}

int LcOmMeasureOpts::OnInitDialog()
{
    if (auto *spin = qobject_cast<QSpinBox *>(GetDlgItem(eIDC_THICKNESS_SPIN))) {
        // setRange moves a value that lies outside the new range and emits valueChanged. Blocking
        // the signal keeps that adjustment from reaching the paired edit.
        const QSignalBlocker block(spin);
        spin->setRange(LcOpMeasureProps::kMinLineThickness, LcOpMeasureProps::kMaxLineThickness);
    }
    if (auto *spin = qobject_cast<QSpinBox *>(GetDlgItem(eIDC_TOLERANCE_SPIN))) {
        const QSignalBlocker block(spin);
        spin->setRange(kMinToleranceSpin, kMaxToleranceSpin);
    }
    // The base class runs after the ranges are set, so its part of the opening already finds the
    // final limits and not the QSpinBox default of 0 to 99.
    return LcOmPropertyPage::OnInitDialog();
}

void LcOmMeasureOpts::DoDataExchange(LcOmDataExchange *exchange)
{
    exchange->Text(eIDC_THICKNESS, &m_line_thickness);
    exchange->MinMax(eIDC_THICKNESS, m_line_thickness, LcOpMeasureProps::kMinLineThickness,
                     LcOpMeasureProps::kMaxLineThickness);
    exchange->Check(eIDC_RENDER_STYLE, &m_render_style);
    for (const auto &box : kSnapBoxes) {
        // Turns the bit into a plain 0 or 1 for the check box.
        int on = (m_snap_flags & box.m_flag) != 0;
        exchange->Check(box.m_id, &on);
        // Bits change only when saving and while no field has failed, so a rejected thickness
        // leaves the flags alone. Clearing vertices in 5 gives 5 & ~1 = 4, and the other bits stay
        // as they were.
        if (exchange->IsSaving() && !exchange->HasFailed())
            m_snap_flags = on ? (m_snap_flags | box.m_flag) : (m_snap_flags & ~box.m_flag);
    }
    exchange->Text(eIDC_SNAP_TOLERANCE, &m_snap_tolerance);
}

void LcOmMeasureOpts::OnColor()
{
    // Passes the three-part array itself, so a chosen colour lands in m_colour and goes out with
    // the next GetValues.
    LcOmColourChoice::Choose(this, m_colour);
}

void LcOmMeasureOpts::ResetValues()
{
    // Replaces all the working values, including the colour and any unsaved edits, and then
    // refreshes the controls. The record itself is untouched until GetValues.
    Load(m_defaults);
    UpdateData(0);
}
