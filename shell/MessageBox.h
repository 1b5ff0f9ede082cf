// Message boxes of the program, with a recorder that tests install in place of real boxes.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace MessageBox {

enum class Icon { Information, Warning };
enum class Buttons { Ok, YesNo, YesNoCancel };
// Extra: the box's extra button, where it has one.
enum class Answer { Ok, Yes, No, Cancel, Extra };

// Room beside a box's title for the title bar's icon and buttons, in pixels.
inline constexpr int TitleMargin = 120;

// Shows a modal box and returns the user's answer. The text is plain, and the box is at least
// as wide as its title needs. Enter gives `defaultAnswer` where there is one, else the style's
// default. A non-empty `extraButton` adds a button of that caption beside `buttons`, answered
// Extra; Enter and Esc answer as they would without it.
Answer show(QWidget* parent, const QString& title, const QString& text, Icon icon,
            Buttons buttons = Buttons::Ok, std::optional<Answer> defaultAnswer = std::nullopt,
            const QString& extraButton = QString());

struct Record {
    QString title;
    QString text;
    Icon icon;
    Buttons buttons;
    std::optional<Answer> defaultAnswer;
    QString extraButton; // empty when the box has none
};

// While one exists, boxes are recorded instead of shown. A box with only an OK button is
// answered Ok; any other box, one with an extra button too, takes the next queued answer. A
// box with no queued answer is noted in `unanswered` and answered with its safest choice, so a
// test fails instead of hanging.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    QList<Record> boxes;
    QList<Answer> answers;
    QStringList unanswered;
    // Runs as each box is recorded, while a real box would be open.
    std::function<void(const Record&)> onBox;

    // Texts of the recorded boxes, in order.
    QStringList texts() const;
};

} // namespace MessageBox
