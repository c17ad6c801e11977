/*
 * Keeps radio buttons, colour swatches and a picture box in step with a background entity and
 * writes the user's choices back to it. Refresh is the hub: it finds the background again from
 * m_entity, derives the kind from the background's shader id and reads that kind's arguments into
 * m_values. The click handlers go the other way, from m_values to the entity, and then refresh and
 * tell the parent. Refresh does nothing until Init has looked up the shader and argument ids.
 * While m_linking or m_cloudsRunning is set, certain notices from the kit are ignored, because the
 * editor itself is causing the changes.
 */
#include "Widgets/LcBackGroundEditor.h"
#include "Widgets/LfEditorDialog.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Api/LcPrompter.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Api/LfShaderArg.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfColour.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfEntityHelpers.h"
#include "Utils/LfTexts.h"
#include "Widgets/LcWidgetShaderArgEditor.h"
#include "Widgets/LcWidgetShaderEditor.h"
#include "Widgets/LfBackgroundPreview.h"

#include "liitface.h"
#include "lisesman.h"
#include "sn_api.h"
#include "sn_shidx.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QVBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <new>

namespace
{
constexpr LtNat32 kBackgroundShader = 0x1308002, kAccessVariable = 0x8000A, kWriteRight = 0x2;
constexpr LtNat32 kBackgroundClass = 0x50007, kSceneType = 8, kBackgroundType = 19;
constexpr unsigned kWidgetChangedMsg = 0xC0004;
// The position in this table is the Kind value. The radio ids in the constructor and the shader
// ids and radio texts in Init follow the same order, so a kind that is added or moved has to
// change in all of them together.
const char *const kShaderNames[5] = {"none", "plain", "scaled image", "graduated", "clouds"};


LtData Colour(const double (&c)[3])
{
    LtData d{};
    d.type = LtTypeColour;
    std::copy(c, c + 3, d.value.v);
    return d;
}

// Leaves c as it was when the argument id is 0, the query reports failure or the value is not a
// colour, so a remembered colour survives a background that cannot supply one.
void ReadColour(_LtEntity *background, unsigned argument, double (&c)[3])
{
    LtData d{};
    if (argument && !(LfShaderArgGet(background, argument, kArgQueryValue, d) & 2) && d.type == LtTypeColour)
        std::copy(d.value.v, d.value.v + 3, c);
}

// A null entity gives 0, which matches neither the scene type nor the background type, so callers
// can compare without a null test of their own.
LtNat32 TypeOf(_LtEntity *entity)
{
    return entity ? LiEntityGetType(entity, nullptr) : 0;
}
} // namespace

// Built on first use and returned by reference: the destructor assigns to it, and LFM_ModifyStyle
// copies from it when the persistent bit is added.
LtBackgroundValues &LcBackGroundEditor::SharedValues()
{
    static LtBackgroundValues shared;
    return shared;
}

LcBackGroundEditor::LcBackGroundEditor(QWidget *parent) : LcDialog(parent)
{
    auto *grid = new QGridLayout(this);
    const unsigned radioIds[5] = {kKindNone, kKindPlain, kKindImage, kKindGraduated, kKindClouds};
    for (int kind = 0; kind < 5; ++kind) {
        m_radios[kind] = new QRadioButton(this);
        // Qt does not let the checked button of an exclusive group be unchecked by code. Refresh
        // has to be able to clear all five when the background's shader is none of the known ones.
        m_radios[kind]->setAutoExclusive(false);
        LfSetControlId(m_radios[kind], radioIds[kind]);
        // The clicked signal is not sent by setChecked, so the marks Refresh sets do not come back
        // here as choices.
        connect(m_radios[kind], &QRadioButton::clicked, this, [this, kind] {
            ChooseKind(kind);
            // The click has already marked the button. When ChooseKind returns early, this puts
            // the marks back to the kind the background really has.
            Refresh(false);
        });
    }
    // The order top, bottom, plain is shared by the swatches, the labels and the colours in
    // PaintSwatches, so index 2 is the plain colour throughout.
    const unsigned swatchIds[3] = {kTopSwatch, kBottomSwatch, kPlainSwatch};
    const unsigned labelIds[3] = {kTopLabel, kBottomLabel, kPlainLabel};
    for (int i = 0; i < 3; ++i) {
        m_swatches[i] = new QLabel(this);
        m_swatches[i]->setFixedSize(32, 16);
        m_swatches[i]->setAutoFillBackground(true);
        // A QLabel has no click signal, so presses are caught in eventFilter, which reads the
        // swatch's id back from its object name.
        m_swatches[i]->installEventFilter(this);
        LfSetControlId(m_swatches[i], swatchIds[i]);
        m_labels[i] = new QLabel(this);
        LfSetControlId(m_labels[i], labelIds[i]);
    }
    m_previewBox = new QLabel(this);
    m_previewBox->setFixedSize(m_box);
    m_previewBox->setAlignment(Qt::AlignCenter);
    LfSetControlId(m_previewBox, kPreview);
    m_browse = new QPushButton(this);
    LfSetControlId(m_browse, kBrowse);
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    m_cloudsButton = new QPushButton(this);
    LfSetControlId(m_cloudsButton, kCloudsSettings);
    connect(m_cloudsButton, &QPushButton::clicked, this, [this] { OnCloudsSettings(); });

    // The rows on screen do not follow the Kind order: graduated comes before the image and takes
    // two rows, one for each of its colours.
    grid->addWidget(m_radios[kNone], 0, 0);
    grid->addWidget(m_radios[kPlain], 1, 0);
    grid->addWidget(m_labels[2], 1, 1);
    grid->addWidget(m_swatches[2], 1, 2);
    grid->addWidget(m_radios[kGraduated], 2, 0);
    grid->addWidget(m_labels[0], 2, 1);
    grid->addWidget(m_swatches[0], 2, 2);
    grid->addWidget(m_labels[1], 3, 1);
    grid->addWidget(m_swatches[1], 3, 2);
    grid->addWidget(m_radios[kImage], 4, 0);
    grid->addWidget(m_browse, 4, 1);
    grid->addWidget(m_previewBox, 4, 2);
    grid->addWidget(m_radios[kClouds], 5, 0);
    grid->addWidget(m_cloudsButton, 5, 1);
}

// Any editor that goes overwrites the shared copy, persistent or not, so the last one destroyed
// decides what a later persistent editor starts with.
LcBackGroundEditor::~LcBackGroundEditor()
{
    SharedValues() = m_values;
}

long LcBackGroundEditor::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned,
                                         unsigned, unsigned)
{
    return LfCreateEditorDialog<LcBackGroundEditor>(widget, parent, title);
}

void LcBackGroundEditor::Init()
{
    LcResourceScope scope;
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
    const int radioTexts[5] = {9411, 9412, 9414, 9416, 9419};
    for (int kind = 0; kind < 5; ++kind)
        m_radios[kind]->setText(LfNotifyText(radioTexts[kind]));
    m_labels[0]->setText(LfNotifyText(9417));
    m_labels[1]->setText(LfNotifyText(9418));
    m_labels[2]->setText(LfNotifyText(9413));
    m_browse->setText(LfNotifyText(9415));
    m_cloudsButton->setText(LfNotifyText(9439));
    // An id of 0 counts as absent: Refresh never matches such a shader and ChooseKind refuses its
    // kind. ReadArguments likewise skips an argument whose id is 0.
    for (int kind = 0; kind < 5; ++kind)
        m_shaders[kind] = LiShaderStringGetIndex("background", kShaderNames[kind], nullptr);
    m_plainColour = LiShaderStringGetIndex("background", "plain", "colour");
    m_fileName = LiShaderStringGetIndex("background", "scaled image", "file name");
    m_topColour = LiShaderStringGetIndex("background", "graduated", "top colour");
    m_bottomColour = LiShaderStringGetIndex("background", "graduated", "bottom colour");
    m_cloudsColour = LiShaderStringGetIndex("background", "clouds", "clouds colour");
    m_cloudsBackground = LiShaderStringGetIndex("background", "clouds", "background colour");
    m_cloudsScale = LiShaderStringGetIndex("background", "clouds", "scale");
    m_cloudsDetail = LiShaderStringGetIndex("background", "clouds", "detail");
    m_box = m_previewBox->size();
    m_radios[kClouds]->setVisible(m_exposeClouds);
    m_cloudsButton->setVisible(m_exposeClouds);
    for (QWidget *w : std::initializer_list<QWidget *>{m_radios[0], m_radios[1], m_radios[2], m_radios[3],
                                                       m_radios[4], m_swatches[0], m_swatches[1],
                                                       m_swatches[2], m_browse, m_cloudsButton})
        ToolTipAddTool(w, LfGetWidgetHelpString(70, static_cast<int>(w->objectName().toUInt())));
    // Set only now, when texts and ids are in place, because Refresh returns at once before it.
    // The call that follows is therefore the first that has an effect.
    m_initialised = true;
    Refresh(false);
}

// Without an entity the answer is no. When the access variable cannot be read, the entity counts
// as writable; otherwise the write bit decides, so a value of 3 allows changes and a value of 1
// does not.
bool LcBackGroundEditor::Writable() const
{
    if (!m_entity)
        return false;
    LtData access{};
    return LiEntityGetVariable(m_entity, kAccessVariable, &access) != 0 || (access.value.n32 & kWriteRight);
}

void LcBackGroundEditor::PaintSwatches()
{
    const double *colours[3] = {m_values.top, m_values.bottom, m_values.plain};
    for (int i = 0; i < 3; ++i)
        LfFillWindowColour(m_swatches[i], LfColourToRGB(colours[i]));
}

void LcBackGroundEditor::Refresh(bool tellParent)
{
    if (!m_initialised)
        return;
    const bool writable = Writable();
    PaintSwatches();
    // Looked up anew on each refresh instead of being trusted from before. It stays null for an
    // entity that may not be written or a scene without a background child; the kind then falls to
    // none and no arguments are read.
    m_background = nullptr;
    if (writable) {
        const LtNat32 type = TypeOf(m_entity);
        if (type == kSceneType)
            m_background = LfEntityGetChildOfType(m_entity, kBackgroundType);
        else if (type == kBackgroundType)
            m_background = m_entity;
    }
    m_kind = kNone;
    bool known = true;
    if (m_background) {
        LtData shader{};
        // A background whose shader is not among the five keeps m_kind at kNone, but known stays
        // false, so no radio button is marked and the user is not told that there is no
        // background.
        known = false;
        if (LiEntityGetVariable(m_background, kBackgroundShader, &shader) == 0)
            for (int kind = 0; kind < 5; ++kind)
                if (m_shaders[kind] && shader.value.n32 == m_shaders[kind]) {
                    m_kind = kind;
                    known = true;
                }
    }
    for (int kind = 0; kind < 5; ++kind) {
        m_radios[kind]->setChecked(known && kind == m_kind);
        m_radios[kind]->setEnabled(writable);
    }
    m_swatches[2]->setEnabled(writable && m_kind == kPlain);
    m_labels[2]->setEnabled(writable && m_kind == kPlain);
    m_browse->setEnabled(writable && m_kind == kImage);
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_swatches[0], m_swatches[1], m_labels[0], m_labels[1]})
        w->setEnabled(writable && m_kind == kGraduated);
    m_cloudsButton->setEnabled(writable && m_kind == kClouds);
    // Reading comes before the preview and the second painting, since both show values that may
    // just have changed.
    if (m_background)
        ReadArguments(m_kind);
    RebuildPreview();
    PaintSwatches();
    // Refreshes that answer a notice from the kit pass false; those that follow a change made in
    // this editor, or a newly set entity, pass true.
    if (tellParent)
        LfSendGenMsgToParent(this, kWidgetChangedMsg, nullptr, nullptr, nullptr, 0);
}

// Reads just the arguments of the kind in use. The values of the other kinds stay as remembered,
// which is what lets the user switch away and back without losing them.
void LcBackGroundEditor::ReadArguments(int kind)
{
    LtData d{};
    switch (kind) {
    case kPlain:
        ReadColour(m_background, m_plainColour, m_values.plain);
        break;
    case kImage:
        // A string argument that holds a null pointer is remembered as an empty name; a failed
        // query or another type leaves the old name.
        if (m_fileName && !(LfShaderArgGet(m_background, m_fileName, kArgQueryValue, d) & 2) &&
            d.type == LtTypeString)
            m_values.fileName = d.value.str ? d.value.str : "";
        break;
    case kGraduated:
        ReadColour(m_background, m_topColour, m_values.top);
        ReadColour(m_background, m_bottomColour, m_values.bottom);
        break;
    case kClouds:
        ReadColour(m_background, m_cloudsColour, m_values.clouds);
        ReadColour(m_background, m_cloudsBackground, m_values.cloudsBackground);
        // Either real type is read from the double member; a value of another type keeps the
        // remembered scale.
        if (m_cloudsScale && !(LfShaderArgGet(m_background, m_cloudsScale, kArgQueryValue, d) & 2))
            m_values.cloudsScale =
                d.type == LtTypeFloat || d.type == LtTypeDouble ? d.value.d : m_values.cloudsScale;
        if (m_cloudsDetail && !(LfShaderArgGet(m_background, m_cloudsDetail, kArgQueryValue, d) & 2) &&
            d.type == LtTypeInt32)
            m_values.cloudsDetail = d.value.i32;
        break;
    default:
        break;
    }
}

// The reverse of ReadArguments: writes one kind's remembered values. ChooseKind uses it on a new
// or changed background, and OnCloudsSettings to apply the clouds again.
void LcBackGroundEditor::SetArguments(_LtEntity *background, int kind)
{
    switch (kind) {
    case kPlain:
        LfShaderArgSet(background, m_plainColour, Colour(m_values.plain));
        break;
    case kImage:
        // An empty name is not written, so whatever file argument the background has remains.
        if (!m_values.fileName.empty())
            LfShaderArgSet(background, m_fileName, RlDataText(m_values.fileName.c_str()));
        break;
    case kGraduated:
        LfShaderArgSet(background, m_topColour, Colour(m_values.top));
        LfShaderArgSet(background, m_bottomColour, Colour(m_values.bottom));
        break;
    case kClouds:
        LfShaderArgSet(background, m_cloudsColour, Colour(m_values.clouds));
        LfShaderArgSet(background, m_cloudsBackground, Colour(m_values.cloudsBackground));
        LfShaderArgSet(background, m_cloudsScale, RlDataReal(m_values.cloudsScale, LtTypeFloat));
        {
            LtData detail{};
            detail.type = LtTypeInt32;
            detail.value.i32 = m_values.cloudsDetail;
            LfShaderArgSet(background, m_cloudsDetail, detail);
        }
        break;
    default:
        break;
    }
}

// A scene gets a newly made background entity, while a background edited directly keeps its
// identity and only has its shader variable changed. m_kind is not set here: the closing Refresh
// derives it from what the entity then holds.
void LcBackGroundEditor::ChooseKind(int kind)
{
    if (kind == m_kind || !m_entity || kind < 0 || kind > 4 || !m_shaders[kind])
        return;
    if (kind == kImage && m_values.fileName.empty()) {
        // Without a file there is no picture to show: the user is asked for
        // one, and a cancel leaves the kind shown before.
        std::string chosen;
        if (!LcPrompter::Get().ChooseFile(this, m_values.fileName, chosen) || chosen.empty()) {
            Refresh(false);
            return;
        }
        m_values.fileName = chosen;
    }
    const LtNat32 type = TypeOf(m_entity);
    if (type == kSceneType) {
        LtShader shader = LiShaderCreateByIndex(kBackgroundClass, m_shaders[kind]);
        if (!shader)
            return;
        // The picture's name is put on the shader first, so it is already there when the
        // background is made from it.
        if (kind == kImage && !m_values.fileName.empty()) {
            const LtData name = RlDataText(m_values.fileName.c_str());
            LiShaderSetArgByIndex(shader, m_fileName, &name);
        }
        _LtEntity *background = LiEntityCreateBackground(nullptr, shader);
        // The shader serves only to make the background and is destroyed whether or not that
        // worked.
        LiShaderDestroy(shader);
        if (!background)
            return;
        // The arguments are set while the new background is still outside the scene, so the scene
        // receives it complete.
        SetArguments(background, kind);
        LfEditorCancelRender();
        // Putting in the new background can bring remove or delete notices for the old one. The
        // flag makes LFM_RemoveEntity and LFM_DeleteEntity skip their own handling, which would
        // otherwise refresh in the middle of the exchange.
        m_linking = 1;
        // A background the scene did not take belongs to nobody, so it is destroyed here, still
        // under m_linking.
        if (LiEntitySetEntity(m_entity, background, nullptr, 0x30000) & 2)
            LiEntityDestroy(background);
        m_linking = 0;
    } else if (type == kBackgroundType) {
        const LtData shader = RlDataNat32(m_shaders[kind], LtTypeNat32);
        if (LiEntitySetVariable(m_entity, kBackgroundShader, &shader) & 2)
            return;
        SetArguments(m_entity, kind);
    }
    Refresh(true);
}

void LcBackGroundEditor::OnBrowse()
{
    std::string chosen;
    // Only a confirmed choice changes the file: a cancel keeps the one the
    // background has.
    if (!LcPrompter::Get().ChooseFile(this, m_values.fileName, chosen) || chosen.empty())
        return;
    m_values.fileName = chosen;
    // The render is cancelled before the argument changes. When the image kind is not the one
    // shown, the name is only remembered, for the next time that kind is chosen.
    if (m_background && m_kind == kImage) {
        LfEditorCancelRender();
        LfShaderArgSet(m_background, m_fileName, RlDataText(chosen.c_str()));
    }
    Refresh(true);
}

void LcBackGroundEditor::OnSwatch(unsigned id)
{
    // The pair stays null and 0 for a swatch that does not belong to the kind shown, and the test
    // further down then ends the call.
    double *colour = nullptr;
    unsigned argument = 0;
    if (id == kPlainSwatch && m_kind == kPlain) {
        colour = m_values.plain;
        argument = m_plainColour;
    } else if (id == kTopSwatch && m_kind == kGraduated) {
        colour = m_values.top;
        argument = m_topColour;
    } else if (id == kBottomSwatch && m_kind == kGraduated) {
        colour = m_values.bottom;
        argument = m_bottomColour;
    }
    LcApplication *app = LfApp();
    LcCallBackHandler *handler = app ? app->GetCallBackHandler() : nullptr;
    if (!colour || !m_background || !handler)
        return;
    // Starts as the present colour, so a dialog that leaves it alone compares equal below and no
    // render is cancelled for nothing.
    double chosen[3] = {colour[0], colour[1], colour[2]};
    if (handler->SelectColour(this, colour, chosen) != 0 || std::equal(chosen, chosen + 3, colour))
        return;
    std::copy(chosen, chosen + 3, colour);
    LfEditorCancelRender();
    double value[3] = {chosen[0], chosen[1], chosen[2]};
    LfShaderArgSet(m_background, argument, Colour(value));
    Refresh(true);
}

// Tries the full shader editor first and falls back to the argument editor when that one cannot be
// created or has no window. Null means that neither could be made, and OnCloudsSettings then shows
// no dialog.
std::unique_ptr<LcWidget> LcBackGroundEditor::MakeCloudsEditor(QDialog *dialog)
{
    constexpr unsigned long long kStyle = 0x261;
    auto full = std::make_unique<LcWidgetShaderEditor>();
    if (!(full->Create(dialog, "", kStyle) & 2) && full->GetWindow()) {
        full->SetShaderArgMode(0);
        full->ShowShaderCombo(0);
        full->EnableAlwaysApplyChanges(1);
        full->SetEntity(m_background, 1);
        return full;
    }
    auto arguments = std::make_unique<LcWidgetShaderArgEditor>();
    if ((arguments->Create(dialog, "", kStyle) & 2) || !arguments->GetWindow())
        return nullptr;
    arguments->SetShaderArgMode(0);
    arguments->SetEntity(m_background, 1);
    return arguments;
}

void LcBackGroundEditor::OnCloudsSettings()
{
    if (!m_background || m_kind != kClouds)
        return;
    QDialog dialog(this);
    dialog.setWindowTitle(LfNotifyText(9419));
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowSystemMenuHint);
    dialog.setFixedSize(300, 200);
    dialog.move(m_radios[kClouds]->mapToGlobal(QPoint(0, 0)));
    auto *column = new QVBoxLayout(&dialog);
    std::unique_ptr<LcWidget> editor = MakeCloudsEditor(&dialog);
    if (!editor)
        return;
    auto *window = static_cast<QWidget *>(editor->GetWindow());
    column->addWidget(window);
    if (Font())
        window->setFont(*static_cast<const QFont *>(Font()));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    // The editor's own changes do not refresh this dialog while it runs.
    m_cloudsRunning = 1;
    const int accepted = LcPrompter::Get().RunModal(&dialog);
    m_cloudsRunning = 0;
    // The values the dialog left are read before its editor lets go of the
    // background: a shader editor that goes may write back what it held.
    if (accepted)
        Refresh(false);
    editor->SetEntity(static_cast<_LtEntity *>(nullptr), 1);
    // The window is deleted while the dialog on the stack still exists. Qt takes a deleted child
    // off its parent's list, so the dialog does not delete it a second time.
    delete window;
    editor.reset();
    if (!accepted)
        return;
    // Tested again because the refresh after the dialog may have found another background or kind.
    // Setting the arguments now puts the accepted values over anything the editor wrote back when
    // it let go.
    if (m_background && m_kind == kClouds) {
        SetArguments(m_background, kClouds);
        Refresh(true);
    }
}

// A left press on an enabled swatch opens the colour choice. The event is not consumed: it still
// goes to the base class, whose answer is returned.
bool LcBackGroundEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        for (QLabel *swatch : m_swatches)
            if (watched == swatch && swatch->isEnabled())
                OnSwatch(swatch->objectName().toUInt());
    return LcDialog::eventFilter(watched, event);
}

// Runs on each refresh whatever the kind, so the remembered picture stays visible while another
// kind is in use. An empty name also leaves the last picture standing.
void LcBackGroundEditor::RebuildPreview()
{
    if (m_values.fileName.empty())
        return;
    QImage picture;
    // A file that cannot be read leaves the picture as it was.
    if (!LfBackgroundPreview(m_values.fileName, m_box.width(), m_box.height(), picture))
        return;
    m_preview = picture;
    m_previewBox->setPixmap(QPixmap::fromImage(m_preview));
}

// Null, the entity already held and types other than scene and background are refused with
// 0x20000000, so this call cannot be used to empty the editor; the remove and delete notices do
// that.
unsigned LcBackGroundEditor::LFM_SetEntity(_LtEntity *entity, int flag)
{
    const LtNat32 type = TypeOf(entity);
    if (!CanSetEntity() || !entity || entity == m_entity || (type != kSceneType && type != kBackgroundType))
        return 0x20000000;
    m_entity = entity;
    Refresh(true);
    return LcDialog::LFM_SetEntity(entity, flag);
}

unsigned LcBackGroundEditor::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags)
{
    // Lets through low twelve bits from 0x800 to 0xBFF: 0x800 passes, while 0xC00 has the bit too
    // but fails the second test.
    if ((flags & 0x800) && (flags & 0xFFF) < 0xC00) {
        if (oldEntity && oldEntity == m_entity) {
            m_entity = newEntity;
            Refresh(false);
        } else if (oldEntity && oldEntity == m_background) {
            // The new background is not taken from newEntity; Refresh looks it up again through
            // m_entity.
            Refresh(false);
        }
    }
    return LcDialog::LFM_ExchangeEntity(oldEntity, newEntity, flags);
}

// Losing the background alone keeps the scene, and the refresh looks for another child. Losing
// m_entity itself leaves nothing writable, so the refresh disables the controls.
unsigned LcBackGroundEditor::LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity)
{
    if (!m_linking && entity && (entity == m_entity || entity == m_background)) {
        if (entity == m_entity)
            m_entity = nullptr;
        m_background = nullptr;
        Refresh(false);
    }
    return LcDialog::LFM_RemoveEntity(parent, entity);
}

unsigned LcBackGroundEditor::LFM_DeleteEntity(_LtEntity *entity, const char *name)
{
    if (!m_linking && entity && (entity == m_entity || entity == m_background)) {
        if (entity == m_entity)
            m_entity = nullptr;
        m_background = nullptr;
        Refresh(false);
    }
    return LcDialog::LFM_DeleteEntity(entity, name);
}

unsigned LcBackGroundEditor::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    // The clouds dialog edits this same background, so its change notices are held back until it
    // has closed.
    if (!m_cloudsRunning && entity && (entity == m_entity || entity == m_background))
        Refresh(false);
    return LcDialog::LFM_EntityChanged(entity, flags);
}

unsigned LcBackGroundEditor::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    // A bit counts when either argument names it, and add wins when both do: 0x10000 in remove
    // alone hides the clouds controls, while in add it shows them.
    const unsigned long long named = remove | add;
    if (named & kExposeCloudsBit) {
        m_exposeClouds = (add & kExposeCloudsBit) ? 1 : 0;
        m_radios[kClouds]->setVisible(m_exposeClouds);
        m_cloudsButton->setVisible(m_exposeClouds);
        Refresh(false);
    }
    if (named & kPersistentBit) {
        m_persistent = (add & kPersistentBit) ? 1 : 0;
        // The shared values replace those of all kinds, and the refresh below then reads the
        // present kind's arguments from the background over them.
        if (m_persistent)
            m_values = SharedValues();
        Refresh(false);
    }
    return LcDialog::LFM_ModifyStyle(remove, add);
}

unsigned LcBackGroundEditor::LFM_SetFont(void *font)
{
    LcDialog::LFM_SetFont(font);
    if (font)
        LfSetDialogFont(this, static_cast<const QFont *>(font), 1);
    return 0;
}

unsigned LcBackGroundEditor::LFM_ParentNotify(unsigned kind)
{
    QWidget *parent = parentWidget();
    if (kind != 0 || !parent || !IsAutoResizable())
        return 0;
    const int m0 = LfEditorMetric(0), m1 = LfEditorMetric(1);
    // The margins come off both sides and the result is held at 0: a parent 10 wide with a margin
    // of 7 would otherwise give a width of -4.
    setGeometry(m0, m1, std::max(0, parent->width() - 2 * m0), std::max(0, parent->height() - 2 * m1));
    return 0;
}
