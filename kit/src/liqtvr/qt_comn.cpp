// The movie atoms the panoramic and the object movies write after their
// sample data, every field as the two movie kinds lay them out.
#include "qt_comn.h"

#include "dr_drivr.h"
#include "lidrvjpg.h"

namespace
{

// Units per second of movie and media times. A panorama tile of 300 units lasts half a second, and
// the 24 tiles together 7200 units or 12 seconds.
constexpr LtNat32 kTimeScale = 600;
constexpr LtNat32 kDefaultQuality = 85;

// A version byte 0 and three flag bytes.
void VersionFlags(RlQtvrAtoms &a, LtNat32 flags = 0)
{
    // The mask keeps the flags out of the version byte: 0x0E is written as 00 00 00 0E.
    a.Nat32(flags & 0xFFFFFF);
}

LtNat32 JpegQuality()
{
    LtData q{};
    _LtDriver *jpeg = LiDriverFindFromName("lidrvjpg");
    // A missing driver or a refused query falls back to the default, so the description can be
    // written in any case.
    if (!jpeg || LiDriverGetControl(jpeg, RL_JPG_CONTROL_QUALITY, &q) != 0)
        return kDefaultQuality;
    return q.value.n32;
}

void JpegDescription(RlQtvrAtoms &a, LtNat32 width, LtNat32 height)
{
    const int64_t at = a.Begin("jpeg");
    a.Zeros(6);
    // The data reference index, counted from 1: it selects the single entry DataInformation
    // writes.
    a.Nat16(1);
    a.Nat16(0);
    a.Nat16(0);
    a.Code("appl");
    a.Nat32(1023);
    // Scales a percentage to 0..1023, multiplying first to keep the precision: 85 gives 86955 /
    // 100 = 869.
    a.Nat32(JpegQuality() * 1023 / 100);
    a.Nat16(width);
    a.Nat16(height);
    a.Fixed(72.0);
    a.Fixed(72.0);
    a.Nat32(0);
    a.Nat16(1);
    a.Counted("Photo - JPEG", 32);
    a.Nat16(24);
    // 0xFFFF is -1 in 16 bits, which says that no colour table follows.
    a.Nat16(0xFFFF);
    a.End(at);
}

// The six times are, in order, preview start and duration, poster time, selection start and
// duration, and current time. nextTrack must be above every track id in use: 3 for the panorama's
// tracks 1 and 2, 2 for the object movie's single track.
void MovieHeader(RlQtvrAtoms &a, LtNat32 duration, const LtNat32 (&times)[6], LtNat32 nextTrack)
{
    const int64_t at = a.Begin("mvhd");
    VersionFlags(a);
    a.Time();
    a.Time();
    a.Nat32(kTimeScale);
    a.Nat32(duration);
    a.Fixed(1.0);
    a.Fixed8(1.0);
    a.Zeros(10);
    a.Matrix();
    for (LtNat32 t : times)
        a.Nat32(t);
    a.Nat32(nextTrack);
    a.End(at);
}

void TrackHeader(RlQtvrAtoms &a, LtNat32 flags, LtNat32 id, LtNat32 duration, double width, double height)
{
    const int64_t at = a.Begin("tkhd");
    VersionFlags(a, flags);
    a.Time();
    a.Time();
    a.Nat32(id);
    a.Nat32(0);
    a.Nat32(duration);
    a.Zeros(8);
    a.Nat16(0);
    a.Nat16(0);
    a.Fixed8(1.0);
    a.Zeros(2);
    a.Matrix();
    a.Fixed(width);
    a.Fixed(height);
    a.End(at);
}

// A single edit plays the whole media from time 0 at normal speed, so movie time and media time
// run alike.
void EditList(RlQtvrAtoms &a, LtNat32 duration)
{
    const int64_t edts = a.Begin("edts");
    const int64_t elst = a.Begin("elst");
    VersionFlags(a);
    a.Nat32(1);
    a.Nat32(duration);
    a.Nat32(0);
    a.Fixed(1.0);
    a.End(elst);
    a.End(edts);
}

void MediaHeader(RlQtvrAtoms &a, LtNat32 duration, LtNat32 quality)
{
    const int64_t at = a.Begin("mdhd");
    VersionFlags(a);
    a.Time();
    a.Time();
    a.Nat32(kTimeScale);
    a.Nat32(duration);
    a.Nat16(0);
    a.Nat16(quality);
    a.End(at);
}

void Handler(RlQtvrAtoms &a, const char *kind, const char *subtype, const char *maker, const char *name)
{
    const int64_t at = a.Begin("hdlr");
    VersionFlags(a);
    a.Code(kind);
    a.Code(subtype);
    if (maker)
        a.Code(maker);
    else
        a.Nat32(0);
    a.Nat32(0);
    a.Nat32(0);
    a.Counted(name);
    a.End(at);
}

void DataInformation(RlQtvrAtoms &a)
{
    const int64_t dinf = a.Begin("dinf");
    const int64_t dref = a.Begin("dref");
    VersionFlags(a);
    a.Nat32(1);
    // This entry's size is written by hand: 4 bytes of size, 4 of type and 4 of flags. Flag 1 says
    // the media data lie in this same file, so no alias record follows; adding anything to the
    // entry means changing the 12.
    a.Nat32(12);
    a.Code("alis");
    a.Nat32(0x00000001);
    a.End(dref);
    a.End(dinf);
}

void GraphicsMode(RlQtvrAtoms &a)
{
    // Mode 0x40 is QuickTime's dither copy; the three values after it are the red, green and blue
    // of its operation colour, at mid scale. Both the video header and the panorama track's "gmin"
    // carry these eight bytes.
    a.Nat16(0x40);
    a.Nat16(0x8000);
    a.Nat16(0x8000);
    a.Nat16(0x8000);
}

void VideoHeader(RlQtvrAtoms &a)
{
    const int64_t at = a.Begin("vmhd");
    VersionFlags(a, 1);
    GraphicsMode(a);
    a.End(at);
}

void OneEntry(RlQtvrAtoms &a, const char *type, LtNat32 first, LtNat32 second)
{
    const int64_t at = a.Begin(type);
    VersionFlags(a);
    a.Nat32(1);
    a.Nat32(first);
    a.Nat32(second);
    // The type's last two letters tell "stsc" from "stts". An "stsc" entry has a third field, the
    // sample description index, here 1; an "stts" entry has just a count and a duration.
    if (type[2] == 's' && type[3] == 'c')
        a.Nat32(1);
    a.End(at);
}

void SampleSizes(RlQtvrAtoms &a, const std::vector<LtNat32> &sizes)
{
    const int64_t at = a.Begin("stsz");
    VersionFlags(a);
    // A common size of 0 announces that a size for each sample follows the count.
    a.Nat32(0);
    a.Nat32(LtNat32(sizes.size()));
    for (LtNat32 size : sizes)
        a.Nat32(size);
    a.End(at);
}

// The chunk offsets of samples laid one after another from 8, with extra
// bytes after the first sample (the panorama header).
void ChunkOffsets(RlQtvrAtoms &a, const std::vector<LtNat32> &sizes, LtNat32 afterFirst)
{
    const int64_t at = a.Begin("stco");
    VersionFlags(a);
    a.Nat32(LtNat32(sizes.size()));
    // The samples start at 8 because "mdat" is the first atom of the file and its header takes 8
    // bytes. With sizes 1000, 900 and 800 and 64 bytes after the first, the offsets are 8, 1072
    // and 1972. One offset per sample matches the one sample per chunk that ImageSampleTable
    // declares.
    uint64_t offset = 8;
    for (size_t i = 0; i < sizes.size(); ++i) {
        a.Nat32(LtNat32(offset));
        offset += sizes[i] + (i == 0 ? afterFirst : 0);
    }
    a.End(at);
}

// The image samples' table: descriptions, times, chunks, sizes, offsets.
void ImageSampleTable(RlQtvrAtoms &a, const RlQtvrState &s, LtNat32 width, LtNat32 height, LtNat32 duration,
                      LtNat32 afterFirst)
{
    const int64_t stbl = a.Begin("stbl");
    const int64_t stsd = a.Begin("stsd");
    VersionFlags(a);
    a.Nat32(1);
    JpegDescription(a, width, height);
    a.End(stsd);
    // One run covers all samples, since they share a duration: 24 of 300 units in a panorama, one
    // unit per frame in an object movie.
    OneEntry(a, "stts", LtNat32(s.sampleSizes.size()), duration);
    OneEntry(a, "stsc", 1, 1);
    SampleSizes(a, s.sampleSizes);
    ChunkOffsets(a, s.sampleSizes, afterFirst);
    a.End(stbl);
}

void UserTexts(RlQtvrAtoms &a, const RlQtvrState &s)
{
    const struct
    {
        bool has;
        const std::string &text;
        // Exactly four bytes with no terminating zero, which suffices because Code reads four.
        const char type[4];
    } texts[] = {{s.hasRights, s.rights, {'\xA9', 'c', 'p', 'y'}},
                 {s.hasInformation, s.information, {'\xA9', 'i', 'n', 'f'}},
                 {s.hasSource, s.source, {'\xA9', 's', 'r', 'c'}}};
    for (const auto &t : texts) {
        // The flag decides, not the length, so a text that was set but is empty still gets its
        // atom.
        if (!t.has)
            continue;
        const int64_t at = a.Begin(t.type);
        a.TextItem(t.text);
        a.End(at);
    }
}

void ControllerType(RlQtvrAtoms &a, const char *type)
{
    const int64_t at = a.Begin("ctyp");
    a.Code(type);
    a.End(at);
}

} // namespace

double RlQtvrDescriptionTilt(const RlQtvrState &s)
{
    const double h = s.fieldOfView / 2;
    double t = s.panoramaTilt;
    const double given = t;
    // First the band t - h to t + h is kept within 80 degrees of the horizon. With a field of view
    // of 60 and a tilt of 60, the top edge would be at 90, so t becomes 50.
    if (t > 0 && 80 - t < h)
        t = 80 - h;
    else if (t <= 0 && t + 80 < h)
        t = h - 80;
    // Then a band wholly above or below the horizon is moved until its nearer edge lies at 0: the
    // 50 from before, with its bottom edge at 20, becomes 30. What comes out is t = h above the
    // horizon and t = -h below it.
    if (t + h < 0)
        t -= t + h;
    else if (t - h > 0)
        t -= t - h;
    // The exact comparison is enough, as t is assigned again only when one of the limits applies.
    if (t != given) {
        LiDiagnosticBegin(0x10000000, RL_QTVR_MESSAGE_TILT, RL_QTVR_MODULE);
        LiDiagnosticDouble(t);
        LiDiagnosticDouble(80.0);
        LiDiagnosticEnd();
    }
    return t;
}

void RlQtvrWritePanoramaHeader(RlQtvrAtoms &a, const RlQtvrState &s)
{
    const int64_t at = a.Begin("pHdr");
    a.Nat32(1);
    a.Fixed(0.0);
    a.Fixed(0.0);
    // The field of view narrows as zoom grows: 60 degrees at zoom 30 gives 42.01. The added 0.01
    // keeps it above zero at zoom 100.
    a.Fixed(s.fieldOfView * (100.0 - s.zoom) / 100.0 + 0.01);
    // These 40 bytes bring the atom to 8 + 16 + 40 = 64, which must stay equal to
    // kRlQtvrPanoramaHeaderBytes: the sample sizes and chunk offsets are computed from that
    // constant, not from what is written here.
    a.Zeros(6 * 4 + 4 * 4);
    a.End(at);
}

void RlQtvrWritePanoramaMovie(RlQtvrAtoms &a, const RlQtvrState &s)
{
    const LtNat32 duration = kRlQtvrTiles * kRlQtvrTileDuration;
    // The panorama is stored on its side, so a tile is panoramaHeight wide and a 24th of the
    // panorama's width high: 104 for a width of 2496.
    const LtNat32 tileHeight = s.panoramaWidth / kRlQtvrTiles;
    const int64_t moov = a.Begin("moov");
    MovieHeader(a, duration, {0, 0, 0, 0, 0, 0}, 3);

    // The image track of the tiles.
    int64_t trak = a.Begin("trak");
    // Track flags are 1 for enabled, 2 for use in the movie, 4 in the preview and 8 in the poster.
    // 0x0E leaves the tile track disabled, while the panorama track below has 0x0F.
    TrackHeader(a, 0x0E, 1, duration, s.panoramaHeight, tileHeight);
    EditList(a, duration);
    int64_t mdia = a.Begin("mdia");
    MediaHeader(a, duration, 0);
    Handler(a, "mhlr", "vide", "appl", "Apple Video Media Handler");
    int64_t minf = a.Begin("minf");
    VideoHeader(a);
    Handler(a, "dhlr", "alis", "appl", "Apple Alias Data Handler");
    DataInformation(a);
    ImageSampleTable(a, s, s.panoramaHeight, tileHeight, kRlQtvrTileDuration, kRlQtvrPanoramaHeaderBytes);
    a.End(minf);
    a.End(mdia);
    a.End(trak);

    // The panorama track: one sample, the panorama header, for the whole
    // movie.
    trak = a.Begin("trak");
    TrackHeader(a, 0x0F, 2, duration, s.windowWidth, s.windowHeight);
    EditList(a, duration);
    mdia = a.Begin("mdia");
    MediaHeader(a, duration, 0);
    {
        const int64_t at = a.Begin("hdlr");
        VersionFlags(a);
        a.Code("mhlr");
        a.Code("STpn");
        a.Code("RLOM");
        a.Nat32(0);
        a.Nat32(0);
        a.Nat8(0);
        a.End(at);
    }
    minf = a.Begin("minf");
    {
        const int64_t gmhd = a.Begin("gmhd");
        const int64_t gmin = a.Begin("gmin");
        VersionFlags(a);
        GraphicsMode(a);
        a.Nat16(0);
        a.Nat16(0);
        a.End(gmin);
        a.End(gmhd);
    }
    Handler(a, "dhlr", "alis", "appl", "Apple Alias Data Handler");
    DataInformation(a);
    const int64_t stbl = a.Begin("stbl");
    {
        const double h = s.fieldOfView / 2, t = RlQtvrDescriptionTilt(s);
        const int64_t stsd = a.Begin("stsd");
        VersionFlags(a);
        a.Nat32(1);
        const int64_t pano = a.Begin("pano");
        a.Zeros(8);
        a.Nat16(0);
        a.Nat16(0);
        a.Nat32(1);
        a.Nat32(0);
        a.Zeros(24);
        a.Nat32(0);
        a.Zeros(36);
        a.Fixed(0.0);
        a.Fixed(360.0);
        // The top and bottom of the visible band: a tilt of 30 with a field of view of 60 gives 60
        // and 0.
        a.Fixed(t + h);
        a.Fixed(t - h);
        a.Fixed(0);
        a.Fixed(0);
        a.Nat32(s.panoramaHeight);
        a.Nat32(s.panoramaWidth);
        a.Nat32(kRlQtvrTiles);
        a.Nat16(0);
        a.Nat16(1);
        a.Nat16(kRlQtvrTiles);
        a.Nat16(24);
        a.Nat32(0);
        a.Nat32(0);
        a.Nat16(0);
        a.Nat16(0);
        a.Nat16(0);
        a.Nat16(8);
        a.End(pano);
        a.End(stsd);
    }
    OneEntry(a, "stts", 1, duration);
    OneEntry(a, "stsc", 1, 1);
    {
        const int64_t at = a.Begin("stsz");
        VersionFlags(a);
        a.Nat32(kRlQtvrPanoramaHeaderBytes);
        a.Nat32(1);
        a.Nat32(kRlQtvrPanoramaHeaderBytes);
        a.End(at);
    }
    {
        const int64_t at = a.Begin("stco");
        VersionFlags(a);
        a.Nat32(1);
        // The panorama header lies straight after the first tile: with a tile of 1000 bytes it is
        // at 1008, and the 64 bytes to 1072 are the gap ChunkOffsets leaves before the second
        // tile.
        a.Nat32(8 + (s.sampleSizes.empty() ? 0 : s.sampleSizes[0]));
        a.End(at);
    }
    a.End(stbl);
    a.End(minf);
    a.End(mdia);
    a.End(trak);

    const int64_t udta = a.Begin("udta");
    ControllerType(a, "STpn");
    UserTexts(a, s);
    // A 32-bit zero closes the list of user data.
    a.Nat32(0);
    a.End(udta);
    a.End(moov);
}

void RlQtvrWriteObjectMovie(RlQtvrAtoms &a, const RlQtvrState &s, LtNat32 width, LtNat32 height,
                            LtNat32 initialFrame)
{
    // A frame lasts one time unit, so the duration equals the number of frames and a frame index
    // serves directly as a time. That is why x can stand in the movie header as preview, poster,
    // selection and current time.
    const LtNat32 frames = LtNat32(s.sampleSizes.size());
    const LtNat32 x = initialFrame;
    const int64_t moov = a.Begin("moov");
    MovieHeader(a, frames, {x, 1, x, x, 1, x}, 2);
    const int64_t trak = a.Begin("trak");
    TrackHeader(a, 0x03, 1, frames, width, height);
    EditList(a, frames);
    const int64_t mdia = a.Begin("mdia");
    MediaHeader(a, frames, 60);
    Handler(a, "mhlr", "vide", nullptr, "Apple Video Media Handler");
    const int64_t minf = a.Begin("minf");
    VideoHeader(a);
    Handler(a, "dhlr", "alis", nullptr, "Apple Alias Data Handler");
    DataInformation(a);
    ImageSampleTable(a, s, width, height, 1, 0);
    a.End(minf);
    a.End(mdia);
    a.End(trak);

    const int64_t udta = a.Begin("udta");
    {
        const int64_t navg = a.Begin("NAVG");
        a.Nat16(1);
        // The atom holds columns and rows in 16 bits, so larger counts lose their upper bits here.
        a.Nat16(s.columns & 0xFFFF);
        a.Nat16(s.rows & 0xFFFF);
        a.Nat16(0);
        a.Nat16(1);
        a.Nat16(1);
        a.Nat16(1);
        a.Nat16(0);
        a.Fixed(180.0);
        a.Fixed(s.panStart);
        a.Fixed(s.panEnd);
        a.Fixed(s.tiltMin);
        a.Fixed(s.tiltMax);
        a.Fixed(s.panInitial);
        a.Fixed(s.tiltInitial);
        a.Nat32(0);
        a.End(navg);
    }
    ControllerType(a, "stna");
    UserTexts(a, s);
    a.Nat32(0);
    a.End(udta);
    a.End(moov);
}
