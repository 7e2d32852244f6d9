#pragma once

// Once-only instances, one per class: kit::Singleton<KTAppInterface>::instance() and
// kit::Singleton<KTGetPackageInterface>::instance() are distinct objects even though
// both classes answer to the accessor name shareKTAppInterface. The instance is made
// on first use (safe against concurrent first calls) and lives for the rest of the
// process, as on the phone: it is never destroyed, so no exit-time order matters.
// A class with a private constructor befriends kit::Singleton<Itself>.
namespace kit {

template <class T>
class Singleton {
public:
    static T& instance()
    {
        static T* const one = new T();
        return *one;
    }
};

}  // namespace kit
