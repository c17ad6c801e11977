// Feeds arbitrary text to the viewer's readers of outside text: the window
// placement value of the settings store, the command line and the
// localised one-argument formats. None may crash, read past its input or
// accept a placement that does not read back as itself.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "LcAmCommandLineInfo.h"
#include "LcAmText.h"
#include "LcAmWindowPlacement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);

    LcAmWindowPlacement placement;
    if (placement.Parse(text)) {
        // What parses is exactly what formatting gives back.
        LcAmWindowPlacement again;
        if (!again.Parse(placement.Format()) || again.Format() != placement.Format())
            std::abort();
    }

    // Parameters separated by NUL bytes.
    std::vector<std::string> parameters;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\0') {
            parameters.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    LcAmCommandLineInfo info;
    info.Parse(parameters);

    const QString format = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QString result = LcAmFormatOneText(format, QStringLiteral("4.3.24810"));
    if (result.isEmpty())
        std::abort();
    return 0;
}
