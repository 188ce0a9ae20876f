/*
 * Each alert opens through JUCE's asynchronous calls and is then looked up as the top modal
 * component, so the lookup has to follow the opening at once. Only one window is remembered: a
 * second question takes the first one's place, and dismiss(), which the destructor also runs, then
 * reaches only the newer.
 */
#include "presets/AsyncQuestion.h"
#include "toolkit/Helpers.h"

namespace kvn
{
AsyncQuestion::~AsyncQuestion()
{
    dismiss();
}

void AsyncQuestion::ask(const juce::String& title, const juce::String& message, std::function<void(bool)> answer)
{
    Helpers::askOkCancelAsync(title, message, std::move(answer));
    watchNewestAlert();
}

void AsyncQuestion::tell(const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                     .withIconType(juce::MessageBoxIconType::WarningIcon)
                                     .withTitle(title)
                                     .withMessage(message)
                                     .withButton("OK"),
                                 static_cast<juce::ModalComponentManager::Callback*>(nullptr));
    watchNewestAlert();
}

void AsyncQuestion::watchNewestAlert()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    // With nothing modal, or a top component that is not an AlertWindow, this becomes null and
    // dismiss() has nothing to close.
    window = modal.getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*>(modal.getModalComponent(0)) : nullptr;
}

void AsyncQuestion::dismiss()
{
    if (auto* alert = window.getComponent())
        alert->exitModalState(0);
    window = nullptr;
}
} // namespace kvn
