// The entity name control.
#include "CWidgets/LcName.h"

#include "Api/LcApplication.h"
#include "Api/LcSize.h"
#include "Api/LcWidget.h"
#include "Misc/LcEditName.h"
#include "Misc/LcStatic.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfEntityHelpers.h"
#include "Utils/LfImage.h"
#include "lisesman.h"
#include "lisystem.h"

#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>

#include <new>

namespace
{
// A small number in pointer form, not the address of a mask. It may be handed to LfEntityInMask
// but must not be dereferenced.
_LtEntityMask *const kAllKinds = reinterpret_cast<_LtEntityMask *>(5);
constexpr unsigned kImageVariable = 24, kReferenceVariable = 4;
} // namespace

LcName::LcName(QWidget *parent) : LcCWnd(parent), m_mask(kAllKinds) {}

LcName::~LcName() = default;

bool LcName::Takes(_LtEntity *entity) const
{
    // Null passes whatever the mask, so that the control can be emptied.
    return !entity || LfEntityInMask(m_mask, entity) != 0;
}

// Runs on the first activation, not in the constructor, so a font set before then is picked up by
// the new children.
void LcName::Initialise()
{
    const QFont *font = static_cast<const QFont *>(Font());
    m_descriptor = new (std::nothrow) LcStatic(font, this);
    if (m_descriptor)
        m_descriptor->show();
    m_edit = new (std::nothrow) LcEditName(this);
    if (m_edit) {
        if (font)
            m_edit->setFont(*font);
        m_edit->show();
    }
    m_image = new (std::nothrow) QLabel(this);
    if (m_image) {
        m_image->setFrameShape(QFrame::StyledPanel);
        m_image->setFrameShadow(QFrame::Sunken);
        m_image->show();
    }
    // Set even if an allocation failed, so a later activation does not create a second set of
    // children.
    m_initialised = 1;
    UpdateControls();
}

void LcName::UpdateControls()
{
    // Messages and resizes may come before the first activation. They only store their state then,
    // and the call at the end of Initialise applies it.
    if (!m_descriptor || !m_edit || !m_image)
        return;
    const int W = width(), H = height();
    // Each pass starts from enabled children, and the m_disabled step at the end has the last
    // word.
    m_descriptor->setEnabled(true);
    m_edit->setEnabled(true);
    m_image->setEnabled(true);

    LcSize text;
    // The sample text serves only to measure the line height. With H 60 in two rows R is 30; a
    // text height of 16 gives an edit height of 24 and an offset of 3. If one and a half lines do
    // not fit, the edit field fills the row.
    LfGetTextExtent(this, static_cast<const QFont *>(Font()), "SOME", &text);
    const int R = (m_configuration & kTwoRows) ? H / 2 : H;
    int editHeight = R, offset = 0;
    if (static_cast<int>(1.5 * text.cy) < R) {
        editHeight = static_cast<int>(1.5 * text.cy);
        offset = (R - editHeight) / 2;
    }

    // Cleared first, so an entity without a usable image does not keep showing the previous one.
    m_bitmap = QImage();
    m_image->setPixmap(QPixmap());
    if ((m_configuration & kImage) && GetEntity()) {
        LtData image{};
        // The value is read only after the status: a result with bit 2 set counts as failure.
        // LfImageToBitmap reports success as 0.
        if (!(LiEntityGetVariable(GetEntity(), kImageVariable, &image) & 2) && image.value.ptr &&
            LfImageToBitmap(static_cast<const _LtImage *>(image.value.ptr), kImageSize, kImageSize,
                            &m_bitmap) == 0)
            m_image->setPixmap(QPixmap::fromImage(m_bitmap));
    }

    // The space depends on the configuration and not on whether an image was found, so the text
    // does not jump from one entity to the next.
    const bool image = (m_configuration & kImage) != 0;
    if (!image)
        m_image->setGeometry(0, 0, 0, 0);
    if (m_configuration & kNoDescriptor) {
        // Unused children are shrunk to nothing instead of hidden, so a later configuration needs
        // only a new geometry to bring them back.
        m_descriptor->setGeometry(0, 0, 0, 0);
        if (image) {
            m_edit->setGeometry(52, offset, W - 52, editHeight);
            m_image->setGeometry(0, R / 2 - 24, kImageSize, kImageSize);
        } else {
            m_edit->setGeometry(0, offset, W, editHeight);
        }
    } else if (m_configuration & kTwoRows) {
        m_descriptor->SetCentred(true);
        if (image) {
            m_descriptor->setGeometry(52, 0, W - 52, H / 2);
            m_edit->setGeometry(48, H / 2 + offset, W - 48, editHeight);
            // R is half the height here, so the image straddles the line between the rows: with H
            // 100 its top is at 26.
            m_image->setGeometry(0, R - 24, kImageSize, kImageSize);
        } else {
            m_descriptor->setGeometry(0, 0, W, H / 2);
            m_edit->setGeometry(0, H / 2 + offset, W, editHeight);
        }
    } else {
        m_descriptor->SetCentred(false);
        if (image) {
            // With W 300 each half is 124: the descriptor covers 52 to 176 and the edit field 176
            // to 300.
            const int half = (W - 52) / 2;
            m_descriptor->setGeometry(52, 0, half, H);
            m_edit->setGeometry(52 + half, offset, half, editHeight);
            m_image->setGeometry(0, R / 2 - 24, kImageSize, kImageSize);
        } else {
            m_descriptor->setGeometry(0, 0, W / 2, H);
            m_edit->setGeometry(W / 2, offset, W / 2, editHeight);
        }
    }

    // Worked out again on each pass, since write access depends on the current entity.
    m_edit->setReadOnly((m_configuration & kReadOnly) ||
                        (GetEntity() && !LfEntityHaveWriteAccess(GetEntity())));
    m_descriptor->SetCaption(m_descriptorText);
    m_edit->SetNameEntity((m_configuration & kNamedEntity) ? m_named : GetEntity());
    // The override comes after SetNameEntity and replaces only the shown text. Once it is empty,
    // the name appears again.
    if (!m_override.isEmpty())
        m_edit->ShowText(m_override);
    else
        m_edit->ShowName();
    if (m_disabled) {
        m_descriptor->setEnabled(false);
        m_edit->setEnabled(false);
        m_image->setEnabled(false);
    }
}

unsigned LcName::LFM_SetActive(int active, int b)
{
    LcCWnd::LFM_SetActive(active, b);
    if (active) {
        // The first activation builds the children; later ones redraw only when leaving the
        // disabled state. Deactivating a control that was never active creates nothing.
        if (!m_initialised) {
            Initialise();
        } else if (m_disabled) {
            m_disabled = 0;
            UpdateControls();
        }
    } else if (m_initialised && !m_disabled) {
        m_disabled = 1;
        UpdateControls();
    }
    // The control stays a window that shows its children disabled rather
    // than one that is disabled as a whole.
    setEnabled(true);
    return 0;
}

unsigned LcName::LFM_SetEntity(_LtEntity *entity, int)
{
    // Set and select exclude each other: a control that follows the selection ignores set
    // messages, and any other ignores select messages. A refused entity also answers 0.
    if ((m_configuration & kFollowSelection) || !CanSetEntity() || !Takes(entity))
        return 0;
    SetEntity(entity);
    UpdateControls();
    return 0;
}

unsigned LcName::LFM_SetEntity(_LtEntityRef *chain, int redraw)
{
    // Only the head of a chain is used, and an empty chain clears the control. Going through the
    // entity overload keeps the acceptance rules in one place.
    return LFM_SetEntity(chain ? chain->entity : nullptr, redraw);
}

unsigned LcName::LFM_SelectEntity(_LtEntity *entity, void *)
{
    if (!(m_configuration & kFollowSelection) || !Takes(entity))
        return 0;
    SetEntity(entity);
    UpdateControls();
    return 0;
}

unsigned LcName::LFM_SelectEntity(_LtEntityRef *chain, void *window)
{
    return LFM_SelectEntity(chain ? chain->entity : nullptr, window);
}

unsigned LcName::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    // The null test matters because GetEntity() and m_named may both be null and would otherwise
    // match a null entity.
    if ((flags & 0x6) && entity && (entity == GetEntity() || entity == m_named))
        UpdateControls();
    return LcCWnd::LFM_EntityChanged(entity, flags);
}

unsigned LcName::LFM_DeleteEntity(_LtEntity *entity, const char *name)
{
    bool changed = false;
    // Pointers to the deleted entity must go before UpdateControls uses them. Both checks run, as
    // the same entity may be held in both places.
    if (entity && entity == m_named) {
        m_named = nullptr;
        changed = true;
    }
    if (entity && DropEntity(entity))
        changed = true;
    if (changed)
        UpdateControls();
    return LcCWnd::LFM_DeleteEntity(entity, name);
}

unsigned LcName::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags)
{
    if (!IsExchangeForMe(oldEntity, newEntity, flags)) {
        _LtEntity *referred = nullptr;
        if (GetEntity()) {
            LtData target{};
            if (!(LiEntityGetVariable(GetEntity(), kReferenceVariable, &target) & 2))
                referred = static_cast<_LtEntity *>(target.value.ptr);
        }
        // The control also switches to the new entity when the old one is what its entity refers
        // to. A failed lookup leaves referred null, which the test on oldEntity keeps from
        // matching.
        if (oldEntity && (oldEntity == GetEntity() || oldEntity == referred)) {
            SetEntity(newEntity);
            UpdateControls();
        }
        return 0;
    }
    if (Exchange(oldEntity, newEntity, flags) && IsActive())
        UpdateControls();
    return 0;
}

unsigned LcName::LFM_ModifyControl(unsigned id, void *value, int children)
{
    switch (id) {
    case kConfigControl:
        // The configuration bits are the word itself, not something it points to.
        m_configuration = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value));
        break;
    case kOverrideControl:
        // The text is copied into a QString, so the sender's buffer is not needed afterwards. Null
        // means empty, which brings the entity's name back.
        m_override = QString::fromUtf8(value ? static_cast<const char *>(value) : "");
        break;
    case kDescriptorControl:
        m_descriptorText = QString::fromUtf8(value ? static_cast<const char *>(value) : "");
        break;
    case kNamedControl:
        m_named = static_cast<_LtEntity *>(value);
        break;
    case kMaskControl:
        m_mask = static_cast<_LtEntityMask *>(value);
        // A new mask applies at once to what is already held: entities it does not admit are
        // dropped before the redraw.
        if (GetEntity() && !Takes(GetEntity()))
            SetEntity(nullptr);
        if (m_named && !Takes(m_named))
            m_named = nullptr;
        break;
    case kMonitorControl:
        m_monitoredFlags = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value));
        // The monitored flags do not affect the layout, so this case skips UpdateControls.
        return LcCWnd::LFM_ModifyControl(id, value, children);
    default:
        return LcCWnd::LFM_ModifyControl(id, value, children);
    }
    UpdateControls();
    return LcCWnd::LFM_ModifyControl(id, value, children);
}

void LcName::resizeEvent(QResizeEvent *event)
{
    LcCWnd::resizeEvent(event);
    // Positions are computed from the current width and height, so each resize needs a new layout.
    UpdateControls();
}

long LcName::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned, unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(11);
    // On failure the widget gets no window, though its base type is already set.
    auto *control = new (std::nothrow) LcName(static_cast<QWidget *>(parent));
    if (!control)
        return 0x40000006;
    control->setWindowTitle(QString::fromUtf8(title ? title : ""));
    control->LFM_ModifyStyle(0, LcCWnd::kAutoPaint);
    control->show();
    // The control is handed over once it is set up. Its inner children do not exist yet; they come
    // with the first LFM_SetActive.
    widget->SetWindow(control);
    return 0;
}
