#pragma once
// ZurenderEditLightDialog: the floating dialog in which the light, scenery
// and render pages edit one entity of the review: a light, a foreground, a
// background or a render style. The entity is edited on a private copy in
// the editor container. While a light, foreground or background is edited
// every change goes into the review at once as a temporary version and the
// viewer is drawn again; a render style waits, because changing it means
// rebuilding the whole picture. Apply makes the edited entity the review's,
// OK applies and closes, Cancel puts the entity back as it was when the
// dialog was targeted (or last applied).
//
// The saved copy is what Cancel and a second Apply restore: the review
// never keeps a temporary version the user did not apply, and a second
// Apply starts from the state the first one left.
#include "dialog/LcOmResizableDialog.h"
#include "panels/ZurenderEditLightManager.h"

#include <string>

class LcOpState;
class QPushButton;
class ZurenderCustomRender;
class ZurenderManager;
class ZurenderRuntime;
struct _LtEntity;

class ZurenderEditLightDialog : public LcOmResizableDialog
{
public:
    static constexpr int kTemplate = 922;
    static constexpr int kApplyButton = 15170;
    // Keys of the title prefixes of the edit kinds 1 (light), 2
    // (foreground), 3 (background) and 4 (render style).
    static constexpr const char *kTitleKeys[4] = {
        "zurender_edit_title_light", "zurender_edit_title_foreground", "zurender_edit_title_background",
        "zurender_edit_title_render_style"};
    // Titles of the review edits of each kind.
    static constexpr unsigned kLightEdit = 70, kForegroundEdit = 61, kBackgroundEdit = 20,
                              kRenderStyleEdit = 60;
    // The kit's light shader indices: the sun, whose place and atmosphere
    // every sky light follows, and the sky, with the arguments of each that
    // the sky takes over.
    static constexpr unsigned kSunShader = 989, kSkyShader = 615;
    static constexpr unsigned kSunTime = 990, kSunSkyType = 991, kSunAltitude = 3404, kSunAzimuth = 3405,
                              kSunNorth = 3406, kSunUp = 3407, kSunMode = 3410, kSunLatitude = 3411,
                              kSunLongitude = 3412;
    static constexpr unsigned kSkySunAltitude = 3437, kSkySunAzimuth = 3438, kSkyNorth = 3439, kSkyUp = 3440,
                              kSkyKind = 619;
    // The sky's kinds of atmosphere: the overcast, intermediate and clear
    // sky of the CIE family (1 to 3) and of the IESNA family (4 to 6).
    static constexpr unsigned kSkyOvercast = 1, kSkyIntermediate = 2, kSkyClear = 3, kSkyFamilySize = 3;
    // The index reads and writes the kind by the numbers of its choices:
    // these, for the kinds 1 to 6.
    static constexpr unsigned kSkyKindChoices[2 * kSkyFamilySize] = {3442, 3443, 3444, 3445, 3446, 3447};
    // What the kit reads of an argument, and the action that regenerates
    // a foreground's or background's image.
    static constexpr unsigned kArgumentValue = 0x170002, kRegenerateAction = 0x8001;
    // The custom render's answer for a change that needs a full update.
    static constexpr int kFullUpdate = 2;
    // The viewer's redraw bits for a live change.
    static constexpr unsigned kRedrawBits = 2;

    ZurenderEditLightDialog(LcOpState *state, ZurenderRuntime *runtime, QWidget *parent = nullptr);
    ~ZurenderEditLightDialog() override;
    ZurenderEditLightDialog(const ZurenderEditLightDialog &) = delete;
    ZurenderEditLightDialog &operator=(const ZurenderEditLightDialog &) = delete;

    int OnInitDialog() override;

    // Targets the dialog: the saved copy becomes a copy of entity named
    // name, the editor shows entity, the title the kind's prefix and name.
    // Null clears both.
    void SetEntity(_LtEntity *entity, const char *name);
    // When the dialog is shown and targeted: Cancel; with keepDocument the
    // review keeps the last temporary version.
    void CancelIfShown(int keepDocument);
    // Writes entity into the review as the edit kind says; without keep
    // as a temporary version (Cancel restores the saved copy), with keep as
    // the new saved state. redraw draws the viewer at once.
    void ApplyEntity(_LtEntity *entity, int keep, int redraw);
    // ApplyEntity with the editor's entity.
    void ApplyEdited(int keep, int redraw);
    // The editor reported a change (bit 1 of flags: draw at once).
    void OnEditorChanged(unsigned flags);
    // The Apply button.
    void OnApply();
    // Makes every sky light of the review follow the sun light: where the
    // sun stands and the frame it stands in.
    void SyncSunLights(_LtEntity *light);
    // What a sky light takes of a sun: where the sun stands (its time and
    // place when its mode says so, else its altitude and azimuth), north
    // and up, and the cloud cover of the sun's atmosphere (its sky type;
    // the kit's default atmosphere, cloudless, when it holds none). False
    // when the sun's arguments cannot be read.
    struct SunForSky
    {
        double altitude, azimuth, north[3], up[3], cloud;
    };
    static bool ReadSunForSky(_LtEntity *sun, SunForSky *out);
    // Writes it into a sky light entity's shader; false when the sky's
    // arguments cannot be written. The cloud cover chooses the sky's kind
    // within the family the sky has: clear below a third, overcast from two
    // thirds, intermediate between.
    static bool WriteSunIntoSky(const SunForSky &sun, _LtEntity *sky);
    // The sky kind for a cloud cover within the family of kind (1 to 6).
    static unsigned SkyKindForCloud(double cloud, unsigned kind);

    void SetKind(int kind) { m_kind = kind; }
    int GetKind() const { return m_kind; }
    void SetOwner(ZurenderManager *owner) { m_owner = owner; }
    ZurenderManager *GetOwner() const { return m_owner; }
    int IsChanged() const { return m_changed; }
    int IsApplying() const { return m_applying; }
    int IsTemporary() const { return m_temporary; }
    _LtEntity *GetSavedCopy() const { return m_saved; }
    _LtEntity *GetEditedEntity() const { return m_editor.GetEditedEntity(); }
    ZurenderEditLightManager &GetEditorContainer() { return m_editor; }
    QPushButton *GetOkButton() const { return m_ok; }
    QPushButton *GetCancelButton() const { return m_cancel; }
    QPushButton *GetApplyButton() const { return m_apply; }

    // The kit shader index of a light entity's shader; 0 for anything else.
    static unsigned LightShaderIndex(_LtEntity *entity);

public:
    void accept() override;
    void reject() override;

protected:
    // A deactivation is swallowed: the dialog stays the front editor while
    // the user works in the viewer.
    bool event(QEvent *event) override;

private:
    void BuildControls();
    void RestoreSaved();
    void DropSaved();
    ZurenderCustomRender *CustomRender() const;
    void Redraw();

    LcOpState *m_state;
    ZurenderRuntime *m_runtime;
    int m_kind = 0;
    ZurenderManager *m_owner = nullptr;
    ZurenderEditLightManager m_editor;
    _LtEntity *m_saved = nullptr;
    int m_changed = 0;
    int m_applying = 0;
    int m_guard = 0;
    int m_temporary = 0;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_apply = nullptr;
};
