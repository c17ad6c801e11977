// The scene light page of the scene property sheet.

#include "options/LcOmScenelightOpts.h"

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

// Lets one slider change the brightness of the partition's ambient light while its hue stays the
// same. SetValues keeps the loaded colour and its mean as a fixed reference. Each slider move sets
// m_intensity, Store writes the reference colour scaled to it, and SetPageModified has the sheet
// apply the result. As scaling starts from the loaded colour and not from the last one written,
// rounding does not build up over a drag.
const LcOmPageClass LcOmScenelightOpts::kClass("LcOmScenelightOpts", &LcOmScenePropertyPage::kClass, nullptr);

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
    // The intensity is the mean of the channels: (0.2, 0.4, 0.6) loads as 0.4.
    m_start_intensity = (m_colour[0] + m_colour[1] + m_colour[2]) / 3.0;
    m_intensity = m_start_intensity;
}

void LcOmScenelightOpts::Store()
{
    LcOaPartition *partition = GetPartition();
    if (!partition || m_intensity == m_start_intensity)
        return;
    if (m_start_intensity > 0.0) {
        // From that start of 0.4, a slider at 200 gives an intensity of 0.2, a scale of 0.5 and
        // the colour (0.1, 0.2, 0.3).
        const double scale = m_intensity / m_start_intensity;
        partition->SetGlobalAmbient(LcLVec3f(m_colour[0] * scale, m_colour[1] * scale, m_colour[2] * scale));
    } else {
        // Black has no hue to keep, and its mean of 0 cannot be divided by.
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
    // valueChanged comes from drags, keys and page clicks alike; isSliderDown tells a drag from
    // the rest.
    connect(slider, &QSlider::valueChanged, this, [this, slider](int position) {
        OnHScroll(eIDC_INTENSITY, slider->isSliderDown() ? eSB_THUMBTRACK : eSB_ENDSCROLL, position);
    });
    // Letting go need not change the value, so valueChanged alone could leave the sheet in its
    // interactive state.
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
    // Goes before the store and the apply: the first move of a drag is then applied with
    // interaction already started, and the last one after it has ended.
    ScrollInteractive(code);
    Store();
    SetPageModified(kParts, 1);
}
