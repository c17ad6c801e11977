#include "Misc/LfToolBarResource.h"

#include "Api/LcFwTypes.h"
#include "Utils/LcResourceScope.h"
#include "lisystem.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <set>

namespace
{
// The file is a few hundred bytes; anything far larger is not one, and is
// refused before it is read into memory.
constexpr std::uintmax_t kMaxFileBytes = 1u << 20;
// Bar and command ids are 16-bit resource numbers; 0 marks a separator.
constexpr unsigned long kMaxId = 65535;

struct Loaded
{
    bool tried = false;
    std::string path;
    std::string error;
    LfToolBarTable table;
};

Loaded &State()
{
    static Loaded loaded;
    return loaded;
}

std::string LineText(std::size_t line, const std::string &what)
{
    return "line " + std::to_string(line) + ": " + what;
}

// A decimal id from 1 to kMaxId, or 0 for anything else (signs, letters,
// overlong digit runs, an empty token).
unsigned ParseId(std::string_view token)
{
    if (token.empty() || token.size() > 5)
        return 0;
    unsigned long value = 0;
    for (const char c : token) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value <= kMaxId ? static_cast<unsigned>(value) : 0;
}

// The blank-separated tokens of one line.
std::vector<std::string_view> Tokens(std::string_view line)
{
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t')
            ++at;
        if (at > start)
            tokens.push_back(line.substr(start, at - start));
    }
    return tokens;
}

// The folder of the shared object that holds address, or empty.
std::string FolderOf(const void *address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    const std::filesystem::path file = std::filesystem::weakly_canonical(info.dli_fname);
    return file.parent_path().string();
}

void LoadOnce()
{
    Loaded &state = State();
    if (state.tried)
        return;
    std::error_code failed;
    for (const std::string &folder : LfToolBarResourceFolders()) {
        const std::filesystem::path path = std::filesystem::path(folder) / kLfToolBarFile;
        if (std::filesystem::is_regular_file(path, failed)) {
            LfLoadToolBarResources(path.string());
            return;
        }
    }
    state.tried = true;
    state.path.clear();
    state.table.clear();
    state.error = std::string("no folder holds ") + kLfToolBarFile;
    std::fprintf(stderr, "Tool bars: %s; no tool bar can be made\n", state.error.c_str());
}
} // namespace

std::string LfReadToolBarResources(std::string_view text, LfToolBarTable *out)
{
    out->clear();
    LfToolBarTable bars;
    std::map<unsigned, std::size_t> firstLine;
    bool header = false, ended = false;
    std::size_t number = 0, at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::vector<std::string_view> tokens = Tokens(line);
        if (tokens.empty() || tokens.front().front() == '#')
            continue;
        if (ended)
            return LineText(number, "text after the end line");
        if (!header) {
            if (tokens.size() != 2 || tokens[0] != "toolbars")
                return LineText(number, "the file does not start with \"toolbars 1\"");
            if (tokens[1] != "1")
                return LineText(number, "only version 1 of the tool-bar file is read");
            header = true;
            continue;
        }
        if (tokens[0] == "end") {
            if (tokens.size() != 1)
                return LineText(number, "the end line holds more than \"end\"");
            if (bars.empty())
                return LineText(number, "the end line comes before any bar");
            ended = true;
            continue;
        }
        const unsigned id = ParseId(tokens[0]);
        if (id == 0)
            return LineText(number, "the bar id is not a number from 1 to 65535");
        if (const auto seen = firstLine.find(id); seen != firstLine.end())
            return LineText(number, "bar " + std::to_string(id) + " is given twice (first on line " +
                                        std::to_string(seen->second) + ")");
        if (tokens.size() == 1)
            return LineText(number, "bar " + std::to_string(id) + " has no buttons");
        std::vector<unsigned> buttons;
        std::set<unsigned> commands;
        for (std::size_t i = 1; i < tokens.size(); ++i) {
            if (tokens[i] == "-") {
                buttons.push_back(0);
                continue;
            }
            const unsigned command = ParseId(tokens[i]);
            if (command == 0)
                return LineText(number, "button " + std::to_string(i) + " of bar " + std::to_string(id) +
                                            " is neither a command id from 1 to 65535 nor \"-\"");
            if (!commands.insert(command).second)
                return LineText(number, "bar " + std::to_string(id) + " holds command " +
                                            std::to_string(command) + " twice");
            buttons.push_back(command);
        }
        firstLine.emplace(id, number);
        bars.emplace(id, std::move(buttons));
    }
    if (!header)
        return "the file ends before its \"toolbars 1\" line";
    if (!ended)
        return "the file ends before its end line";
    *out = std::move(bars);
    return {};
}

std::vector<std::string> LfToolBarResourceFolders()
{
    std::vector<std::string> folders;
    if (const char *registered = LfGetResourceHandle(); registered && *registered)
        folders.emplace_back(registered);
    for (const void *address :
         {reinterpret_cast<const void *>(&LfToolBarButtons), reinterpret_cast<const void *>(&LiControlSet)}) {
        std::string folder = FolderOf(address);
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    return folders;
}

unsigned LfLoadToolBarResources(const std::string &path)
{
    Loaded &state = State();
    state.tried = true;
    state.path = path;
    state.table.clear();
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(path, failed);
    if (failed)
        state.error = "cannot be read";
    else if (size > kMaxFileBytes)
        state.error = "is larger than 1 MiB";
    else {
        std::ifstream in(path, std::ios::binary);
        std::string text(static_cast<std::size_t>(size), '\0');
        if (!in.read(text.data(), static_cast<std::streamsize>(text.size())) || in.peek() != EOF)
            state.error = "cannot be read";
        else
            state.error = LfReadToolBarResources(text, &state.table);
    }
    if (state.error.empty())
        return LcFw::kOk;
    std::fprintf(stderr, "Tool bars: %s: %s; no tool bar can be made\n", path.c_str(), state.error.c_str());
    return LcFw::kFailed;
}

std::string LfToolBarResourcePath()
{
    LoadOnce();
    return State().path;
}

std::string LfToolBarResourceError()
{
    LoadOnce();
    return State().error;
}

const std::vector<unsigned> *LfToolBarButtons(unsigned id)
{
    LoadOnce();
    const LfToolBarTable &table = State().table;
    const auto found = table.find(id);
    return found == table.end() ? nullptr : &found->second;
}

QIcon LfToolBarIcon(unsigned command)
{
    QPixmap picture(16, 16);
    // A colour of the command's own, and a frame, so neighbouring buttons
    // differ in a picture.
    const int hue = static_cast<int>((command * 47u) % 360u);
    picture.fill(QColor::fromHsv(hue, 200, 220));
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.drawRect(2, 2, 11, 11);
    return QIcon(picture);
}
