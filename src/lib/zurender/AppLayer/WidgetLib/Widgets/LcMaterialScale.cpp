/*
 * Keeps a caption, a drag thumb and an edit in step with one real variable of a material. The
 * material holds the current scale: each typed number or drag step reads it afresh, writes the new
 * one, and RefreshScale then shows what the material holds. The children exist only after the
 * first LFM_SetActive; until then RefreshScale returns early, so a material may be set before or
 * after activation. Input from the children comes in through LFM_GenUserMsg, and Announce passes
 * each change up to the parent.
 */
#include "Widgets/LcMaterialScale.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Misc/LcStatic.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LcThumbEdit.h"
#include "Utils/LfEntityHelpers.h"

#include "lisesman.h"

#include <QFontMetrics>
#include <QStyle>

#include <cmath>

namespace
{
constexpr int kMaterialEntityType = 3;
// The value kind of the edit: a real shown with "%.6g".
constexpr unsigned kRealKind = 4;
constexpr unsigned kCaptionText = 8622;
// Change bits the control follows, and those it reports.
constexpr unsigned kFollowedChanges = 0x28, kScaleChanged = 0x10;
// The lower end also serves as the smallest dragged scale when the thumb's step is not positive.
constexpr double kThumbMinimum = 0.005, kThumbMaximum = 100000.0;

void CancelRender()
{
    if (LcApplication *app = LfApp())
        app->RenderCancel();
}
} // namespace

LcMaterialScale::LcMaterialScale(QWidget *parent) : LcCWnd(parent) {}

// Deleting the children here also takes them off Qt's child list, so the base destructor does not
// delete them again. In a window that was never activated the pointers are null and delete does
// nothing.
LcMaterialScale::~LcMaterialScale()
{
    delete m_caption;
    delete m_thumb;
    delete m_edit;
}

// The widget gets only a shown but empty window; the controls wait for LFM_SetActive. A null
// widget gives 0x40000002 and a failed allocation 0x40000006, in which case no window is set.
long LcMaterialScale::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                      unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(11);
    LcMaterialScale *window = nullptr;
    try {
        window = new LcMaterialScale(static_cast<QWidget *>(parent));
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    window->setWindowTitle(QString::fromUtf8(title ? title : ""));
    window->LFM_ModifyStyle(0, kAutoPaint);
    window->show();
    widget->SetWindow(window);
    return 0;
}

void LcMaterialScale::CreateScaleControls()
{
    LcApplication *app = LfApp();
    m_caption = new LcStatic(nullptr, this);
    LfSetControlId(m_caption, kCaptionId);
    m_caption->SetCaption(LfNotifyText(kCaptionText));
    m_caption->show();
    m_thumb = new LcThumbEdit(app ? app->GetMetrics(2) : 0, this);
    LfSetControlId(m_thumb, kThumbId);
    m_thumb->setText(QStringLiteral("thumb"));
    m_thumb->SetSubRange(kThumbMinimum, kThumbMaximum);
    m_thumb->Initialise();
    m_thumb->show();
    // The edit holds no upper bound of its own: a typed number above the
    // maximum is refused when it is applied, not cut down to it.
    m_edit = new LcEdit(1, this);
    LfSetControlId(m_edit, kEditId);
    m_edit->SetValueType(kRealKind);
    m_edit->SetMinMax(0, HUGE_VAL);
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (Font())
        m_edit->setFont(*static_cast<const QFont *>(Font()));
    m_edit->show();
}

// Writes *scale only on success. Bit 2 of the kit's status marks a failed read.
bool LcMaterialScale::ReadScale(double *scale) const
{
    LtData d{};
    if (!m_material || (LiEntityGetVariable(m_material, kScaleVariable, &d) & 2))
        return false;
    *scale = d.value.d;
    return true;
}

// Works out m_disabled anew from the material on each call, so the greyed state follows the flags
// and not earlier calls. With W = 400 the caption runs from x 10 to 130, the thumb starts at 140
// and the edit at 270. The std::max calls keep widths from going negative in a window narrower
// than the scroll bar.
void LcMaterialScale::RefreshScale()
{
    if (!m_caption || !m_thumb || !m_edit)
        return;
    double scale = 1.0;
    if (m_material && LfEntityHaveReadAccess(m_material) && ReadScale(&scale)) {
        LtData flags{};
        const bool read = !(LiEntityGetVariable(m_material, kFlagsVariable, &flags) & 2);
        // Flags that cannot be read count as not scaling, which greys the controls.
        m_disabled = read && (flags.value.n32 & kScalesBit) ? 0 : 1;
        m_edit->SetValue(scale);
    } else {
        m_edit->SetValue(1.0);
        m_disabled = 1;
    }
    const int W = width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int h = QFontMetrics(font()).boundingRect(QStringLiteral("SOME")).height();
    const int y = static_cast<int>(0.5 * h), height = static_cast<int>(1.5 * h);
    const int captionX = static_cast<int>(0.025 * W);
    m_caption->setGeometry(captionX, y, std::max(0, static_cast<int>(0.325 * W) - captionX), height);
    m_thumb->MoveAndSizeToBitmap(static_cast<int>(0.35 * W), y);
    m_edit->setGeometry(static_cast<int>(0.675 * W), y,
                        std::max(0, static_cast<int>(0.975 * W) - static_cast<int>(0.65 * W)), height);
    if (m_disabled) {
        m_caption->setEnabled(false);
        m_thumb->setEnabled(false);
        m_edit->setEnabled(false);
    } else if (m_material) {
        m_caption->setEnabled(true);
        m_thumb->setEnabled(true);
        m_edit->setEnabled(true);
    }
    m_caption->repaint();
}

// moving is 1 for a step within a drag and 0 for a final change, that is a typed number or the
// button's release.
void LcMaterialScale::Announce(int moving)
{
    LfSendGenMsgToParent(this, 0xC0009, m_material,
                         reinterpret_cast<void *>(static_cast<uintptr_t>(kScaleChanged)), nullptr, 0);
    LfSendGenMsgToParent(this, 0xC0004, reinterpret_cast<void *>(static_cast<uintptr_t>(moving)), nullptr,
                         nullptr, 0);
}

void LcMaterialScale::ApplyScaleEdit()
{
    if (!m_edit || !m_material || m_disabled)
        return;
    double scale = 0;
    if (!ReadScale(&scale))
        return;
    const double typed = m_edit->GetValue();
    // A number equal to the stored one ends here, so nothing is written, no render is stopped and
    // the parent hears nothing.
    if (typed == scale)
        return;
    // 1e20 itself is taken and 2e20 is refused. A NaN passes the comparison above, since it equals
    // nothing, and is caught here.
    if (!std::isfinite(typed) || typed > kMaximum) {
        m_edit->SetValue(scale);
        return;
    }
    // The render is stopped before the write, so it does not run on across the change.
    CancelRender();
    const LtData value = RlDataReal(typed, 4);
    LiEntitySetVariable(m_material, kScaleVariable, &value);
    RefreshScale();
    Announce(0);
}

unsigned LcMaterialScale::LFM_SetActive(int active, int flag)
{
    LcCWnd::LFM_SetActive(active, flag);
    if (active) {
        // m_created keeps later activations from making a second set of children.
        if (!m_created) {
            CreateScaleControls();
            m_created = 1;
            RefreshScale();
        } else if (m_disabled) {
            m_disabled = 0;
            RefreshScale();
        }
    } else if (m_created && !m_disabled) {
        m_disabled = 1;
        RefreshScale();
    }
    return 0;
}

unsigned LcMaterialScale::LFM_SetEntity(_LtEntity *entity, int)
{
    // A null entity or one of another type leaves the present material in place.
    if (entity && LiEntityGetType(entity, nullptr) == kMaterialEntityType && CanSetEntity()) {
        m_material = entity;
        RefreshScale();
    }
    return 0;
}

unsigned LcMaterialScale::LFM_DeleteEntity(_LtEntity *entity, const char *name)
{
    // The pointer is dropped before the base class goes on, so no later refresh reads a deleted
    // material.
    if (entity && entity == m_material) {
        m_material = nullptr;
        RefreshScale();
    }
    return LcCWnd::LFM_DeleteEntity(entity, name);
}

unsigned LcMaterialScale::LFM_SetFont(void *font)
{
    return LcCWnd::LFM_SetFont(font);
}

unsigned LcMaterialScale::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    // Either bit of 0x28 is enough. The entity is not compared, so a change to another entity also
    // re-reads the material.
    if (flags & kFollowedChanges) {
        CancelRender();
        RefreshScale();
    }
    return LcCWnd::LFM_EntityChanged(entity, flags);
}

unsigned LcMaterialScale::LFM_UpdateMessage(unsigned message, long wParam)
{
    // Enter in the edit (WM_KEYDOWN with VK_RETURN).
    if (message == 0x100 && wParam == 13)
        ApplyScaleEdit();
    return 0;
}

unsigned LcMaterialScale::LFM_GenUserMsg(unsigned id, void *param0, void *, void *param2)
{
    if (id == LcEdit::kCommitted) {
        ApplyScaleEdit();
        return 0;
    }
    if (id != LcThumbEdit::kMouseReport)
        return 0x40000002;
    const auto message = static_cast<unsigned>(reinterpret_cast<uintptr_t>(param0));
    const auto *report = static_cast<const LtThumbReport *>(param2);
    if (!report)
        return 0;
    if (message == LcThumbEdit::kButtonDown) {
        m_dragging = 1;
        // The step is taken once, at the press, and holds for the whole drag. A step that is not
        // of type 4 becomes 0, and the drag then changes nothing.
        m_step = report->step.type == 4 ? report->step.value.d : 0;
        m_pressX = m_lastX = report->x;
        m_moved = 0;
        return 0;
    }
    if ((message != LcThumbEdit::kMouseMove && message != LcThumbEdit::kButtonUp) || !m_dragging)
        return 0;
    const bool release = message == LcThumbEdit::kButtonUp;
    double change = 0;
    // Only the distance since the last report counts, so the reports of a drag add up. With a step
    // of 0.5, moving from x 100 to 104 gives a change of 2.0, and a scale of 3 becomes 5.
    if (report->x != m_lastX) {
        change = (report->x - m_lastX) * m_step;
        m_lastX = report->x;
    }
    // Cleared before the early return below, so a failed read cannot leave the drag running after
    // the release.
    if (release)
        m_dragging = 0;
    if (change != 0 && std::isfinite(change) && m_material && !m_disabled) {
        m_moved = 1;
        CancelRender();
        double scale = 0;
        if (!ReadScale(&scale))
            return 0;
        double next = scale + change;
        // Written as a negation so that a NaN is caught as well. With a scale of 1, a step of 0.5
        // and a move of 4 to the left, next would be -1 and becomes 0.5.
        if (!(next > 0))
            next = m_step > 0 ? m_step : kThumbMinimum;
        next = std::min(next, kMaximum);
        const LtData value = RlDataReal(next, 4);
        LiEntitySetVariable(m_material, kScaleVariable, &value);
        RefreshScale();
        // A release that itself moved the thumb is announced as final at once; one that did not
        // move takes the branch below. That branch ends a drag whose steps were announced as
        // moving, while a plain click announces nothing.
        Announce(release ? 0 : 1);
    } else if (release && m_moved) {
        Announce(0);
    }
    return 0;
}

void LcMaterialScale::resizeEvent(QResizeEvent *event)
{
    // The refresh lays the children out for the new width, and does nothing before they exist.
    LcCWnd::resizeEvent(event);
    RefreshScale();
}
