/*
 * Edits one kit entity, the radiosity reference in m_reference, through a criterion list and two
 * level rows. The values pass through m_index, m_first and m_second: ExchangeRefinement moves them
 * to or from the entity, and ShowRadiosityControls puts them on the widgets. A user handler stores
 * the new value, writes it to the entity and redraws. The entity notifications drop the reference
 * or read it again when it changes elsewhere, so the dialog does not keep using an entity that is
 * gone.
 */
#include "CWidgets/LcRadiosityEditorBasic.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"
#include "liitface.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <new>

namespace
{
constexpr LtNat32 kReferenceType = 16;
// Listed in combo order, so the array position is m_index: entry 0 stands for no refinement and
// entry n for criterion n - 1. Position 4, for instance, shows text 8646 and stands for criterion
// 3. Reordering the texts would change what a choice writes.
constexpr int kCriterionTexts[6] = {8640, 8643, 8644, 8645, 8646, 8647};
constexpr int kCriterionLabelText = 8648, kFirstLabelText = 8649, kSecondLabelText = 8650;

// Reads a pointer variable of the session, which the kit addresses by a null entity. Only status
// bit 2 counts as failure; the result can also be null when the variable holds no entity, so
// callers test it.
_LtEntity *SessionPointer(LtNat32 code)
{
    LtData d{};
    if (LiEntityGetVariable(nullptr, code, &d) & 2)
        return nullptr;
    return static_cast<_LtEntity *>(d.value.ptr);
}

// A nonzero second type from the kit takes the place of the returned one; a null entity gives 0,
// which matches no reference type.
LtNat32 OwnType(_LtEntity *entity)
{
    LtNat32 link = 0;
    const LtNat32 type = entity ? LiEntityGetType(entity, &link) : 0;
    return link ? link : type;
}
} // namespace

LcRadiosityEditorBasic::LcRadiosityEditorBasic(QWidget *parent) : LcDialog(parent)
{
    auto *grid = new QGridLayout(this);
    m_criterionLabel = new QLabel(this);
    m_combo = new QComboBox(this);
    m_firstLabel = new QLabel(this);
    m_firstSlider = new QSlider(Qt::Horizontal, this);
    m_firstEdit = new QLineEdit(this);
    m_secondLabel = new QLabel(this);
    m_secondSlider = new QSlider(Qt::Horizontal, this);
    m_secondEdit = new QLineEdit(this);
    const std::pair<QWidget *, unsigned> ids[] = {
        {m_criterionLabel, kCriterionLabel}, {m_combo, kCriterion},      {m_firstLabel, kFirstLabel},
        {m_firstSlider, kFirstSlider},       {m_firstEdit, kFirstEdit},  {m_secondLabel, kSecondLabel},
        {m_secondSlider, kSecondSlider},     {m_secondEdit, kSecondEdit}};
    for (const auto &[w, id] : ids)
        LfSetControlId(w, id);
    grid->addWidget(m_criterionLabel, 0, 0);
    grid->addWidget(m_combo, 0, 1, 1, 2);
    grid->addWidget(m_firstLabel, 1, 0);
    grid->addWidget(m_firstSlider, 1, 1);
    grid->addWidget(m_firstEdit, 1, 2);
    grid->addWidget(m_secondLabel, 2, 0);
    grid->addWidget(m_secondSlider, 2, 1);
    grid->addWidget(m_secondEdit, 2, 2);
    // These signals come from user actions only. The setters in ShowRadiosityControls and
    // PushLevels do not raise them, so a redraw cannot call the handlers again. The sliders report
    // on release, which gives one write for a whole drag.
    connect(m_combo, &QComboBox::activated, this, [this] { OnCriterionSelected(); });
    connect(m_firstEdit, &QLineEdit::editingFinished, this, [this] { OnLevelKillFocus(1); });
    connect(m_secondEdit, &QLineEdit::editingFinished, this, [this] { OnLevelKillFocus(2); });
    connect(m_firstSlider, &QSlider::sliderReleased, this, [this] { OnSlider(1); });
    connect(m_secondSlider, &QSlider::sliderReleased, this, [this] { OnSlider(2); });
}

LcRadiosityEditorBasic::~LcRadiosityEditorBasic() = default;

// Gives 0 on success, 0x40000002 for a null widget or a failed Create, and 0x40000006 when memory
// runs out. The widget receives the dialog only after OnInitDialog has filled it; until then a
// failure has to delete it here.
long LcRadiosityEditorBasic::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned,
                                             unsigned, unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(14);
    LcRadiosityEditorBasic *dialog = nullptr;
    try {
        dialog = new LcRadiosityEditorBasic;
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (!dialog->Create(kTemplate, static_cast<QWidget *>(parent))) {
        delete dialog;
        return 0x40000002;
    }
    dialog->setWindowTitle(QString::fromUtf8(title ? title : ""));
    dialog->OnInitDialog();
    widget->SetWindow(dialog);
    return 0;
}

int LcRadiosityEditorBasic::OnInitDialog()
{
    LcResourceScope scope;
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
    m_criterionLabel->setText(LfNotifyText(kCriterionLabelText));
    m_firstLabel->setText(LfNotifyText(kFirstLabelText));
    m_secondLabel->setText(LfNotifyText(kSecondLabelText));
    m_combo->clear();
    for (int text : kCriterionTexts)
        m_combo->addItem(LfNotifyText(text));
    for (QSlider *slider : {m_firstSlider, m_secondSlider})
        slider->setRange(0, kMaxLevel);
    // Looks up without creating, so opening the dialog adds nothing to the scene. The order
    // matters: the exchange reads from the reference just found, or resets the values without one,
    // and the redraw shows the result.
    FindOrCreateRefinement(0);
    ExchangeRefinement(0);
    ShowRadiosityControls();
    return 1;
}

unsigned LcRadiosityEditorBasic::FindOrCreateRefinement(int create)
{
    if (!create) {
        // A session without a current reference leaves m_reference as it was; a caller that wants
        // it emptied must clear it first, as LFM_ExchangeEntity does.
        if (_LtEntity *current = SessionPointer(kCurrentReference))
            m_reference = current;
        return 0;
    }
    // While this is 0, LFM_ExchangeEntity ignores a change of the current reference, so a
    // notification raised during the creation cannot reload the dialog halfway through.
    m_ready = 0;
    unsigned status = 2;
    // The reference takes the interface (the kit destroys it when no
    // reference can be made).
    if (_LtShader *shader = LiInterfaceCreate(kReferenceInterface, "radiosity refinement")) {
        m_reference = LiEntityCreateRadiosityRef("scene radiosity refinement", shader);
        status = m_reference ? 0 : 2;
        // Without a current scene the new reference is still kept in m_reference, unattached, and
        // the status stays 0.
        if (m_reference)
            if (_LtEntity *scene = SessionPointer(kCurrentScene))
                status = LiEntitySetEntity(scene, m_reference, nullptr, 0x30000);
    }
    m_ready = 1;
    return status;
}

unsigned LcRadiosityEditorBasic::ExchangeRefinement(int toEntity)
{
    // Without a reference both directions end here, so even a write resets the dialog's values to
    // position 0 and levels 3 and 3.
    if (!m_reference) {
        m_index = 0;
        m_first = m_second = kDefaultLevel;
        return 0;
    }
    if (toEntity) {
        // The combo is one ahead of the criterion: position 3 is written as 2, and a criterion of
        // 2 is read back as position 3. A write therefore needs m_index to be 1 or more.
        const LtData criterion = RlDataNat32(static_cast<LtNat32>(m_index - 1), LtTypeEnum);
        const LtData first = RlDataNat32(m_first), second = RlDataNat32(m_second);
        // The operator | does not stop early, so all three writes are tried even if one fails, and
        // their status bits are merged.
        return LiEntitySetVariable(m_reference, kCriterionVariable, &criterion) |
               LiEntitySetVariable(m_reference, kFirstLevelVariable, &first) |
               LiEntitySetVariable(m_reference, kSecondLevelVariable, &second);
    }
    LtData d{};
    // Reading stops at the first failure. Values read before it are already replaced, while the
    // later ones keep their old contents.
    if (LiEntityGetVariable(m_reference, kCriterionVariable, &d) & 2)
        return 2;
    m_index = static_cast<int>(d.value.n32) + 1;
    if (LiEntityGetVariable(m_reference, kFirstLevelVariable, &d) & 2)
        return 2;
    m_first = d.value.n32;
    if (LiEntityGetVariable(m_reference, kSecondLevelVariable, &d) & 2)
        return 2;
    m_second = d.value.n32;
    return 0;
}

void LcRadiosityEditorBasic::PushLevels()
{
    m_firstEdit->setText(QString::number(m_first));
    m_secondEdit->setText(QString::number(m_second));
}

void LcRadiosityEditorBasic::ShowRadiosityControls()
{
    m_combo->setCurrentIndex(m_index);
    m_firstSlider->setValue(static_cast<int>(m_first));
    m_secondSlider->setValue(static_cast<int>(m_second));
    PushLevels();
    // The criterion list is left out of this, because choosing there is what makes a reference
    // when none exists.
    const bool on = m_reference != nullptr;
    for (QWidget *w : std::initializer_list<QWidget *>{m_firstLabel, m_firstSlider, m_firstEdit,
                                                       m_secondLabel, m_secondSlider, m_secondEdit})
        w->setEnabled(on);
}

void LcRadiosityEditorBasic::OnCriterionSelected()
{
    m_index = std::max(0, m_combo->currentIndex());
    // A new reference takes the dialog's levels; an existing one keeps its
    // own, read back after its criterion changed.
    bool made = false;
    if (m_index != 0 && !m_reference) {
        FindOrCreateRefinement(1);
        made = m_reference != nullptr;
    } else if (m_index == 0 && m_reference) {
        _LtEntity *gone = m_reference;
        // Cleared before the destroy, so that a delete or remove notification raised by it no
        // longer matches m_reference and does not redraw the dialog in the middle of this change.
        m_reference = nullptr;
        LiEntityDestroy(gone);
    }
    // A reference still held here means m_index is at least 1, since position 0 has just dropped
    // it.
    if (m_reference) {
        const LtData criterion = RlDataNat32(static_cast<LtNat32>(m_index - 1), LtTypeEnum);
        if (!(LiEntitySetVariable(m_reference, kCriterionVariable, &criterion) & 2) && !made) {
            LtData d{};
            if (!(LiEntityGetVariable(m_reference, kFirstLevelVariable, &d) & 2))
                m_first = d.value.n32;
            if (!(LiEntityGetVariable(m_reference, kSecondLevelVariable, &d) & 2))
                m_second = d.value.n32;
        }
    }
    // Saved now because ExchangeRefinement sets m_index to 0 when there is no reference, and the
    // redraw then moves the combo to 0 as well.
    const int chosen = m_index;
    ExchangeRefinement(1);
    ShowRadiosityControls();
    // The combo keeps the chosen position even when no reference could be
    // made (the values were then reset).
    m_combo->setCurrentIndex(chosen);
}

void LcRadiosityEditorBasic::OnLevelKillFocus(int level)
{
    QLineEdit *edit = level == 1 ? m_firstEdit : m_secondEdit;
    bool ok = false;
    // Text that is not a number, an empty field included, leaves the level alone, and the redraw
    // puts the old number back. Typing 25 stores 10; the limit is applied before the value is
    // narrowed.
    const unsigned long typed = edit->text().trimmed().toULong(&ok);
    unsigned &value = level == 1 ? m_first : m_second;
    if (ok)
        value = static_cast<unsigned>(std::min<unsigned long>(typed, kMaxLevel));
    ExchangeRefinement(1);
    ShowRadiosityControls();
}

void LcRadiosityEditorBasic::OnSlider(int level)
{
    QSlider *slider = level == 1 ? m_firstSlider : m_secondSlider;
    (level == 1 ? m_first : m_second) = static_cast<unsigned>(std::max(0, slider->value()));
    ExchangeRefinement(1);
    ShowRadiosityControls();
}

// Only forgets the pointer, as the entity is going away by other means. The position and levels
// stay, so a criterion chosen next makes a reference that starts with these levels.
unsigned LcRadiosityEditorBasic::LFM_DeleteEntity(_LtEntity *entity, const char *name)
{
    if (entity && entity == m_reference) {
        m_reference = nullptr;
        ShowRadiosityControls();
    }
    return LcMsgMap::LFM_DeleteEntity(entity, name);
}

// An empty chain clears the reference and resets the values. An entity of another type is not
// taken up and just goes on to the base class.
unsigned LcRadiosityEditorBasic::LFM_UpdateSetEntity(_LtEntityRef *chain, void *context)
{
    _LtEntity *entity = chain ? chain->entity : nullptr;
    if (!entity || OwnType(entity) == kReferenceType) {
        m_reference = entity;
        ExchangeRefinement(0);
        ShowRadiosityControls();
    }
    return LcMsgMap::LFM_UpdateSetEntity(chain, context);
}

unsigned LcRadiosityEditorBasic::LFM_SetFont(void *font)
{
    const unsigned result = LcMsgMap::LFM_SetFont(font);
    if (font)
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setFont(*static_cast<const QFont *>(font));
    return result;
}

unsigned LcRadiosityEditorBasic::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity,
                                                    unsigned flags)
{
    if (m_ready && flags == kCurrentReference) {
        // The flags argument carries the code of the session variable that changed. The two
        // entities are not used: the session is asked again, and clearing first makes a session
        // without a reference show as none.
        m_reference = nullptr;
        FindOrCreateRefinement(0);
        ExchangeRefinement(0);
        ShowRadiosityControls();
    }
    return LcMsgMap::LFM_ExchangeEntity(oldEntity, newEntity, flags);
}

unsigned LcRadiosityEditorBasic::LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity)
{
    if (entity && entity == m_reference) {
        m_reference = nullptr;
        ShowRadiosityControls();
    }
    return LcMsgMap::LFM_RemoveEntity(parent, entity);
}

unsigned LcRadiosityEditorBasic::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    if (entity && entity == m_reference) {
        ExchangeRefinement(0);
        ShowRadiosityControls();
    }
    return LcMsgMap::LFM_EntityChanged(entity, flags);
}

unsigned LcRadiosityEditorBasic::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0)
        if (QWidget *parent = parentWidget()) {
            LcApplication *app = LfApp();
            const int a = app ? std::max(app->GetMetrics(0), 0) : 0,
                      b = app ? std::max(app->GetMetrics(1), 0) : 0;
            // Fills the parent except for a margin on each side: margins of 4 and 6 in a 300 by
            // 200 parent give 292 by 188 at (4, 6). Negative metrics count as 0.
            setGeometry(a, b, parent->width() - 2 * a, parent->height() - 2 * b);
        }
    return 0;
}
