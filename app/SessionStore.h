// Where the shopper's session is kept between runs: the system's credential store, or, where
// that cannot be written, a file in the user's configuration folder that only the user can read.
#pragma once

#include "net/Session.h"

#include <QDateTime>
#include <QObject>

#include <optional>

class SessionStore : public QObject {
    Q_OBJECT
public:
    enum class Place { None, CredentialStore, PrivateFile };

    // What is known of the stored session without reading the secret.
    struct Info {
        Place place = Place::None;
        QStringList domains;
        QDateTime since;
    };

    explicit SessionStore(QObject* parent = nullptr);

    // Reads the stored session; loaded() reports it, also when there is none.
    void load();
    // Keeps the session; saved() reports where, or that it could not be kept, and loaded()
    // follows with the session now in use.
    void save(const session::Session& session);
    // Forgets the session wherever it is kept: loaded() reports none at once, cleared() follows.
    void clear();

    static Info info();
    // The private file's path.
    static QString filePath();

    // What the last load() found wrong with the private file, to tell the user; empty text:
    // nothing. A file too large to hold a session is refused: no session is loaded from it.
    struct Notice {
        QString text;
        bool refused = false;
    };
    Notice notice() const { return notice_; }

Q_SIGNALS:
    void loaded(const std::optional<session::Session>& session);
    void saved(SessionStore::Place place);
    void cleared();

private:
    void saveToFile(const session::Session& session);
    // Also sets the notice; a file others may read is made the user's alone.
    std::optional<session::Session> readFile();

    Notice notice_;
};
