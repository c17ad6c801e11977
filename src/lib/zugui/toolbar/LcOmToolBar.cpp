// The main frame's dockable toolbar and its saved layout.
#include "toolbar/LcOmToolBar.h"

#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>

#include "dialog/LcOmWin32LocaleText.h"

#include "profile/LcOmAppProfile.h"
#include "text/LcOmDesktopResourceModule.h"

LcOmToolBar::LcOmToolBar(const LcOmDesktopResourceModule *module, QWidget *parent)
    : LcOmBasicToolBar(module, parent)
{}

int LcOmToolBar::Create(QMainWindow *frame, unsigned resourceId, unsigned controlId, unsigned titleId)
{
    if (!frame)
        return 0;
    // Starts without kAdjustableStyle, so the bar offers no customize menu until Init sets that
    // bit.
    m_controlStyle = CalcInitialStyle();
    // Only the low 16 bits name the resource: 0x1E0A1 loads 0xE0A1.
    if (!CreateBar(frame, controlId, resourceId & 0xFFFF))
        return 0;
    // A missing title string is no failure: the bar is still made and its window title is simply
    // not set here.
    const unsigned short *title = GetModule() ? GetModule()->FindString(titleId) : nullptr;
    if (title)
        setWindowTitle(QString::fromUtf16(reinterpret_cast<const char16_t *>(title)));
    setAllowedAreas(Qt::AllToolBarAreas);
    frame->addToolBar(Qt::TopToolBarArea, this);
    return 1;
}

// Call it after Create, when the bar has its buttons, and before Load, Validate or the customize
// menu, which all work from m_template. With an empty template Load would drop every saved button,
// since RemapBitmaps keeps only commands that the template knows.
void LcOmToolBar::Init()
{
    m_controlStyle |= kAdjustableStyle;
    m_template.SaveState(this);
}

// Replaces buttons in place, so the count and the other indexes hold while the loop runs. With a
// largest template picture of 12, a button with picture 15 becomes a separator, and one with 12
// stays.
void LcOmToolBar::Validate()
{
    const int maxBitmap = m_template.GetMaxBitmap();
    for (int i = 0; i < GetButtonCount(); ++i) {
        LcOmToolBarButton button;
        GetButton(i, &button);
        if (button.iBitmap <= maxBitmap)
            continue;
        LcOmToolBarButton separator;
        // Taking the largest allowed picture lets the separator pass the test above when Validate
        // runs again.
        separator.iBitmap = maxBitmap;
        separator.idCommand = 0;
        separator.fsState = LcOmToolBarButton::kStateEnabled | LcOmToolBarButton::kStateWrap;
        separator.fsStyle = LcOmToolBarButton::kStyleSeparator;
        SetButton(i, separator);
    }
}

void LcOmToolBar::RemoveButton(unsigned commandId)
{
    DeleteButton(CommandToIndex(int(commandId)));
}

// The prefix "Layout" and the name "Main" give "Layout Main". Save and Load must build the same
// text to find each other's data.
std::string LcOmToolBar::Section(const QString &prefix, const char *name)
{
    return prefix.toStdString() + " " + (name ? name : "");
}

int LcOmToolBar::Save(const QString &prefix, const char *name, LcOmControlBarInfoList *barInformation)
{
    const std::string section = Section(prefix, name);
    LcOmToolBarState present(this);
    // The comparison ignores state bytes, so a button that is merely checked or disabled does not
    // make the layout a changed one. In this branch Write is not reached and barInformation stays
    // as it is.
    if (present == m_default)
        return LcOmAppProfile::DeleteSection(section.c_str());
    return present.Write(section.c_str(), this, barInformation);
}

int LcOmToolBar::Load(const QString &prefix, const char *name, LcOmControlBarInfoList *barInformation,
                      const LcOmControlBarInfoList *dockState)
{
    const std::string section = Section(prefix, name);
    int found = 0;
    if (barInformation) {
        auto info = std::make_unique<LcOmControlBarInfo>(LcOmControlBarInfo::FromBar(this));
        if (dockState)
            for (const auto &record : *dockState)
                if (record && record->m_nBarID == info->m_nBarID) {
                    *info = *record;
                    // The copy also brought the other record's bar pointer. It must name this bar,
                    // because LcOmToolBarState::Write finds the list's records of a bar by that
                    // pointer.
                    info->m_pBar = this;
                    break;
                }
        // The result speaks of the docking record alone. The record joins the list even when
        // nothing was found, and without a list the method returns 0 whatever the saved layout
        // holds.
        found = info->LoadState(section.c_str(), 0);
        barInformation->push_back(std::move(info));
    }
    // The state starts as a snapshot of the bar, and Read leaves it untouched when the saved
    // layout is absent or damaged, so the bar then gets its present buttons back. The remap must
    // come before the restore, or old picture indexes would reach the bar.
    LcOmToolBarState state(this);
    state.Read(section.c_str());
    state.RemapBitmaps(m_template);
    state.RestoreState(this);
    return found;
}

QMenu *LcOmToolBar::CreateCustomizeMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    for (int i = 0; i < m_template.GetNumButtons(); ++i) {
        const LcOmToolBarButton *button = m_template.GetButton(i);
        if (button->IsSeparator())
            continue;
        const unsigned command = unsigned(button->idCommand);
        const unsigned short *text = GetModule() ? GetModule()->FindString(command) : nullptr;
        QString name =
            text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString::number(command);
        // Only the part after the first line break is shown: "Open a file\nOpen" is listed as
        // "Open". A text without a break is shown whole, and a command without a text shows its
        // number.
        const qsizetype line = name.indexOf(u'\n');
        QAction *action = menu->addAction(line >= 0 ? name.mid(line + 1) : name);
        action->setData(command);
        action->setCheckable(true);
        action->setChecked(CommandToIndex(int(command)) >= 0);
        // The command is captured by value because the action fires long after this loop has
        // ended.
        connect(action, &QAction::triggered, this, [this, command] { ToggleButton(command); });
    }
    menu->addSeparator();
    const unsigned short *reset = LcOmWin32LocaleText::Find("IDS_WIN32_TOOLBAR_RESET");
    QAction *action = menu->addAction(reset ? QString::fromUtf16(reinterpret_cast<const char16_t *>(reset))
                                            : QStringLiteral("Reset"));
    connect(action, &QAction::triggered, this, [this] {
        // Brings back what SetDefault last stored. If it never ran, the default is empty and the
        // bar ends up without buttons.
        Reset();
        Customized();
    });
    return menu;
}

void LcOmToolBar::ToggleButton(unsigned commandId)
{
    const int present = CommandToIndex(int(commandId));
    if (present >= 0) {
        DeleteButton(present);
        Customized();
        return;
    }
    // A hidden button can only come back from the template. A command that is not there changes
    // nothing and does not run the hook.
    int at = -1;
    for (int i = 0; i < m_template.GetNumButtons(); ++i)
        if (m_template.GetButton(i)->idCommand == int(commandId) && !m_template.GetButton(i)->IsSeparator()) {
            at = i;
            break;
        }
    if (at < 0)
        return;
    // Walks back through the template to the nearest earlier command that the bar shows. With the
    // template A B C D and the bar A D, toggling C passes over B, finds A at index 0 and inserts
    // at 1, which gives A C D. If none is found, the button goes to the front.
    int position = 0;
    for (int i = at - 1; i >= 0; --i) {
        const LcOmToolBarButton *before = m_template.GetButton(i);
        // Separators are passed over: several can share one command id, so they cannot mark a
        // place.
        const int index = before->IsSeparator() ? -1 : CommandToIndex(before->idCommand);
        if (index >= 0) {
            position = index + 1;
            break;
        }
    }
    InsertButton(position, *m_template.GetButton(at));
    Customized();
}

void LcOmToolBar::Customized()
{
    if (m_customized)
        m_customized(this);
}

void LcOmToolBar::contextMenuEvent(QContextMenuEvent *event)
{
    if (!(m_controlStyle & kAdjustableStyle)) {
        LcOmBasicToolBar::contextMenuEvent(event);
        return;
    }
    QMenu *menu = CreateCustomizeMenu(this);
    // popup returns at once, so the menu must outlive this method. It deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}
