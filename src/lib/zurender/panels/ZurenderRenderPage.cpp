/*
 * Lays out the render page and connects its exposure box to the manager. The manager holds plain
 * pointers to page and box, which are handed over in OnInitDialog and taken back in the
 * destructor.
 */
#include "panels/ZurenderRenderPage.h"

#include "panels/ZurenderRenderManager.h"
#include "resource/LcUResource.h"

#include <QCheckBox>
#include <QResizeEvent>

namespace
{
// Room the box takes under the manager.
constexpr int kBoxMargin = 20;

// A missing or empty resource text falls back to the English label.
QString BoxText()
{
    const unsigned short *text = LcUResource::FindString(ZurenderRenderPage::kExposureTextKey);
    return text && *text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text))
                         : QStringLiteral("Automatic exposure");
}
} // namespace

ZurenderRenderPage::ZurenderRenderPage(LcOpState *state, ZurenderRenderManager *manager, QWidget *parent)
    : ZurenderPage(kTemplate, state, manager, parent), m_renderManager(manager)
{
    m_box = new QCheckBox(BoxText(), this);
    m_box->setObjectName(QString::number(kExposureBox));
    connect(m_box, &QCheckBox::clicked, this, [this] {
        if (m_renderManager)
            m_renderManager->OnExposureToggled();
    });
}

ZurenderRenderPage::~ZurenderRenderPage()
{
    // The box goes before the page; the manager forgets it first.
    if (m_renderManager) {
        m_renderManager->SetExposureBox(nullptr);
        m_renderManager->SetPage(nullptr);
    }
}

int ZurenderRenderPage::OnInitDialog()
{
    if (m_renderManager) {
        m_renderManager->SetPage(this);
        // Set before the base class initialises, so the manager already has the box during that
        // call.
        m_renderManager->SetExposureBox(m_box);
    }
    const int result = ZurenderPage::OnInitDialog();
    Place();
    return result;
}

void ZurenderRenderPage::Place()
{
    // For a page 300 high and a box 20 high, the box starts at 276 and the manager's window is 260
    // high, leaving 16 between them. On a page lower than box and margin the window's height stops
    // at 0.
    const int boxHeight = m_box->sizeHint().height();
    m_box->setGeometry(4, height() - boxHeight - 4, width() - 8, boxHeight);
    if (m_renderManager)
        if (QWidget *window = m_renderManager->GetWindow())
            window->setGeometry(0, 0, width(), std::max(0, height() - boxHeight - kBoxMargin));
}

void ZurenderRenderPage::resizeEvent(QResizeEvent *event)
{
    ZurenderPage::resizeEvent(event);
    Place();
}
