// The cursor table of a viewer window, loaded from a resource module.
#include "text/LcOmWin32Cursor.h"

#include <QImage>
#include <QPixmap>

#include <string>

#include "text/LcOmResourceModule.h"

QCursor LcOmWin32Cursor::LoadCursor(const LcOmResourceModule *module, unsigned resource)
{
    std::string path;
    // Resource 0 marks a table entry without an image, so it goes to the arrow without asking the
    // module.
    if (!module || resource == 0 || !module->FindFile("cursor", resource, "png", &path))
        return QCursor(Qt::ArrowCursor);
    QImage image;
    if (!image.load(QString::fromStdString(path), "PNG") || image.isNull())
        return QCursor(Qt::ArrowCursor);
    // A hot spot outside the image (or none) falls back to Qt's choice, the
    // centre.
    bool okX = false, okY = false;
    int x = image.text("HotSpotX").toInt(&okX);
    int y = image.text("HotSpotY").toInt(&okY);
    // The last valid hot spot is width - 1 by height - 1, so a 32-pixel image takes 0 to 31. One
    // bad coordinate discards both.
    if (!okX || !okY || x < 0 || y < 0 || x >= image.width() || y >= image.height())
        x = y = -1;
    return QCursor(QPixmap::fromImage(image), x, y);
}

void LcOmWin32Cursor::LoadCursors(const LcOmResourceModule *module)
{
    for (int i = 0; i < kNumCursors; ++i) {
        // This pass covers entry 0 as well, while the loading pass starts at 1. That is why entry
        // 0 stays unloaded and GetCursor gives null for it.
        m_cursors[i] = QCursor();
        m_loaded[i] = false;
    }
    for (int i = 1; i < kNumCursors; ++i) {
        m_cursors[i] = i == LcOpInputEnum::eCURSOR_ARROW ? QCursor(Qt::ArrowCursor)
                                                         : LoadCursor(module, kCursorResource[i]);
        m_loaded[i] = true;
    }
}

const QCursor *LcOmWin32Cursor::GetCursor(LcOpInputEnum::Cursor cursor) const
{
    int i = int(cursor);
    // The range is tested before m_loaded is indexed. The pointer given back refers to this
    // table's own entry, so a later LoadCursors changes the cursor behind it.
    if (i < 0 || i >= kNumCursors || !m_loaded[i])
        return nullptr;
    return &m_cursors[i];
}
