#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QString>

// The app's preferences store: typed JSON values under opaque string keys, kept in
// memory for reading and written through to one owner-only JSON file on every change
// (atomically, so a crash leaves the old or the new file, never half of one), or once
// for a batch of changes. While the program's first frame is held (kit/core/FirstFrame.h)
// the GUI thread's changes wait in memory and are written once, right after that frame.
// A number stays a number and a text a text across restarts, and a JSON null nested
// in a stored reply stays a null.
namespace kit {

class UserDefaults {
public:
    static UserDefaults& standard();

    // Undefined when the key is absent: distinct from a stored "" or a stored null.
    QJsonValue object(const QString& key) const;
    // A stored text, or a stored number or flag as its text; a null QString otherwise.
    QString string(const QString& key) const;
    // Stored bytes (setData); empty when absent.
    QByteArray data(const QString& key) const;

    // An Undefined value removes the key, as storing nil does.
    void set(const QJsonValue& value, const QString& key);
    void setData(const QByteArray& bytes, const QString& key);
    void remove(const QString& key);

    // Writes changes that are not in the file yet (after a failed write); false when the
    // file cannot be written. Changes are already written through, so this writes
    // nothing when none is waiting, nor inside a batch, which writes at its end, nor
    // before the first frame, after which they are written.
    bool synchronize();

    // While a batch lives, changes wait in memory and are written once, when the last
    // batch ends (many values set together cost one write).
    class Batch {
    public:
        explicit Batch(UserDefaults& defaults = standard());
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        UserDefaults& m_defaults;
    };

    // The file (default: <app home>/Library/Preferences/defaults.json).
    QString path() const;
    // Reads from another file from now on (tests); changes waiting for the first frame
    // are written to the current file first.
    void setPath(const QString& path);
    // Forgets what is in memory and the chosen path: the next use reads the default
    // file under the current app home.
    void reset();

private:
    UserDefaults() = default;
    void load() const;
    bool save();
    bool write();
    bool waitForFirstFrame();

    mutable bool m_loaded = false;
    // The file exists but could not be read: never replace it with what we hold.
    mutable bool m_unreadable = false;
    bool m_unsaved = false;  // changes not in the file yet
    int m_batches = 0;
    bool m_writeAfterFrame = false;  // a write is due when the first frame has painted
    mutable QHash<QString, QJsonValue> m_values;
    mutable QHash<QString, QByteArray> m_data;
    QString m_path;
};

}  // namespace kit
