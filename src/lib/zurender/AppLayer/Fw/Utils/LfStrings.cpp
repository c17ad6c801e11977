#include "Utils/LfStrings.h"

#include "Utils/LfAppHelpers.h"
#include "limemman.h"
#include "sn_api.h"

#include <QMessageBox>

#include <cstring>

namespace
{
// The commands whose prompts and tips the catalogue holds at id + 8000.
constexpr int kFirstCommand = 1000, kLastCommand = 16000, kTextOffset = 8000;
} // namespace

char *LfNewString(const char *text)
{
    if (!text)
        return nullptr;
    const std::size_t length = std::strlen(text);
    auto *copy = static_cast<char *>(LiAllocate(length + 1));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

int LfAfxLoadString(int id, char *buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    if (id < kFirstCommand || id > kLastCommand)
        return 0;
    // A control showing its own menu gives its own prompts first.
    if (LtStatusMessageHook hook = LfGetStatusMessageHook(); hook && hook(id, buffer, size) == 0) {
        buffer[size - 1] = 0;
        return id;
    }
    buffer[0] = 0;
    const char *text = LiMessageIdGetGString(static_cast<LtNat32>(id + kTextOffset));
    if (!text)
        return 0;
    const std::size_t length = std::min(std::strlen(text), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
    return id;
}

int LfMessageBox(QWidget *window, const char *text, const char *caption, unsigned buttons, int taskModal)
{
    (void)window;
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(caption ? caption : ""),
                    QString::fromUtf8(text ? text : ""), QMessageBox::StandardButtons(buttons));
    if (taskModal & 0xFF)
        box.setWindowModality(Qt::ApplicationModal);
    return box.exec();
}
