// Scripted boxes for tests: answers from a queue, a record of every box, a count of the unplanned.
#include "platform/forms/ScriptedBoxes.h"

#include <QDebug>
#include <algorithm>
#include <stdexcept>

#include "platform/forms/BoxStyle.h"

namespace platform::forms {

ScriptedBoxes::Guard::Guard() : boxes_(std::make_shared<ScriptedBoxes>()), previous_(currentPresenter())
{
    setPresenter(boxes_);
}

ScriptedBoxes::Guard::~Guard()
{
    setPresenter(previous_);
}

ScriptedBoxes::Guard ScriptedBoxes::install()
{
    return Guard();
}

ScriptedBoxes& ScriptedBoxes::answer(int result)
{
    script_.push_back({true, result, false, {}});
    return *this;
}

ScriptedBoxes& ScriptedBoxes::type(const QString& text)
{
    script_.push_back({false, 0, false, text});
    return *this;
}

ScriptedBoxes& ScriptedBoxes::cancel()
{
    script_.push_back({false, 0, true, {}});
    return *this;
}

const Box& ScriptedBoxes::last() const
{
    if (shown_.empty())
        throw std::logic_error("no box was shown");
    return shown_.back();
}

void ScriptedBoxes::clear()
{
    shown_.clear();
    unexpected_ = 0;
}

int ScriptedBoxes::message(const Box& box)
{
    shown_.push_back(box);
    // An answer meant for an input box stays queued for it: only this box went unplanned.
    if (script_.empty() || !script_.front().forMessage) {
        noteUnexpected(box, "no message answer scripted");
        return safeAnswer(box.style);
    }
    const int code = script_.front().code;
    script_.pop_front();
    const std::vector<int> codes = buttonCodes(box.style);
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) {
        noteUnexpected(box, "scripted answer is not a button of this box");
        return safeAnswer(box.style);
    }
    return code;
}

std::optional<QString> ScriptedBoxes::input(const Box& box)
{
    shown_.push_back(box);
    if (script_.empty() || script_.front().forMessage) {
        noteUnexpected(box, "no input answer scripted");
        return std::nullopt;
    }
    const Answer answer = script_.front();
    script_.pop_front();
    if (answer.cancelled)
        return std::nullopt;
    return answer.text;
}

void ScriptedBoxes::noteUnexpected(const Box& box, const char* why)
{
    ++unexpected_;
    // A failing test then names the box that nobody planned for.
    qWarning().noquote() << "Unexpected box (" << why << "):" << box.title << "-" << box.prompt;
}

}  // namespace platform::forms
