#include "app/application.h"

#include <QCoreApplication>

namespace tarvika {

Application::Application() : settings_(settingsPathFor(QCoreApplication::applicationFilePath().toStdString())) {}

Application::~Application()
{
    // Windows first: they hold references into the state below.
    aboutbox_.reset();
    form6_.reset();
    form5_.reset();
    form4_.reset();
    form3_.reset();
    form2_.reset();
    form1_.reset();
    releaseSound();
}

void Application::setupSpeechEngine()
{
    engine_.setup(nullptr);
    espeak_.reset();
    if (!audio_) {
        try {
            audio_ = AudioDevice::openDefault();
        } catch (const std::exception&) {
            return;
        }
    }
    espeak_ = std::make_unique<EspeakEngine>(host_, audio_.get());
    engine_.setup(espeak_.get());
}

SoundPort* Application::openSoundDevice()
{
    if (!audio_) {
        try {
            audio_ = AudioDevice::openDefault();
        } catch (const std::exception&) {
            throw std::runtime_error("OpenAL cannot be initialized");
        }
    }
    soundPort_ = std::make_unique<OpenAlSoundPort>(*audio_);
    return soundPort_.get();
}

void Application::releaseSound()
{
    // Everything that plays on the device goes before the device.
    waves_.clear();
    soundPort_.reset();
    engine_.setup(nullptr);
    espeak_.reset();
    audio_.reset();
}

void Application::createWindows()
{
    TForm1::Wiring wiring{
        FrameServices{host_, app_, runtimeState_, runtime_, speechState_, engine_, sound_, input_, settings_, waves_},
        [] {
            // The built-in program: nothing to run yet.
        },
        StartupHooks{[this] { setupSpeechEngine(); }, [this] { return openSoundDevice(); }},
        [this](QTimer* timer) { toneTimer_.attach(timer); },
        [this] { releaseSound(); },
        [this] { aboutbox_->exec(); },
        [this] { form3_->environmentsubmenuClick(host_); },
    };
    form1_ = std::make_unique<TForm1>(std::move(wiring));
    form2_ = std::make_unique<TForm2>(app_.languagebase, form1_.get());
    form3_ = std::make_unique<TForm3>(app_, settings_, form1_.get());
    form4_ = std::make_unique<TForm4>(app_.languagebase, form1_.get());
    form5_ = std::make_unique<TForm5>(app_.languagebase, form1_.get());
    form6_ = std::make_unique<TForm6>(app_.languagebase, form1_.get());
    aboutbox_ = std::make_unique<TAboutbox>(app_.languagebase, form1_.get());
}

}  // namespace tarvika
