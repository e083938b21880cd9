/*
 * Places a JUCE AudioProcessorEditor inside an X11 window supplied by the host and serves the CLAP
 * gui extension for it. A static PluginGui table finds the ClapGui of a plug-in through
 * ClapPluginInstance::guiOf and forwards each host call to one of its methods; the ClapGui owns a
 * Frame, and the Frame owns the editor. Host sizes arrive in physical pixels: they are divided by
 * pixelScale into logical pixels, constrained by the editor, and multiplied back. When the editor
 * resizes itself, the change travels the other way as a request_resize. create must precede
 * setParent, and setParent must succeed before show can return true.
 */
#include "ClapGui.h"
#include "ClapPluginInstance.h"

#include <cmath>
#include <cstring>

namespace quarne::clap
{
namespace
{
    // JUCE leaves a map or unmap in its X connection's output buffer until
    // something else talks to the server; a host that only calls show or hide
    // would wait for it. A round trip (a pointer query) sends it at once.
    void sendPendingWindowRequests()
    {
        juce::ignoreUnused (juce::Desktop::getMousePosition());
    }

    bool isX11 (const char* api)
    {
        // A null api counts as unsupported rather than crashing strcmp.
        return api != nullptr && std::strcmp (api, clapabi::kWindowApiX11) == 0;
    }

    std::uint32_t toPixels (double logical, double scale)
    {
        // Rounds to the nearest pixel and turns negative results into 0; for example, 500 logical
        // pixels at scale 1.25 give 625.
        return static_cast<std::uint32_t> (std::max (0L, std::lround (logical * scale)));
    }

    // The size the editor takes when asked for w x h (logical pixels): its
    // limits, then its fixed aspect ratio inside the asked box.
    juce::Point<int> constrainedSize (juce::AudioProcessorEditor& editor, double w, double h)
    {
        // Without a constrainer the asked size is only rounded.
        if (const auto* c = editor.getConstrainer())
        {
            const double minW = c->getMinimumWidth(), maxW = c->getMaximumWidth();
            const double minH = c->getMinimumHeight(), maxH = c->getMaximumHeight();
            w = juce::jlimit (minW, maxW, w);
            h = juce::jlimit (minH, maxH, h);

            if (const auto ratio = c->getFixedAspectRatio(); ratio > 0.0)
            {
                // Example with limits 400x300 to 1200x900 and ratio 4/3: an ask of 1000x500 is
                // wider than the ratio (2 > 1.333), so w becomes 500 × 4/3 ≈ 666.7 and the result
                // is 667x500.
                if (w / h > ratio)
                {
                    w = h * ratio;
                    // If the ratio pushes the width outside its limits, the width is clamped and
                    // the height re-derived, so the ratio is kept.
                    if (w > maxW || w < minW)
                    {
                        w = juce::jlimit (minW, maxW, w);
                        h = w / ratio;
                    }
                }
                else
                {
                    h = w / ratio;
                    if (h > maxH || h < minH)
                    {
                        h = juce::jlimit (minH, maxH, h);
                        w = h * ratio;
                    }
                }
            }
        }

        return { juce::roundToInt (w), juce::roundToInt (h) };
    }
}

// Turns a ratio into whole terms for GuiResizeHints, for example 1.5 into 3 : 2. A non-finite or
// non-positive ratio gives 0 : 0, which getResizeHints reads as no fixed ratio.
std::pair<std::uint32_t, std::uint32_t> aspectRatioTerms (double ratio)
{
    if (! std::isfinite (ratio) || ratio <= 0.0)
        return { 0, 0 };

    // Convergents of the continued fraction, until one matches.
    constexpr long long kLargest = 100000;
    long long h1 = 1, h2 = 0, k1 = 0, k2 = 1;
    double x = ratio;

    // At most 40 terms are taken. A convergent whose numerator or denominator would pass kLargest
    // is dropped, and the previous one is kept.
    for (int i = 0; i < 40; ++i)
    {
        const auto a = static_cast<long long> (std::floor (x));
        const auto h = a * h1 + h2;
        const auto k = a * k1 + k2;
        if (h > kLargest || k > kLargest)
            break;

        h2 = h1; h1 = h;
        k2 = k1; k1 = k;

        const double rest = x - static_cast<double> (a);
        // Stops once the convergent is within a relative 1e-9 of the ratio, or when the fractional
        // rest is so small that inverting it would blow up. Tracing 1.5: a = 1 gives 1/1 with rest
        // 0.5, then x = 2 gives 3/2 with rest 0, so the loop stops at 3 : 2.
        if (std::abs (static_cast<double> (h) / static_cast<double> (k) - ratio) <= 1e-9 * ratio || rest < 1e-12)
            break;
        x = 1.0 / rest;
    }

    // A tiny ratio such as 1e-6 leaves h1 at 0, because its second term already passes kLargest.
    // The fallback then rounds the ratio and takes at least 1, giving 1 : 1.
    if (k1 == 0 || h1 == 0)
        return { static_cast<std::uint32_t> (std::max (1L, std::lround (ratio))), 1 };

    return { static_cast<std::uint32_t> (h1), static_cast<std::uint32_t> (k1) };
}

//==============================================================================
// What is placed in the host's window: the editor at its own size, and
// nothing else. It follows the editor; the editor follows nobody.
class ClapGui::Frame final : public juce::Component
{
public:
    // Takes ownership of the editor and sizes itself to it at once, so the host reads the editor's
    // size right after create.
    Frame (std::unique_ptr<juce::AudioProcessorEditor> e, std::function<void (juce::Rectangle<int>)> ownResize)
        : editor (std::move (e)), onOwnResize (std::move (ownResize))
    {
        setOpaque (true);
        addAndMakeVisible (*editor);
        followEditor();
    }

    ~Frame() override
    {
        // The editor goes while the window it sits in still exists.
        editor.reset();
    }

    juce::AudioProcessorEditor& getEditor() const noexcept { return *editor; }

    // A size the host gave: the editor's answer is not sent back as a request.
    void sizeEditor (juce::Point<int> size)
    {
        // childBoundsChanged fires synchronously inside editor->setSize and sees this flag, so a
        // host-driven size is not echoed back as a request.
        const juce::ScopedValueSetter<bool> fromHost (hostResizing, true);
        editor->setSize (size.x, size.y);
        followEditor();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child != editor.get())
            return;

        const auto before = getLocalBounds();
        followEditor();

        // Only a real change made by the editor itself reaches onOwnResize.
        if (! hostResizing && getLocalBounds() != before && onOwnResize)
            onOwnResize (getLocalBounds());
    }

private:
    void followEditor()
    {
        // Keeps the editor at the frame's origin, so the frame's bounds always equal the editor's
        // size.
        editor->setTopLeftPosition (0, 0);
        setSize (editor->getWidth(), editor->getHeight());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::function<void (juce::Rectangle<int>)> onOwnResize;
    bool hostResizing = false;
};

//==============================================================================

ClapGui::ClapGui (const clapabi::Host& h, juce::AudioProcessor& p)
    : host (h), processor (p)
{
    // hostGui stays null when the host has no get_extension or no gui extension;
    // editorResizedItself then does nothing.
    if (host.get_extension != nullptr)
        hostGui = static_cast<const clapabi::HostGui*> (host.get_extension (&host, clapabi::kExtGui));
}

ClapGui::~ClapGui()
{
    destroy();
}

bool ClapGui::isApiSupported (const char* api, bool isFloating) const
{
    return isX11 (api) && ! isFloating;
}

bool ClapGui::create (const char* api, bool isFloating)
{
    // Only one frame exists at a time, so a second create fails until destroy.
    if (frame != nullptr || ! isApiSupported (api, isFloating))
        return false;

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return false;

    // The callback captures this; it is safe only because the frame is owned by this object and is
    // reset in its destructor.
    frame = std::make_unique<Frame> (std::move (editor), [this] (juce::Rectangle<int> size) { editorResizedItself (size); });
    return true;
}

void ClapGui::destroy()
{
    frame.reset();
}

double ClapGui::pixelScale() const
{
    // Prefers the scale of the window the frame is in, then the primary display's scale, then 1.
    if (frame != nullptr)
        if (auto* peer = frame->getPeer())
            return peer->getPlatformScaleFactor();

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale;

    return 1.0;
}

bool ClapGui::getSize (std::uint32_t& width, std::uint32_t& height) const
{
    if (frame == nullptr)
        return false;

    const auto scale = pixelScale();
    width = toPixels (frame->getWidth(), scale);
    height = toPixels (frame->getHeight(), scale);
    return true;
}

bool ClapGui::canResize() const
{
    return frame != nullptr && frame->getEditor().isResizable();
}

bool ClapGui::getResizeHints (clapabi::GuiResizeHints& hints) const
{
    if (! canResize())
        return false;

    hints = {};
    hints.can_resize_horizontally = true;
    hints.can_resize_vertically = true;

    if (const auto* c = frame->getEditor().getConstrainer())
    {
        const auto [w, h] = aspectRatioTerms (c->getFixedAspectRatio());
        hints.preserve_aspect_ratio = w > 0 && h > 0;
        hints.aspect_ratio_width = w;
        hints.aspect_ratio_height = h;
    }

    return true;
}

bool ClapGui::adjustSize (std::uint32_t& width, std::uint32_t& height) const
{
    if (! canResize())
        return false;

    const auto scale = pixelScale();
    // With scale 2, an ask of 1000x500 physical pixels is constrained as 500x250 logical pixels
    // and then doubled back.
    const auto size = constrainedSize (frame->getEditor(), width / scale, height / scale);
    width = toPixels (size.x, scale);
    height = toPixels (size.y, scale);
    return true;
}

bool ClapGui::setSize (std::uint32_t width, std::uint32_t height)
{
    if (frame == nullptr)
        return false;

    // A fixed-size editor is left untouched, so the call succeeds only when the host asks for the
    // current size.
    if (canResize())
    {
        const auto scale = pixelScale();
        frame->sizeEditor (constrainedSize (frame->getEditor(), width / scale, height / scale));
    }

    std::uint32_t w = 0, h = 0;
    getSize (w, h);
    // Reports success only when the size actually taken equals the size asked, so a constrained
    // result counts as a refusal.
    return w == width && h == height;
}

bool ClapGui::setParent (const clapabi::Window& window)
{
    if (frame == nullptr || ! isX11 (window.api) || window.x11 == 0)
        return false;

    // The X11 window id is passed as JUCE's native parent handle, which embeds the frame inside
    // the host's window.
    frame->addToDesktop (0, reinterpret_cast<void*> (static_cast<std::uintptr_t> (window.x11)));
    frame->setVisible (true);
    return frame->getPeer() != nullptr;
}

bool ClapGui::show()
{
    // Without a peer, meaning setParent never succeeded, there is nothing to show.
    if (frame == nullptr || frame->getPeer() == nullptr)
        return false;

    frame->getEditor().setVisible (true);
    frame->setVisible (true);
    sendPendingWindowRequests();
    return true;
}

bool ClapGui::hide()
{
    if (frame == nullptr)
        return false;

    // The editor is hidden too, so that it knows and closes the menus and
    // dialogs it opened beside the window.
    frame->getEditor().setVisible (false);
    frame->setVisible (false);
    sendPendingWindowRequests();
    return true;
}

void ClapGui::editorResizedItself (juce::Rectangle<int> size)
{
    if (hostGui == nullptr || hostGui->request_resize == nullptr)
        return;

    // Sizes go to the host in physical pixels, so the logical size is scaled first.
    const auto scale = pixelScale();
    // A refusal leaves the editor at its size: the host's window clips it.
    hostGui->request_resize (&host, toPixels (size.getWidth(), scale), toPixels (size.getHeight(), scale));
}

//==============================================================================

const clapabi::PluginGui& ClapGui::extension() noexcept
{
    using P = const clapabi::Plugin*;
    // Yields null when the plug-in has no ClapGui, and every entry below then answers false or
    // does nothing.
    static constexpr auto gui = [] (P p) -> ClapGui* { return ClapPluginInstance::guiOf (p); };

    // The captureless lambdas convert to plain function pointers. Their order must match the
    // PluginGui fields, whose offsets the layout checks in the ABI header pin.
    static constexpr clapabi::PluginGui record {
        [] (P p, const char* api, bool floating) { return gui (p) != nullptr && gui (p)->isApiSupported (api, floating); },
        [] (P p, const char** api, bool* floating) {
            // Always proposes an embedded X11 window, the only case isApiSupported accepts.
            if (gui (p) == nullptr || api == nullptr || floating == nullptr)
                return false;
            *api = clapabi::kWindowApiX11;
            *floating = false;
            return true;
        },
        [] (P p, const char* api, bool floating) { return gui (p) != nullptr && gui (p)->create (api, floating); },
        [] (P p) {
            if (auto* g = gui (p))
                g->destroy();
        },
        // X11 has no host scale: the editor sizes itself.
        [] (P, double) { return false; },
        [] (P p, std::uint32_t* w, std::uint32_t* h) {
            return gui (p) != nullptr && w != nullptr && h != nullptr && gui (p)->getSize (*w, *h);
        },
        [] (P p) { return gui (p) != nullptr && gui (p)->canResize(); },
        [] (P p, clapabi::GuiResizeHints* hints) {
            return gui (p) != nullptr && hints != nullptr && gui (p)->getResizeHints (*hints);
        },
        [] (P p, std::uint32_t* w, std::uint32_t* h) {
            return gui (p) != nullptr && w != nullptr && h != nullptr && gui (p)->adjustSize (*w, *h);
        },
        [] (P p, std::uint32_t w, std::uint32_t h) { return gui (p) != nullptr && gui (p)->setSize (w, h); },
        [] (P p, const clapabi::Window* window) {
            return gui (p) != nullptr && window != nullptr && gui (p)->setParent (*window);
        },
        // Embedded only: no transient parent, no title.
        [] (P, const clapabi::Window*) { return false; },
        [] (P, const char*) {},
        [] (P p) { return gui (p) != nullptr && gui (p)->show(); },
        [] (P p) { return gui (p) != nullptr && gui (p)->hide(); },
    };

    return record;
}
} // namespace quarne::clap
