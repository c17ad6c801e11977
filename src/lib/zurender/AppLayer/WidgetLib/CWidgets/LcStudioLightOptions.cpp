#include "CWidgets/LcStudioLightOptions.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "CWidgets/LcButtons.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"

#include "lisesman.h"
#include "lisystem.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
constexpr LtNat32 kStudioType = 6, kRayShadowModule = 138;
constexpr unsigned kSetBits = 0x40000000, kClearBits = 0x80000000;
constexpr unsigned kModeBits = 3, kShadowBits = 0xC0, kResolutionChosen = 4, kFixedStudio = 0x10;

bool IsStudioVariable(unsigned variable)
{
    const unsigned low = variable & 0xFFF;
    return low >= 0x400 && low < 0xC00;
}

void CancelRender()
{
    if (LcApplication *app = LfApp())
        app->RenderCancel();
}

int ModeOf(unsigned flags)
{
    return (flags & 2) ? 2 : (flags & 1) ? 1 : 0;
}
} // namespace

LcStudioLightOptions::LcStudioLightOptions(QWidget *parent) : LcDialog(parent)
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
    m_buttonRow = new QWidget(this);
    m_group11 = new QLabel(this);
    m_group10 = new QLabel(this);
    m_fixed = new QCheckBox(this);
    auto *row = new QHBoxLayout(m_buttonRow);
    row->setContentsMargins(2, 2, 2, 2);
    const unsigned ids[3] = {kRes256, kRes512, kRes1024};
    for (int i = 0; i < 3; ++i) {
        m_resolution[i] = new QPushButton(m_buttonRow);
        m_resolution[i]->setCheckable(true);
        LfSetControlId(m_resolution[i], ids[i]);
        row->addWidget(m_resolution[i]);
        const unsigned id = ids[i];
        connect(m_resolution[i], &QPushButton::clicked, this, [this, id] { OnResolution(id); });
    }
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
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(14);
    LcStudioLightOptions *dialog = nullptr;
    try {
        dialog = new LcStudioLightOptions;
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (!dialog->Create(kTemplate, static_cast<QWidget *>(parent))) {
        delete dialog;
        return 0x40000002;
    }
    dialog->setWindowTitle(QString::fromUtf8(title ? title : ""));
    dialog->Init();
    widget->SetWindow(dialog);
    return 0;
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

bool LcStudioLightOptions::ReadFlags(unsigned *flags) const
{
    LtData d{};
    if (!m_studio || LiEntityGetVariable(m_studio, kFlagsVariable, &d) != 0)
        return false;
    *flags = d.value.n32;
    return true;
}

void LcStudioLightOptions::WriteFlags(unsigned value)
{
    const LtData d = RlDataNat32(value, LtTypeBitfield);
    LiEntitySetVariable(m_studio, kFlagsVariable, &d);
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
    LtData res{};
    const unsigned resolution =
        LiEntityGetVariable(m_studio, kResolutionVariable, &res) == 0 ? res.value.n32 : 0;
    m_buttonUpdate = 1;
    const int shown = resolution <= 256 ? 0 : resolution <= 512 ? 1 : 2;
    for (int i = 0; i < 3; ++i)
        m_resolution[i]->setChecked(i == shown);
    m_buttonUpdate = 0;
    m_fixed->setChecked(flags & kFixedStudio);
    const bool resolutionOn = !(flags & 0x80);
    m_resolutionGroup->setEnabled(resolutionOn);
    m_buttonRow->setEnabled(resolutionOn);
    for (QPushButton *b : m_resolution)
        b->setEnabled(resolutionOn);
    m_shadow80->setEnabled(LiModuleIsInitialised(kRayShadowModule, 0) == 0);
}

void LcStudioLightOptions::OnStudioMode(int mode)
{
    if (!m_studio)
        return;
    CancelRender();
    unsigned flags = 0;
    if (!ReadFlags(&flags)) {
        setEnabled(false);
        return;
    }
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
    if (!m_studio)
        return;
    CancelRender();
    unsigned flags = 0;
    if (!ReadFlags(&flags)) {
        setEnabled(false);
        return;
    }
    const unsigned bits = id == kShadow80 ? 0x80 : id == kShadow40 ? 0x40 : 0;
    WriteFlags((flags & ~kShadowBits) | bits);
    Refresh();
    m_ownChange = 1;
    SendStudioChanged(kStudioChanged);
    SendChange();
}

void LcStudioLightOptions::OnFixed()
{
    if (!m_studio)
        return;
    CancelRender();
    unsigned flags = 0;
    if (!ReadFlags(&flags)) {
        setEnabled(false);
        return;
    }
    WriteFlags((m_fixed->isChecked() ? kSetBits : kClearBits) | kFixedStudio);
    m_ownChange = 1;
    SendStudioChanged(kFixedChanged);
}

void LcStudioLightOptions::OnResolution(unsigned id)
{
    if (m_buttonUpdate || !m_studio)
        return;
    CancelRender();
    unsigned flags = 0;
    if (!ReadFlags(&flags)) {
        setEnabled(false);
        return;
    }
    WriteFlags(kSetBits | kResolutionChosen);
    const LtData d = RlDataNat32(id == kRes256 ? 256 : id == kRes512 ? 512 : 1024);
    LiEntitySetVariable(m_studio, kResolutionVariable, &d);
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

unsigned LcStudioLightOptions::LFM_SetActive(int active, int refresh)
{
    m_active = active;
    if (active && refresh)
        Refresh();
    return 0;
}

unsigned LcStudioLightOptions::LFM_SetEntity(_LtEntity *entity, int refresh)
{
    LtNat32 link = 0;
    if (CanSetEntity() && entity && LiEntityGetType(entity, &link) == kStudioType)
        m_studio = entity;
    if (m_active && refresh)
        Refresh();
    return 0;
}

unsigned LcStudioLightOptions::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity,
                                                  unsigned variable)
{
    if (!IsStudioVariable(variable))
        return 0;
    if (oldEntity && oldEntity == m_studio) {
        m_studio = newEntity;
        m_variable = variable;
    } else if (!m_studio && !oldEntity && newEntity && variable == m_variable) {
        m_studio = newEntity;
    }
    Refresh();
    return 0;
}

unsigned LcStudioLightOptions::LFM_RemoveEntity(_LtEntity *, _LtEntity *entity)
{
    if (entity && entity == m_studio) {
        m_studio = nullptr;
        setEnabled(false);
    }
    return 0;
}

unsigned LcStudioLightOptions::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    if (m_active && (flags & kStudioChanged) && !m_ownChange && entity == m_studio)
        Refresh();
    m_ownChange = 0;
    return 0;
}

unsigned LcStudioLightOptions::LFM_SetFont(void *font)
{
    const unsigned answer = LcDialog::LFM_SetFont(font);
    if (font)
        for (QWidget *w : findChildren<QWidget *>())
            w->setFont(*static_cast<QFont *>(font));
    return answer;
}

unsigned LcStudioLightOptions::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0 && parentWidget())
        resize(parentWidget()->size());
    Refresh();
    return 0;
}
