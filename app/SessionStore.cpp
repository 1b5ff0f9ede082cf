/*
 * Keeps the session either in the system credential store, through asynchronous QKeychain jobs, or
 * in a private file, and records in QSettings where it went, for which domains and since when,
 * without the secret. load() picks the source from that record; save() tries the credential store
 * first and falls back to the file; clear() removes both. Results come back through loaded(),
 * saved() and cleared(), mostly after the call returns, so a caller must wait for the signals.
 * Each call resets the notice, which only the file read sets.
 */
#include "app/SessionStore.h"

#include "net/SessionFile.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <qt6keychain/keychain.h>

Q_DECLARE_LOGGING_CATEGORY(lcNet)

namespace {

// The credential store entry is found by this service and key; the settings keys share the
// "session" group, so clear() drops all three at once.
const QString kService = QStringLiteral("Vantor");
const QString kKey = QStringLiteral("session");
const QString kPlaceKey = QStringLiteral("session/place");
const QString kDomainsKey = QStringLiteral("session/domains");
const QString kSinceKey = QStringLiteral("session/since");

// VANTOR_SESSION_STORE=file keeps the session in the private file only (tests, the demo).
bool credentialStoreWanted() {
    // Unset or any other value means the credential store is tried first.
    return qEnvironmentVariable("VANTOR_SESSION_STORE") != u"file";
}

// Records where the session went and when, never the cookie itself.
void remember(SessionStore::Place place, const QStringList& domains) {
    QSettings settings;
    settings.setValue(kPlaceKey, int(place));
    settings.setValue(kDomainsKey, domains);
    settings.setValue(kSinceKey, QDateTime::currentDateTime());
}

} // namespace

SessionStore::SessionStore(QObject* parent) : QObject(parent) {}

QString SessionStore::filePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("session"));
}

SessionStore::Info SessionStore::info() {
    const QSettings settings;
    Info info;
    // With no record the place reads as None, and load() then tries the file.
    info.place = Place(settings.value(kPlaceKey, int(Place::None)).toInt());
    info.domains = settings.value(kDomainsKey).toStringList();
    info.since = settings.value(kSinceKey).toDateTime();
    return info;
}

void SessionStore::load() {
    notice_ = {};
    const Info stored = info();
    // Every place but the credential store, None included, reads the file; with no file,
    // readFile() gives no session.
    if (stored.place != Place::CredentialStore) {
        // Reported after load() returns, as the credential store's answer would be.
        QTimer::singleShot(0, this, [this] { Q_EMIT loaded(readFile()); });
        return;
    }
    auto* job = new QKeychain::ReadPasswordJob(kService, this);
    job->setKey(kKey);
    // `stored` is captured so the domains from the settings go with the secret the job returns.
    connect(job, &QKeychain::Job::finished, this, [this, job, stored] {
        std::optional<session::Session> found;
        // A job error and an empty secret both mean no session; loaded() is still emitted.
        if (job->error() == QKeychain::NoError && !job->textData().isEmpty())
            found = session::Session{job->textData(), stored.domains};
        else
            qCInfo(lcNet) << "no session in the credential store:" << job->errorString();
        Q_EMIT loaded(found);
    });
    job->start();
}

void SessionStore::save(const session::Session& session) {
    notice_ = {};
    // The file path runs synchronously: saved() and loaded() come before save() returns, unlike
    // the credential store's.
    if (!credentialStoreWanted()) {
        saveToFile(session);
        return;
    }
    auto* job = new QKeychain::WritePasswordJob(kService, this);
    job->setKey(kKey);
    job->setTextData(session.cookie);
    connect(job, &QKeychain::Job::finished, this, [this, job, session] {
        if (job->error() != QKeychain::NoError) {
            qCInfo(lcNet) << "credential store not written:" << job->errorString();
            // A failed credential-store write falls back to the file, which reports on its own.
            saveToFile(session);
            return;
        }
        // Once the credential store holds the session, an older copy in the file is removed.
        QFile::remove(filePath());
        remember(Place::CredentialStore, session.domains);
        Q_EMIT saved(Place::CredentialStore);
        Q_EMIT loaded(session);
    });
    job->start();
}

void SessionStore::saveToFile(const session::Session& session) {
    const QString path = filePath();
    // Creates the configuration folder on the first save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Created readable by the user alone, and made so again if it was there before.
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The chain stops at the first failure; the write counts only if every byte of the cookie went
    // out.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate, own) &&
                         file.setPermissions(own) &&
                         file.write(session.cookie.toUtf8()) == session.cookie.toUtf8().size();
    file.close();
    if (!written) {
        // A partly written file is removed; saved(None) is emitted and loaded() is not.
        QFile::remove(path);
        Q_EMIT saved(Place::None);
        return;
    }
    remember(Place::PrivateFile, session.domains);
    Q_EMIT saved(Place::PrivateFile);
    Q_EMIT loaded(session);
}

std::optional<session::Session> SessionStore::readFile() {
    const QString path = filePath();
    const QString shownPath = QDir::toNativeSeparators(path);
    const session::FileReading reading = session::readFile(path);
    // A file too large is refused outright: the notice marks it so, and no session is loaded.
    if (reading.tooLarge) {
        notice_ = {session::TooLargeText + shownPath, true};
        return std::nullopt;
    }
    // A missing, unreadable or empty file gives no session and sets no notice.
    if (!reading.text || reading.text->isEmpty())
        return std::nullopt;
    if (reading.exposed) {
        // Back to what saveToFile() makes; through a link it would change another file.
        const bool madePrivate =
            !QFileInfo(path).isSymLink() &&
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        notice_ = {(madePrivate ? session::MadePrivateText : session::ExposedText) + shownPath,
                   false};
    }
    // The file holds only the cookie; the domains come from the settings.
    return session::Session{*reading.text, info().domains};
}

void SessionStore::clear() {
    notice_ = {};
    QFile::remove(filePath());
    QSettings settings;
    // Read before the settings are removed, since that removal drops the place record too.
    const bool inCredentialStore = info().place == Place::CredentialStore;
    settings.remove(QStringLiteral("session"));
    // The session in use is dropped at once, before the credential store answers.
    Q_EMIT loaded(std::nullopt);
    // With the store set to the file only, no credential-store job runs, even where the record
    // names it; cleared() is queued so it still follows clear().
    if (!inCredentialStore || !credentialStoreWanted()) {
        QTimer::singleShot(0, this, [this] { Q_EMIT cleared(); });
        return;
    }
    auto* job = new QKeychain::DeletePasswordJob(kService, this);
    job->setKey(kKey);
    connect(job, &QKeychain::Job::finished, this, [this] { Q_EMIT cleared(); });
    job->start();
}
