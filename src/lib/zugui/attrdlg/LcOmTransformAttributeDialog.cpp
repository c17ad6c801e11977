/*
 * Shows one partition's transform as editable translation, axis, angle and scale, and writes the
 * edited values back to the state. The constructor takes the transform apart into members,
 * OnInitDialog prints them into the fields, the Read methods parse the fields back into the same
 * members, and ApplyTransform multiplies them together again. m_initialising keeps field changes
 * made by the code itself from counting as edits, and m_modified tells OnApply whether there is
 * anything to write. Translation is held in the main partition's unit, whatever unit the user
 * sees.
 */
#include "attrdlg/LcOmTransformAttributeDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

#include "app/LcOmMessageBox.h"
#include "attrdlg/LcOmAttrDlgText.h"
#include "doc/LcOmDoc.h"
#include "error/LcUError.h"
#include "options/LcOpGlobalProps.h"
#include "partition/LcOaPartition.h"
#include "shadow/LcOpShadNodeAttribsElement.h"
#include "state/LcOpState.h"
#include "text/LcOmString.h"
#include "text/LcOmUtils.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLUnitVec3f.h"

using namespace LcOmDlgItemEnum;
using lcomattrdlg::ResourceText;
using lcomattrdlg::ToQString;

namespace
{

constexpr int kWidth = 420;
constexpr int kHeight = 250;

QString Unitless(double value)
{
    // "%lg" in the user's locale.
    QString text;
    LcOmString::WriteLocaleValue(value, &text);
    return text;
}

// Builds the matrix that carries a unit conversion. The constructor and ApplyTransform multiply it
// in on the left, ahead of the rest of the transform.
LcLMatrix3f UniformScale(double factor)
{
    LcLMatrix3f m;
    m.MakeIdentity();
    m.ScaleRight(LcLVec3f(factor, factor, factor));
    return m;
}

} // namespace

LcOmTransformAttributeDialog::LcOmTransformAttributeDialog(LcOpState *state, LcOaPartition *partition,
                                                           LcOmAttributeSheet *, QWidget *parent)
    : LcOmResizableDialog("Transform", eTEMPLATE, parent), m_partition(partition), m_state(state)
{
    setObjectName(QStringLiteral("LcOmTransformAttributeDialog"));
    if (m_state)
        BeginWatch(m_state, 0);
    const LcOaPartition *main = m_state ? m_state->GetPartition() : nullptr;
    if (main) {
        m_main_linear = LcOaUnit::Linear(main->GetLinearUnits());
        m_main_angular = LcOaUnit::Angular(main->GetAngularUnits());
    }
    if (m_partition) {
        m_model_linear = LcOaUnit::Linear(m_partition->GetLinearUnits());
        m_model_angular = LcOaUnit::Angular(m_partition->GetAngularUnits());
    }
    m_props = m_state ? m_state->GetGlobalProps() : nullptr;

    LcLTransform3f transform;
    m_transform_enabled = m_partition ? m_partition->GetTransform(&transform) : 0;
    // The main-to-model factor takes the unit conversion out, so a millimetre model placed
    // unscaled in a metre scene shows a scale of 1 and not 0.001. ApplyTransform passes the units
    // the other way round to put the conversion back.
    transform.MultLeftMat3(UniformScale(LcOaUnit::ScaleFactor(m_main_linear, m_model_linear)),
                           LcLTransform3f::eUNIFORM_SCALE);
    const LcLAffine3f affine = transform.GetAffine();
    LcLVec3f scale(1.0, 1.0, 1.0);
    LcLMatrix3f orientation, rotation;
    // If the matrix cannot be factored, m_scale stays at 1, 1, 1 and both rotations keep their
    // defaults. The translation below is still taken from the transform.
    if (affine.GetLinear().Factor(&scale, &orientation, &rotation)) {
        m_scale = scale;
        m_scale_orientation = orientation.ConvertRotation();
        m_rotation = rotation.ConvertRotation();
    }
    LcLUnitVec3f axis;
    m_angle = m_rotation.GetValue(&axis);
    m_translation = affine.GetTranslation();
    Build();
}

LcOmTransformAttributeDialog::~LcOmTransformAttributeDialog()
{
    EndWatch();
}

// Creates the controls and connects their signals; the values follow in OnInitDialog. A signal
// that fires before then is ignored by the handlers, because m_initialising starts at 1.
void LcOmTransformAttributeDialog::Build()
{
    setWindowTitle(QStringLiteral("Transform"));
    resize(kWidth, kHeight);
    auto place = [](QWidget *control, int id, const QRect &rect) {
        LcOmUtils::SetDlgCtrlID(control, id);
        control->setGeometry(rect);
    };
    // Three edits of 96 with gaps of 4 start at x = 100, 200 and 300 and end at 396, inside the
    // dialog's 420.
    const int column = 96, left = 100, row = 30;
    const struct
    {
        int group;
        const char *title;
        int first;
        int y;
    } rows[] = {
        {eIDC_GROUP_TRANSLATION, "Translation", eIDC_TRANSLATION_X, 8},
        {eIDC_GROUP_ROTATION, "Rotation axis", eIDC_AXIS_X, 8 + row},
        {eIDC_GROUP_SCALE, "Scale", eIDC_SCALE_X, 8 + 2 * row},
    };
    for (const auto &r : rows) {
        auto *label = new QLabel(QString::fromUtf8(r.title), this);
        place(label, r.group, QRect(8, r.y, left - 12, 22));
        for (int i = 0; i < 3; ++i) {
            auto *edit = new QLineEdit(this);
            // Relies on the X, Y and Z ids being consecutive: from eIDC_AXIS_X, 13177, i = 2 gives
            // 13179, which is eIDC_AXIS_Z.
            place(edit, r.first + i, QRect(left + i * (column + 4), r.y, column, 22));
        }
    }
    auto *angleLabel = new QLabel(QStringLiteral("Angle"), this);
    place(angleLabel, eIDC_GROUP_UNIT, QRect(8, 8 + 3 * row, left - 12, 22));
    auto *angle = new QLineEdit(this);
    place(angle, eIDC_ANGLE, QRect(left, 8 + 3 * row, column, 22));
    // The %s here and in the length label below is a placeholder; OnInitDialog puts the user's
    // unit abbreviation in through RewriteLabel.
    auto *angleUnit = new QLabel(QStringLiteral("%s"), this);
    place(angleUnit, eIDC_ANGLE_LABEL, QRect(left + column + 4, 8 + 3 * row, column, 22));
    auto *linearUnit = new QLabel(QStringLiteral("Lengths in %s"), this);
    place(linearUnit, eIDC_LINEAR_LABEL, QRect(left + 2 * (column + 4), 8 + 3 * row, column, 22));
    m_unit_box = new QComboBox(this);
    place(m_unit_box, eIDC_UNIT, QRect(left, 8 + 4 * row, 2 * column + 4, 22));
    m_enabled_box = new QCheckBox(QStringLiteral("&Apply the transform"), this);
    place(m_enabled_box, eIDC_ENABLED, QRect(left, 8 + 5 * row, 2 * column + 4, 22));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    place(ok, eIDC_OK, QRect(kWidth - 2 * 84 - 8, kHeight - 32, 80, 24));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(cancel, eIDC_CANCEL, QRect(kWidth - 84 - 4, kHeight - 32, 80, 24));
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });

    // clicked does not fire for setChecked, so filling in the check box never reaches the handler.
    // The combo box and the edits do signal changes made by code and need the m_initialising
    // guard.
    connect(m_enabled_box, &QCheckBox::clicked, this, [this] { ActivateApply(); });
    connect(m_unit_box, &QComboBox::currentIndexChanged, this, [this] { ActivateApply(); });
    for (int id : {eIDC_SCALE_X, eIDC_SCALE_Y, eIDC_SCALE_Z})
        connect(Edit(id), &QLineEdit::textChanged, this, [this] { ActivateApply(); });
    for (int id : {eIDC_ANGLE, eIDC_AXIS_X, eIDC_AXIS_Y, eIDC_AXIS_Z})
        connect(Edit(id), &QLineEdit::textChanged, this, [this] { OnChangeAngle(); });
    // The id is captured so that typing in one field re-reads that component alone.
    for (int id : {eIDC_TRANSLATION_X, eIDC_TRANSLATION_Y, eIDC_TRANSLATION_Z})
        connect(Edit(id), &QLineEdit::textChanged, this, [this, id] { OnChangeTranslation(id); });
}

// Gives null for an id that has no control or whose control is not a line edit. Callers use the
// result directly, so they must pass the id of an edit made by Build.
QLineEdit *LcOmTransformAttributeDialog::Edit(int id) const
{
    return qobject_cast<QLineEdit *>(LcOmUtils::GetDlgItem(this, id));
}

int LcOmTransformAttributeDialog::OnInitDialog()
{
    m_initialising = 1;
    AddControl(eIDC_OK, eRT_NONE, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR);
    AddControl(eIDC_CANCEL, eRT_NONE, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR);
    AddControl(eIDC_UNIT, eRT_SCALE, eRT_ANCHOR, eRT_ANCHOR, eRT_NONE);
    // Runs over the four label ids 13374 to 13377, which must stay consecutive.
    for (int id = eIDC_GROUP_TRANSLATION; id <= eIDC_GROUP_UNIT; ++id)
        AddControl(id, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_NONE);
    for (int id : {eIDC_TRANSLATION_X, eIDC_AXIS_X, eIDC_SCALE_X, eIDC_ANGLE})
        AddControl(id, eRT_ANCHOR, eRT_SCALE, eRT_ANCHOR, eRT_NONE);
    for (int id : {eIDC_TRANSLATION_Y, eIDC_AXIS_Y, eIDC_SCALE_Y, eIDC_ANGLE_LABEL})
        AddControl(id, eRT_SCALE, eRT_SCALE, eRT_ANCHOR, eRT_NONE);
    for (int id : {eIDC_TRANSLATION_Z, eIDC_AXIS_Z, eIDC_SCALE_Z})
        AddControl(id, eRT_SCALE, eRT_ANCHOR, eRT_ANCHOR, eRT_NONE);
    const int result = LcOmResizableDialog::OnInitDialog();

    QString linear, angular;
    LcOmString::GetUserLinearUnitAbbreviation(&linear, m_props);
    LcOmString::GetUserAngularUnitAbbreviation(&angular, m_props);
    LcOmString::RewriteLabel(this, eIDC_LINEAR_LABEL, linear.toUtf8().constData());
    LcOmString::RewriteLabel(this, eIDC_ANGLE_LABEL, angular.toUtf8().constData());

    // Adding the units in enum order makes an item's index equal to its unit value, which
    // setCurrentIndex relies on. ApplyTransform reads the choice back from the item's text, so the
    // names must be ones that StrToUnitFormat can parse.
    m_unit_box->clear();
    for (int unit = 0; unit < LcOaUnit::eNUM_LINEAR; ++unit) {
        LcUWideStringBuffer name;
        LcOaUnit::UnitFormatToStr(LcOaUnit::Linear(unit), LcOaUnit::eDECIMAL, &name);
        m_unit_box->addItem(ToQString(name.GetString()));
    }
    m_unit_box->setCurrentIndex(int(m_model_linear) < m_unit_box->count() ? int(m_model_linear) : 0);

    // Setting the angle fires textChanged while the axis fields are not yet filled. Without the
    // guard, OnChangeAngle would run ReadRotation on them and could replace m_rotation before its
    // axis is fetched below.
    if (m_props) {
        QString text;
        LcOmString::PrintLocalisedNumber(&text, m_angle, LcOaUnit::eRADIANS, *m_props, 0);
        Edit(eIDC_ANGLE)->setText(text);
    } else {
        Edit(eIDC_ANGLE)->setText(Unitless(m_angle));
    }
    LcLUnitVec3f axis;
    m_rotation.GetValue(&axis);
    const double axisValues[3] = {axis[0], axis[1], axis[2]};
    SetXYZUnitless(eIDC_AXIS_X, axisValues);
    const double translation[3] = {m_translation[0], m_translation[1], m_translation[2]};
    SetXYZ(eIDC_TRANSLATION_X, translation);
    const double scale[3] = {m_scale[0], m_scale[1], m_scale[2]};
    SetXYZUnitless(eIDC_SCALE_X, scale);
    m_enabled_box->setChecked(m_transform_enabled != 0);
    m_modified = 0;
    // Dropped after the last field is set; from here on a change to a field counts as an edit.
    m_initialising = 0;
    return result;
}

// Returns the length in the main partition's unit, reading the number in the user's display unit.
// In a metre scene with millimetres on display, 1500 comes back as 1.5.
double LcOmTransformAttributeDialog::GetLinearFloat(unsigned id) const
{
    const QByteArray text = Edit(int(id))->text().toUtf8();
    const LcOaUnit::Linear user = m_props ? m_props->m_unit_props.m_linear_unit : m_main_linear;
    return LcOmString::ReadLocalisedNumber(text.constData(), m_main_linear, user);
}

double LcOmTransformAttributeDialog::GetAngularFloat(unsigned id) const
{
    const QByteArray text = Edit(int(id))->text().toUtf8();
    const LcOaUnit::Angular user = m_props ? m_props->m_unit_props.m_angular_unit : m_main_angular;
    return LcOmString::ReadLocalisedNumber(text.constData(), m_main_angular, user);
}

// For scale factors and axis components, which have no unit. Naming metres on both sides leaves
// the number unconverted.
double LcOmTransformAttributeDialog::GetFloat(unsigned id) const
{
    const QByteArray text = Edit(int(id))->text().toUtf8();
    return LcOmString::ReadLocalisedNumber(text.constData(), LcOaUnit::eMETRES, LcOaUnit::eMETRES);
}

void LcOmTransformAttributeDialog::GetXYZ(unsigned id, double *xyz) const
{
    for (unsigned i = 0; i < 3; ++i)
        xyz[i] = GetLinearFloat(id + i);
}

// Takes lengths in the main partition's unit. Without global properties there is no display unit
// to convert to, so the numbers are shown as they are.
void LcOmTransformAttributeDialog::SetXYZ(unsigned id, const double *xyz)
{
    for (unsigned i = 0; i < 3; ++i) {
        QString text;
        if (m_props)
            LcOmString::PrintLocalisedNumber(&text, xyz[i], m_main_linear, *m_props, 0);
        else
            text = Unitless(xyz[i]);
        Edit(int(id + i))->setText(text);
    }
}

void LcOmTransformAttributeDialog::SetXYZUnitless(unsigned id, const double *xyz)
{
    for (unsigned i = 0; i < 3; ++i)
        Edit(int(id + i))->setText(Unitless(xyz[i]));
}

void LcOmTransformAttributeDialog::Warn(unsigned id, const char *fallback)
{
    LcOmMessageBox::Show(ResourceText(id, fallback), LcUError::eMB_OK | LcUError::eMB_ICONWARNING, this);
}

void LcOmTransformAttributeDialog::ActivateApply()
{
    if (!m_initialising)
        m_modified = 1;
}

// Keeps m_rotation in step while the user types. Half-typed input, such as an axis of 0, 0, 0 with
// an angle, makes ReadRotation leave the previous rotation in place without a warning; the edit
// still counts, and ApplyTransform reads the fields again.
void LcOmTransformAttributeDialog::OnChangeAngle()
{
    if (m_initialising)
        return;
    ReadRotation();
    m_modified = 1;
}

void LcOmTransformAttributeDialog::OnChangeTranslation(int id)
{
    if (m_initialising)
        return;
    // The distance from the X id is the component: 13172 - 13171 = 1 changes y.
    m_translation[id - eIDC_TRANSLATION_X] = GetLinearFloat(unsigned(id));
    m_modified = 1;
}

// Takes all three factors or none. On a bad one it warns, puts the stored scale back into all
// three fields and returns 0 with m_scale unchanged.
int LcOmTransformAttributeDialog::ReadScale()
{
    double scale[3];
    unsigned warning = 0;
    for (int i = 0; i < 3; ++i) {
        scale[i] = GetFloat(unsigned(eIDC_SCALE_X + i));
        // The first bad field decides the warning. Negative factors pass, since the limit looks at
        // the absolute value; 1e30 itself is accepted and infinity is not.
        if (!warning && (scale[i] == 0.0 || std::isnan(scale[i])))
            warning = kZeroScaleString;
        else if (!warning && !(std::fabs(scale[i]) <= kMaxScale))
            warning = kHugeScaleString;
    }
    if (warning) {
        Warn(warning, warning == kZeroScaleString ? "A scale of 0 cannot be used."
                                                  : "A scale this large cannot be used.");
        // Putting the fields back fires textChanged, and the guard keeps ActivateApply from taking
        // that for an edit. The earlier value is restored afterwards, so a guard that was already
        // up stays up.
        const int was = m_initialising;
        m_initialising = 1;
        const double stored[3] = {m_scale[0], m_scale[1], m_scale[2]};
        SetXYZUnitless(eIDC_SCALE_X, stored);
        m_initialising = was;
        return 0;
    }
    m_scale = LcLVec3f(scale[0], scale[1], scale[2]);
    return 1;
}

// Stores the axis and angle in m_rotation, or returns 0 and leaves it alone. It shows no warning
// itself because it also runs on each change of a field; ApplyTransform does the telling.
int LcOmTransformAttributeDialog::ReadRotation()
{
    const double x = GetFloat(eIDC_AXIS_X), y = GetFloat(eIDC_AXIS_Y), z = GetFloat(eIDC_AXIS_Z);
    const QByteArray text = Edit(eIDC_ANGLE)->text().toUtf8();
    const LcOaUnit::Angular user = m_props ? m_props->m_unit_props.m_angular_unit : m_main_angular;
    // Asked for in radians, which SetValue expects: 90 typed with degrees on display gives about
    // 1.5708.
    const double angle = LcOmString::ReadLocalisedNumber(text.constData(), LcOaUnit::eRADIANS, user);
    // An angle of 0 is no rotation, whatever the axis; an axis of zero
    // length has no direction, so it cannot carry any other angle.
    if (angle == 0.0) {
        m_rotation.MakeIdentity();
        return 1;
    }
    // The negated test also fails a NaN length. The axis need not have unit length: 0, 0, 2 has
    // length 2 and is normalised to 0, 0, 1.
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0) || !std::isfinite(length) || !std::isfinite(angle))
        return 0;
    LcLUnitVec3f axis;
    axis.SetAndNormalize(x, y, z);
    m_rotation.SetValue(axis, angle);
    return 1;
}

int LcOmTransformAttributeDialog::ReadTranslation()
{
    double xyz[3];
    GetXYZ(eIDC_TRANSLATION_X, xyz);
    m_translation = LcLVec3f(xyz[0], xyz[1], xyz[2]);
    return 1;
}

// Reads the fields into the members, rebuilds the transform from them and hands it to the state
// inside one named edit. The fields are checked before the edit begins, so bad input opens no
// edit.
int LcOmTransformAttributeDialog::ApplyTransform()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    LcOaUnit::Linear chosen = m_model_linear;
    LcOaUnit::LinearDisplayFormat format = LcOaUnit::eDECIMAL;
    LcUWideStringBuffer unitText;
    lcomattrdlg::ToWide(m_unit_box->currentText(), &unitText);
    // If the text does not parse as a unit, the model keeps the unit it had when the dialog was
    // created.
    if (!LcOaUnit::StrToUnitFormat(unitText.GetString(), &chosen, &format))
        chosen = m_model_linear;
    // Rotation is read only once the scale has passed, so a bad scale and a bad axis together
    // bring up one warning, the one ReadScale shows.
    const int scaleOk = ReadScale();
    int rotationOk = scaleOk ? ReadRotation() : 0;
    if (scaleOk && !rotationOk)
        Warn(kZeroAxisString, "A rotation needs an axis that is not of zero length.");
    const int ok = scaleOk && rotationOk && ReadTranslation();
    if (!ok) {
        // Override cursors stack, so each way out has to undo the one set at the top.
        QGuiApplication::restoreOverrideCursor();
        return 0;
    }
    LcLTransform3f transform;
    // Unequal factors act along the scale axes, so the scale sits between the orientation's
    // inverse and the orientation. With equal factors, such as 2, 2, 2, those two would cancel,
    // and a plain uniform scale gives the same result.
    if (m_scale[0] != m_scale[1] || m_scale[1] != m_scale[2]) {
        transform.MakeRotation(m_scale_orientation.Inverse());
        transform.ScaleRight(m_scale);
        transform.RotateRight(m_scale_orientation);
    } else {
        transform.MakeUniformScale(m_scale[0]);
    }
    // The order matters: scale, then rotation, then translation. With the translation last, it is
    // neither scaled nor turned and stays the length the user typed.
    transform.RotateRight(m_rotation);
    transform.TranslateRight(m_translation);
    m_transform_enabled = m_enabled_box->isChecked() ? 1 : 0;
    // The conversion from the chosen unit goes in on the left, before the scale, and so leaves the
    // translation in the main partition's unit. The main partition itself is written without a
    // conversion.
    if (m_state && m_partition != m_state->GetPartition())
        transform.MultLeftMat3(UniformScale(LcOaUnit::ScaleFactor(chosen, m_main_linear)),
                               LcLTransform3f::eUNIFORM_SCALE);
    // Stays 0 when there is no state, which then ends in the refusal warning below.
    int written = 0;
    if (m_state) {
        LcUWideStringBuffer name;
        lcomattrdlg::ToWide(ResourceText(kEditNameString, "Transform"), &name);
        m_state->BeginEditW(name.GetString());
        written = LcOpShadNodeAttribsElement::UpdateTransform(m_state, m_partition, transform,
                                                              m_transform_enabled, int(chosen));
        // Reached whatever UpdateTransform returned, so a refused write does not leave the edit
        // open.
        m_state->EndEdit();
    }
    QGuiApplication::restoreOverrideCursor();
    // A refused write is not a success: the user is told and the dialog
    // stays open.
    if (!written) {
        Warn(kRefusedString, "The transform of this model cannot be changed.");
        return 0;
    }
    return 1;
}

// Checks the fields and stores them in the members without writing to the state. It stops at the
// first failure, so a refused scale leaves the rotation and translation unread.
int LcOmTransformAttributeDialog::OnKillActive()
{
    return ReadScale() && ReadRotation() && ReadTranslation();
}

// Returns 1 when nothing was changed, which lets OnOK close, and 0 to keep the dialog open.
// m_modified is cleared on success alone, so a refused change is still pending at the next OK.
int LcOmTransformAttributeDialog::OnApply()
{
    if (!m_modified)
        return 1;
    if (m_state && !LcOmDoc::AllInstancesOk(m_state))
        return 0;
    const int result = ApplyTransform();
    if (result)
        m_modified = 0;
    return result;
}

void LcOmTransformAttributeDialog::OnOK()
{
    if (OnApply())
        OnCancel();
}

void LcOmTransformAttributeDialog::OnCancel()
{
    // The qualified call is needed: reject() is overridden to call OnCancel, so a plain reject()
    // would recurse without end. OnOK closes through here too, so the dialog's result code is
    // Rejected in both cases.
    QDialog::reject();
}
