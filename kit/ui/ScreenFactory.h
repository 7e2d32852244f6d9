#pragma once

#include <QHash>
#include <QString>
#include <functional>

// Screens opened by class name (page routing, pushes named by data). Each screen
// class registers a plain constructor under its class name; tests and unfinished
// features register stubs.
namespace kit {

class ViewController;

class ScreenFactory {
public:
    using Maker = std::function<ViewController*()>;

    static void registerClass(const QString& className, Maker maker);
    template <class T>
    static void registerClass(const QString& className)
    {
        registerClass(className, [] { return new T(); });
    }
    // A plain screen that answers `className` and shows nothing.
    static void registerStub(const QString& className);
    static void unregisterClass(const QString& className);
    static bool isRegistered(const QString& className);
    // A new screen, or nullptr (logged) for a name nobody registered.
    static ViewController* create(const QString& className);

private:
    static QHash<QString, Maker>& registry();
};

}  // namespace kit
