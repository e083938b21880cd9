#pragma once

#include <juce_graphics/juce_graphics.h>

// The kit's colours: a fixed base palette, the named theme constants made from
// it, and two adjustable process-wide values (the accent and the glass opacity).
// Constants on the navy side of the look are pulled toward the brand's hue and
// saturation so that greys, whites and blues read as one tinted family.
namespace zelk
{
    // Base palette.
    inline const juce::Colour kThemeBrand    { 0xff1f3366 };
    inline const juce::Colour kThemeInk      { 0xff0e1424 };
    inline const juce::Colour kThemeNight    { 0xff172036 };
    inline const juce::Colour kThemeNavy     { 0xff222d48 };
    inline const juce::Colour kThemeSteel    { 0xff323e5c };
    inline const juce::Colour kThemeDusk     { 0xff4a5672 };
    inline const juce::Colour kThemeMist     { 0xff68728a };
    inline const juce::Colour kThemePewter   { 0xff8c95a8 };
    inline const juce::Colour kThemeFog      { 0xffb3b9c6 };
    inline const juce::Colour kThemeSilver   { 0xffd5d8df };
    inline const juce::Colour kThemeFrost    { 0xffebecef };
    inline const juce::Colour kThemePaper    { 0xfff4f1ea };
    inline const juce::Colour kThemeCream    { 0xfff3ead3 };
    inline const juce::Colour kThemeWheat    { 0xfff5deae };
    inline const juce::Colour kThemeSand     { 0xffc9b98a };
    inline const juce::Colour kThemeAmber    { 0xffe4a43c };
    inline const juce::Colour kThemeUmber    { 0xff1d1a10 };
    inline const juce::Colour kThemeGraphite { 0xff32353c };
    inline const juce::Colour kThemeCoal     { 0xff1b2029 };
    inline const juce::Colour kThemeStone    { 0xffd2cdbf };
    inline const juce::Colour kThemeSlate    { 0xff6c6e74 };
    inline const juce::Colour kThemeCoral    { 0xffe8806e };

    // A palette colour moved 0.55 of the way toward the colour with the
    // brand's hue and saturation and its own lightness and alpha.
    juce::Colour tintTowardBrand (juce::Colour paletteColour) noexcept;

    // Theme constants, in their order of definition. Several share a value but
    // stay separate names: each says what it paints.
    inline const juce::Colour kThemeAccent          = kThemeAmber;
    inline const juce::Colour kThemeHighlight       = kThemeWheat;
    inline const juce::Colour kThemeLine            = kThemeSand;
    inline const juce::Colour kTooltipBackground    = kThemeCream;
    inline const juce::Colour kTooltipText          = kThemeUmber;
    inline const juce::Colour kTopBarTop            = kThemeGraphite;
    inline const juce::Colour kTopBarBottom         = kThemeCoal;
    inline const juce::Colour kToolKeyText          = kThemeStone;
    inline const juce::Colour kToolKeyLit           = tintTowardBrand (kThemePaper);
    inline const juce::Colour kThemeOnLight         = tintTowardBrand (kThemeInk);
    inline const juce::Colour kToolKeyOutline       = kThemeSlate;
    inline const juce::Colour kTopBarWell           = tintTowardBrand (kThemeInk);
    inline const juce::Colour kTopBarWellEdge       = tintTowardBrand (kThemeNavy);
    inline const juce::Colour kTopBarWellEdgeHover  = tintTowardBrand (kThemeSteel);
    inline const juce::Colour kTopBarText           = tintTowardBrand (kThemePaper);
    inline const juce::Colour kTopBarSource         = tintTowardBrand (kThemeMist);
    inline const juce::Colour kPlateText            = tintTowardBrand (kThemePaper);
    inline const juce::Colour kPlateLabel           = tintTowardBrand (kThemeFog);
    inline const juce::Colour kPlateField           = tintTowardBrand (kThemeSilver);
    inline const juce::Colour kCardInk              = tintTowardBrand (kThemeInk);
    inline const juce::Colour kCardNavy             = tintTowardBrand (kThemeNavy);
    inline const juce::Colour kPlateBeadLight       = tintTowardBrand (kThemeFrost);
    inline const juce::Colour kPlateBeadMid         = tintTowardBrand (kThemeFog);
    inline const juce::Colour kPlateBeadDark        = tintTowardBrand (kThemeDusk);
    inline const juce::Colour kMenuBackground       = tintTowardBrand (kThemeNavy);
    inline const juce::Colour kMenuPanelTop         = tintTowardBrand (kThemeNavy);
    inline const juce::Colour kMenuPanelBottom      = tintTowardBrand (kThemeNight);
    inline const juce::Colour kMenuBorder           = tintTowardBrand (kThemeInk);
    inline const juce::Colour kMenuText             = tintTowardBrand (kThemePaper);
    inline const juce::Colour kMenuTextDim          = tintTowardBrand (kThemeFog);
    inline const juce::Colour kMenuTextHighlight    = kThemeWheat;
    inline const juce::Colour kMenuTick             = kThemeAmber;
    inline const juce::Colour kThemeGlass           = tintTowardBrand (kThemeNight);
    inline const juce::Colour kThemeText            = tintTowardBrand (kThemePaper);
    inline const juce::Colour kThemeTextDim         = tintTowardBrand (kThemeFog);
    inline const juce::Colour kThemeTextFaint       = tintTowardBrand (kThemePewter);
    inline const juce::Colour kThemeTextSoft        = tintTowardBrand (kThemeSilver);
    inline const juce::Colour kThemeWell            = tintTowardBrand (kThemeInk);
    inline const juce::Colour kThemeMark            = kThemeAmber;
}

// The adjustable values, shared by every editor in the process. Message thread only.
namespace zelk::theme
{
    // The accent that primary keys fill with; starts as kThemeAccent.
    juce::Colour& accent();
    void setAccent (juce::Colour colour);

    // Dark text on a bright accent, white on a dark one.
    juce::Colour onAccent();

    // Alpha of the glass tint over an overlay's backdrop, 0..1 (0.55 until set).
    float glassOpacity();
    void setGlassOpacity (float opacity);

    // Black, and the kit's hairline colour, with an alpha given as 0..1.
    juce::Colour shade (float alpha);
    juce::Colour line (float alpha);
}
