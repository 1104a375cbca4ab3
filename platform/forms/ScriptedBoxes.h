// Test support: a presenter that answers boxes from a script and records every box asked for,
// so a test of any window can check what was shown and that nothing unplanned was asked.
#pragma once

#include <deque>

#include "platform/forms/MsgBox.h"

namespace platform::forms {

class ScriptedBoxes final : public Presenter {
public:
    // Keeps a fresh script installed while it lives, then puts the previous presenter back.
    class Guard {
    public:
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();

        ScriptedBoxes& operator*() const { return *boxes_; }
        ScriptedBoxes* operator->() const { return boxes_.get(); }

    private:
        friend class ScriptedBoxes;
        Guard();

        std::shared_ptr<ScriptedBoxes> boxes_;
        std::shared_ptr<Presenter> previous_;
    };

    // auto boxes = ScriptedBoxes::install(); boxes->answer(vbYes);
    [[nodiscard]] static Guard install();

    // The next message box returns this code.
    ScriptedBoxes& answer(int result);
    // The next input box gets this text, as if typed and confirmed with OK.
    ScriptedBoxes& type(const QString& text);
    // The next input box is cancelled.
    ScriptedBoxes& cancel();

    const std::vector<Box>& shown() const { return shown_; }
    // The box shown most recently; throws std::logic_error when none was.
    const Box& last() const;
    // Boxes that found no fitting answer in the script (they got a safe default).
    int unexpected() const { return unexpected_; }
    // Scripted answers not used yet.
    int pending() const { return static_cast<int>(script_.size()); }
    // Forgets the shown boxes and the unexpected count; scripted answers stay.
    void clear();

    int message(const Box& box) override;
    std::optional<QString> input(const Box& box) override;

private:
    struct Answer {
        bool forMessage = true;
        int code = 0;            // message boxes
        bool cancelled = false;  // input boxes
        QString text;            // input boxes
    };

    void noteUnexpected(const Box& box, const char* why);

    std::deque<Answer> script_;
    std::vector<Box> shown_;
    int unexpected_ = 0;
};

}  // namespace platform::forms
