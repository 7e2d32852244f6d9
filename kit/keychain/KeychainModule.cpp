// The module that carries QtKeychain: entries of the desktop keychain.
#include "kit/core/Keychain.h"

#include <qt6keychain/keychain.h>

namespace {

using kit::Keychain;

// Sorts the library's errors into the few outcomes callers tell apart; the exact error still
// reaches them as the answer's code.
Keychain::Outcome outcomeOf(QKeychain::Error error)
{
    switch (error) {
        case QKeychain::NoError:
            return Keychain::Outcome::Done;
        case QKeychain::EntryNotFound:
            return Keychain::Outcome::NotFound;
        case QKeychain::AccessDeniedByUser:
            return Keychain::Outcome::DeniedByUser;
        default:
            return Keychain::Outcome::Failed;
    }
}

// Jobs delete themselves after finished(), which QtKeychain emits from the event loop.
template <typename JobType>
void run(JobType* job, const QString& key, Keychain::Done done)
{
    job->setAutoDelete(true);
    // Where no keychain can be reached the job fails, rather than storing the entry in plain text.
    job->setInsecureFallback(false);
    job->setKey(key);
    // Connected before start(), and the job owns the closure, so `done` lives as long as the job
    // does.
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job* j) {
        Keychain::Answer answer;
        answer.outcome = outcomeOf(j->error());
        answer.code = int(j->error());
        if (answer.outcome == Keychain::Outcome::Done) {
            // Write and delete jobs fail this cast and leave the text empty: for them the outcome
            // is the whole answer.
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j))
                answer.text = read->textData();
        } else {
            answer.error = j->errorString();
        }
        done(answer);
    });
    job->start();
}

class SecretService : public Keychain {
public:
    void read(const QString& service, const QString& key, Done done) override
    {
        run(new QKeychain::ReadPasswordJob(service), key, std::move(done));
    }
    void write(const QString& service, const QString& key, const QString& value, Done done) override
    {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setTextData(value);
        run(job, key, std::move(done));
    }
    void remove(const QString& service, const QString& key, Done done) override
    {
        run(new QKeychain::DeletePasswordJob(service), key, std::move(done));
    }
};

}  // namespace

// C linkage keeps the symbol's name plain, so it can be looked up by name in the loaded module.
// The object is static: callers must not delete it.
extern "C" Q_DECL_EXPORT Keychain* kt_keychain()
{
    static SecretService keychain;
    return &keychain;
}
