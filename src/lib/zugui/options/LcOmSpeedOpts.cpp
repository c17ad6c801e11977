// The rendering speed options page.

#include "options/LcOmSpeedOpts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

#include "app/LcOmMessageBox.h"
#include "error/LcUError.h"
#include "options/LcOmDataExchange.h"

namespace
{

// Edits a speed record through check boxes, three sizes and a heads-up list. SetValues copies the
// record in, LoadChecks turns acceleration, render policy and stress scaling into flags, and
// GetValues turns those flags back; the other fields are exchanged with m_values directly. The
// click handlers keep a chain: copy detail needs fill-in, which needs the frame rate. AfterLoad
// applies that chain, so it has to follow a load of the controls.
LcOmPropertyPage *Make()
{
    return new LcOmSpeedOpts;
}

// The check states of fill-in and copy detail while their boxes are disabled.
int g_remembered_fill_in = 0;
int g_remembered_copy_detail = 0;

constexpr int kMinSize = 1;
constexpr int kMaxSize = 9;

// Gives null when the id names no control or one that is not a check box. OnFrameRate and
// OnFillInDetail test for that; CreateControls and OnInitDialog use the result at once, so the
// boxes must exist by then.
QCheckBox *Box(const LcOmPropertyPage *page, int id)
{
    return qobject_cast<QCheckBox *>(page->GetDlgItem(id));
}

} // namespace

const LcOmPageClass LcOmSpeedOpts::kClass("LcOmSpeedOpts", &LcOmPropertyPage::kClass, Make);

LcOmSpeedOpts::LcOmSpeedOpts(int showFillInDetail, int showStressScaling, int allowAcceleration,
                             int allowOcclusionCulling)
    : LcOmPropertyPage(eTEMPLATE), m_show_fill_in(showFillInDetail), m_show_stress(showStressScaling),
      m_allow_acceleration(allowAcceleration), m_allow_occlusion(allowOcclusionCulling)
{
    setWindowTitle(QStringLiteral("Speed"));
    // Building a page clears the shared states for pages already open too; they stay 0 until
    // AfterLoad or a click handler sets them.
    g_remembered_fill_in = 0;
    g_remembered_copy_detail = 0;
}

LcOmSpeedOpts::LcOmSpeedOpts() : LcOmSpeedOpts(1, 1, 1, 1) {}

int LcOmSpeedOpts::GetRememberedFillIn()
{
    return g_remembered_fill_in;
}

int LcOmSpeedOpts::GetRememberedCopyDetail()
{
    return g_remembered_copy_detail;
}

void LcOmSpeedOpts::SetValues(const LcOmSpeedProps &current, const LcOmSpeedProps &defaults)
{
    m_defaults = defaults;
    m_values = current;
    // Sets the flags here as well, since GetValues reads them even when there is no window and so
    // no exchange.
    LoadChecks();
    if (HasWindow()) {
        UpdateData(0);
        AfterLoad();
    }
}

void LcOmSpeedOpts::GetValues(LcOmSpeedProps *out) const
{
    if (!out)
        return;
    *out = m_values;
    out->m_acceleration = m_acceleration_on ? 1 : 2;
    // Folds two flags into one policy: frame rate off gives 0 whatever fill-in says, on with
    // fill-in gives 3, on without it gives 1. LoadChecks turns these three back into the same
    // flags.
    out->m_render_policy = !m_frame_rate_on ? 0 : m_fill_in_on ? 3 : 1;
    out->m_stress_scaling = m_stress_on ? kStressHigh : kStressLow;
}

void LcOmSpeedOpts::CreateControls()
{
    auto *layout = new QGridLayout(this);
    const struct
    {
        int m_id;
        const char *m_text;
    } boxes[] = {{eIDC_ACCELERATION, "Use graphics &acceleration"},
                 {eIDC_FRAME_RATE, "Keep the &frame rate"},
                 {eIDC_FILL_IN, "F&ill in detail when the view stops"},
                 {eIDC_COPY_DETAIL, "&Copy detail between frames"},
                 {eIDC_TRANSPARENCY, "&Transparency while moving"},
                 {eIDC_OVERHEAD, "Adjust for &overhead"},
                 {eIDC_STRESS, "&Stress scaling"},
                 {eIDC_OCCLUSION, "Occlusion c&ulling"}};
    int row = 0;
    for (const auto &box : boxes)
        layout->addWidget(LcOmWithId(new QCheckBox(QString::fromUtf8(box.m_text), this), box.m_id), row++, 0,
                          1, 3);
    const struct
    {
        int m_edit;
        int m_spin;
        const char *m_text;
    } sizes[] = {{eIDC_POINT_SIZE, eIDC_POINT_SIZE_SPIN, "&Point size:"},
                 {eIDC_LINE_SIZE, eIDC_LINE_SIZE_SPIN, "&Line size:"},
                 {eIDC_SNAP_POINT_SIZE, eIDC_SNAP_SIZE_SPIN, "S&nap point size:"}};
    for (const auto &size : sizes) {
        layout->addWidget(new QLabel(QString::fromUtf8(size.m_text), this), row, 0);
        auto *edit = LcOmWithId(new QLineEdit(this), size.m_edit);
        layout->addWidget(edit, row, 1);
        auto *spin = LcOmWithId(new QSpinBox(this), size.m_spin);
        spin->setRange(kMinSize, kMaxSize);
        layout->addWidget(spin, row++, 2);
        LcOmPairSpin(edit, spin);
    }
    layout->addWidget(new QLabel(QStringLiteral("&Heads-up display:"), this), row, 0);
    auto *headsUp = LcOmWithId(new QComboBox(this), eIDC_HEADS_UP);
    int mode = 0;
    for (const char *text : {"None", "Frame rate", "Frame rate and memory"})
        headsUp->addItem(QString::fromUtf8(text), mode++);
    layout->addWidget(headsUp, row++, 1, 1, 2);
    auto *defaults = LcOmWithId(new QPushButton(QStringLiteral("&Defaults"), this), eIDC_DEFAULTS);
    layout->addWidget(defaults, row++, 2);
    layout->setRowStretch(row, 1);
    // The clicked signal comes from the user's clicks and not from setChecked, so the handlers can
    // set boxes without setting each other off. Box looks up by id, so this must follow the
    // creation of the boxes.
    connect(Box(this, eIDC_ACCELERATION), &QCheckBox::clicked, this, [this] { OnAcceleration(); });
    connect(Box(this, eIDC_FRAME_RATE), &QCheckBox::clicked, this, [this] { OnFrameRate(); });
    connect(Box(this, eIDC_FILL_IN), &QCheckBox::clicked, this, [this] { OnFillInDetail(); });
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
}

int LcOmSpeedOpts::OnInitDialog()
{
    if (!m_show_fill_in)
        Box(this, eIDC_FILL_IN)->hide();
    if (!m_show_stress)
        Box(this, eIDC_STRESS)->hide();
    LcOmPropertyPage::OnInitDialog();
    AfterLoad();
    // An exchange sets both boxes from the record, so clearing the disallowed ones has to come
    // last.
    if (!m_allow_acceleration) {
        Box(this, eIDC_ACCELERATION)->setChecked(false);
        Box(this, eIDC_ACCELERATION)->setEnabled(false);
    }
    if (!m_allow_occlusion) {
        Box(this, eIDC_OCCLUSION)->setChecked(false);
        Box(this, eIDC_OCCLUSION)->setEnabled(false);
    }
    return 1;
}

void LcOmSpeedOpts::LoadChecks()
{
    m_acceleration_on = m_values.m_acceleration == 1;
    m_frame_rate_on = m_values.m_render_policy != 0;
    m_fill_in_on = m_values.m_render_policy == 3;
    m_stress_on = m_values.m_stress_scaling >= kStressThreshold;
}

void LcOmSpeedOpts::AfterLoad()
{
    // Taken from the record before OnFrameRate, which restores boxes from these states and can
    // zero m_copy_detail. With policy 0 and copy detail 1, both boxes end up clear and disabled
    // and m_copy_detail becomes 0, but the 1 survives here until fill-in is checked.
    g_remembered_fill_in = m_values.m_render_policy == 3;
    g_remembered_copy_detail = m_values.m_copy_detail != 0;
    OnFrameRate();
}

void LcOmSpeedOpts::DoDataExchange(LcOmDataExchange *exchange)
{
    // On load the flags must be fresh before they are shown; on save the boxes are about to fill
    // them.
    if (!exchange->IsSaving())
        LoadChecks();
    exchange->Check(eIDC_ACCELERATION, &m_acceleration_on);
    exchange->Check(eIDC_FRAME_RATE, &m_frame_rate_on);
    exchange->Check(eIDC_FILL_IN, &m_fill_in_on);
    exchange->Check(eIDC_TRANSPARENCY, &m_values.m_interactive_transparency);
    exchange->Check(eIDC_OVERHEAD, &m_values.m_overhead_adjust);
    exchange->Check(eIDC_STRESS, &m_stress_on);
    exchange->Check(eIDC_COPY_DETAIL, &m_values.m_copy_detail);
    // The three sizes share the range of the first size's spin.
    int low = kMinSize, high = kMaxSize;
    if (auto *spin = qobject_cast<QSpinBox *>(exchange->GetControl(eIDC_POINT_SIZE_SPIN))) {
        low = std::min(spin->minimum(), spin->maximum());
        high = std::max(spin->minimum(), spin->maximum());
    }
    for (auto [id, value] : {std::pair{int(eIDC_POINT_SIZE), &m_values.m_point_size},
                             std::pair{int(eIDC_LINE_SIZE), &m_values.m_line_size},
                             std::pair{int(eIDC_SNAP_POINT_SIZE), &m_values.m_snap_point_size}}) {
        exchange->Text(id, value);
        exchange->MinMax(id, *value, low, high);
    }
    // Skipped once a field has failed, so a rejected size is not followed by a newly saved
    // heads-up mode.
    if (auto *headsUp = qobject_cast<QComboBox *>(exchange->GetControl(eIDC_HEADS_UP));
        headsUp && !exchange->HasFailed()) {
        if (exchange->IsSaving()) {
            m_values.m_heads_up_mode = headsUp->currentData().toInt();
        } else {
            // A mode with no entry gives index -1 and shows the first entry, so a later save
            // stores 0.
            const int index = headsUp->findData(m_values.m_heads_up_mode);
            headsUp->setCurrentIndex(index < 0 ? 0 : index);
        }
    }
    exchange->Check(eIDC_OCCLUSION, &m_values.m_occlusion_culling);
}

void LcOmSpeedOpts::OnAcceleration()
{
    LcOmMessageBox::Show(
        QStringLiteral("A change of graphics acceleration takes effect when the program starts "
                       "again."),
        LcUError::eMB_ICONWARNING, this);
    // The click has already toggled the box, and flipping the flag keeps it in step without
    // reading the control. From 1 it goes to 0, which GetValues returns as acceleration 2.
    m_acceleration_on = !m_acceleration_on;
}

void LcOmSpeedOpts::OnFrameRate()
{
    QCheckBox *frameRate = Box(this, eIDC_FRAME_RATE);
    QCheckBox *fillIn = Box(this, eIDC_FILL_IN);
    QCheckBox *copy = Box(this, eIDC_COPY_DETAIL);
    if (!frameRate || !fillIn || !copy)
        return;
    m_frame_rate_on = frameRate->isChecked();
    if (m_frame_rate_on) {
        fillIn->setChecked(g_remembered_fill_in != 0);
        fillIn->setEnabled(true);
        // The setChecked above raises no click, so copy detail has to be brought in line by a
        // direct call.
        OnFillInDetail();
        return;
    }
    // Only an enabled box shows the user's own choice. A disabled one is clear, and reading it
    // would wipe the remembered state if this ran twice. The reading must also come before the
    // clearing below.
    if (fillIn->isEnabled())
        g_remembered_fill_in = fillIn->isChecked();
    fillIn->setChecked(false);
    fillIn->setEnabled(false);
    m_fill_in_on = 0;
    if (copy->isEnabled())
        g_remembered_copy_detail = copy->isChecked();
    copy->setChecked(false);
    copy->setEnabled(false);
    m_values.m_copy_detail = 0;
}

void LcOmSpeedOpts::OnFillInDetail()
{
    QCheckBox *fillIn = Box(this, eIDC_FILL_IN);
    QCheckBox *copy = Box(this, eIDC_COPY_DETAIL);
    if (!fillIn || !copy)
        return;
    m_fill_in_on = fillIn->isChecked();
    if (m_fill_in_on) {
        copy->setChecked(g_remembered_copy_detail != 0);
        copy->setEnabled(true);
        m_values.m_copy_detail = g_remembered_copy_detail != 0;
        return;
    }
    if (copy->isEnabled())
        g_remembered_copy_detail = copy->isChecked();
    copy->setChecked(false);
    copy->setEnabled(false);
    m_values.m_copy_detail = 0;
}

void LcOmSpeedOpts::OnDefaults()
{
    // Replaces the working record only, so m_defaults is still there for the next press. AfterLoad
    // comes last because it sets which dependent boxes are enabled.
    m_values = m_defaults;
    LoadChecks();
    UpdateData(0);
    AfterLoad();
}
