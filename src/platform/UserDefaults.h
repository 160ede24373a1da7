#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace nvl {

// The user's settings: a small typed key-value store kept in one JSON file under
// the user's configuration folder, "<identifier>/UserDefaults.json".
//
// Values keep their type across restarts. Accepted: bool, integers (any width,
// read back as qint64), finite floating-point numbers (read back as double),
// text, bytes (QByteArray), lists (QVariantList, QStringList) and dictionaries
// (QVariantMap) of these. set() stores a value in that normal form at once, so
// what value() gives is the same before and after a restart.
//
// Every change made with set(), remove() or change() is written to the file, in one
// rewrite, before it returns; setInBackground() leaves the write to the store's writer
// thread, and the next set(), remove(), change(), flush() or the destructor waits for
// it, so the file always ends with the latest values. A failed write keeps the change
// in memory and is logged: like the platform's own settings, callers never see a
// failure. A missing file starts empty.
//
// A file that is there but is not read whole (it does not open, is larger than
// `sizeLimit`, or is not a store's JSON in part or whole) gives what could be read of
// it, and is never written over: before the first write it is renamed beside itself to
// "<name>.unreadable-<UTC time>" and the log names it; while it cannot be renamed,
// nothing is written.
//
// Main thread only.
class UserDefaults : public QObject
{
    Q_OBJECT

public:
    // What the standard store reads at most. Its settings take a few kilobytes.
    static constexpr qint64 settingsSizeLimit = qint64(4) << 20;

    // A store over `filePath`, read at once (at most `sizeLimit` bytes of it); the file
    // is created with the first change.
    explicit UserDefaults(QString filePath, qint64 sizeLimit = settingsSizeLimit, QObject *parent = nullptr);
    ~UserDefaults() override;

    // The one store of the process, over standardFilePath().
    static UserDefaults &standard();
    static QString standardFilePath();

    const QString &filePath() const { return m_filePath; }

    bool contains(const QString &key) const;
    // The stored value; `fallback` when the key is absent.
    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    // Stores `value`; an invalid QVariant removes the key. Throws
    // std::invalid_argument for a type outside the list above or a non-finite number.
    void set(const QString &key, const QVariant &value);
    // Stores `value` as set() does, without waiting for the disk: for small changes
    // made often on the main thread (a playback position).
    void setInBackground(const QString &key, const QVariant &value);
    // Returns once every change is in the file; ends a hold.
    void flush();
    void remove(const QString &key);
    // Removes the keys of `removed`, then stores `values` as set() does (an invalid
    // QVariant removes its key), in one write of the file: a crash leaves the file
    // with all of the change or none of it. Throws as set() does, before anything
    // changes.
    void change(const QVariantMap &values, const QStringList &removed = {});
    // Keeps background writes waiting in the store, the newest only as always, until
    // flush() or the store's end: lets a test see what set() and remove() do with a
    // change that waits.
    void holdBackgroundWrites();

    // Every stored key and value, in normal form.
    const QVariantMap &values() const { return m_values; }

    // The normal form of a value as set() stores it; throws as set() does.
    static QVariant normalized(const QVariant &value);

Q_SIGNALS:
    // A key's value was stored or removed, and differs from what it was.
    void changed(const QString &key);

private:
    class Writer;

    // Stores `value`, in normal form, and reports whether anything changed.
    bool store(const QString &key, QVariant value);
    void load();
    QByteArray encoded() const;
    void save();
    // Whether the file may be written: a file not read whole is renamed aside first.
    bool setAsideUnreadFile();

    QString m_filePath;
    qint64 m_sizeLimit;
    QVariantMap m_values;
    // The file holds what load() could not read: it is kept, not written over.
    bool m_fileUnread = false;
    std::unique_ptr<Writer> m_writer;
};

} // namespace nvl
