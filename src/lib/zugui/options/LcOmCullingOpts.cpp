// The culling page of the scene property sheet.

#include "options/LcOmCullingOpts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSignalBlocker>
#include <QSpinBox>
#include <cmath>
#include "camera/LcNvCamera.h"
#include "options/LcOmDataExchange.h"
#include "options/LcOmScenePropertySheet.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOpSceneProps.h"
#include "standard/LcOpCullingElement.h"
#include "standard/LcOpHeadlightElement.h"
#include "standard/LcOpSpeedElement.h"
#include "vector/LcLVec3f.h"

// Edits a scene's culling element through working members. Load splits a stored 0 into a switch
// and a value to show, and Store folds the two back into one number. DoDataExchange calls Store at
// the end of a successful save, so each UpdateData(1) that passes writes to the scene properties
// at once. The handlers then mark the page modified, and leaving the page applies the sheet.
const LcOmPageClass LcOmCullingOpts::kClass("LcOmCullingOpts", &LcOmScenePropertyPage::kClass, nullptr);

LcOmCullingOpts::LcOmCullingOpts(const LcNvCamera *camera)
    : LcOmScenePropertyPage(eTEMPLATE, kParts), m_camera(camera)
{
    setWindowTitle(QStringLiteral("Culling"));
}

void LcOmCullingOpts::Load(const LcOpSceneProps *props)
{
    const LcOpCullingElement *culling = props ? props->GetCullingElement() : nullptr;
    if (!culling)
        return;
    m_area_threshold = culling->GetAreaCullThreshold();
    // A stored 0 is the off state: 25 gives a ticked box and 25, 0 gives a clear box and 0.
    m_area_enabled = m_area_threshold != 0.0;
    // Without a partition the element's mode is not taken, and m_backface keeps what it had, 1 on
    // a new page.
    if (GetPartition())
        m_backface = int(culling->GetBackfaceCull());
    m_near = culling->GetMaxNearDistance();
    m_near_auto = m_near == 0.0;
    // The camera's distance is for show while the switch is on. With a stored 0 and a camera near
    // of 0.5 the page holds 0.5 and automatic; without a camera it holds 0.
    if (m_near_auto && m_camera)
        m_near = m_camera->GetNear();
    m_far = culling->GetMinFarDistance();
    m_far_auto = m_far == 0.0;
    if (m_far_auto && m_camera)
        m_far = m_camera->GetFar();
}

void LcOmCullingOpts::SetValues()
{
    Load(GetProps());
}

void LcOmCullingOpts::Store()
{
    LcOpSceneProps *props = GetProps();
    LcOpCullingElement *culling = props ? props->EditCullingElement() : nullptr;
    if (!culling)
        return;
    culling->SetAreaCullThreshold(m_area_enabled ? m_area_threshold : 0.0);
    // An automatic distance goes back as 0, never as the camera's distance on show. Once the box
    // is cleared, the shown distance itself is stored, so 0.5 from the camera becomes a fixed 0.5.
    culling->SetMaxNearDistance(m_near_auto ? 0.0 : m_near);
    culling->SetMinFarDistance(m_far_auto ? 0.0 : m_far);
    // The list index is cast to the mode as it stands, so the entries added in OnInitDialog must
    // keep the order of the enumeration.
    culling->SetBackfaceCull(ZuglContext::BackfaceCull(m_backface));
}

void LcOmCullingOpts::CreateControls()
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(LcOmWithId(new QCheckBox(QStringLiteral("Cull small &items"), this), eIDC_AREA_ENABLE),
                      0, 0, 1, 2);
    layout->addWidget(LcOmWithId(new QLabel(QStringLiteral("&Area (pixels):"), this), eIDC_AREA_LABEL), 1, 0);
    layout->addWidget(LcOmWithId(new QLineEdit(this), eIDC_AREA), 1, 1);
    layout->addWidget(LcOmWithId(new QCheckBox(QStringLiteral("Automatic &near"), this), eIDC_NEAR_AUTO), 2,
                      0, 1, 2);
    layout->addWidget(LcOmWithId(new QLabel(QStringLiteral("N&ear distance:"), this), eIDC_NEAR_LABEL), 3, 0);
    layout->addWidget(LcOmWithId(new QLineEdit(this), eIDC_NEAR), 3, 1);
    layout->addWidget(LcOmWithId(new QCheckBox(QStringLiteral("Automatic &far"), this), eIDC_FAR_AUTO), 4, 0,
                      1, 2);
    layout->addWidget(LcOmWithId(new QLabel(QStringLiteral("Fa&r distance:"), this), eIDC_FAR_LABEL), 5, 0);
    layout->addWidget(LcOmWithId(new QLineEdit(this), eIDC_FAR), 5, 1);
    layout->addWidget(new QLabel(QStringLiteral("&Back faces:"), this), 6, 0);
    auto *modes = LcOmWithId(new QComboBox(this), eIDC_BACKFACE);
    layout->addWidget(modes, 6, 1);
    auto *defaults = LcOmWithId(new QPushButton(QStringLiteral("&Defaults"), this), eIDC_DEFAULTS);
    layout->addWidget(defaults, 7, 1, Qt::AlignRight);
    layout->setRowStretch(8, 1);
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
    for (int id : {int(eIDC_AREA_ENABLE), int(eIDC_NEAR_AUTO), int(eIDC_FAR_AUTO)})
        connect(qobject_cast<QCheckBox *>(GetDlgItem(id)), &QCheckBox::clicked, this,
                [this, id] { OnCheck(id); });
    // textEdited reports typing and not setText, so showing values does not mark the page
    // modified. The typed text stays in the edit until the next UpdateData(1).
    for (int id : {int(eIDC_AREA), int(eIDC_NEAR), int(eIDC_FAR)})
        connect(qobject_cast<QLineEdit *>(GetDlgItem(id)), &QLineEdit::textEdited, this,
                [this] { SetPageModified(kParts, 0); });
    connect(modes, &QComboBox::activated, this, [this] { SetPageModified(kParts, 0); });
}

int LcOmCullingOpts::OnInitDialog()
{
    auto *modes = qobject_cast<QComboBox *>(GetDlgItem(eIDC_BACKFACE));
    // The entries in the order of the back-face modes.
    for (const char *text : {"Draw all faces", "Cull back faces", "Cull back faces of solids"})
        modes->addItem(QString::fromUtf8(text));
    UpdateEnabling();
    return LcOmScenePropertyPage::OnInitDialog();
}

void LcOmCullingOpts::DoDataExchange(LcOmDataExchange *exchange)
{
    exchange->Check(eIDC_AREA_ENABLE, &m_area_enabled);
    exchange->Text(eIDC_AREA, &m_area_threshold);
    // The check looks at the member, so it has to follow the Text call that reads it. An entry of
    // 20000 is already in m_area_threshold when it fails here; the failure stops the later reads
    // and keeps Store from running.
    exchange->MinMax(eIDC_AREA, m_area_threshold, 0.0, kMaxAreaThreshold);
    exchange->Text(eIDC_NEAR, &m_near);
    exchange->Text(eIDC_FAR, &m_far);
    exchange->Check(eIDC_NEAR_AUTO, &m_near_auto);
    exchange->Check(eIDC_FAR_AUTO, &m_far_auto);
    exchange->ComboIndex(eIDC_BACKFACE, &m_backface);
    // The element is written once, after the last control has been read, so a failed exchange
    // leaves it as it was.
    if (exchange->IsSaving() && !exchange->HasFailed())
        Store();
}

void LcOmCullingOpts::UpdateEnabling()
{
    for (int id : {int(eIDC_AREA), int(eIDC_AREA_LABEL)})
        EnableItem(id, m_area_enabled != 0);
    for (int id : {int(eIDC_NEAR), int(eIDC_NEAR_LABEL)})
        EnableItem(id, !m_near_auto);
    for (int id : {int(eIDC_FAR), int(eIDC_FAR_LABEL)})
        EnableItem(id, !m_far_auto);
}

int LcOmCullingOpts::OnKillActive()
{
    // A value that fails the exchange keeps the page active. The sheet is applied after the save,
    // when the scene properties already hold this page's values.
    if (!UpdateData(1))
        return 0;
    if (GetSheet())
        GetSheet()->OnApplySheet();
    return 1;
}

void LcOmCullingOpts::OnDefaults()
{
    // Only the working members and the controls take the defaults here; the scene properties
    // follow at the next saving exchange. If the default properties have no culling element, the
    // members stay as they are.
    Load(GetDefaultProps());
    UpdateEnabling();
    UpdateData(0);
    SetPageModified(kParts, 0);
}

void LcOmCullingOpts::OnCheck(int id)
{
    // The member is turned by hand because UpdateEnabling looks at it before UpdateData(1) has
    // read the box.
    int *value = id == eIDC_AREA_ENABLE ? &m_area_enabled : id == eIDC_NEAR_AUTO ? &m_near_auto : &m_far_auto;
    *value = !*value;
    UpdateEnabling();
    UpdateData(1);
    SetPageModified(kParts, 0);
}
