#include "CWidgets/LcStudioDialog.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "PrintUtils/LfNotifyText.h"

#include "lisesman.h"
#include "lisystem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <new>

namespace
{
// The kit's type of a light studio.
constexpr LtNat32 kStudioType = 6;

// Session variables that name a light studio: low twelve bits 0x400 to
// below 0xC00.
bool IsStudioVariable(unsigned variable)
{
    const unsigned low = variable & 0xFFF;
    return low >= 0x400 && low < 0xC00;
}

bool IsStudio(_LtEntity *entity)
{
    LtNat32 link = 0;
    return entity && LiEntityGetType(entity, &link) == kStudioType;
}
} // namespace

LcStudioDialog::LcStudioDialog(QWidget *parent) : LcDialog(parent) {}

LcStudioDialog::~LcStudioDialog() = default;

long LcStudioDialog::CreateIn(LcWidget *widget, void *parent, const char *title, unsigned dialogTemplate,
                              LcStudioDialog *(*make)())
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(14);
    LcStudioDialog *dialog = nullptr;
    try {
        dialog = make();
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (!dialog->Create(dialogTemplate, static_cast<QWidget *>(parent))) {
        delete dialog;
        return 0x40000002;
    }
    dialog->setWindowTitle(QString::fromUtf8(title ? title : ""));
    dialog->Init();
    widget->SetWindow(dialog);
    return 0;
}

void LcStudioDialog::CancelRender()
{
    if (LcApplication *app = LfApp())
        app->RenderCancel();
}

bool LcStudioDialog::ReadFlags(unsigned *flags) const
{
    LtData d{};
    if (!m_studio || LiEntityGetVariable(m_studio, kFlagsVariable, &d) != 0)
        return false;
    *flags = d.value.n32;
    return true;
}

void LcStudioDialog::WriteFlags(unsigned value)
{
    const LtData d = RlDataNat32(value, LtTypeBitfield);
    LiEntitySetVariable(m_studio, kFlagsVariable, &d);
}

void LcStudioDialog::WriteResolution(unsigned pixels)
{
    WriteFlags(kSetBits | kResolutionChosen);
    const LtData d = RlDataNat32(pixels);
    LiEntitySetVariable(m_studio, kResolutionVariable, &d);
}

void LcStudioDialog::MakeResolutionRow(const unsigned (&ids)[3])
{
    m_buttonRow = new QWidget(this);
    auto *row = new QHBoxLayout(m_buttonRow);
    row->setContentsMargins(2, 2, 2, 2);
    for (int i = 0; i < 3; ++i) {
        m_resolution[i] = new QPushButton(m_buttonRow);
        m_resolution[i]->setCheckable(true);
        LfSetControlId(m_resolution[i], ids[i]);
        row->addWidget(m_resolution[i]);
        const unsigned id = ids[i];
        connect(m_resolution[i], &QPushButton::clicked, this, [this, id] { OnResolution(id); });
    }
}

void LcStudioDialog::ShowResolution()
{
    LtData res{};
    const unsigned resolution =
        LiEntityGetVariable(m_studio, kResolutionVariable, &res) == 0 ? res.value.n32 : 0;
    m_buttonUpdate = 1;
    const int shown = resolution <= 256 ? 0 : resolution <= 512 ? 1 : 2;
    for (int i = 0; i < 3; ++i)
        m_resolution[i]->setChecked(i == shown);
    m_buttonUpdate = 0;
}

void LcStudioDialog::EnableResolution(bool on)
{
    m_resolutionGroup->setEnabled(on);
    m_buttonRow->setEnabled(on);
    for (QPushButton *b : m_resolution)
        b->setEnabled(on);
}

unsigned LcStudioDialog::LFM_SetActive(int active, int refresh)
{
    m_active = active;
    if (active && refresh)
        Refresh();
    return 0;
}

unsigned LcStudioDialog::LFM_SetEntity(_LtEntity *entity, int refresh)
{
    if (CanSetEntity() && IsStudio(entity))
        m_studio = entity;
    if (m_active && refresh)
        Refresh();
    return 0;
}

unsigned LcStudioDialog::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned variable)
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

unsigned LcStudioDialog::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    if (m_active && (flags & kStudioChanged) && !m_ownChange && entity == m_studio)
        Refresh();
    m_ownChange = 0;
    return 0;
}

unsigned LcStudioDialog::LFM_SetFont(void *font)
{
    const unsigned answer = LcDialog::LFM_SetFont(font);
    if (font)
        for (QWidget *w : findChildren<QWidget *>())
            w->setFont(*static_cast<QFont *>(font));
    return answer;
}
