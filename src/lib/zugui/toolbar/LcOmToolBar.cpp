// The main frame's dockable toolbar and its saved layout.
#include "toolbar/LcOmToolBar.h"

#include <QMainWindow>

#include "registry/LcUSysRegistry.h"
#include "text/LcOmDesktopResourceModule.h"
#include "toolbar/LcOmControlBarInfo.h"

LcOmToolBar::LcOmToolBar(const LcOmDesktopResourceModule *module, QWidget *parent)
    : LcOmBasicToolBar(module, parent)
{}

int LcOmToolBar::Create(QMainWindow *frame, unsigned resourceId, unsigned controlId, unsigned titleId)
{
    if (!frame)
        return 0;
    m_controlStyle = CalcInitialStyle();
    setParent(frame);
    setObjectName(QStringLiteral("ToolBar%1").arg(controlId));
    LcOmDesktopResourceModule::SetControlId(this, int(controlId));
    setContentsMargins(0, 2, 1, 2);
    if (!LoadToolBar(resourceId & 0xFFFF))
        return 0;
    const unsigned short *title = GetModule() ? GetModule()->FindString(titleId) : nullptr;
    if (title)
        setWindowTitle(QString::fromUtf16(reinterpret_cast<const char16_t *>(title)));
    setAllowedAreas(Qt::AllToolBarAreas);
    frame->addToolBar(Qt::TopToolBarArea, this);
    return 1;
}

void LcOmToolBar::Init()
{
    m_controlStyle |= kAdjustableStyle;
    m_template.SaveState(this);
}

void LcOmToolBar::Validate()
{
    const int maxBitmap = m_template.GetMaxBitmap();
    for (int i = 0; i < GetButtonCount(); ++i) {
        LcOmToolBarButton button;
        GetButton(i, &button);
        if (button.iBitmap <= maxBitmap)
            continue;
        LcOmToolBarButton separator;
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

std::string LcOmToolBar::Section(const QString &prefix, const char *name)
{
    return prefix.toStdString() + " " + (name ? name : "");
}

int LcOmToolBar::Save(const QString &prefix, const char *name,
                      std::vector<LcOmControlBarInfo *> *barInformation)
{
    const std::string section = Section(prefix, name);
    LcOmToolBarState present(this);
    if (present == m_default) {
        std::string key = std::string(LcUSysRegistry::GetUserRoot()) + "\\" + section;
        LcUSysRegistry::RegZapKey(9, key.c_str());
        return 1;
    }
    return present.Write(section.c_str(), this, barInformation);
}

int LcOmToolBar::Load(const QString &prefix, const char *name,
                      std::vector<LcOmControlBarInfo *> *barInformation)
{
    const std::string section = Section(prefix, name);
    int found = 0;
    if (barInformation) {
        auto *info = new LcOmControlBarInfo;
        info->Capture(this);
        found = info->LoadState(section.c_str(), 0);
        info->m_bar = this;
        barInformation->push_back(info);
    }
    LcOmToolBarState state(this);
    state.Read(section.c_str());
    state.RemapBitmaps(m_template);
    state.RestoreState(this);
    return found;
}
