#pragma once

#include <QObject>
#include <QString>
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
// Every change made with set() or remove() is written to the file before it returns;
// setInBackground() leaves the write to the store's writer thread, and the next
// set(), remove(), flush() or the destructor waits for it, so the file always ends
// with the latest values. A failed write keeps the change in memory and is logged:
// like the platform's own settings, callers never see a failure. A missing or
// unreadable file starts empty. Main thread only.
class UserDefaults : public QObject
{
    Q_OBJECT

public:
    // A store over `filePath`, read at once; the file is created with the first change.
    explicit UserDefaults(QString filePath, QObject *parent = nullptr);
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

    // Stores `value` and reports whether anything changed.
    bool store(const QString &key, const QVariant &value);
    void load();
    QByteArray encoded() const;
    void save();

    QString m_filePath;
    QVariantMap m_values;
    std::unique_ptr<Writer> m_writer;
};

} // namespace nvl
