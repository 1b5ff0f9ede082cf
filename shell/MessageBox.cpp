/*
 * Shows the program's message boxes, or records them instead while a Recorder exists. show first
 * checks the one active recorder: it appends the box, runs onBox, and answers Ok, the next queued
 * answer or the safest choice. With no recorder it builds a modal QMessageBox with plain text, a
 * spacer that widens it to its title, the standard buttons, an optional extra action button and an
 * optional default. It then runs the box and maps the clicked button back to an Answer.
 */
#include "shell/MessageBox.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace MessageBox {

namespace {
// Only the newest Recorder is active. The destructor clears this only when it still points at
// itself, so destroying an older recorder leaves a newer one recording.
Recorder* activeRecorder = nullptr;

// The answer that changes least: No for a yes/no box, Cancel where there is a cancel button. The
// final return covers a value outside the three cases.
Answer safestAnswer(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::YesNoCancel:
        return Answer::Cancel;
    }
    return Answer::Ok;
}
} // namespace

Recorder::Recorder() {
    activeRecorder = this;
}

Recorder::~Recorder() {
    if (activeRecorder == this)
        activeRecorder = nullptr;
}

QStringList Recorder::texts() const {
    QStringList out;
    for (const Record& r : boxes)
        out << r.text;
    return out;
}

Answer show(QWidget* parent, const QString& title, const QString& text, Icon icon, Buttons buttons,
            std::optional<Answer> defaultAnswer, const QString& extraButton) {
    if (activeRecorder) {
        activeRecorder->boxes.append({title, text, icon, buttons, defaultAnswer, extraButton});
        if (activeRecorder->onBox)
            activeRecorder->onBox(activeRecorder->boxes.last());
        // A lone OK box takes no queued answer, so a test queues answers only for boxes that ask
        // something, or that carry an extra button.
        if (buttons == Buttons::Ok && extraButton.isEmpty())
            return Answer::Ok;
        // An empty queue notes the text and returns the safest choice rather than waiting on a box
        // nobody will answer.
        if (activeRecorder->answers.isEmpty()) {
            activeRecorder->unanswered << text;
            return safestAnswer(buttons);
        }
        return activeRecorder->answers.takeFirst();
    }

    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::Information, title,
                    text, QMessageBox::NoButton, parent);
    // Texts are shown as they stand, never read as markup.
    box.setTextFormat(Qt::PlainText);
    // Wide enough for the whole title beside the title bar's buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // Example: a title 300 pixels wide gives a 420-pixel spacer, in a new bottom row across
        // every column, which holds the box at least that wide.
        const int titleWidth = QFontMetrics(box.font()).horizontalAdvance(title) + TitleMargin;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    QPushButton* extra = nullptr;
    if (!extraButton.isEmpty()) {
        extra = box.addButton(extraButton, QMessageBox::ActionRole);
        // Beside a lone OK, Esc and the close button would otherwise do nothing.
        if (buttons == Buttons::Ok)
            box.setEscapeButton(QMessageBox::Ok);
    }
    if (defaultAnswer) {
        switch (*defaultAnswer) {
        case Answer::Ok:
            box.setDefaultButton(QMessageBox::Ok);
            break;
        case Answer::Yes:
            box.setDefaultButton(QMessageBox::Yes);
            break;
        case Answer::No:
            box.setDefaultButton(QMessageBox::No);
            break;
        case Answer::Cancel:
            box.setDefaultButton(QMessageBox::Cancel);
            break;
        case Answer::Extra:
            box.setDefaultButton(extra);
            break;
        }
    }
    const int clicked = box.exec();
    // A custom ActionRole button is found through clickedButton, because exec gives no standard
    // code for it.
    if (extra && box.clickedButton() == extra)
        return Answer::Extra;
    switch (clicked) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        // Anything else, such as Ok or a close that matched no standard button, maps to Ok for an
        // OK box and to the safest answer otherwise.
        return buttons == Buttons::Ok ? Answer::Ok : safestAnswer(buttons);
    }
}

} // namespace MessageBox
