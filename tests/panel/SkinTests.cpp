// The skin path, driven with small skins that the tests make: a skin is drawn
// only when complete, filmstrip frames land in their boxes, images are
// decoded once per process and the cache can be cleared from any thread.
#include "PanelRig.h"
#include "TinySkin.h"

#include <thread>

using namespace sotrand::ui;
using panel_test::pixelAt;

namespace
{
    // Every made-up background is filled with this colour, so a probe near it means the skin's
    // picture was drawn.
    const juce::Colour skinColour { 0xff2266aa };

    // Near enough for a colour that went through JPEG.
    bool near (juce::uint32 argb, juce::Colour expected, int tolerance = 6)
    {
        const juce::Colour c (argb);
        // Each colour channel may differ by up to the tolerance; alpha is ignored.
        return std::abs (c.getRed() - expected.getRed()) <= tolerance
            && std::abs (c.getGreen() - expected.getGreen()) <= tolerance
            && std::abs (c.getBlue() - expected.getBlue()) <= tolerance;
    }
}

TEST (PanelSkin, OnlyACompleteSkinIsDrawnForPanelAndScreenAlike)
{
    struct Case { const char* what; bool bg1, bg2, doc; };
    // Every case short of both backgrounds plus the document must leave the fallback drawing in
    // place.
    const Case cases[] {
        { "nothing", false, false, false },
        { "1x background and document", true, false, true },
        { "2x background and document", false, true, true },
        { "both backgrounds, no document", true, true, false },
        { "document alone", false, false, true },
        { "complete", true, true, true },
    };

    for (const auto& c : cases)
    {
        panel_test::TinySkin skin;
        if (c.bg1) skin.addImage ("bg_1x.jpg", panel_test::solidImage (1000, 640, skinColour));
        if (c.bg2) skin.addImage ("bg_2x.jpg", panel_test::solidImage (2000, 1280, skinColour));
        if (c.doc) skin.addLayout();

        const bool complete = c.bg1 && c.bg2 && c.doc;
        // skinAvailable must be true only in the complete case, and the drawing must agree with it
        // at both scales.
        EXPECT_EQ (skinAvailable(), complete) << c.what;

        panel_test::PanelRig rig;
        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = rig.render (scale);
            // (20, 400) is bare plate, (95, 100) the screen's bezel: both are
            // the skin's picture, or both the fallback's drawing.
            const auto plate = pixelAt (image, 20, 400, scale);
            const auto bezel = pixelAt (image, 95, 100, scale);
            if (complete)
            {
                EXPECT_TRUE (near (plate, skinColour)) << c.what << " @" << scale << " " << std::hex << plate;
                EXPECT_TRUE (near (bezel, skinColour)) << c.what << " @" << scale << " " << std::hex << bezel;
            }
            else
            {
                // The fallback's plate and bezel colours, the same in every incomplete case.
                EXPECT_EQ (plate, 0xff1a1c20u) << c.what << " @" << scale;
                EXPECT_EQ (bezel, 0xff121416u) << c.what << " @" << scale;
            }
        }
    }
}

TEST (PanelSkin, FilmstripFramesFollowValuesAndScale)
{
    panel_test::TinySkin skin;
    skin.addBackgrounds (skinColour);
    skin.addLayout();
    // freeze: 30 x 18 box at (209, 558); frame 0 unlit, frame 1 lit.
    skin.addImage ("freeze_1x.png", panel_test::filmstrip (30, 18, { juce::Colours::black, juce::Colours::red }));
    skin.addImage ("freeze_2x.png", panel_test::filmstrip (60, 36, { juce::Colours::black, juce::Colours::lime }));
    // algo: 12 frames of 57 x 57, frame i has blue i * 20.
    std::vector<juce::Colour> steps;
    for (int i = 0; i < 12; ++i)
        steps.push_back (juce::Colour ((juce::uint8) 0, (juce::uint8) 0, (juce::uint8) (i * 20)));
    skin.addImage ("algo_1x.png", panel_test::filmstrip (57, 57, steps));

    panel_test::PanelRig rig;
    rig.setPlain ("freeze", 0.0f);
    EXPECT_TRUE (near (pixelAt (rig.render(), 224, 567), skinColour)) << "an unlit lamp draws nothing over the picture";

    rig.setPlain ("freeze", 1.0f);
    // The lit frame of the 1x strip fills the lamp's box in red at 1x.
    EXPECT_EQ (pixelAt (rig.render (1.0f), 224, 567), 0xffff0000u);
    EXPECT_EQ (pixelAt (rig.render (2.0f), 224, 567, 2.0f), 0xff00ff00u) << "the 2x filmstrip serves a 2x screen";

    for (int position : { 0, 5, 11 })
    {
        // Each algo position picks the frame of the same number, so position 11 reads blue 220.
        rig.setPlain ("algo", (float) position);
        EXPECT_EQ (pixelAt (rig.render(), 212, 345), juce::Colour ((juce::uint8) 0, (juce::uint8) 0, (juce::uint8) (position * 20)).getARGB())
            << position;
    }
}

TEST (PanelSkin, MoreFramesThanImageRowsDrawNothingAndNeverDivideByZero)
{
    panel_test::TinySkin skin;
    skin.addBackgrounds (skinColour);
    // This layout gives freeze a frame count of 100000, far more than the two-frame strip has
    // rows.
    skin.addLayout ("freeze", "frames", 100000);
    skin.addImage ("freeze_1x.png", panel_test::filmstrip (30, 18, { juce::Colours::black, juce::Colours::red }));

    panel_test::PanelRig rig;
    rig.setPlain ("freeze", 1.0f);

    juce::Image image (juce::Image::ARGB, 1000, 640, true);
    juce::Graphics g (image);
    // Asked for frame 1 directly, drawFilmstripFrame returns false and leaves the cleared image
    // untouched.
    EXPECT_FALSE (drawFilmstripFrame (layout()["parts"], false, g, "freeze", 1, 1.0f));
    EXPECT_EQ (image.getPixelAt (224, 567).getARGB(), 0u);
    // The panel then shows the background where the lit lamp would be.
    EXPECT_TRUE (near (pixelAt (rig.render(), 224, 567), skinColour));
}

TEST (PanelSkin, MissingImagesAreLookedForOncePerProcessUntilTheCacheIsCleared)
{
    panel_test::TinySkin skin;

    // Two loads of an absent image consult the files only once, because the miss is cached under
    // the 1x name.
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE (loadSkinImage ("prev", "png", false).isValid());
    EXPECT_EQ (skin.lookups["prev_1x.png"], 1);

    EXPECT_FALSE (loadSkinImage ("decay_shadow", "png", true).isValid());
    // The 2x flag looks for its own name, which is counted separately.
    EXPECT_EQ (skin.lookups["decay_shadow_2x.png"], 1);

    // Clearing drops cached misses too, so the next load looks for the file again.
    clearSkinImageCache();
    loadSkinImage ("prev", "png", false);
    EXPECT_EQ (skin.lookups["prev_1x.png"], 2);
}

TEST (PanelSkin, FilesOfFourBytesOrBrokenDataGiveNoImage)
{
    panel_test::TinySkin skin;
    // A four-byte file and plain text both fail to decode, and each gives an invalid image.
    skin.files["tiny_1x.png"] = juce::MemoryBlock ("\x89PNG", 4);
    skin.addText ("junk_1x.png", "this is not an image at all");
    EXPECT_FALSE (loadSkinImage ("tiny", "png", false).isValid());
    EXPECT_FALSE (loadSkinImage ("junk", "png", false).isValid());
}

TEST (PanelSkin, TheLastProcessorMayClearTheCacheFromAnotherThread)
{
    panel_test::TinySkin skin;
    skin.addBackgrounds (skinColour);
    skin.addLayout();
    skin.addImage ("decay_1x.png", panel_test::filmstrip (80, 80, { juce::Colours::white }));

    // One thread clears the cache in a tight loop while this one loads, and every load must still
    // return the full 80-wide image.
    std::atomic<bool> stop { false };
    std::thread clearer ([&stop]
    {
        while (! stop)
            clearSkinImageCache();
    });

    for (int i = 0; i < 2000; ++i)
    {
        const auto image = loadSkinImage ("decay", "png", false);
        ASSERT_TRUE (image.isValid());
        ASSERT_EQ (image.getWidth(), 80);
    }

    stop = true;
    clearer.join();
}

TEST (PanelSkin, TheProcessorsDestructorClearsTheCacheWhenTheLastOneGoes)
{
    panel_test::TinySkin skin;
    skin.addImage ("decay_1x.png", panel_test::filmstrip (80, 80, { juce::Colours::white }));

    auto first = std::make_unique<QuarneProcessor>();
    auto second = std::make_unique<QuarneProcessor>();
    // Two processors are alive here, and this load caches decay_1x.png.
    loadSkinImage ("decay", "png", false);

    // Destroying one of the two leaves the cache in place, so the next load needs no second
    // lookup.
    second.reset();
    loadSkinImage ("decay", "png", false);
    EXPECT_EQ (skin.lookups["decay_1x.png"], 1) << "another instance still lives";

    // The last one may go on a host's thread.
    std::thread ([&first] { first.reset(); }).join();
    loadSkinImage ("decay", "png", false);
    EXPECT_EQ (skin.lookups["decay_1x.png"], 2);
}
