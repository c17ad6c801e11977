/*
 * Fills the plug-in list once, when Make attaches a new list object to the state. Two optional
 * elements come first, then one item for each plug-in in database order. The items are cached by
 * CacheItem, and one that cannot be made ends the fill with a failure.
 */
#include "global/tkPluginsColl.h"

#include "adaptor/LcOieAdaptor.h"
#include "adaptor/tkOpInternalPlugin.h"
#include "interference/tkOpCollidorElement.h"
#include "plugindb/LcOpDB.h"
#include "tree/LcOpUserSelectionTreePlugin.h"
#include "usertree/tkOpUserSelectionTree.h"
#include "vistrel/tkOwVistrelElement.h"

HRESULT tkPluginsColl::Make(LcOpState *state, const LcOcomLockRef &lock, IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    tkPluginsColl *coll = nullptr;
    if (!state || CreateInstance(&coll) != S_OK)
        return E_FAIL;
    *result = static_cast<IDispatch *>(coll);
    return coll->Attach(state, lock);
}

HRESULT tkPluginsColl::FillItems()
{
    // The materials module's element first, when the module is loaded.
    if (LcAuPtr<IDispatch> vistrel = tkOwVistrelElement::Make(static_cast<LcOpState *>(m_container), m_lock))
        CacheItem(vistrel.Get());
    // The interference element, outside the embeddable control only, and
    // only when the interference modules are there.
    if (!LcOpDB::GetActiveXMode()) {
        try {
            LcAuPtr<IDispatch> element = tkOpCollidorElement::Make(static_cast<LcOpState *>(m_container));
            if (!element)
                return E_FAIL;
            CacheItem(element.Get());
        } catch (const LcOcomErr &e) {
            // A missing interference element only leaves the list shorter. Other kernel errors go
            // on to the caller.
            if (e.GetCode() != LcOcomErr::eELEMENT_NOT_PRESENT)
                throw;
        }
    }
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
        // A null entry fails the whole fill, so the list never silently skips a plug-in.
        if (!plugin)
            return E_FAIL;
        IDispatch *item = nullptr;
        if (LcOieAdaptor *adaptor = LcOieAdaptor::Of(plugin)) {
            // An automation plug-in is listed as itself.
            item = adaptor->GetPluginObject();
            if (!item)
                return E_FAIL;
            // Each branch must leave item with one reference for the loop to give back after
            // CacheItem. The adaptor's object gets it here, while the wrapper branches receive it
            // from their Make.
            item->AddRef();
        } else if (LcOpUserSelectionTreePlugin::IsA(plugin)) {
            if (!tkOpUserSelectionTreePlugin::Make(static_cast<LcOpUserSelectionTreePlugin *>(plugin), m_lock,
                                                   &item))
                return E_FAIL;
        } else if (!tkOpInternalPlugin::Make(plugin, m_lock, &item)) {
            return E_FAIL;
        }
        CacheItem(item);
        item->Release();
    }
    return S_OK;
}
