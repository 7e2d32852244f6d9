#pragma once

#include "support/TestWaits.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

// Test classes register themselves so that one executable per folder can hold many
// of them; ctest runs each class on its own ("-kt-class Name").
namespace kt::test {

struct Registration {
    const char* name;
    std::function<std::unique_ptr<QObject>()> make;
};

std::vector<Registration>& registry();

struct Registrar {
    Registrar(const char* name, std::function<std::unique_ptr<QObject>()> make)
    {
        registry().push_back({name, std::move(make)});
    }
};

}  // namespace kt::test

// Must stand at the start of a line: the build reads these lines to list the classes.
#define KT_TEST(Class) \
    static const kt::test::Registrar kt_registrar_##Class(#Class, [] { return std::make_unique<Class>(); });
