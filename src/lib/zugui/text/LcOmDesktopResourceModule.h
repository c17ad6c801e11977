#pragma once
// LcOmDesktopResourceModule: the resources of a desktop host: its string
// tables, menus and toolbars by number, bitmap strips, and dialog templates.
//
// String tables, menus and toolbars are text files of the module's folder
// ("<name>_strings_<n>.txt", "<name>_menu_<n>.txt", "<name>_toolbar_<n>.txt"),
// UTF-8, one entry a line, each block opened by a header that names its
// number and how many entries follow, and closed by "end":
//
//   strings 1 2              toolbar 128 16 15 3      menu 128 1
//   13017 Arial              button 32771             popup 2 &File
//   13108 already exists.    separator                item 57600 &New
//   end                      button 32772             separator
//                            end                      end
//                                                     end
//
// Texts run to the end of the line; "\t", "\n" and "\\" stand for a tab, a
// line break and a backslash. A file that is cut short, whose counts do not
// match its entries, whose menus nest deeper than kMaxMenuDepth, or that
// names another number than the one asked for is refused whole: the reader
// answers 0, keeps the reason (GetLastError) and logs a warning that names
// the resource, for example "toolbar 128: 2 buttons where the header says 3".
// Bitmaps are PNG strips ("<name>_bitmap_<n>.png"), cut into images of the
// toolbar's button width; cursors are the base module's PNG files.
// Dialog templates are built in code: a host registers a builder per
// template id, and each control the builder makes carries its numeric id
// (ControlId), so dialogs find their controls by the ids they are written
// against.

#include <QImage>
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "text/LcOmResourceModule.h"

class LcUComponent;
class QMenu;
class QMenuBar;
class QWidget;

class LcOmDesktopResourceModule : public LcOmResourceModule
{
public:
    enum Error
    {
        eERR_NONE = 0,
        eERR_NO_FILE,     // the module has no such file, or it cannot be read
        eERR_TRUNCATED,   // the text ends inside a block, or a line is cut short
        eERR_MISCOUNTED,  // a block holds more or fewer entries than its header says
        eERR_TOO_DEEP,    // menus nest deeper than kMaxMenuDepth
        eERR_BAD_LINE,    // a line that is no entry of its block
        eERR_WRONG_NUMBER // the header names another resource
    };

    // Nesting of menus that a menu file may use (menu bar, popups, sub-menus).
    static constexpr int kMaxMenuDepth = 8;
    // Entries of one block; more is no resource of ours but a damaged file.
    static constexpr int kMaxEntries = 4096;
    // Longest file the readers take.
    static constexpr size_t kMaxFileSize = 1 << 20;

    // The module's string of that id; the fallback without a module or
    // when it holds no such string.
    static QString FindText(const LcOmResourceModule *module, unsigned id,
                            const QString &fallback = QString());

    struct MenuItem
    {
        unsigned command = 0; // 0 for separators and popups
        bool separator = false;
        QString text;                // the item's or the popup's text
        std::vector<MenuItem> items; // a popup's entries
        bool popup = false;
    };
    struct Menu
    {
        unsigned number = 0;
        std::vector<MenuItem> items;
    };
    struct ToolBar
    {
        unsigned number = 0;
        int buttonWidth = 0;
        int buttonHeight = 0;
        std::vector<unsigned> commands; // 0 for a separator
    };

    using DialogTemplate = std::function<void(QWidget *dialog)>;

    // Starts the component for the module's life (its refusals are posted
    // under it).
    explicit LcOmDesktopResourceModule(const char *name, const char *folder = nullptr);
    ~LcOmDesktopResourceModule();
    LcOmDesktopResourceModule(const LcOmDesktopResourceModule &) = delete;
    LcOmDesktopResourceModule &operator=(const LcOmDesktopResourceModule &) = delete;

    static int Initialise();
    static int Terminate();
    static LcUComponent *GetComponent();

    // Reads string table n and adds its texts to the process's string tables,
    // where FindString finds them. 1 on success; 0 adds nothing.
    int LoadStringTable(unsigned number) const;
    // Reads menu or toolbar n into out; 0 leaves out unchanged.
    int LoadMenu(unsigned number, Menu *out) const;
    int LoadToolBar(unsigned number, ToolBar *out) const;
    // Bitmap strip n cut into images width pixels wide (the whole strip when
    // width is 0 or larger); 0 when the module has no such PNG.
    int LoadBitmapStrip(unsigned number, int width, std::vector<QImage> *out) const;

    // The readers over a text in memory, as the loaders use them; what stands
    // in the module's own string tables is returned as (number, text) pairs.
    // Each answers eERR_NONE or the reason, and on failure fills reason with
    // the text logged (without the resource's name).
    static Error ParseStrings(const char *text, size_t size, unsigned number,
                              std::vector<std::pair<unsigned, QString>> *out, std::string *reason);
    static Error ParseMenu(const char *text, size_t size, unsigned number, Menu *out, std::string *reason);
    static Error ParseToolBar(const char *text, size_t size, unsigned number, ToolBar *out,
                              std::string *reason);

    // Fills a menu bar (or a menu) with a menu resource's entries: popups
    // become sub-menus, items actions carrying their command id as data, in
    // the resource's order, after what the menu holds already. Later changes
    // insert and remove entries by position, as on any Qt menu.
    static void BuildMenuBar(const Menu &menu, QMenuBar *bar);
    static void BuildMenu(const std::vector<MenuItem> &items, QMenu *menu);

    // The reason the last load failed (eERR_NONE after a success).
    Error GetLastError() const { return m_lastError; }

    // Dialog templates: the builder registered for an id replaces an earlier
    // one. BuildDialog answers 0 when no builder is registered.
    void RegisterDialogTemplate(unsigned templateId, DialogTemplate builder);
    int BuildDialog(unsigned templateId, QWidget *dialog) const;

    // The numeric id a template gives a control, and the control of a dialog
    // with that id (null when none).
    static void SetControlId(QWidget *control, int id);
    static int ControlId(const QWidget *control);
    static QWidget *FindControl(const QWidget *dialog, int id);

private:
    int ReadFile(const char *kind, unsigned number, std::string *text) const;
    int Refuse(const char *kind, unsigned number, Error error, const std::string &reason) const;

    // Kept by the loaders, which change nothing else of the module.
    mutable Error m_lastError = eERR_NONE;
    std::map<unsigned, DialogTemplate> m_templates;
};
