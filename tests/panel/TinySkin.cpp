/*
 * Serves test-made skin files to the UI code for the life of one TinySkin. The constructor
 * installs a finder that answers each name from the files map and counts every lookup. The
 * destructor installs an empty finder. Each add method stores bytes under a name and clears the
 * skin image cache, and addText also reloads the layout, so later lookups see the new files.
 * addLayout edits a copy of the checked-in layout document and stores it as ui_layout.json through
 * addText, while solidImage and filmstrip build plain images to pass to addImage.
 */
#include "TinySkin.h"

namespace panel_test
{
    juce::String documentText()
    {
        // Reads the file from the source tree on every call, so edits made through addLayout never
        // show up here.
        return juce::File (QUARNE_SOURCE_DIR).getChildFile ("resources/ui_layout.json").loadFileAsString();
    }

    TinySkin::TinySkin()
    {
        // The lambda captures this, so the finder has to be replaced before the object dies, which
        // the destructor does first.
        sotrand::ui::setEmbeddedFileFinder ([this] (const juce::String& name, int& size) -> const char*
        {
            // Counts before the search, so names that are never found are counted too.
            ++lookups[name];
            const auto it = files.find (name);
            if (it == files.end())
                return nullptr;
            // The size is written only on a hit; a miss leaves the caller's size untouched and
            // returns nullptr.
            size = (int) it->second.getSize();
            // A file of no bytes is still a file.
            return size > 0 ? static_cast<const char*> (it->second.getData()) : "";
        });
        // Clears images cached from an earlier skin, then reloads the layout through the new
        // finder.
        sotrand::ui::clearSkinImageCache();
        sotrand::ui::reloadLayout();
    }

    TinySkin::~TinySkin()
    {
        // The empty finder goes in before the cache is cleared and the layout reloaded, so neither
        // sees this skin's files.
        sotrand::ui::setEmbeddedFileFinder ({});
        sotrand::ui::clearSkinImageCache();
        sotrand::ui::reloadLayout();
    }

    void TinySkin::addImage (const juce::String& fileName, const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        // Only a name ending in ".jpg" (case-sensitive) is written as JPEG at full quality; every
        // other name, ".jpeg" included, is written as PNG.
        if (fileName.endsWith (".jpg"))
        {
            juce::JPEGImageFormat jpeg;
            jpeg.setQuality (1.0f);
            jpeg.writeImageToStream (image, out);
        }
        else
        {
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
        // A repeated name replaces the earlier bytes.
        files[fileName] = out.getMemoryBlock();
        sotrand::ui::clearSkinImageCache();
    }

    void TinySkin::addText (const juce::String& fileName, const juce::String& text)
    {
        // Stores the UTF-8 bytes with no terminator; an empty text gives zero bytes, which the
        // finder returns as "".
        files[fileName] = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
        sotrand::ui::clearSkinImageCache();
        sotrand::ui::reloadLayout();
    }

    void TinySkin::addBackgrounds (juce::Colour colour)
    {
        addImage ("bg_1x.jpg", solidImage (1000, 640, colour));
        addImage ("bg_2x.jpg", solidImage (2000, 1280, colour));
    }

    void TinySkin::addLayout (const juce::String& key, const juce::String& member, const juce::var& value)
    {
        // With an empty key, or a key that names no object under "parts", the document is stored
        // unchanged after a JSON round trip.
        auto doc = juce::JSON::parse (documentText());
        if (key.isNotEmpty())
            if (auto* part = doc["parts"][juce::Identifier (key)].getDynamicObject())
                part->setProperty (juce::Identifier (member), value);
        addText ("ui_layout.json", juce::JSON::toString (doc));
    }

    juce::Image solidImage (int w, int h, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, w, h, false);
        image.clear (image.getBounds(), colour);
        return image;
    }

    juce::Image filmstrip (int w, int h, const std::vector<juce::Colour>& colours)
    {
        // Frame i covers rows h*i to h*i+h-1; for example, h = 10 with three colours gives a
        // 30-row image whose last frame starts at y = 20.
        juce::Image image (juce::Image::ARGB, w, h * (int) colours.size(), false);
        for (size_t i = 0; i < colours.size(); ++i)
            image.clear ({ 0, h * (int) i, w, h }, colours[i]);
        return image;
    }
}
