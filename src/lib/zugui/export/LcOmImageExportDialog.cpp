// LcOmImageExportDialog: the image export's settings dialog.
#include "export/LcOmImageExportDialog.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

#include "export/LcOmExportDialogControls.h"
#include "export/LcOmImageExportPlugin.h"
#include "imageformat/LcOpImageFormatPlugin.h"
#include "plugin/LcOpViewRendererFactoryPlugin.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "state/LcOpState.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmWin32BasicString.h"
#include "viewer/LcOaViewer.h"

namespace
{

constexpr LcUSysRegistry::Mode kMode = 11;

} // namespace

using namespace exportdialog;

LcOmImageExportDialog::LcOmImageExportDialog(LcOpState *state, LcOmImageExportPlugin *plugin, QWidget *parent)
    : QDialog(parent), m_state(state), m_plugin(plugin)
{
    auto *grid = new QGridLayout(this);
    auto add = [&](QWidget *control, int id, int row, int column, int span = 1) {
        LcOmDesktopResourceModule::SetControlId(control, id);
        grid->addWidget(control, row, column, 1, span);
    };
    grid->addWidget(new QLabel(QStringLiteral("Format:"), this), 0, 0);
    add(new QComboBox(this), eFormatCombo, 0, 1, 2);
    add(new QPushButton(QStringLiteral("Options..."), this), eOptionsButton, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Size:"), this), 1, 0);
    add(new QComboBox(this), eSizeCombo, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Width:"), this), 2, 0);
    add(new QLineEdit(this), eWidthEdit, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Height:"), this), 2, 2);
    add(new QLineEdit(this), eHeightEdit, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Anti-aliasing:"), this), 3, 0);
    add(new QComboBox(this), eAntiAliasCombo, 3, 1, 3);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    add(ok, eIDOK, 4, 2);
    add(new QPushButton(QStringLiteral("Cancel"), this), eIDCANCEL, 4, 3);

    connect(ControlOf<QPushButton>(this, eOptionsButton), &QPushButton::clicked, this,
            [this] { OnOptions(); });
    connect(ControlOf<QComboBox>(this, eFormatCombo), &QComboBox::activated, this,
            [this] { OnFormatSelect(); });
    connect(ControlOf<QComboBox>(this, eSizeCombo), &QComboBox::activated, this, [this] { OnSizeSelect(); });
    connect(ControlOf<QComboBox>(this, eAntiAliasCombo), &QComboBox::activated, this,
            [this] { OnAASelect(); });
    ControlOf<QLineEdit>(this, eWidthEdit)->installEventFilter(new FocusOutFilter(this, [this] {
        OnWidthDone();
    }));
    ControlOf<QLineEdit>(this, eHeightEdit)->installEventFilter(new FocusOutFilter(this, [this] {
        OnHeightDone();
    }));
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(ControlOf<QPushButton>(this, eIDCANCEL), &QPushButton::clicked, this, &QDialog::reject);

    // The settings' sides pass through the tool, limited to what the
    // renderer draws.
    const LcOmImageExportSettings &settings = m_plugin->GetSettings();
    int maxWidth = 0, maxHeight = 0;
    LcOpViewRendererFactoryPlugin *factory = m_plugin->GetRendererFactory();
    if (factory && factory->GetRendererMaxSize(&maxWidth, &maxHeight))
        m_size.SetMaxImageSize(maxWidth, maxHeight);
    int width = settings.GetWidth(), height = settings.GetHeight();
    m_size.SetWidth(&width);
    m_size.SetHeight(&height);
    m_anti_alias = settings.GetAntiAliasIndex();
}

int LcOmImageExportDialog::DoModal()
{
    if (!m_initialised)
        OnInitDialog();
    return exec() == QDialog::Accepted ? 1 : 2;
}

void LcOmImageExportDialog::OnInitDialog()
{
    m_initialised = true;
    const char *section = m_plugin->GetSettings().GetRegistrySection();
    const int selection = *section ? LcUSysRegistry::GetInt32(section, "Size", 0, kMode) : 0;
    auto *size = ControlOf<QComboBox>(this, eSizeCombo);
    size->clear();
    for (unsigned id : kSizeStrings)
        size->addItem(Text(id));
    size->setCurrentIndex(selection >= 0 && selection < 3 ? selection : 0);
    auto *antiAlias = ControlOf<QComboBox>(this, eAntiAliasCombo);
    antiAlias->clear();
    for (unsigned id : kAntiAliasStrings)
        antiAlias->addItem(Text(id));
    antiAlias->setCurrentIndex(m_anti_alias);
    auto *format = ControlOf<QComboBox>(this, eFormatCombo);
    format->clear();
    int chosen = 0;
    const QString named = QString::fromUtf8(m_plugin->GetSettings().GetFormatPlugin());
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
        if (!LcOpImageFormatPlugin::IsA(plugin))
            continue;
        const QString name = QString::fromUtf8(plugin->GetName() ? plugin->GetName() : "");
        if (name == named)
            chosen = format->count();
        format->addItem(name, QVariant::fromValue(static_cast<void *>(plugin)));
    }
    format->setCurrentIndex(format->count() ? chosen : -1);
    OnFormatSelect();
    OnSizeSelect();
    OnAASelect();
}

LcOpImageFormatPlugin *LcOmImageExportDialog::SelectedFormat() const
{
    auto *format = ControlOf<QComboBox>(this, eFormatCombo);
    return format->currentIndex() < 0
               ? nullptr
               : static_cast<LcOpImageFormatPlugin *>(format->currentData().value<void *>());
}

void LcOmImageExportDialog::OnFormatSelect()
{
    LcOpImageFormatPlugin *format = SelectedFormat();
    ControlOf<QPushButton>(this, eOptionsButton)->setEnabled(format && format->HasOptions());
}

void LcOmImageExportDialog::OnOptions()
{
    if (LcOpImageFormatPlugin *format = SelectedFormat())
        format->OptionsDialog(m_state, this);
}

void LcOmImageExportDialog::ViewSize(int *width, int *height) const
{
    *width = 0;
    *height = 0;
    if (const LcOaViewer *viewer = m_state ? m_state->GetViewer() : nullptr)
        viewer->GetWindowSize(width, height);
}

void LcOmImageExportDialog::OnSizeSelect()
{
    const int selection = ControlOf<QComboBox>(this, eSizeCombo)->currentIndex();
    const char *section = m_plugin->GetSettings().GetRegistrySection();
    if (*section)
        LcUSysRegistry::SetInt32(section, "Size", selection, kMode);
    int viewWidth = 0, viewHeight = 0;
    ViewSize(&viewWidth, &viewHeight);
    bool editable = true;
    if (selection == 1 && viewWidth > 0 && viewHeight > 0)
        m_size.SetAspectRatio(viewWidth, viewHeight);
    else if (selection == 2 && viewWidth > 0 && viewHeight > 0) {
        m_size.SetAspectRatio(0.0);
        m_size.Invalidate();
        m_size.SetWidth(&viewWidth);
        m_size.SetHeight(&viewHeight);
        editable = false;
    } else
        m_size.SetAspectRatio(0.0);
    ShowSize();
    ControlOf<QLineEdit>(this, eWidthEdit)->setEnabled(editable);
    ControlOf<QLineEdit>(this, eHeightEdit)->setEnabled(editable);
}

void LcOmImageExportDialog::OnAASelect()
{
    const int index = ControlOf<QComboBox>(this, eAntiAliasCombo)->currentIndex();
    m_anti_alias = index >= 0 ? index : 0;
}

// The size tool corrects what was typed (below 1: 1) and says when it did.
void LcOmImageExportDialog::OnWidthDone()
{
    int width = EditValue(this, eWidthEdit);
    if (m_size.SetWidth(&width))
        ShowSize();
}

void LcOmImageExportDialog::OnHeightDone()
{
    int height = EditValue(this, eHeightEdit);
    if (m_size.SetHeight(&height))
        ShowSize();
}

void LcOmImageExportDialog::ShowSize()
{
    SetEditValue(this, eWidthEdit, m_size.GetWidth());
    SetEditValue(this, eHeightEdit, m_size.GetHeight());
}

void LcOmImageExportDialog::OnOK()
{
    // A side still being typed counts as done.
    OnWidthDone();
    OnHeightDone();
    LcOmImageExportSettings &settings = m_plugin->EditSettings();
    if (LcOpImageFormatPlugin *format = SelectedFormat())
        settings.SetFormatPlugin(format->GetName());
    settings.SetWidth(m_size.GetWidth());
    settings.SetHeight(m_size.GetHeight());
    settings.SetAntiAliasIndex(m_anti_alias);
    accept();
}
