/*
 * Finds embedded files, parses the panel layout JSON and loads skin images, and turns layout
 * arrays into points, boxes and knob bounds. Every lookup goes through findEmbeddedFile, which
 * uses an installed finder when one is set and the resource table otherwise. The parsed layout
 * lives in a function-local static that is filled on the first call to layout(). After
 * setEmbeddedFileFinder, reloadLayout must run before the layout follows the new finder. Skin
 * images are cached by file name until clearSkinImageCache runs.
 */
#include "editor/PanelLayout.h"

#include "editor/SkinImageCache.h"
#include "kit/Resources.h"

namespace sotrand::ui
{
    namespace
    {
        // This is the built-in layout text, taken from an include file and used when no
        // ui_layout.json is found.
        const char* const defaultText =
#include "editor/PanelLayoutDefault.inc"
            ;

        EmbeddedFileFinder& finderOverride()
        {
            // An empty std::function means there is no override, and findEmbeddedFile tests for
            // that before calling.
            static EmbeddedFileFinder finder;
            return finder;
        }

        juce::var& layoutStorage()
        {
            // The layout is parsed on the first call to layout() or reloadLayout().
            static juce::var parsed = loadLayout();
            return parsed;
        }

        bool embeddedWithData (const char* fileName)
        {
            // A file counts only when it is found with at least one byte.
            int size = 0;
            return findEmbeddedFile (fileName, size) != nullptr && size > 0;
        }
    }

    const char* defaultLayoutText() { return defaultText; }

    const char* findEmbeddedFile (const juce::String& fileName, int& size)
    {
        // size is zeroed first and again on a null result, so callers see 0 whenever no data comes
        // back.
        size = 0;
        const char* data = finderOverride() ? finderOverride() (fileName, size) : zelk::findResourceByFileName (fileName, size);
        if (data == nullptr)
            size = 0;
        return data;
    }

    void setEmbeddedFileFinder (EmbeddedFileFinder finder) { finderOverride() = std::move (finder); }

    juce::var loadLayout()
    {
        int size = 0;
        // An embedded ui_layout.json takes precedence. The built-in text is parsed only when no
        // such file is found.
        if (const auto* data = findEmbeddedFile ("ui_layout.json", size))
            return juce::JSON::parse (size > 0 ? juce::String::fromUTF8 (data, size) : juce::String());
        return juce::JSON::parse (juce::String::fromUTF8 (defaultText));
    }

    const juce::var& layout() { return layoutStorage(); }

    void reloadLayout() { layoutStorage() = loadLayout(); }

    bool skinAvailable()
    {
        // The skin is available only if the layout and both background sizes are present with data
        // and both backgrounds decode to valid images.
        return embeddedWithData ("ui_layout.json")
            && embeddedWithData ("bg_1x.jpg") && embeddedWithData ("bg_2x.jpg")
            && loadSkinImage ("bg", "jpg", false).isValid() && loadSkinImage ("bg", "jpg", true).isValid();
    }

    juce::Image loadSkinImage (const juce::String& name, const juce::String& extension, bool use2x)
    {
        // For example, name "bg", extension "jpg" and use2x true give "bg_2x.jpg".
        const auto fileName = name + (use2x ? "_2x." : "_1x.") + extension;

        auto& cache = skinImageCache();
        if (auto cached = cache.find (fileName))
            return *cached;

        juce::Image image;
        int size = 0;
        // Data of four bytes or fewer is not decoded and leaves the image invalid.
        if (const auto* data = findEmbeddedFile (fileName, size); data != nullptr && size > 4)
            image = juce::ImageFileFormat::loadFrom (data, (size_t) size);

        // The result is stored even when it is invalid.
        cache.store (fileName, image);
        return image;
    }

    void clearSkinImageCache() { skinImageCache().clear(); }

    // The array needs at least two items; otherwise the result is the origin.
    juce::Point<float> varToPoint (const juce::var& v)
    {
        if (const auto* a = v.getArray(); a != nullptr && a->size() >= 2)
            return { (float) (*a)[0], (float) (*a)[1] };
        return {};
    }

    // The array holds the corners x1, y1, x2, y2, which become a position and a size. [10, 20, 50,
    // 80] gives x 10, y 20, width 40 and height 60. Fewer than four items give an empty rectangle.
    juce::Rectangle<float> varToRect (const juce::var& v)
    {
        if (const auto* a = v.getArray(); a != nullptr && a->size() >= 4)
        {
            const auto x1 = (float) (*a)[0], y1 = (float) (*a)[1];
            return { x1, y1, (float) (*a)[2] - x1, (float) (*a)[3] - y1 };
        }
        return {};
    }

    juce::Rectangle<float> partBox (const juce::var& parts, const juce::String& key)
    {
        return varToRect (parts[juce::Identifier (key)]["box"]);
    }

    // Builds a square that reaches 1.3 times the radius on each side of the centre. Centre (100,
    // 50) and radius 20 give c 26 and the box (74, 24, 52, 52).
    juce::Rectangle<float> knobBoundsFromPart (const juce::var& parts, const juce::String& key)
    {
        const auto& part = parts[juce::Identifier (key)];
        const auto centre = varToPoint (part["centre"]);
        const auto c = (float) part["radius"] * 1.3f;
        return { centre.x - c, centre.y - c, 2.0f * c, 2.0f * c };
    }

    // The result is at least 1, so a missing or zero frames value still counts as one frame.
    int partFrames (const juce::var& parts, const juce::String& key)
    {
        return juce::jmax (1, (int) parts[juce::Identifier (key)]["frames"]);
    }
}
