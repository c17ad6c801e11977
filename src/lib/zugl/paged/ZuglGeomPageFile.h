// ZuglGeomPageFile: a page file of drawing-layer geometry. Subclasses store
// the pages (a published document's chunks, a scratch file for geometry
// made in memory); this class keeps the cache of loaded geometry that all
// references to one page share, holding one count on each cached geometry.
#pragma once

#include <cstdint>
#include <vector>

#include "paging/LcUPageFile.h"

class ZuglGeomRef;
class ZuglGeometry;

class ZuglGeomPageFile : public LcUPageFile
{
public:
    ZuglGeomPageFile() = default;
    // Releases every cached geometry.
    ~ZuglGeomPageFile() override;

    // A scratch page file adopts the reference (becomes its page file with
    // page id 0, so a later page-out can write it); nothing here.
    virtual void AddScratchGeometry(ZuglGeomRef *ref);
    // Called before a reference's geometry is changed in place.
    virtual void GeometryEdited(ZuglGeomRef *ref) = 0;
    // The stored form of page id, read without decoding it: a key of all
    // else its decoding depends on, then the bytes its geometry is decoded
    // from. Pages whose stored forms are equal hold equal geometry, so that
    // comparing forms stands in for paging both in; unequal forms may still
    // hold equal geometry. 0 when the file keeps no such form for id or it
    // cannot be read (form is then empty).
    virtual int ReadStoredForm(unsigned id, std::vector<unsigned char> *form);
    // The length ReadStoredForm would give page id, found without reading
    // it; 0 when not known. Equal forms have equal lengths, so two known
    // lengths that differ spare reading either form.
    virtual std::uint64_t GetStoredFormLength(unsigned id);
    // 1 when page id here and page otherId of other are decoded from equal
    // bytes of their files in the same way, so that their stored forms are
    // equal; found without decoding either. 0 says nothing of their forms.
    virtual int IsSameRawStoredForm(unsigned id, ZuglGeomPageFile *other, unsigned otherId);
    // Page id here and page other_id of other.
    struct PagePair
    {
        unsigned id;
        ZuglGeomPageFile *other;
        unsigned other_id;
    };
    // What IsSameRawStoredForm tells of every pair, asked all at once so
    // that the file may compare their bytes side by side: (*same)[i] for
    // pairs[i]. Here one pair after the other.
    virtual void AreSameRawStoredForms(const std::vector<PagePair> &pairs, std::vector<unsigned char> *same);
    // Starts what AreSameRawStoredForms asks, for the file to answer as
    // the pairs are asked about later: (*known)[i] is 2 for a pair not
    // answered yet, else AreSameRawStoredForms's answer. Here every pair is
    // answered at once.
    virtual void StartSameRawStoredForms(const std::vector<PagePair> &pairs,
                                         std::vector<unsigned char> *known);
    // Starts comparing the stored forms of the pairs, where the file can do
    // it on other threads from what it decodes ahead (ExpectStoredFormReads
    // told it, and told other, of both pages), for ComparedStoredForms to
    // answer. Nothing here.
    virtual void StartStoredFormCompares(const std::vector<PagePair> &pairs);
    // Whether the stored forms of page id here and page otherId of other
    // are equal, as a comparison StartStoredFormCompares started found (it
    // is waited for): 1 or 0; -1 when none was started for the pair or it
    // could not read both forms, which are then read to be compared. Here
    // always -1.
    virtual int ComparedStoredForms(unsigned id, ZuglGeomPageFile *other, unsigned otherId);
    // The pages whose stored forms are about to be read, in the order they
    // will be, so that the file may decode them ahead, on other threads;
    // ReadStoredForm gives what it would without it. An empty list ends
    // that and frees what was decoded ahead. Nothing here.
    virtual void ExpectStoredFormReads(const std::vector<unsigned> &ids);

    // The geometry of page id: from the cache, or read (after a page-out to
    // make room unless action is 6). Null with *status 1 while a
    // non-blocking read (type 1, or type 2, which does not wait for a page
    // decoding on other threads either) is pending, null with another
    // status when the read failed.
    ZuglGeometry *ReadGeom(unsigned id, Type type, Status *status, LcUPage::Action action,
                           LcUPageOutProgress *progress);
    // Stores a geometry; its new page id, 0 when the file cannot write.
    unsigned WriteGeom(ZuglGeometry *geometry);
    // 1 when the file takes geometry through WriteGeomLater now: it writes
    // on a thread of its own, to a file it could open. 0 here.
    virtual int CanWriteLater();
    // Takes the caller's count on geometry, which nobody else holds (nor
    // any of its parts), and answers the page id it will be read back from
    // at once; the file writes it, and frees it, on its own thread. A read
    // of that page waits for the write; should the write fail the file
    // keeps the geometry for the page, so nothing is lost. Only for a file
    // whose CanWriteLater answers 1 (0 here, with the count not taken).
    virtual unsigned WriteGeomLater(ZuglGeometry *geometry);
    // The cached geometry of id, null when none (also beyond the cache).
    ZuglGeometry *GetCache(unsigned id) const;
    // Replaces the cached geometry of id: releases the old one, takes a
    // reference to the new one (when not null).
    void SetCache(unsigned id, ZuglGeometry *geometry);
    // How many cache slots hold a geometry.
    int GetCachedCount() const { return m_cached_count; }

private:
    int m_cached_count = 0;
};
