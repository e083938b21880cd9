/*
 * Tests three image helpers. downscaleImage halves an image repeatedly, averaging each 2 x 2 block
 * with rounding, and resamples only when halving cannot land exactly on the target size. blurImage
 * runs a 9-pixel box blur along rows and then columns of ARGB images. frostedBackdrop yields a
 * quarter-size, softened copy. Test images are software ARGB images, so the pixels read back are
 * exactly the ones written, and blocks gives each size x size tile its own colour so any mixing
 * between tiles shows up as a wrong pixel.
 */
#include "kit/ImageFilters.h"

#include <gtest/gtest.h>

using zelk::blurImage;
using zelk::downscaleImage;
using zelk::frostedBackdrop;

namespace
{
    juce::Image argb (int w, int h, juce::Colour fill = juce::Colours::black)
    {
        // The image is created uncleared and then filled, alpha included, with one colour.
        juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
        image.clear (image.getBounds(), fill);
        return image;
    }

    // Blocks of size x size pixels, each its own opaque colour.
    juce::Colour blockColour (int bx, int by)
    {
        // Neighbouring blocks differ by 5 in red or by 7 in green even after the uint8 wrap, so
        // any bleed between them changes a pixel.
        return juce::Colour ((juce::uint8) (bx * 5), (juce::uint8) (by * 7), (juce::uint8) ((bx * 3 + by * 11) & 0xff));
    }

    juce::Image blocks (int w, int h, int size)
    {
        auto image = argb (w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixelAt (x, y, blockColour (x / size, y / size));
        return image;
    }

    int blue (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getBlue(); }
}

TEST (ImageFilters, HalvingLandsOnTheQuarterSizeWithoutResampling)
{
    // 912 -> 456 -> 228 and 680 -> 340 -> 170: each 4 x 4 block averages to
    // exactly its own colour; a final resample would bleed neighbours in.
    const auto source = blocks (912, 680, 4);
    // 4 x 4 blocks and two exact halvings mean each output pixel comes from one block alone.
    const auto small = downscaleImage (source, 228, 170);

    ASSERT_EQ (small.getWidth(), 228);
    ASSERT_EQ (small.getHeight(), 170);
    EXPECT_EQ (small.getFormat(), juce::Image::ARGB);

    int wrong = 0;
    for (int y = 0; y < 170; ++y)
        for (int x = 0; x < 228; ++x)
            wrong += small.getPixelAt (x, y) != blockColour (x, y);
    EXPECT_EQ (wrong, 0);
}

TEST (ImageFilters, HalvingRoundsEachByteToTheNearest)
{
    struct Case { int a, b, c, d, expected; };
    // The expected values fit adding 2 before dividing the sum of four by 4. For example 1 + 2 = 3
    // gives 0, 2 + 2 = 4 gives 1, 255 * 3 + 254 + 2 = 1021 gives 255, and 101 + 2 = 103 gives 25.
    const Case cases[] = {
        { 0, 0, 0, 1, 0 },      // 1/4 rounds down
        { 0, 0, 1, 1, 1 },      // 2/4 rounds up
        { 0, 1, 1, 1, 1 },      // 3/4 rounds up
        { 255, 255, 255, 254, 255 },
        { 10, 20, 30, 41, 25 }, // 101/4 = 25.25
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.a << " " << c.b << " " << c.c << " " << c.d);
        auto image = argb (2, 2);
        image.setPixelAt (0, 0, juce::Colour (0, 0, (juce::uint8) c.a));
        image.setPixelAt (1, 0, juce::Colour (0, 0, (juce::uint8) c.b));
        image.setPixelAt (0, 1, juce::Colour (0, 0, (juce::uint8) c.c));
        image.setPixelAt (1, 1, juce::Colour (0, 0, (juce::uint8) c.d));

        const auto one = downscaleImage (image, 1, 1);
        ASSERT_EQ (one.getBounds(), juce::Rectangle<int> (1, 1));
        EXPECT_EQ (blue (one, 0, 0), c.expected);
        // Four opaque pixels average to a fully opaque one.
        EXPECT_EQ (one.getPixelAt (0, 0).getAlpha(), 255);
    }
}

TEST (ImageFilters, SizesTheHalvingCannotReachAreResampled)
{
    struct Case { int w, h, tw, th; };
    // These targets are not reached by halving alone: 5 x 3 halves only to 2 x 1, 100 only to 50,
    // and 40 x 10 only along its width. Equal and larger targets fall through to resampling too.
    const Case cases[] = {
        { 5, 3, 1, 1 },       // 5 x 3 -> 2 x 1 -> resampled
        { 100, 100, 30, 30 }, // 100 -> 50 -> resampled
        { 40, 10, 10, 10 },   // only the width could halve
        { 7, 9, 7, 9 },       // already the target
        { 3, 3, 6, 6 },       // upwards
    };

    const auto grey = juce::Colour (0xff808080);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.w << "x" << c.h << " -> " << c.tw << "x" << c.th);
        const auto out = downscaleImage (argb (c.w, c.h, grey), c.tw, c.th);
        ASSERT_EQ (out.getBounds(), juce::Rectangle<int> (c.tw, c.th));
        // Two corners and the centre are sampled, so both the resampled edges and the interior are
        // checked.
        for (auto [x, y] : { std::pair { 0, 0 }, { c.tw - 1, c.th - 1 }, { c.tw / 2, c.th / 2 } })
        {
            const auto p = out.getPixelAt (x, y);
            EXPECT_NEAR (p.getAlpha(), 255, 3); // the resampler fades the outer edge a little
            EXPECT_NEAR (p.getRed(), 0x80, 1);
        }
    }
}

TEST (ImageFilters, TheCallersImageIsNeverShared)
{
    auto source = argb (8, 8, juce::Colours::white);
    // Even at the same size the result is a separate copy: painting it red leaves the source
    // white.
    auto same = downscaleImage (source, 8, 8);
    same.clear (same.getBounds(), juce::Colours::red);
    EXPECT_EQ (source.getPixelAt (3, 3), juce::Colours::white);

    // A single-channel or RGB source comes back as ARGB.
    const juce::Image rgb (juce::Image::RGB, 16, 16, true, juce::SoftwareImageType());
    EXPECT_EQ (downscaleImage (rgb, 4, 4).getFormat(), juce::Image::ARGB);

    // An invalid source or a zero target gives an invalid image rather than an empty one.
    EXPECT_FALSE (downscaleImage ({}, 4, 4).isValid());
    EXPECT_FALSE (downscaleImage (source, 0, 4).isValid());
}

TEST (ImageFilters, BoxBlurSpreadsAlongARowWithClampedEnds)
{
    // One row: a bright pixel spreads over 9 pixels at a truncated ninth; at
    // the ends the window reads the end pixel again.
    struct Case { int brightAt; std::vector<int> expected; };
    // 255 / 9 truncates to 28 on each pixel within 4 of the bright one. At an end the window reads
    // the end pixel again for each place outside the image: for x 0 the bright pixel counts 5
    // times, giving 5 * 255 / 9 = 141, and for x 1 it counts 4 times, giving 113.
    const Case cases[] = {
        { 10, { 0, 0, 0, 0, 0, 0, 28, 28, 28, 28, 28, 28, 28, 28, 28, 0, 0, 0, 0, 0 } },
        { 0, { 141, 113, 85, 56, 28, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 19, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 28, 56, 85, 113, 141 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.brightAt);
        auto row = argb (20, 1);
        row.setPixelAt (c.brightAt, 0, juce::Colour (0xff0000ff));
        blurImage (row);

        for (int x = 0; x < 20; ++x)
        {
            EXPECT_EQ (blue (row, x, 0), c.expected[(size_t) x]) << "at " << x;
            EXPECT_EQ (row.getPixelAt (x, 0).getAlpha(), 255);
        }
    }
}

TEST (ImageFilters, BoxBlurRunsDownColumnsToo)
{
    // A uniform column stays as it is.
    auto column = argb (1, 30, juce::Colour (0xff336699));
    blurImage (column);
    for (int y = 0; y < 30; ++y)
        ASSERT_EQ (column.getPixelAt (0, y), juce::Colour (0xff336699));

    // A bright pixel in a column spreads over 9 rows, alpha included.
    auto tall = juce::Image (juce::Image::ARGB, 1, 30, true, juce::SoftwareImageType());
    tall.setPixelAt (0, 15, juce::Colours::white);
    blurImage (tall);
    for (int y = 0; y < 30; ++y)
    {
        // Rows within 4 of row 15 get 255 / 9 = 28; rows further away stay at 0.
        const int expected = std::abs (y - 15) <= 4 ? 28 : 0;
        EXPECT_EQ (juce::Image::BitmapData (tall, juce::Image::BitmapData::readOnly).getPixelPointer (0, y)[3], expected) << y;
    }

    // Rows then columns: a point becomes a 9 x 9 square of (255 / 9) / 9.
    auto square = argb (20, 20);
    square.setPixelAt (10, 10, juce::Colour (0xff0000ff));
    blurImage (square);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ (blue (square, x, y), std::abs (x - 10) <= 4 && std::abs (y - 10) <= 4 ? 3 : 0) << x << "," << y;
}

TEST (ImageFilters, BlurLeavesImagesOfOtherPixelSizesAlone)
{
    // A three-byte RGB image passes through untouched, so the white pixel does not spread to its
    // neighbour.
    juce::Image rgb (juce::Image::RGB, 12, 1, true, juce::SoftwareImageType());
    rgb.setPixelAt (6, 0, juce::Colours::white);
    blurImage (rgb);
    EXPECT_EQ (rgb.getPixelAt (6, 0), juce::Colours::white);
    EXPECT_EQ (rgb.getPixelAt (5, 0), juce::Colours::black);

    juce::Image nothing;
    blurImage (nothing);
    EXPECT_FALSE (nothing.isValid());
}

TEST (ImageFilters, FrostedBackdropIsAQuarterSizeAndSoft)
{
    struct Case { int w, h, bw, bh; };
    // A quarter by integer division, with a 1 px floor: 1108 x 826 gives 277 x 206, and 3 x 3
    // gives 1 x 1.
    const Case cases[] = { { 912, 680, 228, 170 }, { 1108, 826, 277, 206 }, { 5, 3, 1, 1 }, { 3, 3, 1, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ (frostedBackdrop (argb (c.w, c.h)).getBounds(), juce::Rectangle<int> (c.bw, c.bh));
    }

    EXPECT_FALSE (frostedBackdrop ({}).isValid());

    // A hard black/white edge is no longer hard after three passes.
    auto halves = argb (912, 680, juce::Colours::black);
    // The white half starts at x 456, which becomes x 114 at quarter size.
    halves.clear ({ 456, 0, 456, 680 }, juce::Colours::white);
    const auto soft = frostedBackdrop (halves);
    EXPECT_EQ (soft.getPixelAt (10, 80).getRed(), 0);
    EXPECT_EQ (soft.getPixelAt (217, 80).getRed(), 255);
    // Pixel 112 lies just on the black side of the old edge and pixel 115 just on the white side.
    // After the blur each has taken some of the other side, while the far ends stay pure.
    const int nearEdge = soft.getPixelAt (112, 80).getRed(), pastEdge = soft.getPixelAt (115, 80).getRed();
    EXPECT_GT (nearEdge, 20);
    EXPECT_LT (pastEdge, 235);
    EXPECT_LT (nearEdge, pastEdge);
}
