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
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmWin32BasicString.h"
#include "viewer/LcOaViewer.h"

using namespace exportdialog;

// Carries the export settings into the dialog's controls and, on OK, back again. The constructor
// builds the rows and starts the shared size choice, OnInitDialog fills the lists, and the
// handlers follow the user's choices. Until OK the sides and the level live in m_choice, and the
// format is simply the combo's current item, so OnOK is where these reach the plug-in's settings.
LcOmImageExportDialog::LcOmImageExportDialog(LcOpState *state, LcOmImageExportPlugin *plugin, QWidget *parent)
    : LcOmExportDialog(state, plugin->GetSettings().GetRegistrySection(),
                       {eSizeCombo, eAntiAliasCombo, eWidthEdit, eHeightEdit}, parent),
      m_plugin(plugin)
{
    AddFormatRow(0, eFormatCombo, eOptionsButton);
    QPushButton *ok = AddSizeRows(1, eIDOK, eIDCANCEL);

    ConnectSharedControls(this, ok);

    // The settings' sides pass through the tool, limited to what the
    // renderer draws.
    const LcOmImageExportSettings &settings = m_plugin->GetSettings();
    int maxWidth = 0, maxHeight = 0;
    LcOpViewRendererFactoryPlugin *factory = m_plugin->GetRendererFactory();
    // The limit has to be set before Start, so that the opening sides already meet it. Without a
    // limit from the factory the tool keeps its own, which is none.
    if (factory && factory->GetRendererMaxSize(&maxWidth, &maxHeight))
        m_choice.Tool().SetMaxImageSize(maxWidth, maxHeight);
    m_choice.Start(settings.GetWidth(), settings.GetHeight(), settings.GetAntiAliasIndex());
}

void LcOmImageExportDialog::OnInitDialog()
{
    m_initialised = true;
    m_choice.FillLists();
    auto *format = ControlOf<QComboBox>(this, eFormatCombo);
    format->clear();
    // A settings name that matches no listed plug-in leaves the first entry chosen.
    int chosen = 0;
    const QString named = QString::fromUtf8(m_plugin->GetSettings().GetFormatPlugin());
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
        if (!LcOpImageFormatPlugin::IsA(plugin))
            continue;
        // Users read the format's name ("BMP"), the settings keep the
        // plug-in's ("zupvbmp").
        const QString internal = QString::fromUtf8(plugin->GetName() ? plugin->GetName() : "");
        LcUWideStringBuffer shown;
        static_cast<LcOpImageFormatPlugin *>(plugin)->GetFormatName(&shown);
        const QString text = shown.GetString()
                                 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(shown.GetString()))
                                 : QString();
        // count() is read before addItem, so it is the index this entry is about to get: with two
        // entries listed, a match gives 2.
        if (internal == named)
            chosen = format->count();
        format->addItem(text.isEmpty() ? internal : text, QVariant::fromValue(static_cast<void *>(plugin)));
    }
    format->setCurrentIndex(format->count() ? chosen : -1);
    // Called directly, so that the options button fits the opening selection even if
    // setCurrentIndex reports no change.
    OnFormatSelect();
    OnSizeSelect();
    OnAASelect();
}

// Null while nothing is selected, as with an empty list; callers must check.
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

void LcOmImageExportDialog::OnOK()
{
    // A side still being typed counts as done.
    OnWidthDone();
    OnHeightDone();
    // Fetched after both sides are done, since the tool's values below are final only then.
    // Persistent settings write each value to the store as it is set.
    LcOmImageExportSettings &settings = m_plugin->EditSettings();
    // With no format selected the settings keep the name they had.
    if (LcOpImageFormatPlugin *format = SelectedFormat())
        settings.SetFormatPlugin(format->GetName());
    settings.SetWidth(m_choice.Tool().GetWidth());
    settings.SetHeight(m_choice.Tool().GetHeight());
    settings.SetAntiAliasIndex(m_choice.GetAntiAlias());
    accept();
}
