// The resources of a desktop host: readers of its string, menu and toolbar
// files, its bitmap strips and its dialog templates.
#include "text/LcOmDesktopResourceModule.h"

#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <cstdio>
#include <string_view>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "resource/LcUResource.h"

namespace
{

// Shared by every module object: each constructor starts it, each destructor ends it, and refused
// loads are posted under it.
LcUComponent s_component;

// Largest resource, command or control number: resources are numbered in
// 16 bits.
constexpr unsigned long kMaxNumber = 65535;
// Largest button picture a toolbar file may ask for.
constexpr unsigned long kMaxButtonSize = 256;

using Error = LcOmDesktopResourceModule::Error;

// The lines of a text, blank lines and "#" comments skipped.
class Lines
{
public:
    // Holds pointers into the caller's text and copies nothing, so that text must outlive this
    // object and each line view taken from it.
    Lines(const char *text, size_t size) : m_p(text), m_end(text + size) {}

    bool Next(std::string_view *line)
    {
        while (m_p < m_end) {
            const char *start = m_p;
            while (m_p < m_end && *m_p != '\n')
                ++m_p;
            std::string_view l(start, size_t(m_p - start));
            if (m_p < m_end)
                ++m_p;
            // Skipped lines count too, so a number in a message matches what an editor shows for
            // the file.
            ++m_number;
            // Files are opened in binary mode, so the carriage return of a CRLF line end is still
            // there and would spoil comparisons such as the one with "end".
            if (!l.empty() && l.back() == '\r')
                l.remove_suffix(1);
            // Leading blanks go, which allows indented nested entries. Trailing blanks stay,
            // because they may belong to a text; as a result "end " does not close a block.
            size_t first = l.find_first_not_of(" \t");
            if (first == std::string_view::npos || l[first] == '#')
                continue;
            *line = l.substr(first);
            return true;
        }
        return false;
    }
    int Number() const { return m_number; }

private:
    const char *m_p;
    const char *m_end;
    int m_number = 0;
};

// Cuts the first word off line; rest is what follows its single separating blank.
std::string_view Word(std::string_view line, std::string_view *rest)
{
    // Just one blank is dropped, so further blanks remain in rest. For "13017  Arial" the word is
    // "13017" and the text is " Arial" with its blank kept. Between the numbers of a header a
    // doubled blank therefore yields an empty word, which Header reports as a header that ends
    // early.
    size_t end = line.find_first_of(" \t");
    if (end == std::string_view::npos) {
        *rest = std::string_view();
        return line;
    }
    *rest = line.substr(end + 1);
    return line.substr(0, end);
}

// Accepts plain decimal digits up to limit, without sign or blanks and at most ten characters
// long. out is written on success only, so a refused word leaves the caller's value as it was.
bool Number(std::string_view word, unsigned long limit, unsigned long *out)
{
    if (word.empty() || word.size() > 10)
        return false;
    unsigned long value = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + unsigned(c - '0');
    }
    if (value > limit)
        return false;
    *out = value;
    return true;
}

// Resolves the three escapes on the raw bytes and then decodes the result as UTF-8. This cannot
// split a character, since the bytes of a multi-byte UTF-8 character are never a backslash. An
// unknown escape or a lone backslash at the end is kept as written: "a\tb" gets a tab, "a\qb"
// stays unchanged.
QString Text(std::string_view raw)
{
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            char next = raw[i + 1];
            if (next == 't' || next == 'n' || next == '\\') {
                text.push_back(next == 't' ? '\t' : next == 'n' ? '\n' : '\\');
                ++i;
                continue;
            }
        }
        text.push_back(raw[i]);
    }
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Uses the line read last, so it has to be called before the next line is taken.
std::string At(const Lines &lines, const std::string &what)
{
    return "line " + std::to_string(lines.Number()) + ": " + what;
}

// The header "<keyword> <number> <values...>": 0 and the reason when it is
// another block, another resource or not all numbers are there.
Error Header(Lines *lines, const char *keyword, unsigned number, unsigned long *values, int count,
             const unsigned long *limits, std::string *reason)
{
    std::string_view line;
    if (!lines->Next(&line)) {
        *reason = std::string("no ") + keyword + " header";
        return Error::eERR_TRUNCATED;
    }
    std::string_view rest;
    if (Word(line, &rest) != keyword) {
        *reason = At(*lines, std::string("not a ") + keyword + " header");
        return Error::eERR_BAD_LINE;
    }
    // The number is checked before the other values, so a file stored under the wrong number is
    // reported as that, even if the rest of its header is damaged too.
    unsigned long found = 0;
    std::string_view word = Word(rest, &rest);
    if (word.empty()) {
        *reason = At(*lines, "the header ends before its number");
        return Error::eERR_TRUNCATED;
    }
    if (!Number(word, kMaxNumber, &found)) {
        *reason = At(*lines, "the header's number is not a number");
        return Error::eERR_BAD_LINE;
    }
    if (found != number) {
        *reason = At(*lines, "the file holds " + std::string(keyword) + " " + std::to_string(found));
        return Error::eERR_WRONG_NUMBER;
    }
    // values[i] is checked against limits[i], so both arrays need count elements. In "toolbar 128
    // 16 15 3" the loop reads 16, 15 and 3. A failure midway leaves the earlier values filled in;
    // callers look at the returned error before they use them.
    for (int i = 0; i < count; ++i) {
        word = Word(rest, &rest);
        if (word.empty()) {
            *reason = At(*lines, "the header ends early");
            return Error::eERR_TRUNCATED;
        }
        if (!Number(word, limits[i], &values[i])) {
            *reason = At(*lines, "the header's values are not numbers in range");
            return Error::eERR_BAD_LINE;
        }
    }
    // Refuses surplus values such as the 3 in "strings 1 2 3". A single blank at the end of the
    // line passes, because Word has already removed it.
    if (!rest.empty()) {
        *reason = At(*lines, "the header goes on after its values");
        return Error::eERR_BAD_LINE;
    }
    return Error::eERR_NONE;
}

// What follows a block's last entry: nothing but blank lines.
Error Tail(Lines *lines, std::string *reason)
{
    std::string_view line;
    if (lines->Next(&line)) {
        *reason = At(*lines, "text after the block's end");
        return Error::eERR_BAD_LINE;
    }
    return Error::eERR_NONE;
}

// Reads count entries of a block and its "end" through entry(line) (which
// answers eERR_NONE for an entry it took).
template <typename Entry>
Error Block(Lines *lines, unsigned long count, const char *what, std::string *reason, Entry entry)
{
    std::string_view line;
    // Runs count + 1 times, the last round being reserved for "end". With a count of 3 and two
    // entries, "end" arrives at i = 2 and gives "2 buttons where the header says 3". With a count
    // of 2 and three entries, the third one arrives at i = 2 and gives "more than 2".
    for (unsigned long i = 0; i <= count; ++i) {
        if (!lines->Next(&line)) {
            *reason = "the text ends after " + std::to_string(i) + " " + what + " of " +
                      std::to_string(count) + " without \"end\"";
            return Error::eERR_TRUNCATED;
        }
        bool isEnd = line == "end";
        if (isEnd && i == count)
            return Error::eERR_NONE;
        if (isEnd || i == count) {
            *reason = At(*lines, (isEnd ? std::to_string(i) : "more than " + std::to_string(count)) + " " +
                                     what + " where the header says " + std::to_string(count));
            return Error::eERR_MISCOUNTED;
        }
        // entry may take further lines from the same reader, as a popup does for its nested block
        // including that block's "end". The nested lines do not count here, so a popup is one
        // entry of its parent.
        Error error = entry(line);
        if (error != Error::eERR_NONE)
            return error;
    }
    return Error::eERR_NONE;
}

// Reads one level of a menu and calls itself for each popup, all levels sharing one reader. On
// failure out may hold the entries read so far; ParseMenu discards them.
Error MenuEntries(Lines *lines, unsigned long count, int depth,
                  std::vector<LcOmDesktopResourceModule::MenuItem> *out, std::string *reason)
{
    // Checked before any line of the level is read, which bounds the recursion whatever the file
    // says. The menu's own entries are depth 1, so a popup entry found at depth 8 is refused even
    // if it announces no entries.
    if (depth > LcOmDesktopResourceModule::kMaxMenuDepth) {
        *reason =
            At(*lines, "menus nest deeper than " + std::to_string(LcOmDesktopResourceModule::kMaxMenuDepth));
        return Error::eERR_TOO_DEEP;
    }
    return Block(lines, count, "entries", reason, [&](std::string_view line) {
        LcOmDesktopResourceModule::MenuItem item;
        std::string_view rest;
        std::string_view keyword = Word(line, &rest);
        unsigned long value = 0;
        // A separator stands alone on its line; with anything behind it, it falls through to "not
        // a menu entry".
        if (keyword == "separator" && rest.empty()) {
            item.separator = true;
        } else if (keyword == "item" || keyword == "popup") {
            // The number means two things: for "item 57600 &New" it is the command, up to 65535;
            // for "popup 2 &File" it is the count of nested entries, up to kMaxEntries.
            std::string_view word = Word(rest, &rest);
            const unsigned long limit =
                keyword == "item" ? kMaxNumber
                                  : static_cast<unsigned long>(LcOmDesktopResourceModule::kMaxEntries);
            if (!Number(word, limit, &value)) {
                *reason = At(*lines, word.empty() ? "an entry without its number" : "a number out of range");
                return word.empty() ? Error::eERR_TRUNCATED : Error::eERR_BAD_LINE;
            }
            // Has to come after the number was cut off, since rest now holds just the text. An
            // entry without text is accepted and gets an empty one.
            item.text = Text(rest);
            if (keyword == "popup") {
                item.popup = true;
                // Reads the popup's entries up to and including their own "end", so the reader
                // stands on the next entry of this level afterwards. The nested call has already
                // set reason when it fails.
                Error error = MenuEntries(lines, value, depth + 1, &item.items, reason);
                if (error != Error::eERR_NONE)
                    return error;
            } else {
                item.command = unsigned(value);
            }
        } else {
            *reason = At(*lines, "not a menu entry");
            return Error::eERR_BAD_LINE;
        }
        // The popup is appended once its whole subtree is read, and moved so that the subtree is
        // not copied at each level.
        out->push_back(std::move(item));
        return Error::eERR_NONE;
    });
}

} // namespace

// A string that exists but is empty is returned as empty, not replaced by the fallback. The
// characters are read up to the terminating zero and copied into the QString.
QString LcOmDesktopResourceModule::FindText(const LcOmResourceModule *module, unsigned id,
                                            const QString &fallback)
{
    const unsigned short *text = module ? module->FindString(id) : nullptr;
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : fallback;
}

LcOmDesktopResourceModule::LcOmDesktopResourceModule(const char *name, const char *folder)
    : LcOmResourceModule(name, folder)
{
    Initialise();
}

LcOmDesktopResourceModule::~LcOmDesktopResourceModule()
{
    Terminate();
}

// LcUResource is started only when s_component reports a start, and Terminate mirrors this, so the
// two stay paired however many modules exist. The answer is the component's state after the call,
// not whether this call started it.
int LcOmDesktopResourceModule::Initialise()
{
    // The module's texts live in the process's string tables.
    if (s_component.Initialise("LcOmDesktopResourceModule", nullptr))
        LcUResource::Initialise();
    return s_component.IsInitialised();
}

// Answers the state that remains, so a nonzero result means the component is still running and 0
// means it has ended.
int LcOmDesktopResourceModule::Terminate()
{
    if (s_component.Terminate())
        LcUResource::Terminate();
    return s_component.IsInitialised();
}

LcUComponent *LcOmDesktopResourceModule::GetComponent()
{
    return &s_component;
}

LcOmDesktopResourceModule::Error
LcOmDesktopResourceModule::ParseStrings(const char *text, size_t size, unsigned number,
                                        std::vector<std::pair<unsigned, QString>> *out, std::string *reason)
{
    // The three parsers share one course: header, block, then tail, each step run only if the one
    // before succeeded. Results are gathered in a local object and moved to out at the very end,
    // so a damaged file never leaves half a resource behind. A null out just checks the text.
    Lines lines(text, size);
    unsigned long count = 0;
    const unsigned long limits[] = {kMaxEntries};
    Error error = Header(&lines, "strings", number, &count, 1, limits, reason);
    std::vector<std::pair<unsigned, QString>> entries;
    if (error == eERR_NONE)
        error = Block(&lines, count, "strings", reason, [&](std::string_view line) {
            std::string_view rest;
            std::string_view word = Word(line, &rest);
            unsigned long id = 0;
            if (!Number(word, kMaxNumber, &id)) {
                *reason = At(lines, "not a string entry");
                return eERR_BAD_LINE;
            }
            // Entries keep the file's order, and an id that occurs twice is kept twice. A missing
            // text gives an empty string.
            entries.emplace_back(unsigned(id), Text(rest));
            return eERR_NONE;
        });
    if (error == eERR_NONE)
        error = Tail(&lines, reason);
    if (error == eERR_NONE && out)
        *out = std::move(entries);
    return error;
}

LcOmDesktopResourceModule::Error LcOmDesktopResourceModule::ParseMenu(const char *text, size_t size,
                                                                      unsigned number, Menu *out,
                                                                      std::string *reason)
{
    Lines lines(text, size);
    unsigned long count = 0;
    const unsigned long limits[] = {kMaxEntries};
    Error error = Header(&lines, "menu", number, &count, 1, limits, reason);
    Menu menu;
    // Can be set before the header is read, because Header refuses a file that names another
    // number.
    menu.number = number;
    if (error == eERR_NONE)
        error = MenuEntries(&lines, count, 1, &menu.items, reason);
    if (error == eERR_NONE)
        error = Tail(&lines, reason);
    if (error == eERR_NONE && out)
        *out = std::move(menu);
    return error;
}

LcOmDesktopResourceModule::Error LcOmDesktopResourceModule::ParseToolBar(const char *text, size_t size,
                                                                         unsigned number, ToolBar *out,
                                                                         std::string *reason)
{
    Lines lines(text, size);
    // Button width, button height and entry count, in the header's order. The zeros keep the
    // fields below defined when the header is refused; such a bar is never handed out.
    unsigned long values[3] = {};
    const unsigned long limits[] = {kMaxButtonSize, kMaxButtonSize, kMaxEntries};
    Error error = Header(&lines, "toolbar", number, values, 3, limits, reason);
    // Number has an upper limit only, so a zero width or height gets through Header and is caught
    // here.
    if (error == eERR_NONE && (values[0] == 0 || values[1] == 0)) {
        *reason = "buttons of no size";
        error = eERR_BAD_LINE;
    }
    ToolBar bar;
    bar.number = number;
    bar.buttonWidth = int(values[0]);
    bar.buttonHeight = int(values[1]);
    if (error == eERR_NONE)
        error = Block(&lines, values[2], "buttons", reason, [&](std::string_view line) {
            std::string_view rest;
            std::string_view keyword = Word(line, &rest);
            unsigned long command = 0;
            // 0 marks a separator in commands, which is why "button 0" is refused below: it could
            // not be told apart from one.
            if (keyword == "separator" && rest.empty()) {
                bar.commands.push_back(0);
                return eERR_NONE;
            }
            // The whole remainder must be the number, so "button 32771 Open" is no valid entry.
            // Unlike menu items, buttons carry no text.
            if (keyword == "button" && Number(rest, kMaxNumber, &command) && command != 0) {
                bar.commands.push_back(unsigned(command));
                return eERR_NONE;
            }
            *reason = At(lines, keyword == "button" && rest.empty() ? "a button without its command"
                                                                    : "not a toolbar entry");
            return keyword == "button" && rest.empty() ? eERR_TRUNCATED : eERR_BAD_LINE;
        });
    if (error == eERR_NONE)
        error = Tail(&lines, reason);
    if (error == eERR_NONE && out)
        *out = std::move(bar);
    return error;
}

// Loads the file whole, and on failure has already recorded and logged the reason, so the loaders
// just answer 0. A file that is missing, unreadable or too large is eERR_NO_FILE in each case; the
// message tells them apart.
int LcOmDesktopResourceModule::ReadFile(const char *kind, unsigned number, std::string *text) const
{
    std::string path;
    if (!FindFile(kind, number, "txt", &path))
        return Refuse(kind, number, eERR_NO_FILE, "the module has no such file");
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return Refuse(kind, number, eERR_NO_FILE, path + " cannot be read");
    char buffer[4096];
    size_t got = 0;
    text->clear();
    // The size test ends the loop soon after the limit is passed, so a huge file is not read to
    // its end. The text may exceed kMaxFileSize by less than one buffer, which is how the check
    // below notices it; a file of exactly that size is taken.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text->size() <= kMaxFileSize)
        text->append(buffer, got);
    // Asked before fclose, after which the stream may no longer be used. fread gives 0 at the end
    // of the file as well as on an error, and this tells the two apart.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || text->size() > kMaxFileSize)
        return Refuse(kind, number, eERR_NO_FILE, path + (failed ? " cannot be read" : " is too large"));
    return 1;
}

// Answers 0 so that a loader can record, log and fail in one return statement. m_lastError is
// mutable because the loaders are const.
int LcOmDesktopResourceModule::Refuse(const char *kind, unsigned number, Error error,
                                      const std::string &reason) const
{
    m_lastError = error;
    LcUError::Post(LcUError::eWARNING, &s_component, int(error), nullptr, "%s %u of module %s: %s", kind,
                   number, GetName(), reason.c_str());
    return 0;
}

int LcOmDesktopResourceModule::LoadStringTable(unsigned number) const
{
    std::string text;
    if (!ReadFile("strings", number, &text))
        return 0;
    std::string reason;
    std::vector<std::pair<unsigned, QString>> entries;
    Error error = ParseStrings(text.data(), text.size(), number, &entries, &reason);
    if (error != eERR_NONE)
        return Refuse("strings", number, error, reason);
    // Reached only once the whole file has parsed, so a refused table adds no text. The key joins
    // module name and id: a module named "app" stores string 13017 as "app_res_13017". The table's
    // own number is not part of it, so ids share one range across all tables of a module.
    for (const auto &entry : entries) {
        std::string key = std::string(GetName()) + "_res_" + std::to_string(entry.first);
        LcUResource::AddString(key.c_str(), reinterpret_cast<const unsigned short *>(entry.second.utf16()));
    }
    m_lastError = eERR_NONE;
    return 1;
}

int LcOmDesktopResourceModule::LoadMenu(unsigned number, Menu *out) const
{
    std::string text;
    if (!ReadFile("menu", number, &text))
        return 0;
    std::string reason;
    // out goes straight to the parser, which writes it on success only.
    Error error = ParseMenu(text.data(), text.size(), number, out, &reason);
    if (error != eERR_NONE)
        return Refuse("menu", number, error, reason);
    m_lastError = eERR_NONE;
    return 1;
}

int LcOmDesktopResourceModule::LoadToolBar(unsigned number, ToolBar *out) const
{
    std::string text;
    if (!ReadFile("toolbar", number, &text))
        return 0;
    std::string reason;
    Error error = ParseToolBar(text.data(), text.size(), number, out, &reason);
    if (error != eERR_NONE)
        return Refuse("toolbar", number, error, reason);
    m_lastError = eERR_NONE;
    return 1;
}

// Does not go through Refuse, so m_lastError still speaks of the last string, menu or toolbar
// load. out is cleared only after the picture has loaded, so a failure leaves its former images in
// place.
int LcOmDesktopResourceModule::LoadBitmapStrip(unsigned number, int width, std::vector<QImage> *out) const
{
    std::string path;
    if (!out || !FindFile("bitmap", number, "png", &path))
        return 0;
    QImage strip(QString::fromStdString(path), "PNG");
    if (strip.isNull())
        return 0;
    out->clear();
    if (width <= 0 || width >= strip.width()) {
        out->push_back(strip);
        return 1;
    }
    // Takes full pictures from left to right and drops a narrower remainder. A strip 50 pixels
    // wide cut at 16 gives images at 0, 16 and 32; the last 2 columns are left out.
    for (int x = 0; x + width <= strip.width(); x += width)
        out->push_back(strip.copy(x, 0, width, strip.height()));
    return 1;
}

void LcOmDesktopResourceModule::RegisterDialogTemplate(unsigned templateId, DialogTemplate builder)
{
    m_templates[templateId] = std::move(builder);
}

int LcOmDesktopResourceModule::BuildDialog(unsigned templateId, QWidget *dialog) const
{
    auto found = m_templates.find(templateId);
    // Calling an empty std::function would throw, so an id registered with an empty builder counts
    // as having none.
    if (found == m_templates.end() || !found->second || !dialog)
        return 0;
    found->second(dialog);
    return 1;
}

// Stored as a dynamic property, so any QWidget can carry an id without a subclass. ControlId reads
// it under the same name; the two must change together.
void LcOmDesktopResourceModule::SetControlId(QWidget *control, int id)
{
    if (control)
        control->setProperty("controlId", id);
}

// 0 stands for "no id": it is the answer for a null control and for one that was never given an
// id.
int LcOmDesktopResourceModule::ControlId(const QWidget *control)
{
    if (!control)
        return 0;
    QVariant id = control->property("controlId");
    return id.isValid() ? id.toInt() : 0;
}

QWidget *LcOmDesktopResourceModule::FindControl(const QWidget *dialog, int id)
{
    if (!dialog)
        return nullptr;
    // findChildren searches all levels, so controls inside group boxes or other containers are
    // found too. If an id occurs twice, the first in Qt's search order wins. Look for nonzero ids:
    // 0 would match the first child without an id.
    for (QWidget *child : dialog->findChildren<QWidget *>())
        if (ControlId(child) == id)
            return child;
    return nullptr;
}

void LcOmDesktopResourceModule::BuildMenuBar(const Menu &menu, QMenuBar *bar)
{
    if (!bar)
        return;
    for (const MenuItem &item : menu.items) {
        if (item.popup) {
            // The bar creates and owns the sub-menu; BuildMenu fills it and takes care of the
            // deeper levels.
            BuildMenu(item.items, bar->addMenu(item.text));
        } else if (item.separator) {
            bar->addSeparator();
        } else {
            QAction *action = bar->addAction(item.text);
            // The command id travels as the action's data, by which a handler can tell the entries
            // apart without looking at their texts.
            action->setData(item.command);
        }
    }
}

void LcOmDesktopResourceModule::BuildMenu(const std::vector<MenuItem> &items, QMenu *menu)
{
    if (!menu)
        return;
    for (const MenuItem &item : items) {
        // popup is tested first, since a popup has command 0 and would otherwise become an
        // ordinary action. The recursion is as deep as the nesting of items, which ParseMenu has
        // limited to kMaxMenuDepth.
        if (item.popup) {
            BuildMenu(item.items, menu->addMenu(item.text));
        } else if (item.separator) {
            menu->addSeparator();
        } else {
            // A tab parts the text from its shortcut's label.
            const qsizetype tab = item.text.indexOf(u'\t');
            // For "&Open\tCtrl+O" the tab is at index 5: the action's text becomes "&Open" and the
            // rest, "Ctrl+O", is parsed as its key sequence. The shortcut therefore works as a key
            // and is not just a label. Without a tab, the whole text is used and no shortcut is
            // set.
            QAction *action = menu->addAction(tab >= 0 ? item.text.left(tab) : item.text);
            if (tab >= 0)
                action->setShortcut(QKeySequence(item.text.mid(tab + 1)));
            action->setData(item.command);
        }
    }
}
