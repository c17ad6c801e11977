#include "CWidgets/LcOptionsRender.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfTexts.h"

#include "lisesman.h"
#include "lisystem.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
constexpr LtNat32 kViewMethod = 0xB08014;
// The render of a whole image, as the framework starts it.
constexpr unsigned kRenderMode = 5;
constexpr int kRadioTexts[10] = {9342, 9343, 9333, 9334, 9338, 9335, 9336, 9337, 9345, 9347};
struct Caption
{
    unsigned id;
    int text;
};
constexpr Caption kCaptions[] = {{50010, 9344}, {50011, 9346}, {50012, 9339},
                                 {50013, 9341}, {50014, 9340}, {50016, 9348}};
} // namespace

LcOptionsRender::LcOptionsRender(QWidget *parent) : LcDialog(parent)
{
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
    auto *column = new QVBoxLayout(this);
    for (const Caption &c : kCaptions) {
        auto *label = new QLabel(this);
        LfSetControlId(label, c.id);
        column->addWidget(label);
    }
    for (unsigned i = 0; i < 10; ++i) {
        m_radios[i] = new QRadioButton(this);
        // The dialog decides which radio is on: a view with another method
        // has none on.
        m_radios[i]->setAutoExclusive(false);
        LfSetControlId(m_radios[i], kRadios[i]);
        column->addWidget(m_radios[i]);
        connect(m_radios[i], &QRadioButton::clicked, this, [this, i] { OnRadio(i); });
    }
    m_render = new QPushButton(this);
    LfSetControlId(m_render, kRender);
    column->addWidget(m_render);
    connect(m_render, &QPushButton::clicked, this, [this] { OnRender(); });
}

LcOptionsRender::~LcOptionsRender() = default;

long LcOptionsRender::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                      unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(14);
    LcOptionsRender *panel = nullptr;
    try {
        panel = new LcOptionsRender;
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (!panel->Create(kTemplate, static_cast<QWidget *>(parent))) {
        delete panel;
        return 0x40000002;
    }
    panel->setWindowTitle(QString::fromUtf8(title ? title : ""));
    panel->Init();
    widget->SetWindow(panel);
    return 0;
}

void LcOptionsRender::Init()
{
    LcResourceScope scope;
    m_render->setText(LfNotifyText(9332));
    ToolTipAddTool(m_render, LfGetWidgetHelpString(56, static_cast<int>(kRender)));
    for (unsigned i = 0; i < 10; ++i) {
        m_radios[i]->setText(LfNotifyText(kRadioTexts[i]));
        ToolTipAddTool(m_radios[i], LfGetWidgetHelpString(56, static_cast<int>(kRadios[i])));
    }
    for (const Caption &c : kCaptions)
        static_cast<QLabel *>(LfControl(this, c.id))->setText(LfNotifyText(c.text));
    Refresh();
}

void LcOptionsRender::Refresh()
{
    const bool live = m_sessionView != nullptr;
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->setEnabled(live);
    if (!live)
        return;
    LtData method{};
    if (LiEntityGetVariable(m_sessionView, kViewMethod, &method) == 0)
        m_method = method.value.n32;
    for (unsigned i = 0; i < 10; ++i)
        m_radios[i]->setChecked(kMethods[i] == m_method);
}

void LcOptionsRender::OnRadio(unsigned index)
{
    if (index >= 10)
        return;
    if (m_sessionView) {
        const LtData method = RlDataNat32(kMethods[index], LtTypeEnum);
        LiEntitySetVariable(m_sessionView, kViewMethod, &method);
    }
    Refresh();
}

unsigned LcOptionsRender::OnRender()
{
    LcApplication *app = LfApp();
    if (!m_sessionView || !app || !app->GetRenderer())
        return 0x40000002;
    app->RenderCancel();
    if (const int busy = app->IsRendererBusy())
        return static_cast<unsigned>(busy);
    app->SetRenderSessionView(m_sessionView);
    return app->RenderExecute(kRenderMode);
}

unsigned LcOptionsRender::LFM_DeleteEntity(_LtEntity *entity, const char *name)
{
    if (entity && entity == m_sessionView) {
        m_sessionView = nullptr;
        Refresh();
    }
    return LcDialog::LFM_DeleteEntity(entity, name);
}

unsigned LcOptionsRender::LFM_SetSessionView(_LtEntity *view, int)
{
    m_sessionView = view;
    Refresh();
    return 0;
}

unsigned LcOptionsRender::LFM_SetFont(void *font)
{
    LcDialog::LFM_SetFont(font);
    if (font)
        LfSetDialogFont(this, static_cast<const QFont *>(font), 1);
    return 0;
}

unsigned LcOptionsRender::LFM_ParentNotify(unsigned kind)
{
    return kind == 0 ? Layout() : 0;
}

unsigned LcOptionsRender::Layout()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return 0x40000000;
    if (!IsAutoResizable())
        return 0;
    LcApplication *app = LfApp();
    const int m0 = app ? app->GetMetrics(0) : 0, m1 = app ? app->GetMetrics(1) : 0;
    setGeometry(m0, m1, std::max(0, parent->width() - 2 * m0), std::max(0, parent->height() - 2 * m1));
    return 0;
}
