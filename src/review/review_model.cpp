#include "review/review_model.h"

#include "messages/resource_localizer.h"
#include "input/data_entry/word_at.h"
#include "input/keys/virtual_keys.h"
#include "sound/key_silence.h"

namespace tarvika {

namespace {

constexpr int kEdgeClick = 16;

}  // namespace

ReviewModel::ReviewModel(ReviewServices services) : s_(services) {}

std::string ReviewModel::message(MessageId id) const
{
    return TResourceLocalizer::GetString(s_.languagebase, id);
}

std::string ReviewModel::caption() const { return message(MessageId::Screen); }
std::string ReviewModel::closeCaption() const { return message(MessageId::Close); }

void ReviewModel::playOpeningTones()
{
    s_.sounds.basicsound({300, 450}, 100, 5);
}

void ReviewModel::openvirtualscreen()
{
    // A locked review leaves the arrow in keybuffer, so the running program receives it.
    if (s_.runtime.ramimage.basicpeek(kLockAddress) == 1 || !window_) return;
    s_.runtime.keybuffer.clear();

    lines_.clear();
    text_.clear();
    for (int row = 0; row < TextScreen::kRows; ++row) {
        lines_.push_back(s_.runtime.screen.line(row));
        text_ += lines_.back() + "\r\n";
    }
    window_->showScreenText(lines_);

    playOpeningTones();
    if (!s_.reader.present()) s_.speech.speakasync(message(MessageId::Screen));
    if (window_->showModal()) {
        playOpeningTones();
        if (!s_.reader.present()) s_.speech.speaktext(message(MessageId::EndOfScreen));
    }
}

ReviewOutcome ReviewModel::virtualscrmemoKeyDown(const KeyEvent& key, MemoCaret caret)
{
    if (key.vk != vk::Control && key.vk != vk::Shift && key.vk != vk::Menu) {
        lastDown_ = key.vk;
        lastDownCtrl_ = key.ctrl;
    }
    s_.echo.nextKey();
    if (s_.speechState.engineready) {
        s_.speech.stopspeech();
        if (key.vk == vk::F2) speakPosition(caret);
    }
    return key.vk == vk::Escape ? ReviewOutcome::Close : ReviewOutcome::None;
}

void ReviewModel::keyArrivedDuringWait()
{
    s_.echo.keyArrived();
    // The review cuts speech only once the engine is ready; a waiting tone ends either way.
    silenceForKey(s_.speech, s_.sounds, /*cutSpeech=*/s_.speechState.engineready);
}

void ReviewModel::speakPosition(MemoCaret caret)
{
    std::size_t lineStart = 0;
    for (std::size_t l = 0; l < caret.line && l < lines_.size(); ++l) lineStart += lines_[l].size() + 2;
    const std::size_t column = caret.position + 1 - lineStart;
    s_.speech.speaktext(message(MessageId::Line) + " " + std::to_string(caret.line + 1) + ", " + message(MessageId::Column) + " " +
                        std::to_string(column));
}

void ReviewModel::virtualscrmemoKeyUp(const KeyEvent& key, MemoCaret caret)
{
    if (!s_.speechState.engineready) return;
    // The edge clicks stay; the reading is the screen reader's.
    const bool speak = !s_.reader.present();
    switch (key.vk) {
    case vk::Up:
    case vk::Down:
        // Below the last screen line stands the empty position after the last line break.
        meetEdge(caret.line == 0 || caret.line >= lines_.size());
        if (speak) speakLine(caret.line);
        break;
    case vk::Left:
    case vk::Right:
    case vk::Home:
    case vk::End:
        meetEdge(caret.position == 0 || caret.position == text_.size());
        if (!text_.empty() && speak) speakAtCaret(key, caret);
        break;
    default:
        break;
    }
}

void ReviewModel::meetEdge(bool atEdge)
{
    if (!atEdge) {
        edgeflag_ = false;
    } else if (!edgeflag_) {
        edgeflag_ = true;
    } else {
        s_.sounds.playclick(kEdgeClick);
    }
}

void ReviewModel::speakLine(std::size_t line)
{
    const std::string text = line < lines_.size() ? lines_[line] : std::string();
    if (text.empty())
        s_.speech.speaktext(message(MessageId::EmptyLine));
    else
        s_.speech.speaktext(text, Words::Program);
}

void ReviewModel::speakAtCaret(const KeyEvent& key, MemoCaret caret)
{
    // Ctrl let go before the arrow still moved the caret by a word.
    const bool byWord = key.vk == lastDown_ ? lastDownCtrl_ : key.ctrl;
    if (byWord) {
        // The memo has moved the caret by a word; the word after it is read.
        if (key.vk == vk::Left || key.vk == vk::Right) s_.speech.speaktext(wordAt(text_, caret.position), Words::Program);
        return;
    }
    if (caret.position < text_.size()) s_.echo.speakchar(text_.substr(caret.position, 1));
}

}  // namespace tarvika
