#pragma once
// LcOmApp: the application-wide services of the desktop layer. The host
// calls Initialise once before any window of the layer exists and Terminate
// once at shut-down; everything else is asked by the layer's windows.
//
// Initialise starts error posting and installs the layer's global error
// handler (errors other than warnings and debug notes open an Abort, Retry,
// Ignore box; Abort ends the process with status 1), starts the scene
// model's partitions and viewers, and reads the dialog font and metrics
// from the host's resource module (strings 13016 to 13020). PumpMessages
// keeps the user interface alive during long operations; a window close or
// a quit that arrives while it pumps stays queued for the host's own event
// loop, which carries it out once the long operation has returned. The
// automation status is what the host's automation server reads.

#include <QString>

class QDialog;
class QFont;
class QMainWindow;
class QWidget;
class LcOmMessageFilter;
class LcUComponent;

class LcOmApp
{
public:
    // String ids of the dialog metrics in the host's resource module.
    static constexpr unsigned kFontSizeString = 13017;   // tenths of a point
    static constexpr unsigned kFontFaceString = 13016;   // face name
    static constexpr unsigned kEditHeightString = 13018; // pixels
    static constexpr unsigned kToggleHeightString = 13019;
    static constexpr unsigned kVerticalSpacingString = 13020;
    // The edit border once all five metrics were read, in pixels.
    static constexpr int kEditBorder = 6;

    static void Initialise();
    static void Terminate();

    // The host's main window: the owner of the layer's boxes and the window
    // whose menu bar EnableAllBut greys. The window must outlive its use.
    static void SetMainWnd(QMainWindow *window) { m_main_wnd = window; }
    static QMainWindow *GetMainWnd() { return m_main_wnd; }

    // The dialog font; null until Initialise built it.
    static const QFont *GetDialogFont() { return m_dialog_font; }
    // window gets model's font when model is given, else the dialog font
    // (nothing when there is none).
    static void SetDialogFont(QWidget *window, QWidget *model = nullptr);
    // The height of 8 vertical dialog units of the dialog's font; without a
    // dialog (or when that gives 0) the edit height minus twice the border.
    static int GetDialogTextHeight(const QDialog *dialog);
    // The same 8-unit height plus twice the border; without a dialog the
    // edit height.
    static int GetDialogEditHeight(const QDialog *dialog);
    static int GetDialogToggleHeight(const QDialog *) { return m_toggle_height; }
    static int GetDialogVerticalSpacing(const QDialog *) { return m_vertical_spacing; }

    // Enables or disables every window around window but window itself, and
    // the items of the main window's menu bar.
    static void EnableAllBut(QWidget *window, int enable);

    // Runs the events that are waiting. 0 when a window close or a quit was
    // waiting, else 1. Neither is carried out while pumping: both are put
    // back into the queue, so a later pump answers 0 again and the host's
    // event loop closes once the long operation has returned.
    static int PumpMessages();
    // 1 while a PumpMessages runs, nested ones included.
    static int IsInPumpMessages() { return m_in_pump_messages > 0 ? 1 : 0; }

    // Reads "EnableBusyDialog" and "EnableNotRespondingDialog" from the
    // section "CustomMessageFilter" into a filter kept until the process
    // ends.
    static void RegisterCustomMessageFilter();
    static void RevokeCustomMessageFilter();
    static const LcOmMessageFilter *GetMessageFilter() { return m_mf; }

    // Automation status.
    static void SetAutomated(bool automated);
    static bool IsAutomated() { return m_b_automated; }
    static void SetAutomatedAction(bool action);
    static bool IsAutomatedAction() { return m_b_auto_action; }
    static void SetAutoFilename(const QString &name) { m_auto_file_save_name = name; }
    static const QString &GetAutoFilename() { return m_auto_file_save_name; }
    static void SetAutoClose(bool close) { m_b_auto_close = close; }
    static bool IsAutoClose() { return m_b_auto_close; }
    static void ClearAutoError();
    static void SetAutoError(const QString &text, int code);
    static bool IsAutoError(QString &text, int &code);
    // Ends the automated action, clears the error and throws the automation
    // layer's exception (LcAuComError with DISP_E_EXCEPTION, the text as its
    // description and code as its 16-bit error code in the error's result).
    [[noreturn]] static void ThrowAutoError(const QString &text, int code);

    // The layer's global error handler (installed by Initialise).
    static int ErrorHandler(int severity, const LcUComponent *, int id, const void *data, const char *text);
    // The text the handler shows for a post.
    static QString FormatError(int severity, const char *componentName, int id, const void *data,
                               const char *text);

private:
    LcOmApp() = delete;
    static void ReadDialogMetrics();

    static QMainWindow *m_main_wnd;
    static QFont *m_dialog_font;
    static int m_edit_height;
    static int m_toggle_height;
    static int m_vertical_spacing;
    static int m_edit_border;
    static bool m_b_automated;
    static bool m_b_auto_action;
    static bool m_b_auto_error;
    static QString m_s_auto_error;
    static int m_i_auto_error;
    static QString m_auto_file_save_name;
    static bool m_b_auto_close;
    static int m_in_pump_messages; // depth of the running pumps
    static LcOmMessageFilter *m_mf;
};
