// The headlight page of the scene property sheet.

#include "options/LcOmHeadlightOpts.h"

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

// Edits the ambient part and intensity of the scene's headlight element through two sliders, with
// no separate apply step. SetValues reads the element into the members, and the exchange carries
// them to the sliders. A slider movement goes through OnHScroll, which updates one member, writes
// both to the element through Store and marks the page modified.
const LcOmPageClass LcOmHeadlightOpts::kClass("LcOmHeadlightOpts", &LcOmScenePropertyPage::kClass, nullptr);

LcOmHeadlightOpts::LcOmHeadlightOpts() : LcOmScenePropertyPage(eTEMPLATE, kParts)
{
    setWindowTitle(QStringLiteral("Headlight"));
}

void LcOmHeadlightOpts::SetValues()
{
    const LcOpSceneProps *props = GetProps();
    // Without scene properties or a headlight element the members keep the values they had, at
    // first 0.5 each.
    if (const LcOpHeadlightElement *headlight = props ? props->GetHeadlightElement() : nullptr) {
        m_ambient = headlight->GetAmbient();
        m_intensity = headlight->GetIntensity();
    }
}

void LcOmHeadlightOpts::Store()
{
    LcOpSceneProps *props = GetProps();
    // Takes the element through the editing accessor, unlike SetValues, which only reads. Nothing
    // is written when there is none.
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
        connect(slider, &QSlider::valueChanged, this, [this, id, slider](int position) {
            // A change while the handle is held counts as tracking; one from the keys or the wheel
            // counts as finished at once.
            OnHScroll(id, slider->isSliderDown() ? eSB_THUMBTRACK : eSB_ENDSCROLL, position);
        });
        // Letting go of the handle need not change the value, so valueChanged alone would not
        // report the end of a drag.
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
    // Scales the position to a fraction of the slider range: half of kSliderRange gives 0.5.
    const double value = position * (1.0 / kSliderRange);
    if (id == eIDC_AMBIENT)
        m_ambient = value;
    else if (id == eIDC_INTENSITY)
        m_intensity = value;
    else
        return;
    // The drag state is passed on before Store changes the element. An unknown id has already
    // returned, so it neither stores nor marks the page.
    ScrollInteractive(code);
    Store();
    SetPageModified(kParts, 1);
}
