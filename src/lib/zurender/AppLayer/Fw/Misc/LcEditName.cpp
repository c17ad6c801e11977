// The edit field of a name control.
#include "Misc/LcEditName.h"

#include "Api/LcApplication.h"
#include "Api/LfRouting.h"
#include "Utils/LfEntityHelpers.h"
#include "Utils/LfVirtualKey.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <QKeyEvent>

#include <limits>

LcEditName::LcEditName(QWidget *parent) : QLineEdit(parent)
{
    // A name read from a document shows whole, however long; what is
    // written back is cut.
    setMaxLength(std::numeric_limits<int>::max());
}

QString LcEditName::Cut(const QString &text, int max)
{
    // The limit counts code points while units counts UTF-16 units: with max 2, an "a", a
    // surrogate pair and a "b" take units to 1, then 3, so both halves of the pair are kept and
    // the "b" goes.
    int units = 0, characters = 0;
    while (units < text.size() && characters < max) {
        // A pair of surrogates is one character.
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
        ++characters;
    }
    return text.left(units);
}

void LcEditName::ShowText(const QString &text)
{
    // Commit returns at once while this is set, so a slot run by setText's signals cannot write
    // the shown text back.
    m_updating = 1;
    setText(text);
    setCursorPosition(0);
    m_updating = 0;
}

void LcEditName::ShowName()
{
    ShowText(m_entity ? QString::fromStdString(LfEntityName(m_entity)) : QString());
}

int LcEditName::Commit()
{
    if (m_updating || !m_entity)
        return 1;
    const QString name = Cut(text(), kMaxName);
    const QByteArray utf8 = name.toUtf8();
    if (utf8.toStdString() == LfEntityName(m_entity))
        return 1;
    const LtData value = RlDataText(utf8.constData());
    // A result with bit 0x2 set counts as not written: the typed text stays in the field and the
    // application is not told.
    if (LiEntitySetVariable(m_entity, 0x8001, &value) & 2)
        return 1;
    // Cut only drops text from the end, so differing lengths mean the name was shortened; the
    // field then shows what was written.
    if (name.size() != text().size())
        ShowText(name);
    if (LcApplication *app = LfApp())
        app->EntityChanged(m_entity, 2);
    return 0;
}

void LcEditName::Report(unsigned message, long value)
{
    if (parentWidget())
        LfSendGenMsgToParent(this, LcFwId::LFM_UpdateMessage, reinterpret_cast<void *>(uintptr_t{message}),
                             reinterpret_cast<void *>(static_cast<intptr_t>(value)), nullptr, 0);
}

void LcEditName::keyPressEvent(QKeyEvent *event)
{
    // The name is written before QLineEdit handles the key, so slots on its returnPressed signal
    // run after the write.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        Commit();
    QLineEdit::keyPressEvent(event);
}

void LcEditName::keyReleaseEvent(QKeyEvent *event)
{
    Report(0x101, LfVirtualKey(*event));
    QLineEdit::keyReleaseEvent(event);
}

void LcEditName::mouseReleaseEvent(QMouseEvent *event)
{
    Report(0x202, 0);
    QLineEdit::mouseReleaseEvent(event);
}

void LcEditName::focusOutEvent(QFocusEvent *event)
{
    Commit();
    QLineEdit::focusOutEvent(event);
}
