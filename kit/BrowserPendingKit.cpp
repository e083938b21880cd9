// TEMPORARY: see BrowserPendingKit.h.
#include "kit/BrowserPendingKit.h"

#include "kit/Compat.h"
#include "kit/Fonts.h"
#include "kit/Theme.h"

namespace zelk::browserpending
{
void GlassButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    const auto k = isEnabled() ? 1.0f : 0.4f;
    // A primary key is a solid accent fill. The other keys get a translucent fill, raised when
    // selected or hovered, and an outline.
    if (primary)
    {
        g.setColour (theme::accent().withMultipliedAlpha (k));
        g.fillRoundedRectangle (r, 6.0f);
    }
    else
    {
        // The fill alpha is not scaled by the disabled factor; only the outline and text are.
        g.setColour (kThemeLine.withAlpha ((selected ? 0.16f : 0.06f) + (over ? 0.05f : 0.0f)));
        g.fillRoundedRectangle (r, 6.0f);
        g.setColour (kThemeLine.withAlpha ((selected ? 0.6f : 0.22f) * k));
        g.drawRoundedRectangle (r.reduced (0.5f), 6.0f, 1.0f);
    }
    g.setColour ((primary ? theme::onAccent() : (selected ? kThemeHighlight : kThemeText)).withMultipliedAlpha (k));
    g.setFont (typeface (2, 14.0f, 0.08f));
    // Pressed text drops 1 px.
    compat::drawText (g, getButtonText(), r.translated (0.0f, down ? 1.0f : 0.0f), juce::Justification::centred, false);
}

void styleTextEditor (juce::TextEditor& editor, const juce::String& placeholder, bool withIcon)
{
    editor.setFont (typeface (1, 15.0f, 0.02f));
    editor.setTextToShowWhenEmpty (placeholder, kThemeTextFaint);
    // Background and outlines are transparent, so a frame drawn by drawFieldFrame behind the
    // editor shows through.
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, kThemeText);
    editor.setColour (juce::TextEditor::highlightColourId, kThemeLine.withAlpha (0.2f));
    editor.setColour (juce::CaretComponent::caretColourId, kThemeText);
    // A 32 px left indent leaves room for an icon when withIcon is set; otherwise it is 10.
    editor.setIndents (withIcon ? 32 : 10, 7);
}

void drawFieldFrame (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (kThemeWell.withAlpha (0.55f));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (kThemeLine.withAlpha (0.1f));
    // The outline is inset half a pixel so the 1 px stroke stays inside r; the sizes are clamped
    // at 0 for rectangles narrower or shorter than 1 px.
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f),
                            juce::jmax (0.0f, r.getHeight() - 1.0f), 6.0f, 1.0f);
}
}
