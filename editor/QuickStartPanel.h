#pragma once

#include "kit/Keys.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace sotrand::ui
{
    // The quick-start card: one tile per featured factory preset, START,
    // BROWSE ALL and the "Show at start-up" check. It knows nothing of presets
    // or settings; its owner fills the tiles and the callbacks and closes it.
    class QuickStartPanel : public juce::Component
    {
    public:
        struct Tile
        {
            juce::String title;       // the preset's name in capitals
            juce::String description;
            juce::String summary;     // one line of the preset's settings
            juce::String presetName;  // handed to onPick
        };

        // Each is called only when set.
        struct Callbacks
        {
            std::function<void (const juce::String& presetName)> onPick;
            std::function<void()> onBrowseAll;
            std::function<void()> onClose;           // asked right after onPick
            std::function<bool()> getShowAtStartup;  // unset: ticked
            std::function<void (bool)> setShowAtStartup;
        };

        // The tick box of the check: a gold fill and a white tick.
        class Check : public juce::LookAndFeel_V4
        {
        public:
            void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                              bool isEnabled, bool highlighted, bool down) override;
        };

        static constexpr int width = 1100, height = 470;
        static constexpr int tileWidth = 334, tileHeight = 128;

        QuickStartPanel (std::vector<Tile> tiles, int currentTile, Callbacks callbacks,
                         std::unique_ptr<juce::Drawable> wordmark);
        ~QuickStartPanel() override;

        // Tile i: three columns 352 apart, rows 146 apart.
        static juce::Rectangle<int> tileBounds (int index);

        // The tile under the point (left and top edges inside, right and
        // bottom outside), or -1.
        int tileAt (juce::Point<int> point) const;

        // onPick with the selected tile's preset (when there is one), then onClose.
        void pickSelected();

        int getSelected() const noexcept { return selected; }
        const std::vector<Tile>& getTiles() const noexcept { return tiles; }
        juce::ToggleButton& getShowAtStartupBox() noexcept { return showAtStartup; }
        zelk::GlassButton& getStartButton() noexcept { return startButton; }
        zelk::GlassButton& getBrowseButton() noexcept { return browseButton; }

        void paint (juce::Graphics& g) override;
        void resized() override;
        bool keyPressed (const juce::KeyPress& key) override;
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;

    private:
        void select (int index);

        std::vector<Tile> tiles;
        int selected = 0;
        Callbacks callbacks;
        std::unique_ptr<juce::Drawable> wordmark;
        zelk::GlassButton browseButton { "BROWSE ALL" };
        zelk::GlassButton startButton { "START" };
        // The look is declared before the check box that draws with it, so
        // that it outlives the box.
        Check check;
        juce::ToggleButton showAtStartup { "Show at start-up" };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickStartPanel)
    };
}
