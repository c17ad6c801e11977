#pragma once
// LcOmBarBase: the plumbing every bar of the main frame shares, so that a
// bar holds its own table and handlers only. It is the base of LcOmBar<Bar>,
// which adds the bar's counted component.
//
// - Text look-up: ModuleText reads a string from the resource module the
//   bar was given (the host's, SetResourceModule), LayerText from the
//   layer's current resource module; both answer the English fallback when
//   the module has no text for the id or its text is empty.
// - Template build: MakeControl makes one control of a template with its
//   control id and place; MakeToolBar makes the embedded toolbar of the
//   bar's buttons from a toolbar resource, their commands going to the bar,
//   and UpdateToolBar gives its buttons their states at the idle update.
//
// GUI thread only.

#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

#include "text/LcOmDesktopResourceModule.h"

class LcOmCmdUI;
class LcOmEmbeddedToolBar;
class LcUComponent;

class LcOmBarBase
{
public:
    // The host's module for the bar's strings, menus and bitmaps.
    void SetResourceModule(const LcOmDesktopResourceModule *module) { m_module = module; }
    const LcOmDesktopResourceModule *GetResourceModule() const { return m_module; }

    // The bar's module's text of id, else fallback.
    QString ModuleText(unsigned id, const char *fallback = "") const;
    // The layer's current resource module's text of id, else fallback.
    static QString LayerText(unsigned id, const char *fallback = "");

protected:
    explicit LcOmBarBase(const LcOmDesktopResourceModule *module = nullptr) : m_module(module) {}
    ~LcOmBarBase() = default;
    LcOmBarBase(const LcOmBarBase &) = delete;
    LcOmBarBase &operator=(const LcOmBarBase &) = delete;

    // The counted start of a bar's component: 1 when this call started it,
    // after start() has started what the bar needs; 0 when it was started
    // already (its count raised).
    static int StartComponent(LcUComponent *component, const char *name, const char *source,
                              const std::function<void()> &start);
    // The counted stop: 1 when the count reached zero, after stop() has
    // stopped what the start started; else 0.
    static int StopComponent(LcUComponent *component, const std::function<void()> &stop);

    // A control of a template: made in client with the arguments, given its
    // control id and its rectangle in the template.
    template <class Control, class... Args>
    static Control *MakeControl(QWidget *client, int id, const QRect &rect, Args &&...args)
    {
        auto *control = new Control(std::forward<Args>(args)..., client);
        LcOmDesktopResourceModule::SetControlId(control, id);
        control->setGeometry(rect);
        return control;
    }

    // The embedded toolbar of resource in client under id and objectName at
    // rect: each button's command goes to command as it is triggered, and
    // the buttons for which checkable answers true can be checked. Null when
    // the module has no such toolbar (nothing is left in client then).
    LcOmEmbeddedToolBar *MakeToolBar(QWidget *client, unsigned resource, int id, const char *objectName,
                                     const QRect &rect, const std::function<bool(unsigned)> &checkable,
                                     const std::function<void(unsigned)> &command) const;
    // The idle update of an embedded toolbar's buttons (null: nothing):
    // each button's command is asked of update, and a button it answers for
    // takes the enabled and checked states it sets (a checked state makes
    // the button one that can be checked).
    static void UpdateToolBar(LcOmEmbeddedToolBar *toolBar, const std::function<int(LcOmCmdUI *)> &update);

private:
    const LcOmDesktopResourceModule *m_module;
};
