#pragma once
// LcDebugEntityClass: one of the kit entity classes through which the
// framework shows its own windows in its debug browser: "Widget", "Frame"
// and "Dialog". Every framework widget, frame and dialog gets an entity of
// its class, named after the window's text; the class's children callback
// lists the entities of the framework widgets inside a window.
//
// A browsed entity outlives its window easily (the browser keeps showing
// it while the window closes), so its user data is never the window: it is
// a key of the window in a table of this file. The table forgets a window
// as it is destroyed, and a key's window is also checked against the
// application's live lists of its kind, so an entity of a closed window
// answers null, never freed memory.
#include <cstdint>

class QWidget;
struct _LtEntity;
struct _LtEntityClass;

class LcDebugEntityClass
{
public:
    enum class Kind
    {
        Widget,
        Frame,
        Dialog
    };
    static constexpr unsigned kNotRegistered = 0x40000002;

    explicit LcDebugEntityClass(Kind kind) : m_kind(kind) {}
    LcDebugEntityClass(const LcDebugEntityClass &) = delete;
    LcDebugEntityClass &operator=(const LcDebugEntityClass &) = delete;

    // Creates the kit class with its children callback: 0, the kit's
    // answer to the callback, or 0x40000002 when the class cannot be made.
    unsigned Register();
    // Destroys the class: the kit's answer, 0 without a class.
    unsigned Release();
    // An entity of the class for window, named name or, without one,
    // after the window's text; null when the class is not registered or
    // there is no window.
    _LtEntity *CreateEntity(QWidget *window, const char *name = nullptr) const;
    // The live window of the kind behind an entity of this class; null for
    // null, another class's entity, or a window that is gone.
    QWidget *WindowFromEntity(_LtEntity *entity) const;
    _LtEntityClass *Class() const { return m_class; }
    const char *Name() const;

    // The window a key stands for while it lives; null otherwise.
    static QWidget *WindowFromKey(std::uintptr_t key);

private:
    bool IsLiveOfKind(QWidget *window) const;

    Kind m_kind;
    _LtEntityClass *m_class = nullptr;
};
