// The clipboard entity set, cut and copy, and reading entity data back.
#include "OLE/LfOleDataSource.h"

#include "Api/LcApplication.h"
#include "OLE/LcOleMimeData.h"
#include "OLE/LcOleMoveServer.h"
#include "Utils/LfEntityHelpers.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>

#include <map>
#include <vector>

namespace
{
// The kit variable of a reference entity's target, and of a name.
constexpr LtNat32 kTargetVariable = 4, kNameVariable = 0x8001;
// Notices: nothing to paste, an entity left out of the data.
constexpr unsigned kNoticeNothingToPaste = 8003, kNoticeEntityGone = 8153;
// The window key the data carries when the set came from a cut.
constexpr uint32_t kCutWindowKey = 1;

struct ClipboardState
{
    _LtEntityRef *set = nullptr;
    int cut = 0;
    int releasing = 0;
    // The data object we last put on the clipboard; the clipboard owns
    // and may delete it.
    QPointer<QMimeData> ours;
    QPointer<QObject> watcher;
    std::map<int, std::function<void()>> listeners;
    int nextListener = 1;
};

ClipboardState &State()
{
    static ClipboardState state;
    return state;
}

void TellListeners()
{
    // A listener may remove itself: walk a copy.
    const auto listeners = State().listeners;
    for (const auto &[id, listener] : listeners)
        if (listener)
            listener();
}

_LtEntity *TargetOf(_LtEntity *reference)
{
    LtData target{};
    if (!reference || (LiEntityGetVariable(reference, kTargetVariable, &target) & 2))
        return nullptr;
    return static_cast<_LtEntity *>(target.value.ptr);
}

bool ClipboardHoldsOurs()
{
    ClipboardState &s = State();
    QClipboard *clipboard = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    return clipboard && s.ours && clipboard->mimeData() == s.ours.data();
}

void ReleaseSet()
{
    ClipboardState &s = State();
    if (!s.set)
        return;
    s.releasing = 1;
    for (_LtEntityRef *node = s.set; node; node = node->next)
        LiEntityDestroy(node->entity);
    s.releasing = 0;
    LiEntityRefDestroy(s.set);
    s.set = nullptr;
    s.cut = 0;
    TellListeners();
}

// Empties the clipboard only while it holds our data: another program's
// data is the user's and stays.
void EmptyOurClipboard()
{
    if (ClipboardHoldsOurs())
        QGuiApplication::clipboard()->clear();
}

// Watches the clipboard: data another program set releases the set.
void Watch()
{
    ClipboardState &s = State();
    if (s.watcher || !qGuiApp)
        return;
    auto *watcher = new QObject(qGuiApp);
    s.watcher = watcher;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, watcher, [] {
        ClipboardState &st = State();
        if (st.set && !ClipboardHoldsOurs() && !st.releasing) {
            // A drag's set is not on the clipboard and is kept; a set that
            // was there and got replaced is released.
            if (st.ours.isNull() || QGuiApplication::clipboard()->mimeData() != st.ours.data()) {
                if (st.cut || st.ours.isNull())
                    ReleaseSet();
            }
        }
    });
}
} // namespace

QMimeData *LfCopyEntitiesToClipboard(_LtEntityRef *list, int put, int keep)
{
    ClipboardState &s = State();
    s.cut = 0;
    if ((!list || !list->entity) && !keep)
        return nullptr;
    Watch();
    // Another process that takes a move of these entities reports back.
    LcOleMoveServer::Instance().Start();
    auto *data = new LcOleMimeData;
    if (!keep) {
        if (s.set) {
            ReleaseSet();
            EmptyOurClipboard();
        }
        s.set = LfEntityRefCopy(list, 1);
        TellListeners();
    }
    if (put && qGuiApp) {
        s.ours = data;
        QGuiApplication::clipboard()->setMimeData(data);
    }
    return data;
}

QMimeData *LfCutEntitiesToClipboard(_LtEntityRef *list)
{
    QMimeData *data = LfCopyEntitiesToClipboard(list, 1, 0);
    State().cut = data ? 1 : 0;
    TellListeners();
    return data;
}

int LfIsClipboardCut()
{
    return State().cut;
}

_LtEntityRef *LfClipboardSetTargets()
{
    std::vector<_LtEntity *> targets;
    for (_LtEntityRef *node = State().set; node; node = node->next)
        if (_LtEntity *target = TargetOf(node->entity))
            targets.push_back(target);
    // The kit prepends: building from the back keeps the order.
    _LtEntityRef *head = nullptr;
    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
        if (_LtEntityRef *longer = LiEntityRefPrepend(head, *it))
            head = longer;
    return head;
}

int LfRenderClipboardSet(bool headers, QByteArray *out)
{
    ClipboardState &s = State();
    if (!s.set || !out)
        return 0;
    // Set entities whose target is gone are warned about by name.
    int gone = 0;
    for (_LtEntityRef *node = s.set; node; node = node->next) {
        if (TargetOf(node->entity))
            continue;
        ++gone;
        LtData name{};
        const bool named = !(LiEntityGetVariable(node->entity, kNameVariable, &name) & 2) &&
                           name.type == LtTypeString && name.value.str;
        if (LcApplication *app = LfApp())
            app->Notify(kNoticeEntityGone, const_cast<char *>(named ? name.value.str : ""), nullptr, nullptr);
    }
    _LtEntityRef *targets = LfClipboardSetTargets();
    const LcObject::Error error = LcObject::Write(targets, headers, s.cut ? kCutWindowKey : 0, out);
    LiEntityRefDestroy(targets);
    if (gone)
        EmptyOurClipboard();
    return error == LcObject::eOK;
}

int LfIsDataFormatAvailable(const QMimeData *data, const char *format)
{
    return data && format && data->hasFormat(QString::fromLatin1(format)) ? 1 : 0;
}

LcObject::Error LfReadDataObjects(const QMimeData *data, const char *format, LcObject::Read *out)
{
    if (out)
        *out = LcObject::Read{};
    if (!LfIsDataFormatAvailable(data, format) || !out)
        return LcObject::eNO_ENTITIES;
    return LcObject::ReadFirst(data->data(QString::fromLatin1(format)), out);
}

int LfGetClipboardEntities(LcObject::Read *out)
{
    const QMimeData *data = qGuiApp ? QGuiApplication::clipboard()->mimeData() : nullptr;
    if (LfReadDataObjects(data, LcOleMimeData::kObjectFormat, out) == LcObject::eOK)
        return 1;
    if (LcApplication *app = LfApp())
        app->Notify(kNoticeNothingToPaste, nullptr, nullptr, nullptr);
    return 0;
}

int LfGetClipboardEntityHeaders(LcObject::Read *out)
{
    const QMimeData *data = qGuiApp ? QGuiApplication::clipboard()->mimeData() : nullptr;
    return LfReadDataObjects(data, LcOleMimeData::kHeaderFormat, out) == LcObject::eOK ? 1 : 0;
}

int LfIsEntityCut(_LtEntity *entity, QWidget *window)
{
    ClipboardState &s = State();
    if (!entity || !s.set || !s.cut || s.releasing || !ClipboardHoldsOurs())
        return 0;
    int found = 0;
    for (_LtEntityRef *node = s.set; node; node = node->next) {
        _LtEntity *target = TargetOf(node->entity);
        if (!target) {
            LfEmptyClipboard(window);
            return 0;
        }
        found |= target == entity;
    }
    return found;
}

void LfEmptyClipboard(QWidget *window)
{
    if (!window || !qGuiApp)
        return;
    QGuiApplication::clipboard()->clear();
}

int LfReleaseCutEntities()
{
    ReleaseSet();
    EmptyOurClipboard();
    return 0;
}

int LfAddClipboardListener(std::function<void()> listener)
{
    ClipboardState &s = State();
    const int id = s.nextListener++;
    s.listeners[id] = std::move(listener);
    return id;
}

void LfRemoveClipboardListener(int id)
{
    State().listeners.erase(id);
}
