/*
 * Serves contact requests through one process-wide provider, which starts as the desktop's and is
 * swapped by setProvider. AddressBook::requestAccess passes the provider a wrapper that carries
 * its answer back to the application's thread, whichever thread it came from, while allPeople is a
 * plain call on the current provider.
 */
#include "kit/device/AddressBook.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <thread>

namespace kit {

namespace {

class DesktopAddressBook : public AddressBookProvider {
public:
    void requestAccess(std::function<void(bool)> answer) override { answer(true); }
    std::optional<QList<AddressBookPerson>> allPeople() override { return QList<AddressBookPerson>{}; }
};

std::shared_ptr<AddressBookProvider>& current()
{
    static std::shared_ptr<AddressBookProvider> provider = std::make_shared<DesktopAddressBook>();
    return provider;
}

}  // namespace

void AddressBook::setProvider(std::shared_ptr<AddressBookProvider> provider)
{
    current() = provider ? std::move(provider) : std::make_shared<DesktopAddressBook>();
}

void AddressBook::requestAccess(QObject* context, std::function<void(bool)> answer)
{
    QPointer<QObject> alive = context;
    QCoreApplication* app = QCoreApplication::instance();
    // This copy keeps the provider alive through the call even if setProvider replaces it
    // meanwhile.
    std::shared_ptr<AddressBookProvider> provider = current();
    provider->requestAccess([alive, answer = std::move(answer), app](bool granted) {
        // Whatever thread this is, the caller hears on the main thread's next turn.
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [alive, answer, granted] {
                // Checked on delivery, so a context deleted while the answer was queued silences
                // it, and a null context never hears.
                if (alive)
                    answer(granted);
            },
            Qt::QueuedConnection);
    });
}

std::optional<QList<AddressBookPerson>> AddressBook::allPeople()
{
    return current()->allPeople();
}

void FakeAddressBook::requestAccess(std::function<void(bool)> answer)
{
    ++accessRequests;
    if (!answerOnAnotherThread) {
        answer(granted);
        return;
    }
    const bool value = granted;
    // The join makes capturing `answer` by reference valid: the thread ends before this function
    // returns.
    std::thread([&answer, value] { answer(value); }).join();
}

}  // namespace kit
