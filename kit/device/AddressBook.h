#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// The phone's contacts. Access is asked once and answered by the system, possibly on
// another thread; the answer reaches the caller on the main thread. The desktop grants
// access and has no contacts; tests install a fake.
namespace kit {

struct AddressBookPerson {
    QString firstName;   // given name
    QString lastName;    // family name
    QStringList phones;  // the phone values as the contact holds them
};

class AddressBookProvider {
public:
    virtual ~AddressBookProvider() = default;
    // May call `answer` on any thread, once.
    virtual void requestAccess(std::function<void(bool granted)> answer) = 0;
    // Nothing when the address book cannot be opened.
    virtual std::optional<QList<AddressBookPerson>> allPeople() = 0;
};

class AddressBook {
public:
    // `answer` runs on the main thread on a later turn, and only while `context` lives.
    static void requestAccess(QObject* context, std::function<void(bool granted)> answer);
    static std::optional<QList<AddressBookPerson>> allPeople();
    // nullptr restores the desktop's.
    static void setProvider(std::shared_ptr<AddressBookProvider> provider);
};

// For tests: answers as set, from a thread of its own unless told otherwise, and counts
// the questions.
class FakeAddressBook : public AddressBookProvider {
public:
    bool granted = true;
    bool answerOnAnotherThread = true;
    std::optional<QList<AddressBookPerson>> people = QList<AddressBookPerson>{};
    int accessRequests = 0;

    void requestAccess(std::function<void(bool granted)> answer) override;
    std::optional<QList<AddressBookPerson>> allPeople() override { return people; }
};

}  // namespace kit
