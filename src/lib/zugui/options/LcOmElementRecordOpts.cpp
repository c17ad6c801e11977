// The element record options page.

#include "options/LcOmElementRecordOpts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

#include "options/LcOmDataExchange.h"
#include "state/LcOpState.h"
#include "viewer/LcOaViewer.h"
#include "viewpoints/LcOmVPCollisionSettings.h"

namespace
{

// Runs an options page with two element record switches and a button that opens the collision
// settings of the default viewer. SetValues copies the current and default values into members and
// loads the controls, and DoDataExchange carries the two switches between members and check boxes.
// GetValues reads members only, so a ticked box counts only after a saving exchange. SetDocState
// supplies the state and avatar set that OnCollision passes on.
LcOmPropertyPage *Make()
{
    return new LcOmElementRecordOpts;
}

} // namespace

const LcOmPageClass LcOmElementRecordOpts::kClass("LcOmElementRecordOpts", &LcOmPropertyPage::kClass, Make);

LcOmElementRecordOpts::LcOmElementRecordOpts() : LcOmPropertyPage(eTEMPLATE)
{
    setWindowTitle(QStringLiteral("Element Records"));
}

void LcOmElementRecordOpts::SetValues(const LcOpElementRecordProps &current,
                                      const LcOpElementRecordProps &defaults,
                                      const LcOpDefaultViewerProps &viewer,
                                      const LcOpDefaultViewerProps &viewerDefaults,
                                      const LcOaGlobalProps *globals)
{
    m_hide_required = current.m_hide_required;
    m_override_material = current.m_override_material;
    m_hide_required_default = defaults.m_hide_required;
    m_override_material_default = defaults.m_override_material;
    m_viewer = viewer;
    m_viewer_default = viewerDefaults;
    m_globals = globals;
    // Passing 0 loads the controls from the members, so this has to come after the assignments
    // above.
    UpdateData(0);
}

void LcOmElementRecordOpts::GetValues(LcOpElementRecordProps *out, LcOpDefaultViewerProps *viewerOut,
                                      const LcOaGlobalProps *) const
{
    if (out) {
        out->m_hide_required = m_hide_required;
        out->m_override_material = m_override_material;
    }
    // Only the LcNvViewer part is assigned; whatever else *viewerOut holds stays as the caller
    // left it. Either output may be null to skip it.
    if (viewerOut)
        static_cast<LcNvViewer &>(*viewerOut) = m_viewer;
}

void LcOmElementRecordOpts::SetDocState(LcOpState *state)
{
    m_state = state;
    // Cleared first, so a null state or one without a viewer does not leave the previous state's
    // avatar set behind.
    m_avatars = nullptr;
    if (state)
        if (const LcOaViewer *viewer = state->GetViewer())
            m_avatars = viewer->GetAvatarSet();
}

void LcOmElementRecordOpts::CreateControls()
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(
        LcOmWithId(new QCheckBox(QStringLiteral("Records &require hidden items"), this), eIDC_HIDE_REQUIRED),
        0, 0, 1, 2);
    layout->addWidget(LcOmWithId(new QCheckBox(QStringLiteral("Records &override materials"), this),
                                 eIDC_OVERRIDE_MATERIAL),
                      1, 0, 1, 2);
    auto *collision = LcOmWithId(new QPushButton(QStringLiteral("Default &Viewer..."), this), eIDC_COLLISION);
    auto *defaults = LcOmWithId(new QPushButton(QStringLiteral("&Defaults"), this), eIDC_DEFAULTS);
    layout->addWidget(collision, 2, 0, Qt::AlignLeft);
    layout->addWidget(defaults, 2, 1, Qt::AlignRight);
    // The empty row 3 takes the spare height and keeps the controls at the top.
    layout->setRowStretch(3, 1);
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
    connect(collision, &QPushButton::clicked, this, [this] { OnCollision(); });
}

void LcOmElementRecordOpts::DoDataExchange(LcOmDataExchange *exchange)
{
    exchange->Check(eIDC_HIDE_REQUIRED, &m_hide_required);
    exchange->Check(eIDC_OVERRIDE_MATERIAL, &m_override_material);
    // Worked out only while loading, so a state set after SetValues changes the button at the next
    // load.
    if (!exchange->IsSaving())
        EnableItem(eIDC_COLLISION, m_globals && m_state);
}

void LcOmElementRecordOpts::OnDefaults()
{
    m_hide_required = m_hide_required_default;
    m_override_material = m_override_material_default;
    UpdateData(0);
}

void LcOmElementRecordOpts::OnCollision()
{
    if (!m_globals || !m_state)
        return;
    // m_globals serves only as a condition here; the properties given to the dialog come from the
    // state, or are default-constructed when it has none.
    const LcOpGlobalProps *props = m_state->GetGlobalProps();
    LcOmVPCollisionSettings dialog(this);
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setEnabled(true);
    // The dialog gets a pointer to m_viewer itself, so there is nothing to copy back after exec.
    dialog.Init(&m_viewer, LcOaUnit::eMETRES, props ? *props : LcOpGlobalProps(), m_avatars, 1,
                &m_viewer_default);
    dialog.exec();
}
