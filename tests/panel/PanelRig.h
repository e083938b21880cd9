#pragma once

#include <gtest/gtest.h>

#include "editor/QuarnePanel.h"
#include "processor/QuarneProcessor.h"

#include <map>

namespace juce
{
    inline void PrintTo (const String& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
}

namespace panel_test
{
    using Panel = sotrand::ui::QuarnePanel;
    using Control = Panel::Control;

    void runLoop (int milliseconds);

    // Host notifications as a host hears them: gestures per parameter (with
    // the deepest nesting seen) and value changes.
    struct HostEars : juce::AudioProcessorListener
    {
        struct Count { int begins = 0, ends = 0, open = 0, deepest = 0, changes = 0; };
        std::map<int, Count> counts;

        Count& of (juce::AudioProcessor& p, const char* id);
        int deepestAnywhere() const;
        int openAnywhere() const;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++counts[index].changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    };

    // A processor with its panel, and a hand that clicks, drags and turns
    // the wheel on the panel's controls with synthetic events.
    struct PanelRig
    {
        PanelRig();
        ~PanelRig();

        Control& control (const juce::String& key) const;
        juce::RangedAudioParameter& param (const char* id) const;
        void setPlain (const char* id, float plain);
        float plain (const char* id) const;
        HostEars::Count& heard (const char* id) { return ears.of (processor, id); }

        // Events in the control's own coordinates; by default at its centre.
        void press (Control&, juce::ModifierKeys mods = {}, int clicks = 1);
        void dragBy (Control&, float dx, float dy, juce::ModifierKeys mods = {});
        void release (Control&, juce::ModifierKeys mods = {});
        void click (Control& c, juce::ModifierKeys mods = {}) { press (c, mods); release (c, mods); }
        void wheel (Control&, float deltaY, juce::ModifierKeys mods = {}, bool reversed = false, float deltaX = 0.0f);
        void doubleClick (Control&, juce::ModifierKeys mods = {});

        // The panel's own events, in panel coordinates.
        void clickPanel (juce::Point<float> down, juce::Point<float> up, juce::ModifierKeys mods = {});

        juce::Image render (float scale = 1.0f);

        QuarneProcessor processor;
        std::unique_ptr<Panel> panel;
        HostEars ears;

    private:
        juce::MouseEvent event (juce::Component&, juce::Point<float> at, juce::ModifierKeys mods, int clicks) const;
        juce::Point<float> downAt;
        juce::Time downTime;
    };

    inline const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier };
    inline const juce::ModifierKeys alt { juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier };
    inline const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier };
    inline const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    inline const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };

    // ARGB of a pixel of an image drawn at the given scale, at panel coordinates.
    juce::uint32 pixelAt (const juce::Image& image, float x, float y, float scale = 1.0f);
    int64_t hashOf (const juce::Image& image);
}
