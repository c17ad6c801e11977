// The viewpoint edit dialog: a viewpoint's camera, roll, fields of view and
// speeds as numbers in the user's units, applied on OK.
#include "viewpoints/LcOmVPEditDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "kernelex/LcOpKernelEx.h"
#include "navigation/LcNvNavBase.h"
#include "options/LcOpGlobalProps.h"
#include "unit/LcOaGlobalProps.h"
#include "partition/LcOaPartition.h"
#include "state/LcOpState.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmString.h"
#include "text/LcOmUtils.h"
#include "text/LcOmWin32BasicString.h"
#include "viewer/LcOaViewer.h"
#include "viewpoint/LcNvViewPoint.h"
#include "viewpoints/LcOmVPCollisionSettings.h"

namespace
{

// The edits that hold a coordinate, with the axis and whether they are the
// look-at point's.
struct Coordinate
{
    int id;
    int axis;
    bool lookAt;
};
// This table serves both directions: OnInitDialog walks it to fill the six edits, and
// OnPositionChange searches it to find which component an edit changes. The axis is used directly
// as an index into the point, so it must stay within 0 to 2.
const Coordinate kCoordinates[] = {
    {LcOmVPEditDialog::eIDC_POS_X, 0, false}, {LcOmVPEditDialog::eIDC_POS_Y, 1, false},
    {LcOmVPEditDialog::eIDC_POS_Z, 2, false}, {LcOmVPEditDialog::eIDC_LOOK_X, 0, true},
    {LcOmVPEditDialog::eIDC_LOOK_Y, 1, true}, {LcOmVPEditDialog::eIDC_LOOK_Z, 2, true},
};

// The fallback is taken as UTF-8 and handed to the lookup together with the string's id.
QString ModuleText(unsigned id, const char *fallback)
{
    return LcOmDesktopResourceModule::FindText(LcOmWin32GetGResourceHandle(), id,
                                               QString::fromUtf8(fallback));
}

} // namespace

// The dialog keeps plain pointers to all that it is given and its destructor deletes none of them,
// so they must outlive it. With no viewpoint m_camera is null, which the later steps test before
// they read camera values.
LcOmVPEditDialog::LcOmVPEditDialog(LcOpState *state, LcNvNavBase *navigator, LcNvViewPoint *viewpoint,
                                   const QString &title, LcOpView *savedView, QWidget *parent)
    : QDialog(parent), m_state(state), m_navigator(navigator), m_viewpoint(viewpoint),
      m_camera(viewpoint ? viewpoint->EditCamera() : nullptr), m_saved_view(savedView), m_title(title)
{
    setObjectName(QStringLiteral("VPEditDialog"));
    // The model's extent: the largest side of the navigator's box plus 1,
    // whole.
    if (m_navigator) {
        // An empty box leaves side at 0 and the extent at 1. Sides of 10.2, 4 and 3 give 11.2, cut
        // to 11. Without a navigator the extent stays 0.
        const LcLBox3f &box = m_navigator->GetBoundingBox();
        double side = 0;
        if (!box.IsEmpty())
            for (int k = 0; k < 3; ++k)
                side = std::max(side, box.GetMax()[k] - box.GetMin()[k]);
        m_model_extent = std::trunc(side + 1.0);
    }
    m_props = m_state ? m_state->GetGlobalProps() : nullptr;
    // The fallback keeps m_props non-null, which the Read and Write helpers rely on: they
    // dereference it without a test.
    if (!m_props)
        m_props = &LcOaGlobalProps::GetDefault();
    if (m_state) {
        // The two flags are asked for only when there is a saved view and the state is an
        // LcOpKernelEx. Otherwise both stay 0 and the boxes start unchecked.
        if (auto *kernel = dynamic_cast<LcOpKernelEx *>(m_state); kernel && m_saved_view)
            kernel->GetViewSavedAttributeStatus(m_saved_view, m_save_overrides, m_save_materials);
        // The units must be known before the limits below are worked out, because each limit is
        // converted into them once and then kept.
        if (const LcOaPartition *root = m_state->GetPartition()) {
            m_linear_unit = LcOaUnit::Linear(root->GetLinearUnits());
            m_angular_unit = LcOaUnit::Angular(root->GetAngularUnits());
        }
        if (const LcOaViewer *viewer = m_state->GetViewer())
            m_avatars = viewer->GetAvatarSet();
    }
    // In a model that uses radians the 360 degree limit becomes about 6.283, and the lower limit
    // is its negative.
    m_roll_max = LcOaUnit::Convert(kRollLimitDegrees, LcOaUnit::eDEGREES, m_angular_unit);
    m_roll_min = -m_roll_max;
    m_angular_min = 0;
    m_angular_max = LcOaUnit::Convert(kAngularSpeedMaxDegrees, LcOaUnit::eDEGREES, m_angular_unit);
    m_linear_min = 0;
    // The limit is one more than the extent, taken as metres: an extent of 11 gives 12 metres a
    // second, expressed in the model's linear unit. With an extent of 0 the limit is still 1 metre
    // a second, so the range is never empty.
    m_linear_max = LcOaUnit::Convert(m_model_extent + 1.0, LcOaUnit::eMETRES, m_linear_unit);
    // The aspect ratio the fields of view are related by: the viewer's
    // camera as it draws, else the viewpoint's own.
    if (m_state)
        if (auto *viewer = const_cast<LcOaViewer *>(m_state->GetViewer()); viewer && viewer->GetNavigator())
            m_aspect = viewer->GetAspectMappedCamera().GetAspectRatio();
    if (!(m_aspect > 0) && m_camera)
        m_aspect = m_camera->GetAspectRatio();
    // The negated comparison is also true for NaN, which a plain "<= 0" would let through.
    // Horizontal multiplies by the ratio and Vertical divides by it, so it has to be positive and
    // finite.
    if (!(m_aspect > 0) || !std::isfinite(m_aspect))
        m_aspect = 1.0;
    // Build only creates the controls. The edits stay empty until OnInitDialog fills them.
    Build();
}

LcOmVPEditDialog::~LcOmVPEditDialog() = default;

void LcOmVPEditDialog::Build()
{
    auto *grid = new QGridLayout(this);
    int row = 0;
    // An id of 0 marks a plain heading that gets no control id. The labels with an id carry a %s,
    // and OnInitDialog passes the unit's abbreviation for them to RewriteLabel.
    auto label = [this](int id, const char *text) {
        auto *made = new QLabel(QString::fromUtf8(text), this);
        if (id)
            LcOmUtils::SetDlgCtrlID(made, id);
        return made;
    };
    // The control id ties an edit to its handler, and the event filter delivers the loss of focus.
    // An edit made without either would show a number whose changes never reach the members.
    auto edit = [this](int id) {
        auto *made = new QLineEdit(this);
        LcOmUtils::SetDlgCtrlID(made, id);
        made->setObjectName(QStringLiteral("edit%1").arg(id));
        made->installEventFilter(this);
        return made;
    };
    // Position and look-at point: a row each, x, y and z.
    grid->addWidget(label(0, ""), row, 0);
    grid->addWidget(label(0, "X"), row, 1);
    grid->addWidget(label(0, "Y"), row, 2);
    grid->addWidget(label(0, "Z"), row, 3);
    ++row;
    grid->addWidget(label(eIDC_POS_LABEL, "&Position (%s):"), row, 0);
    grid->addWidget(edit(eIDC_POS_X), row, 1);
    grid->addWidget(edit(eIDC_POS_Y), row, 2);
    grid->addWidget(edit(eIDC_POS_Z), row, 3);
    ++row;
    grid->addWidget(label(eIDC_LOOK_LABEL, "&Look at (%s):"), row, 0);
    grid->addWidget(edit(eIDC_LOOK_X), row, 1);
    grid->addWidget(edit(eIDC_LOOK_Y), row, 2);
    grid->addWidget(edit(eIDC_LOOK_Z), row, 3);
    ++row;
    const struct
    {
        int label;
        const char *text;
        int edit;
    } singles[] = {
        {eIDC_VERTICAL_LABEL, "&Vertical field of view (%s):", eIDC_VERTICAL},
        {eIDC_HORIZONTAL_LABEL, "&Horizontal field of view (%s):", eIDC_HORIZONTAL},
        {eIDC_ROLL_LABEL, "&Roll (%s):", eIDC_ROLL},
        {eIDC_LINEAR_SPEED_LABEL, "L&inear speed (%s/s):", eIDC_LINEAR_SPEED},
        {eIDC_ANGULAR_SPEED_LABEL, "&Angular speed (%s/s):", eIDC_ANGULAR_SPEED},
    };
    for (const auto &s : singles) {
        grid->addWidget(label(s.label, s.text), row, 0);
        grid->addWidget(edit(s.edit), row, 1);
        ++row;
    }
    m_overrides_box = new QCheckBox(QStringLiteral("Save hide/required &overrides"), this);
    LcOmUtils::SetDlgCtrlID(m_overrides_box, eIDC_SAVE_OVERRIDES);
    grid->addWidget(m_overrides_box, row++, 0, 1, 4);
    m_materials_box = new QCheckBox(QStringLiteral("Save &material overrides"), this);
    LcOmUtils::SetDlgCtrlID(m_materials_box, eIDC_SAVE_MATERIALS);
    grid->addWidget(m_materials_box, row++, 0, 1, 4);
    auto *collision = new QPushButton(QStringLiteral("&Collision..."), this);
    LcOmUtils::SetDlgCtrlID(collision, eIDC_COLLISION);
    // With autoDefault on, this button would become the default one while it has the focus, and
    // Return would open the collision settings instead of pressing OK.
    collision->setAutoDefault(false);
    // The collision settings are read from the viewpoint and their dialog is given the state, so
    // the button needs both.
    collision->setEnabled(m_state && m_viewpoint);
    QObject::connect(collision, &QPushButton::clicked, this, [this] { OnCollisionSettings(); });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A button with the action role emits neither accepted nor rejected, so a click on it leaves
    // this dialog open.
    buttons->addButton(collision, QDialogButtonBox::ActionRole);
    LcOmUtils::SetDlgCtrlID(buttons->button(QDialogButtonBox::Ok), 1);
    LcOmUtils::SetDlgCtrlID(buttons->button(QDialogButtonBox::Cancel), 2);
    // OK goes through OnOK and not straight to accept, so that the focused edit and the check
    // boxes are read before the dialog closes. Cancel needs none of this and goes directly to
    // reject.
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, row, 0, 1, 4);
}

// The cast gives null for a control that is not a line edit. The Read and Write helpers use the
// result untested, so they may be given only ids of edits that Build made.
QLineEdit *LcOmVPEditDialog::Edit(int controlId) const
{
    return qobject_cast<QLineEdit *>(LcOmUtils::GetDlgItem(this, controlId));
}

// --- Units

double LcOmVPEditDialog::ReadAngle(int controlId) const
{
    // The bytes are held in a named variable because constData points into them and must stay
    // valid during the call below.
    const QByteArray text = Edit(controlId)->text().toUtf8();
    // The call gets two units: the model's, in which the members hold their values, and the
    // user's, in which the text is written.
    return LcOmString::ReadLocalisedNumber(text.constData(), m_angular_unit,
                                           m_props->m_unit_props.m_angular_unit);
}

double LcOmVPEditDialog::ReadLength(int controlId) const
{
    const QByteArray text = Edit(controlId)->text().toUtf8();
    return LcOmString::ReadLocalisedNumber(text.constData(), m_linear_unit,
                                           m_props->m_unit_props.m_linear_unit);
}

void LcOmVPEditDialog::WriteAngle(int controlId, double value)
{
    QString text;
    LcOmString::PrintLocalisedNumber(&text, value, m_angular_unit, *m_props, 0);
    // Setting the text starts no handler, since the handlers hang on the loss of focus and not on
    // a change of text. A caller that changes a value must update the member itself.
    Edit(controlId)->setText(text);
}

void LcOmVPEditDialog::WriteLength(int controlId, double value)
{
    QString text;
    LcOmString::PrintLocalisedNumber(&text, value, m_linear_unit, *m_props, 0);
    Edit(controlId)->setText(text);
}

// The ratio applies to the tangents of the half angles, not to the angles. With an aspect of 1.5,
// a vertical 60 degrees gives tan 30 = 0.577, times 1.5 = 0.866, whose arc tangent is 40.9, so the
// horizontal field is about 81.8 degrees and not 90.
double LcOmVPEditDialog::Horizontal(double vertical) const
{
    const double v = LcOaUnit::Convert(vertical, m_angular_unit, LcOaUnit::eRADIANS);
    const double h = 2 * std::atan(std::tan(v / 2) * m_aspect);
    return LcOaUnit::Convert(h, LcOaUnit::eRADIANS, m_angular_unit);
}

// The inverse of Horizontal: at an aspect of 1.5, about 81.8 degrees comes back as 60.
double LcOmVPEditDialog::Vertical(double horizontal) const
{
    const double h = LcOaUnit::Convert(horizontal, m_angular_unit, LcOaUnit::eRADIANS);
    const double v = 2 * std::atan(std::tan(h / 2) / m_aspect);
    return LcOaUnit::Convert(v, LcOaUnit::eRADIANS, m_angular_unit);
}

// Without a camera this is false, so the fields of view stay enabled.
bool LcOmVPEditDialog::IsOrthographic() const
{
    return m_camera && m_camera->GetProjection() == LcNvCamera::eORTHOGRAPHIC;
}

bool LcOmVPEditDialog::IsWorldUpBased() const
{
    return m_navigator && m_navigator->IsParadigmWorldUpBased();
}

// --- Initialisation

void LcOmVPEditDialog::showEvent(QShowEvent *event)
{
    // Only the first show fills the controls. Hiding and showing the dialog again must not
    // overwrite what the user has typed.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

int LcOmVPEditDialog::OnInitDialog()
{
    m_initialised = 1;
    // While this is set, the roll, speed and position handlers return at once, so none of them
    // reads an edit that is not filled yet.
    m_initialising = 1;
    setWindowTitle(m_title);
    QString linear, angular;
    LcOmString::GetUserLinearUnitAbbreviation(&linear, m_props);
    LcOmString::GetUserAngularUnitAbbreviation(&angular, m_props);
    const QByteArray linearText = linear.toUtf8(), angularText = angular.toUtf8();
    for (int id : {eIDC_POS_LABEL, eIDC_LOOK_LABEL, eIDC_LINEAR_SPEED_LABEL})
        LcOmString::RewriteLabel(this, unsigned(id), linearText.constData());
    for (int id : {eIDC_VERTICAL_LABEL, eIDC_HORIZONTAL_LABEL, eIDC_ROLL_LABEL, eIDC_ANGULAR_SPEED_LABEL})
        LcOmString::RewriteLabel(this, unsigned(id), angularText.constData());
    if (!m_state || !m_saved_view) {
        m_overrides_box->setEnabled(false);
        m_materials_box->setEnabled(false);
    }
    if (m_camera && m_viewpoint) {
        m_vertical = LcOaUnit::Convert(m_camera->GetHeightField(), LcOaUnit::eRADIANS, m_angular_unit);
        // A speed the viewpoint does not hold itself comes from the navigator's default. Without a
        // navigator the viewpoint's own value is used in any case. The angular speed arrives in
        // radians and is converted, while the linear speed is taken over unchanged.
        const double angular = m_viewpoint->HasPart(LcNvViewPoint::eANGULAR_SPEED) || !m_navigator
                                   ? m_viewpoint->GetAngularSpeed()
                                   : m_navigator->GetDefaultAngularSpeed();
        m_angular_speed = LcOaUnit::Convert(angular, LcOaUnit::eRADIANS, m_angular_unit);
        m_linear_speed = m_viewpoint->HasPart(LcNvViewPoint::eLINEAR_SPEED) || !m_navigator
                             ? m_viewpoint->GetLinearSpeed()
                             : m_navigator->GetDefaultLinearSpeed();
        m_position = m_camera->GetPosition();
        // The test is by address: a viewpoint that merely equals the navigator's takes the other
        // branch. For the navigator's own viewpoint the focal distance is requested between
        // PreEdit and PostEdit.
        if (m_navigator && m_viewpoint == &m_navigator->GetViewPoint()) {
            m_navigator->PreEdit();
            m_focal_distance = m_navigator->RequireFocalDistance();
            m_navigator->PostEdit(0);
        } else {
            m_focal_distance = m_viewpoint->HasPart(LcNvViewPoint::eFOCAL_DISTANCE) || !m_navigator
                                   ? m_viewpoint->GetFocalDistance()
                                   : m_navigator->GetViewPoint().GetFocalDistance();
        }
        const LcLVec3f direction = m_camera->ViewDir();
        // With a direction of unit length, a position of (0, 0, 10), a direction of (0, 0, -1) and
        // a focal distance of 4 give the look-at point (0, 0, 6). GetFocalDistance later recovers
        // the 4 from the two points.
        m_look_at = m_position + direction * m_focal_distance;
        if (m_navigator) {
            // CalcRollWorld takes a pointer, so it gets a local copy and not the viewpoint being
            // edited. Without a navigator the roll stays 0.
            LcNvViewPoint copy = *m_viewpoint;
            m_roll = LcOaUnit::Convert(m_navigator->CalcRollWorld(&copy), LcOaUnit::eRADIANS, m_angular_unit);
        }
    }
    // This copies the saved view's flags into the check boxes. The numbers are written separately
    // below.
    DoDataExchange(false);
    for (const Coordinate &c : kCoordinates)
        WriteLength(c.id, (c.lookAt ? m_look_at : m_position)[c.axis]);
    WriteLength(eIDC_LINEAR_SPEED, m_linear_speed);
    WriteAngle(eIDC_ANGULAR_SPEED, m_angular_speed);
    WriteAngle(eIDC_ROLL, m_roll);
    // A navigator whose paradigm keeps to the world up leaves no roll to edit. Disabling the edit
    // also keeps its handler from running, because both eventFilter and OnOK pass over disabled
    // edits.
    if (IsWorldUpBased()) {
        Edit(eIDC_ROLL)->setText(QStringLiteral("0"));
        Edit(eIDC_ROLL)->setEnabled(false);
        LcOmUtils::GetDlgItem(this, eIDC_ROLL_LABEL)->setEnabled(false);
    }
    m_updating_fields = 1;
    WriteAngle(eIDC_VERTICAL, m_vertical);
    WriteAngle(eIDC_HORIZONTAL, Horizontal(m_vertical));
    m_updating_fields = 0;
    if (IsOrthographic()) {
        for (int id : {eIDC_VERTICAL, eIDC_HORIZONTAL}) {
            Edit(id)->setText(QStringLiteral("0"));
            Edit(id)->setEnabled(false);
        }
        for (int id : {eIDC_VERTICAL_LABEL, eIDC_HORIZONTAL_LABEL})
            LcOmUtils::GetDlgItem(this, id)->setEnabled(false);
    } else {
        // Running the handler once holds the camera's field within the bounds and sets
        // m_horizontal, which has only its initial value until then. It reads the text back, so
        // m_vertical takes the precision of the number shown.
        OnVerticalChange();
    }
    m_initialising = 0;
    return 1;
}

// --- Values

void LcOmVPEditDialog::Clamp(int controlId, double *value, double low, double high)
{
    // A value within the range returns early and leaves the text as typed. A roll of 400 degrees
    // becomes 360 and the edit is rewritten to show it. The rewrite uses WriteAngle, so this suits
    // angle edits only; OnLinSpeedChange does the same work for a length.
    if (*value > high)
        *value = high;
    else if (*value < low)
        *value = low;
    else
        return;
    // The earlier value is put back rather than 0, so a call made during initialisation would not
    // end that state too soon.
    const int was = m_initialising;
    m_initialising = 1;
    WriteAngle(controlId, *value);
    m_initialising = was;
}

void LcOmVPEditDialog::OnVerticalChange()
{
    OnFieldChange(eIDC_VERTICAL, eIDC_HORIZONTAL, &LcOmVPEditDialog::Vertical, &LcOmVPEditDialog::Horizontal,
                  &m_vertical, &m_horizontal);
}

void LcOmVPEditDialog::OnHorizontalChange()
{
    OnFieldChange(eIDC_HORIZONTAL, eIDC_VERTICAL, &LcOmVPEditDialog::Horizontal, &LcOmVPEditDialog::Vertical,
                  &m_horizontal, &m_vertical);
}

// One field of view was edited: it is held within the bounds, which apply
// to both fields (so a field is also limited by what the other may reach),
// and the other field follows through the aspect ratio. mine converts a
// value of the other field into this one, other the reverse.
void LcOmVPEditDialog::OnFieldChange(int id, int other_id, double (LcOmVPEditDialog::*mine)(double) const,
                                     double (LcOmVPEditDialog::*other)(double) const, double *value_out,
                                     double *other_out)
{
    // The flag covers the whole read, limit and write sequence, so a nested call for the partner
    // field cannot start while this one is writing both edits.
    if (m_updating_fields)
        return;
    m_updating_fields = 1;
    double value = ReadAngle(id);
    // One degree in the model's angular unit, by which the limits given in degrees are scaled.
    const double degree = LcOaUnit::Convert(1.0, LcOaUnit::eDEGREES, m_angular_unit);
    // Example with an aspect of 2 for the vertical field: a horizontal 179 degrees corresponds to
    // about 178 vertical, so the upper bound is 178 and not 179. For the horizontal field the
    // lower bound is 0.2, since a vertical 0.1 already corresponds to that.
    const double upper = std::min(kFieldMaxDegrees * degree, (this->*mine)(kFieldMaxDegrees * degree));
    const double lower = std::max(kFieldMinDegrees * degree, (this->*mine)(kFieldMinDegrees * degree));
    if (value > upper) {
        value = upper;
        WriteAngle(id, value);
    } else if (value < lower) {
        value = lower;
        WriteAngle(id, value);
    }
    *value_out = value;
    *other_out = (this->*other)(value);
    // The partner is always rewritten, even when the edited value was within the bounds, so the
    // two edits stay a matching pair.
    WriteAngle(other_id, *other_out);
    m_updating_fields = 0;
}

void LcOmVPEditDialog::OnRollChange()
{
    if (m_initialising)
        return;
    m_roll = ReadAngle(eIDC_ROLL);
    Clamp(eIDC_ROLL, &m_roll, m_roll_min, m_roll_max);
}

void LcOmVPEditDialog::OnAngSpeedChange()
{
    if (m_initialising)
        return;
    m_angular_speed = ReadAngle(eIDC_ANGULAR_SPEED);
    // The limits and the value are all in the model's angular unit, so they compare directly.
    Clamp(eIDC_ANGULAR_SPEED, &m_angular_speed, m_angular_min, m_angular_max);
}

void LcOmVPEditDialog::OnLinSpeedChange()
{
    if (m_initialising)
        return;
    m_linear_speed = ReadLength(eIDC_LINEAR_SPEED);
    if (m_linear_speed > m_linear_max || m_linear_speed < m_linear_min) {
        // The limits are in the model's linear unit, like the value ReadLength returns. The text
        // is rewritten only when the value was out of range.
        m_linear_speed = std::clamp(m_linear_speed, m_linear_min, m_linear_max);
        const int was = m_initialising;
        m_initialising = 1;
        WriteLength(eIDC_LINEAR_SPEED, m_linear_speed);
        m_initialising = was;
    }
}

void LcOmVPEditDialog::OnPositionChange(int controlId)
{
    if (m_initialising)
        return;
    // An id that is not in the table matches nothing and leaves both points alone.
    for (const Coordinate &c : kCoordinates)
        if (c.id == controlId) {
            LcLPos3f &point = c.lookAt ? m_look_at : m_position;
            // The point is rebuilt with one component replaced. Moving the position does not carry
            // the look-at point along, so the view direction and the focal distance change with
            // it.
            double xyz[3] = {point[0], point[1], point[2]};
            xyz[c.axis] = ReadLength(controlId);
            point = LcLPos3f(xyz[0], xyz[1], xyz[2]);
        }
}

void LcOmVPEditDialog::RunHandler(int controlId)
{
    switch (controlId) {
    case eIDC_VERTICAL:
        OnVerticalChange();
        break;
    case eIDC_HORIZONTAL:
        OnHorizontalChange();
        break;
    case eIDC_ROLL:
        OnRollChange();
        break;
    case eIDC_LINEAR_SPEED:
        OnLinSpeedChange();
        break;
    case eIDC_ANGULAR_SPEED:
        OnAngSpeedChange();
        break;
    // The six coordinate edits share this branch. An edit added for another kind of value needs a
    // case of its own, or its text is silently ignored by OnPositionChange.
    default:
        OnPositionChange(controlId);
        break;
    }
}

bool LcOmVPEditDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The handler runs before the edit sees the event itself. The event is then passed on, so the
    // edit still does its own work on losing the focus.
    if (event->type() == QEvent::FocusOut)
        if (auto *edit = qobject_cast<QLineEdit *>(watched); edit && edit->isEnabled())
            RunHandler(edit->property(LcOmUtils::kControlIdProperty).toInt());
    return QDialog::eventFilter(watched, event);
}

// The members hold angles in the model's unit, while the viewpoint, camera and navigator take
// radians. This and the two methods below convert on the way out.
double LcOmVPEditDialog::GetAngularSpeed() const
{
    return LcOaUnit::Convert(m_angular_speed, m_angular_unit, LcOaUnit::eRADIANS);
}

double LcOmVPEditDialog::GetHeightField() const
{
    return LcOaUnit::Convert(m_vertical, m_angular_unit, LcOaUnit::eRADIANS);
}

double LcOmVPEditDialog::GetRollAngle() const
{
    return LcOaUnit::Convert(m_roll, m_angular_unit, LcOaUnit::eRADIANS);
}

// --- Closing

void LcOmVPEditDialog::DoDataExchange(bool save)
{
    if (save) {
        // Only the text is replaced here; m_vertical keeps its value. Apply sets the height field
        // on perspective cameras only, so this number does not reach an orthographic camera.
        if (IsOrthographic())
            WriteAngle(eIDC_VERTICAL,
                       LcOaUnit::Convert(kOrthographicFieldDegrees, LcOaUnit::eDEGREES, m_angular_unit));
        if (IsWorldUpBased())
            Edit(eIDC_ROLL)->setText(QStringLiteral("0"));
        m_save_overrides = m_overrides_box->isChecked() ? 1 : 0;
        m_save_materials = m_materials_box->isChecked() ? 1 : 0;
    } else {
        m_overrides_box->setChecked(m_save_overrides != 0);
        m_materials_box->setChecked(m_save_materials != 0);
    }
}

void LcOmVPEditDialog::OnOK()
{
    // Return in an edit closes the dialog without the edit losing the
    // focus: what it holds is read first.
    if (auto *edit = qobject_cast<QLineEdit *>(focusWidget()); edit && edit->isEnabled())
        RunHandler(edit->property(LcOmUtils::kControlIdProperty).toInt());
    // The check boxes must be read into the flags before the flags are stored with the saved view
    // below.
    DoDataExchange(true);
    // The saved view's flags are stored here, while the dialog is still open. The viewpoint's
    // numbers follow when RunModal calls Apply after exec returns.
    if (m_state && m_saved_view)
        if (auto *kernel = dynamic_cast<LcOpKernelEx *>(m_state))
            kernel->SetViewSavedAttributeStatus(m_saved_view, m_save_overrides, m_save_materials);
    accept();
}

// The target is an argument, so the values can go to another viewpoint than the one the dialog was
// opened on.
void LcOmVPEditDialog::Apply(LcNvViewPoint *viewpoint, LcNvNavBase *navigator) const
{
    if (!viewpoint)
        return;
    viewpoint->SetAngularSpeed(GetAngularSpeed());
    viewpoint->SetLinearSpeed(m_linear_speed);
    // The distance is measured between the two points as they now stand. m_focal_distance only
    // served to find the first look-at point and would be out of date after an edit.
    viewpoint->SetFocalDistance(GetFocalDistance());
    LcNvCamera *camera = viewpoint->EditCamera();
    if (camera->GetProjection() == LcNvCamera::ePERSPECTIVE)
        camera->SetHeightField(GetHeightField());
    // The position has to be set before PointAt, because the turn towards the look-at point
    // depends on where the camera stands.
    camera->SetPosition(m_position);
    camera->PointAt(m_look_at);
    // The roll is applied through a navigator, so without one the camera keeps the rotation that
    // PointAt gave it.
    if (!navigator)
        return;
    // The comparison is by address again. The navigator's own viewpoint is rolled through the
    // navigator directly, and this comes last because PointAt also sets the camera's rotation.
    if (viewpoint == &navigator->GetViewPoint()) {
        navigator->SetRollWorld(GetRollAngle());
        return;
    }
    // Another viewpoint turns on a navigator of its own with the same world
    // up, and takes the camera's turn from it.
    LcNvNavBase scratch;
    // The world up is set before the roll, since the roll is measured about it. A different up
    // vector would give another rotation for the same angle.
    scratch.SetDefaultWorldUpVector(navigator->GetDefaultWorldUpVector());
    scratch.SetViewPoint(*viewpoint);
    scratch.SetRollWorld(GetRollAngle());
    // Only the rotation is taken back from the scratch navigator. The position, speeds and focal
    // distance were already set on the viewpoint above.
    camera->SetRotation(scratch.GetViewPoint().GetCamera().GetRotation());
}

void LcOmVPEditDialog::OnCollisionSettings()
{
    if (!m_viewpoint)
        return;
    // The viewer is changed as soon as its own dialog is confirmed; a
    // viewpoint that had no viewer record of its own has one from then on.
    LcNvViewer viewer = m_viewpoint->GetViewer();
    // The settings dialog works on the local viewer, so its changes reach the viewpoint only
    // through the comparison below.
    LcOmVPCollisionSettings::RunModalDlg(m_state, &viewer, m_avatars, 0, nullptr);
    // SetViewer is skipped when nothing changed, so merely opening the settings does not give the
    // viewpoint a viewer record of its own.
    if (viewer != m_viewpoint->GetViewer())
        m_viewpoint->SetViewer(viewer);
}

int LcOmVPEditDialog::RunModal(LcNvViewPoint *viewpoint, LcOpState *state, LcNvNavBase *navigator,
                               const QString &name, LcOpView *savedView)
{
    if (!viewpoint)
        return 0;
    const QString title = ModuleText(kTitleString, "Edit Viewpoint: ") + name;
    // Only the first show inside exec fills the controls, so the values are those the viewpoint
    // holds at that moment.
    LcOmVPEditDialog dialog(state, navigator, viewpoint, title, savedView);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    // The dialog object is still alive after exec returns, and Apply works from its members. By
    // then OnOK has already read the edit that held the focus.
    dialog.Apply(viewpoint, navigator);
    return 1;
}
