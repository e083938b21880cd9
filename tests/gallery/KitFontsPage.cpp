// The seven kit faces and the symbols drawn through the symbol font.
#include "GalleryPage.h"

#include "kit/Compat.h"
#include "kit/Fonts.h"
#include "kit/Theme.h"

namespace
{
    // Draws one sample line per typeface index, then a smaller caption in one face, on the card
    // colour.
    struct Sheet : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (zelk::kCardInk);
            // Labels printed beside each index, in index order.
            const char* names[] = { "CONDENSED REGULAR", "CONDENSED SEMIBOLD", "CONDENSED BOLD", "CONDENSED BLACK",
                                    "Barlow Regular", "Barlow SemiBold", "Barlow Bold" };
            // A fixed run of UTF-8 symbols appended to every sample line, so each face shows how
            // those characters come out.
            auto symbols = juce::String::fromUTF8 (
                " \xc2\xb7 \xe2\x80\xa6 \xc3\x97 \xe2\x80\xb9 \xe2\x80\xba \xe2\x86\x92 \xe2\x98\x85 \xe2\x98\x86 \xe2\x96\xb8 "
                "\xe2\x96\xbe \xe2\x87\xa5 \xe2\x9f\xb2 \xe2\x86\xb6 \xe2\x86\xb7 \xe2\x98\xb0");
            // Lines are 24 px apart from y = 8, each in a 22 px high box.
            float y = 8.0f;
            for (int i = 0; i < zelk::numTypefaces; ++i)
            {
                g.setFont (zelk::typeface (i, 15.0f, 0.02f));
                g.setColour (zelk::kThemeText);
                zelk::compat::drawText (g, juce::String (i) + "  " + names[i] + "  Hall 2.50 s" + symbols,
                                        { 10.0f, y, 500.0f, 22.0f }, juce::Justification::centredLeft, false);
                y += 24.0f;
            }
            // The caption uses typeface 2 at 11.5 px in the dim menu text colour.
            g.setColour (zelk::kMenuTextDim);
            g.setFont (zelk::typeface (2, 11.5f, 0.12f));
            zelk::compat::drawText (g, juce::String::fromUTF8 ("A \xe2\x86\x92 B  \xc2\xb7  PRESETS \xe2\x96\xb8  FAVOURITES \xe2\x98\x85"),
                                    { 10.0f, y, 500.0f, 22.0f }, juce::Justification::centredLeft, false);
        }
    };

    quarne::gallery::GalleryPage page ("kit-fonts", [] (const juce::File& folder) {
        Sheet sheet;
        // A fixed 520 x 200 sheet.
        sheet.setSize (520, 200);
        for (float scale : { 1.0f, 2.0f })
            quarne::gallery::writeSnapshot (sheet, folder, "kit-fonts", scale);
    });
}
