// The CLAP entry point: one factory with one plug-in, QUARNE.

#include "ClapAbi.h"
#include "ClapPluginInstance.h"

#include <juce_events/juce_events.h>

#include <cstring>
#include <mutex>
#include <optional>

namespace quarne::clap
{
namespace
{
    constexpr const char* kFeatures[] { "audio-effect", "reverb", "stereo", nullptr };

    constexpr clapabi::PluginDescriptor kDescriptor {
        clapabi::kVersion,
        "com.zelkdsp.quarne",
        "QUARNE",
        "Zelk DSP",
        "",
        "",
        "",
        "1.0.2",
        "Algorithmic Space Reverb",
        kFeatures,
    };

    // Hosts may call init and deinit more than once (balanced, from any
    // thread); JUCE is started by the first init and stopped by the last deinit.
    std::mutex entryLock;
    int entryCount = 0;
    std::optional<juce::ScopedJuceInitialiser_GUI> juceInitialiser;

    bool entryInit (const char*)
    {
        const std::lock_guard lock (entryLock);

        if (entryCount++ == 0)
            juceInitialiser.emplace();

        return true;
    }

    void entryDeinit()
    {
        const std::lock_guard lock (entryLock);

        if (entryCount > 0 && --entryCount == 0)
            juceInitialiser.reset();
    }

    constexpr clapabi::PluginFactory kFactory {
        [] (const clapabi::PluginFactory*) -> std::uint32_t { return 1; },
        [] (const clapabi::PluginFactory*, std::uint32_t index) {
            return index == 0 ? &kDescriptor : nullptr;
        },
        [] (const clapabi::PluginFactory*, const clapabi::Host* host, const char* pluginId) -> const clapabi::Plugin* {
            if (host == nullptr || pluginId == nullptr || ! clapabi::isCompatible (host->clap_version)
                || std::strcmp (pluginId, kDescriptor.id) != 0)
                return nullptr;

            // Deleted by the plug-in's destroy.
            return (new ClapPluginInstance (*host, kDescriptor))->clapPlugin();
        },
    };

    const void* entryGetFactory (const char* factoryId)
    {
        return factoryId != nullptr && std::strcmp (factoryId, clapabi::kPluginFactoryId) == 0 ? &kFactory : nullptr;
    }
}
} // namespace quarne::clap

// JUCE builds with hidden symbols; this one is what hosts look up.
extern "C"
{
    __attribute__ ((visibility ("default"))) extern const clapabi::PluginEntry clap_entry;
}

const clapabi::PluginEntry clap_entry {
    clapabi::kVersion,
    quarne::clap::entryInit,
    quarne::clap::entryDeinit,
    quarne::clap::entryGetFactory,
};
