// The review desktop's first window, as a user sees it on a first start
// (no settings yet): every bar docked beside the view shows its whole title
// in its caption at the window's first size of 900 × 650.
#include <QImage>

#include <map>
#include <sstream>

#include "TarnwickTestKit.h"

namespace
{

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::WaitFor;

// A docked bar's caption from the host's state: the band on the screen and
// the width of the title in the caption's font.
struct Caption
{
    int id = 0;
    QRect band;
    int title = 0;
};

std::vector<Caption> Captions(const std::string &state)
{
    std::vector<Caption> captions;
    std::istringstream lines(state);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("caption ", 0) != 0)
            continue;
        std::istringstream in(line.substr(8));
        Caption c;
        int x = 0, y = 0, w = 0, h = 0;
        in >> c.id >> x >> y >> w >> h >> c.title;
        c.band = QRect(x, y, w, h);
        captions.push_back(c);
    }
    return captions;
}

// Whether a band runs down the side of a bar docked in a row below or
// above the view: its title runs upwards from the band's foot.
bool Upright(const QRect &band)
{
    return band.height() > band.width();
}

// The band's length along its title.
int Length(const QRect &band)
{
    return Upright(band) ? band.height() : band.width();
}

// How far from the band's start the title's letters reach on the screen:
// the last line across the band holding a pixel unlike the line's
// background (the band's shading runs along it, so each line across is one
// colour but for the letters). 0 when the band holds no letters.
int InkReach(const QImage &screen, const QRect &band)
{
    const int length = Length(band), across = Upright(band) ? band.width() : band.height();
    // The point at distance along from the start and across from the side.
    auto at = [&](int along, int side) {
        return Upright(band) ? screen.pixel(band.left() + side, band.bottom() - along)
                             : screen.pixel(band.left() + along, band.top() + side);
    };
    int reach = 0;
    for (int along = 0; along < length; ++along) {
        std::map<QRgb, int> seen;
        for (int side = 0; side < across; ++side)
            ++seen[at(along, side)];
        QRgb background = 0;
        int most = -1;
        for (const auto &[colour, count] : seen)
            if (count > most)
                most = count, background = colour;
        for (int side = 0; side < across; ++side) {
            const QRgb p = at(along, side);
            if (std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
                    std::abs(qBlue(p) - qBlue(background)) >
                120) {
                reach = along + 1;
                break;
            }
        }
    }
    return reach;
}

TEST_F(ReviewFolder, AtTheFirstSizeEveryDockedBarShowsItsWholeTitle)
{
    const std::string state = Path("state.txt");
    Program program(Path("run"), TARNWICK_COLLAB_HOST);
    program.SetEnv("TARNWICK_HOST_STATE", state);
    ASSERT_TRUE(program.Start({m_document}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    const QRect frame = tarnwicktest::WindowGeometry(window);
    ASSERT_EQ(frame.size(), QSize(900, 650));

    // The bars a first start shows beside the view: the selection tree and
    // the plan view on the left, the viewpoints on the right, the comments
    // board below.
    std::vector<Caption> captions;
    ASSERT_TRUE(WaitFor([&] {
        captions = Captions(tarnwicktest::ReadFile(state));
        std::set<int> ids;
        for (const Caption &c : captions)
            ids.insert(c.id);
        return (ids.count(59409) && ids.count(59406) && ids.count(59408) && ids.count(59396)) ||
               !program.Running();
    })) << tarnwicktest::ReadFile(state);
    ASSERT_TRUE(program.Running()) << program.Errors();
    const QImage screen = tarnwicktest::StableShot(frame, Path("first.png"), 8);
    ASSERT_FALSE(screen.isNull());
    for (const Caption &c : captions) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(screen.rect().contains(c.band));
        // The title begins 3 pixels into the band: it has room for all its
        // letters, and the screen shows them up to the last.
        EXPECT_LE(c.title + 3, Length(c.band));
        const int reach = InkReach(screen, c.band);
        EXPECT_GE(reach, 3 + c.title - 2) << "the title's last letters are cut off";
        EXPECT_LT(reach, Length(c.band));
    }
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}

// Where each shown bar docks, by id, from the host's state.
std::map<int, QRect> Bars(const std::string &state)
{
    std::map<int, QRect> bars;
    std::istringstream lines(state);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("bar ", 0) != 0)
            continue;
        std::istringstream in(line.substr(4));
        int id = 0, x = 0, y = 0, w = 0, h = 0;
        in >> id >> x >> y >> w >> h;
        bars[id] = QRect(x, y, w, h);
    }
    return bars;
}

// The right-hand side at the first size: the attribute bar above the
// viewpoints bar in one column, each with room for more than a line, and
// the tilt bar, as narrow as its slider, in a column of its own at the
// outer side (sharing their column, its slider's height left the other
// two about 30 pixels each).
TEST_F(ReviewFolder, AtTheFirstSizeTheAttributeAndViewpointsBarsShareAColumnBesideTheTiltBar)
{
    const std::string state = Path("state.txt");
    Program program(Path("run"), TARNWICK_COLLAB_HOST);
    program.SetEnv("TARNWICK_HOST_STATE", state);
    ASSERT_TRUE(program.Start({m_document}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    std::map<int, QRect> bars;
    ASSERT_TRUE(WaitFor([&] {
        bars = Bars(tarnwicktest::ReadFile(state));
        return (bars.count(59413) && bars.count(59408) && bars.count(59418)) || !program.Running();
    })) << tarnwicktest::ReadFile(state);
    ASSERT_TRUE(program.Running()) << program.Errors();
    const QRect attributes = bars[59413], viewpoints = bars[59408], tilt = bars[59418];
    EXPECT_GE(attributes.height(), 100) << tarnwicktest::ReadFile(state);
    EXPECT_GE(viewpoints.height(), 100) << tarnwicktest::ReadFile(state);
    EXPECT_LT(attributes.bottom(), viewpoints.top());
    EXPECT_EQ(attributes.left(), viewpoints.left());
    EXPECT_EQ(attributes.width(), viewpoints.width());
    EXPECT_GT(tilt.left(), viewpoints.right());
    EXPECT_LT(tilt.width(), 80);
    EXPECT_GE(tilt.height(), attributes.height() + viewpoints.height());
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}

} // namespace
