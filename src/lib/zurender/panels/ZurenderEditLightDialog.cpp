// The edit-light dialog: live temporary application, Apply, OK and Cancel.
// The kit's headers come before Qt's, whose "slots" they would read as a
// macro.
#include "lishader.h"
#include "lishclas.h"
#include "lisesman.h"
#include "sn_api.h"

#include "panels/ZurenderEditLightDialog.h"

#include "Api/LfShaderArg.h"
#include "custom/ZurenderCustomRender.h"
#include "element/LcOwForegroundElement.h"
#include "element/LcOwLightsElement.h"
#include "element/LcOwRenderStyleElement.h"
#include "element/LcOwVistrelElement.h"
#include "kernel/LcOpKernel.h"
#include "state/LcOpAutoLock.h"
#include "resource/LcUResource.h"
#include "panels/ZurenderLightManager.h"
#include "panels/ZurenderManager.h"
#include "runtime/ZurenderRuntime.h"
#include "scope/ZurenderEditScope.h"
#include "util/LcOwUtil.h"
#include "viewer/LcOaViewer.h"
#include "viewer/LcOpKernelViewer.h"

#include <QEvent>

#include <cmath>
#include <vector>
#include <QPushButton>

namespace
{
constexpr unsigned kLightType = 7, kShaderVariable = 65;
// The cloud cover's code in a kit sky type.
constexpr LtNat32 kSkyTypeCloud = 1;
constexpr int kWidth = 360, kHeight = 420, kButtonWidth = 80, kButtonHeight = 26, kMargin = 8;

LcOwVistrelResourceFile::StringId EditTitle(unsigned id)
{
    return static_cast<LcOwVistrelResourceFile::StringId>(id);
}
} // namespace

ZurenderEditLightDialog::ZurenderEditLightDialog(LcOpState *state, ZurenderRuntime *runtime, QWidget *parent)
    : LcOmResizableDialog("Edit Light Dialog", kTemplate, parent), m_state(state), m_runtime(runtime),
      m_editor(this, state)
{
    setObjectName(QStringLiteral("ZurenderEditLightDialog"));
    setModal(false);
    resize(kWidth, kHeight);
    BuildControls();
    if (m_editor.Create(this, "", 609) == 0)
        m_editor.SetActive(1, 1);
}

ZurenderEditLightDialog::~ZurenderEditLightDialog()
{
    // The editor's windows are the dialog's children: they go while the
    // dialog is whole.
    m_editor.Destroy();
    DropSaved();
}

void ZurenderEditLightDialog::BuildControls()
{
    auto button = [this](int id, const char *name, const char *text, int slot) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setProperty("controlId", id);
        b->setGeometry(kWidth - kMargin - (3 - slot) * (kButtonWidth + kMargin) + kMargin,
                       kHeight - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
        return b;
    };
    m_ok = button(1, "editLightOk", "OK", 0);
    m_cancel = button(2, "editLightCancel", "Cancel", 1);
    m_apply = button(kApplyButton, "editLightApply", "Apply", 2);
    m_ok->setDefault(true);
    QObject::connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    QObject::connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
}

int ZurenderEditLightDialog::OnInitDialog()
{
    using namespace LcOmDlgItemEnum;
    // The buttons keep their distance to the bottom right; the editor fills
    // the rest, one margin (the OK button's distance to the bottom) around.
    for (QPushButton *b : {m_ok, m_cancel, m_apply})
        AddControl(b, eRT_NONE, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR);
    const int margin = height() - m_ok->geometry().bottom() - 1;
    if (QWidget *container = m_editor.GetWindow()) {
        container->setGeometry(margin, margin, std::max(width() - 2 * margin, 1),
                               std::max(m_ok->geometry().top() - 2 * margin, 1));
        AddControl(container, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR);
    }
    return LcOmResizableDialog::OnInitDialog();
}

ZurenderCustomRender *ZurenderEditLightDialog::CustomRender() const
{
    return m_runtime ? m_runtime->GetCustomRender() : nullptr;
}

unsigned ZurenderEditLightDialog::LightShaderIndex(_LtEntity *entity)
{
    if (!entity || LiEntityGetType(entity, nullptr) != kLightType)
        return 0;
    LtData shader{};
    if (LiEntityGetVariable(entity, kShaderVariable, &shader) & 2 || !shader.value.ptr)
        return 0;
    return LiShaderGetIndex(static_cast<LtShader>(shader.value.ptr));
}

void ZurenderEditLightDialog::SetEntity(_LtEntity *entity, const char *name)
{
    DropSaved();
    if (entity)
        m_saved = LcOwUtil::CopyEntity(entity, const_cast<char *>(name));
    m_editor.SetEditedEntity(entity);
    if (entity) {
        static constexpr const char *kFallbacks[4] = {"Light", "Foreground", "Background", "Render Style"};
        const int kind = m_kind >= 1 && m_kind <= 4 ? m_kind - 1 : 0;
        const unsigned short *prefix = LcUResource::FindString(kTitleKeys[kind]);
        const QString text = prefix && *prefix
                                 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(prefix))
                                 : QString::fromUtf8(kFallbacks[kind]);
        setWindowTitle(text + QStringLiteral(" ") + QString::fromUtf8(name ? name : ""));
    } else {
        setWindowTitle(QString());
    }
    m_changed = 0;
}

void ZurenderEditLightDialog::DropSaved()
{
    if (m_saved)
        LiEntityDestroy(m_saved);
    m_saved = nullptr;
}

void ZurenderEditLightDialog::ApplyEntity(_LtEntity *entity, int keep, int redraw)
{
    // A light, foreground or background with a NaN or an infinite number
    // is never written.
    if (m_guard || !entity || (m_kind != 4 && !ZurenderLightManager::IsFiniteLight(entity)))
        return;
    // A change the custom render cannot take in place waits for Apply.
    if (redraw)
        if (ZurenderCustomRender *custom = CustomRender())
            if (custom->TryUpdateEntity(entity) == kFullUpdate)
                return;
    m_guard = 1;
    m_changed = keep ? 0 : 1;
    m_temporary = keep ? 0 : 1;
    m_applying = 1;
    // A temporary version is no undo step of its own: the kept write that
    // follows (or the restore of Cancel) is what the user undoes.
    auto *kernel = dynamic_cast<LcOpKernel *>(m_state);
    const int undoWasOff = kernel ? kernel->isOverrideUndoNone() : 0;
    if (kernel && !keep)
        kernel->SetOverrideUndoNone(1);
    ZurenderEditScope edit;
    switch (m_kind) {
    case 1:
        edit.Begin(m_state, EditTitle(kLightEdit));
        LcOwLightsElement::DeltaEditLight(m_state, entity);
        SyncSunLights(entity);
        break;
    case 2: {
        edit.Begin(m_state, EditTitle(kForegroundEdit));
        LcOpAutoLock lock(LcOwForegroundElement::GetClass(), m_state, 0);
        if (LcOwForegroundElement *element = LcOwForegroundElement::Edit(m_state, lock))
            element->Set(entity);
        break;
    }
    case 3:
        edit.Begin(m_state, EditTitle(kBackgroundEdit));
        LcOwVistrelElement::DeltaChangeBackground(m_state, entity);
        break;
    case 4: {
        edit.Begin(m_state, EditTitle(kRenderStyleEdit));
        LcOpAutoLock lock(LcOwRenderStyleElement::GetClass(), m_state, 0);
        if (LcOwRenderStyleElement *element = LcOwRenderStyleElement::Edit(m_state, lock))
            element->Set(entity);
        break;
    }
    default:
        break;
    }
    edit.End();
    if (kernel)
        kernel->SetOverrideUndoNone(undoWasOff);
    m_applying = 0;
    m_temporary = 0;
    if (keep && entity != m_saved) {
        DropSaved();
        m_saved = LcOwUtil::CopyEntity(entity, nullptr);
    }
    if (redraw)
        Redraw();
    m_guard = 0;
}

void ZurenderEditLightDialog::Redraw()
{
    LcOaViewer *viewer = m_state ? const_cast<LcOaViewer *>(m_state->GetViewer()) : nullptr;
    if (!viewer)
        return;
    viewer->RequestRedraw(kRedrawBits);
    if (auto *kernelViewer = dynamic_cast<LcOpKernelViewer *>(viewer))
        kernelViewer->GLRender(0);
}

bool ZurenderEditLightDialog::ReadSunForSky(_LtEntity *sun, SunForSky *out)
{
    constexpr LtNat32 kPlaceByTime = 1;
    auto get = [sun](unsigned argument, LtData *value) {
        *value = LtData{};
        return !(LfShaderArgGet(sun, argument, kArgumentValue, *value) & 2);
    };
    LtData mode{}, altitude{}, azimuth{}, north{}, up{}, time{};
    if (!get(kSunMode, &mode) || !get(kSunAltitude, &altitude) || !get(kSunAzimuth, &azimuth) ||
        !get(kSunNorth, &north) || !get(kSunUp, &up))
        return false;
    out->altitude = altitude.value.d;
    out->azimuth = azimuth.value.d;
    for (int i = 0; i < 3; ++i) {
        out->north[i] = north.value.v[i];
        out->up[i] = up.value.v[i];
    }
    // Placed by its time and location, the sun stands where that puts it
    // (the kit's render works the same out when it prepares the sun).
    if ((mode.value.n32 & kPlaceByTime) && get(kSunTime, &time)) {
        LtData latitude{}, longitude{};
        double a = 0, z = 0;
        if (get(kSunLatitude, &latitude) && get(kSunLongitude, &longitude) &&
            LiSunPosition(latitude.value.d, longitude.value.d,
                          static_cast<const LtTimeDate *>(time.value.ptr), &a, &z) == 0) {
            out->altitude = a;
            out->azimuth = z;
        }
    }
    // The sun's atmosphere: none stands for the kit's default sky type.
    out->cloud = 0;
    LtData skyType{}, cloud{};
    if (get(kSunSkyType, &skyType) && skyType.value.ptr) {
        if (LiSkyTypeGetArg(static_cast<LtSkyType>(skyType.value.ptr), kSkyTypeCloud, &cloud) != 0)
            return false;
        out->cloud = cloud.value.d;
    }
    return std::isfinite(out->altitude) && std::isfinite(out->azimuth) && out->cloud >= 0 && out->cloud <= 1;
}

unsigned ZurenderEditLightDialog::SkyKindForCloud(double cloud, unsigned kind)
{
    // The family the sky has (a kind out of range counts as the first).
    const unsigned family = (kind >= 1 && kind <= 2 * kSkyFamilySize) ? (kind - 1) / kSkyFamilySize : 0;
    const unsigned within = cloud < 1.0 / 3 ? kSkyClear : (cloud < 2.0 / 3 ? kSkyIntermediate : kSkyOvercast);
    return family * kSkyFamilySize + within;
}

bool ZurenderEditLightDialog::WriteSunIntoSky(const SunForSky &sun, _LtEntity *sky)
{
    // Each value goes in the type the sky's argument has.
    auto set = [sky](unsigned argument, auto fill) {
        LtData value{};
        if (LfShaderArgGet(sky, argument, kArgumentValue, value) & 2)
            return false;
        fill(value);
        return !(LfShaderArgSet(sky, argument, value) & 2);
    };
    auto triple = [](const double(&in)[3]) {
        return [&in](LtData &value) {
            for (int i = 0; i < 3; ++i)
                value.value.v[i] = in[i];
        };
    };
    return set(kSkySunAltitude, [&](LtData &value) { value.value.d = sun.altitude; }) &&
           set(kSkySunAzimuth, [&](LtData &value) { value.value.d = sun.azimuth; }) &&
           set(kSkyNorth, triple(sun.north)) && set(kSkyUp, triple(sun.up)) &&
           set(kSkyKind, [&](LtData &value) {
               // The choice's number gives the kind; a choice not among
               // them counts as the first kind.
               unsigned kind = 1;
               for (unsigned i = 0; i < 2 * kSkyFamilySize; ++i)
                   if (kSkyKindChoices[i] == value.value.n32)
                       kind = i + 1;
               value.value.n32 = kSkyKindChoices[SkyKindForCloud(sun.cloud, kind) - 1];
           });
}

void ZurenderEditLightDialog::SyncSunLights(_LtEntity *light)
{
    // This kit's sky light states where the sun stands by arguments of its
    // own (sun altitude and azimuth, north, up), where the sun holds a
    // time-date and a place or its angles: a sky follows the sun through
    // those. The sun's atmosphere (its sky type) holds a cloud cover where
    // the sky holds a kind (clear, intermediate, overcast): the cover
    // chooses the kind.
    if (LightShaderIndex(light) != kSunShader)
        return;
    const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(m_state));
    SunForSky sun{};
    if (!lights || !ReadSunForSky(light, &sun))
        return;
    // The copies first: each edit below replaces the element's entities.
    std::vector<_LtEntity *> skies;
    for (int i = 0; i < lights->GetNum(); ++i)
        if (LightShaderIndex(lights->Get(i)) == kSkyShader)
            skies.push_back(LcOwUtil::CopyEntity(lights->Get(i), nullptr));
    for (_LtEntity *sky : skies) {
        if (WriteSunIntoSky(sun, sky))
            LcOwLightsElement::DeltaEditLight(m_state, sky);
        LiEntityDestroy(sky);
    }
}

void ZurenderEditLightDialog::OnEditorChanged(unsigned flags)
{
    if (m_guard || !isVisible())
        return;
    // A render style is written only by Apply or OK.
    if (m_kind >= 1 && m_kind <= 3)
        ApplyEdited(0, (flags & 2) ? 1 : 0);
}

void ZurenderEditLightDialog::ApplyEdited(int keep, int redraw)
{
    if (m_guard)
        return;
    ApplyEntity(GetEditedEntity(), keep, redraw);
}

void ZurenderEditLightDialog::RestoreSaved()
{
    if (!m_changed)
        return;
    if (m_saved)
        ApplyEntity(m_saved, 0, 0);
    m_changed = 0;
}

void ZurenderEditLightDialog::OnApply()
{
    RestoreSaved();
    if (m_kind == 2 || m_kind == 3)
        if (_LtEntity *edited = GetEditedEntity())
            LiEntityAction(edited, kRegenerateAction, nullptr);
    ApplyEdited(1, 0);
}

void ZurenderEditLightDialog::accept()
{
    LcOmResizableDialog::accept();
    OnApply();
    DropSaved();
    SetEntity(nullptr, nullptr);
    if (ZurenderCustomRender *custom = CustomRender())
        custom->SetLightEditActive(0);
}

void ZurenderEditLightDialog::reject()
{
    LcOmResizableDialog::reject();
    hide();
    RestoreSaved();
    DropSaved();
    SetEntity(nullptr, nullptr);
    if (ZurenderCustomRender *custom = CustomRender())
        custom->SetLightEditActive(0);
}

void ZurenderEditLightDialog::CancelIfShown(int keepDocument)
{
    if (!isVisible() || !m_saved)
        return;
    if (keepDocument)
        m_changed = 0;
    reject();
}

bool ZurenderEditLightDialog::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        return true;
    return LcOmResizableDialog::event(event);
}
