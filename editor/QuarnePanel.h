#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QuarneProcessor;

namespace sotrand::ui
{
    // The editor's control surface: 63 invisible hit areas over the skin (or
    // its vector fallback) and the screen with the decay plot and meters.
    // Everything runs on the message thread.
    class QuarnePanel : public juce::Component,
                        private juce::Timer
    {
    public:
        static constexpr int panelWidth = 1000;
        static constexpr int panelHeight = 640;

        using TooltipFunction = std::function<juce::String (const juce::String& parameterId)>;
        using Mappings = std::vector<std::pair<int, juce::String>>;

        // One knob, lamp or key of the skin.
        class Control : public juce::Component,
                        public juce::SettableTooltipClient
        {
        public:
            enum Kind : int { knob = 0, steppedKnob = 1, toggle = 2, choiceOption = 3, action = 4 };

            Control (QuarnePanel& owner, juce::RangedAudioParameter* parameter, Kind kind, juce::String key, int option);
            ~Control() override;

            std::function<void()> onClick;
            std::function<bool()> isOn;
            std::function<void (float)> onDrag;

            QuarnePanel& owner;
            juce::RangedAudioParameter* const parameter;
            const Kind kind;
            const juce::String key;
            const int option;

            bool pressed = false;
            bool dragging = false;
            bool hovered = false;
            bool dragged = false;
            float startValue = 0.0f;
            float dragStartX = 0.0f;
            int startIndex = 0;

            int currentIndex() const;
            bool isKnob() const noexcept { return kind == knob || kind == steppedKnob; }
            bool isLit() const;
            void setValue (float normalised);

            bool hitTest (int x, int y) override;
            void mouseDown (const juce::MouseEvent&) override;
            void mouseDrag (const juce::MouseEvent&) override;
            void mouseUp (const juce::MouseEvent&) override;
            void mouseDoubleClick (const juce::MouseEvent&) override;
            void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
            void mouseEnter (const juce::MouseEvent&) override;
            void mouseExit (const juce::MouseEvent&) override;

        private:
            // A press holds the host gesture until its release; single changes
            // (Alt-click, double-click, wheel) open one only when none is open.
            void beginGesture();
            void endGesture();
            void changeOnce (float normalised);

            bool gestureOpen = false;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Control)
        };

        // Animation state, advanced by the timer.
        struct Animation
        {
            float lampGlow = 1.0f;
            float levelGlow = 0.0f;
            std::array<float, 4> meterLevels { -90.0f, -90.0f, -90.0f, -90.0f };
            double lastTickTime = 0.0;
            int tickCount = 0;
        };

        QuarnePanel (QuarneProcessor& processor, const TooltipFunction& tooltipFor);
        ~QuarnePanel() override;

        // Asked for on a right-click of a control with a parameter.
        std::function<void (const juce::String& parameterId)> onControlMenu;
        // A click on the logo.
        std::function<void()> onLogoClick;
        // What of the panel something in front covers with opaque pixels
        // (an overlay's card), in the panel's coordinates; its frames leave
        // that out. None when empty.
        std::function<juce::RectangleList<int>()> coveredArea;

        void setMidiLearnState (const juce::String& learnTargetId, Mappings mappings);
        void showValueEditor (const juce::String& parameterId);
        bool setParameterFromText (const juce::String& parameterId, const juce::String& text);
        Control* findControl (const juce::String& parameterId) const;

        const std::vector<std::unique_ptr<Control>>& getControls() const noexcept { return controls; }
        juce::TextEditor* getValueEditor() const noexcept { return valueEditor.get(); }
        const Animation& animation() const noexcept { return anim; }

        // One animation step at the given time in seconds (the timer passes
        // the hi-res clock); returns the step length it used.
        double tickAt (double nowSeconds);
        // One animation step of dt seconds.
        void tick (double dt);
        // What one animation step repaints: the panel, but what is covered.
        juce::RectangleList<int> frameArea() const;

        void paint (juce::Graphics&) override;
        void mouseUp (const juce::MouseEvent&) override;

        QuarneProcessor& processor;

    private:
        struct MorphDrag
        {
            float start = -1.0f;
        };

        Control& addControl (const juce::String& parameterId, Control::Kind kind, const juce::String& key,
                             juce::Rectangle<float> bounds, int option, const juce::String& tooltip);
        void addChoiceRow (const juce::String& parameterId, const juce::String& keyPrefix, int count);
        void morphDrag (MorphDrag& state, float distance);
        void commitValueEditor (juce::TextEditor& editor, const juce::String& parameterId);
        void closeValueEditor (juce::TextEditor& editor);
        void pressedOutsideValueEditor();
        void timerCallback() override;

        // Drawing (PanelPainting.cpp).
        void drawScreen (juce::Graphics&, bool skin);
        void drawFallbackBackground (juce::Graphics&);
        void drawFallbackControls (juce::Graphics&);
        void drawFallbackPointers (juce::Graphics&);
        void drawSkinControls (juce::Graphics&, bool use2x);
        void drawLearnMarks (juce::Graphics&);
        void drawValueBubbles (juce::Graphics&);

        TooltipFunction tooltipFor;
        std::vector<std::unique_ptr<Control>> controls;
        std::unique_ptr<juce::TextEditor> valueEditor;
        juce::String learnTargetId;
        Mappings midiMappings;
        Animation anim;
        std::array<MorphDrag, 2> morphDrags;

        // The fallback drawing in two cached layers: what never changes
        // (plate, legends, screen frame, knob bodies), drawn once per pixel
        // scale, and that with the lamps on it, drawn again only when a lamp
        // looks different. Knob pointers are drawn at every paint.
        void paintFallbackLayers (juce::Graphics&, float pixelScale);
        std::vector<float> controlsLook() const;

        juce::Image staticLayer, controlsLayer;
        float layerScale = 0.0f;
        std::vector<float> controlsLayerLook;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuarnePanel)
    };

    // Screen texts.
    juce::String decayReadoutText (bool freeze, float decaySeconds);
    juce::String algorithmName (int family, int index);
    juce::String familyAndIndexText (int family, int index);
    juce::String lampCaption (const juce::String& key);

    // Draws one frame of a part's filmstrip into its box; false when nothing was drawn.
    bool drawFilmstripFrame (const juce::var& parts, bool use2x, juce::Graphics& g,
                             const juce::String& key, int frameIndex, float opacity);
}
