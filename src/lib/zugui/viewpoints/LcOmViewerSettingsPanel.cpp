// The viewer settings panel: a viewer record's body settings shown in and
// read from a dialog's controls.
#include "viewpoints/LcOmViewerSettingsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

#include <algorithm>

#include "avatar/LcOaAvatar.h"
#include "avatar/LcOaAvatarSet.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmString.h"
#include "text/LcOmUtils.h"
#include "text/LcOmWin32BasicString.h"
#include "unit/LcOaGlobalProps.h"
#include "viewpoint/LcNvViewer.h"

namespace
{

// Carries a viewer's body settings between an LcNvViewer record and the controls of a dialog,
// which keeps ownership of them. The constructor resolves the controls by id and saves the label
// texts as templates. Write prints the record in the display units and remembers those units, and
// Read parses the same boxes with them to get back to the record's units. FillAvatars has to run
// before Write, because Write picks the avatar by searching the data of the list entries, and
// GetSelectedAvatar returns that data to Read.
const int kLabelIds[5] = {LcOmViewerSettingsPanel::eIDC_RADIUS_LABEL,
                          LcOmViewerSettingsPanel::eIDC_HEIGHT_LABEL, LcOmViewerSettingsPanel::eIDC_EYE_LABEL,
                          LcOmViewerSettingsPanel::eIDC_ANGLE_LABEL,
                          LcOmViewerSettingsPanel::eIDC_DISTANCE_LABEL};
// The label that takes the angular unit; the others take the linear one.
constexpr int kAngleLabel = 3;

// Null when the id is absent and also when the control is of another class, so HasControls catches
// both cases.
template <class T>
T *Find(QWidget *dialog, int id)
{
    return qobject_cast<T *>(LcOmUtils::GetDlgItem(dialog, id));
}

QString NoAvatarText()
{
    const LcOmResourceModule *module = LcOmWin32GetGResourceHandle();
    const unsigned short *text =
        module ? module->FindString(LcOmViewerSettingsPanel::kNoAvatarString) : nullptr;
    // The literal stands in when there is no resource module or the module lacks the string, so
    // the first entry has a text either way.
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QStringLiteral("(None)");
}

// The target unit comes before the source unit. Both have the same type, so swapped arguments
// would compile and convert the wrong way round.
double Read(const QLineEdit *edit, LcOaUnit::Linear to, LcOaUnit::Linear from)
{
    const QByteArray text = edit->text().toUtf8();
    return LcOmString::ReadLocalisedNumber(text.constData(), to, from);
}

} // namespace

// The shown units start equal to the record's units, so a Read that comes before any Write parses
// the boxes without converting.
LcOmViewerSettingsPanel::LcOmViewerSettingsPanel(QWidget *dialog, int showExtra, LcOaUnit::Linear linearUnit,
                                                 LcOaUnit::Angular angularUnit)
    : m_linear_unit(linearUnit), m_angular_unit(angularUnit), m_shown_linear(linearUnit),
      m_shown_angular(angularUnit)
{
    // The slots follow kLabelIds, and Write depends on that order: slot 3 (kAngleLabel) gets the
    // angular abbreviation. A missing label leaves its slot null and is skipped later.
    for (int i = 0; i < 5; ++i) {
        m_labels[i] = LcOmUtils::GetDlgItem(dialog, kLabelIds[i]);
        // The text must be taken here, before the first Write replaces it with a finished label.
        if (m_labels[i])
            m_label_formats[i] = LcOmString::GetWindowText(m_labels[i]);
    }
    m_collision = Find<QCheckBox>(dialog, eIDC_COLLISION);
    m_gravity = Find<QCheckBox>(dialog, eIDC_GRAVITY);
    m_auto_crouch = Find<QCheckBox>(dialog, eIDC_AUTO_CROUCH);
    m_radius = Find<QLineEdit>(dialog, eIDC_RADIUS);
    m_height = Find<QLineEdit>(dialog, eIDC_HEIGHT);
    m_eye_offset = Find<QLineEdit>(dialog, eIDC_EYE_OFFSET);
    m_third_person = Find<QCheckBox>(dialog, eIDC_THIRD_PERSON);
    m_correction = Find<QCheckBox>(dialog, eIDC_CORRECTION);
    m_avatar = Find<QComboBox>(dialog, eIDC_AVATAR);
    m_angle = Find<QLineEdit>(dialog, eIDC_ANGLE);
    m_distance = Find<QLineEdit>(dialog, eIDC_DISTANCE);
    if (showExtra)
        for (int id : {eIDC_DEFAULTS, eIDC_EXTRA})
            if (QWidget *control = LcOmUtils::GetDlgItem(dialog, id))
                control->show();
    for (int id : {eIDC_OK, eIDC_CANCEL, eIDC_DEFAULTS})
        if (QWidget *control = LcOmUtils::GetDlgItem(dialog, id))
            control->show();
}

// Clear works on the dialog's combo box through a plain pointer, so the panel has to go while that
// box still exists.
LcOmViewerSettingsPanel::~LcOmViewerSettingsPanel()
{
    Clear();
}

bool LcOmViewerSettingsPanel::HasControls() const
{
    // Labels and buttons are left out of the test: a dialog without them can still be read and
    // written.
    return m_collision && m_gravity && m_auto_crouch && m_radius && m_height && m_eye_offset &&
           m_third_person && m_correction && m_avatar && m_angle && m_distance;
}

void LcOmViewerSettingsPanel::Clear()
{
    if (m_avatar)
        m_avatar->clear();
}

void LcOmViewerSettingsPanel::FillAvatars(const LcOaAvatarSet *avatars)
{
    // The entry for no avatar counts too, so even a fill from a null set blocks later fills until
    // Clear empties the list.
    if (!m_avatar || m_avatar->count() > 0)
        return;
    Clear();
    m_avatars = avatars;
    // Names of documents and folders show as they are: no mnemonic, no format.
    m_avatar->addItem(NoAvatarText(), QVariant());
    if (avatars)
        for (const auto &avatar : avatars->GetAvatars()) {
            // The user name is only what the list displays, with the plain name as fallback when
            // it is null or empty. The plain name is stored as entry data and identifies the
            // avatar.
            const unsigned short *shown = avatar->GetUserNameA().GetString();
            const QString text = shown && *shown
                                     ? QString::fromUtf16(reinterpret_cast<const char16_t *>(shown))
                                     : QString::fromUtf8(avatar->GetName().GetString());
            m_avatar->addItem(text, QString::fromUtf8(avatar->GetName().GetString()));
        }
    m_avatar->setCurrentIndex(0);
}

QString LcOmViewerSettingsPanel::GetSelectedAvatar() const
{
    if (!m_avatar || m_avatar->currentIndex() < 0)
        return QString();
    // The entry for no avatar holds an invalid QVariant, which converts to an empty string, the
    // same result as having no selection.
    return m_avatar->currentData().toString();
}

int LcOmViewerSettingsPanel::Read(LcNvViewer *viewer) const
{
    if (!viewer || !HasControls())
        return 0;
    viewer->SetCollisionDetection(m_collision->isChecked() ? 1 : 0);
    viewer->SetGravity(m_gravity->isChecked() ? 1 : 0);
    viewer->SetAutoCrouch(m_auto_crouch->isChecked() ? 1 : 0);
    viewer->SetFirstToThirdCorrection(m_correction->isChecked() ? 1 : 0);
    // The radius is read first because the lower limit of the height depends on it. The :: is
    // needed, since the member Read hides the helper of the same name.
    const double radius = ::Read(m_radius, m_linear_unit, m_shown_linear);
    viewer->SetRadius(radius);
    viewer->SetEyeHeightOffset(::Read(m_eye_offset, m_linear_unit, m_shown_linear));
    // Both values are already in the record's unit here, so they compare directly: radius 0.3 with
    // height 0.5 stores 0.6.
    viewer->SetHeight(std::max(::Read(m_height, m_linear_unit, m_shown_linear), 2 * radius));
    viewer->SetCameraMode(m_third_person->isChecked() ? LcNvViewer::eTHIRD_PERSON
                                                      : LcNvViewer::eFIRST_PERSON);
    viewer->SetAvatar(GetSelectedAvatar().toUtf8().constData());
    // The bytes need a name of their own because constData is used in the next statement.
    const QByteArray angle = m_angle->text().toUtf8();
    viewer->SetFirstToThirdAngle(
        LcOmString::ReadLocalisedNumber(angle.constData(), m_angular_unit, m_shown_angular));
    viewer->SetFirstToThirdDistance(std::max(::Read(m_distance, m_linear_unit, m_shown_linear), 0.0));
    return 1;
}

void LcOmViewerSettingsPanel::Write(const LcNvViewer *viewer, const LcOaGlobalProps *props)
{
    if (!viewer || !HasControls())
        return;
    // Without props the default properties supply both the units and the number format.
    const LcOaGlobalProps &shown = props ? *props : LcOaGlobalProps::GetDefault();
    QString linear, angular;
    LcOmString::GetUserLinearUnitAbbreviation(&linear, &shown);
    LcOmString::GetUserAngularUnitAbbreviation(&angular, &shown);
    for (int i = 0; i < 5; ++i)
        if (m_labels[i]) {
            // The label is built from the saved template, not from its present text, so a second
            // Write with other units replaces the abbreviation and does not add to it.
            const QByteArray unit = (i == kAngleLabel ? angular : linear).toUtf8();
            m_labels[i]->setProperty("text", LcOmString::MakeLabel(m_label_formats[i], unit.constData()));
        }
    // These must match the units printed below, because Read converts back from them.
    m_shown_linear = shown.m_unit_props.m_linear_unit;
    m_shown_angular = shown.m_unit_props.m_angular_unit;
    m_collision->setChecked(viewer->IsCollisionDetection() != 0);
    m_gravity->setChecked(viewer->IsGravity() != 0);
    m_auto_crouch->setChecked(viewer->IsAutoCrouch() != 0);
    m_third_person->setChecked(viewer->GetCameraMode() == LcNvViewer::eTHIRD_PERSON);
    m_correction->setChecked(viewer->IsFirstToThirdCorrection() != 0);
    // Takes a value in the record's linear unit and prints it in the unit that shown selects. The
    // angle is printed separately, as it needs the angular unit.
    auto print = [&](QLineEdit *edit, double value) {
        QString text;
        LcOmString::PrintLocalisedNumber(&text, value, m_linear_unit, shown, 0);
        edit->setText(text);
    };
    print(m_radius, viewer->GetRadius());
    print(m_eye_offset, viewer->GetEyeHeightOffset());
    print(m_distance, std::max(viewer->GetFirstToThirdDistance(), 0.0));
    // The same limit as in Read, so the box already shows the height that Read would store.
    print(m_height, std::max(viewer->GetHeight(), 2 * viewer->GetRadius()));
    QString angle;
    LcOmString::PrintLocalisedNumber(&angle, viewer->GetFirstToThirdAngle(), m_angular_unit, shown, 0);
    m_angle->setText(angle);
    const QString avatar =
        QString::fromUtf8(viewer->GetAvatar().GetString() ? viewer->GetAvatar().GetString() : "");
    // Entry 0 means no avatar, so the search starts at 1. An empty name or one that is not in the
    // list leaves entry 0 selected.
    int entry = 0;
    for (int i = 1; i < m_avatar->count(); ++i)
        if (!avatar.isEmpty() && m_avatar->itemData(i).toString() == avatar) {
            entry = i;
            break;
        }
    // A list that was never filled has no entry 0, hence -1 for no selection.
    m_avatar->setCurrentIndex(m_avatar->count() > 0 ? entry : -1);
}
