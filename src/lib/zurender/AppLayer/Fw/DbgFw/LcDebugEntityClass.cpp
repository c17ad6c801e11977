#include "DbgFw/LcDebugEntityClass.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QPointer>
#include <QWidget>

#include <unordered_map>

namespace
{
// The kit variables of an entity: its user data and its class.
constexpr LtNat32 kUserDataVariable = 5, kClassVariable = 16;
constexpr const char *kKeyProperty = "tkDebugEntityKey";

// Keys of windows; used on the user-interface thread only, as windows.
std::unordered_map<std::uintptr_t, QPointer<QWidget>> g_windows;
// Keys start at 1: the kit lists no children of an entity without user
// data.
std::uintptr_t g_nextKey = 1;

std::uintptr_t KeyOf(QWidget *window)
{
    const QVariant held = window->property(kKeyProperty);
    if (held.isValid())
        return static_cast<std::uintptr_t>(held.toULongLong());
    const std::uintptr_t key = g_nextKey++;
    window->setProperty(kKeyProperty, QVariant::fromValue<qulonglong>(key));
    g_windows.emplace(key, window);
    QObject::connect(window, &QObject::destroyed, [key] { g_windows.erase(key); });
    return key;
}

// Prepends the entities of the framework widgets inside window; a child
// that is no framework widget (a frame's central area, a tab) is looked
// into, a framework widget's own children are its entity's.
int PrependWidgets(LcApplication *app, QWidget *window, _LtEntityRef **list)
{
    int count = 0;
    for (QObject *object : window->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child)
            continue;
        if (LcWidget *widget = app->WidgetFromWinObject(child)) {
            if (_LtEntity *entity = widget->GetEntityRep()) {
                *list = LiEntityRefPrepend(*list, entity);
                ++count;
            }
            continue;
        }
        if (!app->DialogFromWinObject(child) && !app->FrameFromWinObject(child))
            count += PrependWidgets(app, child, list);
    }
    return count;
}

// The children callback of the three classes: data is the window's key.
int ListChildren(LtEntity, void *data, void *, LtNat32, _LtEntityRef **list)
{
    LcApplication *app = LfApp();
    QWidget *window = LcDebugEntityClass::WindowFromKey(reinterpret_cast<std::uintptr_t>(data));
    if (!app || !window || !list)
        return 0;
    return PrependWidgets(app, window, list);
}
} // namespace

const char *LcDebugEntityClass::Name() const
{
    switch (m_kind) {
    case Kind::Widget:
        return "Widget";
    case Kind::Frame:
        return "Frame";
    case Kind::Dialog:
        return "Dialog";
    }
    return "";
}

unsigned LcDebugEntityClass::Register()
{
    if (m_class)
        return 0;
    m_class = LiEntityClassCreate(Name());
    if (!m_class)
        return kNotRegistered;
    return LiEntityClassSetCallBack(m_class, 5, reinterpret_cast<LtFunc>(ListChildren));
}

unsigned LcDebugEntityClass::Release()
{
    if (!m_class)
        return 0;
    const unsigned result = LiEntityClassDestroy(m_class);
    m_class = nullptr;
    return result;
}

_LtEntity *LcDebugEntityClass::CreateEntity(QWidget *window, const char *name) const
{
    if (!m_class || !window)
        return nullptr;
    const QByteArray text = name ? QByteArray(name) : window->windowTitle().toUtf8();
    return LiEntityCreate(text.constData(), m_class, reinterpret_cast<void *>(KeyOf(window)));
}

QWidget *LcDebugEntityClass::WindowFromKey(std::uintptr_t key)
{
    const auto found = g_windows.find(key);
    return found == g_windows.end() ? nullptr : found->second.data();
}

bool LcDebugEntityClass::IsLiveOfKind(QWidget *window) const
{
    LcApplication *app = LfApp();
    if (!app || !window)
        return false;
    switch (m_kind) {
    case Kind::Widget:
        return app->WidgetFromWinObject(window) != nullptr;
    case Kind::Frame:
        return app->FrameFromWinObject(window) != nullptr;
    case Kind::Dialog:
        return app->DialogFromWinObject(window) != nullptr;
    }
    return false;
}

QWidget *LcDebugEntityClass::WindowFromEntity(_LtEntity *entity) const
{
    if (!entity || !m_class)
        return nullptr;
    LtData value{};
    if (LiEntityGetVariable(entity, kClassVariable, &value) & 2 || value.value.ptr != m_class)
        return nullptr;
    if (LiEntityGetVariable(entity, kUserDataVariable, &value) & 2)
        return nullptr;
    QWidget *window = WindowFromKey(reinterpret_cast<std::uintptr_t>(value.value.ptr));
    return IsLiveOfKind(window) ? window : nullptr;
}
