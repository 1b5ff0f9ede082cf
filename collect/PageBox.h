// Hidden page boxes Text2 and Text3: value holders that announce a change inside the write.
#pragma once

#include <QObject>
#include <QString>

class PageBox : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QString& text() const { return text_; }
    // Emits changed() before returning, and only when the text really changes.
    void setText(const QString& text) {
        if (text == text_)
            return;
        text_ = text;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    QString text_;
};
