#pragma once

#include "ApplyEntity.h"

#include <QList>
#include <QString>
#include <optional>

namespace kit {
class UserDefaults;
template <class T>
class Singleton;
}  // namespace kit

// The application store: for each messaging user, the list of applications in insertion
// order, kept in the user defaults under the user name itself as a JSON list of
// dictionaries. A value there that is not such a list belongs to someone else: it reads
// as nothing and is never overwritten.
class KTInvitationManager {
public:
    static KTInvitationManager& sharedInstance();

    // Appends the application to the user's list (duplicates allowed).
    void addInvitation(const ApplyEntity& entity, const QString& loginUser);
    // Removes the first stored application with the same group id and receiver (both
    // set); the list is written back also when nothing matched.
    void removeInvitation(const ApplyEntity& entity, const QString& loginUser);
    // The user's list, or nothing when nothing (or something else) is stored.
    std::optional<QList<ApplyEntity>> applyEmtitiesWithloginUser(const QString& loginUser) const;

    kit::UserDefaults& userDafults() const { return m_userDafults; }

private:
    friend class kit::Singleton<KTInvitationManager>;
    KTInvitationManager();
    // The stored list, an empty one when nothing is stored, nothing for a foreign value.
    std::optional<QList<ApplyEntity>> storedList(const QString& loginUser) const;
    // The same, logging a foreign value that a write then leaves alone.
    std::optional<QList<ApplyEntity>> writableList(const QString& loginUser) const;
    void store(const QList<ApplyEntity>& list, const QString& loginUser);

    kit::UserDefaults& m_userDafults;
};
