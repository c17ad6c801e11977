/*
 * Keeps six coordinate fields and one kit light in step. Typed text and thumb drags go into
 * m_fields first and then through ReadWriteLight to the light; a new light or a change notice runs
 * the same route backwards, and EnableLocatorControls then refreshes the controls. m_ready is 0
 * during the dialog's own write, so that notices arriving meanwhile do not read the fields back.
 * m_sizing is nonzero only around the layout calls that may move controls.
 */
#include "CWidgets/LcEntityLocator.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Misc/LcScrollWindow.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LcThumbEdit.h"
#include "Utils/LfDialogFont.h"

#include "lisesman.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace
{
// The session's current light, and the base of the current entity of each
// kit type.
constexpr LtNat32 kCurrentLight = 0xC08807, kCurrentOfType = 0xC08800;
// Also the offset into the per-type variables: 0xC08800 + 7 gives 0xC08807, which is
// kCurrentLight.
constexpr int kLightEntityType = 7;
constexpr unsigned kThumbResolution = 5;

void CancelRender()
{
    if (LcApplication *app = LfApp())
        app->RenderCancel();
}
} // namespace

LcEntityLocator::LcEntityLocator(QWidget *parent) : LcDialog(parent)
{
    for (int g = 0; g < 2; ++g) {
        m_group[g] = new QGroupBox(this);
        LfSetControlId(m_group[g], g ? kTargetGroup : kPositionGroup);
    }
    static const char *const kAxes[3] = {"X:", "Y:", "Z:"};
    for (int i = 0; i < 6; ++i) {
        m_label[i] = new QLabel(QString::fromLatin1(kAxes[i % 3]), this);
        LfSetControlId(m_label[i], kLabelIds[i]);
    }
    m_fontReference = new QWidget(this);
    LfSetControlId(m_fontReference, kFontReference);
    m_fontReference->hide();
}

LcEntityLocator::~LcEntityLocator() = default;

// Returns 0 with the dialog handed to the widget, 0x40000002 for a null widget or a failed Create,
// and 0x40000006 when memory runs out. The widget gets its window last, so after a failure it
// never holds a deleted dialog.
long LcEntityLocator::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                      unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(14);
    LcEntityLocator *dialog = nullptr;
    try {
        dialog = new LcEntityLocator;
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (!dialog->Create(kTemplate, static_cast<QWidget *>(parent))) {
        delete dialog;
        return 0x40000002;
    }
    dialog->OnInitDialog();
    dialog->setWindowTitle(QString::fromUtf8(title ? title : ""));
    widget->SetWindow(dialog);
    return 0;
}

int LcEntityLocator::OnInitDialog()
{
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
    m_fields.Create(this, kEditIds, kThumbIds, kThumbResolution, 0);
    // Connected after m_fields.Create, since the edits come from there. Qt emits editingFinished
    // on Enter as well as on focus loss, so both commit a coordinate.
    for (int i = 0; i < 6; ++i)
        connect(m_fields.Edit(i), &QLineEdit::editingFinished, this, [this] { OnCoordinateKillFocus(); });
    LtData current{};
    // Status bit 2 counts as failure here; a current entity that is null or of another type leaves
    // the locator without a light.
    if (!(LiEntityGetVariable(nullptr, kCurrentLight, &current) & 2) && current.value.ptr &&
        LiEntityGetType(static_cast<_LtEntity *>(current.value.ptr), nullptr) == kLightEntityType)
        m_light = static_cast<_LtEntity *>(current.value.ptr);
    ReadWriteLight(0);
    EnableLocatorControls();
    m_sizing = 1;
    LayoutLocatorControls();
    m_sizing = 0;
    return 1;
}

LtStatus LcEntityLocator::ReadWriteLight(int toLight)
{
    if (!m_light)
        return 0;
    CancelRender();
    if (!toLight)
        return m_fields.ReadLight(m_light);
    // Cleared so that LFM_Notify ignores changes reported during the write; otherwise it would
    // reload the fields halfway through. It is set again before the parent is told.
    m_ready = 0;
    const LtStatus status = m_fields.WriteLight(m_light);
    m_ready = 1;
    LfSendGenMsgToParent(this, 0xC0004, nullptr, nullptr, nullptr, 0);
    return status;
}

void LcEntityLocator::EnableLocatorControls()
{
    m_fields.Show();
    for (int g = 0; g < 2; ++g) {
        const bool on = g ? m_fields.TargetKnown() : m_fields.PositionKnown();
        m_group[g]->setEnabled(on);
        // Coordinates 0 to 2 belong to the position and 3 to 5 to the target, so g = 1 covers 3, 4
        // and 5.
        for (int i = 3 * g; i < 3 * g + 3; ++i) {
            m_label[i]->setEnabled(on);
            m_fields.Edit(i)->setEnabled(on);
            m_fields.Thumb(i)->setEnabled(on);
        }
    }
}

void LcEntityLocator::OnCoordinateKillFocus()
{
    CancelRender();
    // The light is written only when Pull returns nonzero; the controls are refreshed either way.
    if (m_fields.Pull())
        ReadWriteLight(1);
    EnableLocatorControls();
}

// Takes over entities of the light type and makes them the session's current light, the variable
// OnInitDialog starts from. Null or another type keeps the present light, but the base class still
// gets the call.
unsigned LcEntityLocator::LFM_SetEntity(_LtEntity *entity, int flag)
{
    if (entity && LiEntityGetType(entity, nullptr) == kLightEntityType) {
        CancelRender();
        m_light = entity;
        const LtData held = RlDataPointer(entity);
        LtData typed = held;
        typed.type = 11;
        LiEntitySetVariable(nullptr, kCurrentOfType + kLightEntityType, &typed);
        ReadWriteLight(0);
        EnableLocatorControls();
    }
    return LcMsgMap::LFM_SetEntity(entity, flag);
}

unsigned LcEntityLocator::LFM_Notify(_LtEntity *entity, unsigned id, void *text, char *args)
{
    // Compares types, not entities: a notice about a different light also reloads the fields from
    // m_light.
    if (m_ready && m_light && entity &&
        LiEntityGetType(entity, nullptr) == LiEntityGetType(m_light, nullptr)) {
        ReadWriteLight(0);
        EnableLocatorControls();
    }
    return LcMsgMap::LFM_Notify(entity, id, text, args);
}

unsigned LcEntityLocator::LFM_ParentNotify(unsigned kind)
{
    // Outside the size handler this moves nothing.
    if (kind == 0)
        LayoutLocatorControls();
    return 0;
}

unsigned LcEntityLocator::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    if (id != LcThumbEdit::kMouseReport)
        return 0x40000002;
    // The message number travels inside the pointer argument and is converted back, not
    // dereferenced.
    const auto message = static_cast<unsigned>(reinterpret_cast<uintptr_t>(param0));
    if (m_fields.OnThumb(message, param1, static_cast<const LtThumbReport *>(param2))) {
        ReadWriteLight(1);
        EnableLocatorControls();
    }
    return 0;
}

void LcEntityLocator::resizeEvent(QResizeEvent *event)
{
    LcDialog::resizeEvent(event);
    m_sizing = 1;
    LayoutLocatorControls();
    m_sizing = 0;
}

void LcEntityLocator::LayoutLocatorControls()
{
    // Nothing moves outside the size handler, nor before the thumbs exist.
    if (!m_sizing || !m_fields.Thumb(0))
        return;
    QWidget *parent = parentWidget();
    const int W = parent ? parent->width() : width();
    LcApplication *app = LfApp();
    const int m = app ? app->GetMetrics(0) : 0;
    const int x0 = m_group[0]->x();
    const int s = dynamic_cast<LcScrollWindow *>(parent) ? 0 : 16;
    // Example: parent width 436, m = 4, x0 = 4 and s = 16 give 420 / 2 - 4 = 206 per group. Then g
    // = 186 / 9 = 20, so a row has a 20 wide label, a 100 wide thumb and a 60 wide edit. Only
    // inside an LcScrollWindow are 16 pixels held back.
    const int gw = std::max(20, ((W - 2 * m - 2 * x0 - 16 + s) / 2) - m);
    m_group[0]->setGeometry(x0, m_group[0]->y(), gw, 110);
    m_group[1]->setGeometry(gw + m, 0, gw, 110);
    const int g = std::max(1, (gw - 20) / 9);
    for (int i = 0; i < 6; ++i) {
        // Labels, thumbs and edits are placed in the dialog's coordinates, not the group's, so the
        // target column adds the first group's width and the gap.
        const int x = i < 3 ? 5 : gw + m + 5;
        const int y = 20 + 30 * (i % 3);
        m_label[i]->setGeometry(x, y, g, 20);
        m_fields.Thumb(i)->setGeometry(x + g, y, 5 * g, 20);
        m_fields.Edit(i)->setGeometry(x + 6 * g, y, 3 * g, 20);
    }
    LfFitDialogToFont(this, m_fontReference, nullptr);
}
