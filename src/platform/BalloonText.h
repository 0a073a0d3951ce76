#pragma once

#include <QString>

#include <functional>

// Puts a balloon's text into the form the desktop shows letter for letter.
// Balloons carry text we did not write (a program path, the system's error
// words, a notice line), and where the desktop's notification server reads
// a balloon's body as markup, "<img src=…>" in such a text would be drawn
// as an image, loaded from wherever it points.
class BalloonText {
public:
    using Ready = std::function<void(const QString& body)>;

    virtual ~BalloonText() = default;

    // Hands `ready` the body to give the tray for `text`: at once, or later
    // from the event loop when the desktop has to be asked first. It is
    // called exactly once, and never after this object is gone.
    virtual void prepare(const QString& text, Ready ready) = 0;
};

// A desktop that shows every balloon as plain text: the body is the text.
class PlainBalloonText final : public BalloonText {
public:
    void prepare(const QString& text, Ready ready) override { ready(text); }
};
