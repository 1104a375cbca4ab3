// The main window's status bar: a row of panels numbered from 1, each with a width in twips, a text
// and a bevel, as the windows set them ("StatusBar1.Panels(2).Text = ...").
#pragma once

#include <QStatusBar>
#include <QString>
#include <vector>

class QLabel;

namespace platform::forms {

enum class Bevel { None, Inset, Raised };

// None keeps the panel at its width; Spring lets it take the room the others leave (never narrower
// than its minimum width); Contents widens it to fit its text (never narrower than its minimum width).
enum class AutoSize { None, Spring, Contents };

class StatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit StatusBar(QWidget* parent = nullptr);

    // Adds a panel at the right end; returns its number.
    int addPanel(int widthTwips, const QString& text = {}, Bevel bevel = Bevel::Inset);
    int count() const { return static_cast<int>(panels_.size()); }

    // A panel number outside 1..count() throws VbError 35600 (index out of bounds).
    QLabel* panel(int index) const;

    QString text(int index) const;
    void setText(int index, const QString& text);
    Bevel bevel(int index) const;
    void setBevel(int index, Bevel bevel);
    int widthTwips(int index) const;
    void setWidthTwips(int index, int widthTwips);
    AutoSize autoSize(int index) const;
    void setAutoSize(int index, AutoSize autoSize);
    // The least width of a Spring or Contents panel; until it is set, the panel's width. A window
    // that must fit a small screen lets a long panel give way down to it.
    int minWidthTwips(int index) const;
    void setMinWidthTwips(int index, int minWidthTwips);

private:
    struct Panel {
        QLabel* label = nullptr;  // owned by the status bar
        int widthTwips = 0;
        int minWidthTwips = -1;  // -1: the width
        Bevel bevel = Bevel::Inset;
        AutoSize autoSize = AutoSize::None;
    };

    Panel& at(int index);
    const Panel& at(int index) const;
    void layOut(const Panel& panel);

    std::vector<Panel> panels_;
};

}  // namespace platform::forms
