#include "speech/engine_binding.h"

namespace tarvika {

void EngineBinding::setup(TtsEngine* engine)
{
    engine_ = engine;
    selected_ = false;
    chosenVoice_.reset();
    if (available() && !engine_->voices().empty()) chosenVoice_ = 0;
}

void EngineBinding::selectvoice()
{
    if (!available() || !chosenVoice_) return;
    if (state_.engineready && selected_) engine_->registerSink(nullptr);
    selected_ = false;
    engine_->select(*chosenVoice_);
    selected_ = true;
    state_.engineready = true;
    engine_->registerSink(&sink_);
}

void EngineBinding::submitText(const std::string& text)
{
    if (selected_) engine_->textData(text);
}

void EngineBinding::resetAudio()
{
    if (selected_) engine_->audioReset();
}

void EngineBinding::inject(const std::string& tag)
{
    if (selected_) engine_->inject(tag);
}

}  // namespace tarvika
