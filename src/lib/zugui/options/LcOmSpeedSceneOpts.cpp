// The frame-rate page of the scene property sheet.

#include "options/LcOmSpeedSceneOpts.h"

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

const LcOmPageClass LcOmSpeedSceneOpts::kClass("LcOmSpeedSceneOpts", &LcOmScenePropertyPage::kClass, nullptr);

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
    const double rate = std::floor(1.0 / seconds);
    if (!(rate >= kMinRate))
        return kMinRate;
    return rate > kMaxRate ? kMaxRate : int(rate);
}

int LcOmSpeedSceneOpts::RateOfText(const QString &text)
{
    bool ok = false;
    long long rate = text.trimmed().toLongLong(&ok);
    if (!ok || rate <= 0)
        return kMinRate;
    return rate > kMaxRate ? kMaxRate : int(rate);
}

void LcOmSpeedSceneOpts::Load(const LcOpSceneProps *props)
{
    if (const LcOpSpeedElement *speed = props ? props->GetSpeedElement() : nullptr) {
        m_frame_time = speed->GetTargetFrameTime();
        m_rate = QString::number(RateOfFrameTime(m_frame_time));
    }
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
        if (RateOfText(edit->text()) == value)
            return;
        edit->setText(QString::number(value));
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
            const QSignalBlocker block(spin);
            spin->setValue(RateOfText(m_rate));
        }
        return;
    }
    // A rate left as it was shown keeps the frame time it stands for whole
    // (the element's own, or the defaults'), when that time is one of the
    // page's rates; any other time becomes the rate's.
    const bool untouched = edit->text() == m_rate;
    m_rate = edit->text();
    const double rate = m_frame_time > 0.0 ? std::floor(1.0 / m_frame_time) : 0.0;
    const bool keep = untouched && rate >= kMinRate && rate <= kMaxRate;
    if (!keep)
        m_frame_time = 1.0 / RateOfText(m_rate);
    LcOpSceneProps *props = GetProps();
    if (LcOpSpeedElement *speed = props ? props->EditSpeedElement() : nullptr)
        speed->SetTargetFrameTime(m_frame_time);
}

int LcOmSpeedSceneOpts::OnKillActive()
{
    if (!UpdateData(1))
        return 0;
    if (GetSheet())
        GetSheet()->OnApplySheet();
    return 1;
}

void LcOmSpeedSceneOpts::OnDefaults()
{
    Load(GetDefaultProps());
    UpdateData(0);
    SetPageModified(kParts, 0);
}
