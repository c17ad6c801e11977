// A toolbar control: button records shown as actions.
#include "toolbar/LcOmBasicToolBar.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QSlider>

#include "text/LcOmDesktopResourceModule.h"

// The bar keeps the module pointer without owning it, and reads strings from it at each rebuild,
// so the module must outlive the bar's use. With a null module, buttons can still be added but get
// no texts.
LcOmBasicToolBar::LcOmBasicToolBar(const LcOmDesktopResourceModule *module, QWidget *parent)
    : QToolBar(parent), m_module(module)
{}

int LcOmBasicToolBar::LoadToolBar(unsigned resourceId)
{
    if (!m_module)
        return 0;
    LcOmDesktopResourceModule::ToolBar bar;
    // The module logs a refusal and keeps its reason.
    if (!m_module->LoadToolBar(resourceId, &bar))
        return 0;
    std::vector<QImage> pictures;
    m_module->LoadBitmapStrip(resourceId, bar.buttonWidth, &pictures);
    m_pictures = std::move(pictures);
    setIconSize(QSize(bar.buttonWidth, bar.buttonHeight));
    // Each refusal has returned by now, so the old buttons are given up only for a toolbar that
    // was read.
    m_buttons.clear();
    int picture = 0;
    for (unsigned command : bar.commands) {
        LcOmToolBarButton button;
        button.idCommand = int(command);
        button.fsState = LcOmToolBarButton::kStateEnabled;
        if (command == 0) {
            button.fsStyle = LcOmToolBarButton::kStyleSeparator;
        } else {
            // Only commands use up a picture: the commands 5, 0, 7 give picture 0, a separator and
            // picture 1.
            button.iBitmap = picture++;
            button.fsStyle = LcOmToolBarButton::kStyleButton;
        }
        m_buttons.push_back(button);
    }
    ShowButtons();
    return 1;
}

int LcOmBasicToolBar::GetButton(int index, LcOmToolBarButton *out) const
{
    if (index < 0 || index >= GetButtonCount() || !out)
        return 0;
    *out = m_buttons[size_t(index)];
    return 1;
}

int LcOmBasicToolBar::DeleteButton(int index)
{
    if (index < 0 || index >= GetButtonCount())
        return 0;
    m_buttons.erase(m_buttons.begin() + index);
    ShowButtons();
    return 1;
}

int LcOmBasicToolBar::InsertButton(int index, const LcOmToolBarButton &button)
{
    // An index equal to the count is accepted and appends: with three buttons, 0 to 3 are valid.
    if (index < 0 || index > GetButtonCount())
        return 0;
    m_buttons.insert(m_buttons.begin() + index, button);
    ShowButtons();
    return 1;
}

void LcOmBasicToolBar::AddButtons(int count, const LcOmToolBarButton *buttons)
{
    if (count <= 0 || !buttons)
        return;
    m_buttons.insert(m_buttons.end(), buttons, buttons + count);
    ShowButtons();
}

int LcOmBasicToolBar::SetButton(int index, const LcOmToolBarButton &button)
{
    if (index < 0 || index >= GetButtonCount())
        return 0;
    m_buttons[size_t(index)] = button;
    ShowButtons();
    return 1;
}

int LcOmBasicToolBar::CommandToIndex(int command) const
{
    // Loaded separators carry command 0, so asking for 0 finds the first of them.
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].idCommand == command)
            return int(i);
    return -1;
}

long LcOmBasicToolBar::OnIdleUpdateCmdUI(unsigned, long)
{
    if (m_idleUpdate)
        m_idleUpdate(this);
    return 0;
}

// Rebuilds the whole bar from the records, so actions found earlier are no longer on it. A control
// placed by ReplaceButton gives way to the plain button again, because the record of that button
// stays. Change the buttons first and place controls afterwards.
void LcOmBasicToolBar::ShowButtons()
{
    clear();
    for (const LcOmToolBarButton &button : m_buttons) {
        if (button.IsSeparator()) {
            addSeparator();
            continue;
        }
        QAction *action = addAction(QString());
        action->setData(button.idCommand);
        // A picture number outside the strip leaves the button without an icon, which also covers
        // a strip that gave no pictures.
        if (button.iBitmap >= 0 && button.iBitmap < GetBitmapCount())
            action->setIcon(QIcon(QPixmap::fromImage(m_pictures[size_t(button.iBitmap)])));
        const unsigned short *text = m_module ? m_module->FindString(unsigned(button.idCommand)) : nullptr;
        if (text) {
            QString tip = QString::fromUtf16(reinterpret_cast<const char16_t *>(text));
            // The string holds the status text, a line break and the tip: "Save the file\nSave"
            // gives the status "Save the file" and the tip "Save". Without a break the whole
            // string serves as both.
            qsizetype line = tip.indexOf(u'\n');
            action->setToolTip(line >= 0 ? tip.mid(line + 1) : tip);
            action->setStatusTip(line >= 0 ? tip.left(line) : tip);
            action->setText(action->toolTip());
        }
        action->setEnabled((button.fsState & LcOmToolBarButton::kStateEnabled) != 0);
        if (button.fsStyle & LcOmToolBarButton::kStyleCheck) {
            action->setCheckable(true);
            action->setChecked((button.fsState & LcOmToolBarButton::kStateChecked) != 0);
        }
        action->setVisible((button.fsState & LcOmToolBarButton::kStateHidden) == 0);
    }
}

// Takes over the control in either case, so after a null result the caller must not touch it. The
// records are left as they are, so indexes and counts still include the replaced button.
QWidget *LcOmBasicToolBar::ReplaceButton(unsigned id, int width, QWidget *control)
{
    QAction *button = nullptr;
    // The search runs to the end, so of several actions with the same command the last is
    // replaced. A separator has no data and reads as 0, so id 0 would match one.
    for (QAction *action : actions())
        if (action->data().toUInt() == id)
            button = action;
    if (!button) {
        delete control;
        return nullptr;
    }
    control->setFixedWidth(width);
    // The button marks the position, so the control goes in before the button is removed. The bar
    // owns the control from here on.
    insertWidget(button, control);
    removeAction(button);
    delete button;
    control->show();
    return control;
}

int LcOmBasicToolBar::CreateBar(QWidget *parent, unsigned controlId, unsigned resourceId)
{
    if (!parent)
        return 0;
    // Changing the parent hides a widget in Qt, so the bar has to be shown again afterwards. If
    // the resource is then refused, the bar still stays a child of the parent.
    setParent(parent);
    setObjectName(QStringLiteral("ToolBar%1").arg(controlId));
    LcOmDesktopResourceModule::SetControlId(this, int(controlId));
    setContentsMargins(0, 2, 1, 2);
    return LoadToolBar(resourceId);
}

QSlider *LcOmBasicToolBar::PlaceSlider(unsigned id, int width, int min, int max, const QString &name)
{
    auto *slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(name);
    slider->setRange(min, max);
    slider->setTickPosition(QSlider::NoTicks);
    slider->setFocusPolicy(Qt::TabFocus);
    // When no button has the command, ReplaceButton has deleted the slider and its null passes
    // through the cast.
    return static_cast<QSlider *>(ReplaceButton(id, width, slider));
}
