#pragma once
// The framework's tool-bar resources: for each bar id its buttons in order,
// each a command id or 0 for a separator, and the image of each command.
//
// The button lists live in the data file zurender-fw-toolbars beside the
// libraries (resources/zurender-fw-toolbars of the framework's sources
// describes its lines). It is read on the first need, from the first of
// LfToolBarResourceFolders() that holds it, and bars are made from it the
// way a tool bar is loaded from its resource. A file that is missing or
// refused leaves no bars: every tool-bar load then fails, and the reason is
// written once to the standard error and kept for LfToolBarResourceError.
//
// User-interface thread only, as the bars that read it.
#include <QIcon>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Bar id → buttons, 0 for a separator.
using LfToolBarTable = std::map<unsigned, std::vector<unsigned>>;

// The data file's name.
inline constexpr const char kLfToolBarFile[] = "zurender-fw-toolbars";

// Reads the text of a tool-bar file. Answers an empty text and fills out;
// or the reason the text is refused ("line 4: ..."), leaving out empty.
// Nothing in the text is trusted: any bytes answer one or the other.
std::string LfReadToolBarResources(std::string_view text, LfToolBarTable *out);

// The folders searched for the file, in order: the resource folder the
// module registered (LfSetResourceHandle), the folder of the library that
// holds the framework, and the folder of the kit's library, beside which
// the build and an installation put the file.
std::vector<std::string> LfToolBarResourceFolders();

// Reads the file at path into the process's table: 0; or 0x40000002 when it
// cannot be read or is refused, leaving no bars and keeping the reason.
// Pointers from LfToolBarButtons die with the table this replaces.
unsigned LfLoadToolBarResources(const std::string &path);

// The path read last (empty when no folder held the file) and the reason it
// was not taken (empty when it was). Both load the file on first use.
std::string LfToolBarResourcePath();
std::string LfToolBarResourceError();

// The buttons of bar id, or null for an id that has no resource.
const std::vector<unsigned> *LfToolBarButtons(unsigned id);
// The image of a command's button: a 16 × 16 picture of its own colour.
QIcon LfToolBarIcon(unsigned command);
