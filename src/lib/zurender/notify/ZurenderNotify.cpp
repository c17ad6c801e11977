#include "notify/ZurenderNotify.h"

#include "element/LcOwVistrelElement.h"
#include "frame/LcOmFrame.h"
#include "path/LcOaPathLink.h"
#include "selection/LcOpSelection.h"
#include "standard/LcOpSelectionElement.h"
#include "transform/LcLTransform3f.h"
#include "view/LcOmRenderWnd.h"
#include "view/LcOmView.h"
#include "view/LcOmViewViewer.h"
#include "window/LcOmWindow.h"
#include "lisesman.h"
#include "material/LcOwMaterial.h"
#include "panel/ZurenderDialog.h"
#include "progress/LcOpProgress.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "scope/ZurenderEditScope.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace
{

// The kit's entity types the handler tells apart.
constexpr LtNat32 kMaterialType = 3, kLightType = 7;
// The entity variable of an entity's container.
constexpr LtNat32 kContainerVariable = 2;
// Set while a rename is being handled, module-wide.
int g_renaming = 0;

// Sets a mark for a scope and clears it on every way out.
class MarkScope
{
public:
    explicit MarkScope(int *mark) : m_mark(mark) { *m_mark = 1; }
    ~MarkScope() { *m_mark = 0; }
    MarkScope(const MarkScope &) = delete;
    MarkScope &operator=(const MarkScope &) = delete;

private:
    int *m_mark;
};

const char *Text(const LtData &value)
{
    return value.type == LtTypeString ? value.value.str : nullptr;
}

_LtEntity *Entity(const LtData &value)
{
    return value.type == LtTypeGenericPtr ? static_cast<_LtEntity *>(value.value.ptr) : nullptr;
}

// An entity's name; "" without one.
std::string EntityName(_LtEntity *entity)
{
    LtData name{};
    if (!entity || (LiEntityGetVariable(entity, 0x8001, &name) & 2) || name.type != LtTypeString ||
        !name.value.str)
        return {};
    return name.value.str;
}

// The child of container named name; null when it has none.
_LtEntity *ChildNamed(_LtEntity *container, const char *name)
{
    _LtEntityRef *list = nullptr;
    if (!container || !name || (LiEntityGetChildren(container, nullptr, 0, &list) & 2))
        return nullptr;
    _LtEntity *found = nullptr;
    for (_LtEntityRef *n = list; n && !found; n = n->next)
        if (EntityName(n->entity) == name)
            found = n->entity;
    LiEntityRefDestroy(list);
    return found;
}

double Number(const LtData &value)
{
    switch (value.type) {
    case LtTypeDouble:
        return value.value.d;
    case LtTypeSingle:
        return value.value.single;
    case LtTypeNat32:
        return value.value.n32;
    default:
        return value.value.i32;
    }
}

// The main frame of a desktop program; none in other programs.
LcOmFrame *MainFrame()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (LcOmFrame *frame = qobject_cast<LcOmFrame *>(widget))
            return frame;
    return nullptr;
}

// A module text as UTF-8.
std::string Narrow(const unsigned short *text)
{
    LcUStringBuffer multi;
    LcUWideString::ExtractMultiString(text, &multi);
    return multi.IsNull() ? std::string() : std::string(multi.GetString());
}

std::u16string Widen(const char *text)
{
    LcUWideStringBuffer wide;
    wide.SetFromMultiString(text);
    return wide.GetString() ? std::u16string(reinterpret_cast<const char16_t *>(wide.GetString())) : u"";
}

// Ends a pick: a left-button release on the window gives its position; a
// close of the window gives none, and so does the end of the program,
// which ends the pick's event loop with every other.
class PickFilter : public QObject
{
public:
    PickFilter(QWidget *window, QEventLoop *loop) : m_window(window), m_loop(loop) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            const QPointF at = static_cast<QMouseEvent *>(event)->position();
            m_x = static_cast<qint16>(at.x());
            m_y = static_cast<qint16>(at.y());
            m_loop->quit();
            return true;
        }
        if (watched == m_window && event->type() == QEvent::Close) {
            m_x = m_y = -1;
            m_loop->quit();
        }
        return false;
    }
    int m_x = -1, m_y = -1;

private:
    QWidget *m_window;
    QEventLoop *m_loop;
};

} // namespace

ZurenderNotify::ZurenderNotify(LcOpState *state, ZurenderDialog *dialog, ZurenderDialogNotifyTargets *targets,
                               void *owner)
    : m_state(state), m_dialog(dialog), m_targets(targets), m_owner(owner),
      m_nudge(LcUSysRegistry::GetFloat("Vistrel", "Light Nudge Factor", 0.00001, 11))
{}

void ZurenderNotify::AttachProgress(LcOpProgress *progress, int frames)
{
    m_progress = progress;
    m_frames = frames;
    m_render_count = m_preprocess_count = 0;
    m_pending = 0;
    m_reporting = progress ? 1 : 0;
}

void ZurenderNotify::ResetProgress(int on)
{
    m_progress = nullptr;
    m_frames = 1;
    m_render_count = m_preprocess_count = 0;
    m_pending = 0;
    m_reporting = on ? 1 : 0;
}

int ZurenderNotify::SessionNotifyHandler(_LtEntity *entity, unsigned kind, unsigned code, void *data,
                                         LtData *value, char *arguments)
{
    if (m_busy)
        return ZurenderRuntimeNotify::SessionNotifyHandler(entity, kind, code, data, value, arguments);
    const LtData *args = reinterpret_cast<const LtData *>(arguments);
    switch (code) {
    case eLEFT_CONTAINER:
    case eENTERED_CONTAINER:
        if (args)
            HandleContainerEvent(code, args);
        break;
    case eRENAMED:
        if (args && !g_renaming)
            HandleRename(args);
        break;
    case eSTAGE_BEGINS:
        if (m_reporting && args) {
            ShowProgressMessage(0, nullptr);
            if (Number(args[0]) > 0)
                m_pending = 1;
        }
        // After the progress text: the sign of a cache rendering is the
        // status the render leaves.
        if (args)
            NoteRenderStage(unsigned(Number(args[0])));
        break;
    case eSTAGE_ENDS:
        if (m_reporting && args) {
            if (m_pending)
                m_pending = 0;
            else if (Number(args[0]) > 0 && m_progress)
                m_progress->EndSubOp(1);
        }
        break;
    case ePERCENT_DONE:
        if (m_reporting && args) {
            if (LcOmFrame *frame = MainFrame())
                frame->DrawPaneMem(0);
            ShowProgressMessage(0, nullptr);
            const double fraction = Number(args[0]) * 0.01;
            int stop = 0;
            if (m_progress)
                stop = m_progress->Progress(fraction) == 0;
            else if (m_targets)
                stop = m_targets->ShowRenderProgress(fraction) != 0;
            return stop ? kStop : 0;
        }
        break;
    case ePREPROCESS_TEXT:
        if (m_reporting && args)
            ShowProgressMessage(0, Text(args[0]));
        break;
    case eRENDER_PASS_TEXT:
        if (m_reporting && args)
            ShowProgressMessage(1, Text(args[0]));
        break;
    default:
        break;
    }
    return ZurenderRuntimeNotify::SessionNotifyHandler(entity, kind, code, data, value, arguments);
}

int ZurenderNotify::HandleContainerEvent(unsigned code, const LtData *args)
{
    // The event names the child, then the child and its container as
    // entities. The kit's own child events name them by texts instead, and
    // a left container's event carries only two values (the child's name
    // and the former parent's): only pointers are taken as entities, and
    // the container is read only after the child came as one, so nothing
    // past the values an event carries is read.
    const char *name = Text(args[0]);
    _LtEntity *entity = Entity(args[1]);
    _LtEntity *container = entity ? Entity(args[2]) : nullptr;
    // A child the kit put into the scenery or light list's folder (a drop
    // on the page, a light made or added from the library) is named with
    // the folder by texts: it is found there by its name and goes to the
    // page, which makes it the review's (the light page passes over the
    // lights it shows of the review itself). Left events name a child no
    // longer in the folder.
    if (m_targets && !entity && code != eLEFT_CONTAINER && name) {
        const char *into = Text(args[1]);
        for (ZurenderDialogNotifyTargets::List list :
             {ZurenderDialogNotifyTargets::eSCENERY, ZurenderDialogNotifyTargets::eLIGHTS}) {
            _LtEntity *folder = m_targets->GetListContainer(list);
            if (folder && into && EntityName(folder) == into)
                if (_LtEntity *child = ChildNamed(folder, name)) {
                    if (list == ZurenderDialogNotifyTargets::eSCENERY ||
                        LiEntityGetType(child, nullptr) == kLightType)
                        m_targets->OnListAdded(list, child);
                    return 1;
                }
        }
    }
    if (m_targets && container) {
        if (container == m_targets->GetListContainer(ZurenderDialogNotifyTargets::eLIGHTS)) {
            if (entity && LiEntityGetType(entity, nullptr) == kLightType) {
                if (code == eLEFT_CONTAINER)
                    m_targets->OnListRemoved(ZurenderDialogNotifyTargets::eLIGHTS, entity);
                else
                    m_targets->OnListAdded(ZurenderDialogNotifyTargets::eLIGHTS, entity);
            }
            return 1;
        }
        for (ZurenderDialogNotifyTargets::List list :
             {ZurenderDialogNotifyTargets::eSCENERY, ZurenderDialogNotifyTargets::eMATERIALS}) {
            if (container == m_targets->GetListContainer(list)) {
                if (code == eLEFT_CONTAINER)
                    m_targets->OnListRemoved(list, entity);
                else
                    m_targets->OnListAdded(list, entity);
                return 1;
            }
        }
    }
    // The session's library: the review's own edits raise events of their
    // own, which go to the base handler while the mark is set; the mark
    // goes on every way out, whether the library could be read or not.
    MarkScope busy(&m_busy);
    _LtEntity *library = entity;
    LtData read{};
    if (LiEntityGetVariable(LiSessionGet(), kLibraryVariable, &read) == 0 && read.value.ptr)
        library = static_cast<_LtEntity *>(read.value.ptr);
    if (!container || container != library || !entity || !m_state)
        return 0;
    ZurenderEditScope edit;
    if (code == eLEFT_CONTAINER) {
        edit.Begin(m_state, static_cast<LcOwVistrelResourceFile::StringId>(72));
        const LcOwVistrelElement *element = LcOwVistrelElement::Get(static_cast<const LcOpState *>(m_state));
        LcOwMaterial *material = element && name ? element->FindMaterialHandle(name) : nullptr;
        if (material) {
            std::vector<std::unique_ptr<LcOwMaterialMapping>> mappings;
            element->GetMappings(&mappings);
            for (const auto &mapping : mappings) {
                if (mapping->GetMaterial() != material)
                    continue;
                if (mapping->GetPath())
                    LcOwVistrelElement::DeltaRemoveMapping(m_state, name, mapping->GetPath());
                else if (mapping->GetNode())
                    LcOwVistrelElement::DeltaRemoveMapping(m_state, name, mapping->GetNode());
            }
            LcOwVistrelElement::DeltaRemoveMaterial(m_state, entity);
        }
    } else {
        edit.Begin(m_state, static_cast<LcOwVistrelResourceFile::StringId>(2));
        LcOwVistrelElement::DeltaAddMaterial(m_state, entity);
    }
    edit.End();
    return 1;
}

void ZurenderNotify::HandleRename(const LtData *args)
{
    MarkScope renaming(&g_renaming);
    _LtEntity *entity = Entity(args[0]);
    const char *oldName = Text(args[1]);
    const char *newName = Text(args[2]);
    if (!entity || !m_targets)
        return;
    LtData read{};
    if (LiEntityGetVariable(entity, kContainerVariable, &read) != 0 || !read.value.ptr)
        return;
    _LtEntity *container = static_cast<_LtEntity *>(read.value.ptr);
    const LtNat32 type = LiEntityGetType(entity, nullptr);
    if (container == m_targets->GetListContainer(ZurenderDialogNotifyTargets::eLIGHTS)) {
        if (type == kLightType)
            m_targets->OnListRenamed(ZurenderDialogNotifyTargets::eLIGHTS, entity, oldName, newName);
        return;
    }
    for (ZurenderDialogNotifyTargets::List list :
         {ZurenderDialogNotifyTargets::eSCENERY, ZurenderDialogNotifyTargets::eMATERIALS})
        if (container == m_targets->GetListContainer(list)) {
            m_targets->OnListRenamed(list, entity, oldName, newName);
            return;
        }
    if (container != m_targets->GetMaterialControlContainer() || type != kMaterialType || !oldName ||
        !newName || !m_state)
        return;
    const LcOwVistrelElement *element = LcOwVistrelElement::Get(static_cast<const LcOpState *>(m_state));
    if (!element || !element->FindMaterialHandle(oldName))
        return;
    m_targets->RenameMaterialControlEntry(oldName, newName);
    ZurenderEditScope edit;
    edit.Begin(m_state, static_cast<LcOwVistrelResourceFile::StringId>(3));
    LcOwVistrelElement::DeltaRenameMaterial(m_state, oldName, newName);
    edit.End();
}

void ZurenderNotify::ShowProgressMessage(int kind, const char *text)
{
    if (!m_pending)
        return;
    double fraction = 0.1;
    int n = 0, total = 0;
    const char *key = "lcow_preprocess_progress_message";
    if (kind == 0) {
        n = ++m_preprocess_count;
    } else {
        const int frames = m_frames;
        fraction = m_render_count < frames ? 1.0 / double(frames - m_render_count) : 1.0;
        n = ++m_render_count;
        total = frames < n ? 0 : frames;
        key = "lcow_render_progress_message";
    }
    std::u16string message = text ? Widen(text) : std::u16string();
    if (!text) {
        LcUWideStringBuffer found;
        if (LcUResource::FindString(key, &found) && found.GetString())
            message = reinterpret_cast<const char16_t *>(found.GetString());
    }
    if (!(n <= 1 && total <= 1)) {
        const std::string number = total < n ? " (" + std::to_string(n) + ")"
                                             : " (" + std::to_string(n) + "/" + std::to_string(total) + ")";
        message += std::u16string(number.begin(), number.end());
    }
    const unsigned short *wide = reinterpret_cast<const unsigned short *>(message.c_str());
    if (m_progress) {
        m_progress->BeginSubOp(fraction, wide);
    } else {
        LcUStringBuffer multi;
        LcUWideString::ExtractMultiString(wide, &multi);
        m_last_status = multi.IsNull() ? std::string() : std::string(multi.GetString());
        if (LcOmFrame *frame = MainFrame())
            frame->DisplayStatus(QString::fromUtf8(m_last_status.c_str()));
    }
    m_pending = 0;
}

void ZurenderNotify::NoteRenderStage(unsigned stage)
{
    if (stage != kRenderingStage && stage != kCacheRenderingStage)
        return;
    const unsigned short *found = LcUResource::FindString(kCacheRenderingKey);
    std::string cached = found ? Narrow(found) : std::string();
    if (cached.empty())
        cached = "Rendered from the interactive cache: only what changed was shaded again.";
    LcOmFrame *frame = MainFrame();
    if (stage == kCacheRenderingStage) {
        m_last_status = cached;
        if (frame)
            frame->DisplayStatus(QString::fromStdString(cached));
    } else if (m_last_status == cached) {
        // Another render begins: the sign was the last one's.
        m_last_status.clear();
        if (frame && frame->GetStatusPaneText(LcOmFrame::ePANE_MESSAGE) == QString::fromStdString(cached))
            frame->DisplayStatus(QString());
    }
}

int ZurenderNotify::Pick3DPoint(QWidget *window, double *point, PickCallback callback)
{
    if (!point)
        return 0;
    point[0] = point[1] = point[2] = 2;
    // Without a window or an application there is no message to wait for:
    // the queue has ended.
    if (!window || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 2;
    const int purpose = PickPurpose(window);
    QEventLoop loop;
    PickFilter filter(window, &loop);
    QPointer<QWidget> guard(window);
    window->installEventFilter(&filter);
    window->grabMouse(Qt::CrossCursor);
    loop.exec();
    if (guard) {
        guard->releaseMouse();
        guard->removeEventFilter(&filter);
    }
    if ((filter.m_x < 0 && filter.m_y < 0) || !guard)
        return 2;
    LcLPos3f hit(0.0, 0.0, 0.0);
    if (!PickInViews(guard->mapToGlobal(QPoint(filter.m_x, filter.m_y)), &hit))
        return 2;
    // A texture space's point is in the frame of the selected item.
    if (purpose == ePICK_ITEM_FRAME && m_state) {
        const LcOpSelectionElement *selection =
            LcOpSelectionElement::Get(static_cast<const LcOpState *>(m_state));
        if (const LcOaPathLink *link = selection ? selection->Get().GetSelectedPath() : nullptr) {
            LcLTransform3f toWorld;
            int reverses = 0;
            link->LocalToWorldMatrix(&toWorld, &reverses);
            hit = hit * toWorld.Inverse();
        }
    }
    // A light's position is the picked point itself: the viewer keeps no
    // normal of the picked surface to move it along.
    for (int i = 0; i < 3; ++i)
        point[i] = hit[i];
    if (callback)
        callback(point);
    return 0;
}

int ZurenderNotify::PickPurpose(const QWidget *window) const
{
    const auto inside = [window](const QWidget *other) {
        return other && (other == window || other->isAncestorOf(window));
    };
    if (m_dialog && inside(m_dialog->GetPickWindow(ePICK_ITEM_FRAME)))
        return ePICK_ITEM_FRAME;
    if (m_dialog && inside(m_dialog->GetPickWindow(ePICK_LIGHT)))
        return ePICK_LIGHT;
    return ePICK_WORLD;
}

bool ZurenderNotify::PickInViews(const QPoint &global, LcLPos3f *hit)
{
    LcOmFrame *frame = MainFrame();
    if (!frame)
        return false;
    // The views in the frame's order; the view class has no meta-object of
    // its own, so the children are told apart by their C++ type.
    for (QWidget *child : frame->findChildren<QWidget *>()) {
        auto *view = dynamic_cast<LcOmView *>(child);
        LcOmRenderWnd *render = view ? view->GetRenderWnd() : nullptr;
        LcOmWindow *shown = render ? render->GetWindow() : nullptr;
        if (!shown || !view->GetViewer() || !shown->isExposed())
            continue;
        const QPoint local = shown->mapFromGlobal(global);
        const int width = shown->GetClientWidth(), height = shown->GetClientHeight();
        if (local.x() < 0 || local.y() < 0 || local.x() >= width || local.y() >= height)
            continue;
        // The viewer counts rows from the window's bottom.
        if (view->GetViewer()->PickPixel(local.x(), height - local.y() - 1, 1.0, 1, hit, 0, 1))
            return true;
    }
    return false;
}
