#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace kvn
{
// Alert windows of the preset library, asked without a modal loop (a plug-in must not run one
// inside its host). The alert window is remembered, so that the component that asked can take
// it down when it is destroyed first: its answer would then reach nobody. The answer callback
// runs later, on the message thread, after this object may be gone: callers guard it with a
// SafePointer.
class AsyncQuestion
{
public:
    AsyncQuestion() = default;
    ~AsyncQuestion();

    // An OK/Cancel question with the warning icon; answer(true) on OK.
    void ask(const juce::String& title, const juce::String& message, std::function<void(bool)> answer);
    // A notice with the warning icon and an OK button.
    void tell(const juce::String& title, const juce::String& message);
    // Remembers the alert window another part has just opened (it is the top modal component).
    void watchNewestAlert();
    // Closes the remembered alert window, answering it as cancelled.
    void dismiss();

private:
    juce::Component::SafePointer<juce::Component> window;

    JUCE_DECLARE_NON_COPYABLE(AsyncQuestion)
};
} // namespace kvn
