// LcAmControl: the viewer's hold on the embeddable viewer control. The
// control is created by its class identifier through the automation layer
// and every member the viewer uses is one late-bound call by dispatch id
// (SRC, State, SelectionBehaviour, AnimationCommand). The control's events
// arrive at a sink of ours connected to its event point, which answers
// OnFileOpen, OnFileError and OnProgressError and nothing else.
//
// Hosting is the one place where the viewer meets the control as an
// object rather than through automation: its window goes into the view
// and its drawing serves printing.
#pragma once

#include <QRect>
#include <QString>
#include <QSize>

#include <cstdint>
#include <functional>
#include <string>

#include "LcAmDispatch.h"

class QPainter;
class QWidget;
class tkControl;

class LcAmControl
{
public:
    // The control's class identifier.
    static const CLSID kClsid;
    // Dispatch ids of the members the viewer calls.
    static constexpr DISPID kDispLocalisationCode = 3;
    static constexpr DISPID kDispSRC = 5;
    static constexpr DISPID kDispState = 0x6002000B;
    static constexpr DISPID kDispSelectionBehaviour = 0x60020010;
    static constexpr DISPID kDispAnimationCommand = 0x60020015;
    // Dispatch ids of the events handled.
    static constexpr DISPID kEventFileOpen = 1;
    static constexpr DISPID kEventFileError = 5;
    static constexpr DISPID kEventProgressError = 20;

    LcAmControl() = default;
    ~LcAmControl();
    LcAmControl(const LcAmControl &) = delete;
    LcAmControl &operator=(const LcAmControl &) = delete;

    // Creates the control and its window under parent; false when the
    // class cannot be created or has no window to give.
    bool Create(QWidget *parent, int width, int height);
    void Destroy();
    QWidget *GetWidget() const { return m_widget; }
    IDispatch *GetDispatch() const { return m_dispatch.Get(); }

    // Members.
    bool SetSRC(const std::string &name) const;
    // The language of the control's menu and messages: a three-letter code
    // ("enu", "deu", ...); the control then takes its texts from its
    // localisation set.
    bool SetLocalisationCode(const std::string &code) const;
    // The state object, or an empty object when the control has none.
    LcAmDispatch GetState() const;
    bool SetSelectionBehaviour(std::int32_t behaviour) const;
    // The flags the command answers; 0 when the call fails.
    std::int32_t AnimationCommand(std::int32_t command) const;
    // The control's text of the file error it last reported after an open
    // (geometry the document could not bring in); empty for the others.
    QString GetFileErrorText() const;

    // Hosting.
    void Draw(QPainter *painter, const QRect &bounds) const;
    // Gives the control's OpenGL window a size at once, also while hidden.
    void ResizeWindow(const QSize &size) const;

    // What the view does on the events.
    std::function<void()> m_on_file_open;
    std::function<void(int)> m_on_file_error;
    // Told the percentage of a long open or save and the control's message
    // of the work (-1 and no message when it ends).
    std::function<void(int, const QString &)> m_on_progress;

private:
    class Sink;

    LcAmDispatch m_dispatch;
    tkControl *m_control = nullptr;
    QWidget *m_widget = nullptr;
    Sink *m_sink = nullptr;
    std::uint32_t m_cookie = 0;
};
