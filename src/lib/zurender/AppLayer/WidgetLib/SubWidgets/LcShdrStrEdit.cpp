/*
 * Edits a string argument through a text box, with a browse button beside it. Enter, loss of focus
 * and the button's click all travel as framework messages, which event() delivers to
 * LFM_GenUserMsg and so to CommitText or Browse. Both compare with or reread the stored string, so
 * the parent hears of a change only after a write that was accepted. Nothing is written until
 * Initialise has found a string (type 10) and set m_valueType. A write may destroy the box, so the
 * commit path watches itself through QPointer.
 */
#include "SubWidgets/LcShdrStrEdit.h"

#include "Api/LcApplication.h"
#include "Api/LcPrompter.h"
#include "Api/LfRouting.h"
#include "Api/LfShaderArg.h"
#include "Misc/LcStatic.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "SubWidgets/LfArgControl.h"
#include "Utils/LfTexts.h"

#include <QFont>
#include <QKeyEvent>
#include <QPointer>
#include <string>

namespace
{
constexpr int kBrowseCaption = 8528;
} // namespace

LcShdrBrowseButt::LcShdrBrowseButt(LcShdrStrEdit *owner, void *font, QWidget *parent)
    : QPushButton(parent), m_owner(owner)
{
    if (font)
        setFont(*static_cast<const QFont *>(font));
    // With tab focus only, a mouse click on the button does not itself take the focus from the
    // text box, and so does not commit half-typed text.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QPushButton::clicked, this,
            [this] { LfSendGenMsgToWindow(this, kBrowseMessage, nullptr, nullptr, nullptr, 0); });
}

bool LcShdrBrowseButt::event(QEvent *event)
{
    if (DeliverFrameworkMessage(event))
        return true;
    return QPushButton::event(event);
}

unsigned LcShdrBrowseButt::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    if (id != kBrowseMessage)
        return LcMsgMap::LFM_GenUserMsg(id, param0, param1, param2);
    if (m_owner)
        m_owner->Browse();
    return 0;
}

LcShdrStrEdit::LcShdrStrEdit(QWidget *parent) : LcEdit(0, parent)
{
    SetValueType(0);
    setText(QString());
}

LcShdrStrEdit::~LcShdrStrEdit()
{
    // Both are siblings of the box under the same parent, not its children, so they are deleted by
    // hand.
    delete m_label;
    delete m_browse;
}

bool LcShdrStrEdit::event(QEvent *event)
{
    if (DeliverFrameworkMessage(event))
        return true;
    return LcEdit::event(event);
}

bool LcShdrStrEdit::ReadStored(QString &text) const
{
    LtData value{};
    // Bit 2 of the result marks a failed read. On failure, a wrong type or a null string, text is
    // left as the caller had it.
    if ((LfShaderArgGet(m_entity, m_argument, kArgQueryValue, value) & 2) || value.type != 10 ||
        !value.value.str)
        return false;
    text = QString::fromUtf8(value.value.str);
    return true;
}

unsigned LcShdrStrEdit::Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument,
                                   int rowHeight, unsigned editorWord, int rowTop, void *font)
{
    (void)editorWord;
    m_entity = entity;
    m_argument = argument;
    m_rowHeight = rowHeight;
    m_rowTop = rowTop;
    LtData value{};
    // Checked before any widget is made; on refusal m_valueType stays 0, which keeps CommitText
    // and Browse idle.
    if ((LfShaderArgGet(entity, argument, kArgQueryValue, value) & 2) || value.type != 10)
        return LcShdrEditBase::kWrongType;
    m_valueType = value.type;
    setFrame(true);
    if (font)
        setFont(*static_cast<const QFont *>(font));
    QWidget *parent = parentWidget();
    m_label = LfArgMakeLabel(parent, argument, nullptr, font, nextChildId);
    setText(value.value.str ? QString::fromUtf8(value.value.str) : QString());
    m_browse = new LcShdrBrowseButt(this, font, parent);
    std::string caption;
    LfGetNotifyResourceString(kBrowseCaption, caption);
    m_browse->setText(QString::fromStdString(caption));
    LfArgNameChild(m_browse, nextChildId);
    LfArgAddToolTip(parent, m_browse, argument);
    m_browse->show();
    if (m_autoLayout)
        Layout(1);
    return 0;
}

void LcShdrStrEdit::Refresh()
{
    QString stored;
    if (ReadStored(stored))
        setText(stored);
}

void LcShdrStrEdit::CommitText()
{
    // m_busy stops a second commit from starting inside this one, for example when the refusal
    // prompt takes the focus and focusOutEvent fires.
    if (m_busy || m_valueType != 10)
        return;
    m_busy = true;
    const std::string text = this->text().toStdString();
    QString stored;
    const bool held = ReadStored(stored);
    // An argument that holds no readable string counts as different, so even an empty box is then
    // written.
    if (!held || stored.toStdString() != text) {
        if (LcApplication *app = LfApp())
            app->RenderCancel();
        LtData value{};
        value.type = 10;
        // Points into the local text, which must outlive the LfShaderArgSet call.
        value.value.str = text.c_str();
        QPointer<LcShdrStrEdit> guard(this);
        if (LfShaderArgSet(m_entity, m_argument, value) & 2) {
            // Refused: the box shows what the argument holds.
            if (guard) {
                // Restoring the stored string before the prompt also means that a later loss of
                // focus finds no difference and does not repeat the refused write.
                Refresh();
                LfPromptMessage(this, kRefusedText);
            }
        } else if (guard && parentWidget()) {
            LfSendGenMsgToParent(this, LcShdrEditBase::kArgumentChanged, nullptr, nullptr, nullptr, 0);
        }
        // Once the box is gone, not even m_busy may be touched.
        if (!guard)
            return;
    }
    m_busy = false;
}

void LcShdrStrEdit::Browse()
{
    if (m_valueType != 10)
        return;
    QString stored;
    // The result can be ignored: without a stored string the prompter simply starts from an empty
    // name.
    ReadStored(stored);
    std::string chosen;
    if (!LcPrompter::Get().ChooseFile(this, stored.toStdString(), chosen))
        return;
    LtData value{};
    value.type = 10;
    value.value.str = chosen.c_str();
    if (LfShaderArgSet(m_entity, m_argument, value) & 2)
        return;
    QString now;
    // The argument is read back, so the box shows what was really stored, and the parent is told
    // only when that differs from the text shown.
    if (ReadStored(now) && now != text()) {
        setText(now);
        if (parentWidget())
            LfSendGenMsgToParent(this, LcShdrEditBase::kArgumentChanged, nullptr, nullptr, nullptr, 0);
    }
}

unsigned LcShdrStrEdit::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    if (id == kCommitMessage || id == kCommitMessageAlso) {
        CommitText();
        return 0;
    }
    return LcMsgMap::LFM_GenUserMsg(id, param0, param1, param2);
}

void LcShdrStrEdit::keyPressEvent(QKeyEvent *event)
{
    // Every character is text here: the value box's number filter is left
    // out.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QPointer<LcShdrStrEdit> guard(this);
        LfSendGenMsgToWindow(this, kCommitMessage, nullptr, nullptr, nullptr, 0);
        // Moving the focus brings on focusOutEvent and a second commit, which finds the text
        // already stored. The guard covers a box destroyed by the first.
        if (guard && parentWidget())
            parentWidget()->setFocus();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LcShdrStrEdit::focusOutEvent(QFocusEvent *event)
{
    QPointer<LcShdrStrEdit> guard(this);
    LfSendGenMsgToWindow(this, kCommitMessage, nullptr, nullptr, nullptr, 0);
    // The commit may have destroyed the box, and the base handler needs a live one.
    if (guard)
        QLineEdit::focusOutEvent(event);
}

void LcShdrStrEdit::Layout(int enabled)
{
    (void)enabled;
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    const double w = parent->rect().width();
    const int h = m_rowHeight;
    LfArgPlace(m_label, 0.025, 0.325, m_rowTop, h);
    const int left = static_cast<int>(0.35 * w);
    if (m_browse) {
        // The box takes the middle column and the right one less a square button. With w = 1000
        // and h = 20 it starts at 350 and is 300 + 280 = 580 wide, ending at 930; the button
        // covers 955 to 975, leaving a gap of 25.
        const int width = (static_cast<int>(0.65 * w) - left) +
                          (static_cast<int>(0.975 * w) - static_cast<int>(0.675 * w) - h);
        setGeometry(left, m_rowTop, width, h);
        m_browse->setGeometry(static_cast<int>(0.975 * w) - h, m_rowTop, h, h);
    } else {
        LfArgPlace(this, 0.35, 0.975, m_rowTop, h);
    }
}

unsigned LcShdrStrEdit::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0 && m_autoLayout)
        Layout(1);
    return 0;
}
