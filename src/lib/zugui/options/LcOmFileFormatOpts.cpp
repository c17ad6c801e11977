// The file-format editor of the caching pages.

#include "options/LcOmFileFormatOpts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "options/LcOmDataExchange.h"
#include "options/LcOmPropertyPage.h"
#include "options/LcOpGlobalProps.h"
#include "text/LcOmString.h"
#include "text/LcOmUtils.h"
#include "unit/LcOaUnit.h"

// Holds working copies of the geometry-compression settings between a record in metres and page
// controls in the user's linear unit. SetValues keeps the defaults and the globals pointer, then
// ResetValues turns the record into on/off switches and a converted tolerance. DoDataExchange
// moves these to or from the controls, and GetValues converts them back and registers the record.
// A page runs CreateControls before InitPage and Connect, because both look the controls up by id.
LcOmFileFormatOpts::LcOmFileFormatOpts() : m_defaults(LcOmFileFormatCachingProps::eDOCUMENT) {}

// Until SetValues has supplied the globals this gives metres, so the conversions leave lengths
// unchanged.
int LcOmFileFormatOpts::UserUnit() const
{
    return m_globals ? int(m_globals->m_unit_props.m_linear_unit) : int(LcOaUnit::eMETRES);
}

void LcOmFileFormatOpts::SetValues(const LcOpGlobalProps &globals, const LcOmFileFormatCachingProps &current,
                                   const LcOmFileFormatCachingProps &defaults)
{
    m_defaults = defaults;
    // Must be set before ResetValues, which reads the unit through it. Only the pointer is kept,
    // so the globals have to outlive the use of this editor.
    m_globals = &globals;
    ResetValues(current);
}

void LcOmFileFormatOpts::ResetValues(const LcOmFileFormatCachingProps &record)
{
    const LcOmFileFormatCachingProps::Defaults defaults = LcOmFileFormatCachingProps::GetDefaults();
    // The switch comes on only if the built-in flags are non-zero too, since GetValues writes
    // those flags and not the ones read here.
    m_geometry_on = record.m_compress_flags != 0 && defaults.m_geometry_compression_on != 0;
    // A record precision of 0.001 metres shows as 1 when the user's unit is millimetres. A
    // precision of 0 means no reduction, so the next line switches coordinates off.
    m_tolerance = LcOaUnit::Convert(record.m_precision, LcOaUnit::eMETRES, LcOaUnit::Linear(UserUnit()));
    m_coordinates_on = m_tolerance != 0.0;
    // A bit count is reduced to on or off here. GetValues writes the built-in count for a switch
    // that is on, and 0 for one that is off.
    m_normals_on = record.m_normal_bits > 0;
    m_colours_on = record.m_colour_bits > 0;
    m_tex_coords_on = record.m_tex_coord_bits > 0;
}

void LcOmFileFormatOpts::GetValues(LcOmFileFormatCachingProps *out) const
{
    if (!out)
        return;
    const LcOmFileFormatCachingProps::Defaults defaults = LcOmFileFormatCachingProps::GetDefaults();
    out->m_compress_flags = m_geometry_on ? defaults.m_geometry_compression_on : 0;
    // Switching reduction off writes 0 but leaves m_tolerance alone, so switching it on again in
    // the same session brings the user's number back.
    out->m_precision = m_coordinates_on
                           ? LcOaUnit::Convert(m_tolerance, LcOaUnit::Linear(UserUnit()), LcOaUnit::eMETRES)
                           : 0.0;
    out->m_normal_bits = m_normals_on ? defaults.m_normal_bits : 0;
    out->m_colour_bits = m_colours_on ? defaults.m_colour_bits : 0;
    out->m_tex_coord_bits = m_tex_coords_on ? defaults.m_tex_coord_bits : 0;
    out->RegisterValues();
}

void LcOmFileFormatOpts::DoDataExchange(LcOmDataExchange *exchange)
{
    exchange->Check(eIDC_GEOMETRY, &m_geometry_on);
    exchange->Check(eIDC_COORDINATES, &m_coordinates_on);
    exchange->Text(eIDC_TOLERANCE, &m_tolerance);
    exchange->Check(eIDC_NORMALS, &m_normals_on);
    exchange->Check(eIDC_COLOURS, &m_colours_on);
    exchange->Check(eIDC_TEX_COORDS, &m_tex_coords_on);
}

void LcOmFileFormatOpts::UpdateEnabled(QWidget *page) const
{
    if (!page)
        return;
    // The normals, colours and texture boxes depend on geometry compression alone. The tolerance
    // edit below needs coordinate reduction as well.
    for (int id : {int(eIDC_COORDINATES), int(eIDC_NORMALS), int(eIDC_COLOURS), int(eIDC_TEX_COORDS)})
        if (QWidget *control = LcOmUtils::GetDlgItem(page, id))
            control->setEnabled(m_geometry_on != 0);
    if (QWidget *edit = LcOmUtils::GetDlgItem(page, eIDC_TOLERANCE))
        edit->setEnabled(m_geometry_on && m_coordinates_on);
}

void LcOmFileFormatOpts::OnGeometryCompression(QWidget *page)
{
    // The member is flipped, not read from the box, so it must match the box as it stood before
    // the click.
    m_geometry_on = !m_geometry_on;
    UpdateEnabled(page);
}

void LcOmFileFormatOpts::OnCoordinateCompression(QWidget *page)
{
    m_coordinates_on = !m_coordinates_on;
    // A record loaded with precision 0 leaves no tolerance to return to, so the built-in one is
    // converted to the user's unit. Only the member changes here; the edit shows it after the next
    // exchange towards the controls.
    if (m_coordinates_on && m_tolerance == 0.0)
        m_tolerance = LcOaUnit::Convert(LcOmFileFormatCachingProps::GetDefaults().m_coordinate_tolerance,
                                        LcOaUnit::eMETRES, LcOaUnit::Linear(UserUnit()));
    UpdateEnabled(page);
}

void LcOmFileFormatOpts::CreateControls(QWidget *page, QGridLayout *layout, int row)
{
    // The controls take six grid rows, row to row + 5, so a page may place its own from row + 6.
    layout->addWidget(LcOmWithId(new QCheckBox(QStringLiteral("&Compress geometry"), page), eIDC_GEOMETRY),
                      row, 0, 1, 2);
    layout->addWidget(
        LcOmWithId(new QCheckBox(QStringLiteral("&Reduce coordinate precision"), page), eIDC_COORDINATES),
        row + 1, 0, 1, 2);
    layout->addWidget(LcOmWithId(new QLabel(QStringLiteral("&Tolerance (%s):"), page), eIDC_TOLERANCE_LABEL),
                      row + 2, 0);
    layout->addWidget(LcOmWithId(new QLineEdit(page), eIDC_TOLERANCE), row + 2, 1);
    layout->addWidget(LcOmWithId(new QCheckBox(QStringLiteral("Compress &normals"), page), eIDC_NORMALS),
                      row + 3, 0, 1, 2);
    layout->addWidget(LcOmWithId(new QCheckBox(QStringLiteral("Compress c&olours"), page), eIDC_COLOURS),
                      row + 4, 0, 1, 2);
    layout->addWidget(
        LcOmWithId(new QCheckBox(QStringLiteral("Compress te&xture coordinates"), page), eIDC_TEX_COORDS),
        row + 5, 0, 1, 2);
}

void LcOmFileFormatOpts::InitPage(QWidget *page, const LcOpGlobalProps *globals) const
{
    QString unit;
    LcOmString::GetUserLinearUnitAbbreviation(&unit, globals);
    // Puts the unit's abbreviation in place of the %s that CreateControls left in the label.
    LcOmString::RewriteLabel(page, eIDC_TOLERANCE_LABEL, unit.toUtf8().constData());
    UpdateEnabled(page);
}

void LcOmFileFormatOpts::Connect(QWidget *page, QWidget *defaults, std::function<void()> onDefaults,
                                 std::function<void()> onGeometry, std::function<void()> onCoordinates)
{
    QObject::connect(qobject_cast<QPushButton *>(defaults), &QPushButton::clicked, page,
                     std::move(onDefaults));
    // The clicked signal comes from user action and not from setChecked, so loading values into
    // the boxes does not flip the switches. With page as context, the connections end when the
    // page is destroyed.
    QObject::connect(qobject_cast<QCheckBox *>(LcOmUtils::GetDlgItem(page, eIDC_GEOMETRY)),
                     &QCheckBox::clicked, page, std::move(onGeometry));
    QObject::connect(qobject_cast<QCheckBox *>(LcOmUtils::GetDlgItem(page, eIDC_COORDINATES)),
                     &QCheckBox::clicked, page, std::move(onCoordinates));
}
