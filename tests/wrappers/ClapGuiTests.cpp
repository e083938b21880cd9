#include <gtest/gtest.h>

#include "ClapGui.h"
#include "StubProcessor.h"

#include <cmath>
#include <vector>

namespace
{
    using quarne::clap::ClapGui;

    // An editor sized like a designed one: 866 x 646, 650 x 484 to 1733 x 1292,
    // aspect ratio 912 / 680, resizable by the host and by its corner.
    struct FixedAspectEditor final : juce::AudioProcessorEditor
    {
        explicit FixedAspectEditor (juce::AudioProcessor& p) : AudioProcessorEditor (p)
        {
            setResizable (true, true);
            setResizeLimits (650, 484, 1733, 1292);
            // 912/680 divided by 8 is 114/85, the terms the hints test expects.
            getConstrainer()->setFixedAspectRatio (912.0 / 680.0);
            setSize (866, 646);
        }
    };

    struct StandIn final : quarne::test::StubProcessor
    {
        // Chooses which editor `createEditor` builds, so it must be set before `gui.create`.
        bool fixedAspect = true;

        bool hasEditor() const override { return true; }
        juce::AudioProcessorEditor* createEditor() override
        {
            if (fixedAspect)
                return new FixedAspectEditor (*this);
            return new juce::GenericAudioProcessorEditor (*this);
        }
    };

    // A host that offers only the gui extension and records resize requests.
    struct RecordingHost
    {
        RecordingHost()
        {
            // The lambdas reach this recorder through host_data. The `host` struct therefore only
            // works while it stays inside this object.
            host.host_data = this;
            // Only the gui id gets an answer; any other id gets null, so the wrapper sees a host
            // without other extensions. The static table is shared by every instance, and each
            // call finds its own recorder through host_data.
            host.get_extension = [] (const clapabi::Host*, const char* id) -> const void* {
                static const clapabi::HostGui gui {
                    [] (const clapabi::Host*) {},
                    [] (const clapabi::Host* self, std::uint32_t w, std::uint32_t h) {
                        // The entry that takes a width and height records the pair and reports
                        // success.
                        static_cast<RecordingHost*> (self->host_data)->requests.emplace_back (w, h);
                        return true;
                    },
                    [] (const clapabi::Host*) { return true; },
                    [] (const clapabi::Host*) { return true; },
                    [] (const clapabi::Host*, bool) {},
                };
                return std::strcmp (id, clapabi::kExtGui) == 0 ? &gui : nullptr;
            };
        }

        clapabi::Host host {};
        std::vector<std::pair<std::uint32_t, std::uint32_t>> requests;
    };

    using Size = std::pair<std::uint32_t, std::uint32_t>;

    Size sizeOf (const ClapGui& gui)
    {
        std::uint32_t w = 0, h = 0;
        // A failing `getSize` is a non-fatal expectation and yields 0 x 0.
        EXPECT_TRUE (gui.getSize (w, h));
        return { w, h };
    }
}

TEST (ClapGuiGeometry, AspectRatioTermsAreTheSmallestWholeNumbers)
{
    // For example, 2.5 gives 5/2 and 0.75 gives 3/4. Zero, negative and NaN ratios give 0/0.
    const struct { double ratio; std::uint32_t w, h; } cases[] {
        { 912.0 / 680.0, 114, 85 },
        { 16.0 / 9.0, 16, 9 },
        { 1.0, 1, 1 },
        { 2.5, 5, 2 },
        { 0.75, 3, 4 },
        { 0.0, 0, 0 },
        { -1.0, 0, 0 },
        { std::nan (""), 0, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (quarne::clap::aspectRatioTerms (c.ratio), std::make_pair (c.w, c.h)) << c.ratio;
}

TEST (ClapGuiGeometry, FixedAspectEditorGivesItsHintsAndSizes)
{
    StandIn processor;
    RecordingHost host;
    ClapGui gui (host.host, processor);
    ASSERT_TRUE (gui.create ("x11", false));
    EXPECT_EQ (sizeOf (gui), Size (866, 646));
    EXPECT_TRUE (gui.canResize());

    clapabi::GuiResizeHints hints {};
    ASSERT_TRUE (gui.getResizeHints (hints));
    EXPECT_TRUE (hints.can_resize_horizontally && hints.can_resize_vertically);
    EXPECT_TRUE (hints.preserve_aspect_ratio);
    EXPECT_EQ (hints.aspect_ratio_width, 114u);
    EXPECT_EQ (hints.aspect_ratio_height, 85u);

    // Asked sizes land on the ratio, inside the asked box and the limits.
    const struct { Size asked, adjusted; } cases[] {
        { { 1300, 2000 }, { 1300, 969 } },
        { { 2000, 969 }, { 1300, 969 } },
        { { 866, 646 }, { 866, 646 } },
        { { 100, 100 }, { 650, 485 } },
        { { 5000, 5000 }, { 1733, 1292 } },
        { { 0, 0 }, { 650, 485 } },
    };
    for (const auto& c : cases)
    {
        // Heights follow the width at 680/912, rounded. For example, 1300*680/912 = 969.3 gives
        // 969, which fits inside 2000. Asks under the minimum rise to width 650, where 650*680/912
        // = 484.6 gives 485. At 5000, 1733*680/912 = 1292.1 gives 1292.
        auto [w, h] = c.asked;
        ASSERT_TRUE (gui.adjustSize (w, h));
        EXPECT_EQ (Size (w, h), c.adjusted) << c.asked.first << " x " << c.asked.second;

        // A size adjust_size gave is taken as it is; a host's own size never
        // comes back as a request.
        EXPECT_TRUE (gui.setSize (w, h));
        EXPECT_EQ (sizeOf (gui), c.adjusted);
    }
    // Sizes set by the host are never echoed back as resize requests.
    EXPECT_TRUE (host.requests.empty());

    // A size off the ratio is refused as asked but still lands on the ratio.
    EXPECT_FALSE (gui.setSize (1300, 1300));
    // The width is kept and the height is fitted to the ratio.
    EXPECT_EQ (sizeOf (gui), Size (1300, 969));
}

TEST (ClapGuiGeometry, EditorsOwnResizeIsAskedOfTheHost)
{
    StandIn processor;
    RecordingHost host;
    ClapGui gui (host.host, processor);
    ASSERT_TRUE (gui.create ("x11", false));
    auto* editor = processor.getActiveEditor();
    ASSERT_NE (editor, nullptr);

    // As the editor's corner or its UI size menu does.
    editor->setSize (1300, 969);
    // The editor's own setSize becomes exactly one request_resize with the new size.
    ASSERT_EQ (host.requests.size(), 1u);
    EXPECT_EQ (host.requests.back(), Size (1300, 969));
    EXPECT_EQ (sizeOf (gui), Size (1300, 969));

    editor->setSize (1300, 969);
    EXPECT_EQ (host.requests.size(), 1u) << "no request when nothing changed";

    // Destroying the gui removes the processor's active editor.
    gui.destroy();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

TEST (ClapGuiGeometry, EditorWithoutFixedRatioHintsNone)
{
    StandIn processor;
    processor.fixedAspect = false;
    RecordingHost host;
    ClapGui gui (host.host, processor);
    ASSERT_TRUE (gui.create ("x11", false));

    clapabi::GuiResizeHints hints {};
    ASSERT_TRUE (gui.getResizeHints (hints));
    EXPECT_FALSE (hints.preserve_aspect_ratio);

    // Without a fixed ratio, the asked size comes back unchanged.
    std::uint32_t w = 700, h = 300;
    ASSERT_TRUE (gui.adjustSize (w, h));
    EXPECT_EQ (Size (w, h), Size (700, 300));
}
