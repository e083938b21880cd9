// Glass keys and tool keys in every state, text boxes, shadows and the sheen.
#include "GalleryPage.h"

#include "kit/Compat.h"
#include "kit/Drawing.h"
#include "kit/Fonts.h"
#include "kit/Keys.h"
#include "kit/Looks.h"
#include "kit/Theme.h"

namespace
{
    // One glass button for each entry of the setup table, laid out in a row on the card colour.
    struct GlassRow : juce::Component
    {
        juce::OwnedArray<zelk::GlassButton> keys;

        GlassRow()
        {
            // One key's text, its primary and selected flags, whether it is enabled and which
            // button state to show.
            struct Setup
            {
                const char* text;
                bool primary, selected, enabled;
                juce::Button::ButtonState state;
            };
            const Setup setups[] = {
                { "Browse", false, false, true, juce::Button::buttonNormal },
                { "Hover", false, false, true, juce::Button::buttonOver },
                { "Pressed", false, false, true, juce::Button::buttonDown },
                { "Selected", false, true, true, juce::Button::buttonNormal },
                { "Disabled", false, false, false, juce::Button::buttonNormal },
                { "Load", true, false, true, juce::Button::buttonNormal },
                { "Load over", true, false, true, juce::Button::buttonOver },
                { "Load down", true, false, true, juce::Button::buttonDown },
                { "Off", true, false, false, juce::Button::buttonNormal },
            };
            int x = 10;
            // The array owns every key; each is 96 px wide with a step of 104, leaving 8 px
            // between keys.
            for (auto& s : setups)
            {
                auto* key = keys.add (new zelk::GlassButton (s.text));
                key->setButtonText (s.text);
                key->primary = s.primary;
                key->selected = s.selected;
                key->setEnabled (s.enabled);
                key->setBounds (x, 10, 96, 34);
                addAndMakeVisible (key);
                key->setState (s.state); // after showing it, which resets the state from the mouse
                x += 104;
            }
            // After nine keys x = 10 + 9 * 104 = 946, so the row is 952 px wide.
            setSize (x + 6, 54);
        }

        void paint (juce::Graphics& g) override { g.fillAll (zelk::kCardInk); }
    };

    // Tool keys of different sizes on the top bar gradient, one per setup entry.
    struct ToolRow : juce::Component
    {
        juce::OwnedArray<zelk::parts::ToolKey> keys;

        ToolRow()
        {
            // glyph is null for keys that have none; w and h give each key its own size.
            struct Setup
            {
                const char* name;
                const char* glyph;
                float glyphSize;
                bool lights, on, enabled;
                juce::Button::ButtonState state;
                int w, h;
            };
            const Setup setups[] = {
                { "prev", "\xe2\x80\xb9", 17.0f, false, false, true, juce::Button::buttonNormal, 22, 23 },
                { "next", "\xe2\x80\xba", 17.0f, false, false, true, juce::Button::buttonOver, 22, 23 },
                { "default", "\xe2\x9f\xb2", 14.0f, false, false, true, juce::Button::buttonNormal, 24, 23 },
                { "SAVE", nullptr, 15.0f, false, false, true, juce::Button::buttonOver, 40, 23 },
                { "SAVE AS", nullptr, 15.0f, false, false, true, juce::Button::buttonDown, 54, 23 },
                { "undo", "\xe2\x86\xb6", 15.0f, false, false, true, juce::Button::buttonNormal, 28, 24 },
                { "redo", "\xe2\x86\xb7", 15.0f, false, false, false, juce::Button::buttonNormal, 28, 24 },
                { "A", nullptr, 15.0f, true, true, true, juce::Button::buttonNormal, 24, 23 },
                { "B", nullptr, 15.0f, true, false, true, juce::Button::buttonNormal, 24, 23 },
                { "A \xe2\x86\x92 B", nullptr, 15.0f, false, false, true, juce::Button::buttonOver, 52, 23 },
                { "COPY", nullptr, 15.0f, false, false, false, juce::Button::buttonOver, 52, 23 },
                { "menu", "\xe2\x98\xb0", 15.0f, false, false, true, juce::Button::buttonNormal, 29, 25 },
            };
            int x = 10;
            for (auto& s : setups)
            {
                // The name goes through fromUTF8 because one name holds UTF-8 bytes; the lights
                // flag is passed to the constructor.
                auto* key = keys.add (new zelk::parts::ToolKey (juce::String::fromUTF8 (s.name), s.lights));
                key->glyph = s.glyph;
                key->glyphSize = s.glyphSize;
                // The toggle is set without a notification.
                key->setToggleState (s.on, juce::dontSendNotification);
                key->setEnabled (s.enabled);
                key->setBounds (x, 8, s.w, s.h);
                addAndMakeVisible (key);
                key->setState (s.state);
                // Keys step by their own width plus 8 px.
                x += s.w + 8;
            }
            // 40 px leaves room for keys up to 25 px tall placed at y = 8.
            setSize (x + 2, 40);
        }

        void paint (juce::Graphics& g) override
        {
            // A vertical gradient from the top bar's top colour to its bottom colour.
            g.setGradientFill ({ zelk::kTopBarTop, 0.0f, 0.0f, zelk::kTopBarBottom, 0.0f, (float) getHeight(), false });
            g.fillAll();
        }
    };

    // Three styled text editors (empty, filled, and with the icon flag), then shadow and text
    // anchoring samples painted beside and below them.
    struct Boxes : juce::Component
    {
        juce::TextEditor empty, filled, withIcon;

        Boxes()
        {
            // Only withIcon gets true as the last argument; the icon itself is painted by this
            // component in paint.
            zelk::styleTextEditor (empty, "Preset name", false);
            zelk::styleTextEditor (filled, {}, false);
            filled.setText ("Cathedral Bloom", false);
            zelk::styleTextEditor (withIcon, "Search presets", true);
            int x = 10;
            for (auto* box : { &empty, &filled, &withIcon })
            {
                box->setBounds (x, 10, 180, 32);
                addAndMakeVisible (box);
                x += 190;
            }
            // After three boxes x = 580, so the width is 750, which leaves room for the shadow
            // samples at x 580 to 720.
            setSize (x + 170, 100);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (zelk::kCardNavy);
            // Frames go at the same rectangles the constructor gives the boxes (x = 10, 200 and
            // 390), behind the editors.
            for (int i = 0; i < 3; ++i)
                zelk::drawFieldFrame (g, { 10.0f + 190.0f * (float) i, 10.0f, 180.0f, 32.0f });
            // the owner's search icon
            g.setColour (zelk::kThemeTextFaint);
            // The icon sits inside the third box, which starts at x = 390.
            g.drawEllipse (392.0f, 20.0f, 9.0f, 9.0f, 1.5f);
            g.drawLine (400.0f, 28.0f, 404.0f, 32.0f, 1.5f);

            juce::Path card;
            card.addRoundedRectangle (580.0f, 12.0f, 60.0f, 30.0f, 6.0f);
            // The drop shadow is drawn before the card is filled, so the card covers the part
            // beneath it.
            zelk::drawShadow (g, card, juce::Colours::black.withAlpha (0.6f), 0.0f, 3.0f, 6.0f);
            g.setColour (zelk::kCardInk);
            g.fillPath (card);
            juce::Path well;
            well.addRoundedRectangle (660.0f, 12.0f, 60.0f, 30.0f, 6.0f);
            g.setColour (zelk::kThemeWell);
            g.fillPath (well);
            // The inner shadow goes after the fill so that it lies on top of the well.
            zelk::drawInnerShadow (g, well, juce::Colours::black.withAlpha (0.8f), 0.0f, 2.0f, 3.0f);

            auto font = zelk::typeface (1, 11.0f, 0.08f);
            // Each of the three align values is drawn at its own anchor, x = 100, 330 and 560,
            // with a 1 px mark at the anchor so the text's placement relative to it can be seen.
            for (int align = 0; align < 3; ++align)
            {
                auto x = 100.0f + 230.0f * (float) align;
                g.setColour (zelk::kThemeMark);
                g.fillRect (x, 54.0f, 1.0f, 40.0f);
                zelk::drawTextAt (g, juce::String::fromUTF8 ("ANCHORED \xc2\xb7 ") + juce::String (align), x, 62.0f, 24.0f, align,
                                  font, zelk::kThemeText);
            }
        }
    };

    // Renders the bar into an image at the physical pixel scale, so that topBarSheen works on
    // device pixels; at 2x a 1000 x 40 component becomes a 2000 x 80 image, drawn back into the
    // local bounds.
    struct Sheen : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            auto scale = (float) g.getInternalContext().getPhysicalPixelScaleFactor();
            juce::Image bar (juce::Image::ARGB, juce::roundToInt ((float) getWidth() * scale),
                             juce::roundToInt ((float) getHeight() * scale), true);
            {
                juce::Graphics bg (bar);
                bg.setGradientFill ({ zelk::kTopBarTop, 0.0f, 0.0f, zelk::kTopBarBottom, 0.0f, (float) bar.getHeight(), false });
                bg.fillAll();
            }
            zelk::topBarSheen (bar, -1);
            g.drawImage (bar, getLocalBounds().toFloat());
        }
    };

    quarne::gallery::GalleryPage page ("kit-keys", [] (const juce::File& folder) {
        // One look for all four components; it is cleared from each before the lambda ends and the
        // look is destroyed.
        zelk::ZelkLookAndFeel look;
        GlassRow glass;
        ToolRow tools;
        Boxes boxes;
        Sheen sheen;
        // Only the sheen needs a size here; the other three size themselves in their constructors.
        sheen.setSize (1000, 40);
        for (auto* c : std::initializer_list<juce::Component*> { &glass, &tools, &boxes, &sheen })
            c->setLookAndFeel (&look);
        // Each scale writes four files, one per component.
        for (float scale : { 1.0f, 2.0f })
        {
            quarne::gallery::writeSnapshot (glass, folder, "kit-glass-keys", scale);
            quarne::gallery::writeSnapshot (tools, folder, "kit-tool-keys", scale);
            quarne::gallery::writeSnapshot (boxes, folder, "kit-text-boxes", scale);
            quarne::gallery::writeSnapshot (sheen, folder, "kit-sheen", scale);
        }
        for (auto* c : std::initializer_list<juce::Component*> { &glass, &tools, &boxes, &sheen })
            c->setLookAndFeel (nullptr);
    });
}
