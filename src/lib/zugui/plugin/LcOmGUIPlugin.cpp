/*
 * Turns help requests into local HTML pages opened in a browser, and keeps the start-up state of
 * the interface plug-in classes. InvokeHelp and InvokeWinHelp translate their own numbering into a
 * viewer command and pass it to InvokeHtmlHelp, which finds the page, has ShowPage open it and
 * reports a failure in a message box. The override and the URL opener are process-wide, so a
 * change to either affects the requests that follow. LcOmDockBarPlugin's Initialise and Terminate
 * lead into those of LcOmGUIPlugin, which lead into the kernel plug-in class and the resources.
 */
#include "plugin/LcOmGUIPlugin.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QTextStream>
#include <QUrl>
#include <utility>

#include "app/LcOmMessageBox.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "plugindb/LcOpDB.h"
#include "resource/LcUResource.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The dock-bar class starts LcOmGUIPlugin from inside its own Initialise, so the two layers are
// tracked by separate components.
LcUComponent s_gui_component;
LcUComponent s_dock_component;

// The help override: while the flag is set every request shows the
// override file's topic id.
struct HelpOverride
{
    QString m_file;
    int m_id = 0;
    int m_flag = 0;
};

// A function-local static is built on first use, so a call made during static initialisation still
// finds a complete object.
HelpOverride &Override()
{
    static HelpOverride s_override;
    return s_override;
}

// Empty until SetUrlOpener stores a function; ShowPage takes an empty one as "use the desktop's
// browser".
LcOmGUIPlugin::UrlOpener &Opener()
{
    static LcOmGUIPlugin::UrlOpener s_opener;
    return s_opener;
}

// The text must be zero-terminated UTF-16; null becomes an empty string, which InvokeHtmlHelp
// later treats as a missing file.
QString Text(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

// The standard command id of help on using help.
constexpr int kHelpUsingHelp = 57668;
// The old-style help commands.
enum : unsigned
{
    eWIN_CONTEXT = 1,
    eWIN_INDEX = 3,
    eWIN_HELP_ON_HELP = 4,
    eWIN_CONTEXT_POPUP = 8,
    eWIN_CONTEXT_MENU = 10,
    eWIN_FINDER = 11
};

void ShowError(const QString &text)
{
    LcOmMessageBox::Show(text, LcUError::eMB_OK | LcUError::eMB_ICONERROR);
}

// The help map beside the page: key → page path, relative keys resolved
// against the page's folder. An unreadable map is an empty one.
QMap<QString, QString> ReadMap(const QFileInfo &page)
{
    QMap<QString, QString> map;
    // completeBaseName drops only the last suffix: "guide.v2.html" is paired with "guide.v2.map".
    QFile file(page.absolutePath() + "/" + page.completeBaseName() + ".map");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return map;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        const int space = line.indexOf(' ');
        // The line is already trimmed, so a missing space means a key without a page. A tab does
        // not count as the separator.
        if (line.isEmpty() || line.startsWith('#') || space <= 0)
            continue;
        QString key = line.left(space);
        const QString target = line.mid(space + 1).trimmed();
        if (target.isEmpty())
            continue;
        bool number = false;
        // Base 0 accepts decimal, 0x-hex and octal with a leading 0. Numbers are stored again in
        // decimal because ShowPage looks them up that way: "0x10064" becomes "65636". Words such
        // as "contents" stay as they are.
        const unsigned long id = key.toULong(&number, 0);
        if (number)
            key = QString::number(id);
        // A repeated key replaces the earlier one, so the last line in the map wins.
        map.insert(key, page.absolutePath() + "/" + target);
    }
    return map;
}

// What the viewer says went wrong, empty when the page was shown.
QString ShowPage(const QFileInfo &page, unsigned command, unsigned long data)
{
    const QMap<QString, QString> map = ReadMap(page);
    QString target = page.absoluteFilePath();
    QString fragment;
    switch (command) {
    case LcOmGUIPlugin::eHELP_HELP_CONTEXT: {
        // A context id has no fallback: without a map entry the request fails, while contents and
        // index fall back to the help page itself.
        const auto found = map.find(QString::number(data));
        if (found == map.end())
            return "The topic is not in the help map.";
        target = found.value();
        break;
    }
    case LcOmGUIPlugin::eHELP_DISPLAY_TOC:
        target = map.value("contents", target);
        break;
    case LcOmGUIPlugin::eHELP_DISPLAY_INDEX:
        target = map.value("index", target);
        break;
    default:
        break;
    }
    // A page may name an anchor: "page.html#part".
    const int hash = target.indexOf('#');
    // The anchor is cut off before the existence test, since the file on disk is named without it.
    if (hash >= 0) {
        fragment = target.mid(hash + 1);
        target = target.left(hash);
    }
    if (!QFileInfo::exists(target))
        return "The help page " + QFileInfo(target).fileName() + " is missing.";
    // fromLocalFile takes '#' as part of the file name and would encode it, so the fragment is set
    // separately.
    QUrl url = QUrl::fromLocalFile(target);
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    const bool opened = Opener() ? Opener()(url) : QDesktopServices::openUrl(url);
    return opened ? QString() : "The help viewer could not be started.";
}

} // namespace

// ---------------------------------------------------------------------------

LcOmGUIPlugin::LcOmGUIPlugin(GUIType type, unsigned capabilityBits, const char *name, int version)
    : LcOpPlugin(ePLUGIN_GUI, capabilityBits, name, version), m_gui_type(type)
{}

LcOmGUIPlugin::~LcOmGUIPlugin() = default;

int LcOmGUIPlugin::WinHelp(unsigned long, unsigned)
{
    return 0;
}

int LcOmGUIPlugin::IsType(const LcOpPlugin *plugin, GUIType type)
{
    if (!plugin || plugin->GetType() != ePLUGIN_GUI)
        return 0;
    // The plug-in type is only a stored number; the cast confirms that the object really has a GUI
    // type to read.
    const auto *gui = dynamic_cast<const LcOmGUIPlugin *>(plugin);
    return gui && gui->GetGUIType() == type;
}

int LcOmGUIPlugin::Initialise()
{
    // The layers below are started only when the component reports that this call has to do it.
    // The return value is the resulting state, not the outcome of this one call.
    if (s_gui_component.Initialise("LcOmGUIPlugin", nullptr)) {
        LcOpPlugin::Initialise();
        LcUResource::Initialise();
    }
    return s_gui_component.IsInitialised();
}

int LcOmGUIPlugin::Terminate()
{
    // The layers stop in the reverse order of Initialise, and only when the component says so.
    if (s_gui_component.Terminate()) {
        LcUResource::Terminate();
        LcOpPlugin::Terminate();
    }
    return s_gui_component.IsInitialised();
}

int LcOmGUIPlugin::IsInitialised()
{
    return s_gui_component.IsInitialised();
}

void LcOmGUIPlugin::OverrideHelp(const unsigned short *file, int id)
{
    // Overrides do not nest: a second call replaces the first, and one UndoOverrideHelp clears
    // whatever is set.
    Override() = HelpOverride{Text(file), id, 1};
}

void LcOmGUIPlugin::UndoOverrideHelp()
{
    Override() = HelpOverride{};
}

void LcOmGUIPlugin::InvokeHelp(const unsigned short *file, int type)
{
    // The negative types choose a view of the file and ignore the override's id; InvokeHtmlHelp
    // still swaps in the override's file for them.
    switch (type) {
    case -4:
        InvokeHtmlHelp(file, eHELP_DISPLAY_TOC, 0);
        break;
    case -3:
        InvokeHtmlHelp(file, eHELP_DISPLAY_INDEX, 0);
        break;
    case -2:
        InvokeHtmlHelp(file, eHELP_DISPLAY_TOPIC, 0);
        break;
    case -1:
        break;
    default: {
        // Command 57668 becomes context id 65536 + 57668 = 123204; an override with id 100 becomes
        // 131072 + 100 = 131172, in the dialog range.
        const int id = Override().m_flag ? Override().m_id + kDialogHelpBase : type + kCommandHelpBase;
        InvokeHtmlHelp(file, eHELP_HELP_CONTEXT, static_cast<unsigned long>(id));
        break;
    }
    }
}

void LcOmGUIPlugin::InvokeWinHelp(const unsigned short *file, unsigned long data, unsigned command)
{
    // Replacing the data matters for the context commands alone: help on help uses a fixed id, and
    // the other views do not look it up in the map.
    if (Override().m_flag)
        data = static_cast<unsigned long>(Override().m_id + kDialogHelpBase);
    switch (command) {
    case eWIN_CONTEXT:
    case eWIN_CONTEXT_POPUP:
    case eWIN_CONTEXT_MENU:
        InvokeHtmlHelp(file, eHELP_HELP_CONTEXT, data);
        break;
    case eWIN_INDEX:
        InvokeHtmlHelp(file, eHELP_DISPLAY_INDEX, data);
        break;
    case eWIN_HELP_ON_HELP:
        InvokeHtmlHelp(file, eHELP_HELP_CONTEXT, kCommandHelpBase + kHelpUsingHelp);
        break;
    case eWIN_FINDER:
        InvokeHtmlHelp(file, eHELP_DISPLAY_TOC, data);
        break;
    default:
        InvokeHtmlHelp(file, eHELP_DISPLAY_TOPIC, data);
        break;
    }
}

void LcOmGUIPlugin::InvokeHtmlHelp(const unsigned short *file, unsigned command, unsigned long data)
{
    QString name = Override().m_flag ? Override().m_file : Text(file);
    // The extension goes; the localised page is looked for beside it.
    const QFileInfo given(name);
    // The suffix and its dot go: "help/guide.chm" becomes "help/guide", to which the lookup adds
    // ".html".
    if (!given.suffix().isEmpty())
        name.chop(given.suffix().size() + 1);
    LcUWideStringBuffer found;
    const LcUWideString base(reinterpret_cast<const unsigned short *>(name.utf16()));
    if (name.isEmpty() || !LcUResource::FindResourceFile(
                              base.GetString(), reinterpret_cast<const unsigned short *>(u".html"), &found)) {
        ShowError("The help file has not been installed. Help is not available.");
        return;
    }
    // Ids from 0x10001 to 0x3FFFF pass; others are dropped without a message, so an InvokeHelp
    // type of 0 shows nothing when no override is set. The test follows the file lookup, so a file
    // that is not found is reported whatever the id.
    if (command == eHELP_HELP_CONTEXT && !(data > kCommandHelpBase && data < 0x40000))
        return;
    const QFileInfo page(Text(found.GetString()));
    const QString failure = ShowPage(page, command, data);
    if (failure.isEmpty())
        return;
    QString text;
    if (command == eHELP_HELP_CONTEXT) {
        const char *kind = "???";
        // The upper half of the id tells its range and the lower half the original number: 123204
        // is 0x1E144, shown as "(ID,57668)". The range test above lets only 1, 2 and 3 through to
        // here.
        switch (data >> 16) {
        case 1:
            kind = "ID";
            break;
        case 2:
            kind = "IDD";
            break;
        case 3:
            kind = "IDP";
            break;
        default:
            break;
        }
        text = QString::asprintf("%s (%s,%d) : %s", qUtf8Printable(page.fileName()), kind,
                                 static_cast<int>(data & 0xFFFF), qUtf8Printable(failure));
    } else {
        // Other commands have no id range, so the message gives the raw command and data, "(1,0)"
        // for a contents request from InvokeHelp.
        text = QString::asprintf("%s (%d,%d) : %s", qUtf8Printable(page.fileName()),
                                 static_cast<int>(command), static_cast<int>(data), qUtf8Printable(failure));
    }
    ShowError(text);
}

void LcOmGUIPlugin::SetUrlOpener(UrlOpener opener)
{
    Opener() = std::move(opener);
}

// ---------------------------------------------------------------------------

LcOmWatcherPlugin::~LcOmWatcherPlugin() = default;

void LcOmWatcherPlugin::StartAll(LcOpState *state)
{
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
        // IsType also turns away null entries. The cast relies on the watcher GUI type being set
        // only on LcOmWatcherPlugin objects.
        if (IsType(plugin, eGUI_WATCHER))
            static_cast<LcOmWatcherPlugin *>(plugin)->StartWatcher(state);
    }
}

LcOmDockBarPlugin::~LcOmDockBarPlugin() = default;

int LcOmDockBarPlugin::HelpMenu()
{
    return 0;
}

int LcOmDockBarPlugin::Initialise()
{
    // LcOmGUIPlugin is started once per start of this component, so the matching Terminate
    // releases it just once.
    if (s_dock_component.Initialise("LcOmDockBarPlugin", nullptr))
        LcOmGUIPlugin::Initialise();
    return s_dock_component.IsInitialised();
}

int LcOmDockBarPlugin::Terminate()
{
    if (s_dock_component.Terminate())
        LcOmGUIPlugin::Terminate();
    return s_dock_component.IsInitialised();
}

int LcOmDockBarPlugin::IsInitialised()
{
    return s_dock_component.IsInitialised();
}
