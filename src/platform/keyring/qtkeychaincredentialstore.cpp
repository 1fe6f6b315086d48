#include "platform/keyring/qtkeychaincredentialstore.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>

namespace quillmere {

namespace {

// QtKeychain's texts describe the backend, never the secret; keep a fallback for an empty one.
QString describe(const QKeychain::Job *job) {
    const QString text = job->errorString();
    return text.isEmpty() ? QCoreApplication::translate("QtKeychainCredentialStore",
                                                        "the keyring reported an error")
                          : text;
}

template <typename JobType> JobType *newJob(const QString &service, const QString &entry) {
    auto *job = new JobType(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(entry);
    return job;
}

} // namespace

QtKeychainCredentialStore::QtKeychainCredentialStore(const QString &service)
    : m_service(service) {}

void QtKeychainCredentialStore::read(const QString &entry, QObject *context, ReadDone done) {
    auto *job = newJob<QKeychain::ReadPasswordJob>(m_service, entry);
    // With `context` as the receiver the answer is dropped once it is gone.
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [job, done = std::move(done)](QKeychain::Job *) {
                         CredentialReadResult result;
                         switch (job->error()) {
                         case QKeychain::NoError:
                             result.status = CredentialReadResult::Status::Found;
                             result.value = job->textData();
                             break;
                         case QKeychain::EntryNotFound:
                             result.status = CredentialReadResult::Status::NotFound;
                             break;
                         default:
                             result.status = CredentialReadResult::Status::Unavailable;
                             result.error = describe(job);
                             break;
                         }
                         done(result);
                     });
    job->start();
}

void QtKeychainCredentialStore::write(const QString &entry, const QString &value, QObject *context,
                                      WriteDone done) {
    auto *job = newJob<QKeychain::WritePasswordJob>(m_service, entry);
    job->setTextData(value);
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [job, done = std::move(done)](QKeychain::Job *) {
                         CredentialWriteResult result;
                         result.ok = job->error() == QKeychain::NoError;
                         if (!result.ok)
                             result.error = describe(job);
                         done(result);
                     });
    job->start();
}

void QtKeychainCredentialStore::remove(const QString &entry, QObject *context, WriteDone done) {
    auto *job = newJob<QKeychain::DeletePasswordJob>(m_service, entry);
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [job, done = std::move(done)](QKeychain::Job *) {
                         CredentialWriteResult result;
                         // Nothing stored is what removing asked for.
                         result.ok = job->error() == QKeychain::NoError ||
                                     job->error() == QKeychain::EntryNotFound;
                         if (!result.ok)
                             result.error = describe(job);
                         done(result);
                     });
    job->start();
}

} // namespace quillmere
