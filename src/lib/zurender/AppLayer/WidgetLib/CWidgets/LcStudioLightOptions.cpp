#include "CWidgets/LcStudioLightOptions.h"

#include "Api/LfRouting.h"
#include "CWidgets/LcButtons.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"

#include "lisesman.h"
#include "lisystem.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
constexpr LtNat32 kRayShadowModule = 138;
constexpr unsigned kModeBits = 3, kShadowBits = 0xC0;

int ModeOf(unsigned flags)
{
    return (flags & 2) ? 2 : (flags & 1) ? 1 : 0;
}
} // namespace

LcStudioLightOptions::LcStudioLightOptions(QWidget *parent) : LcStudioDialog(parent)
{
    // The dialog lays itself out to its parent.
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
    auto *column = new QVBoxLayout(this);
    m_mode2 = new QRadioButton(this);
    m_mode1 = new QRadioButton(this);
    m_mode0 = new QRadioButton(this);
    m_shadowGroup = new QLabel(this);
    m_shadow80 = new QRadioButton(this);
    m_shadow40 = new QRadioButton(this);
    m_shadowNone = new QRadioButton(this);
    m_resolutionGroup = new QLabel(this);
    MakeResolutionRow({kRes256, kRes512, kRes1024});
    m_group11 = new QLabel(this);
    m_group10 = new QLabel(this);
    m_fixed = new QCheckBox(this);
    const std::pair<QWidget *, unsigned> controls[] = {{m_mode2, kStudioMode2},
                                                       {m_mode1, kStudioMode1},
                                                       {m_mode0, kStudioMode0},
                                                       {m_shadowGroup, kShadowGroup},
                                                       {m_shadow80, kShadow80},
                                                       {m_shadow40, kShadow40},
                                                       {m_shadowNone, kShadowNone},
                                                       {m_resolutionGroup, kResolutionGroup},
                                                       {m_group11, kGroup11},
                                                       {m_group10, kGroup10},
                                                       {m_fixed, kFixed}};
    for (const auto &[w, id] : controls) {
        LfSetControlId(w, id);
        column->addWidget(w);
        if (w == m_resolutionGroup)
            column->addWidget(m_buttonRow);
    }
    for (QRadioButton *r : {m_mode2, m_mode1, m_mode0, m_shadow80, m_shadow40, m_shadowNone})
        r->setAutoExclusive(false);
    connect(m_mode2, &QRadioButton::clicked, this, [this] { OnStudioMode(2); });
    connect(m_mode1, &QRadioButton::clicked, this, [this] { OnStudioMode(1); });
    connect(m_mode0, &QRadioButton::clicked, this, [this] { OnStudioMode(0); });
    connect(m_shadow80, &QRadioButton::clicked, this, [this] { OnShadow(kShadow80); });
    connect(m_shadow40, &QRadioButton::clicked, this, [this] { OnShadow(kShadow40); });
    connect(m_shadowNone, &QRadioButton::clicked, this, [this] { OnShadow(kShadowNone); });
    connect(m_fixed, &QCheckBox::clicked, this, [this] { OnFixed(); });
}

LcStudioLightOptions::~LcStudioLightOptions() = default;

long LcStudioLightOptions::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned,
                                           unsigned, unsigned)
{
    return CreateIn(widget, parent, title, kTemplate,
                    []() -> LcStudioDialog * { return new LcStudioLightOptions; });
}

void LcStudioLightOptions::Init()
{
    LcResourceScope scope;
    m_mode2->setText(LfNotifyText(9324));
    m_mode1->setText(LfNotifyText(9325));
    m_mode0->setText(LfNotifyText(9326));
    m_shadowGroup->setText(LfNotifyText(8688));
    m_shadow80->setText(LfNotifyText(8689));
    m_shadow40->setText(LfNotifyText(8690));
    m_shadowNone->setText(LfNotifyText(8691));
    m_resolutionGroup->setText(LfNotifyText(9328));
    m_group11->setText(LfNotifyText(9329));
    m_group10->setText(LfNotifyText(9330));
    const int labels[3] = {9357, 9358, 9359};
    const unsigned ids[3] = {kRes256, kRes512, kRes1024};
    for (int i = 0; i < 3; ++i) {
        m_resolution[i]->setText(LfNotifyText(labels[i]));
        m_resolution[i]->setFont(m_mode0->font());
        ToolTipAddTool(m_resolution[i], LfGetWidgetHelpString(kWidgetType, int(ids[i])));
    }
    for (auto [w, id] : std::initializer_list<std::pair<QWidget *, unsigned>>{
             {m_fixed, kFixed}, {m_mode2, kStudioMode2}, {m_mode1, kStudioMode1}})
        ToolTipAddTool(w, LfGetWidgetHelpString(kWidgetType, int(id)));
    Refresh();
}

bool LcStudioLightOptions::BeginCommand(unsigned *flags)
{
    if (!m_studio)
        return false;
    CancelRender();
    if (!ReadFlags(flags)) {
        setEnabled(false);
        return false;
    }
    return true;
}

void LcStudioLightOptions::SendStudioChanged(unsigned what)
{
    LfSendGenMsgToParent(this, kStudioChangedMsg, m_studio, reinterpret_cast<void *>(uintptr_t(what)),
                         nullptr, 0);
}

void LcStudioLightOptions::SendChange()
{
    LfSendGenMsgToParent(this, kChangeMsg, nullptr, nullptr, nullptr, 0);
}

void LcStudioLightOptions::Refresh()
{
    if (!m_studio) {
        setEnabled(false);
        return;
    }
    unsigned flags = 0;
    if (!ReadFlags(&flags)) {
        setEnabled(false);
        for (QPushButton *b : m_resolution)
            b->setEnabled(false);
        return;
    }
    setEnabled(true);
    m_shownMode = ModeOf(flags);
    m_mode2->setChecked(m_shownMode == 2);
    m_mode1->setChecked(m_shownMode == 1);
    m_mode0->setChecked(m_shownMode == 0);
    QRadioButton *shadow = (flags & 0x80) ? m_shadow80 : (flags & 0x40) ? m_shadow40 : m_shadowNone;
    for (QRadioButton *r : {m_shadow80, m_shadow40, m_shadowNone})
        r->setChecked(r == shadow);
    ShowResolution();
    m_fixed->setChecked(flags & kFixedStudio);
    EnableResolution(!(flags & 0x80));
    m_shadow80->setEnabled(LiModuleIsInitialised(kRayShadowModule, 0) == 0);
}

void LcStudioLightOptions::OnStudioMode(int mode)
{
    unsigned flags = 0;
    if (!BeginCommand(&flags))
        return;
    WriteFlags(mode == 2 ? ((flags & ~1u) | 2) : mode == 1 ? ((flags & ~2u) | 1) : (flags & ~kModeBits));
    if (m_shownMode == mode)
        return;
    m_shownMode = mode;
    m_ownChange = 1;
    // Switching the studio off tells of the change first.
    if (mode == 0) {
        SendChange();
        SendStudioChanged(kStudioChanged);
    } else {
        SendStudioChanged(kStudioChanged);
        SendChange();
    }
}

void LcStudioLightOptions::OnShadow(unsigned id)
{
    unsigned flags = 0;
    if (!BeginCommand(&flags))
        return;
    const unsigned bits = id == kShadow80 ? 0x80 : id == kShadow40 ? 0x40 : 0;
    WriteFlags((flags & ~kShadowBits) | bits);
    Refresh();
    m_ownChange = 1;
    SendStudioChanged(kStudioChanged);
    SendChange();
}

void LcStudioLightOptions::OnFixed()
{
    unsigned flags = 0;
    if (!BeginCommand(&flags))
        return;
    WriteFlags((m_fixed->isChecked() ? kSetBits : kClearBits) | kFixedStudio);
    m_ownChange = 1;
    SendStudioChanged(kFixedChanged);
}

void LcStudioLightOptions::OnResolution(unsigned id)
{
    unsigned flags = 0;
    if (m_buttonUpdate || !BeginCommand(&flags))
        return;
    WriteResolution(id == kRes256 ? 256 : id == kRes512 ? 512 : 1024);
    m_ownChange = 1;
    SendChange();
    SendStudioChanged(kStudioChanged);
    Refresh();
}

unsigned LcStudioLightOptions::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    if (id == LcButtons::kButtonMessage) {
        OnResolution(unsigned(reinterpret_cast<uintptr_t>(param0)));
        return 0;
    }
    return LcDialog::LFM_GenUserMsg(id, param0, param1, param2);
}

unsigned LcStudioLightOptions::LFM_RemoveEntity(_LtEntity *, _LtEntity *entity)
{
    if (entity && entity == m_studio) {
        m_studio = nullptr;
        setEnabled(false);
    }
    return 0;
}

unsigned LcStudioLightOptions::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0 && parentWidget())
        resize(parentWidget()->size());
    Refresh();
    return 0;
}
