/*
 * Builds rows of edit controls for the arguments of a shader, choosing each control by the type of
 * the argument's value. Rebuild is the centre: it clears the controls, asks for the argument list
 * and lets AddArgument append rows downwards, with m_nextTop and m_nextId as running position and
 * id. A new entity, a changed setting or a style bit leads there, while LFM_EntityChanged only
 * refreshes the controls that exist. The vectors hold the controls by type; m_edits lists the line
 * edits for the Tab key. Changes made in a control come back through LFM_GenUserMsg and go on to
 * the parent.
 */
#include "Widgets/LcShaderArgEditor.h"

#include "Widgets/LfArgEditorWindow.h"
#include "Widgets/LcShaderEditor.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Api/LfShaderArg.h"
#include "Misc/LcStatic.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LcShdr3DEdit.h"
#include "SubWidgets/LcShdrBitfieldEdit.h"
#include "SubWidgets/LcShdrBoolEdit.h"
#include "SubWidgets/LcShdrColEdit.h"
#include "SubWidgets/LcShdrEnumEdit.h"
#include "SubWidgets/LcShdrPointerEdit.h"
#include "SubWidgets/LcShdrShdrEdit.h"
#include "SubWidgets/LcShdrSliderEdit.h"
#include "SubWidgets/LcShdrStrEdit.h"
#include "SubWidgets/LcShdrThumbEdit.h"
#include "SubWidgets/LfArgControl.h"
#include "SubWidgets/LfArgRange.h"
#include "Utils/LfTexts.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// Argument queries beside the value's.
constexpr LtNat32 kArgList = 0x170027, kArgListPrivate = 0x170028, kArgLevel = 0x170004, kArgHint = 0x170005,
                  kArgCapability = 0x170007;
constexpr unsigned kRelayout = 0x40025;
// The bracket around the sub-shader controls going in a rebuild.
constexpr unsigned kEntityChangedMsg = 0xC0009, kPreviewMsg = 0xC0004;

// Deletes the controls and empties the list, so no pointer to a deleted control stays behind.
template <class T>
void Destroy(std::vector<T *> &list)
{
    for (T *control : list)
        delete control;
    list.clear();
}

// Makes a control as a child of the parent and names it before it is initialised, so the row's own
// window gets the first id of its row. AddArgument looks for that name when it sets the tool tip.
// Null means memory ran out, and the argument then gets no such control.
template <class T>
T *Make(QWidget *parent, unsigned *nextId)
{
    T *control = nullptr;
    try {
        control = new T(parent);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    LfArgNameChild(control, nextId);
    return control;
}
} // namespace

// A hint of 2 or 1 decides alone, whatever the range. Otherwise a slider needs a bounded range
// with both ends known and inside -50000 to 50000: 0 to 1 gives a slider, 0 to 100000 a thumb
// control.
LtNumericControl LfChooseNumericControl(unsigned hint, bool bounded, bool hasLow, bool hasHigh, double low,
                                        double high)
{
    if (hint == 2)
        return LtNumericControl::Thumb;
    if (hint == 1)
        return LtNumericControl::Slider;
    return bounded && hasLow && hasHigh && low >= -50000 && high <= 50000 ? LtNumericControl::Slider
                                                                          : LtNumericControl::Thumb;
}

LcShaderArgEditor::LcShaderArgEditor(QWidget *parent) : LcCWnd(parent)
{
    setObjectName(QStringLiteral("shader arg editor"));
    setFocusPolicy(Qt::StrongFocus);
    if (LcApplication *app = LfApp())
        m_nextTop = app->GetMetrics(1);
}

LcShaderArgEditor::~LcShaderArgEditor()
{
    // No notices are sent to the parent while the editor is being destroyed.
    Clear(false);
    if (m_privateTexSp)
        LiEntityDestroy(m_privateTexSp);
}

// AddArgument compares this count before and after its work to learn whether a control was kept.
size_t LcShaderArgEditor::ControlCount() const
{
    return m_colours.size() + m_strings.size() + m_subShaders.size() + m_choices.size() + m_sliders.size() +
           m_thumbs.size() + m_vectors.size() + m_booleans.size() + m_bitFields.size() + m_pointers.size();
}

// With notify, the parent hears 0x20000000 before the sub-shader controls go, if there are any,
// and 0x40000000 once they are gone. The order matters, as the first notice is sent while those
// controls still exist.
void LcShaderArgEditor::Clear(bool notify)
{
    Destroy(m_colours);
    Destroy(m_strings);
    Destroy(m_choices);
    if (notify && !m_subShaders.empty() && parentWidget())
        LfSendGenMsgToParent(this, kEntityChangedMsg, nullptr,
                             reinterpret_cast<void *>(uintptr_t{0x20000000}), nullptr, 0);
    Destroy(m_subShaders);
    if (notify && parentWidget())
        LfSendGenMsgToParent(this, kEntityChangedMsg, nullptr,
                             reinterpret_cast<void *>(uintptr_t{0x40000000}), nullptr, 0);
    Destroy(m_thumbs);
    Destroy(m_vectors);
    Destroy(m_booleans);
    Destroy(m_bitFields);
    Destroy(m_pointers);
    Destroy(m_sliders);
    // These entries point to line edits that are not owned here, so they must go along with the
    // controls.
    m_edits.clear();
    m_shown.clear();
    LcApplication *app = LfApp();
    // Position and id start over, so each rebuild numbers its rows from kFirstControlId again.
    m_nextTop = app ? app->GetMetrics(1) : 0;
    m_nextId = kFirstControlId;
}

// Accepts the shader editor as parent or as grandparent, so one window may lie between. Callers
// must expect null.
LcShaderEditor *LcShaderArgEditor::Owner() const
{
    QWidget *parent = parentWidget();
    if (auto *owner = dynamic_cast<LcShaderEditor *>(parent))
        return owner;
    return parent ? dynamic_cast<LcShaderEditor *>(parent->parentWidget()) : nullptr;
}

// Sets the scroll range and the minimum height to the content plus a margin: content 120 with
// margin 4 gives 124. One scroll step is one row with its spacing. The owner is redrawn when the
// content exceeds the margin, or when redraw asks for it.
void LcShaderArgEditor::SetSize(int height, bool redraw)
{
    m_contentHeight = height;
    LcApplication *app = LfApp();
    const int margin = app ? app->GetMetrics(1) : 0;
    if (LcWidget *widget = app ? app->WidgetFromWinObject(this) : nullptr) {
        widget->SetScrollWindowSize(width(), height + margin);
        widget->SetScrollWindowStep(m_rowHeight + m_spacing);
    }
    setMinimumHeight(height + margin);
    if (height > margin || redraw)
        if (LcShaderEditor *owner = Owner())
            owner->ReDraw(1);
}

// Disabling the direct children is enough, since Qt disables what lies inside them as well.
// Nothing here enables them again; the controls made by the next Rebuild start enabled.
void LcShaderArgEditor::DisableAll()
{
    for (QObject *child : children())
        if (auto *w = qobject_cast<QWidget *>(child))
            w->setEnabled(false);
}

void LcShaderArgEditor::Rebuild()
{
    Clear(true);
    // A fresh tool tip: the help of the rows to come, and none for the
    // editor itself.
    ToolTipCreate(this);
    ToolTipAddTool(this, "");
    // This return comes before m_shader is exchanged below, so there is nothing to put back.
    if (!m_shader) {
        SetSize(m_nextTop);
        return;
    }
    // With a two-dimensional texture-space owner the editor shows a
    // private texture space that takes the shader's placement.
    _LtEntity *real = m_shader;
    if (LcShaderEditor *owner = Owner(); owner && owner->IsTextureSpace2DEditor()) {
        // The private texture space is made once, kept for later rebuilds and destroyed with the
        // editor. If it cannot be made, the editor works on the shader itself.
        if (!m_privateTexSp) {
            if (LtShader layout = LiShaderCreate(0x50005, "st layout")) {
                m_privateTexSp = LiEntityCreateTextureSpace("texture space", layout);
                // Only when no texture space was made does the layout shader have to be destroyed
                // here.
                if (!m_privateTexSp)
                    LiShaderDestroy(layout);
            }
        }
        if (m_privateTexSp) {
            // Copied anew on each rebuild; a value that cannot be read from the shader leaves the
            // private one as it was.
            for (LtNat32 code : {0xD0800Au, 0xD0800Bu, 0xD0800Cu, 0xD0800Du, 0xD0800Eu, 0xD0C003u}) {
                LtData value{};
                if (!(LiEntityGetVariable(real, code, &value) & 2))
                    LiEntitySetVariable(m_privateTexSp, code, &value);
            }
            // From here on the queries and the new controls work on the private texture space. The
            // last line of the method restores the shader, so a return added in between would
            // leave the editor on the wrong entity.
            m_shader = m_privateTexSp;
        }
    }
    if (m_showArgs) {
        LtData list{};
        std::vector<uint16_t> arguments;
        if (!(LfShaderArgGet(m_shader, 0, m_private ? kArgListPrivate : kArgList, list) & 2) &&
            list.type == 38 && list.value.arr.elements) {
            // The list is an array of 16-bit argument numbers. It is copied, so the loop below
            // does not depend on that array while it queries and builds.
            const auto *numbers = static_cast<const uint16_t *>(list.value.arr.elements);
            try {
                arguments.assign(numbers, numbers + list.value.arr.count);
            } catch (const std::bad_alloc &) {
                arguments.clear();
            }
        }
        for (uint16_t argument : arguments) {
            LtData level{};
            if (LfShaderArgGet(m_shader, argument, kArgLevel, level) & 2)
                continue;
            // An argument is shown up to the chosen level: with m_level 1, levels 0 and 1 get rows
            // and level 2 does not. One whose level cannot be read is skipped.
            if (m_level >= level.value.n32)
                AddArgument(m_shader, argument);
        }
        // m_nextTop is now the lower end of the last row and so the content height. The redraw is
        // forced so that an empty list also updates the owner.
        SetSize(arguments.empty() ? 0 : m_nextTop, true);
    }
    // Has to follow the loop, since it finds the line edits among the finished children.
    CollectEdits();
    // Fresh controls are enabled, so a read-only editor has to disable them after each rebuild.
    if (!m_writable)
        DisableAll();
    m_shader = real;
}

// Gathers the line edits whose object name is the letter c and a number, so c1005 gives id 1005;
// other names and ids below kFirstControlId are left out. Ids are handed out as rows are added, so
// sorting by id puts the edits in the order the Tab key follows.
void LcShaderArgEditor::CollectEdits()
{
    m_edits.clear();
    for (QObject *child : children()) {
        auto *edit = qobject_cast<QLineEdit *>(child);
        bool ok = false;
        const unsigned id = edit && edit->objectName().startsWith(QLatin1Char('c'))
                                ? edit->objectName().mid(1).toUInt(&ok)
                                : 0;
        if (ok && id >= kFirstControlId)
            m_edits.emplace_back(id, edit);
    }
    std::sort(m_edits.begin(), m_edits.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
}

// Adds up to two entries for one argument: a control for its value and, below that, a sub-shader
// row. A control that fails to initialise is deleted and takes no space. An argument whose
// capability cannot be read gets nothing.
void LcShaderArgEditor::AddArgument(_LtEntity *shader, unsigned short argument)
{
    LtData capability{};
    if (LfShaderArgGet(shader, argument, kArgCapability, capability) & 2)
        return;
    const QFont font = m_font ? *static_cast<const QFont *>(m_font) : this->font();
    // A font 16 high with 4 extra gives 16 * 1.5 + 4 = 28; the spacing is then added for the
    // distance from one row to the next.
    m_rowHeight = static_cast<int>(QFontMetrics(font).height() * 1.5 + m_rowExtra);
    const int row = m_rowHeight + m_spacing;
    // The count and the id are noted before anything is made; the tool tip and the list of shown
    // arguments depend on them at the end.
    const size_t before = ControlCount();
    const unsigned firstId = m_nextId;
    int rows = 0;
    void *f = m_font;
    const char *caption = m_caption.empty() ? nullptr : m_caption.c_str();
    const unsigned cap = capability.value.n32;
    LtData value{};
    // Capability 1 gets no value control, only perhaps a sub-shader row.
    if (cap != 1 && !(LfShaderArgGet(shader, argument, kArgQueryValue, value) & 2)) {
        const unsigned type = value.type;
        // Types 1 to 4 share the numeric controls; the range and the hint choose between slider
        // and thumb.
        if (type >= 1 && type <= 4) {
            LtData hint{};
            LfShaderArgGet(shader, argument, kArgHint, hint);
            const LtArgRange r = LfArgRange(shader, argument);
            const int live = LfArgLiveUpdate();
            const bool slider = LfChooseNumericControl(hint.value.n32, r.bounded, r.hasLow, r.hasHigh, r.low,
                                                       r.high) == LtNumericControl::Slider;
            LcShdrSliderEdit *s = nullptr;
            LcShdrThumbEdit *t = nullptr;
            try {
                if (slider)
                    s = new LcShdrSliderEdit(live, this);
                else
                    t = new LcShdrThumbEdit(live, this);
            } catch (const std::bad_alloc &) {
                // Without memory neither branch below runs, and the argument gets no value
                // control.
                s = nullptr, t = nullptr;
            }
            if (s) {
                LfArgNameChild(s, &m_nextId);
                s->HideValueBox(m_hideBoxes);
                s->SetMinMax(r.low, r.high);
                s->show();
                // The slider and thumb controls return non-zero for success, while the other
                // controls below return 0 for it. Keep the two tests apart.
                if (s->Initialise(&m_nextId, shader, argument, m_rowHeight, 0, m_nextTop, f, m_sliderSteps,
                                  caption, 0, 0))
                    m_sliders.push_back(s), rows = 1;
                else
                    delete s;
            } else if (t) {
                LfArgNameChild(t, &m_nextId);
                t->HideValueBox(m_hideBoxes);
                t->SetMinMax(r.low, r.high);
                t->show();
                if (t->Initialise(&m_nextId, shader, argument, m_rowHeight, 0, m_nextTop, f, caption, 0, 0))
                    m_thumbs.push_back(t), rows = 1;
                else
                    delete t;
            }
        } else if (type == 5) {
            if (auto *c = Make<LcShdrEnumEdit>(this, &m_nextId)) {
                c->show();
                if (c->Initialise(&m_nextId, shader, argument, m_rowHeight, 0, m_nextTop, f) == 0)
                    m_choices.push_back(c), rows = 1;
                else
                    delete c;
            }
        } else if (type == 6) {
            if (auto *c = Make<LcShdrBoolEdit>(this, &m_nextId)) {
                c->show();
                if (c->Initialise(&m_nextId, shader, argument, m_rowHeight, 0, m_nextTop, f) == 0)
                    m_booleans.push_back(c), rows = 1;
                else
                    delete c;
            }
        } else if (type == 7) {
            if (auto *c = Make<LcShdrColEdit>(this, &m_nextId)) {
                c->SetHide(m_hideBoxes);
                c->show();
                if (c->Initialise(&m_nextId, shader, argument, m_rowHeight, 0, m_nextTop, f, caption) == 0)
                    m_colours.push_back(c), rows = 1;
                else
                    delete c;
            }
        } else if (type == 8 || type == 9 || type == 42 || type == 43) {
            if (auto *c = Make<LcShdr3DEdit>(this, &m_nextId)) {
                c->show();
                // A vector takes two rows, so the next argument starts twice as far down. This
                // also keeps it out of the tool tip step, which wants exactly one row.
                if (c->Initialise(&m_nextId, shader, argument, m_rowHeight, 0, m_nextTop, f) == 0)
                    m_vectors.push_back(c), rows = 2;
                else
                    delete c;
            }
        } else if (type == 10) {
            if (auto *c = Make<LcShdrStrEdit>(this, &m_nextId)) {
                c->show();
                if (c->Initialise(&m_nextId, shader, argument, m_rowHeight, 0, m_nextTop, f) == 0)
                    m_strings.push_back(c), rows = 1;
                else
                    delete c;
            }
        } else if (type == 11 && !m_skipObjects) {
            if (auto *c = Make<LcShdrPointerEdit>(this, &m_nextId)) {
                c->show();
                if (c->Initialise(&m_nextId, shader, argument, m_rowHeight, 0, m_nextTop, f) == 0)
                    m_pointers.push_back(c), rows = 1;
                else
                    delete c;
            }
        } else if (type == 38) {
            if (auto *c = Make<LcShdrBitfieldEdit>(this, &m_nextId)) {
                c->show();
                if (c->Initialise(&m_nextId, shader, argument, m_rowHeight, 0, m_nextTop, f) == 0)
                    m_bitFields.push_back(c), rows = 1;
                else
                    delete c;
            }
        }
    }
    // The help text over the row's own window (the vector's boxes carry
    // their own).
    if (rows == 1 && ControlCount() > before)
        for (QObject *child : children())
            if (auto *w = qobject_cast<QWidget *>(child);
                w && w->objectName() == QStringLiteral("c%1").arg(firstId))
                LfArgAddToolTip(this, w, argument);
    // Advances only for a control that was kept, so a failed one leaves no gap.
    if (rows)
        m_nextTop += rows * row;
    // A sub-shader row by the argument mode.
    LtData accepts{};
    // Mode 2 offers sub-shaders for capability 1 alone. Mode 1 offers them for 1 and 2, provided
    // the entity query succeeds, so an argument of capability 2 can have both its value and a
    // sub-shader row. Other modes offer none.
    const bool subShader =
        (m_mode == 2 && cap == 1) || (m_mode == 1 && (cap == 1 || cap == 2) &&
                                      !(LfShaderArgGet(shader, argument, kArgQueryEntity, accepts) & 2));
    if (subShader) {
        if (auto *c = Make<LcShdrShdrEdit>(this, &m_nextId)) {
            c->show();
            if (c->Initialise(&m_nextId, shader, argument, m_rowHeight, 0, m_nextTop, f) == 0) {
                m_subShaders.push_back(c);
                m_nextTop += row;
            } else {
                delete c;
            }
        }
    }
    // An argument with both rows is still noted once.
    if (ControlCount() > before)
        m_shown.push_back(argument);
}

void LcShaderArgEditor::RefreshValues()
{
    for (auto *c : m_colours)
        c->Refresh();
    for (auto *c : m_strings)
        c->Refresh();
    for (auto *c : m_subShaders)
        c->Refresh();
    for (auto *c : m_choices)
        c->Refresh();
    for (auto *c : m_thumbs)
        c->Refresh();
    for (auto *c : m_vectors)
        c->Refresh();
    for (auto *c : m_booleans)
        c->Refresh();
    for (auto *c : m_sliders)
        c->Refresh();
}

unsigned LcShaderArgEditor::LFM_SetActive(int active, int b)
{
    const unsigned result = LcCWnd::LFM_SetActive(active, b);
    // The first activation builds the controls, whatever the value of active; later ones leave
    // them alone.
    if (!m_initialised) {
        m_initialised = true;
        Rebuild();
    }
    return result;
}

unsigned LcShaderArgEditor::LFM_SetEntity(_LtEntity *entity, int flag)
{
    // With a flag other than 1 only the pointer changes, and the controls on display stay until
    // the next Rebuild.
    m_shader = entity;
    if (flag == 1)
        Rebuild();
    return 0;
}

// A bit given in both masks counts as added, because add decides the new state. The add-on-drop
// bit needs no new controls. The other two share one rebuild, which waits until the base class has
// taken the style.
unsigned LcShaderArgEditor::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    bool rebuild = false;
    if ((add | remove) & kAddOnDropBit)
        m_addOnDrop = (add & kAddOnDropBit) != 0;
    if ((add | remove) & kHideBoxesBit) {
        m_hideBoxes = (add & kHideBoxesBit) != 0;
        rebuild = true;
    }
    if ((add | remove) & kShowArgsBit) {
        m_showArgs = (add & kShowArgsBit) != 0;
        rebuild = true;
    }
    const unsigned result = LcCWnd::LFM_ModifyStyle(remove, add);
    if (rebuild)
        Rebuild();
    return result;
}

void LcShaderArgEditor::SetLevelFromControl(unsigned value)
{
    // Values 0 to 2 are kept and anything larger becomes 3; kRawLevelControl sets the level
    // without this limit.
    m_level = value <= 2 ? value : 3;
}

unsigned LcShaderArgEditor::LFM_ModifyControl(unsigned id, void *value, int children)
{
    // The pointer carries the number itself and is never dereferenced.
    const auto word = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value));
    switch (id) {
    case kModeControl:
        m_mode = word;
        break;
    case kLevelControl:
        SetLevelFromControl(word);
        break;
    case kWritableControl:
        m_writable = word != 0;
        // Turning writing off disables the present controls directly, and this case returns
        // without the rebuild that the other settings share.
        if (!m_writable)
            DisableAll();
        return 0;
    case kSpacingControl:
        m_spacing = static_cast<int>(word);
        break;
    case kRawLevelControl:
        m_level = word;
        break;
    case kPrivateControl:
        m_private = word != 0;
        break;
    default:
        return LcCWnd::LFM_ModifyControl(id, value, children);
    }
    Rebuild();
    return 0;
}

unsigned LcShaderArgEditor::LFM_SetFont(void *font)
{
    const unsigned result = LcCWnd::LFM_SetFont(font);
    // Only the pointer is kept, and AddArgument reads the font through it later, so the font must
    // outlive its use here. Null makes AddArgument measure with the window's own font.
    m_font = font;
    LfArgEditorFontToChildren(this, font);
    return result;
}

unsigned LcShaderArgEditor::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    if (!m_shader)
        return 0;
    // Bits 0x20 and 0x400 count with or without other bits, but a notice without an entity and
    // without those bits counts only if the flags are exactly 128.
    const bool relevant = (flags & 0x20) || (flags & 0x400) || (!entity && flags == 128);
    if (!relevant)
        return 0;
    // A notice about another entity is dropped when variable 2 of the shader is the shader itself.
    // If that variable cannot be read or holds something else, the values are refreshed.
    if (entity && entity != m_shader) {
        LtData self{};
        if (!(LiEntityGetVariable(m_shader, 2, &self) & 2) && self.value.ptr == m_shader)
            return 0;
    }
    RefreshValues();
    return 0;
}

unsigned LcShaderArgEditor::LFM_UpdateMessage(unsigned message, long wParam)
{
    if (parentWidget())
        LfSendGenMsgToParent(this, 0xC003C, reinterpret_cast<void *>(static_cast<uintptr_t>(message)),
                             reinterpret_cast<void *>(static_cast<uintptr_t>(wParam)), nullptr, 0);
    return 0;
}

unsigned LcShaderArgEditor::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    // One change in a control gives the parent two messages: first the changed shader with flag
    // 0x20, then the preview message with the control's own parameter.
    if (id == kArgumentChanged) {
        if (parentWidget()) {
            LfSendGenMsgToParent(this, kEntityChangedMsg, m_shader, reinterpret_cast<void *>(uintptr_t{0x20}),
                                 nullptr, 0);
            LfSendGenMsgToParent(this, kPreviewMsg, param0, nullptr, nullptr, 0);
        }
        return 0;
    }
    if (id == kColourClick) {
        // param0 is an index into m_colours, not a pointer. It is checked against the present
        // list, and a read-only editor ignores the click.
        const auto index = static_cast<size_t>(reinterpret_cast<uintptr_t>(param0));
        if (m_writable && index < m_colours.size())
            m_colours[index]->ChooseColour();
        return 0;
    }
    return LcCWnd::LFM_GenUserMsg(id, param0, param1, param2);
}

// Moves the focus through m_edits in a ring, passing over edits that are disabled or hidden. With
// edits present it returns true even if none can take the focus, so Tab does not leave the editor;
// without them the base class decides.
bool LcShaderArgEditor::focusNextPrevChild(bool next)
{
    if (m_edits.empty())
        return LcCWnd::focusNextPrevChild(next);
    QWidget *focused = focusWidget();
    int at = -1;
    for (size_t i = 0; i < m_edits.size(); ++i)
        if (m_edits[i].second == focused)
            at = static_cast<int>(i);
    const int count = static_cast<int>(m_edits.size());
    for (int step = 1; step <= count; ++step) {
        // The double remainder keeps the index in range both ways: with three edits, forward from
        // 2 gives 0 and back from 0 gives (-1 + 3) % 3 = 2. If no edit has the focus, the search
        // starts at the first one going forward and at the last going back.
        const int i = at < 0 ? (next ? step - 1 : count - step)
                             : ((at + (next ? step : -step)) % count + count) % count;
        QWidget *edit = m_edits[static_cast<size_t>(i)].second;
        if (edit->isEnabled() && edit->isVisible()) {
            edit->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            if (auto *line = qobject_cast<QLineEdit *>(edit))
                line->selectAll();
            return true;
        }
    }
    return true;
}

void LcShaderArgEditor::resizeEvent(QResizeEvent *event)
{
    LcCWnd::resizeEvent(event);
    // The children only lay themselves out again; no control is rebuilt for a new size.
    LfSendGenMsgToChildren(this, kRelayout, nullptr, nullptr, nullptr, 0);
}

long LcShaderArgEditor::CreateForWidget(LcWidget *widget, void *parent, const char *, unsigned, unsigned,
                                        unsigned)
{
    return LfCreateArgEditorWindow<LcShaderArgEditor>(widget, parent, true);
}
