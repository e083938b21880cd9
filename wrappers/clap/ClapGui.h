#pragma once

#include "ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace quarne::clap
{
// The processor's editor as a CLAP host sees it through clap.gui: embedded in
// a window of the host (X11), never floating. The editor is whatever the
// processor's createEditor returns; its size limits and fixed aspect ratio
// come from its bounds constrainer, and a size it gives itself reaches the
// host through the host gui's request_resize.
//
// Sizes at this interface are physical pixels. Everything runs on the host's
// main thread, which is JUCE's message thread; X events reach the editor
// through the host's fd or timer support like every other JUCE message.
class ClapGui
{
public:
    ClapGui (const clapabi::Host& host, juce::AudioProcessor& processor);
    ~ClapGui();

    // The clap.gui record; its entries find this object through the plug-in.
    static const clapabi::PluginGui& extension() noexcept;

    bool isApiSupported (const char* api, bool isFloating) const;
    bool create (const char* api, bool isFloating);
    void destroy();
    bool getSize (std::uint32_t& width, std::uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints (clapabi::GuiResizeHints& hints) const;
    bool adjustSize (std::uint32_t& width, std::uint32_t& height) const;
    bool setSize (std::uint32_t width, std::uint32_t height);
    bool setParent (const clapabi::Window& window);
    bool show();
    bool hide();

    ClapGui (const ClapGui&) = delete;
    ClapGui& operator= (const ClapGui&) = delete;

private:
    class Frame;

    double pixelScale() const;
    void editorResizedItself (juce::Rectangle<int> logicalSize);

    const clapabi::Host& host;
    const clapabi::HostGui* hostGui = nullptr;
    juce::AudioProcessor& processor;
    std::unique_ptr<Frame> frame;
};

// The smallest whole-number ratio that matches a fixed aspect ratio (912/680
// gives 114:85), for the host's resize hints.
std::pair<std::uint32_t, std::uint32_t> aspectRatioTerms (double ratio);
} // namespace quarne::clap
