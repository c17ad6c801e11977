// The selection options page.

#include "options/LcOmSelectOpts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "options/LcOmColourChoice.h"
#include "options/LcOmDataExchange.h"
#include "text/LcOmUtils.h"

namespace
{

// Edits a private copy of the selection options: SetValues loads it along with the defaults, and
// GetValues hands it back, so the caller's own options stay as they are until it stores the
// result. DoDataExchange carries values between the copy and the controls, in the direction the
// exchange gives. Radio clicks and the Defaults button change the copy first and then call
// UpdateData(0) to show it. Two tables tie each radio to its value, and both CreateControls and
// DoDataExchange run over them. Make is the factory given to the page's class record.
LcOmPropertyPage *Make()
{
    return new LcOmSelectOpts;
}

} // namespace

const LcOmPageClass LcOmSelectOpts::kClass("LcOmSelectOpts", &LcOmPropertyPage::kClass, Make);

// The order must match pickTexts in CreateControls, which pairs text and id by index. The values
// are not the indexes: the last row, index 6, has the value 7, and no radio stands for 6.
const LcOmSelectOpts::Radio LcOmSelectOpts::kResolutionRadios[7] = {
    {eIDC_BY_MODEL, 0},       {eIDC_BY_LAYER, 1},    {eIDC_BY_FIRST_OBJECT, 2},
    {eIDC_BY_LAST_UNIQUE, 3}, {eIDC_BY_GEOMETRY, 4}, {eIDC_BY_UNIQUE_EQ_GEOMETRY, 5},
    {eIDC_BY_LAST_OBJECT, 7}};
// Paired by index with compactTexts in CreateControls, so the two have to be reordered together.
const LcOmSelectOpts::Radio LcOmSelectOpts::kCompactRadios[3] = {
    {eIDC_COMPACT_MODELS, 0}, {eIDC_COMPACT_LAYERS, 1}, {eIDC_COMPACT_OBJECTS, 2}};

LcOmSelectOpts::LcOmSelectOpts() : LcOmPropertyPage(eTEMPLATE)
{
    setWindowTitle(QStringLiteral("Selection"));
}

void LcOmSelectOpts::SetValues(const LcOpSelectProps &current, const LcOpSelectProps &defaults)
{
    m_defaults = defaults;
    m_values = current;
    UpdateData(0);
}

void LcOmSelectOpts::GetValues(LcOpSelectProps *out) const
{
    // Hands out the copy as it stands and runs no exchange, so what is only in the controls has to
    // be saved before this call.
    if (out)
        *out = m_values;
}

void LcOmSelectOpts::CreateControls()
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(
        LcOmWithId(new QCheckBox(QStringLiteral("&Highlight the selection"), this), eIDC_HIGHLIGHT), 0, 0);
    auto *colour = LcOmWithId(new QPushButton(QStringLiteral("&Colour..."), this), eIDC_COLOUR);
    layout->addWidget(colour, 0, 1);
    // Radio buttons with the same parent exclude each other, so the picks and the compact levels
    // each need a box of their own to keep one choice in each.
    auto *picks = new QGroupBox(QStringLiteral("A pick selects"), this);
    auto *pickLayout = new QVBoxLayout(picks);
    const char *pickTexts[] = {"the &model",        "the &layer",
                               "the &first object", "the last &unique item",
                               "the &geometry",     "the unique &equivalent geometry",
                               "the last &object"};
    for (int i = 0; i < 7; ++i) {
        auto *radio =
            LcOmWithId(new QRadioButton(QString::fromUtf8(pickTexts[i]), picks), kResolutionRadios[i].m_id);
        pickLayout->addWidget(radio);
        // Copied into the lambda by value, because the loop index is gone by the time of a click.
        const int value = kResolutionRadios[i].m_value;
        // clicked is used because setChecked does not emit it, so checking a radio from code does
        // not come back here as a user's choice.
        connect(radio, &QRadioButton::clicked, this, [this, value] { OnResolution(value); });
    }
    layout->addWidget(picks, 1, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Pick &radius (pixels):"), this), 2, 0);
    auto *radius = LcOmWithId(new QLineEdit(this), eIDC_RADIUS);
    auto *spin = LcOmWithId(new QSpinBox(this), eIDC_RADIUS_SPIN);
    auto *radiusRow = new QHBoxLayout;
    radiusRow->addWidget(radius);
    radiusRow->addWidget(spin);
    layout->addLayout(radiusRow, 2, 1);
    // Only the edit field takes part in DoDataExchange; the spin box works through this pairing.
    LcOmPairSpin(radius, spin);
    auto *compact = new QGroupBox(QStringLiteral("The compact tree shows"), this);
    auto *compactLayout = new QVBoxLayout(compact);
    const char *compactTexts[] = {"m&odels", "l&ayers", "o&bjects"};
    for (int i = 0; i < 3; ++i) {
        auto *radio =
            LcOmWithId(new QRadioButton(QString::fromUtf8(compactTexts[i]), compact), kCompactRadios[i].m_id);
        compactLayout->addWidget(radio);
        const int value = kCompactRadios[i].m_value;
        connect(radio, &QRadioButton::clicked, this, [this, value] { OnCompact(value); });
    }
    layout->addWidget(compact, 3, 0, 1, 2);
    auto *defaults = LcOmWithId(new QPushButton(QStringLiteral("&Defaults"), this), eIDC_DEFAULTS);
    layout->addWidget(defaults, 4, 1, Qt::AlignRight);
    layout->setRowStretch(5, 1);
    connect(colour, &QPushButton::clicked, this, [this] { OnSelShadeColor(); });
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
}

int LcOmSelectOpts::OnInitDialog()
{
    if (auto *spin = qobject_cast<QSpinBox *>(GetDlgItem(eIDC_RADIUS_SPIN))) {
        // If the spin box still stands at its initial 0, the range of 1 to 9 moves it to 1 and
        // would emit valueChanged. Blocking keeps that from reaching the paired radius field as if
        // the user had stepped it.
        const QSignalBlocker block(spin);
        spin->setRange(1, 9);
    }
    return LcOmPropertyPage::OnInitDialog();
}

void LcOmSelectOpts::DoDataExchange(LcOmDataExchange *exchange)
{
    exchange->Check(eIDC_HIGHLIGHT, &m_values.m_highlight);
    const bool save = exchange->IsSaving();
    for (const Radio &radio : kResolutionRadios)
        LcOmUtils::DDX_RadioEnum(this, save, radio.m_id, &m_values.m_behaviour, radio.m_value);
    exchange->Text(eIDC_RADIUS, &m_values.m_radius);
    for (const Radio &radio : kCompactRadios)
        LcOmUtils::DDX_RadioEnum(this, save, radio.m_id, &m_values.m_compact, radio.m_value);
}

void LcOmSelectOpts::OnResolution(int resolution)
{
    m_values.m_behaviour = resolution;
    UpdateData(0);
}

void LcOmSelectOpts::OnCompact(int level)
{
    m_values.m_compact = level;
    UpdateData(0);
}

void LcOmSelectOpts::OnSelShadeColor()
{
    // The chooser works on a local array, so the three members keep their colour when it answers
    // false. No UpdateData follows a choice, because DoDataExchange does not carry the colour.
    double rgb[3] = {m_values.m_red, m_values.m_green, m_values.m_blue};
    if (!LcOmColourChoice::Choose(this, rgb))
        return;
    m_values.m_red = rgb[0];
    m_values.m_green = rgb[1];
    m_values.m_blue = rgb[2];
}

void LcOmSelectOpts::OnDefaults()
{
    // The whole structure is copied, so the highlight colour is reset as well, although no control
    // shows it.
    m_values = m_defaults;
    UpdateData(0);
}
