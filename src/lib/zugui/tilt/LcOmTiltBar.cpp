// The tilt bar: the active camera's world tilt on a vertical slider and in
// an edit box, and the camera tilted from either.
#include "tilt/LcOmTiltBar.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

#include "dialog/LcOmEditCommit.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "frame/LcOmFrame.h"
#include "navigation/LcNvNavBase.h"
#include "text/LcOmDesktopResourceModule.h"
#include "view/LcOmCmdTarget.h"
#include "view/LcOmView.h"
#include "view/LcOmViewViewer.h"
#include "driver/LcNvNavigator.h"

namespace
{

// The constants come in reciprocal pairs, so both directions of a conversion are multiplications.
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kInvPi = 0.3183098861837907;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Rounded half away from zero, saturating at the int range (a NaN is 0).
int RoundAway(double value)
{
    // Only a NaN differs from itself. It has to be caught first, because clamp would let it
    // through and lround has no defined result for it.
    if (!(value == value))
        return 0;
    // Both bounds fit an int and a 32-bit long, so neither lround nor the cast can overflow, even
    // for an infinity. Example: 44.5 gives 45 and -44.5 gives -45.
    value = std::clamp(value, -2.0e9, 2.0e9);
    return int(std::lround(value));
}

} // namespace

void LcOmTiltBar::StartParts()
{
    LcUError::Initialise();
}

void LcOmTiltBar::StopParts()
{
    LcUError::Terminate();
}

LcOmTiltBar::LcOmTiltBar()
{
    setObjectName(QStringLiteral("LcOmTiltBar"));
}

LcOmTiltBar::~LcOmTiltBar()
{
    // The navigation and the edit can both outlive this body, and each may still hold a pointer to
    // the bar, one as callback data and the other as event filter.
    RemoveCallback();
    if (m_edit)
        m_edit->removeEventFilter(this);
}

QSize LcOmTiltBar::BuildTemplate(QWidget *client, const char *)
{
    // At 40 by 190 the slider takes 24 by 154 pixels from (8, 4) and the edit 36 by 22 from (2,
    // 164), which leaves 6 pixels between them.
    const int w = kTemplateWidth, h = kTemplateHeight;
    m_slider = MakeControl<QSlider>(client, kSliderId, QRect(8, 4, w - 16, h - 36), Qt::Vertical);
    m_slider->setObjectName(QStringLiteral("tiltSlider"));
    m_slider->setRange(kSliderMin, kSliderMax);
    // The smallest position at the top: +90 degrees, looking up.
    m_slider->setInvertedAppearance(true);
    // With the appearance inverted, keys and wheel must be inverted too, or "up" would move the
    // thumb down.
    m_slider->setInvertedControls(true);
    m_edit = MakeControl<QLineEdit>(client, kEditId, QRect(2, h - 26, w - 4, 22));
    m_edit->setObjectName(QStringLiteral("tiltEdit"));
    m_edit->installEventFilter(this);
    // The connections come after setRange, so setting up the range sends nothing into OnVScroll. A
    // press counts as tracking before the thumb has moved; a value change without a held thumb
    // (keys, wheel) counts as a plain move.
    QObject::connect(m_slider, &QSlider::sliderPressed, this, [this] { OnVScroll(kThumbTrack); });
    QObject::connect(m_slider, &QSlider::sliderReleased, this, [this] { OnVScroll(kEndTrack); });
    QObject::connect(m_slider, &QSlider::valueChanged, this,
                     [this] { OnVScroll(m_slider->isSliderDown() ? kThumbTrack : kThumbPosition); });
    return QSize(w, h);
}

int LcOmTiltBar::Create(LcOmFrame *frame, unsigned templateId, unsigned style, unsigned id)
{
    if (!frame || !LcOmResizableDialogBar::Create(frame, templateId, 1, 0, style, id))
        return 0;
    m_owner = frame;
    SetResourceModule(frame->GetModule());
    setWindowTitle(ModuleText(kTitle, "Tilt"));
    // Takes the starting position as already seen, so that UpdateTarget leaves the camera alone
    // until the slider really moves.
    m_slider_pos = m_slider ? m_slider->value() : 0;
    AddControl(kSliderId, LcOmDlgItemEnum::eRT_ANCHOR, LcOmDlgItemEnum::eRT_ANCHOR,
               LcOmDlgItemEnum::eRT_ANCHOR, LcOmDlgItemEnum::eRT_ANCHOR, 0);
    AddControl(kEditId, LcOmDlgItemEnum::eRT_ANCHOR, LcOmDlgItemEnum::eRT_NONE, LcOmDlgItemEnum::eRT_NONE,
               LcOmDlgItemEnum::eRT_ANCHOR, 0);
    ResizeControls();
    // The idle update: whenever the GUI thread is about to wait.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                         [this] { OnUpdateCmdUI(m_owner, 0); });
    return 1;
}

// --- The target

LcOmCmdTarget *LcOmTiltBar::FindTarget(LcOmFrame *frame) const
{
    if (!frame)
        frame = m_owner;
    if (!frame)
        return nullptr;
    // The target is whoever answers the probe at this moment. Nothing is cached, so a switch of
    // the active view shows at the next call.
    LcOmFindTargetCmdUI probe;
    frame->GetCmdRouter()->RouteUpdate(&probe);
    return probe.GetCmdTarget();
}

LcNvNavBase *LcOmTiltBar::Navigation(LcOmCmdTarget *target) const
{
    if (!target)
        return nullptr;
    // The viewer's navigator wins; the target's own navigation is the fallback when there is no
    // viewer or the viewer has none.
    if (LcOmViewViewer *viewer = target->GetViewer())
        if (LcNvNavigator *navigator = viewer->GetNavigator())
            return navigator;
    return target->GetNavigator();
}

int LcOmTiltBar::IsTiltMode(LcNvViewPoint::Paradigm paradigm)
{
    // The range test counts on the modes from eSWIVEL to eTURNTABLE being consecutive. A mode
    // accepted here also needs a case in SetTargetValue, or the enabled controls would move
    // without tilting anything.
    const int mode = int(paradigm);
    return (mode >= LcNvViewPoint::eSWIVEL && mode <= LcNvViewPoint::eTURNTABLE) ||
           mode == LcNvViewPoint::eSWIVEL_WORLD || mode == LcNvViewPoint::eORBIT_WORLD;
}

// --- Following the camera

void LcOmTiltBar::RemoveCallback()
{
    // m_cb_view turns null when the view is destroyed, and m_cb_nav may dangle from then on, so it
    // is dereferenced only while the view lives.
    if (m_cb_nav && m_cb_view)
        m_cb_nav->RemoveViewChangedCB(&LcOmTiltBar::ViewChangedCB, this);
    m_cb_nav = nullptr;
    m_cb_view = nullptr;
}

// Overwrites the record of the registration, so RemoveCallback has to run first; an older
// registration could otherwise no longer be withdrawn.
void LcOmTiltBar::AddCallback(LcOmCmdTarget *target)
{
    LcNvNavBase *nav = Navigation(target);
    if (!nav)
        return;
    nav->AddViewChangedCB(&LcOmTiltBar::ViewChangedCB, this);
    m_cb_nav = nav;
    m_cb_view = target->GetOwner();
}

int LcOmTiltBar::SliderPosition(double t, int min, int max)
{
    // A tilt of +90 degrees maps to min and -90 to max. Example over 0 to 100: 0.5 radians gives
    // (1.5708 - 0.5) / pi * 100 = 34.08, truncated to 34.
    const double span = (kHalfPi - t) * kInvPi * double(max - min);
    // A NaN tilt (a camera without a direction) stands at the middle.
    const double offset = span == span ? std::clamp(span, -2.0e9, 2.0e9) : double(max - min) / 2.0;
    const long long p = (long long)min + (long long)std::trunc(offset);
    // The inner max keeps the clamp's bounds in order when max is below min; the result is then
    // min.
    return int(std::clamp<long long>(p, min, std::max(min, max)));
}

double LcOmTiltBar::SliderFraction(int pos, int min, int max)
{
    if (max <= min)
        return 0.5;
    return double(pos - min) / double(max - min);
}

void LcOmTiltBar::SetEditValue(int degrees)
{
    // Comparing with the number last shown, not with the text, lets a half-typed entry survive the
    // idle updates while the rounded tilt stays the same.
    if (degrees == m_shown_angle || !m_edit)
        return;
    m_edit->setText(QString::number(degrees));
    m_shown_angle = degrees;
}

void LcOmTiltBar::UpdateSlider(LcOmCmdTarget *target)
{
    if (!target)
        target = FindTarget();
    LcNvNavBase *nav = Navigation(target);
    if (!nav)
        return;
    const double t = nav->CalcTiltWorld();
    SetEditValue(RoundAway(t * kDegreesPerRadian));
    if (m_slider) {
        const int p = SliderPosition(t, m_slider->minimum(), m_slider->maximum());
        if (p != m_slider_pos) {
            // The position is recorded and the signals are blocked so that this move is not taken
            // for the user's. Treated as one, it would snap the camera to the slider's steps of
            // 1.8 degrees.
            m_slider_pos = p;
            const QSignalBlocker blocker(m_slider);
            m_slider->setValue(p);
        }
    }
    RemoveCallback();
    AddCallback(target);
}

void LcOmTiltBar::ViewChangedCB(LcNvNavBase *nav, const LcNvViewPoint &, void *data)
{
    auto *bar = static_cast<LcOmTiltBar *>(data);
    // The callback withdraws itself and clears the record before updating, so RemoveCallback
    // inside UpdateSlider finds nothing to remove and AddCallback registers afresh. When
    // UpdateSlider finds no navigation, the bar stays unregistered until a later update.
    nav->RemoveViewChangedCB(&LcOmTiltBar::ViewChangedCB, bar);
    bar->m_cb_nav = nullptr;
    bar->m_cb_view = nullptr;
    bar->UpdateSlider(nullptr);
}

// --- Tilting the camera

void LcOmTiltBar::SetTargetValue(double radians, LcOmCmdTarget *target)
{
    if (!target)
        target = FindTarget();
    LcNvNavBase *nav = Navigation(target);
    if (!nav || !(radians == radians))
        return;
    // While registered, the bar could be called back by its own change and run UpdateSlider in the
    // middle of the tilt.
    RemoveCallback();
    nav->KillAnimation();
    switch (nav->GetParadigm()) {
    case LcNvViewPoint::eSWIVEL:
    case LcNvViewPoint::eWALK:
    case LcNvViewPoint::eFLY:
    case LcNvViewPoint::eSWIVEL_WORLD:
        nav->SetTiltWorld(radians);
        break;
    case LcNvViewPoint::eEXAMINE:
    case LcNvViewPoint::eTURNTABLE:
    case LcNvViewPoint::eORBIT_WORLD:
        // The orbit takes a relative angle with the sign reversed: going from 0.2 to 0.5 radians
        // passes -0.3. The present tilt is read after KillAnimation, so the difference starts from
        // where the camera was stopped.
        nav->OrbitUpWorldAngle(-(radians - nav->CalcTiltWorld()));
        break;
    default:
        break;
    }
    AddCallback(target);
}

void LcOmTiltBar::UpdateTarget(LcOmCmdTarget *target)
{
    if (!m_slider)
        return;
    const int c = m_slider->value();
    // Notifications without a new position, such as a press or a release, end here.
    if (c == m_slider_pos)
        return;
    m_slider_pos = c;
    const double x = SliderFraction(c, m_slider->minimum(), m_slider->maximum());
    // Position 25 of 0 to 100 gives x = 0.25: the tilt is 0.25 * pi and the edit shows 90 - 45 =
    // 45.
    SetTargetValue((0.5 - x) * kPi, target);
    SetEditValue(RoundAway(90.0 - 180.0 * x));
}

QSize LcOmTiltBar::CalcDynamicLayout(int length, unsigned long mode)
{
    QSize size = LcOmResizableDialogBar::CalcDynamicLayout(length, mode);
    size.setWidth(std::min(size.width(), m_szVert.width()));
    return size;
}

void LcOmTiltBar::OnVScroll(int code)
{
    LcOmCmdTarget *target = FindTarget();
    if (!target)
        return;
    if (LcOmViewViewer *viewer = target->GetViewer()) {
        // m_interactive pairs the calls: a drag sends kThumbTrack at the press and again at each
        // move, yet StartInteractive runs once, and EndInteractive runs only after a start.
        if (code == kEndTrack && m_interactive) {
            viewer->EndInteractive();
            m_interactive = 0;
        } else if (code == kThumbTrack && !m_interactive) {
            viewer->StartInteractive();
            m_interactive = 1;
        }
    }
    UpdateTarget(target);
}

int LcOmTiltBar::ParseAngle(const QString &text, long *value)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    const int digits = i;
    long v = 0;
    // Digits beyond what an angle can need only keep the value out of range.
    constexpr long kCap = 1000000;
    // The cap keeps v * 10 + 9 at 10000009 or less, so a long run of digits cannot overflow even a
    // 32-bit long. "12.7" yields 12.
    for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        v = std::min(kCap, v * 10 + (text[i].unicode() - '0'));
    if (i == digits)
        return 0;
    *value = negative ? -v : v;
    return 1;
}

void LcOmTiltBar::OnEditKillFocus()
{
    if (!m_edit)
        return;
    long angle = 0;
    if (ParseAngle(m_edit->text(), &angle) && angle >= -kMaxDegrees && angle <= kMaxDegrees) {
        // Recorded before the camera moves, so an update that finds the same whole angle leaves
        // the typed text alone.
        m_shown_angle = int(angle);
        SetTargetValue(double(angle) * kRadiansPerDegree, nullptr);
        return;
    }
    // Not an angle: the last one shown comes back (nothing before any was).
    m_edit->setText(m_shown_angle == kUnset ? QString() : QString::number(m_shown_angle));
}

// --- Updates and keys

void LcOmTiltBar::OnUpdateCmdUI(QWidget *target, int disableIfNoHandler)
{
    LcOmResizableDialogBar::OnUpdateCmdUI(target, disableIfNoHandler);
    // Without a frame (a focus change, which may come while the frame is
    // being taken down) only the caption follows.
    auto *frame = dynamic_cast<LcOmFrame *>(target);
    if (!frame)
        return;
    LcOmCmdTarget *cmdTarget = FindTarget(frame);
    LcNvNavBase *nav = Navigation(cmdTarget);
    const bool enable = nav && IsTiltMode(nav->GetParadigm());
    if (m_slider)
        m_slider->setEnabled(enable);
    if (m_edit)
        m_edit->setEnabled(enable);
    // This runs at every idle pass, which is affordable because UpdateSlider writes to the
    // controls only when a shown value differs.
    if (enable)
        UpdateSlider(cmdTarget);
}

bool LcOmTiltBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (LcOmEditCommitFilter(m_edit, event, [this] { OnEditKillFocus(); }))
            return true;
    }
    return LcOmResizableDialogBar::eventFilter(watched, event);
}
