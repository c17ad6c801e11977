// The profile options page.

#include "options/LcOmProfileOpts.h"

#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>

#include "text/LcOmUtils.h"

namespace
{

// Shows one profile type as a group of radios and carries it between a caller and the page.
// SetValues fills m_type, ShowType passes it to the radios, OnKillActive reads them back and
// GetValues hands the result out. No radio has a click handler here, so a new choice reaches
// m_type only when the page is left.
LcOmPropertyPage *Make()
{
    return new LcOmProfileOpts;
}

// This table drives the making, showing and reading of the radios, so the three loops stay in step
// when an entry changes.
const struct
{
    int m_id;
    int m_type;
    const char *m_text;
} kRadios[] = {{LcOmProfileOpts::eIDC_TYPE_8, 8, "&Common properties"},
               {LcOmProfileOpts::eIDC_TYPE_12, 12, "&All properties"},
               {LcOmProfileOpts::eIDC_TYPE_14, 14, "All properties with the &internal ones"}};

} // namespace

const LcOmPageClass LcOmProfileOpts::kClass("LcOmProfileOpts", &LcOmPropertyPage::kClass, Make);

LcOmProfileOpts::LcOmProfileOpts() : LcOmPropertyPage(eTEMPLATE)
{
    setWindowTitle(QStringLiteral("Profile"));
}

void LcOmProfileOpts::SetValues(const LcOpProfileProps &current, const LcOpProfileProps &defaults)
{
    m_defaults = defaults;
    m_type = current.m_type;
    // Without a window there are no radios to set; the flag makes OnInitDialog show the value,
    // which Create calls after CreateControls.
    if (HasWindow())
        ShowType();
    else
        m_pending = 1;
}

void LcOmProfileOpts::GetValues(LcOpProfileProps *out) const
{
    if (out)
        out->m_type = m_type;
}

void LcOmProfileOpts::ShowType()
{
    for (const auto &radio : kRadios)
        LcOmUtils::DDX_RadioEnum(this, false, radio.m_id, &m_type, radio.m_type);
}

void LcOmProfileOpts::CreateControls()
{
    auto *layout = new QGridLayout(this);
    int row = 0;
    for (const auto &radio : kRadios)
        layout->addWidget(LcOmWithId(new QRadioButton(QString::fromUtf8(radio.m_text), this), radio.m_id),
                          row++, 0);
    auto *defaults = LcOmWithId(new QPushButton(QStringLiteral("&Defaults"), this), eIDC_DEFAULTS);
    layout->addWidget(defaults, row++, 0, Qt::AlignRight);
    // By now row is 4, past three radios and the button, so the empty row takes the spare height.
    layout->setRowStretch(row, 1);
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
}

int LcOmProfileOpts::OnInitDialog()
{
    if (m_pending) {
        m_pending = 0;
        ShowType();
    }
    return 1;
}

int LcOmProfileOpts::OnKillActive()
{
    // A page that was never opened has no radios to read and keeps the type SetValues gave it.
    if (HasWindow())
        for (const auto &radio : kRadios)
            LcOmUtils::DDX_RadioEnum(this, true, radio.m_id, &m_type, radio.m_type);
    return 1;
}

void LcOmProfileOpts::OnDefaults()
{
    m_type = m_defaults.m_type;
    ShowType();
}
