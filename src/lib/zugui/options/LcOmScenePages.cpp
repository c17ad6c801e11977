// The culling, headlight, scene light and frame-rate pages.

#include "options/LcOmScenePages.h"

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


// Implements four scene sheet pages. The culling, headlight and frame-rate pages edit elements of
// the scene properties, while the scene light page edits the partition itself. SetValues loads the
// members, DoDataExchange swaps them with the controls, and a saving exchange writes them on to
// the element or partition. The two slider pages also write on each slider move, whereas the
// culling and frame-rate pages ask the sheet to apply when they are left. The null factories mean
// that CreateObject returns no page for these names.
const LcOmPageClass LcOmCullingOpts::kClass("LcOmCullingOpts", &LcOmScenePropertyPage::kClass, nullptr);
const LcOmPageClass LcOmHeadlightOpts::kClass("LcOmHeadlightOpts", &LcOmScenePropertyPage::kClass, nullptr);
const LcOmPageClass LcOmScenelightOpts::kClass("LcOmScenelightOpts", &LcOmScenePropertyPage::kClass, nullptr);
const LcOmPageClass LcOmSpeedSceneOpts::kClass("LcOmSpeedSceneOpts", &LcOmScenePropertyPage::kClass, nullptr);

// Culling.

LcOmCullingOpts::LcOmCullingOpts(const LcNvCamera *camera)
    : LcOmScenePropertyPage(eTEMPLATE, kParts), m_camera(camera)
{
    setWindowTitle(QStringLiteral("Culling"));
}

void LcOmCullingOpts::Load(const LcOpSceneProps *props)
{
    const LcOpCullingElement *culling = props ? props->GetCullingElement() : nullptr;
    // With no properties or no element the members keep what they held.
    if (!culling)
        return;
    m_area_threshold = culling->GetAreaCullThreshold();
    // Zero means off, so the box has no stored flag of its own: a threshold of 50 ticks it and 0
    // clears it.
    m_area_enabled = m_area_threshold != 0.0;
    if (GetPartition())
        m_backface = int(culling->GetBackfaceCull());
    m_near = culling->GetMaxNearDistance();
    // A stored 0 means automatic. The field then shows the camera's distance for information, or 0
    // without a camera, and Store turns it back into 0 so that the camera's figure is not fixed in
    // the element.
    m_near_auto = m_near == 0.0;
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
    // The member keeps its number while the box is off: with 50 typed and the box cleared, 0 is
    // stored, but 50 returns if the box is ticked again before the next Load.
    culling->SetAreaCullThreshold(m_area_enabled ? m_area_threshold : 0.0);
    culling->SetMaxNearDistance(m_near_auto ? 0.0 : m_near);
    culling->SetMinFarDistance(m_far_auto ? 0.0 : m_far);
    // The combo index is cast straight to the mode, so the entries added in OnInitDialog must keep
    // the order of the enumeration.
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
    // This label carries no id because UpdateEnabling never has to find it, unlike the three
    // labels above.
    layout->addWidget(new QLabel(QStringLiteral("&Back faces:"), this), 6, 0);
    auto *modes = LcOmWithId(new QComboBox(this), eIDC_BACKFACE);
    layout->addWidget(modes, 6, 1);
    auto *defaults = LcOmWithId(new QPushButton(QStringLiteral("&Defaults"), this), eIDC_DEFAULTS);
    layout->addWidget(defaults, 7, 1, Qt::AlignRight);
    layout->setRowStretch(8, 1);
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
    // QCheckBox emits clicked for user action but not for setChecked, so loading values into the
    // boxes does not run OnCheck and flip them.
    for (int id : {int(eIDC_AREA_ENABLE), int(eIDC_NEAR_AUTO), int(eIDC_FAR_AUTO)})
        connect(qobject_cast<QCheckBox *>(GetDlgItem(id)), &QCheckBox::clicked, this,
                [this, id] { OnCheck(id); });
    // Likewise textEdited leaves out setText, so filling the fields from code does not mark the
    // page as modified.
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
    // The combo is filled before the base call because an index can be selected only once its item
    // exists.
    UpdateEnabling();
    return LcOmScenePropertyPage::OnInitDialog();
}

void LcOmCullingOpts::DoDataExchange(LcOmDataExchange *exchange)
{
    exchange->Check(eIDC_AREA_ENABLE, &m_area_enabled);
    exchange->Text(eIDC_AREA, &m_area_threshold);
    // The range test follows the Text call because it tests the value that call has just
    // exchanged.
    exchange->MinMax(eIDC_AREA, m_area_threshold, 0.0, kMaxAreaThreshold);
    exchange->Text(eIDC_NEAR, &m_near);
    exchange->Text(eIDC_FAR, &m_far);
    exchange->Check(eIDC_NEAR_AUTO, &m_near_auto);
    exchange->Check(eIDC_FAR_AUTO, &m_far_auto);
    exchange->ComboIndex(eIDC_BACKFACE, &m_backface);
    // A failed check stops the write, so a refused area does not reach the element, even though
    // the working members may already have changed.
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
    // A failed exchange keeps the page active and skips the apply; on success the element already
    // holds the new values when the sheet applies them.
    if (!UpdateData(1))
        return 0;
    if (GetSheet())
        GetSheet()->OnApplySheet();
    return 1;
}

void LcOmCullingOpts::OnDefaults()
{
    Load(GetDefaultProps());
    // Load may have changed the on and automatic flags, so the fields are enabled or greyed again
    // to match. UpdateData(0) then fills only the controls; the defaults reach the element with a
    // later UpdateData(1).
    UpdateEnabling();
    UpdateData(0);
    SetPageModified(kParts, 0);
}

void LcOmCullingOpts::OnCheck(int id)
{
    // The flag is flipped by hand because UpdateEnabling reads it before the exchange does.
    // Clearing automatic near turns 1 into 0, enables the field and makes Store write m_near,
    // which still holds the camera's distance as a starting figure. An id other than the first two
    // is taken as automatic far.
    int *value = id == eIDC_AREA_ENABLE ? &m_area_enabled : id == eIDC_NEAR_AUTO ? &m_near_auto : &m_far_auto;
    *value = !*value;
    UpdateEnabling();
    UpdateData(1);
    SetPageModified(kParts, 0);
}

// Headlight.

LcOmHeadlightOpts::LcOmHeadlightOpts() : LcOmScenePropertyPage(eTEMPLATE, kParts)
{
    setWindowTitle(QStringLiteral("Headlight"));
}

void LcOmHeadlightOpts::SetValues()
{
    const LcOpSceneProps *props = GetProps();
    // Without a headlight element both values stay as they are, 0.5 on a new page.
    if (const LcOpHeadlightElement *headlight = props ? props->GetHeadlightElement() : nullptr) {
        m_ambient = headlight->GetAmbient();
        m_intensity = headlight->GetIntensity();
    }
}

void LcOmHeadlightOpts::Store()
{
    LcOpSceneProps *props = GetProps();
    if (LcOpHeadlightElement *headlight = props ? props->EditHeadlightElement() : nullptr) {
        headlight->SetAmbient(m_ambient);
        headlight->SetIntensity(m_intensity);
    }
}

void LcOmHeadlightOpts::CreateControls()
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("&Ambient:"), this), 0, 0);
    layout->addWidget(MakeSlider(eIDC_AMBIENT), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("&Intensity:"), this), 1, 0);
    layout->addWidget(MakeSlider(eIDC_INTENSITY), 1, 1);
    layout->setRowStretch(2, 1);
    for (int id : {int(eIDC_AMBIENT), int(eIDC_INTENSITY)}) {
        auto *slider = qobject_cast<QSlider *>(GetDlgItem(id));
        // A change while the slider is held counts as tracking; one from the keyboard or wheel is
        // complete in itself and is sent as the end of a scroll.
        connect(slider, &QSlider::valueChanged, this, [this, id, slider](int position) {
            OnHScroll(id, slider->isSliderDown() ? eSB_THUMBTRACK : eSB_ENDSCROLL, position);
        });
        // Letting go does not change the value, so valueChanged stays silent and the release has
        // to report the final position itself.
        connect(slider, &QSlider::sliderReleased, this,
                [this, id, slider] { OnHScroll(id, eSB_THUMBPOSITION, slider->value()); });
    }
}

void LcOmHeadlightOpts::DoDataExchange(LcOmDataExchange *exchange)
{
    ExchangeSlider(exchange, eIDC_AMBIENT, &m_ambient);
    ExchangeSlider(exchange, eIDC_INTENSITY, &m_intensity);
    if (exchange->IsSaving())
        Store();
}

void LcOmHeadlightOpts::OnHScroll(int id, int code, int position)
{
    // Maps a position to a fraction: half of kSliderRange gives 0.5. The 1.0 keeps the division in
    // floating point, where an integer one would give 0.
    const double value = position * (1.0 / kSliderRange);
    if (id == eIDC_AMBIENT)
        m_ambient = value;
    else if (id == eIDC_INTENSITY)
        m_intensity = value;
    else
        return;
    // The drag state is passed on first, so that it is known by the time the changed element is
    // applied.
    ScrollInteractive(code);
    Store();
    SetPageModified(kParts, 1);
}

// Scene light.

LcOmScenelightOpts::LcOmScenelightOpts() : LcOmScenePropertyPage(eTEMPLATE, kParts)
{
    setWindowTitle(QStringLiteral("Scene Light"));
}

void LcOmScenelightOpts::SetValues()
{
    LcOaPartition *partition = GetPartition();
    if (!partition)
        return;
    const LcLVec3f &colour = partition->GetGlobalAmbient();
    for (int i = 0; i < 3; ++i)
        m_colour[i] = colour[i];
    // The mean of the three components serves as the intensity: (0.2, 0.4, 0.6) gives 0.4. The
    // colour and this mean stay as loaded while the slider moves, because Store scales from them.
    m_start_intensity = (m_colour[0] + m_colour[1] + m_colour[2]) / 3.0;
    m_intensity = m_start_intensity;
}

void LcOmScenelightOpts::Store()
{
    LcOaPartition *partition = GetPartition();
    if (!partition || m_intensity == m_start_intensity)
        return;
    if (m_start_intensity > 0.0) {
        // Scaling starts from the loaded colour rather than the last one written, so repeated
        // moves do not add up and a pass through 0 does not lose the hue. Taking (0.2, 0.4, 0.6)
        // from 0.4 down to 0.2 gives a scale of 0.5 and (0.1, 0.2, 0.3).
        const double scale = m_intensity / m_start_intensity;
        partition->SetGlobalAmbient(LcLVec3f(m_colour[0] * scale, m_colour[1] * scale, m_colour[2] * scale));
    } else {
        // A black light has no hue to scale and would mean dividing by zero, so the three
        // components get the intensity itself.
        partition->SetGlobalAmbient(LcLVec3f(m_intensity, m_intensity, m_intensity));
    }
}

void LcOmScenelightOpts::CreateControls()
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("&Intensity:"), this), 0, 0);
    layout->addWidget(MakeSlider(eIDC_INTENSITY), 0, 1);
    layout->setRowStretch(1, 1);
    auto *slider = qobject_cast<QSlider *>(GetDlgItem(eIDC_INTENSITY));
    connect(slider, &QSlider::valueChanged, this, [this, slider](int position) {
        OnHScroll(eIDC_INTENSITY, slider->isSliderDown() ? eSB_THUMBTRACK : eSB_ENDSCROLL, position);
    });
    // The release is reported separately for the same reason as on the headlight page: the value
    // does not change at that moment.
    connect(slider, &QSlider::sliderReleased, this,
            [this, slider] { OnHScroll(eIDC_INTENSITY, eSB_THUMBPOSITION, slider->value()); });
}

void LcOmScenelightOpts::DoDataExchange(LcOmDataExchange *exchange)
{
    ExchangeSlider(exchange, eIDC_INTENSITY, &m_intensity);
    if (exchange->IsSaving())
        Store();
}

void LcOmScenelightOpts::OnHScroll(int id, int code, int position)
{
    if (id != eIDC_INTENSITY)
        return;
    m_intensity = position * (1.0 / kSliderRange);
    // The order matches the headlight page: drag state, write, then the mark that applies the
    // change.
    ScrollInteractive(code);
    Store();
    SetPageModified(kParts, 1);
}

// Frame rate.

LcOmSpeedSceneOpts::LcOmSpeedSceneOpts() : LcOmScenePropertyPage(eTEMPLATE, kParts)
{
    setWindowTitle(QStringLiteral("Frame Rate"));
}

int LcOmSpeedSceneOpts::RateOfFrameTime(double seconds)
{
    // A frame time of 0, below 0 or NaN has no finite rate: the slowest
    // one stands for it rather than an infinite or wrapped number.
    if (!(seconds > 0.0))
        return kMinRate;
    // Rounds down to whole frames: 0.03 seconds gives 33.3 and so 33, while 2 seconds gives 0.5,
    // then 0, which the next test raises to 1.
    const double rate = std::floor(1.0 / seconds);
    if (!(rate >= kMinRate))
        return kMinRate;
    // The comparison is made in double, before the cast: a tiny frame time gives a rate beyond the
    // range of int, and converting that would be undefined.
    return rate > kMaxRate ? kMaxRate : int(rate);
}

int LcOmSpeedSceneOpts::RateOfText(const QString &text)
{
    bool ok = false;
    // The wide type lets 3000000000 parse and clamp to 60, where an int parse would fail and give
    // 1. Text such as "25.5" or "abc" does fail and gives 1.
    long long rate = text.trimmed().toLongLong(&ok);
    if (!ok || rate <= 0)
        return kMinRate;
    return rate > kMaxRate ? kMaxRate : int(rate);
}

void LcOmSpeedSceneOpts::Load(const LcOpSceneProps *props)
{
    // A frame time of 0.1 seconds becomes "10". Without a speed element the text stays as it was.
    if (const LcOpSpeedElement *speed = props ? props->GetSpeedElement() : nullptr)
        m_rate = QString::number(RateOfFrameTime(speed->GetTargetFrameTime()));
}

void LcOmSpeedSceneOpts::SetValues()
{
    Load(GetProps());
}

void LcOmSpeedSceneOpts::CreateControls()
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("&Target frames per second:"), this), 0, 0);
    auto *edit = LcOmWithId(new QLineEdit(this), eIDC_RATE);
    layout->addWidget(edit, 0, 1);
    auto *spin = LcOmWithId(new QSpinBox(this), eIDC_SPIN);
    spin->setRange(kMinRate, kMaxRate);
    layout->addWidget(spin, 0, 2);
    auto *defaults = LcOmWithId(new QPushButton(QStringLiteral("&Defaults"), this), eIDC_DEFAULTS);
    layout->addWidget(defaults, 1, 2, Qt::AlignRight);
    layout->setRowStretch(2, 1);
    // The spin box steps the rate in the edit, as a buddy would.
    connect(spin, &QSpinBox::valueChanged, this, [this, edit](int value) {
        // When the text already stands for this value it is left as typed, and the page is not
        // marked.
        if (RateOfText(edit->text()) == value)
            return;
        edit->setText(QString::number(value));
        // Marked here because setText does not emit textEdited, so the handler below would miss a
        // step of the spin.
        SetPageModified(kParts, 0);
    });
    connect(edit, &QLineEdit::textEdited, this, [this] { SetPageModified(kParts, 0); });
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
}

void LcOmSpeedSceneOpts::DoDataExchange(LcOmDataExchange *exchange)
{
    auto *edit = qobject_cast<QLineEdit *>(exchange->GetControl(eIDC_RATE));
    if (!edit)
        return;
    if (!exchange->IsSaving()) {
        edit->setText(m_rate);
        if (auto *spin = qobject_cast<QSpinBox *>(exchange->GetControl(eIDC_SPIN))) {
            // Loading would otherwise run the spin's handler, which could rewrite the text just
            // shown and mark an untouched page as modified.
            const QSignalBlocker block(spin);
            spin->setValue(RateOfText(m_rate));
        }
        return;
    }
    m_rate = edit->text();
    LcOpSceneProps *props = GetProps();
    // RateOfText returns 1 to 60, so the division is never by zero: "25" stores 0.04 seconds, and
    // unreadable text stores 1 second. The text itself stays in m_rate as typed.
    if (LcOpSpeedElement *speed = props ? props->EditSpeedElement() : nullptr)
        speed->SetTargetFrameTime(1.0 / RateOfText(m_rate));
}

int LcOmSpeedSceneOpts::OnKillActive()
{
    // The exchange comes first because it puts the typed rate into the speed element, which the
    // sheet then applies.
    if (!UpdateData(1))
        return 0;
    if (GetSheet())
        GetSheet()->OnApplySheet();
    return 1;
}

void LcOmSpeedSceneOpts::OnDefaults()
{
    Load(GetDefaultProps());
    // Load changes only m_rate, so the edit and spin need this refresh; the speed element keeps
    // its old frame time until a saving exchange.
    UpdateData(0);
    SetPageModified(kParts, 0);
}
