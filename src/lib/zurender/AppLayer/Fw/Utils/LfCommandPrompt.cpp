/*
 * Loads a command's prompt by its id and cuts it at line feeds into status text and tool tip.
 */
#include "Utils/LfCommandPrompt.h"

#include "Utils/LfStrings.h"

namespace
{
// The longest prompt read, with its terminator.
constexpr int kPromptBytes = 256;

QString Prompt(unsigned id)
{
    // Zero-filled, so a load that writes nothing gives an empty prompt.
    char prompt[kPromptBytes] = {};
    LfAfxLoadString(static_cast<int>(id), prompt, kPromptBytes);
    return QString::fromUtf8(prompt);
}
} // namespace

QString LfCommandStatusText(unsigned id)
{
    return Prompt(id).section('\n', 0, 0);
}

QString LfCommandToolTipText(unsigned id)
{
    const QString prompt = Prompt(id);
    const qsizetype split = prompt.indexOf('\n');
    return split < 0 ? QString() : prompt.mid(split + 1).section('\n', 0, 0);
}
