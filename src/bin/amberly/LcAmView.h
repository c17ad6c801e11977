// LcAmView: the viewer's one view, filled by the embeddable viewer control.
// It hands the document's path or an address to the control, turns the
// toolbar's navigation, projection, walking, hyperlink and animation
// commands into calls on the control's automation objects (the state, its
// current view, viewpoint, camera and walk settings) and reads their
// checked and enabled states afresh on every refresh, answers the
// control's open and error events, and carries out the document's two
// viewpoint methods. A failing call in a chain abandons that one command
// quietly.
#pragma once

#include <QWidget>

#include <cstdint>

#include "LcAmControl.h"

class LcAmDoc;

class LcAmView : public QWidget
{
public:
    // Navigation modes (tkEParadigm) and projections (tkEProjection).
    static constexpr int kParadigmSwivel = 1;
    static constexpr int kParadigmExamine = 2;
    static constexpr int kParadigmWalk = 3;
    static constexpr int kParadigmFly = 4;
    static constexpr int kParadigmTurntable = 5;
    static constexpr int kParadigmApplication = 6;
    static constexpr int kParadigmZoom = 7;
    static constexpr int kParadigmPanLocal = 8;
    static constexpr int kParadigmPanWorld = 9;
    static constexpr int kParadigmOrbitWorld = 11;
    static constexpr int kParadigmZoomBox = 12;
    static constexpr int kParadigmNone = 13;
    static constexpr int kProjectionPerspective = 0;
    static constexpr int kProjectionOrthographic = 1;
    static constexpr int kProjectionNone = -1;
    // Animation commands (tkEAnimationCmd) and flags (tkEAnimCmdFlags).
    static constexpr int kCmdRewind = 0;
    static constexpr int kCmdPause = 4;
    static constexpr int kCmdStop = 5;
    static constexpr int kCmdPlay = 6;
    static constexpr int kCmdUpdatePause = 14;
    static constexpr int kCmdUpdateStop = 15;
    static constexpr int kCmdUpdatePlay = 16;
    static constexpr int kAnimEnabled = 1;
    static constexpr int kAnimChecked = 4;
    static constexpr int kSelectionNoChange = 6;
    // The longest side, in pixels, of the picture printing draws.
    static constexpr int kMaxPrintSide = 2048;

    LcAmView(LcAmDoc *doc, QWidget *parent);
    ~LcAmView() override;

    // Creates the control; false when it cannot be made.
    bool Create();
    LcAmControl &GetControl() { return m_control; }
    LcAmDoc *GetDocument() const { return m_doc; }

    // The first initial update of the process applies the saved window
    // placement to the main window; then the update below.
    void OnInitialUpdate();
    // Hands a non-empty document path to the control.
    void OnUpdate();
    void OpenURL(const QString &address);

    int GetParadigm() const;
    void SetParadigm(int mode) const;
    int GetProjection() const;
    void SetProjection(int projection) const;
    // The ten values of the document's viewpoint methods, in their order.
    struct Viewpoint
    {
        double x = 0, y = 0, z = 0, aspect = 0, ax = 0, ay = 0, az = 0, angle = 0;
        std::int32_t projection = kProjectionNone;
        double height = 0;
        bool operator==(const Viewpoint &) const = default;
    };
    // The host's viewpoint becomes the current one. The control keeps the
    // camera as it draws it: the aspect ratio of its window, and an
    // orthographic camera moved along its view up to the model (the
    // picture is the same). So that a host reads back what it set, the
    // values set are answered for as long as the control still shows the
    // view made from them; once the view changes, the control's own.
    void SetCurrentViewpoint(double x, double y, double z, double aspect, double ax, double ay, double az,
                             double angle, std::int32_t projection, double height);
    // Writes nothing when the control has no state or a value cannot be
    // read.
    void GetCurrentViewpoint(double *x, double *y, double *z, double *aspect, double *ax, double *ay,
                             double *az, double *angle, std::int32_t *projection, double *height) const;

    // A command of the toolbar (true when the view handles id), and its
    // state at a refresh.
    bool OnCommand(int id);
    bool OnUpdateCommand(int id, bool *enabled, bool *checked);

    // Gives the control's window the view's size, also while the view is
    // hidden (resize events reach hidden widgets only when they show).
    void FitControl();

    // Draws the view into a printer or picture.
    void Print(QPainter *painter, const QRect &bounds) const;

    // What the file-error event shows (for the message box and tests).
    static const char *FileErrorKey(int code);
    // The message of a failed open of name: the text of the code's key, its
    // "%s" taking the name; a text without one gets the name on a line
    // before it (a missing text leaves the name alone).
    static QString FileErrorMessage(int code, const QString &name);
    // The path or address last handed to the control.
    const QString &GetOpeningName() const { return m_opening; }
    // Whether the document shown is the document's path and could not
    // bring in all of its geometry (the control reported items not drawn):
    // the title marks it incomplete. A document that opens clears it.
    bool IsShownIncomplete() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    LcAmDispatch CurrentViewpoint() const;
    // The current viewpoint as the control holds it; false when a part of
    // it cannot be read.
    bool ReadViewpoint(Viewpoint *out) const;
    LcAmDispatch CurrentWalkSettings() const;
    void OnFileOpen();
    // A failed open shows its message and puts the document's path and
    // title back to those of the document still shown; geometry the shown
    // document could not bring in shows the control's text in the status
    // bar and in the message box (the control reports it once per document).
    void OnFileError(int code);
    // Toggles a Boolean of object; answers the value it had.
    static bool Toggle(const LcAmDispatch &object, const char *name, bool *was);

    LcAmDoc *m_doc;
    LcAmControl m_control;
    // The document the control shows: its path and title when it opened.
    bool m_shown = false;
    QString m_shown_path;
    QString m_shown_title;
    // The control reported geometry of the shown document not drawn.
    bool m_shown_incomplete = false;
    QString m_opening;
    // The viewpoint a host set last and the control's viewpoint right
    // after it; none until a host sets one.
    bool m_host_viewpoint_set = false;
    Viewpoint m_host_viewpoint;
    Viewpoint m_shown_viewpoint;
};
