// tkControlProp: the property page a host's property frame shows for the
// control. It edits the control's source document (SRC), its localisation
// code (LocalisationCode) and whether the load progress is shown
// (ShowProgress), writes them back through the control's automation
// interface on Apply, and follows the control's property-change
// notifications while its window exists.
//
// The frame creates the page through the module's class object (not
// aggregated) and drives it through IPropertyPage. Activate connects the
// page to the first object's property notifications and Deactivate ends
// that connection, so the control never keeps a page that is gone.
//
// GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "IPropertyNotifySink.h"
#include "ItkControl5.h"
#include "dispatch/LcAuDispatchImpl.h"
#include "events/LcAuConnectionPointContainer.h"
#include "proppage/IPropertyPage.h"

class QCheckBox;
class QLineEdit;

class tkControlProp : public LcAuDispatchImpl<IPropertyNotifySink>, public IPropertyPage
{
public:
    // The string-table numbers of the page information.
    static constexpr unsigned kTitleString = 104;
    static constexpr unsigned kHelpFileString = 105;
    static constexpr unsigned kDocString = 106;
    // The dispatch identifiers of the control's properties the page shows.
    static constexpr std::int32_t kDispShowProgress = 1;
    static constexpr std::int32_t kDispLocalisationCode = 3;
    static constexpr std::int32_t kDispSRC = 5;

    // The creator of the class object.
    static HRESULT CreateInstance(REFIID iid, void **out);
    // Pages alive in the process (for tests).
    static int GetLiveCount();
    // Opens a help file (a UTF-8 path); the default hands it to the
    // desktop's browser. Tests put a recorder in its place; null restores
    // the default.
    using HelpOpener = std::function<bool(const std::string &path)>;
    static void SetHelpOpener(HelpOpener opener);

    // IUnknown, shared by both interfaces.
    HRESULT QueryInterface(REFIID iid, void **out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // IPropertyPage.
    HRESULT SetPageSite(IPropertyPageSite *site) override;
    HRESULT Activate(QWidget *parent, const QRect *rect, int modal) override;
    HRESULT Deactivate() override;
    HRESULT GetPageInfo(PROPPAGEINFO *info) override;
    HRESULT SetObjects(std::uint32_t count, IUnknown **objects) override;
    HRESULT Show(unsigned command) override;
    HRESULT Move(const QRect *rect) override;
    HRESULT IsPageDirty() override;
    HRESULT Apply() override;
    HRESULT Help(const unsigned short *helpDir) override;
    HRESULT TranslateAccelerator(QEvent *event) override;

    // IPropertyNotifySink.
    HRESULT OnChanged(std::int32_t dispID) override;
    HRESULT OnRequestEdit(std::int32_t dispID) override;

    // The page window while the page is active (for hosts and tests).
    QWidget *GetPageWindow() const { return m_window; }
    // Whether the page is connected to a control's notifications.
    bool IsConnected() const { return m_point.Get() != nullptr; }

protected:
    ~tkControlProp() override;

private:
    tkControlProp();
    // Marks the page dirty and tells the site, once the fields are filled.
    void OnFieldEdited();
    void LoadField(std::int32_t dispID);
    void Disconnect();
    void ReleaseObjects();
    QLineEdit *Edit(int id) const;
    QCheckBox *Check() const;

    LcAuPtr<IPropertyPageSite> m_site;
    std::vector<LcAuPtr<IUnknown>> m_objects;
    LcAuPtr<ItkControl5> m_control;
    // The property-change connection made by Activate.
    LcAuPtr<IConnectionPoint> m_point;
    std::uint32_t m_cookie = 0;
    QPointer<QWidget> m_window;
    bool m_dirty = false;
    bool m_filled = false;
    // Fields are being written from the control: not the user's edits.
    bool m_loading = false;
};
