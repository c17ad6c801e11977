/*
 * Runs a dialog made of an embedded shader editor and check boxes, each standing for bits in one
 * flags variable. A Design passed to the constructor decides the template, entity type, variable
 * and boxes, so the code itself has no case per editor. LFM_SetEntity picks the entity,
 * ShowEntityFlags copies its flags into the boxes, and OnFlagCheck writes a clicked box back.
 * LayoutShaderHost shares the height between editor and boxes, on a resize or when the extended
 * controls are switched.
 */
#include "CWidgets/LcFlagShaderEditor.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfDialogFont.h"
#include "Widgets/LcWidgetShaderEditor.h"
#include "lisesman.h"
#include "lisystem.h"

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QResizeEvent>

#include <new>

namespace
{
constexpr unsigned long long kEditorStyle = 0x261;
// The indent of the boxes under control 50000.
constexpr int kBoxIndent = 10;

// A nonzero value delivered through the second argument of LiEntityGetType takes precedence over
// the returned type. A null entity gives 0.
LtNat32 OwnType(_LtEntity *entity)
{
    LtNat32 link = 0;
    const LtNat32 type = entity ? LiEntityGetType(entity, &link) : 0;
    return link ? link : type;
}
} // namespace

// m_boxes is filled in the order of m_design.boxes, and later code relies on equal indexes in
// both. The parameter has been moved from, so the body reads m_design only.
LcFlagShaderEditor::LcFlagShaderEditor(Design design, QWidget *parent)
    : LcDialog(parent), m_design(std::move(design))
{
    // Control 50000 is either a label or the first box.
    const bool firstIsBox = !m_design.boxes.empty() && m_design.boxes.front().id == kLabel;
    if (!firstIsBox) {
        m_label = new QLabel(this);
        LfSetControlId(m_label, kLabel);
    }
    for (const Box &box : m_design.boxes) {
        auto *control = new QCheckBox(this);
        LfSetControlId(control, box.id);
        const unsigned id = box.id;
        // QCheckBox emits clicked for a click but not for setChecked, so ShowEntityFlags can set
        // the boxes without causing a write.
        connect(control, &QCheckBox::clicked, this, [this, id] { OnFlagCheck(id); });
        m_boxes.push_back(control);
    }
    m_shaderEditor = new LcWidgetShaderEditor;
}

LcFlagShaderEditor::~LcFlagShaderEditor()
{
    // The embedded editor goes before the dialog.
    if (m_shaderEditor) {
        // An application that still lists the editor is told before the delete, so it does not
        // keep a dangling handle.
        if (LcApplication *app = LfApp(); app && app->IsInitialised() && app->IsWidgetValid(m_shaderEditor))
            app->WidgetWindowDestroyed(m_shaderEditor);
        delete m_shaderEditor;
    }
}

// Takes ownership of editor: it is deleted when the dialog cannot be created, so the caller must
// not touch it after a nonzero result. Both editor and widget must be non-null.
long LcFlagShaderEditor::Create(LcFlagShaderEditor *editor, LcWidget *widget, void *parent, const char *title)
{
    if (!editor->LcDialog::Create(editor->m_design.templateId, static_cast<QWidget *>(parent))) {
        delete editor;
        return 0x40000002;
    }
    editor->setWindowTitle(QString::fromUtf8(title ? title : ""));
    editor->OnInitDialog();
    widget->SetWindow(editor);
    return 0;
}

QCheckBox *LcFlagShaderEditor::BoxControl(unsigned id) const
{
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        if (m_design.boxes[i].id == id)
            return m_boxes[i];
    return nullptr;
}

int LcFlagShaderEditor::OnInitDialog()
{
    LcResourceScope scope;
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
    m_shaderEditor->Create(this, "", kEditorStyle);
    if (!m_design.showCombo)
        m_shaderEditor->ShowShaderCombo(0);
    // A text number of 0 leaves the label empty.
    if (m_label && m_design.labelText)
        m_label->setText(LfNotifyText(m_design.labelText));
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setText(LfNotifyText(m_design.boxes[i].text));
    LtData d{};
    if (!(LiEntityGetVariable(nullptr, kCurrentSessionView, &d) & 2))
        m_sessionView = static_cast<_LtEntity *>(d.value.ptr);
    // The boxes start disabled; LFM_SetEntity enables them once a fitting entity arrives.
    EnableBoxes(false);
    LayoutShaderHost();
    return 1;
}

void LcFlagShaderEditor::EnableBoxes(bool on)
{
    for (QCheckBox *box : m_boxes)
        box->setEnabled(on);
}

// Changes only the bits of the clicked box, by reading the variable, altering it and writing it
// back. With flags 0x5 and bit 0x4, unchecking writes 0x1 and checking again writes 0x5. If the
// read fails, nothing is written.
void LcFlagShaderEditor::OnFlagCheck(unsigned id)
{
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    QCheckBox *control = BoxControl(id);
    if (m_entity && control) {
        unsigned bit = 0;
        for (const Box &box : m_design.boxes)
            if (box.id == id)
                bit = box.bit;
        LtData flags{};
        if (!(LiEntityGetVariable(m_entity, m_design.flagsVariable, &flags) & 2)) {
            const LtNat32 value = control->isChecked() ? (flags.value.n32 | bit) : (flags.value.n32 & ~bit);
            const LtData written = RlDataNat32(value, LtTypeBitfield);
            LiEntitySetVariable(m_entity, m_design.flagsVariable, &written);
        }
    }
    // Reads the variable again, so the boxes follow what the entity holds, not what was clicked.
    ShowEntityFlags();
    LFM_UpdateEntityChanged(m_sessionView, kViewChanged);
}

// Can disable the boxes but does not enable them, so LFM_SetEntity enables first and lets this
// call take it back when there is no session view. If the flags cannot be read, the check marks
// stay as they were.
void LcFlagShaderEditor::ShowEntityFlags()
{
    if (!m_sessionView || (m_design.disableWithoutEntity && !m_entity)) {
        EnableBoxes(false);
        return;
    }
    if (!m_entity)
        return;
    LtData flags{};
    if (LiEntityGetVariable(m_entity, m_design.flagsVariable, &flags) & 2)
        return;
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setChecked((flags.value.n32 & m_design.boxes[i].bit) != 0);
}

unsigned LcFlagShaderEditor::LFM_SetEntity(_LtEntity *entity, int flag)
{
    LcMsgMap::LFM_SetEntity(entity, flag);
    // Null or an entity of another type leaves the edited entity and the boxes alone.
    if (entity && OwnType(entity) == m_design.entityType) {
        EnableBoxes(true);
        m_entity = entity;
        ShowEntityFlags();
    }
    return 0;
}

unsigned LcFlagShaderEditor::LFM_SetEntity(_LtEntityRef *chain, int flag)
{
    return LFM_SetEntity(chain ? chain->entity : nullptr, flag);
}

unsigned LcFlagShaderEditor::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    // If the bit is in both masks, add wins. If it is in neither, m_showExt and the layout stay as
    // they are.
    if (m_design.extendedControls && ((remove | add) & kExtendedControls)) {
        m_showExt = (add & kExtendedControls) ? 1 : 0;
        LayoutShaderHost();
    }
    return LcDialog::LFM_ModifyStyle(remove, add);
}

unsigned LcFlagShaderEditor::LFM_SetSessionView(_LtEntity *view, int)
{
    m_sessionView = view;
    ShowEntityFlags();
    return 0;
}

unsigned LcFlagShaderEditor::LFM_SetFont(void *font)
{
    const unsigned result = LcMsgMap::LFM_SetFont(font);
    if (font)
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setFont(*static_cast<const QFont *>(font));
    return result;
}

unsigned LcFlagShaderEditor::LFM_ExchangeEntity(_LtEntity *, _LtEntity *newEntity, unsigned)
{
    if (newEntity && OwnType(newEntity) == kRenderStyleType)
        ShowEntityFlags();
    return 0;
}

void LcFlagShaderEditor::resizeEvent(QResizeEvent *event)
{
    LcDialog::resizeEvent(event);
    LayoutShaderHost();
}

void LcFlagShaderEditor::LayoutShaderHost()
{
    LcApplication *app = LfApp();
    const int a = app ? std::max(app->GetMetrics(0), 0) : 0, b = app ? std::max(app->GetMetrics(1), 0) : 0;
    const int W = width() - 2 * a, H = height() - 2 * b;
    // Without a label the constructor found a box with id 50000 at the front, so m_boxes is not
    // empty here.
    QWidget *first = m_label ? static_cast<QWidget *>(m_label) : m_boxes.front();
    const int h0 = first->sizeHint().height();
    QWidget *editor = m_shaderEditor ? m_shaderEditor->GetWindow() : nullptr;
    const bool boxes = !m_design.extendedControls || m_showExt;
    if (!m_design.extendedControls || m_showExt) {
        // The boxes below 50000, in the design's order after 50000.
        int rows = 0;
        for (const Box &box : m_design.boxes)
            rows += box.id != kLabel;
        const int boxesHeight = rows * (h0 + b);
        // Example: height 300, b = 5, h0 = 20 and two boxes besides control 50000 give H = 290 and
        // boxesHeight = 50, so the editor gets 290 - 30 - 20 - 50 = 190. Control 50000 then starts
        // at 215 and the boxes at 240 and 265. In a dialog too low for this the editor shrinks to
        // 0 rather than going negative.
        const int editorHeight = std::max(0, H - 6 * b - h0 - boxesHeight);
        if (editor)
            editor->setGeometry(a, b, std::max(0, W - 2 * a), editorHeight);
        int y = b + editorHeight + 4 * b;
        first->setGeometry(a, y, std::max(0, W - 2 * a), h0);
        y += h0 + b;
        for (std::size_t i = 0; i < m_boxes.size(); ++i) {
            if (m_design.boxes[i].id == kLabel)
                continue;
            m_boxes[i]->setGeometry(a + kBoxIndent, y, std::max(0, W - 2 * a - a - kBoxIndent), h0);
            y += h0 + b;
        }
    } else if (editor) {
        // Without the boxes the shader editor takes the whole dialog.
        editor->setGeometry(a, b, std::max(0, W), std::max(0, H));
    }
    first->setVisible(boxes);
    for (QCheckBox *box : m_boxes)
        box->setVisible(boxes);
}
