// The processor's editor is made here, in the editor's layer, so that the
// processor never includes the editor's headers.
#include "processor/QuarneProcessor.h"

#include "editor/QuarneEditor.h"

juce::AudioProcessorEditor* QuarneProcessor::createEditor()
{
    return new QuarneEditor (*this);
}
