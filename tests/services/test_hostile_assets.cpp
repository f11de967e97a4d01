// Damaged or hostile asset files: what they can make the game allocate is bounded, the asset is
// named in the log, and the game goes on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Image.h"
#include "platform/core/Log.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/services/Plist.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// A PNG file of a few bytes whose header claims a size (its pixel data is a stub).
std::vector<uint8_t> pngClaiming(uint32_t w, uint32_t h) {
    // The eight signature bytes, then the header chunk: its length 13 as four big-endian bytes and
    // its IHDR tag.
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Width and height follow with the high byte first, so 60000 (0xEA60) becomes 00 00 EA 60.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
    for (uint8_t v : {8, 6, 0, 0, 0}) b.push_back(v);    // 8-bit RGBA, no interlace
    for (int i = 0; i < 4; ++i) b.push_back(0);          // checksum (not checked before the size)
    b.insert(b.end(), 1000, 0x42);                       // a stub of pixel data
    return b;
}

// A JPEG header whose first frame claims a size.
std::vector<uint8_t> jpegClaiming(int w, int h) {
    // A segment length counts its own two bytes, so 4 leaves two bytes of payload. The frame
    // header then stores height before width, each as two bytes with the high one first.
    std::vector<uint8_t> b = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, // a short application segment
                              0xFF, 0xC0, 0x00, 0x11, 0x08, uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8), uint8_t(w), 3};
    b.insert(b.end(), 1000, 0x11);
    return b;
}

// A GIF or BMP header claiming a size.
std::vector<uint8_t> gifClaiming(int w, int h) {
    // GIF stores the low byte first and has 16 bits for a side, so 65535 is the largest size it
    // can claim.
    std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8)};
    b.insert(b.end(), 500, 0);
    return b;
}
std::vector<uint8_t> bmpClaiming(int32_t w, int32_t h) {
    // 54 bytes are the 14-byte file header plus the 40-byte info header. Fields that are not set
    // below stay zero.
    std::vector<uint8_t> b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    for (int i = 0; i < 4; ++i) {
        // Width sits at offset 18 and height at 22, low byte first. Converting to unsigned before
        // the shift keeps negative heights well defined: -100000 is 0xFFFE7960 and is written as
        // 60 79 FE FF.
        b[std::size_t(18 + i)] = uint8_t(uint32_t(w) >> (8 * i));
        b[std::size_t(22 + i)] = uint8_t(uint32_t(h) >> (8 * i));
    }
    return b;
}

TEST(HostilePictures, HeadersClaimingHugeSizesAreRefusedBeforeDecoding) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // Text the log must contain, normally the claimed size.
        const char* says;
    };
    // 9000 x 9 has a long side but only 81000 pixels, while 5000 x 5000 has shorter sides and 25
    // million pixels. A width of 4000000000 and the smallest 32-bit height have no positive signed
    // 32-bit form, so those two rows look only for the other side in the log.
    const std::vector<Case> cases = {
        {"PNG 60000 x 60000", pngClaiming(60000, 60000), "60000 x 60000"},
        {"PNG 4000000000 wide", pngClaiming(4000000000u, 10), "x 10"},
        {"PNG 9000 x 9", pngClaiming(9000, 9), "9000 x 9"},
        {"PNG 5000 x 5000", pngClaiming(5000, 5000), "5000 x 5000"},
        {"PNG 0 x 0", pngClaiming(0, 0), "0 x 0"},
        {"JPEG 60000 x 60000", jpegClaiming(60000, 60000), "60000 x 60000"},
        {"GIF 65535 x 65535", gifClaiming(65535, 65535), "65535 x 65535"},
        {"BMP 100000 x -100000", bmpClaiming(100000, -100000), "100000 x 100000"},
        {"BMP with the smallest height", bmpClaiming(10, std::numeric_limits<int32_t>::min()), "10 x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image img;
        // The capture encloses just this load, so the text checked below cannot come from another
        // row.
        log::startCapture();
        EXPECT_FALSE(img.loadFromMemory(c.bytes.data(), c.bytes.size(), "hostile.png"));
        const std::string text = log::stopCapture();
        EXPECT_NE(text.find("hostile.png"), std::string::npos) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_TRUE(img.empty());
    }
}

TEST(HostilePictures, AFileOnDiskIsNamedAndAGoodPictureStillLoads) {
    // mkdtemp writes the final name over the X characters, so it needs a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/fizz-pictures-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    const fs::path huge = dir / "huge.png";
    const std::vector<uint8_t> bytes = pngClaiming(60000, 60000);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(huge, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Image img;
    log::startCapture();
    EXPECT_FALSE(img.loadFile(huge.string()));
    const std::string text = log::stopCapture();
    EXPECT_NE(text.find(huge.string()), std::string::npos) << text;

    // The same Image that refused the huge file now has to load a good one. In a 4 x 3 picture the
    // pixel (3, 2) is the last one, so a mix-up of rows and columns would show.
    Image good(4, 3, 0x10203040);
    ASSERT_TRUE(good.savePng((dir / "good.png").string()));
    ASSERT_TRUE(img.loadFile((dir / "good.png").string()));
    EXPECT_EQ(img.getWidth(), 4);
    EXPECT_EQ(img.getPixel(3, 2), 0x10203040u);
    fs::remove_all(dir);
}

TEST(HostilePlists, RealsBeyondTheIntegersGiveTheDefault) {
    struct Case {
        double real;
        long long expected;
    };
    // The default -7 marks a refused conversion. 9.3e18 lies just above the 64-bit limit of about
    // 9.22e18, while 3.9 and -3.9 are cut toward zero to 3 and -3.
    const std::vector<Case> cases = {
        {1e30, -7},  {-1e30, -7}, {std::nan(""), -7}, {std::numeric_limits<double>::infinity(), -7},
        {9.3e18, -7}, {3.9, 3},   {-3.9, -3},         {2e9, 2000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.real);
        EXPECT_EQ(PlistValue::makeReal(c.real).asInt(-7), c.expected);
    }
    PlistValue parsed;
    ASSERT_TRUE(plist::parse("<plist><dict><key>n</key><real>1e30</real></dict></plist>", parsed));
    EXPECT_EQ(parsed["n"].asInt(-7), -7);
}

TEST(HostileParticles, HugeParticleCountsAreCappedAndTheFileIsNamed) {
    char tmpl[] = "/tmp/fizz-particles-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    // The count arrives as an integer, as reals on both sides of the float limit of about 3.4e38,
    // and as a string too long for 32 bits. Each must end at the same cap.
    for (const std::string value : {"<integer>2000000000</integer>", "<real>1e30</real>", "<real>1e300</real>",
                                    "<string>9999999999999</string>"}) {
        SCOPED_TRACE(value);
        const fs::path file = dir / "burst.plist";
        // Opening the stream truncates the file, so the same name serves each value. The other
        // fields push lifespan close to zero, and speed and size beyond what a float can hold.
        std::ofstream(file) << "<plist><dict><key>maxParticles</key>" << value
                            << "<key>particleLifespan</key><real>1e-30</real>"
                               "<key>speed</key><real>1e300</real><key>startParticleSize</key><real>-1e300</real>"
                               "</dict></plist>";
        log::startCapture();
        ParticleSystem* ps = ParticleSystem::create(file.string());
        const std::string text = log::stopCapture();
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->getTotalParticles(), ParticleSystem::kMaxParticles);
        // A plain narrowing of 1e300 to float would not give a finite number, so the loader has to
        // bound these fields too.
        EXPECT_TRUE(std::isfinite(ps->getSpeed()));
        EXPECT_TRUE(std::isfinite(ps->getStartSize()));
        EXPECT_NE(text.find(file.string()), std::string::npos) << text;
        // It runs, and never holds more than its cap.
        for (int i = 0; i < 5; ++i) ps->update(1.f / 60);
        EXPECT_LE(ps->getParticleCount(), ParticleSystem::kMaxParticles);
    }
    // Counts passed directly in code are bounded at both ends: 2000000000 becomes the cap and -5
    // becomes 0.
    EXPECT_EQ(ParticleSystem::createWithTotalParticles(2000000000)->getTotalParticles(), ParticleSystem::kMaxParticles);
    EXPECT_EQ(ParticleSystem::createWithTotalParticles(-5)->getTotalParticles(), 0);
    fs::remove_all(dir);
}

} // namespace
