// The collision settings dialog: a viewer record edited through the viewer
// settings panel, with its defaults.
#include "viewpoints/LcOmVPCollisionSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "partition/LcOaPartition.h"
#include "state/LcOpState.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmUtils.h"
#include "text/LcOmWin32BasicString.h"
#include "viewpoint/LcNvViewer.h"
#include "viewpoints/LcOmViewerSettingsPanel.h"

namespace
{

using P = LcOmViewerSettingsPanel;

// The third-person controls, enabled with their check box.
const int kThirdPersonControls[] = {P::eIDC_CORRECTION, P::eIDC_AVATAR, P::eIDC_ANGLE, P::eIDC_DISTANCE};

} // namespace

// Only creates the controls; the viewer, units and mode come later through Init, and the panel
// that fills the controls is made when the dialog is first shown.
LcOmVPCollisionSettings::LcOmVPCollisionSettings(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VPCollisionSettings"));
    setWindowTitle(QStringLiteral("Collision"));
    Build();
}

LcOmVPCollisionSettings::~LcOmVPCollisionSettings() = default;

// Each control gets a numeric id through SetDlgCtrlID, and OnThirdPerson finds its controls again
// by that id, so an id changed here must change there too. The rows come out as 0 to 2 for the
// first check boxes, 3 to 5 for the sizes, 6 and 7 for the third-person boxes, 8 for the avatar, 9
// and 10 for angle and distance, and 11 for the buttons.
void LcOmVPCollisionSettings::Build()
{
    auto *grid = new QGridLayout(this);
    int row = 0;
    auto check = [this](int id, const char *text) {
        auto *box = new QCheckBox(QString::fromUtf8(text), this);
        LcOmUtils::SetDlgCtrlID(box, id);
        return box;
    };
    // Takes row by reference and advances it itself, unlike check, whose callers place the box and
    // advance the row.
    auto line = [this, grid, &row](int labelId, const char *text, int editId) {
        auto *label = new QLabel(QString::fromUtf8(text), this);
        LcOmUtils::SetDlgCtrlID(label, labelId);
        auto *edit = new QLineEdit(this);
        LcOmUtils::SetDlgCtrlID(edit, editId);
        edit->setObjectName(QStringLiteral("edit%1").arg(editId));
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    };
    grid->addWidget(check(P::eIDC_COLLISION, "&Collision detection"), row++, 0, 1, 2);
    grid->addWidget(check(P::eIDC_GRAVITY, "&Gravity"), row++, 0, 1, 2);
    grid->addWidget(check(P::eIDC_AUTO_CROUCH, "&Crouch automatically"), row++, 0, 1, 2);
    line(P::eIDC_RADIUS_LABEL, "&Radius (%s):", P::eIDC_RADIUS);
    line(P::eIDC_HEIGHT_LABEL, "&Height (%s):", P::eIDC_HEIGHT);
    line(P::eIDC_EYE_LABEL, "&Eye offset (%s):", P::eIDC_EYE_OFFSET);
    QCheckBox *third = check(P::eIDC_THIRD_PERSON, "&Third person");
    QObject::connect(third, &QCheckBox::toggled, this, [this] { OnThirdPerson(); });
    grid->addWidget(third, row++, 0, 1, 2);
    grid->addWidget(check(P::eIDC_CORRECTION, "Correct the &view to the avatar"), row++, 0, 1, 2);
    auto *avatarLabel = new QLabel(QStringLiteral("&Avatar:"), this);
    auto *avatar = new QComboBox(this);
    LcOmUtils::SetDlgCtrlID(avatar, P::eIDC_AVATAR);
    avatarLabel->setBuddy(avatar);
    // The label leaves row alone and the combo box advances it, so that both land on the same row.
    grid->addWidget(avatarLabel, row, 0);
    grid->addWidget(avatar, row++, 1);
    line(P::eIDC_ANGLE_LABEL, "A&ngle (%s):", P::eIDC_ANGLE);
    line(P::eIDC_DISTANCE_LABEL, "&Distance (%s):", P::eIDC_DISTANCE);
    auto *buttons = new QHBoxLayout;
    const struct
    {
        int id;
        const char *text;
    } pushes[] = {{P::eIDC_DEFAULTS, "De&faults"}, {P::eIDC_OK, "OK"}, {P::eIDC_CANCEL, "Cancel"}};
    for (const auto &p : pushes) {
        auto *button = new QPushButton(QString::fromUtf8(p.text), this);
        LcOmUtils::SetDlgCtrlID(button, p.id);
        // Hidden until the panel shows them.
        button->hide();
        buttons->addWidget(button);
        // The id is captured by value because p is gone by the time a button is clicked.
        QObject::connect(button, &QPushButton::clicked, this, [this, id = p.id] {
            if (id == P::eIDC_OK)
                OnOK();
            else if (id == P::eIDC_CANCEL)
                OnCancel();
            else
                OnDefaults();
        });
        if (p.id == P::eIDC_OK)
            button->setDefault(true);
    }
    grid->addLayout(buttons, row, 0, 1, 2);
}

// Must run before the dialog is shown, since OnInitDialog reads what is stored here. The viewers
// and the avatar set are kept as plain pointers and have to outlive the dialog; the properties are
// copied.
void LcOmVPCollisionSettings::Init(LcNvViewer *viewer, LcOaUnit::Linear linearUnit,
                                   const LcOpGlobalProps &props, const LcOaAvatarSet *avatars, int mode,
                                   LcNvViewer *second)
{
    m_viewer = viewer;
    m_linear_unit = linearUnit;
    m_props = props;
    m_avatars = avatars;
    m_mode = mode;
    m_second = second;
}

// The flag limits the set-up to the first showing; running it again would overwrite the user's
// edits with the viewer's values.
void LcOmVPCollisionSettings::showEvent(QShowEvent *event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

int LcOmVPCollisionSettings::OnInitDialog()
{
    m_initialised = 1;
    if (m_mode) {
        const LcOmResourceModule *module = LcOmWin32GetGResourceHandle();
        const unsigned short *title = module ? module->FindString(kSecondViewerTitle) : nullptr;
        setWindowTitle(title ? QString::fromUtf16(reinterpret_cast<const char16_t *>(title))
                             : QStringLiteral("Default Collision Settings"));
    }
    m_panel = std::make_unique<LcOmViewerSettingsPanel>(this, m_mode, m_linear_unit, LcOaUnit::eRADIANS);
    m_panel->FillAvatars(m_avatars);
    if (m_viewer)
        m_panel->Write(m_viewer, &m_props);
    // Called directly because toggled is emitted only on a change: a box that was unchecked and
    // stays unchecked would leave the dependent controls enabled.
    OnThirdPerson();
    return 1;
}

// A missing check box counts as off, and controls that are not found are skipped.
void LcOmVPCollisionSettings::OnThirdPerson()
{
    const auto *third = qobject_cast<QCheckBox *>(LcOmUtils::GetDlgItem(this, P::eIDC_THIRD_PERSON));
    const bool on = third && third->isChecked();
    for (int id : kThirdPersonControls)
        if (QWidget *control = LcOmUtils::GetDlgItem(this, id))
            control->setEnabled(on);
}

// The one place where the viewer is written. Without a panel or a viewer the dialog still closes
// as accepted.
void LcOmVPCollisionSettings::OnOK()
{
    if (m_panel && m_viewer)
        m_panel->Read(m_viewer);
    accept();
}

void LcOmVPCollisionSettings::OnCancel()
{
    // Has to name the base class: this class's own reject calls OnCancel, so an unqualified call
    // would recurse without end.
    QDialog::reject();
}

// Changes only what the controls show; the edited viewer keeps its values until OK, so Cancel
// still undoes this.
void LcOmVPCollisionSettings::OnDefaults()
{
    if (!m_panel)
        return;
    if (m_mode) {
        if (m_second)
            m_panel->Write(m_second, &m_props);
    } else {
        // Scales a copy, so that pressing Defaults twice does not scale the stored record twice. A
        // length of 0.3 in metres shows as 300 in a model kept in millimetres.
        LcNvViewer defaults = m_props.m_default_viewer;
        defaults.ScaleBy(LcOaUnit::ScaleFactor(LcOaUnit::eMETRES, m_linear_unit));
        m_panel->Write(&defaults, &m_props);
    }
    OnThirdPerson();
}

// The dialog lives on the stack and exec blocks until it closes, so the pointers passed in need to
// stay valid only for the length of this call.
void LcOmVPCollisionSettings::RunModalDlg(LcOpState *state, LcNvViewer *viewer, const LcOaAvatarSet *avatars,
                                          int mode, LcNvViewer *second)
{
    if (!state)
        return;
    LcOmVPCollisionSettings dialog;
    const LcOaPartition *root = state->GetPartition();
    const LcOpGlobalProps *props = state->GetGlobalProps();
    // Without a partition the unit is the one numbered 0, and without global properties a
    // default-built record stands in. That record is a temporary, which is fine because Init
    // copies it.
    dialog.Init(viewer, LcOaUnit::Linear(root ? root->GetLinearUnits() : 0),
                props ? *props : LcOpGlobalProps(), avatars, mode, second);
    dialog.exec();
}
