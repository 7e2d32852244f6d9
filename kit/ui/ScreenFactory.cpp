/*
 * Maps class names to callables in one shared table: registration fills it, and create() looks a
 * name up and calls what it finds. Stubs go through the same table as real screens.
 */
#include "kit/ui/ScreenFactory.h"

#include "kit/core/Log.h"
#include "kit/ui/ViewController.h"

namespace kit {

namespace {
class StubScreen : public ViewController {
public:
    explicit StubScreen(const QString& name) : m_name(name) {}
    QString className() const override { return m_name; }

private:
    QString m_name;
};
}  // namespace

QHash<QString, ScreenFactory::Maker>& ScreenFactory::registry()
{
    // Built on first use, so a registration made during static initialization elsewhere still
    // finds a live table.
    static QHash<QString, Maker> makers;
    return makers;
}

void ScreenFactory::registerClass(const QString& className, Maker maker)
{
    registry().insert(className, std::move(maker));
}

void ScreenFactory::registerStub(const QString& className)
{
    registerClass(className, [className] { return new StubScreen(className); });
}

void ScreenFactory::unregisterClass(const QString& className)
{
    registry().remove(className);
}

bool ScreenFactory::isRegistered(const QString& className)
{
    return registry().contains(className);
}

ViewController* ScreenFactory::create(const QString& className)
{
    const auto it = registry().constFind(className);
    // A name registered with an empty maker counts as unknown, since calling an empty
    // std::function throws.
    if (it == registry().constEnd() || !*it) {
        KT_WARN(QStringLiteral("No screen class named %1").arg(className));
        return nullptr;
    }
    return (*it)();
}

}  // namespace kit
