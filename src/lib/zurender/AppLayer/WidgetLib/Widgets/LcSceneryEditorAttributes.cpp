// The kit's shader header names a member "slots": before Qt's headers.
#include "lishader.h"

#include "Widgets/LcSceneryEditorAttributes.h"
#include "Widgets/LfEditorDialog.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfEntityHelpers.h"
#include "Utils/LfImage.h"
#include "Utils/LfPickSessionEntityOfType.h"
#include "Widgets/LcSEADropZone.h"
#include "Widgets/LcWidgetSceneryEditorAttributes.h"

#include "liitface.h"
#include "lisesman.h"
#include "sn_api.h"
#include "sn_shidx.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <new>

namespace
{
using Dlg = LcSceneryEditorAttributes;
constexpr LtNat32 kPrimitiveType = 10, kSceneryType = 9, kParentVariable = 2, kImage = 0x8040,
                  kCurrentScenery = 0xC08809;
// Indexed by half, as are the labels, buttons, names, pictures and zones: 0 is the material, 1 the
// texture space.
constexpr LtNat32 kTypes[2] = {3, 13};
constexpr unsigned kWidgetChangedMsg = 0xC0004;
// A marker handed to the kit as the starting mask, not an address to read through.
_LtEntityMask *const kEmptyMask = reinterpret_cast<_LtEntityMask *>(1);

// Null gives 0, which matches none of the types compared here, so callers need no null check of
// their own.
LtNat32 TypeOf(_LtEntity *entity)
{
    return entity ? LiEntityGetType(entity, nullptr) : 0;
}

// A primitive counts only when its direct parent is a scenery. The parent's pointer is read only
// after the kit returned 0.
bool IsPartOfScenery(_LtEntity *entity)
{
    if (TypeOf(entity) != kPrimitiveType)
        return false;
    LtData parent{};
    return LiEntityGetVariable(entity, kParentVariable, &parent) == 0 &&
           TypeOf(static_cast<_LtEntity *>(parent.value.ptr)) == kSceneryType;
}

} // namespace

LcSceneryEditorAttributes::LcSceneryEditorAttributes(QWidget *parent) : LcDialog(parent)
{
    auto *grid = new QGridLayout(this);
    const unsigned ids[2][3] = {{kMaterialLabel, kMaterialButton, kMaterialName},
                                {kTextureSpaceLabel, kTextureSpaceButton, kTextureSpaceName}};
    // Each half takes two grid rows, the label above the button and name: rows 0 and 1 for the
    // material, 2 and 3 for the texture space. The click handler captures half by value, since the
    // loop variable is gone when it runs.
    for (int half = 0; half < 2; ++half) {
        m_labels[half] = new QLabel(this);
        LfSetControlId(m_labels[half], ids[half][0]);
        m_buttons[half] = new QPushButton(this);
        m_buttons[half]->setIconSize(QSize(48, 48));
        m_buttons[half]->setFixedSize(56, 56);
        LfSetControlId(m_buttons[half], ids[half][1]);
        connect(m_buttons[half], &QPushButton::clicked, this, [this, half] { OnPick(half); });
        m_names[half] = new QLabel(this);
        LfSetControlId(m_names[half], ids[half][2]);
        grid->addWidget(m_labels[half], 2 * half, 0, 1, 2);
        grid->addWidget(m_buttons[half], 2 * half + 1, 0);
        grid->addWidget(m_names[half], 2 * half + 1, 1);
    }
}

// The default entities made in Init belong to the dialog and are destroyed here. Each zone's
// window is deleted before the zone, because the zone is what yields the window.
LcSceneryEditorAttributes::~LcSceneryEditorAttributes()
{
    for (_LtEntity *&entity : m_defaults) {
        if (entity)
            LiEntityDestroy(entity);
        entity = nullptr;
    }
    for (LcSEADropZone *&zone : m_zones) {
        if (zone) {
            delete static_cast<QWidget *>(zone->GetWindow());
            delete zone;
        }
        zone = nullptr;
    }
}

long LcSceneryEditorAttributes::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned,
                                                unsigned, unsigned)
{
    return LfCreateEditorDialog<LcSceneryEditorAttributes>(widget, parent, title);
}

// m_initialised is set near the end, so ShowPartAttributes does nothing if a message arrives while
// the zones and defaults are still being made.
void LcSceneryEditorAttributes::Init()
{
    LcResourceScope scope;
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
    for (int half = 0; half < 2; ++half) {
        m_labels[half]->setText(LfNotifyText(half ? 8658 : 8655));
        m_buttons[half]->setText(LfNotifyText(half ? 8659 : 8656));
        m_names[half]->setText(LfNotifyText(half ? 8660 : 8657));
        auto *zone = new LcSEADropZone;
        zone->SetOwner(this);
        zone->SetAcceptedType(kTypes[half]);
        // A zone that cannot be made is left out and its entry in m_zones stays null, which the
        // other methods test for. The button still works by clicking.
        if ((zone->Create(this, "", 0x261) & 2) || !zone->GetWindow()) {
            delete static_cast<QWidget *>(zone->GetWindow());
            delete zone;
            continue;
        }
        m_zones[half] = zone;
        zone->SetDZWindow(m_buttons[half]);
        const LtNat32 type = kTypes[half];
        // The mask starts empty and gains one type, so the zone's filter lets through only this
        // half's kind.
        zone->SetDZEntityFilter(LiEntityMaskOperation(kEmptyMask, 0, 1, &type));
        if (auto *w = static_cast<QWidget *>(zone->GetWindow())) {
            // The zone's window lies over the button and is raised to be on top of it, so that it
            // meets the drop.
            w->setGeometry(m_buttons[half]->geometry());
            w->raise();
        }
    }
    // The material, like the shader below, is only needed to make the entity and is released
    // straight after; the entity itself stays until the destructor.
    if (LtMaterial material = LiMaterialCreate()) {
        const QByteArray name = LfNotifyText(8696).toUtf8();
        m_defaults[kMaterial] =
            LiEntityCreateMaterial(name.isEmpty() ? "Default" : name.constData(), material);
        LiMaterialDestroy(material);
    }
    if (LtShader shader = LiShaderCreate(0x50005, "auto axis")) {
        const QByteArray name = LfNotifyText(8697).toUtf8();
        m_defaults[kTextureSpace] =
            LiEntityCreateTextureSpace(name.isEmpty() ? "Default" : name.constData(), shader);
        LiShaderDestroy(shader);
    }
    // This may be an entity that is no primitive; ShowHalf then leaves the controls disabled.
    LtData current{};
    if (LiEntityGetVariable(nullptr, kCurrentScenery, &current) == 0)
        m_edited = static_cast<_LtEntity *>(current.value.ptr);
    m_initialised = true;
    ShowPartAttributes();
}

// Shows the part's own material or texture space if it has one, else the default entity, but the
// default only for a primitive. With neither, or with an unnamed entity, the standing text stays.
void LcSceneryEditorAttributes::ShowHalf(int half)
{
    const bool part = TypeOf(m_edited) == kPrimitiveType;
    QString text = LfNotifyText(half ? 8660 : 8657);
    m_pictures[half] = QImage();
    _LtEntity *shown = m_edited ? LfEntityGetChildOfType(m_edited, kTypes[half]) : nullptr;
    if (!shown && part)
        shown = m_defaults[half];
    if (shown) {
        const std::string name = LfEntityName(shown);
        if (!name.empty())
            text = QString::fromStdString(name);
        LtData image{};
        if (LiEntityGetVariable(shown, kImage, &image) == 0 && image.value.ptr)
            LfImageToBitmap(static_cast<const _LtImage *>(image.value.ptr), 48, 48, &m_pictures[half]);
    }
    // The zone follows m_edited, null included, so a drop is meant for the part on show.
    if (m_zones[half])
        m_zones[half]->SetTargetEntity(m_edited);
    m_names[half]->setText(text);
    m_buttons[half]->setIcon(m_pictures[half].isNull() ? QIcon()
                                                       : QIcon(QPixmap::fromImage(m_pictures[half])));
    for (QWidget *w : std::initializer_list<QWidget *>{m_labels[half], m_buttons[half], m_names[half]})
        w->setEnabled(part);
}

void LcSceneryEditorAttributes::ShowPartAttributes()
{
    if (!m_initialised)
        return;
    LfEditorCancelRender();
    ShowHalf(kMaterial);
    ShowHalf(kTextureSpace);
}

void LcSceneryEditorAttributes::OnPick(int half)
{
    if (!m_edited)
        return;
    // While a pick runs, m_ready at 0 keeps LFM_SetEntity and LFM_ExchangeEntity from switching
    // the edited part under it.
    m_ready = 0;
    // Starts as a failure. The session picker steps in only when there is no widget or it reports
    // a status other than 0; a status of 0 with nothing chosen ends the pick without a second
    // question.
    unsigned status = 2;
    _LtEntity *chosen = nullptr;
    LcApplication *app = LfApp();
    auto *widget =
        dynamic_cast<LcWidgetSceneryEditorAttributes *>(app ? app->WidgetFromWinObject(this) : nullptr);
    if (widget)
        chosen = half ? widget->OnPickTextureSpace(&status) : widget->OnPickMaterial(&status);
    if (status != 0 || !widget)
        chosen = LfPickSessionEntityOfType(kTypes[half], this, Font(), 1);
    m_ready = 1;
    if (!chosen)
        return;
    // The part gets a reference, so the chosen entity stays where it is and can serve other parts
    // too. If the kit does not take the reference, it is destroyed here, as nothing else holds it.
    if (_LtEntity *reference = LiEntityCreateReference(nullptr, chosen))
        if (LiEntitySetEntity(m_edited, reference, nullptr, 0x30000) & 2)
            LiEntityDestroy(reference);
    Changed();
}

// Also called by the drop zones after a drop that returned 0, so picks and drops end the same way.
void LcSceneryEditorAttributes::Changed()
{
    ShowPartAttributes();
    LfSendGenMsgToParent(this, kWidgetChangedMsg, nullptr, nullptr, nullptr, 0);
}

unsigned LcSceneryEditorAttributes::LFM_SetEntity(_LtEntity *entity, int flag)
{
    if (m_ready) {
        // A scenery, or the lack of a session, clears the edited part, and a part of a scenery
        // replaces it. Any other entity leaves the dialog as it is.
        if (!LiSessionGet() || TypeOf(entity) == kSceneryType) {
            m_edited = nullptr;
            ShowPartAttributes();
        } else if (IsPartOfScenery(entity)) {
            m_edited = entity;
            ShowPartAttributes();
        }
    }
    return LcDialog::LFM_SetEntity(entity, flag);
}

unsigned LcSceneryEditorAttributes::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity,
                                                       unsigned flags)
{
    if (m_ready && flags == 0) {
        m_edited = nullptr;
        ShowPartAttributes();
    }
    return LcDialog::LFM_ExchangeEntity(oldEntity, newEntity, flags);
}

unsigned LcSceneryEditorAttributes::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    if (entity && entity == m_edited)
        ShowPartAttributes();
    return LcDialog::LFM_EntityChanged(entity, flags);
}

unsigned LcSceneryEditorAttributes::LFM_AddEntity(_LtEntity *parent, _LtEntity *entity)
{
    // A material or texture space set on the part arrives as a new child, so both halves are read
    // again.
    if (parent && parent == m_edited)
        ShowPartAttributes();
    return LcDialog::LFM_AddEntity(parent, entity);
}

unsigned LcSceneryEditorAttributes::LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity)
{
    // Losing the part itself empties the dialog, while losing one of its children only changes
    // what is shown, perhaps back to the default.
    if (entity && entity == m_edited) {
        m_edited = nullptr;
        ShowPartAttributes();
    } else if (parent && parent == m_edited) {
        ShowPartAttributes();
    }
    return LcDialog::LFM_RemoveEntity(parent, entity);
}

unsigned LcSceneryEditorAttributes::LFM_DeleteEntity(_LtEntity *entity, const char *name)
{
    // The pointer is cleared before the refresh, which would otherwise read the entity being
    // deleted.
    if (entity && entity == m_edited) {
        m_edited = nullptr;
        ShowPartAttributes();
    }
    return LcDialog::LFM_DeleteEntity(entity, name);
}

unsigned LcSceneryEditorAttributes::LFM_SetFont(void *font)
{
    LcDialog::LFM_SetFont(font);
    if (font)
        LfSetDialogFont(this, static_cast<const QFont *>(font), 1);
    return 0;
}

unsigned LcSceneryEditorAttributes::LFM_ParentNotify(unsigned kind)
{
    if (kind != 0)
        return 0;
    // The zones' windows are not in the grid layout, so they have to be moved by hand to where the
    // layout has put the buttons.
    for (int half = 0; half < 2; ++half)
        if (m_zones[half])
            if (auto *w = static_cast<QWidget *>(m_zones[half]->GetWindow()))
                w->setGeometry(m_buttons[half]->geometry());
    return 0;
}
